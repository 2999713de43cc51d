/*
 * Samples gather in a map under their counter names, and only report() reduces them to medians, so
 * a single slow round barely moves the result.
 */
#include "OursAndPeer.h"

#include <algorithm>
#include <cstring>

namespace bench {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // With an even count the two middle values are averaged: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

MemcpyPeer::MemcpyPeer(std::size_t bytes)
    : m_from(bytes, 1)
    , m_to(bytes, 0)
{
}

double MemcpyPeer::copyMilliseconds()
{
    // An empty buffer would make the modulo below divide by zero.
    if (m_from.empty())
        return 0;
    // A different byte each round, so no round copies what the last one left.
    m_from[m_round++ % m_from.size()] ^= 0x5A;
    return milliseconds([&] {
        std::memcpy(m_to.data(), m_from.data(), m_from.size());
        // Nothing reads m_to, so without these two barriers the compiler could drop the copy.
        benchmark::DoNotOptimize(m_to.data());
        benchmark::ClobberMemory();
    });
}

std::size_t OursAndPeer::rounds() const
{
    auto ours = m_samples.find("ours");
    return ours == m_samples.end() ? 0 : ours->second.size();
}

void OursAndPeer::report(benchmark::State& state) const
{
    auto ours = m_samples.find("ours");
    auto peer = m_samples.find("peer");
    // Counters filled through add() are not held to this equal count.
    if (ours == m_samples.end() || peer == m_samples.end() || ours->second.size() != peer->second.size()) {
        state.SkipWithError("ours and its peer were not both measured in every round");
        return;
    }
    for (const auto& [counter, samples] : m_samples)
        state.counters[counter] = median(samples);
}

} // namespace bench
