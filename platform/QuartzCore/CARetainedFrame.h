#pragma once
// A retained frame: the picture of one layer tree at one pixel size, kept between renders and
// redrawn only where something changed. What the window presents.
//
// update() walks the tree and compares every visible layer with what it drew last time: its
// change stamp (CALayer::changeStamp), the device rectangle it covers, the transform, clip and
// opacity it inherits, and whether it animates. A layer that differs damages where it was and
// where it is; a layer that is gone damages where it was. Damage that touches a layer with a
// backdrop blur grows to the whole blurred rectangle (the blur reads everything under it). The
// damaged pixels are then cleared and the tree is drawn clipped to them, leaving out layers that
// lie wholly outside; every other pixel keeps the previous frame's value. Where an opaque placed
// picture (a camera's) will cover whole pixels, those are not cleared and what it hides is not
// drawn. The result equals a full render of the tree (CARenderer::renderImage at the same size
// and scale) pixel for pixel.
//
// The buffer is allocated once per pixel size; a size or scale change redraws everything.
// Pixels are R, G, B, A premultiplied, as CGImage's. Main thread (it reads the live tree).
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>

#include <cstdint>
#include <memory>
#include <vector>

class CALayer;

class CARetainedFrame {
public:
    // A rectangle of device pixels, half-open.
    struct PixelRect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const PixelRect&) const = default;
    };

    CARetainedFrame();
    ~CARetainedFrame();
    CARetainedFrame(const CARetainedFrame&) = delete;
    CARetainedFrame& operator=(const CARetainedFrame&) = delete;

    // Brings the frame up to date with `root` drawn in its own space (as CARenderer::render)
    // over a clear background, `size` points at `scale` pixels per point. Returns the damaged
    // rectangles (disjoint or not; empty when nothing changed and no pixel was touched).
    const std::vector<PixelRect>& update(const CALayer& root, CGSize size, double scale);

    // Forget the previous frame: the next update redraws every pixel.
    void invalidate();

    std::size_t width() const;
    std::size_t height() const;
    std::size_t bytesPerRow() const;
    const std::uint8_t* pixels() const;
    // A copy of the current picture (for tests and screenshots of what is shown).
    CGImageRef copyImage() const;

    // Statistics of the last update: layers visited and layers drawn.
    std::size_t visitedLayerCount() const;
    std::size_t drawnLayerCount() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
