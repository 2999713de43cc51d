#pragma once
// The device's sound output, where players hand the sound they play. Headless (scenarios, tests)
// it is a recording sink that keeps everything it was given, so what was heard can be read
// back; a host with a real audio device installs its own output in its place.
//
// A chunk is interleaved float PCM with the item time of its first sample. Players deliver in
// step with the process clock: a chunk covers what the clock just passed. Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

struct AudioChunk {
    int sampleRate = 0;
    int channels = 0;
    double itemTime = 0;  // seconds on the playing item's timeline of the first sample
    double clockTime = 0; // Clock::now() when delivered
    bool silent = false;  // muted, or the session's category does not play
    std::vector<float> samples;

    std::size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0; }
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void play(AudioChunk chunk) = 0;
};

class RecordingAudioSink final : public AudioOutput {
public:
    void play(AudioChunk chunk) override;

    const std::vector<AudioChunk>& chunks() const { return m_chunks; }
    // Every sample heard, in order, of the first channel (silent chunks as zeros).
    std::vector<float> firstChannel() const;
    // Seconds of sound delivered, silent chunks included.
    double seconds() const;
    // Seconds of chunks that were not silent and not all zero.
    double audibleSeconds() const;
    void clear() { m_chunks.clear(); }

private:
    std::vector<AudioChunk> m_chunks;
};

namespace AudioDevice {
// The output players deliver to.
AudioOutput& output();
// The recording sink (also kept while another output is installed, so a scenario can read it).
RecordingAudioSink& recording();
// Installs `output` in front of the sink; null goes back to the sink alone.
void setOutput(std::unique_ptr<AudioOutput> output);
} // namespace AudioDevice
