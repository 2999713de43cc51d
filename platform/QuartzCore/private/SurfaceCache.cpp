/*
 * Holds cairo image surfaces in a map from layer address and slot to an entry with the picture's
 * key, byte count and last use. Storing adds a reference and evicts to stay in budget, finding
 * hands out a further reference, and taking moves a picture out for reuse. One mutex guards the
 * map, the byte total and the use counter together, and it is not recursive, so the helpers called
 * under it must not lock it again. Each removal goes through the same erase, which keeps the total
 * and the references in step.
 */
#include <QuartzCore/private/SurfaceCache.h>

#include <QuartzCore/CALayer.h>

#include <map>
#include <memory>
#include <mutex>

namespace render {

void Digest::addBytes(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        value = (value ^ word) * 0x100000001b3ull;
        value ^= value >> 29;
    }
    // Zero to seven bytes are left over, so on a little-endian machine the top byte of the tail is
    // free for the low eight bits of the size. Eleven bytes make one word and a three-byte tail
    // marked 11; without the mark, trailing zero bytes would not change the digest.
    std::uint64_t tail = 0;
    std::memcpy(&tail, data + i, size - i);
    add(tail ^ std::uint64_t(size) << 56);
}

namespace {

struct Entry {
    std::weak_ptr<const NSObject> owner;
    std::uint64_t key = 0;
    cairo_surface_t* surface = nullptr;
    std::int64_t extra = 0;
    std::size_t bytes = 0;
    std::uint64_t lastUse = 0;
};

using Address = std::pair<const CALayer*, CacheSlot>;

std::size_t bytesOf(cairo_surface_t* surface)
{
    return std::size_t(cairo_image_surface_get_stride(surface)) * std::size_t(cairo_image_surface_get_height(surface));
}

// The map finds entries by address alone, and a new layer can get the address of a dead one; the
// weak pointer tells them apart.
bool stale(const Entry& entry, const CALayer& layer)
{
    auto owner = entry.owner.lock();
    return !owner || owner.get() != static_cast<const NSObject*>(&layer);
}

} // namespace

struct SurfaceCache {
    std::mutex lock;
    std::map<Address, Entry> entries;
    std::size_t budget = 0, bytes = 0;
    std::uint64_t uses = 0;

    void erase(std::map<Address, Entry>::iterator it)
    {
        // The size is read before the entry goes. Destroying drops just the cache's reference, so
        // a picture handed out by findSurface outlives its entry.
        bytes -= it->second.bytes;
        cairo_surface_destroy(it->second.surface);
        entries.erase(it);
    }
};

SurfaceCache* makeSurfaceCache(std::size_t budgetBytes)
{
    auto* cache = new SurfaceCache;
    cache->budget = budgetBytes;
    return cache;
}

void clearSurfaceCache(SurfaceCache& cache)
{
    std::lock_guard guard(cache.lock);
    while (!cache.entries.empty())
        cache.erase(cache.entries.begin());
}

void destroySurfaceCache(SurfaceCache* cache)
{
    clearSurfaceCache(*cache);
    delete cache;
}

std::size_t surfaceCacheBytes(const SurfaceCache& cache)
{
    std::lock_guard guard(const_cast<std::mutex&>(cache.lock));
    return cache.bytes;
}

CachedSurface findSurface(SurfaceCache& cache, const CALayer& layer, CacheSlot slot, std::uint64_t key)
{
    std::lock_guard guard(cache.lock);
    auto it = cache.entries.find({ &layer, slot });
    if (it == cache.entries.end())
        return {};
    if (stale(it->second, layer)) {
        cache.erase(it);
        return {};
    }
    // An entry with another key stays in place, so that takeSurface can still reuse its memory.
    if (it->second.key != key)
        return {};
    it->second.lastUse = ++cache.uses;
    return { cairo_surface_reference(it->second.surface), it->second.extra };
}

void storeSurface(SurfaceCache& cache, const CALayer& layer, CacheSlot slot, std::uint64_t key, cairo_surface_t* surface,
    std::int64_t extra)
{
    std::weak_ptr<const NSObject> owner = layer.weak_from_this();
    if (owner.expired() || !surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    const std::size_t bytes = bytesOf(surface);
    std::lock_guard guard(cache.lock);
    // The old picture goes before the size check, so a new one that is too large still leaves the
    // slot empty.
    if (auto it = cache.entries.find({ &layer, slot }); it != cache.entries.end())
        cache.erase(it);
    // With a budget of 400 bytes, a picture over 100 is refused. One that passes fits an emptied
    // cache, so the eviction below can make enough room.
    if (bytes > cache.budget / 4)
        return;
    // Make room: layers that are gone first, then what was used longest ago.
    for (auto it = cache.entries.begin(); it != cache.entries.end();) {
        // Erasing invalidates this iterator, so the next one is fetched first.
        auto next = std::next(it);
        if (it->second.owner.expired())
            cache.erase(it);
        it = next;
    }
    while (cache.bytes + bytes > cache.budget && !cache.entries.empty()) {
        auto oldest = cache.entries.begin();
        for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        cache.erase(oldest);
    }
    Entry entry { std::move(owner), key, cairo_surface_reference(surface), extra, bytes, ++cache.uses };
    cache.entries.emplace(Address { &layer, slot }, std::move(entry));
    cache.bytes += bytes;
}

void dropSurface(SurfaceCache& cache, const CALayer& layer, CacheSlot slot)
{
    std::lock_guard guard(cache.lock);
    if (auto it = cache.entries.find({ &layer, slot }); it != cache.entries.end())
        cache.erase(it);
}

cairo_surface_t* takeSurface(SurfaceCache& cache, const CALayer& layer, CacheSlot slot)
{
    std::lock_guard guard(cache.lock);
    auto it = cache.entries.find({ &layer, slot });
    if (it == cache.entries.end())
        return nullptr;
    // A count of one means the cache is the sole holder and the pixels may be overwritten. The new
    // reference must come before the erase, which would otherwise free the surface. The entry goes
    // even when null is returned.
    cairo_surface_t* surface = stale(it->second, layer) || cairo_surface_get_reference_count(it->second.surface) != 1
        ? nullptr
        : cairo_surface_reference(it->second.surface);
    cache.erase(it);
    return surface;
}

} // namespace render
