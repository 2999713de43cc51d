// The retained frame against a full render: after every change in a sequence (moves, opacity, a
// removed and an added layer, new contents, an animation, changes under a blur and inside a
// mask) the redrawn frame equals a from-scratch render of the same tree, and it redraws only
// around what changed. The pictures kept between frames (stable subtrees, blurred backdrops)
// are used when nothing under them changed, made again when something did, and look the same
// as drawing afresh.
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CARenderer.h>
#include <QuartzCore/CARetainedFrame.h>
#include <QuartzCore/CAShapeLayer.h>

#include <Dispatch/Clock.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// A render from scratch: a renderer of its own keeps no pictures from earlier frames.
CGImageRef fromScratch(const CALayer& root, CGSize size, double scale)
{
    CARenderer fresh;
    return fresh.renderImage(root, size, scale);
}

long damagedArea(const std::vector<CARetainedFrame::PixelRect>& damage)
{
    long area = 0;
    for (const auto& r : damage)
        area += long(r.width) * r.height;
    return area;
}

// A round control that blurs what lies behind it, as the camera screen's buttons do.
Ref<CALayer> blurredControl(CGRect frame)
{
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setCornerRadius(frame.size.width / 2);
    layer->setBackdropBlurRadius(8);
    layer->setBackdropTintColor({ 0, 0, 0, 0.2 });
    return layer;
}

