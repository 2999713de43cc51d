#pragma once
// Pictures the renderer keeps per layer between frames: a layer's blurred backdrop, a stable
// subtree rasterised at device pixels. Each entry belongs to one model layer (it goes stale
// when that layer is gone, even if another takes its address) and one slot, and is valid for
// one key (a digest of everything the picture was made from). The cache holds at most a byte
// budget; the entries used longest ago go first. Safe to use from several threads. Private to
// QuartzCore.
#include <CoreGraphics/private/CGContextCairo.h>

#include <cstdint>
#include <cstring>

class CALayer;

namespace render {

// A 64-bit digest for cache keys.
struct Digest {
    std::uint64_t value = 1469598103934665603ull;
    void add(std::uint64_t bits)
    {
        value ^= bits + 0x9e3779b97f4a7c15ull + (value << 6) + (value >> 2);
        value *= 1099511628211ull;
    }
    void add(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    void addBytes(const std::uint8_t* data, std::size_t size);
};

enum class CacheSlot { backdrop, subtree };

struct SurfaceCache;
SurfaceCache* makeSurfaceCache(std::size_t budgetBytes);
void destroySurfaceCache(SurfaceCache* cache);
void clearSurfaceCache(SurfaceCache& cache);
std::size_t surfaceCacheBytes(const SurfaceCache& cache);

// What was stored for `layer` and `slot`: a new reference to the surface (the caller destroys
// it) and the integer it was stored with, when `key` matches; null otherwise.
struct CachedSurface {
    cairo_surface_t* surface = nullptr;
    std::int64_t extra = 0;
};
CachedSurface findSurface(SurfaceCache& cache, const CALayer& layer, CacheSlot slot, std::uint64_t key);
// Keeps a reference to `surface` for `layer` and `slot` under `key`, replacing what was there.
// Not kept when the layer is not owned (nothing could tell when it goes) or over the budget.
void storeSurface(SurfaceCache& cache, const CALayer& layer, CacheSlot slot, std::uint64_t key, cairo_surface_t* surface,
    std::int64_t extra = 0);
// Drops what is stored for `layer` and `slot`.
void dropSurface(SurfaceCache& cache, const CALayer& layer, CacheSlot slot);
// Takes what is stored for `layer` and `slot` out of the cache, whatever its key: its memory
// can hold the next picture (a blur that changes every frame then allocates nothing). Null
// when there is nothing, or when someone else still holds a reference to it.
cairo_surface_t* takeSurface(SurfaceCache& cache, const CALayer& layer, CacheSlot slot);

} // namespace render
