/*
 * Routes played sound to an optional installed output and always to a recording sink, whose chunks
 * can then be measured. AudioDevice::output() returns one fixed Tee that looks up the installed
 * output on each chunk, so a reference to it stays valid when setOutput() changes the target.
 */
#include <AVFoundation/AudioOutput.h>

#include <algorithm>
#include <cmath>

void RecordingAudioSink::play(AudioChunk chunk)
{
    // Also drops chunks with no channels, whose frame count is 0.
    if (chunk.frameCount() == 0)
        return;
    m_chunks.push_back(std::move(chunk));
}

std::vector<float> RecordingAudioSink::firstChannel() const
{
    std::vector<float> out;
    for (const auto& chunk : m_chunks)
        for (std::size_t i = 0; i < chunk.frameCount(); ++i)
            out.push_back(chunk.silent ? 0.0f : chunk.samples[i * static_cast<std::size_t>(chunk.channels)]);
    return out;
}

double RecordingAudioSink::seconds() const
{
    double total = 0;
    for (const auto& chunk : m_chunks)
        total += chunk.seconds();
    return total;
}

double RecordingAudioSink::audibleSeconds() const
{
    double total = 0;
    // One sample above 1e-4 in magnitude makes the whole chunk count, not just its loud part.
    for (const auto& chunk : m_chunks)
        if (!chunk.silent && std::any_of(chunk.samples.begin(), chunk.samples.end(), [](float s) { return std::fabs(s) > 1e-4f; }))
            total += chunk.seconds();
    return total;
}

namespace {

struct Outputs {
    RecordingAudioSink sink;
    std::unique_ptr<AudioOutput> installed;
};

Outputs& outputs()
{
    static Outputs* shared = new Outputs; // lives for the process: players may outlive statics
    return *shared;
}

// Hands every chunk to the installed output and keeps it in the sink too.
class Tee final : public AudioOutput {
public:
    void play(AudioChunk chunk) override
    {
        auto& all = outputs();
        if (all.installed)
            all.installed->play(chunk);
        // The sink comes last because the chunk is moved into it; the installed output has to be
        // given it before that.
        all.sink.play(std::move(chunk));
    }
};

} // namespace

AudioOutput& AudioDevice::output()
{
    static Tee* tee = new Tee;
    return *tee;
}

RecordingAudioSink& AudioDevice::recording()
{
    return outputs().sink;
}

void AudioDevice::setOutput(std::unique_ptr<AudioOutput> output)
{
    outputs().installed = std::move(output);
}