struct Scene {
    CGSize size { 240, 180 };
    Ref<CALayer> root = box({ { 0, 0 }, size }, { 1, 1, 1, 1 });
    Ref<CALayer> photo = CALayer::layer();
    Ref<CALayer> mover = box({ { 10, 10 }, { 30, 20 } }, { 0.9, 0.2, 0.1, 1 });
    Ref<CALayer> group = box({ { 120, 20 }, { 90, 60 } }, { 0.1, 0.5, 0.9, 1 });
    Ref<CALayer> groupChild = box({ { 10, 10 }, { 40, 30 } }, { 0.9, 0.9, 0.1, 1 });
    Ref<CALayer> blurred = blurredControl({ { 60, 60 }, { 50, 50 } });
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
        root->addSublayer(blurred); // over the photo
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
            Difference d = difference(frame, fromScratch(*scene.root, scene.size, scale), 2);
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

// A clear layer casts no shadow of its own (its sublayers do not cast it), so its shadow's reach
// is no part of what it damages; once it has a background it casts one, and the frame shows it.
TEST(RetainedFrame, AShadowDamagesOnlyWhereItIsCast)
{
    Scene scene;
    auto pill = CALayer::layer();
    pill->setFrame({ { 150, 140 }, { 40, 16 } });
    pill->setShadowOpacity(0.3f);
    pill->setShadowRadius(20);
    pill->addSublayer(box({ { 0, 0 }, { 40, 16 } }, { 0.2, 0.2, 0.2, 1 }));
    scene.root->addSublayer(pill);
    CARetainedFrame frame;
    frame.update(*scene.root, scene.size, 2);

    pill->setPosition({ 175, 150 });
    const long pillArea = long((40 + 2) * 2) * long((16 + 2) * 2); // one point wider, 2 px per point
    EXPECT_LE(damagedArea(frame.update(*scene.root, scene.size, 2)), 2 * pillArea);

    pill->setBackgroundColor({ 0.9, 0.9, 0.9, 1 });
    EXPECT_GT(damagedArea(frame.update(*scene.root, scene.size, 2)), 4 * pillArea) << "the shadow's reach";
    pill->setPosition({ 170, 148 });
    frame.update(*scene.root, scene.size, 2);
    Difference d = difference(frame, fromScratch(*scene.root, scene.size, 2), 2);
    EXPECT_LE(d.largest, 16);
    EXPECT_LE(d.pixelsOverSlight, 8);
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

// A card (rounded, shadowed, with a picture and a badge) that stays the same while a strip
// slides across it, the way list cells sit still while something moves over them.
TEST(RetainedFrame, AStableSubtreeIsDrawnFromItsPictureUntilSomethingInItChanges)
{
    const CGSize size { 200, 120 };
    auto root = box({ { 0, 0 }, size }, { 0.95, 0.95, 0.9, 1 });
    auto card = box({ { 20, 20 }, { 100, 70 } }, { 0.2, 0.3, 0.8, 1 });
    card->setCornerRadius(12);
    card->setShadowOpacity(0.4);
    card->setShadowRadius(5);
    auto picture = CALayer::layer();
    picture->setFrame({ { 10, 10 }, { 40, 40 } });
    picture->setContents(checkerImage(16, 230));
    card->addSublayer(picture);
    auto badge = box({ { 60, 15 }, { 30, 30 } }, { 0.9, 0.8, 0.1, 1 });
    badge->setCornerRadius(15);
    card->addSublayer(badge);
    auto list = CALayer::layer(); // scrolls by its bounds' origin, as a scroll view does
    list->setFrame({ { 0, 0 }, size });
    list->addSublayer(card);
    root->addSublayer(list);
    auto strip = box({ { 0, 0 }, { 12, 120 } }, { 0.1, 0.1, 0.1, 0.5 });
    root->addSublayer(strip);

    CARenderer& renderer = CARenderer::shared();
    CARetainedFrame frame;
    const double scale = 2;
    auto present = [&](const std::string& what) {
        SCOPED_TRACE(what);
        const auto made = renderer.statistics().subtreesMade, reused = renderer.statistics().subtreesReused;
        EXPECT_FALSE(frame.update(*root, size, scale).empty());
        Difference d = difference(frame, fromScratch(*root, size, scale), 2);
        EXPECT_LE(d.largest, 2);
        return std::pair { renderer.statistics().subtreesMade - made, renderer.statistics().subtreesReused - reused };
    };
    present("first frame");
    // The strip moves across the list: the list (the card and all) is redrawn each time, from
    // its picture from the second time on (once it has looked the same twice).
    strip->setPosition({ 40, 60 });
    EXPECT_EQ(present("seen the same twice").first, 1u);
    for (double x : { 60.0, 75.5, 90.25 }) {
        strip->setPosition({ x, 60 });
        auto [made, reused] = present("the strip at " + std::to_string(x));
        EXPECT_EQ(made, 0u);
        EXPECT_EQ(reused, 1u) << "the unchanged list was not drawn from its picture";
    }
    // A scroll changes the list but not the card, which keeps its picture across moves by
    // whole pixels.
    list->setBounds({ { -1, 1 }, size });
    EXPECT_EQ(present("scrolled by whole pixels"), std::pair(std::uint64_t(1), std::uint64_t(0)));
    list->setBounds({ { -1.5, 2 }, size });
    EXPECT_EQ(present("scrolled on"), std::pair(std::uint64_t(0), std::uint64_t(1)));
    // A change inside the card is drawn afresh.
    badge->setBackgroundColor({ 0.1, 0.8, 0.2, 1 });
    auto [made, reused] = present("the badge turns green");
    EXPECT_EQ(reused, 0u) << "a changed card was drawn from its old picture";
    // Inside the badge, whose middle lies at (96.5, 48) on screen after the scroll.
    const std::uint8_t* p = frame.pixels() + std::size_t(2 * 53) * frame.bytesPerRow() + 4 * std::size_t(2 * 96);
    EXPECT_GT(p[1], 150) << "the badge's new colour is not on screen";
    EXPECT_LT(p[0], 60);
    strip->setPosition({ 100, 60 });
    present("seen the same twice again");
    strip->setPosition({ 110, 60 });
    EXPECT_EQ(present("the strip moves on").second, 1u);
}

// A blurred control over a photo with a label on top: the label changing leaves the backdrop
// as it was, so its blur is reused; the photo changing makes it again.
TEST(RetainedFrame, ABackdropBlurIsReusedUntilWhatLiesBehindItChanges)
{
    const CGSize size { 160, 120 };
    auto root = box({ { 0, 0 }, size }, { 1, 1, 1, 1 });
    auto photo = CALayer::layer();
    photo->setFrame({ { 0, 0 }, size });
    photo->setContents(checkerImage(64, 200));
    root->addSublayer(photo);
    auto control = CALayer::layer();
    control->setFrame({ { 30, 20 }, { 100, 80 } });
    control->setCornerRadius(20);
    control->setBackdropBlurRadius(10);
    control->setBackdropTintColor({ 0, 0, 0, 0.3 });
    root->addSublayer(control);
    auto label = box({ { 20, 30 }, { 60, 20 } }, { 1, 0.5, 0, 1 });
    control->addSublayer(label);

    CARenderer& renderer = CARenderer::shared();
    CARetainedFrame frame;
    for (double scale : { 1.0, 3.0 }) {
        auto present = [&](const std::string& what) {
            SCOPED_TRACE(what + " at scale " + std::to_string(scale));
            const auto made = renderer.statistics().blursMade, reused = renderer.statistics().blursReused;
            EXPECT_FALSE(frame.update(*root, size, scale).empty());
            Difference d = difference(frame, fromScratch(*root, size, scale), 2);
            EXPECT_LE(d.largest, 2);
            return std::pair { renderer.statistics().blursMade - made, renderer.statistics().blursReused - reused };
        };
        EXPECT_EQ(present("first frame").first, 1u);
        label->setBackgroundColor({ 0.2, 0.9, 0.3, 1 });
        EXPECT_EQ(present("the label over the blur changes"), std::pair(std::uint64_t(0), std::uint64_t(1)));
        label->setPosition({ 60, 50 });
        EXPECT_EQ(present("the label moves"), std::pair(std::uint64_t(0), std::uint64_t(1)));
        const std::size_t probe = std::size_t(60 * scale) * frame.bytesPerRow() + 4 * std::size_t(40 * scale);
        const std::uint8_t before = frame.pixels()[probe];
        photo->setContents(checkerImage(64, 40));
        EXPECT_EQ(present("the photo behind changes"), std::pair(std::uint64_t(1), std::uint64_t(0)));
        EXPECT_NE(frame.pixels()[probe], before) << "the blur still shows the old photo";
        photo->setContents(checkerImage(64, 200));
    }
}

} // namespace

// A camera's picture: opaque, its alpha bytes not to be read (left at zero here).
CGImageRef cameraPicture(int width, int height, int phase)
{
    std::vector<std::uint8_t> rgba(4 * std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[4 * (std::size_t(y) * width + x)];
            p[0] = std::uint8_t(255 * x / (width - 1));
            p[1] = std::uint8_t((y * 4 + phase) % 256);
            p[2] = std::uint8_t(((x / 8 + y / 8) % 2) * 200);
            p[3] = 0;
        }
    return CGImage::create(std::size_t(width), std::size_t(height), 4 * std::size_t(width),
        std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba)), CGImageAlphaInfo::NoneSkipLast);
}

