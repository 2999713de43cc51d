/*
 * Chooses where a camera's frames come from: a named webcam if it opens, otherwise the synthetic
 * camera. webcamFor() and makeFrameSource() share the same naming rule, but the first only probes
 * the device while the second starts it streaming. A webcam source holds a shared reference to its
 * camera, and that reference keeps the stream running.
 */
#include <AVFoundation/capture/FrameSource.h>

#include <AVFoundation/capture/SyntheticFrameSource.h>
#include <AVFoundation/capture/V4L2Camera.h>

#include <cstdlib>
#include <vector>

namespace {

// The webcam's latest picture, nearest-neighbour scaled to the source's size.
class WebcamFrameSource final : public FrameSource {
public:
    WebcamFrameSource(int width, int height, std::shared_ptr<V4L2Camera> camera)
        : FrameSource(width, height)
        , m_camera(std::move(camera))
    {
    }

    CGImageRef frameAt(double) override
    {
        CGImageRef picture = m_camera->latest();
        if (!picture)
            return nullptr;
        const std::size_t w = static_cast<std::size_t>(width()), h = static_cast<std::size_t>(height());
        if (picture->width() == w && picture->height() == h)
            return picture;
        std::vector<std::uint8_t> pixels(w * h * 4);
        for (std::size_t y = 0; y < h; ++y) {
            // Multiplying before dividing keeps the index inside the picture: for 720 rows scaled
            // to 1080, row 1079 reads 1079 * 720 / 1080 = 719, the last one.
            const std::size_t sy = y * picture->height() / h;
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint8_t* p = picture->pixel(x * picture->width() / w, sy);
                std::copy(p, p + 4, &pixels[(y * w + x) * 4]);
            }
        }
        return CGImage::create(w, h, std::move(pixels));
    }

private:
    std::shared_ptr<V4L2Camera> m_camera;
};

std::optional<std::string> namedWebcam(const CaptureCameraProfile& camera)
{
    // The profile's own webcam wins over the environment variable, which applies to the back
    // camera only and counts as unset when empty.
    if (camera.webcam)
        return camera.webcam;
    if (camera.position == AVCaptureDevicePosition::back) {
        if (const char* env = std::getenv("TAVIK_CAMERA"); env && *env)
            return std::string(env);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> webcamFor(const CaptureCameraProfile& camera)
{
    auto path = namedWebcam(camera);
    if (!path || !V4L2Camera::probe(*path))
        return std::nullopt;
    return path;
}

std::unique_ptr<FrameSource> makeFrameSource(const CaptureCameraProfile& camera, int width, int height)
{
    if (width < 2 || height < 2 || width > 8192 || height > 8192)
        return nullptr;
    if (auto path = namedWebcam(camera)) {
        // A named webcam that fails to open is no error: control falls through to the synthetic
        // camera.
        if (auto webcam = V4L2Camera::open(*path))
            return std::make_unique<WebcamFrameSource>(width, height, std::move(webcam));
    }
    const bool front = camera.position == AVCaptureDevicePosition::front;
    return SyntheticFrameSource::make(width, height, front ? "FRONT" : "BACK", front);
}
