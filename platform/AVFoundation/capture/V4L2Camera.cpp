/*
 * Streams pictures from a V4L2 device into one RGBA image that readers fetch with latest(). open()
 * looks up the path in a process-wide registry and, if no live camera is there, probes the device,
 * negotiates YUYV, maps and queues the driver's buffers and starts a capture thread. That thread
 * takes a filled buffer, converts it, replaces the latest image and queues the buffer again.
 * Dropping the last reference to a camera stops the thread and releases the device.
 */
#include <AVFoundation/capture/V4L2Camera.h>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A signal can interrupt an ioctl before it does its work; such a call is repeated, so callers see
// only real failures.
int xioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do
        r = ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

std::uint8_t clamp8(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// YUYV 4:2:2 (BT.601, limited range) to opaque RGBA.
CGImageRef convertYUYV(const std::uint8_t* data, std::size_t length, int width, int height, int stride)
{
    // A buffer shorter than the full picture is refused here, because the loops below read every
    // row without further checks.
    if (width <= 0 || height <= 0 || static_cast<std::size_t>(stride) * height > length)
        return nullptr;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
        std::uint8_t* out = &rgba[static_cast<std::size_t>(y) * width * 4];
        for (int x = 0; x + 1 < width; x += 2) {
            // Four bytes carry two pixels: each has its own luma, and both share one u and v pair.
            const int y0 = row[2 * x] - 16, u = row[2 * x + 1] - 128, y1 = row[2 * x + 2] - 16, v = row[2 * x + 3] - 128;
            for (int k = 0; k < 2; ++k) {
                // The factors are fixed point with 8 fraction bits, and the 128 added below rounds
                // before the shift. White, with luma 235 and neutral chroma, gives 298 * 219 =
                // 65262, then (65262 + 128) >> 8 = 255; black, with luma 16, gives 0.
                const int c = 298 * (k ? y1 : y0);
                std::uint8_t* p = out + (x + k) * 4;
                p[0] = clamp8((c + 409 * v + 128) >> 8);
                p[1] = clamp8((c - 100 * u - 208 * v + 128) >> 8);
                p[2] = clamp8((c + 516 * u + 128) >> 8);
                p[3] = 255;
            }
        }
    }
    return CGImage::create(width, height, std::move(rgba));
}

struct Registry {
    std::mutex lock;
    // Weak references let a camera close when its last user goes; an expired entry stays in the
    // map until open() replaces it.
    std::map<std::string, std::weak_ptr<V4L2Camera>> cameras;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

struct V4L2Camera::Impl {
    int fd = -1;
    int width = 0;
    int height = 0;
    int stride = 0;
    struct Buffer {
        void* start = MAP_FAILED;
        std::size_t length = 0;
    };
    std::vector<Buffer> buffers;
    std::thread thread;
    std::atomic<bool> stopping { false };
    mutable std::mutex lock;
    CGImageRef latest;

    ~Impl()
    {
        // The thread must be joined first, since it reads the mapped buffers and the descriptor
        // released below. This also cleans up after a start() that failed halfway, whatever it had
        // reached.
        stopping = true;
        if (thread.joinable())
            thread.join();
        if (fd >= 0) {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            (void)xioctl(fd, VIDIOC_STREAMOFF, &type);
        }
        for (auto& b : buffers)
            if (b.start != MAP_FAILED)
                munmap(b.start, b.length);
        if (fd >= 0)
            ::close(fd);
    }

    bool start()
    {
        v4l2_format format {};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = 1280;
        format.fmt.pix.height = 720;
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        format.fmt.pix.field = V4L2_FIELD_NONE;
        // The driver may succeed yet change the request, so the pixel format is checked again and
        // the size is read back from the answer.
        if (xioctl(fd, VIDIOC_S_FMT, &format) == -1 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV)
            return false;
        width = static_cast<int>(format.fmt.pix.width);
        height = static_cast<int>(format.fmt.pix.height);
        // Rows may be padded, so the driver's line length is used, but never less than two bytes
        // per pixel: 2560 for a width of 1280.
        stride = static_cast<int>(std::max<std::uint32_t>(format.fmt.pix.bytesperline, format.fmt.pix.width * 2));

        v4l2_requestbuffers request {};
        request.count = 4;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        // The driver may grant a different number of buffers than requested. With fewer than two,
        // none would be left to fill while one is being converted.
        if (xioctl(fd, VIDIOC_REQBUFS, &request) == -1 || request.count < 2)
            return false;
        for (std::uint32_t i = 0; i < request.count; ++i) {
            v4l2_buffer buffer {};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (xioctl(fd, VIDIOC_QUERYBUF, &buffer) == -1)
                return false;
            Buffer mapped;
            mapped.length = buffer.length;
            mapped.start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, buffer.m.offset);
            if (mapped.start == MAP_FAILED)
                return false;
            // Recorded before it is queued, so that the destructor unmaps it even if queueing
            // fails.
            buffers.push_back(mapped);
            if (xioctl(fd, VIDIOC_QBUF, &buffer) == -1)
                return false;
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd, VIDIOC_STREAMON, &type) == -1)
            return false;
        // Started last, because run() reads the buffer list and the picture size without a lock.
        thread = std::thread([this] { run(); });
        return true;
    }

    void run()
    {
        while (!stopping) {
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            // Set anew on each pass, as Linux select() overwrites the timeout with the time left.
            timeval timeout { 0, 200'000 }; // wake up to notice `stopping`
            const int ready = select(fd + 1, &fds, nullptr, nullptr, &timeout);
            if (ready <= 0)
                continue;
            v4l2_buffer buffer {};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (xioctl(fd, VIDIOC_DQBUF, &buffer) == -1) {
                if (errno == EAGAIN)
                    continue;
                return; // unplugged: the last picture stays
            }
            if (buffer.index < buffers.size()) {
                // A short buffer converts to null, and the previous picture then stays.
                CGImageRef image = convertYUYV(static_cast<const std::uint8_t*>(buffers[buffer.index].start),
                    std::min<std::size_t>(buffer.bytesused, buffers[buffer.index].length), width, height, stride);
                if (image) {
                    // The conversion is done by now, so readers wait only for the swap.
                    std::lock_guard guard(lock);
                    latest = std::move(image);
                }
            }
            // Without this the driver would run out of buffers to fill and the stream would stall.
            if (xioctl(fd, VIDIOC_QBUF, &buffer) == -1)
                return;
        }
    }
};

bool V4L2Camera::probe(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability caps {};
    const bool ok = xioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    // A driver may expose several nodes; device_caps, where provided, describes the opened node
    // rather than the whole device.
    const std::uint32_t c = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    return ok && (c & V4L2_CAP_VIDEO_CAPTURE) && (c & V4L2_CAP_STREAMING);
}

std::shared_ptr<V4L2Camera> V4L2Camera::open(const std::string& path)
{
    // Held through the whole opening, so two callers asking for the same path cannot both start
    // the device.
    std::lock_guard guard(registry().lock);
    if (auto existing = registry().cameras[path].lock())
        return existing;
    if (!probe(path))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (impl->fd < 0 || !impl->start())
        return nullptr;
    auto camera = std::shared_ptr<V4L2Camera>(new V4L2Camera(std::move(impl)));
    registry().cameras[path] = camera;
    return camera;
}

V4L2Camera::V4L2Camera(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl.
V4L2Camera::~V4L2Camera() = default;

CGImageRef V4L2Camera::latest() const
{
    std::lock_guard guard(m_impl->lock);
    return m_impl->latest;
}
