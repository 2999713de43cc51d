#pragma once
// Internal: a Linux webcam through V4L2, used where the profile or TAVIK_CAMERA names one.
// probe() only asks the device what it is (nothing is streamed); open() starts streaming YUYV
// pictures (the size the driver picks nearest 1280 x 720) on a thread of its own and keeps the
// latest as an RGBA image. One camera object per device path, shared by every source that
// reads it; it streams while any source holds it. Any thread.
#include <CoreGraphics/CGImage.h>

#include <memory>
#include <string>

class V4L2Camera {
public:
    // True when `path` opens as a V4L2 device that can capture video by streaming.
    static bool probe(const std::string& path);
    // The shared, streaming camera at `path`; null when it cannot be opened or refuses YUYV.
    static std::shared_ptr<V4L2Camera> open(const std::string& path);
    ~V4L2Camera();

    // The latest picture, null before the first one arrives.
    CGImageRef latest() const;

    struct Impl;

private:
    explicit V4L2Camera(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
