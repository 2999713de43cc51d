// The renderer, read back pixel by pixel: corner shapes, borders, shadows, gradients, strokes,
// opacity (per part and as a group), transforms, clipping, masks, contents, ordering, backdrop
// blur and animated values.
#include <QuartzCore/CAGradientLayer.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CARenderer.h>
#include <QuartzCore/CAShapeLayer.h>

#include <Dispatch/Clock.h>
#include <Dispatch/Testing.h>

#include <gtest/gtest.h>

#include <array>
#include <numbers>

namespace {

using Pixel = std::array<int, 4>;

constexpr CGColor kRed { 1, 0, 0, 1 };
constexpr CGColor kBlue { 0, 0, 1, 1 };
constexpr CGColor kWhite { 1, 1, 1, 1 };
constexpr CGColor kBlack { 0, 0, 0, 1 };

Pixel at(const CGImageRef& image, int x, int y)
{
    const std::uint8_t* p = image->pixel(std::size_t(x), std::size_t(y));
    return { p[0], p[1], p[2], p[3] };
}

void expectPixel(const CGImageRef& image, int x, int y, Pixel expected, int tolerance = 2)
{
    Pixel p = at(image, x, y);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(p[c], expected[c], tolerance) << "pixel (" << x << ", " << y << ") channel " << c;
}

// A transparent root of `size` points with the given children.
Ref<CALayer> root(CGSize size, std::initializer_list<Ref<CALayer>> children = {})
{
    auto layer = CALayer::layer();
    layer->setFrame({ { 0, 0 }, size });
    for (const auto& child : children)
        layer->addSublayer(child);
    return layer;
}

Ref<CALayer> box(CGRect frame, CGColor color)
{
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

CGImageRef draw(const CALayer& layer, CGSize size, double scale = 1)
{
    return CARenderer::shared().renderImage(layer, size, scale);
}

TEST(Renderer, RoundedCornersAreClearOutsideAndFilledInside)
{
    for (auto curve : { kCACornerCurveCircular, kCACornerCurveContinuous }) {
        SCOPED_TRACE(curve == kCACornerCurveCircular ? "circular" : "continuous");
        auto layer = box(CGRectMake(0, 0, 100, 100), kRed);
        layer->setCornerRadius(20);
        layer->setCornerCurve(curve);
        auto image = draw(*layer, { 100, 100 }, 2); // 200 × 200 pixels
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 200u);
        expectPixel(image, 2, 2, { 0, 0, 0, 0 });
        expectPixel(image, 197, 197, { 0, 0, 0, 0 });
        expectPixel(image, 100, 100, { 255, 0, 0, 255 });
        expectPixel(image, 100, 1, { 255, 0, 0, 255 }); // the straight edge is untouched
        expectPixel(image, 30, 30, { 255, 0, 0, 255 }); // inside the curve
    }
    // A radius larger than half the side is clamped to a circle.
    auto disc = box(CGRectMake(0, 0, 40, 20), kBlue);
    disc->setCornerRadius(500);
    auto image = draw(*disc, { 40, 20 });
    expectPixel(image, 20, 10, { 0, 0, 255, 255 });
    expectPixel(image, 1, 1, { 0, 0, 0, 0 });
    expectPixel(image, 1, 10, { 0, 0, 255, 255 }, 60); // the cap reaches the side at mid-height
}

TEST(Renderer, BorderIsInsideTheBoundsAboveSublayers)
{
    auto layer = box(CGRectMake(10, 10, 80, 80), kWhite);
    layer->setBorderWidth(10);
    layer->setBorderColor(kBlack);
    layer->addSublayer(box(CGRectMake(0, 30, 80, 20), kRed)); // runs under the border
    auto image = draw(*root({ 100, 100 }, { layer }), { 100, 100 });
    expectPixel(image, 5, 50, { 0, 0, 0, 0 });        // outside the layer
    expectPixel(image, 15, 20, { 0, 0, 0, 255 });     // border
    expectPixel(image, 25, 20, { 255, 255, 255, 255 }); // inside
    expectPixel(image, 15, 50, { 0, 0, 0, 255 });     // border over the sublayer
    expectPixel(image, 50, 50, { 255, 0, 0, 255 });
}

TEST(Renderer, ShadowIsBlurredOffsetAndBesideTheLayer)
{
    auto layer = box(CGRectMake(50, 50, 100, 100), kWhite);
    layer->setCornerRadius(10);
    layer->setShadowOpacity(1);
    layer->setShadowOffset({ 0, 10 });
    layer->setShadowRadius(5);
    auto image = draw(*root({ 200, 200 }, { layer }), { 200, 200 });
    expectPixel(image, 100, 100, { 255, 255, 255, 255 });
    int below = at(image, 100, 156)[3];
    EXPECT_GT(below, 150);  // right under the offset shadow
    EXPECT_LT(below, 255);  // but soft
    int fading = at(image, 100, 168)[3];
    EXPECT_GT(fading, 0);
    EXPECT_LT(fading, below);
    EXPECT_EQ(at(image, 100, 185)[3], 0); // beyond three radii
    EXPECT_EQ(at(image, 100, 40)[3], 0);  // the offset moved it away from the top
    EXPECT_GT(at(image, 47, 100)[3], 0);  // blur spills beside the layer
    Pixel shadow = at(image, 100, 156);
    EXPECT_EQ(shadow[0], 0); // black

    // No opacity, no shadow.
    layer->setShadowOpacity(0);
    EXPECT_EQ(at(draw(*root({ 200, 200 }, { layer }), { 200, 200 }), 100, 156)[3], 0);
}

TEST(Renderer, EqualShadowsShareOneCachedMask)
{
    CARenderer::shared().clearCaches();
    auto scene = root({ 300, 100 });
    for (int i = 0; i < 3; ++i) {
        auto layer = box(CGRectMake(10 + 100 * i, 10, 80, 80), kWhite);
        layer->setCornerRadius(12);
        layer->setShadowOpacity(0.5);
        layer->setShadowRadius(6);
        scene->addSublayer(layer);
    }
    auto image = draw(*scene, { 300, 100 }, 2);
    EXPECT_EQ(CARenderer::shared().cachedShadowCount(), 1u);
    // Each copy of the mask lands beside its own layer.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(at(image, 2 * (10 + 100 * i) - 4, 100)[3], 0);
}

TEST(Renderer, GradientColoursAtStartMiddleAndEnd)
{
    auto gradient = CAGradientLayer::layer();
    gradient->setFrame(CGRectMake(0, 0, 101, 10));
    gradient->setColors({ kRed, kBlue });
    gradient->setStartPoint({ 0, 0.5 });
    gradient->setEndPoint({ 1, 0.5 });
    auto image = draw(*gradient, { 101, 10 });
    expectPixel(image, 0, 5, { 252, 0, 3, 255 }, 4);
    expectPixel(image, 50, 5, { 128, 0, 127, 255 }, 4);
    expectPixel(image, 100, 5, { 3, 0, 252, 255 }, 4);

    // Locations move the stops; the default runs top to bottom.
    auto stops = CAGradientLayer::layer();
    stops->setFrame(CGRectMake(0, 0, 10, 100));
    stops->setColors({ kWhite, kWhite, kBlack });
    stops->setLocations(std::vector<double> { 0, 0.5, 1 });
    auto image2 = draw(*stops, { 10, 100 });
    expectPixel(image2, 5, 40, { 255, 255, 255, 255 });
    expectPixel(image2, 5, 75, { 128, 128, 128, 255 }, 6);
}

TEST(Renderer, StrokeEndDrawsPartOfThePath)
{
    auto shape = CAShapeLayer::layer();
    shape->setFrame(CGRectMake(0, 0, 100, 20));
    CGPath line;
    line.moveTo({ 0, 10 });
    line.addLineTo({ 100, 10 });
    shape->setPath(line);
    shape->setFillColor({});
    shape->setStrokeColor(kRed);
    shape->setLineWidth(4);
    shape->setStrokeEnd(0.5);
    auto image = draw(*shape, { 100, 20 });
    expectPixel(image, 25, 10, { 255, 0, 0, 255 });
    expectPixel(image, 75, 10, { 0, 0, 0, 0 });
    shape->setStrokeStart(0.25);
    shape->setStrokeEnd(1);
    image = draw(*shape, { 100, 20 });
    expectPixel(image, 10, 10, { 0, 0, 0, 0 });
    expectPixel(image, 75, 10, { 255, 0, 0, 255 });

    // Filled with the whole path whatever the stroke does.
    CGPath square;
    square.addRect(CGRectMake(0, 0, 10, 10));
    shape->setPath(square);
    shape->setFillColor(kBlue);
    shape->setStrokeEnd(0);
    expectPixel(draw(*shape, { 100, 20 }), 5, 5, { 0, 0, 255, 255 });
}

// A translucent group inside a rounded clip is cut by the clip once: its edge pixels are those
// of a single translucent layer under the same clip, not faded a second time.
TEST(Renderer, AGroupInsideARoundedClipIsCutOnce)
{
    auto clipped = [](bool group) {
        auto circle = CALayer::layer();
        circle->setFrame(CGRectMake(0, 0, 40, 40));
        circle->setCornerRadius(20);
        circle->setMasksToBounds(true);
        auto inner = group ? root({ 40, 40 }, { box(CGRectMake(0, 0, 40, 40), kRed) }) : box(CGRectMake(0, 0, 40, 40), kRed);
        if (group)
            inner->addSublayer(box(CGRectMake(15, 15, 10, 10), kRed)); // two parts: drawn as a group
        inner->setOpacity(0.5);
        circle->addSublayer(inner);
        return draw(*root({ 40, 40 }, { circle }), { 40, 40 }, 2);
    };
    auto single = clipped(false), grouped = clipped(true);
    int edgePixels = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const Pixel a = at(single, x, y), b = at(grouped, x, y);
            edgePixels += a[3] > 8 && a[3] < 120;
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(a[c], b[c], 2) << "pixel (" << x << ", " << y << ") channel " << c;
        }
    EXPECT_GT(edgePixels, 20) << "the circle's edge is feathered";
}

