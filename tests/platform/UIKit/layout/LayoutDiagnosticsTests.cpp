// What a solve reports and how it lays out what it reports: conflicting required constraints,
// undecided items, constraints that cannot be expressed, and numbers that are not finite.
#include "LayoutFixture.h"

#include <cmath>

namespace LayoutTesting {
namespace {

using A = Attribute;
using LayoutDiagnostics = LayoutFixture;

bool allFinite(const Solution& s)
{
    for (const Frame& f : s.frames) {
        if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.width) || !std::isfinite(f.height))
            return false;
    }
    return true;
}

// Two required widths: the first one added holds, the second is reported once per solve with
// its description, and every solve lays out the same way.
TEST_F(LayoutDiagnostics, ConflictIsReportedOnceAndSkippedDeterministically)
{
    ItemId v = engine.addItem("button");
    fix(v, A::width, 100);
    ConstraintId loser = fix(v, A::width, 200);
    fix(v, A::height, 30);
    pin(v, A::centerX, root, A::centerX);
    pin(v, A::centerY, root, A::centerY);

    Solution first = engine.solve();
    Solution second = engine.solve();
    ASSERT_EQ(count(first, Diagnostic::Kind::conflict), 1u);
    EXPECT_EQ(first.diagnostics.size(), 1u);
    const Diagnostic& d = first.diagnostics.front();
    EXPECT_EQ(d.constraint, loser);
    EXPECT_NE(d.message.find("button.width == 200"), std::string::npos) << d.message;
    EXPECT_EQ(first.frames[v], (Frame { 145, 407, 100, 30 }));
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.diagnostics.size(), 1u);
}

// A chain whose constants do not add up: the edge added last is the one that cannot hold; a
// required inequality that cannot hold is reported the same way.
TEST_F(LayoutDiagnostics, ConflictsThroughAChainAndAnInequality)
{
    ItemId a = engine.addItem("a"), b = engine.addItem("b");
    size(a, 100, 10);
    size(b, 100, 10);
    pin(a, A::left, root, A::left);
    pin(a, A::top, root, A::top);
    pin(b, A::top, root, A::top);
    pin(b, A::leading, a, A::trailing, 8);
    ConstraintId tooFar = pin(b, A::trailing, root, A::trailing);
    ConstraintId impossible = fix(a, A::width, 50, Priority::required, Relation::lessThanOrEqual);

    Solution s = engine.solve();
    ASSERT_EQ(count(s, Diagnostic::Kind::conflict), 2u);
    EXPECT_EQ(s.diagnostics[0].constraint, tooFar);
    EXPECT_EQ(s.diagnostics[1].constraint, impossible);
    EXPECT_EQ(s.frames[b], (Frame { 108, 0, 100, 10 }));
    EXPECT_EQ(s.frames[a].width, 100);
}

// An item with a size but no position keeps its current origin, and is reported once, naming
// what is undecided; a fully placed sibling is not reported.
TEST_F(LayoutDiagnostics, UndecidedItemKeepsItsCurrentFrame)
{
    ItemId loose = engine.addItem("loose", Frame { 7, 9, 1, 1 });
    ItemId placed = engine.addItem("placed");
    size(loose, 30, 40);
    size(placed, 30, 40);
    pin(placed, A::left, root, A::left);
    pin(placed, A::top, root, A::top);
    // Horizontally related to the placed one, but only its width says so: x stays open.
    pin(loose, A::width, placed, A::width);

    Solution s = engine.solve();
    ASSERT_EQ(s.diagnostics.size(), 1u);
    const Diagnostic& d = s.diagnostics.front();
    EXPECT_EQ(d.kind, Diagnostic::Kind::ambiguous);
    EXPECT_EQ(d.item, loose);
    EXPECT_NE(d.message.find("loose's x, y"), std::string::npos) << d.message;
    EXPECT_EQ(s.frames[loose], (Frame { 7, 9, 30, 40 }));
}

// Where only the sum of two variables is known, the engine still picks one answer, the same on
// every solve, and reports the item.
TEST_F(LayoutDiagnostics, UnderDeterminedChainIsDeterministic)
{
    ItemId v = engine.addItem("v", Frame { 0, 0, 10, 10 });
    pin(v, A::right, root, A::right, -5);
    fix(v, A::height, 10);
    pin(v, A::top, root, A::top);

    Solution first = engine.solve();
    EXPECT_EQ(first.frames, engine.solve().frames);
    EXPECT_DOUBLE_EQ(first.frames[v].x + first.frames[v].width, 385);
    EXPECT_EQ(count(first, Diagnostic::Kind::ambiguous), 1u);
    EXPECT_TRUE(allFinite(first));
}

// Constraints that cannot be expressed are reported invalid and skipped; nothing they carry
// reaches the frames.
TEST_F(LayoutDiagnostics, InvalidConstraintsAreSkipped)
{
    ItemId v = engine.addItem("v");
    size(v, 10, 10);
    pin(v, A::left, root, A::left);
    pin(v, A::top, root, A::top);

    std::vector<ConstraintId> bad;
    bad.push_back(fix(v, A::left, NAN));                  // not a number
    bad.push_back(fix(v, A::width, INFINITY));            // not finite
    bad.push_back(pin(v, A::left, root, A::top));         // x against y
    bad.push_back(pin(v, A::width, root, A::centerX));    // size against position
    bad.push_back(pin(v, A::left, 42, A::left));          // unknown item
    bad.push_back(fix(v, A::width, 20, 0));               // priority 0
    bad.push_back(fix(v, A::width, 20, 1001));            // above required

    Solution s = engine.solve();
    ASSERT_EQ(s.diagnostics.size(), bad.size());
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(s.diagnostics[i].message);
        EXPECT_EQ(s.diagnostics[i].kind, Diagnostic::Kind::invalid);
        EXPECT_EQ(s.diagnostics[i].constraint, bad[i]);
    }
    EXPECT_EQ(s.frames[v], (Frame { 0, 0, 10, 10 }));
}

// Fixed frames and current frames that are not finite become 0 rather than spreading.
TEST_F(LayoutDiagnostics, NonFiniteInputsNeverReachTheFrames)
{
    ItemId fixedBad = engine.addItem("fixed");
    engine.setFixedFrame(fixedBad, Frame { NAN, 0, INFINITY, 10 });
    ItemId follower = engine.addItem("follower", Frame { NAN, NAN, NAN, NAN });
    pin(follower, A::left, fixedBad, A::right, 4);

    Solution s = engine.solve();
    EXPECT_TRUE(allFinite(s));
    EXPECT_EQ(s.frames[fixedBad], (Frame { 0, 0, 0, 10 }));
    EXPECT_DOUBLE_EQ(s.frames[follower].x, 4);
}

} // namespace
} // namespace LayoutTesting