// A camera screen in small: layers under a full-width preview (one wholly behind it, one
// reaching out of it), the preview with a background of its own, a translucent box and a
// blurred control over it.
struct PreviewScene {
    CGSize size { 240, 180 };
    Ref<CALayer> root = box({ { 0, 0 }, size }, { 1, 1, 1, 1 });
    Ref<CALayer> behind = box({ { 30, 40 }, { 50, 40 } }, { 0.9, 0.1, 0.1, 1 });
    Ref<CALayer> reaching = box({ { 150, 130 }, { 40, 40 } }, { 0.1, 0.8, 0.1, 1 });
    Ref<CALayer> preview = box({ { 0, 0 }, { 240, 150 } }, { 0, 0, 0, 1 });
    Ref<CALayer> over = box({ { 100, 100 }, { 60, 70 } }, { 0, 0, 1, 0.4 });
    Ref<CALayer> control = blurredControl({ { 180, 60 }, { 40, 40 } });

    PreviewScene()
    {
        root->addSublayer(behind);
        reaching->setShadowOpacity(0.6);
        reaching->setShadowRadius(3);
        root->addSublayer(reaching);
        preview->setMasksToBounds(true);
        preview->setDrawsContentsPlaced(true);
        preview->setContentsGravity(CALayerContentsGravity::resizeAspectFill);
        preview->setContentsOrientation(CALayerContentsOrientation::right);
        preview->setContents(cameraPicture(96, 54, 0));
        root->addSublayer(preview);
        root->addSublayer(over);
        root->addSublayer(control);
    }
};

