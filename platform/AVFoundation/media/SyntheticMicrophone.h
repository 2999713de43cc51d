#pragma once
// The embedded default microphone: a sine tone (or silence, for frequency 0) as mono PCM. Sample n
// is amplitude * sin(2 pi f n / rate), counted from time 0 on the capture clock, so consecutive
// ranges join without a click.
#include <cstdint>
#include <vector>

class SyntheticMicrophone {
public:
    explicit SyntheticMicrophone(int sampleRate = 44100, double frequency = 440.0, float amplitude = 0.5f);

    int sampleRate() const { return m_sampleRate; }
    double frequency() const { return m_frequency; }

    // The samples of [start, start + duration): from sample round(start * rate), count
    // round(duration * rate). Negative durations give none.
    std::vector<float> samples(double start, double duration) const;
    std::vector<std::int16_t> samplesS16(double start, double duration) const;

private:
    int m_sampleRate;
    double m_frequency;
    float m_amplitude;
};
