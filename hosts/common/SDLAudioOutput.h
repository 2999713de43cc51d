#pragma once
// The window's speaker: chunks from the players queued on an SDL2 audio device. The device is
// opened on the first chunk (and again when the rate or channel count changes); where there is
// none it prints one line and drops the chunks, so the sound still reaches the recording sink
// only. Main thread only.
#include <AVFoundation/AudioOutput.h>

#include <cstdint>
#include <string>

class SDLAudioOutput final : public AudioOutput {
public:
    SDLAudioOutput() = default;
    ~SDLAudioOutput() override;
    SDLAudioOutput(const SDLAudioOutput&) = delete;
    SDLAudioOutput& operator=(const SDLAudioOutput&) = delete;

    void play(AudioChunk chunk) override;

    bool isOpen() const { return m_device != 0; }
    // Bytes queued and not yet played (0 when closed).
    std::uint32_t queuedBytes() const;

private:
    bool open(int sampleRate, int channels);
    void close();

    std::uint32_t m_device = 0;
    int m_sampleRate = 0;
    int m_channels = 0;
    bool m_unavailable = false;
    bool m_subsystem = false;
};
