// Layer geometry (frame from bounds, position, anchor point and transform; setting the frame),
// conversions between layers, hit testing, and the tree's ownership rules.
#include <QuartzCore/CALayer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Each component is checked on its own, and a failure prints the whole actual rectangle. The
// tolerance absorbs floating-point rounding, such as the cosine of π/2 coming out as a tiny number
// instead of zero.
void expectRect(const CGRect& actual, const CGRect& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << NSStringFromCGRect(actual);
}

TEST(LayerGeometry, FrameFromBoundsPositionAnchorAndTransform)
{
    struct Row {
        const char* what;
        CGRect bounds;
        CGPoint position, anchor;
        CGAffineTransform transform;
        CGRect frame;
    };
    // Each expected frame is the upright box around the transformed bounds, with the anchor point
    // kept at the position. For the quarter turn, 100 × 50 about (50, 25) becomes 50 × 100, so the
    // origin is (50 - 25, 25 - 50) = (25, -25).
    const Row rows[] = {
        { "centred anchor", CGRectMake(0, 0, 100, 50), { 50, 25 }, { 0.5, 0.5 }, CGAffineTransformIdentity, CGRectMake(0, 0, 100, 50) },
        { "top-left anchor", CGRectMake(0, 0, 100, 50), { 50, 25 }, { 0, 0 }, CGAffineTransformIdentity, CGRectMake(50, 25, 100, 50) },
        // The bounds origin scrolls the content, not the frame.
        { "bounds origin", CGRectMake(30, 40, 100, 50), { 50, 25 }, { 0.5, 0.5 }, CGAffineTransformIdentity, CGRectMake(0, 0, 100, 50) },
        { "scale about the centre", CGRectMake(0, 0, 100, 50), { 50, 25 }, { 0.5, 0.5 }, CGAffineTransformMakeScale(2, 2), CGRectMake(-50, -25, 200, 100) },
        { "scale about a corner", CGRectMake(0, 0, 100, 50), { 0, 0 }, { 0, 0 }, CGAffineTransformMakeScale(0.5, 0.5), CGRectMake(0, 0, 50, 25) },
        { "quarter turn", CGRectMake(0, 0, 100, 50), { 50, 25 }, { 0.5, 0.5 }, CGAffineTransformMakeRotation(std::numbers::pi / 2), CGRectMake(25, -25, 50, 100) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto layer = CALayer::layer();
        layer->setBounds(row.bounds);
        layer->setAnchorPoint(row.anchor);
        layer->setPosition(row.position);
        layer->setAffineTransform(row.transform);
        expectRect(layer->frame(), row.frame);
    }
}

TEST(LayerGeometry, SettingTheFrame)
{
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(10, 20, 100, 40));
    // With the anchor at its default centre, the position is the frame's middle: 10 + 100 / 2 = 60
    // and 20 + 40 / 2 = 40.
    EXPECT_EQ(layer->position(), (CGPoint { 60, 40 }));
    EXPECT_EQ(layer->bounds().size, (CGSize { 100, 40 }));

    layer->setAnchorPoint({ 0, 1 });
    layer->setFrame(CGRectMake(0, 0, 50, 50));
    EXPECT_EQ(layer->position(), (CGPoint { 0, 50 })); // the frame's anchor point

    // Under a scale the bounds take the frame's size divided by the scale, and the frame reads
    // back as set.
    auto scaled = CALayer::layer();
    // The transform has to be in place before the frame is set, because the bounds are worked out
    // from both: 100 / 2 = 50 wide and 100 / 4 = 25 high.
    scaled->setAffineTransform(CGAffineTransformMakeScale(2, 4));
    scaled->setFrame(CGRectMake(0, 0, 100, 100));
    EXPECT_EQ(scaled->bounds().size, (CGSize { 50, 25 }));
    expectRect(scaled->frame(), CGRectMake(0, 0, 100, 100));

    // A singular transform cannot say: the bounds keep their size.
    auto flat = CALayer::layer();
    flat->setBounds(CGRectMake(0, 0, 10, 10));
    // A zero x scale flattens any width to nothing, so no bounds could produce a frame 30 wide.
    flat->setAffineTransform(CGAffineTransformMakeScale(0, 1));
    flat->setFrame(CGRectMake(0, 0, 30, 30));
    EXPECT_EQ(flat->bounds().size, (CGSize { 10, 10 }));
}

TEST(LayerGeometry, ConvertsBetweenLayersBothWays)
{
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 400, 400));
    auto a = CALayer::layer();
    a->setFrame(CGRectMake(100, 50, 100, 100));
    // The size stays the same, so the frame does not move; only the coordinates inside shift, and
    // (10, 0) becomes the layer's top-left corner.
    a->setBounds(CGRectMake(10, 0, 100, 100)); // scrolled by 10
    auto b = CALayer::layer();
    b->setFrame(CGRectMake(0, 200, 100, 100));
    // Set after the frame, the scale leaves the bounds at 100 × 100 and the position at (50, 250),
    // and the frame grows around that centre.
    b->setAffineTransform(CGAffineTransformMakeScale(2, 2));
    root->addSublayer(a);
    root->addSublayer(b);

    CGPoint inRoot = a->convertPointToLayer({ 10, 0 }, root.get());
    EXPECT_EQ(inRoot, (CGPoint { 100, 50 }));
    // a's (10, 0) is root's (100, 50); b's centre (50, 50) is root's (50, 250), scaled by 2 about it.
    CGPoint inB = a->convertPointToLayer({ 10, 0 }, b.get());
    // Undoing the scale about b's centre gives (100 - 50) / 2 + 50 = 75 across and (50 - 250) / 2
    // + 50 = -50 down.
    EXPECT_NEAR(inB.x, 75, 1e-9);
    EXPECT_NEAR(inB.y, -50, 1e-9);
    CGPoint back = a->convertPointFromLayer(inB, b.get());
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // A null target means the coordinates at the top of the tree, which match root's here because
    // its frame and bounds both start at (0, 0). The near corner lands at 50 - 2 · 50 = -50 and
    // 250 - 2 · 50 = 150.
    expectRect(b->convertRectToLayer(CGRectMake(0, 0, 100, 100), nullptr), CGRectMake(-50, 150, 200, 200));
}

