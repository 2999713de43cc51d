// Placed contents (the preview's and the player's fast path): the picture turned, mirrored,
// placed and scaled to the layer's pixels in one pass, laid straight into the pixels drawn into
// or made into a kept picture, looks as the general transformed draw does, in every
// orientation and gravity, over whatever lies behind it.
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CARenderer.h>
#include <QuartzCore/CARetainedFrame.h>

#include <gtest/gtest.h>

namespace {

// A smooth picture whose corners differ, so that any turn or mirror shows.
CGImageRef cornersImage(int width, int height)
{
    std::vector<std::uint8_t> rgba(4 * std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[4 * (std::size_t(y) * width + x)];
            p[0] = std::uint8_t(255 * x / (width - 1));
            p[1] = std::uint8_t(255 * y / (height - 1));
            p[2] = std::uint8_t(255 - 255 * (x + y) / (width + height - 2));
            p[3] = 255;
        }
    return CGImage::create(std::size_t(width), std::size_t(height), std::move(rgba));
}

// The picture's layer in a 70 × 110 point root.
Ref<CALayer> pictureLayer(CALayerContentsOrientation orientation, CALayerContentsGravity gravity, bool placed,
    CGRect frame = { { 3, 5 }, { 60, 100 } }, CGSize picture = { 96, 54 })
{
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setMasksToBounds(true);
    layer->setContents(cornersImage(int(picture.width), int(picture.height)));
    layer->setContentsOrientation(orientation);
    layer->setContentsGravity(gravity);
    layer->setDrawsContentsPlaced(placed);
    auto root = CALayer::layer();
    root->setFrame({ { 0, 0 }, { 70, 110 } });
    root->addSublayer(layer);
    return root;
}

int largestDifference(const CGImageRef& a, const CGImageRef& b)
{
    int worst = 0;
    for (std::size_t y = 0; y < a->height(); ++y)
        for (std::size_t i = 0; i < 4 * a->width(); ++i)
            worst = std::max(worst, std::abs(int(a->row(y)[i]) - int(b->row(y)[i])));
    return worst;
}

TEST(PlacedContents, LooksAsTheTransformedDrawInEveryOrientationAndGravity)
{
    using O = CALayerContentsOrientation;
    using G = CALayerContentsGravity;
    for (O orientation : { O::up, O::down, O::left, O::right, O::upMirrored, O::downMirrored, O::leftMirrored, O::rightMirrored })
        for (G gravity : { G::resizeAspectFill, G::resizeAspect, G::resize })
            for (double scale : { 1.0, 3.0 }) {
                SCOPED_TRACE("orientation " + std::to_string(int(orientation)) + ", gravity " + std::to_string(int(gravity))
                    + ", scale " + std::to_string(scale));
                auto general = CARenderer::shared().renderImage(*pictureLayer(orientation, gravity, false), { 70, 110 }, scale);
                auto placed = CARenderer::shared().renderImage(*pictureLayer(orientation, gravity, true), { 70, 110 }, scale);
                ASSERT_TRUE(general && placed);
                // Both filter bilinearly, their weights rounded a little differently; where the
                // picture does not fill the bounds, both feather its edges.
                EXPECT_LE(largestDifference(general, placed), 6);
                // Inside, the picture agrees closely: a turned or mirrored one would differ by
                // most of the range at these points.
                for (auto [fx, fy] : { std::pair { 0.5, 0.5 }, { 0.25, 0.25 }, { 0.75, 0.25 }, { 0.25, 0.75 }, { 0.75, 0.75 } }) {
                    std::size_t x = std::size_t((3 + 60 * fx) * scale), y = std::size_t((5 + 100 * fy) * scale);
                    const std::uint8_t* g = general->pixel(x, y);
                    const std::uint8_t* p = placed->pixel(x, y);
                    for (int c = 0; c < 4; ++c)
                        EXPECT_NEAR(g[c], p[c], 6) << "at " << fx << ", " << fy << " channel " << c;
                }
            }
}

// Odd sizes everywhere: a picture of 37 × 23 pixels in a layer of 41 × 77 points at (2, 4):
// 41 × 77 and 123 × 231 pixels, and 61.5 × 115.5 at scale 1.5, where the far edges cut pixels.
// The placed picture meets the layer's edges as the general draw does, its last rows and
// columns included.
TEST(PlacedContents, OddSizesMeetTheEdgesAsTheTransformedDraw)
{
    using O = CALayerContentsOrientation;
    using G = CALayerContentsGravity;
    const CGRect frame { { 2, 4 }, { 41, 77 } };
    for (O orientation : { O::up, O::down, O::left, O::right, O::upMirrored, O::downMirrored, O::leftMirrored, O::rightMirrored })
        for (G gravity : { G::resizeAspectFill, G::resizeAspect, G::resize })
            for (double scale : { 1.0, 1.5, 3.0 }) {
                SCOPED_TRACE("orientation " + std::to_string(int(orientation)) + ", gravity " + std::to_string(int(gravity))
                    + ", scale " + std::to_string(scale));
                auto general = CARenderer::shared().renderImage(*pictureLayer(orientation, gravity, false, frame, { 37, 23 }), { 70, 110 }, scale);
                auto root = pictureLayer(orientation, gravity, true, frame, { 37, 23 });
                auto placed = CARenderer::shared().renderImage(*root, { 70, 110 }, scale);
                ASSERT_TRUE(general && placed);
                EXPECT_EQ(root->sublayers()[0]->placedContentsCount(), 1u);
                EXPECT_LE(largestDifference(general, placed), 6);
            }
}

// A smooth picture whose corners differ, translucent on its left and opaque on its right.
CGImageRef translucentImage(int width, int height)
{
    CGImageRef opaque = cornersImage(width, height);
    std::vector<std::uint8_t> rgba = *opaque->pixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[4 * (std::size_t(y) * std::size_t(width) + std::size_t(x))];
            const int a = std::min(255, 64 + 400 * x / (width - 1));
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(p[c] * a / 255);
            p[3] = std::uint8_t(a);
        }
    return CGImage::create(std::size_t(width), std::size_t(height), std::move(rgba));
}

