#pragma once
// Ours against its peer, measured round by round in the same run: each round times ours, then
// the peer, so both see the same machine. The report gives the medians as the counters `ours`
// and `peer`, the two the performance table reads (bench/README.md), in the row's unit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace bench {

double median(std::vector<double> values);

// Milliseconds that `work` took.
template<class Work>
double milliseconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One memcpy of `bytes` (a frame, say) between two buffers made beforehand, in milliseconds:
// the least drawing that many bytes can cost.
class MemcpyPeer {
public:
    explicit MemcpyPeer(std::size_t bytes);
    double copyMilliseconds();

private:
    std::vector<unsigned char> m_from, m_to;
    std::size_t m_round = 0;
};

class OursAndPeer {
public:
    // `scale` turns the samples into the row's unit (1000 for microseconds from milliseconds).
    explicit OursAndPeer(double scale = 1) : m_scale(scale) { }

    void ours(double sample) { m_samples["ours"].push_back(sample * m_scale); }
    void peer(double sample) { m_samples["peer"].push_back(sample * m_scale); }
    // Another figure of the same rounds (a second peer, say), reported as its median too.
    void add(const std::string& counter, double sample) { m_samples[counter].push_back(sample * m_scale); }

    std::size_t rounds() const;
    // The medians into the benchmark's counters; an error when a round is missing on either side.
    void report(benchmark::State& state) const;

private:
    double m_scale;
    std::map<std::string, std::vector<double>> m_samples;
};

} // namespace bench
