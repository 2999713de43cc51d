#include <Photos/store/Identifier.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>

namespace photos {

std::string makeLocalIdentifier()
{
    static std::mutex lock;
    static std::mt19937_64 generator { std::random_device {}() };
    std::uint64_t hi = 0, lo = 0;
    {
        std::lock_guard guard(lock);
        hi = generator();
        lo = generator();
    }
    hi = (hi & ~0xF000ull) | 0x4000ull;                 // version 4
    lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48); // RFC 4122 variant
    char text[64];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX/L0/001", unsigned(hi >> 32), unsigned((hi >> 16) & 0xFFFF),
        unsigned(hi & 0xFFFF), unsigned(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

} // namespace photos