TEST(LayerGeometry, HitTestFindsTheTopmostVisibleLayer)
{
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 100, 100));
    auto low = CALayer::layer();
    low->setFrame(CGRectMake(0, 0, 60, 60));
    auto high = CALayer::layer();
    high->setFrame(CGRectMake(40, 40, 60, 60));
    root->addSublayer(high);
    root->addSublayer(low); // later in order, but below by z
    high->setZPosition(1);
    // The two frames overlap from 40 to 60 on both axes, so (50, 50) lies in both and the z
    // position decides; (10, 10) lies in the low one alone.
    EXPECT_EQ(root->hitTest({ 50, 50 }), high);
    EXPECT_EQ(root->hitTest({ 10, 10 }), low);
    high->setHidden(true);
    EXPECT_EQ(root->hitTest({ 50, 50 }), low);
    EXPECT_EQ(root->hitTest({ 150, 50 }), nullptr);
}

TEST(LayerTree, OrderMovesAndOwnership)
{
    auto root = CALayer::layer();
    auto a = CALayer::layer(), b = CALayer::layer(), c = CALayer::layer();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayerAtIndex(c, 0);
    EXPECT_EQ(root->sublayers(), (std::vector<Ref<CALayer>> { c, a, b }));
    // The layer is already a child here, so inserting it again must move it and not list it twice.
    root->insertSublayerAbove(c, b.get());
    EXPECT_EQ(root->sublayers(), (std::vector<Ref<CALayer>> { a, b, c }));
    root->insertSublayerBelow(c, a.get());
    EXPECT_EQ(root->sublayers(), (std::vector<Ref<CALayer>> { c, a, b }));
    root->insertSublayerAtIndex(b, 99); // clamped
    EXPECT_EQ(root->sublayers().back(), b);

    // Adding to another layer moves it.
    auto other = CALayer::layer();
    other->addSublayer(a);
    EXPECT_EQ(a->superlayer(), other);
    EXPECT_EQ(root->sublayers().size(), 2u);

    // Cycles are refused.
    a->addSublayer(other);
    EXPECT_TRUE(a->sublayers().empty());
    a->addSublayer(a);
    EXPECT_TRUE(a->sublayers().empty());

    // The superlayer link does not own: a sublayer outlives a released parent, unparented.
    Weak<CALayer> weakRoot = root;
    // The local reference is the last strong one, so the expiry below shows that no sublayer keeps
    // its parent alive.
    root.reset();
    EXPECT_TRUE(weakRoot.expired());
    EXPECT_EQ(c->superlayer(), nullptr);

    Weak<CALayer> weakB = b;
    // b lost its parent along with root, so this runs on a layer with no superlayer. Dropping the
    // local reference must then free it.
    b->removeFromSuperlayer();
    b.reset();
    EXPECT_TRUE(weakB.expired());
}

TEST(LayerTree, DisplayDrawsTheBackingStoreThroughTheDelegate)
{
    // Counts the draws and keeps the transform it was given, then fills 10 × 10 points: the left
    // half of the 20 × 10 layer, leaving the right half to show what an undrawn part holds.
    struct Painter : CALayerDelegate {
        int draws = 0;
        CGAffineTransform ctm;
        void drawLayerInContext(CALayer&, const CGContextRef& context) override
        {
            ++draws;
            ctm = CGContextGetCTM(context);
            CGContextSetRGBFillColor(context, 0, 1, 0, 1);
            CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
        }
    };
    auto painter = std::make_shared<Painter>();
    auto layer = CALayer::layer();
    layer->setBounds(CGRectMake(0, 0, 20, 10));
    layer->setContentsScale(3);
    layer->setDelegate(painter);
    layer->displayIfNeeded();
    EXPECT_EQ(painter->draws, 0); // not marked
    layer->setNeedsDisplay();
    layer->displayTreeIfNeeded();
    // Stops the test if nothing was drawn, since the next check reads the transform recorded by
    // the draw.
    ASSERT_EQ(painter->draws, 1);
    EXPECT_EQ(painter->ctm.a, 3); // points, at the contents scale
    ASSERT_TRUE(layer->contents());
    EXPECT_EQ(layer->contents()->width(), 60u);
    EXPECT_EQ(layer->contents()->height(), 30u);
    // At three pixels per point, pixel (15, 15) is point (5, 5), inside the green fill; pixel (45,
    // 15) is point (15, 5), beyond it, and must stay clear.
    EXPECT_EQ(layer->contents()->pixel(15, 15)[1], 255);
    EXPECT_EQ(layer->contents()->pixel(45, 15)[3], 0);
    layer->displayIfNeeded();
    EXPECT_EQ(painter->draws, 1); // once per mark

    // With this flag a change of bounds size marks the layer by itself, with no call to
    // setNeedsDisplay; the check looks at the mark before any display pass could clear it.
    layer->setNeedsDisplayOnBoundsChange(true);
    layer->setBounds(CGRectMake(0, 0, 30, 10));
    EXPECT_TRUE(layer->needsDisplay());
}

} // namespace
