#pragma once
// A fixture the benchmarks of a program share (a screen in a window, a library of photos): made
// on first use, since a benchmark runs its body several times to choose an iteration count, and
// released by the bench main once the benchmarks are over, while the main loop still exists.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bench {

void releaseAtEnd(std::function<void()> release);
// Runs the releases in the reverse order of the fixtures' making.
void releaseFixtures();

template<class Fixture>
Fixture& sharedFixture()
{
    static std::unique_ptr<Fixture> fixture;
    if (!fixture) {
        fixture = std::make_unique<Fixture>();
        releaseAtEnd([] { fixture.reset(); });
    }
    return *fixture;
}

// One scratch device for the whole program, made the root on the first call (later calls only
// authorise), removed when the benchmarks end; the privacy services named are authorised.
void useProgramDevice(const std::vector<std::string>& authorisedServices = {});

} // namespace bench