TEST(Renderer, OpacityPerPartAndAsAGroup)
{
    auto single = box(CGRectMake(0, 0, 10, 10), kRed);
    single->setOpacity(0.5);
    expectPixel(draw(*single, { 10, 10 }), 5, 5, { 128, 0, 0, 128 });

    // Overlapping children inside a translucent parent composite first, then fade together:
    // the overlap is no more opaque than either child alone.
    auto parent = root({ 30, 10 }, { box(CGRectMake(0, 0, 20, 10), kRed), box(CGRectMake(10, 0, 20, 10), kBlue) });
    parent->setOpacity(0.5);
    auto image = draw(*parent, { 30, 10 });
    expectPixel(image, 15, 5, { 0, 0, 128, 128 });
    expectPixel(image, 5, 5, { 128, 0, 0, 128 });

    auto hidden = box(CGRectMake(0, 0, 10, 10), kRed);
    hidden->setHidden(true);
    expectPixel(draw(*root({ 10, 10 }, { hidden }), { 10, 10 }), 5, 5, { 0, 0, 0, 0 });
}

TEST(Renderer, TransformsTurnAndScaleAboutTheAnchor)
{
    auto bar = box(CGRectMake(40, 45, 20, 10), kRed); // centred on (50, 50)
    bar->setAffineTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
    auto image = draw(*root({ 100, 100 }, { bar }), { 100, 100 });
    expectPixel(image, 50, 42, { 255, 0, 0, 255 }); // now upright: 10 wide, 20 tall
    expectPixel(image, 42, 50, { 0, 0, 0, 0 });

    auto dot = box(CGRectMake(40, 40, 20, 20), kBlue);
    dot->setAffineTransform(CGAffineTransformMakeScale(2, 2));
    image = draw(*root({ 100, 100 }, { dot }), { 100, 100 });
    expectPixel(image, 32, 50, { 0, 0, 255, 255 });
    expectPixel(image, 28, 50, { 0, 0, 0, 0 });
    dot->setAnchorPoint({ 0, 0 }); // now scales away from its top-left corner at (50, 50)
    image = draw(*root({ 100, 100 }, { dot }), { 100, 100 });
    expectPixel(image, 88, 88, { 0, 0, 255, 255 });
    expectPixel(image, 45, 45, { 0, 0, 0, 0 });
}

