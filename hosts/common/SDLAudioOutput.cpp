/*
 * Plays chunks by pushing them onto an SDL audio queue. play() has open() make the device ready
 * first, which keeps it while the format stays the same and reopens it otherwise. One failed
 * attempt sets m_unavailable, after which later chunks are dropped without another try or log
 * line.
 */
#include "SDLAudioOutput.h"

#include <Foundation/Log.h>

#include <SDL.h>

#include <vector>

SDLAudioOutput::~SDLAudioOutput()
{
    close();
    // The device is closed first, and the subsystem is released only if this object started it.
    if (m_subsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::uint32_t SDLAudioOutput::queuedBytes() const
{
    return m_device ? SDL_GetQueuedAudioSize(m_device) : 0;
}

void SDLAudioOutput::close()
{
    if (m_device)
        SDL_CloseAudioDevice(m_device);
    m_device = 0;
}

bool SDLAudioOutput::open(int sampleRate, int channels)
{
    if (m_device && m_sampleRate == sampleRate && m_channels == channels)
        return true;
    close();
    if (m_unavailable)
        return false;
    if (!m_subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::print(std::string("audio: no sound device (") + SDL_GetError() + "); sound is only recorded");
            m_unavailable = true;
            return false;
        }
        m_subsystem = true;
    }
    SDL_AudioSpec wanted {};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = 1024;
    SDL_AudioSpec got {};
    // No callback selects SDL's queueing mode, and allowing no changes makes SDL convert to the
    // hardware's format itself.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (!m_device) {
        Log::print(std::string("audio: no sound device (") + SDL_GetError() + "); sound is only recorded");
        m_unavailable = true;
        return false;
    }
    m_sampleRate = sampleRate;
    m_channels = channels;
    // Chunks come as the clock passes them; a little silence ahead keeps the queue from running dry.
    const std::vector<float> lead(static_cast<std::size_t>(sampleRate / 20) * static_cast<std::size_t>(channels), 0.0f);
    // A twentieth of a second: 44100 Hz stereo gives 2205 * 2 = 4410 zero samples.
    SDL_QueueAudio(m_device, lead.data(), static_cast<Uint32>(lead.size() * sizeof(float)));
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SDLAudioOutput::play(AudioChunk chunk)
{
    if (chunk.frameCount() == 0 || chunk.channels > 8 || !open(chunk.sampleRate, chunk.channels))
        return;
    SDL_QueueAudio(m_device, chunk.samples.data(), static_cast<Uint32>(chunk.samples.size() * sizeof(float)));
}