Ref<CALayer> overStripes(const Ref<CALayer>& root)
{
    for (int i = 0; i < 7; ++i) {
        auto stripe = CALayer::layer();
        stripe->setFrame({ { 0, 16.0 * i }, { 70, 9 } });
        stripe->setBackgroundColor({ 0.9, 0.3 + 0.1 * i, 0.1, 1 });
        root->insertSublayerAtIndex(stripe, std::size_t(i));
    }
    return root;
}

// Laid straight into the pixels drawn into, a translucent picture over a backdrop looks as the
// general draw: every turn and mirror, pictures reduced and enlarged, at scales whose edges cut
// pixels, and inside a retained frame that redraws only a part of it.
TEST(PlacedContents, LaidOverABackdropAsTheTransformedDraw)
{
    using O = CALayerContentsOrientation;
    struct Case {
        CGRect frame;
        CGSize picture;
        double scale;
    };
    const Case cases[] = {
        { { { 3, 5 }, { 60, 100 } }, { 96, 54 }, 1 },     // enlarged
        { { { 2, 4 }, { 41, 77 } }, { 37, 23 }, 1.5 },    // far edges cut pixels
        { { { 4, 6 }, { 30, 40 } }, { 160, 90 }, 2 },     // reduced
    };
    for (O orientation : { O::up, O::down, O::left, O::right, O::upMirrored, O::downMirrored, O::leftMirrored, O::rightMirrored })
        for (const Case& c : cases) {
            SCOPED_TRACE("orientation " + std::to_string(int(orientation)) + ", scale " + std::to_string(c.scale));
            auto make = [&](bool placed) {
                auto root = overStripes(pictureLayer(orientation, CALayerContentsGravity::resizeAspectFill, placed, c.frame, c.picture));
                root->sublayers().back()->setContents(translucentImage(int(c.picture.width), int(c.picture.height)));
                return root;
            };
            auto general = CARenderer::shared().renderImage(*make(false), { 70, 110 }, c.scale);
            auto placedRoot = make(true);
            auto placed = CARenderer::shared().renderImage(*placedRoot, { 70, 110 }, c.scale);
            ASSERT_TRUE(general && placed);
            EXPECT_LE(largestDifference(general, placed), 6);

            // A retained frame redraws a band across the picture only (a stripe above it
            // changes) and still shows what the general draw does.
            CARetainedFrame frame;
            frame.update(*placedRoot, { 70, 110 }, c.scale);
            auto band = [] {
                auto layer = CALayer::layer();
                layer->setFrame({ { 10, 30 }, { 20, 35 } });
                layer->setBackgroundColor({ 0, 0, 1, 0.5 });
                return layer;
            };
            placedRoot->addSublayer(band());
            auto generalRoot = make(false);
            generalRoot->addSublayer(band());
            const auto& damage = frame.update(*placedRoot, { 70, 110 }, c.scale);
            ASSERT_FALSE(damage.empty());
            EXPECT_LT(damage[0].width * damage[0].height, int(70 * 110 * c.scale * c.scale / 2)) << "only around the band";
            auto expected = CARenderer::shared().renderImage(*generalRoot, { 70, 110 }, c.scale);
            EXPECT_LE(largestDifference(expected, frame.copyImage()), 6);
        }
}