TEST(Renderer, MasksToBoundsClipsSublayersToTheCorners)
{
    auto clip = box(CGRectMake(0, 0, 100, 100), {});
    clip->setCornerRadius(50);
    clip->addSublayer(box(CGRectMake(-50, -50, 200, 200), kRed));
    auto unclipped = draw(*clip, { 100, 100 });
    expectPixel(unclipped, 2, 2, { 255, 0, 0, 255 });
    clip->setMasksToBounds(true);
    auto clipped = draw(*clip, { 100, 100 });
    expectPixel(clipped, 2, 2, { 0, 0, 0, 0 });
    expectPixel(clipped, 50, 50, { 255, 0, 0, 255 });
}

TEST(Renderer, MaskLayerAlphaCutsTheLayer)
{
    auto layer = box(CGRectMake(0, 0, 100, 50), kRed);
    layer->setMask(box(CGRectMake(0, 0, 50, 50), { 0, 0, 0, 0.5 }));
    auto image = draw(*layer, { 100, 50 });
    expectPixel(image, 25, 25, { 128, 0, 0, 128 });
    expectPixel(image, 75, 25, { 0, 0, 0, 0 });
}

TEST(Renderer, ContentsByGravityAndOrientation)
{
    // A 2 × 1 image: red on the left, blue on the right.
    auto image = CGImage::create(2, 1, std::vector<std::uint8_t> { 255, 0, 0, 255, 0, 0, 255, 255 });
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(0, 0, 100, 100));
    layer->setContents(image);
    layer->setContentsGravity(CALayerContentsGravity::resizeAspect); // a 100 × 50 band in the middle
    auto out = draw(*layer, { 100, 100 });
    expectPixel(out, 50, 10, { 0, 0, 0, 0 });
    expectPixel(out, 10, 50, { 255, 0, 0, 255 });
    expectPixel(out, 90, 50, { 0, 0, 255, 255 });

    // Turned clockwise for display (orientation right): red ends up on top.
    layer->setContentsOrientation(CALayerContentsOrientation::right);
    layer->setContentsGravity(CALayerContentsGravity::resize);
    out = draw(*layer, { 100, 100 });
    expectPixel(out, 50, 10, { 255, 0, 0, 255 });
    expectPixel(out, 50, 90, { 0, 0, 255, 255 });

    // Unscaled at the top: contentsScale 0.1 makes the 2 × 1 pixels 20 × 10 points.
    layer->setContentsOrientation(CALayerContentsOrientation::up);
    layer->setContentsGravity(CALayerContentsGravity::top);
    layer->setContentsScale(0.1);
    out = draw(*layer, { 100, 100 });
    expectPixel(out, 42, 5, { 255, 0, 0, 255 }); // bilinear: pure only away from the seam
    expectPixel(out, 58, 5, { 0, 0, 255, 255 });
    expectPixel(out, 50, 15, { 0, 0, 0, 0 });
    expectPixel(out, 35, 5, { 0, 0, 0, 0 });
}