// What an opaque preview hides is neither cleared nor drawn, and the frame still equals a full
// render: after a new picture, a change behind it, at a scale whose edges cut pixels, and with
// a blur behind it (which reads what lies there, so everything is drawn).
TEST(RetainedFrame, AnOpaquePreviewHidesWhatLiesBehindItAndTheFrameStaysRight)
{
    for (double scale : { 2.0, 1.17725 }) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        PreviewScene scene;
        CARetainedFrame frame;
        auto check = [&](const char* what) {
            SCOPED_TRACE(what);
            frame.update(*scene.root, scene.size, scale);
            const Difference d = difference(frame, fromScratch(*scene.root, scene.size, scale), 1);
            EXPECT_LE(d.largest, 2);
        };
        check("first frame");
        scene.preview->setContents(cameraPicture(96, 54, 40));
        check("new picture");
        EXPECT_LT(frame.drawnLayerCount(), 5u) << "the layer behind the preview was drawn";
        const std::uint8_t* inside = frame.pixels() + std::size_t(60 * scale) * frame.bytesPerRow() + 4 * std::size_t(50 * scale);
        EXPECT_EQ(inside[3], 255) << "the camera's alpha bytes were read";
        scene.behind->setBackgroundColor({ 0.2, 0.2, 0.9, 1 });
        check("a change behind it");
        auto blur = CALayer::layer();
        blur->setFrame({ { 120, 10 }, { 50, 30 } });
        blur->setBackdropBlurRadius(6);
        scene.root->insertSublayerAtIndex(blur, 2);
        scene.preview->setContents(cameraPicture(96, 54, 80));
        check("a blur behind it");
    }
}

// Icons kept as pictures inside round blurred controls, one clear of the round clip's curve and
// one reaching into it: drawn from their pictures, both look as a full render (the one reaching
// into the curve still has its corners cut).
TEST(RetainedFrame, PicturesInsideARoundClipAreCutOnlyWhereTheCurveReaches)
{
    const CGSize size { 160, 80 };
    auto root = box({ { 0, 0 }, size }, { 0.95, 0.95, 0.9, 1 });
    auto below = box({ { 0, 0 }, { 160, 80 } }, { 0.2, 0.2, 0.2, 1 });
    root->addSublayer(below);
    for (double side : { 30.0, 40.0 }) {
        auto control = box({ { side < 35 ? 10.0 : 90.0, 15 }, { 50, 50 } }, { 0.3, 0.3, 0.35, 1 });
        control->setCornerRadius(25);
        control->setMasksToBounds(true);
        // Its blur changes with what lies behind: the control is drawn anew, its icon kept.
        control->addSublayer(blurredControl({ { 0, 0 }, { 50, 50 } }));
        auto icon = CALayer::layer();
        icon->setFrame({ { (50 - side) / 2, (50 - side) / 2 }, { side, side } });
        icon->setContents(checkerImage(16, 230));
        control->addSublayer(icon);
        root->addSublayer(control);
    }
    auto strip = box({ { 0, 0 }, { 6, 80 } }, { 0.9, 0.9, 0.1, 0.5 });
    root->addSublayer(strip);
    CARenderer& renderer = CARenderer::shared();
    for (double scale : { 2.0, 3.0 }) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        CARetainedFrame frame;
        frame.update(*root, size, scale);
        std::uint64_t reused = 0;
        for (int round = 0; round < 3; ++round) {
            // A strip over the controls moves: they are drawn again under it.
            strip->setPosition({ 30 + 5.0 * round, 40 });
            frame.update(*root, size, scale);
            strip->setPosition({ 110 + 5.0 * round, 40 });
            const auto before = renderer.statistics().subtreesReused;
            frame.update(*root, size, scale);
            reused += renderer.statistics().subtreesReused - before;
            EXPECT_LE(difference(frame, fromScratch(*root, size, scale), 2).largest, 2);
        }
        EXPECT_GE(reused, 2u) << "the icons were not drawn from their pictures";
    }
}
