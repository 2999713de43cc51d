/*
 * Computes a sine tone on demand from absolute sample numbers, keeping no phase between calls; the
 * 16-bit form converts the float form's result.
 */
#include <AVFoundation/media/SyntheticMicrophone.h>

#include <algorithm>
#include <cmath>
#include <numbers>

SyntheticMicrophone::SyntheticMicrophone(int sampleRate, double frequency, float amplitude)
    : m_sampleRate(sampleRate)
    , m_frequency(frequency)
    , m_amplitude(amplitude)
{
}

std::vector<float> SyntheticMicrophone::samples(double start, double duration) const
{
    // Written as a negated test so that a NaN duration also gives an empty result.
    if (!(duration > 0))
        return {};
    // Phase follows the absolute index: at 44100 Hz a start of 0.5 gives first = 22050, exactly
    // where a range ending at 0.5 stopped.
    const std::int64_t first = std::llround(start * m_sampleRate);
    const std::int64_t count = std::llround(duration * m_sampleRate);
    std::vector<float> out(static_cast<std::size_t>(count), 0.0f);
    if (m_frequency == 0)
        return out;
    const double step = 2 * std::numbers::pi * m_frequency / m_sampleRate;
    for (std::int64_t i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] = m_amplitude * static_cast<float>(std::sin(step * static_cast<double>(first + i)));
    return out;
}

std::vector<std::int16_t> SyntheticMicrophone::samplesS16(double start, double duration) const
{
    const std::vector<float> f = samples(start, duration);
    std::vector<std::int16_t> out(f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(f[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}
