#include <Photos/store/Identifier.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <unistd.h>

namespace photos {

std::string makeLocalIdentifier()
{
    // Straight from the kernel each time: a generator seeded once would hand a forked process
    // (or one seeded alike) the same identifiers as its parent, and the index refuses duplicates.
    std::uint64_t words[2] = {};
    if (::getentropy(words, sizeof words) != 0) {
        static std::mutex lock;
        static std::mt19937_64 fallback { (std::uint64_t(std::random_device {}()) << 32) ^ std::random_device {}() };
        std::lock_guard guard(lock);
        words[0] = fallback();
        words[1] = fallback();
    }
    std::uint64_t hi = words[0], lo = words[1];
    hi = (hi & ~0xF000ull) | 0x4000ull;                 // version 4
    lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48); // RFC 4122 variant
    char text[64];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX/L0/001", unsigned(hi >> 32), unsigned((hi >> 16) & 0xFFFF),
        unsigned(hi & 0xFFFF), unsigned(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

} // namespace photos
