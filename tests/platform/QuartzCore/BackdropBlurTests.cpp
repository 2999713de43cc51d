// Backdrop blur across frames: a backdrop that moved is placed from its downsampled blur and
// agrees with the full-size picture a fresh renderer makes; a still one is reused (made at full
// size once, from the kept blur, when it comes to rest); the blur's edges neither darken nor
// band, and nothing outside the corner shape changes, whichever way it was placed.
#include <QuartzCore/CAGradientLayer.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CARenderer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

int largestDifference(const CGImageRef& a, const CGImageRef& b)
{
    if (!a || !b || a->width() != b->width() || a->height() != b->height())
        return 256;
    int worst = 0;
    for (std::size_t y = 0; y < a->height(); ++y)
        for (std::size_t x = 0; x < 4 * a->width(); ++x)
            worst = std::max(worst, std::abs(int(a->row(y)[x]) - int(b->row(y)[x])));
    return worst;
}

// Coloured bars (plain layers, which no subtree picture stands in for, so every render samples
// the same pixels) under a translucent, tinted, rounded blur holding an empty content layer, as
// a visual effect view does.
struct Scene {
    CGSize size { 200, 120 };
    Ref<CALayer> root = CALayer::layer();
    Ref<CALayer> bar;
    Ref<CALayer> blurred = CALayer::layer();

    Scene()
    {
        root->setFrame({ { 0, 0 }, size });
        root->setBackgroundColor({ 1, 1, 1, 1 });
        for (int i = 0; i < 12; ++i) {
            auto stripe = CALayer::layer();
            stripe->setFrame({ { 8.0 + 15 * i, 20 }, { 7, 80 } });
            stripe->setBackgroundColor({ (i % 3) / 2.0, (i % 4) / 3.0, 0.9 - 0.07 * i, 1 });
            root->addSublayer(stripe);
            bar = stripe;
        }
        blurred->setFrame({ { 40, 30 }, { 120, 60 } });
        blurred->setCornerRadius(20);
        blurred->setCornerCurve(kCACornerCurveContinuous);
        blurred->setBackdropBlurRadius(12);
        blurred->setBackdropTintColor({ 0.1, 0.1, 0.1, 0.4 });
        blurred->setOpacity(0.8f);
        auto content = CALayer::layer();
        content->setFrame(blurred->bounds());
        blurred->addSublayer(content);
        root->addSublayer(blurred);
    }
};

TEST(BackdropBlur, AMovingBackdropIsPlacedReducedAndAStillOneIsReused)
{
    for (double scale : { 3.0, 1.116 }) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        Scene scene;
        CARenderer renderer;
        auto frame = [&](const char* what, std::uint64_t made, std::uint64_t reused, std::uint64_t reduced) {
            SCOPED_TRACE(what);
            const CARenderer::Statistics before = renderer.statistics();
            CGImageRef image = renderer.renderImage(*scene.root, scene.size, scale);
            const CARenderer::Statistics after = renderer.statistics();
            EXPECT_EQ(after.blursMade - before.blursMade, made);
            EXPECT_EQ(after.blursReused - before.blursReused, reused);
            EXPECT_EQ(after.blursReduced - before.blursReduced, reduced);
            // A fresh renderer makes the full-size picture. The two scale the same blurred sample
            // with the same arithmetic; they differ only in where the fade and the corner cut
            // round (one level each).
            CARenderer fresh;
            EXPECT_LE(largestDifference(image, fresh.renderImage(*scene.root, scene.size, scale)), 2);
            return image;
        };
        const CGImageRef first = frame("first sight: full size", 1, 0, 0);
        scene.bar->setPosition({ 101.5, 57 });
        const CGImageRef moved = frame("a bar behind moves: reduced", 1, 0, 1);
        EXPECT_GT(largestDifference(first, moved), 20) << "the blur still shows the bar where it was";
        frame("at rest: the kept blur made full size", 0, 1, 0);
        frame("still: reused", 0, 1, 0);
        scene.blurred->setPosition({ 101.25, 61.5 });
        frame("the blurred layer itself moves: reduced", 1, 0, 1);
        scene.blurred->setPosition({ 102.5, 62 });
        frame("and again", 1, 0, 1);
        frame("still again: reused", 0, 1, 0);
    }
}

