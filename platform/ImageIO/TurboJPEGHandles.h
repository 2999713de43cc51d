#pragma once
// Internal to ImageIO: the calling thread's TurboJPEG handles, created on first use and destroyed
// when the thread ends. A handle is not safe to share between threads, so each thread has its own
// and never needs a lock. A handle that has failed is discarded, since libjpeg does not promise a
// clean state after an error. Null when TurboJPEG cannot create one (out of memory).
#include <turbojpeg.h>

namespace imageio::detail {

tjhandle threadCompressor();
tjhandle threadDecompressor();
// Destroys `handle` if it is one of this thread's; the next request creates a new one.
void discardThreadHandle(tjhandle handle);

} // namespace imageio::detail
