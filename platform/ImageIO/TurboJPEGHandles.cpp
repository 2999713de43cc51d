/*
 * Keeps one lazily created compressor and decompressor per thread in a thread_local struct. Its
 * destructor releases them at thread exit, and discarding a handle empties its slot so the next
 * request makes a fresh one.
 */
#include <ImageIO/TurboJPEGHandles.h>

#include <initializer_list>

namespace imageio::detail {

namespace {

struct Handles {
    tjhandle compressor = nullptr;
    tjhandle decompressor = nullptr;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles()
    {
        if (compressor)
            tjDestroy(compressor);
        if (decompressor)
            tjDestroy(decompressor);
    }
};

Handles& threadHandles()
{
    thread_local Handles handles;
    return handles;
}

} // namespace

tjhandle threadCompressor()
{
    auto& handles = threadHandles();
    // A failed creation leaves the slot null, so the next call tries again.
    if (!handles.compressor)
        handles.compressor = tjInitCompress();
    return handles.compressor;
}

tjhandle threadDecompressor()
{
    auto& handles = threadHandles();
    if (!handles.decompressor)
        handles.decompressor = tjInitDecompress();
    return handles.decompressor;
}

void discardThreadHandle(tjhandle handle)
{
    auto& handles = threadHandles();
    // The null test keeps a null handle from matching an empty slot.
    for (tjhandle* slot : { &handles.compressor, &handles.decompressor })
        if (handle && *slot == handle) {
            tjDestroy(handle);
            *slot = nullptr;
        }
}

} // namespace imageio::detail