TEST(Renderer, SiblingsDrawInZOrder)
{
    auto under = box(CGRectMake(0, 0, 10, 10), kRed);
    auto over = box(CGRectMake(0, 0, 10, 10), kBlue);
    auto scene = root({ 10, 10 }, { under, over });
    expectPixel(draw(*scene, { 10, 10 }), 5, 5, { 0, 0, 255, 255 });
    under->setZPosition(1);
    expectPixel(draw(*scene, { 10, 10 }), 5, 5, { 255, 0, 0, 255 });
}

TEST(Renderer, BackdropBlurBlendsWhatLiesBehind)
{
    // Black on the left half, white on the right; a blurring layer straddles the edge.
    auto scene = root({ 200, 100 }, { box(CGRectMake(0, 0, 100, 100), kBlack), box(CGRectMake(100, 0, 100, 100), kWhite) });
    auto blur = CALayer::layer();
    blur->setFrame(CGRectMake(50, 25, 100, 50));
    blur->setBackdropBlurRadius(10);
    scene->addSublayer(blur);
    auto image = draw(*scene, { 200, 100 });
    Pixel edge = at(image, 100, 50);
    EXPECT_GT(edge[0], 80);
    EXPECT_LT(edge[0], 180); // blended grey at the edge inside the layer
    expectPixel(image, 100, 10, { 255, 255, 255, 255 }); // outside the layer: still sharp
    expectPixel(image, 99, 10, { 0, 0, 0, 255 });
    EXPECT_LT(at(image, 60, 50)[0], 30); // far from the edge: still dark

    // The tint goes over the blur.
    blur->setBackdropTintColor({ 1, 1, 1, 0.5 });
    image = draw(*scene, { 200, 100 });
    EXPECT_GT(at(image, 60, 50)[0], 120);
    // The corner radius clips the blur.
    blur->setCornerRadius(25);
    image = draw(*scene, { 200, 100 });
    expectPixel(image, 51, 26, { 0, 0, 0, 255 });
}

TEST(Renderer, RenderInContextSamplesOnePoint)
{
    auto layer = box(CGRectMake(100, 100, 40, 40), kRed); // its own position is not applied
    layer->setCornerRadius(20);
    auto sample = [&](CGPoint p) {
        std::array<std::uint8_t, 4> bytes {};
        auto c = CGBitmapContextCreate(bytes.data(), 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
        CGContextTranslateCTM(c, -p.x, -p.y);
        layer->renderInContext(c);
        return int(bytes[3]);
    };
    EXPECT_EQ(sample({ 20, 20 }), 255);
    EXPECT_EQ(sample({ 1, 1 }), 0);
    EXPECT_EQ(sample({ 120, 120 }), 0);
}

TEST(Renderer, DrawsPresentationValues)
{
    auto layer = box(CGRectMake(0, 0, 10, 10), kRed);
    auto fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(0.0);
    fade->setToValue(1.0);
    fade->setDuration(1);
    layer->addAnimation(fade, "fade");
    Clock::advance(0.25);
    auto scene = root({ 10, 10 }, { layer });
    EXPECT_NEAR(at(draw(*scene, { 10, 10 }), 5, 5)[3], 64, 2);
    Clock::advance(1);
    EXPECT_EQ(at(draw(*scene, { 10, 10 }), 5, 5)[3], 255);
}

} // namespace
