// The retained frame against a full render: after every change in a sequence (moves, opacity, a
// removed and an added layer, new contents, an animation, changes under a blur and inside a
// mask) the redrawn frame equals a from-scratch render of the same tree, and it redraws only
// around what changed.
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CARenderer.h>
#include <QuartzCore/CARetainedFrame.h>
#include <QuartzCore/CAShapeLayer.h>

#include <Dispatch/Clock.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

Ref<CALayer> box(CGRect frame, CGColor color)
{
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

CGImageRef checkerImage(int size, std::uint8_t shade)
{
    std::vector<std::uint8_t> rgba(4 * std::size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &rgba[4 * (std::size_t(y) * size + x)];
            bool on = ((x / 4) + (y / 4)) % 2;
            p[0] = on ? shade : 20;
            p[1] = on ? 40 : shade;
            p[2] = 90;
            p[3] = 255;
        }
    return CGImage::create(std::size_t(size), std::size_t(size), std::move(rgba));
}

// How the frame differs from `image`: the largest channel difference, and how many pixels
// differ by more than `slight`.
struct Difference {
    int largest = 0;
    long pixelsOverSlight = 0;
};

Difference difference(const CARetainedFrame& frame, const CGImageRef& image, int slight)
{
    if (!image || image->width() != frame.width() || image->height() != frame.height())
        return { 256, long(frame.width() * frame.height()) };
    Difference d;
    for (std::size_t y = 0; y < frame.height(); ++y) {
        const std::uint8_t* a = frame.pixels() + y * frame.bytesPerRow();
        const std::uint8_t* b = image->row(y);
        for (std::size_t x = 0; x < frame.width(); ++x) {
            int worst = 0;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(a[4 * x + c]) - int(b[4 * x + c])));
            d.largest = std::max(d.largest, worst);
            d.pixelsOverSlight += worst > slight;
        }
    }
    return d;
}

long damagedArea(const std::vector<CARetainedFrame::PixelRect>& damage)
{
    long area = 0;
    for (const auto& r : damage)
        area += long(r.width) * r.height;
    return area;
}

struct Scene {
    CGSize size { 240, 180 };
    Ref<CALayer> root = box({ { 0, 0 }, size }, { 1, 1, 1, 1 });
    Ref<CALayer> photo = CALayer::layer();
    Ref<CALayer> mover = box({ { 10, 10 }, { 30, 20 } }, { 0.9, 0.2, 0.1, 1 });
    Ref<CALayer> group = box({ { 120, 20 }, { 90, 60 } }, { 0.1, 0.5, 0.9, 1 });
    Ref<CALayer> groupChild = box({ { 10, 10 }, { 40, 30 } }, { 0.9, 0.9, 0.1, 1 });
    Ref<CALayer> blurred = CALayer::layer();
    Ref<CAShapeLayer> ring = make<CAShapeLayer>();
    Ref<CALayer> masked = box({ { 20, 120 }, { 60, 40 } }, { 0.2, 0.7, 0.3, 1 });
    Ref<CALayer> maskShape = box({ { 0, 0 }, { 30, 40 } }, { 0, 0, 0, 1 });

    Scene()
    {
        photo->setFrame({ { 0, 40 }, { 240, 100 } });
        photo->setContents(checkerImage(64, 200));
        photo->setContentsGravity(CALayerContentsGravity::resizeAspectFill);
        photo->setMasksToBounds(true);
        root->addSublayer(photo);
        root->addSublayer(mover);
        mover->setShadowOpacity(0.5);
        mover->setShadowRadius(4);
        mover->setCornerRadius(6);
        group->setOpacity(0.7);
        group->addSublayer(groupChild);
        root->addSublayer(group);
        CGPath path;
        path.addEllipseInRect({ { 0, 0 }, { 40, 40 } });
        ring->setPath(path);
        ring->setFrame({ { 150, 110 }, { 40, 40 } });
        ring->setStrokeColor({ 1, 0.4, 0, 1 });
        ring->setLineWidth(5);
        ring->setStrokeEnd(0.6);
        root->addSublayer(ring);
        masked->setMask(maskShape);
        root->addSublayer(masked);
        // A blurred control over the photo, as the camera screen's buttons are.
        blurred->setFrame({ { 60, 60 }, { 50, 50 } });
        blurred->setCornerRadius(25);
        blurred->setBackdropBlurRadius(8);
        blurred->setBackdropTintColor({ 0, 0, 0, 0.2 });
        root->addSublayer(blurred);
    }
};


