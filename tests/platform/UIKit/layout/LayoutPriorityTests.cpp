// Which constraint wins: priorities between optional constraints, intrinsic content sizes
// against edges and squeezing, and inequalities.
#include "LayoutFixture.h"

namespace LayoutTesting {
namespace {

using A = Attribute;
using LayoutPriority = LayoutFixture;

TEST_F(LayoutPriority, HigherPriorityWinsAndNoOneIsReported)
{
    struct Case {
        float first, second;
        double expected;
    } cases[] = {
        { 750, 250, 100 },                  // the stronger optional one
        { 250, 750, 200 },                  // order of adding does not matter, priority does
        { Priority::required, 999, 100 },   // required beats optional
        { 500, 500, 100 },                  // a tie goes to the one added first
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.first << " vs " << row.second);
        Engine e;
        ItemId v = e.addItem("v");
        for (auto [width, priority] : { std::pair { 100.0, row.first }, std::pair { 200.0, row.second } }) {
            Constraint c;
            c.firstItem = v;
            c.firstAttribute = A::width;
            c.constant = width;
            c.priority = priority;
            e.addConstraint(c);
        }
        Solution s = e.solve();
        EXPECT_EQ(s.frames[v].width, row.expected);
        EXPECT_FALSE(s.hasDiagnostic(Diagnostic::Kind::conflict));
    }
}

// A label placed by one corner takes its intrinsic size; pinned on both sides, the edges decide
// and the intrinsic width gives way without a report.
TEST_F(LayoutPriority, IntrinsicSizeFillsWhatEdgesLeaveOpen)
{
    ItemId placed = engine.addItem("placed"), stretched = engine.addItem("stretched");
    for (ItemId label : { placed, stretched })
        engine.setIntrinsicContentSize(label, 120, 20);
    pin(placed, A::leading, root, A::leading, 25);
    pin(placed, A::centerY, root, A::centerY);
    pin(stretched, A::leading, root, A::leading, 10);
    pin(stretched, A::trailing, root, A::trailing, -10);
    pin(stretched, A::top, root, A::top, 100);

    Solution s = engine.solve();
    EXPECT_TRUE(s.diagnostics.empty());
    EXPECT_EQ(s.frames[placed], (Frame { 25, 412, 120, 20 }));
    EXPECT_EQ(s.frames[stretched], (Frame { 10, 100, 370, 20 }));
}

// An optional constraint that would squeeze a label below its intrinsic width loses to the
// compression resistance when that is stronger, and wins when it is weaker.
TEST_F(LayoutPriority, CompressionResistanceAgainstSqueezing)
{
    struct Case {
        float compression;
        double expectedWidth;
    } cases[] = {
        { Priority::defaultHigh, 120 }, // 750 beats the squeeze at 500
        { 300, 50 },                    // 300 gives way to it
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.compression);
        Engine e;
        ItemId label = e.addItem("label");
        e.setIntrinsicContentSize(label, 120, 20);
        e.setCompressionResistancePriority(label, Axis::horizontal, row.compression);
        Constraint squeeze;
        squeeze.firstItem = label;
        squeeze.firstAttribute = A::width;
        squeeze.constant = 50;
        squeeze.priority = 500;
        e.addConstraint(squeeze);
        Constraint origin;
        origin.firstItem = label;
        origin.firstAttribute = A::left;
        e.addConstraint(origin);
        origin.firstAttribute = A::top;
        e.addConstraint(origin);
        Solution s = e.solve();
        EXPECT_EQ(s.frames[label].width, row.expectedWidth);
        EXPECT_EQ(s.frames[label].height, 20);
        EXPECT_TRUE(s.diagnostics.empty());
    }
}

// Inequalities bind only when violated: a required maximum caps an optional wish, a minimum
// that already holds changes nothing, and two bounds together clamp.
TEST_F(LayoutPriority, InequalitiesBindOnlyWhenViolated)
{
    ItemId capped = engine.addItem("capped"), free = engine.addItem("free");
    for (ItemId v : { capped, free }) {
        pin(v, A::left, root, A::left);
        pin(v, A::top, root, A::top);
        fix(v, A::height, 10);
    }
    fix(capped, A::width, 100, Priority::defaultHigh);
    fix(capped, A::width, 80, Priority::required, Relation::lessThanOrEqual);
    fix(free, A::width, 60, Priority::defaultHigh);
    fix(free, A::width, 10, Priority::required, Relation::greaterThanOrEqual);
    // The free item's trailing edge may not pass the root's trailing edge minus 20.
    pin(free, A::trailing, root, A::trailing, -20, Priority::required, Relation::lessThanOrEqual);

    Solution s = engine.solve();
    EXPECT_TRUE(s.diagnostics.empty());
    EXPECT_EQ(s.frames[capped].width, 80);
    EXPECT_EQ(s.frames[free].width, 60);

    // Now the wish is too wide for the trailing bound: the bound wins.
    fix(free, A::width, 500, 900);
    EXPECT_EQ(engine.solve().frames[free].width, 370);
}

} // namespace
} // namespace LayoutTesting