// A picture the straight-in path cannot take (a quarter-turned one too narrow for its passes)
// is painted the ordinary way, even where the first damaged part of its layer misses the
// picture (a band beside a fitted picture).
TEST(PlacedContents, APictureThatCannotBeLaidInIsPaintedInEveryDamagedPart)
{
    auto make = [](bool placed) {
        auto root = pictureLayer(CALayerContentsOrientation::right, CALayerContentsGravity::resizeAspect, placed,
            { { 3, 5 }, { 60, 100 } }, { 12, 54 });
        auto dot = CALayer::layer();
        dot->setFrame({ { 10, 10 }, { 2, 2 } });
        dot->setBackgroundColor({ 1, 0, 0, 1 });
        root->addSublayer(dot);
        return root;
    };
    // Two changes far apart over the layer: one in the band above the fitted picture, the
    // other over the picture.
    auto change = [](CALayer& root) {
        root.sublayers()[1]->setBackgroundColor({ 0, 1, 0, 1 });
        auto band = CALayer::layer();
        band->setFrame({ { 20, 52 }, { 20, 6 } });
        band->setBackgroundColor({ 0, 0, 1, 0.5 });
        root.addSublayer(band);
    };
    auto placedRoot = make(true);
    CARetainedFrame frame;
    frame.update(*placedRoot, { 70, 110 }, 2);
    change(*placedRoot);
    ASSERT_GE(frame.update(*placedRoot, { 70, 110 }, 2).size(), 2u) << "the changes are apart";
    auto generalRoot = make(false);
    change(*generalRoot);
    auto expected = CARenderer::shared().renderImage(*generalRoot, { 70, 110 }, 2);
    EXPECT_LE(largestDifference(expected, frame.copyImage()), 6);
}

// Where the layer's corner falls on a device pixel, each render lays the picture straight in
// (no picture is kept between renders, and a retained frame with nothing changed draws
// nothing); off the pixel grid the picture is made once per picture and pixel size and kept.
TEST(PlacedContents, LaidStraightInOnThePixelGridElseMadeOncePerPictureAndPixelSize)
{
    auto root = pictureLayer(CALayerContentsOrientation::right, CALayerContentsGravity::resizeAspectFill, true);
    CALayer& layer = *root->sublayers()[0];
    CARetainedFrame frame;
    frame.update(*root, { 70, 110 }, 2);
    frame.update(*root, { 70, 110 }, 2);
    EXPECT_EQ(layer.placedContentsCount(), 1u) << "nothing changed: not placed again";
    CARenderer::shared().renderImage(*root, { 70, 110 }, 2);
    EXPECT_EQ(layer.placedContentsCount(), 2u) << "each render lays it in";

    layer.setFrame({ { 3.3, 5 }, { 60, 100 } });
    CARenderer::shared().renderImage(*root, { 70, 110 }, 2);
    CARenderer::shared().renderImage(*root, { 70, 110 }, 2);
    EXPECT_EQ(layer.placedContentsCount(), 3u) << "the same picture at the same size is placed once";
    layer.setContents(cornersImage(96, 54));
    CARenderer::shared().renderImage(*root, { 70, 110 }, 2);
    EXPECT_EQ(layer.placedContentsCount(), 4u);
    CARenderer::shared().renderImage(*root, { 70, 110 }, 3);
    EXPECT_EQ(layer.placedContentsCount(), 5u);
}

} // namespace