TEST(RetainedFrame, EveryRedrawEqualsAFullRenderAcrossASequenceOfChanges)
{
    Scene scene;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        { "first frame", [] {} },
        { "a move", [&] { scene.mover->setPosition({ 70, 30 }); } },
        { "a move under the blur", [&] { scene.mover->setPosition({ 85, 80 }); } },
        { "group opacity", [&] { scene.group->setOpacity(0.35f); } },
        { "a child of a translucent group", [&] { scene.groupChild->setBackgroundColor({ 0.1, 0.9, 0.4, 1 }); } },
        { "new contents under the blur", [&] { scene.photo->setContents(checkerImage(48, 120)); } },
        { "a stroke grows", [&] { scene.ring->setStrokeEnd(0.95); } },
        { "the mask moves", [&] { scene.maskShape->setPosition({ 40, 20 }); } },
        { "a removed layer", [&] { scene.group->removeFromSuperlayer(); } },
        { "an added layer", [&] { scene.root->addSublayer(box({ { 180, 5 }, { 40, 40 } }, { 0.5, 0, 0.5, 0.8 })); } },
        { "an animation starts",
            [&] {
                auto slide = CABasicAnimation::animationWithKeyPath("position.x");
                slide->setFromValue(20.0);
                slide->setToValue(200.0);
                slide->setDuration(1);
                scene.mover->addAnimation(slide, "slide");
            } },
        { "a quarter in", [] { Clock::advance(0.25); } },
        { "halfway", [] { Clock::advance(0.25); } },
        { "ended", [] { Clock::advance(0.6); } },
        { "the blurred control moves", [&] { scene.blurred->setPosition({ 150, 90 }); } },
        { "hidden", [&] { scene.ring->setHidden(true); } },
    };
    for (double scale : { 1.0, 2.0, 1.116 }) {
        CARetainedFrame frame;
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.what) + " at scale " + std::to_string(scale));
            step.change();
            const auto& damage = frame.update(*scene.root, scene.size, scale);
            EXPECT_FALSE(damage.empty());
            // Tolerance: a scaled image sampled from a clipped span can round its filter weights a
            // step apart (2 levels), and Cairo may rasterise an antialiased edge that a damage
            // rectangle cuts a little differently (a handful of pixels). Anything stale differs
            // over whole shapes and by far more.
            Difference d = difference(frame, CARenderer::shared().renderImage(*scene.root, scene.size, scale), 2);
            EXPECT_LE(d.largest, 16);
            EXPECT_LE(d.pixelsOverSlight, 8);
        }
        // Replay from the start for the next scale.
        scene = Scene();
    }
}

TEST(RetainedFrame, AMoveRedrawsOnlyWhereTheLayerWasAndIs)
{
    Scene scene;
    CARetainedFrame frame;
    frame.update(*scene.root, scene.size, 2);
    // Clear of the blur and the other layers: the damage is the shadowed box's old and new place.
    scene.mover->setPosition({ 30, 25 });
    const auto& damage = frame.update(*scene.root, scene.size, 2);
    const long boxArea = long((30 + 2 * 14) * 2) * long((20 + 2 * 14) * 2); // box and shadow, 2 px per point
    EXPECT_GT(damagedArea(damage), 0);
    EXPECT_LE(damagedArea(damage), 2 * boxArea);
    EXPECT_LT(frame.drawnLayerCount(), 5u) << "layers far from the change were drawn again";
}

TEST(RetainedFrame, NothingChangedMeansNothingDrawnOrVisited)
{
    Scene scene;
    CARetainedFrame frame;
    EXPECT_FALSE(frame.update(*scene.root, scene.size, 2).empty());
    EXPECT_TRUE(frame.update(*scene.root, scene.size, 2).empty());
    EXPECT_EQ(frame.visitedLayerCount(), 0u);
    // Setting a property asks again; the same tree at a new scale draws everything.
    scene.mover->setOpacity(0.5f);
    EXPECT_FALSE(frame.update(*scene.root, scene.size, 2).empty());
    const auto& all = frame.update(*scene.root, scene.size, 1);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], (CARetainedFrame::PixelRect { 0, 0, 240, 180 }));
}

} // namespace
