/*
 * Keeps release callbacks as a stack, so a fixture made later, which may use an earlier one, goes
 * first.
 */
#include "SharedFixture.h"

#include "ScratchRoot.h"

#include <Foundation/PrivacyStore.h>

namespace bench {

namespace {

std::vector<std::function<void()>>& releases()
{
    static std::vector<std::function<void()>> list;
    return list;
}

} // namespace

void releaseAtEnd(std::function<void()> release)
{
    releases().push_back(std::move(release));
}

void releaseFixtures()
{
    auto& list = releases();
    while (!list.empty()) {
        // Taken off the list before it runs, so a release may register another, which this loop
        // then runs too.
        auto release = std::move(list.back());
        list.pop_back();
        release();
    }
}

void useProgramDevice(const std::vector<std::string>& authorisedServices)
{
    (void)sharedFixture<ScratchDevice>();
    for (const std::string& service : authorisedServices)
        PrivacyStore::setStatus(service, PrivacyStore::Status::authorized);
}

} // namespace bench