// Inside a rounded container that clips its sublayers the clip is no set of whole pixels, so
// the blur is placed through Cairo: still reduced while it moves, and as a fresh render's.
TEST(BackdropBlur, ThroughARoundedClipAMovingBlurStillAgrees)
{
    Scene scene;
    auto container = CALayer::layer();
    container->setFrame({ { 20, 15 }, { 160, 90 } });
    container->setCornerRadius(30);
    container->setMasksToBounds(true);
    scene.blurred->removeFromSuperlayer();
    scene.blurred->setFrame({ { 10, 10 }, { 140, 70 } });
    container->addSublayer(scene.blurred);
    scene.root->addSublayer(container);
    CARenderer renderer;
    const double scale = 2;
    const CGImageRef before = renderer.renderImage(*scene.root, scene.size, scale);
    scene.bar->setPosition({ 96.5, 60 });
    const auto reduced = renderer.statistics().blursReduced;
    const CGImageRef moved = renderer.renderImage(*scene.root, scene.size, scale);
    EXPECT_EQ(renderer.statistics().blursReduced - reduced, 1u);
    EXPECT_GT(largestDifference(before, moved), 20);
    // Cairo's bilinear filter weighs in 128ths where ours weighs in 256ths: a level or two more.
    CARenderer fresh;
    EXPECT_LE(largestDifference(moved, fresh.renderImage(*scene.root, scene.size, scale)), 4);
}

// Over a plain colour the blur is that colour right up to its edges (repeated, not faded to
// clear, at the box's border); over a smooth ramp it stays smooth (no blocks where the small
// picture is scaled back); pixels outside the corner shape keep the backdrop exactly.
TEST(BackdropBlur, EdgesStayCleanInBothPlacements)
{
    const double scale = 3;
    const CGSize size { 200, 120 };
    auto root = CALayer::layer();
    root->setFrame({ { 0, 0 }, size });
    root->setBackgroundColor({ 0.2, 0.6, 0.4, 1 });
    auto ramp = make<CAGradientLayer>();
    ramp->setFrame({ { 0, 60 }, size });
    ramp->setColors({ { 0, 0, 0, 1 }, { 1, 1, 1, 1 } });
    ramp->setStartPoint({ 0, 0.5 });
    ramp->setEndPoint({ 1, 0.5 });
    root->addSublayer(ramp);
    auto blurred = CALayer::layer();
    blurred->setFrame({ { 30, 10 }, { 140, 100 } });
    blurred->setCornerRadius(16);
    blurred->setBackdropBlurRadius(10);
    root->addSublayer(blurred);

    CARenderer renderer;
    const CGImageRef backdrop = [&] {
        blurred->setHidden(true);
        CGImageRef image = renderer.renderImage(*root, size, scale);
        blurred->setHidden(false);
        return image;
    }();
    for (const char* placement : { "full size", "reduced" }) {
        SCOPED_TRACE(placement);
        if (std::string(placement) == "reduced")
            blurred->setPosition({ blurred->position().x + 0.37, blurred->position().y }); // moves a fraction of a pixel
        const auto reducedBefore = renderer.statistics().blursReduced;
        CGImageRef image = renderer.renderImage(*root, size, scale);
        EXPECT_EQ(renderer.statistics().blursReduced - reducedBefore, std::string(placement) == "reduced" ? 1u : 0u);
        const CGRect frame = blurred->frame();
        const int left = int(std::ceil(frame.origin.x * scale)), right = int(std::floor((frame.origin.x + frame.size.width) * scale));
        const int top = int(std::ceil(frame.origin.y * scale));
        // The plain band: the first rows inside, away from the corners and the ramp's blur.
        int plainWorst = 0;
        for (int y = top; y < top + 20; ++y)
            for (int x = left + 60; x < right - 60; ++x)
                for (int c = 0; c < 3; ++c)
                    plainWorst = std::max(plainWorst, std::abs(int(image->pixel(std::size_t(x), std::size_t(y))[c])
                                                          - int(backdrop->pixel(std::size_t(x), std::size_t(y))[c])));
        EXPECT_LE(plainWorst, 1) << "the blur darkens or bands along its top edge";
        // The ramp rises about 0.4 levels a pixel: scaled back in blocks it would step by five.
        // Its row lies between the corners; the edge columns are left out.
        int step = 0;
        const int rampRow = int(85 * scale);
        for (int x = left + 1; x < right - 1; ++x)
            for (int c = 0; c < 3; ++c)
                step = std::max(step, std::abs(int(image->pixel(std::size_t(x), std::size_t(rampRow))[c])
                                              - int(image->pixel(std::size_t(x - 1), std::size_t(rampRow))[c])));
        EXPECT_LE(step, 2);
        // Outside the shape: the corner's own pixel, and a column beside the layer.
        const int corner = int(std::floor(frame.origin.x * scale)) + 1, cornerY = int(std::floor(frame.origin.y * scale)) + 1;
        EXPECT_GT(largestDifference(image, backdrop), 20) << "nothing was blurred";
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(image->pixel(std::size_t(corner), std::size_t(cornerY))[c], backdrop->pixel(std::size_t(corner), std::size_t(cornerY))[c]);
            for (int y = 0; y < int(size.height * scale); y += 7)
                ASSERT_EQ(image->pixel(std::size_t(left - 2), std::size_t(y))[c], backdrop->pixel(std::size_t(left - 2), std::size_t(y))[c]);
        }
    }
}

} // namespace
