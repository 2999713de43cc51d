/*
 * Checks how constraints made from anchors are installed on views, solved into frames and solved
 * again after a change. Most tests build a small view tree, activate constraints, call
 * layoutIfNeeded and compare frames, which are in the coordinates of each view's superview.
 * Changing a constraint does not move a view until the next layout runs. Views placed by
 * constraints have autoresizing translation switched off, while views that leave it on keep their
 * given frames and can anchor others. Logging, removal from the tree, the order of layout
 * callbacks and the avoidance of needless solves are covered too.
 */
#include "UIKitFixture.h"

#include <UIKit/NSLayoutAnchor.h>
#include <UIKit/NSLayoutConstraint.h>

using namespace UIKitTesting;

namespace {

// Makes a view placed by constraints alone. With translation left on, its own frame would also
// count as a position and size, and would compete with the constraints a test adds.
Ref<UIView> constrained()
{
    auto view = make<UIView>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// A view whose natural size can be changed and which counts how often layout asks for it. The
// count tells whether the view took part in a solve. Setting size is not enough to get a new
// layout: invalidateIntrinsicContentSize has to be called after it.
class SizedView : public UIView {
public:
    CGSize size { 80, 20 };
    // Mutable because the const override below has to count its calls.
    mutable int asked = 0;
    CGSize intrinsicContentSize() const override
    {
        ++asked;
        return size;
    }
};

// Looks only in the view's own list, not in those of its superview or subviews, so it tells
// exactly where a constraint was installed.
bool holds(const UIView& view, const Ref<NSLayoutConstraint>& constraint)
{
    auto& list = view.constraints();
    return std::find(list.begin(), list.end(), constraint) != list.end();
}

} // namespace

TEST(AutoLayout, ChainsCentringAndSizes)
{
    auto container = make<UIView>(CGRectMake(0, 0, 390, 844));
    auto a = constrained();
    auto b = constrained();
    auto centred = constrained();
    container->addSubview(a);
    container->addSubview(b);
    container->addSubview(centred);
    // The three views join the container before this call, because activation needs an ancestor
    // common to both items.
    NSLayoutConstraint::activateConstraints({
        a->leadingAnchor()->constraintEqualToAnchor(container->leadingAnchor(), 20),
        a->topAnchor()->constraintEqualToAnchor(container->topAnchor(), 50),
        a->widthAnchor()->constraintEqualToConstant(100),
        a->heightAnchor()->constraintEqualToConstant(40),
        // b follows a 8 points to the right and stretches to 20 points from the trailing edge.
        b->leadingAnchor()->constraintEqualToAnchor(a->trailingAnchor(), 8),
        b->trailingAnchor()->constraintEqualToAnchor(container->trailingAnchor(), -20),
        b->topAnchor()->constraintEqualToAnchor(a->bottomAnchor()),
        b->heightAnchor()->constraintEqualToAnchor(a->heightAnchor(), 0.5, 0),
        centred->centerXAnchor()->constraintEqualToAnchor(container->centerXAnchor()),
        centred->centerYAnchor()->constraintEqualToAnchor(container->centerYAnchor(), -10),
        centred->widthAnchor()->constraintEqualToConstant(60),
        centred->heightAnchor()->constraintEqualToAnchor(centred->widthAnchor()),
    });
    container->layoutIfNeeded();
    EXPECT_EQ(a->frame(), CGRectMake(20, 50, 100, 40));
    // b runs from 20 + 100 + 8 = 128 to 390 - 20 = 370, so it is 242 wide. Its top is the bottom
    // of a, 50 + 40 = 90, and its height is 40 * 0.5 = 20.
    EXPECT_EQ(b->frame(), CGRectMake(128, 90, 242, 20));
    // x is (390 - 60) / 2 = 165. The centre is at 844 / 2 - 10 = 412, so y is 412 - 30 = 382. The
    // height comes from the view's own width.
    EXPECT_EQ(centred->frame(), CGRectMake(165, 382, 60, 60));
}

TEST(AutoLayout, IntrinsicSizesFillWhatConstraintsLeaveOpen)
{
    auto container = make<UIView>(CGRectMake(0, 0, 300, 300));
    auto label = make<SizedView>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->addSubview(label);
    label->centerXAnchor()->constraintEqualToAnchor(container->centerXAnchor())->setActive(true);
    label->topAnchor()->constraintEqualToAnchor(container->topAnchor(), 10)->setActive(true);
    container->layoutIfNeeded();
    // No constraint gives a width or height, so 80 x 20 comes from the view itself, and x is (300
    // - 80) / 2 = 110.
    EXPECT_EQ(label->frame(), CGRectMake(110, 10, 80, 20));

    // A new intrinsic size counts once it is announced.
    label->size = { 120, 30 };
    label->invalidateIntrinsicContentSize();
    container->layoutIfNeeded();
    // The centre stays at 150, so the wider view starts at 150 - 60 = 90.
    EXPECT_EQ(label->frame(), CGRectMake(90, 10, 120, 30));
}

TEST(AutoLayout, ConstraintsAreInstalledOnTheNearestCommonAncestor)
{
    auto root = make<UIView>(CGRectMake(0, 0, 300, 300));
    auto group = make<UIView>(CGRectMake(0, 0, 200, 200));
    auto x = constrained();
    auto y = constrained();
    root->addSubview(group);
    group->addSubview(x);
    group->addSubview(y);

    auto width = x->widthAnchor()->constraintEqualToConstant(30);
    auto siblings = y->leadingAnchor()->constraintEqualToAnchor(x->trailingAnchor(), 5);
    auto toAncestor = x->topAnchor()->constraintEqualToAnchor(root->topAnchor(), 7);
    // Building a constraint from anchors does not switch it on; it has no effect until it is
    // activated.
    EXPECT_FALSE(width->isActive());
    NSLayoutConstraint::activateConstraints({ width, siblings, toAncestor });

    // A constraint on one view stays on that view, one between siblings goes to their parent, and
    // one between a view and its ancestor goes to the ancestor, even past the group in between.
    EXPECT_TRUE(holds(*x, width));
    EXPECT_TRUE(holds(*group, siblings));
    EXPECT_TRUE(holds(*root, toAncestor));
    EXPECT_FALSE(holds(*group, width));

    EXPECT_EQ(width->firstItem(), x);
    // A constraint to a constant has no second item, so code that walks constraints must expect
    // null here and notAnAttribute below.
    EXPECT_EQ(width->secondItem(), nullptr);
    EXPECT_EQ(width->firstAttribute(), NSLayoutAttribute::width);
    EXPECT_EQ(width->secondAttribute(), NSLayoutAttribute::notAnAttribute);
    EXPECT_EQ(siblings->firstItem(), y);
    EXPECT_EQ(siblings->secondItem(), x);
    EXPECT_EQ(siblings->firstAttribute(), NSLayoutAttribute::leading);
    EXPECT_EQ(siblings->secondAttribute(), NSLayoutAttribute::trailing);
    EXPECT_EQ(siblings->constant(), 5);
    EXPECT_EQ(siblings->multiplier(), 1);
    EXPECT_EQ(siblings->priority(), UILayoutPriorityRequired);

    // Taking a constraint off the view that holds it also makes it inactive, just as
    // setActive(false) would.
    group->removeConstraint(siblings);
    EXPECT_FALSE(siblings->isActive());
    EXPECT_FALSE(holds(*group, siblings));
    root->removeConstraint(width); // not installed there: left alone
    EXPECT_TRUE(width->isActive());
    // The argument is the view's own list, so removal must not rely on that list staying the same
    // while it works.
    x->removeConstraints(x->constraints());
    EXPECT_TRUE(x->constraints().empty());
    // Activation would have chosen group, the nearest common ancestor. Adding by hand skips that
    // choice and puts the constraint on root.
    root->addConstraint(siblings); // addConstraint installs where it is told
    EXPECT_TRUE(holds(*root, siblings));
}

TEST(AutoLayout, ItemsWithoutACommonAncestorAreNotActivated)
{
    Log::Capture log;
    auto a = constrained();
    auto b = constrained();
    // Two unrelated views can still be joined in a constraint object. The missing common ancestor
    // only matters at activation, which logs one line and leaves the constraint inactive.
    auto c = a->topAnchor()->constraintEqualToAnchor(b->topAnchor());
    c->setActive(true);
    EXPECT_FALSE(c->isActive());
    EXPECT_EQ(log.lines().size(), 1u);
    // A null anchor gives a null constraint, so a caller whose anchor may be absent must check the
    // result before chaining setActive onto it.
    EXPECT_EQ(a->leadingAnchor()->constraintEqualToAnchor(nullptr), nullptr);
}

TEST(AutoLayout, ALaterLayoutUsesTheNewConstant)
{
    auto container = make<UIView>(CGRectMake(0, 0, 300, 300));
    auto view = constrained();
    container->addSubview(view);
    auto top = view->topAnchor()->constraintEqualToAnchor(container->topAnchor(), 10);
    NSLayoutConstraint::activateConstraints({ top, view->leadingAnchor()->constraintEqualToAnchor(container->leadingAnchor()),
        view->widthAnchor()->constraintEqualToConstant(10), view->heightAnchor()->constraintEqualToConstant(10) });
    container->layoutIfNeeded();
    EXPECT_EQ(view->frame().origin.y, 10);
    // The constant of an active constraint can be changed in place, and this also marks the layout
    // as due, so layoutIfNeeded below has work to do.
    top->setConstant(40);
    EXPECT_EQ(view->frame().origin.y, 10); // not before the next layout
    container->layoutIfNeeded();
    EXPECT_EQ(view->frame().origin.y, 40);
    // The top has to be released first: with a height of 10, a top at 40 and a bottom at 295 could
    // not both hold.
    top->setActive(false);
    view->bottomAnchor()->constraintEqualToAnchor(container->bottomAnchor(), -5)->setActive(true);
    container->layoutIfNeeded();
    // The bottom edge is at 300 - 5 = 295, less the height of 10.
    EXPECT_EQ(view->frame().origin.y, 285);
}

TEST(AutoLayout, LeadingAndTrailingFollowTheLayoutDirection)
{
    auto container = make<UIView>(CGRectMake(0, 0, 300, 100));
    auto view = constrained();
    container->addSubview(view);
    NSLayoutConstraint::activateConstraints({ view->leadingAnchor()->constraintEqualToAnchor(container->leadingAnchor(), 10),
        view->topAnchor()->constraintEqualToAnchor(container->topAnchor()), view->widthAnchor()->constraintEqualToConstant(50),
        view->heightAnchor()->constraintEqualToConstant(50) });
    container->layoutIfNeeded();
    EXPECT_EQ(view->frame().origin.x, 10);
    EXPECT_EQ(view->effectiveUserInterfaceLayoutDirection(), UIUserInterfaceLayoutDirection::leftToRight);

    // Set on the container alone, yet the child's effective direction changes with it, and the
    // layout becomes due without any constraint being touched.
    container->setSemanticContentAttribute(UISemanticContentAttribute::forceRightToLeft);
    EXPECT_EQ(view->effectiveUserInterfaceLayoutDirection(), UIUserInterfaceLayoutDirection::rightToLeft);
    container->layoutIfNeeded();
    // A leading constant counts inward from the leading edge in both directions: 300 - 10 - 50 =
    // 240.
    EXPECT_EQ(view->frame().origin.x, 240); // 10 points in from the right edge
}

TEST(AutoLayout, TranslatedViewsKeepTheirFramesAndAnchorOthers)
{
    auto container = make<UIView>(CGRectMake(0, 0, 300, 300));
    // No constraint is ever put on this view; translation stays on, so the solve treats its frame
    // as given.
    auto placed = make<UIView>(CGRectMake(40, 60, 100, 30)); // by its frame
    auto follower = constrained();
    container->addSubview(placed);
    container->addSubview(follower);
    NSLayoutConstraint::activateConstraints({ follower->topAnchor()->constraintEqualToAnchor(placed->bottomAnchor(), 4),
        follower->leadingAnchor()->constraintEqualToAnchor(placed->leadingAnchor()),
        follower->widthAnchor()->constraintEqualToAnchor(placed->widthAnchor()), follower->heightAnchor()->constraintEqualToConstant(10) });
    container->layoutIfNeeded();
    EXPECT_EQ(placed->frame(), CGRectMake(40, 60, 100, 30));
    // y is 60 + 30 + 4 = 94, with x and width copied from the placed view.
    EXPECT_EQ(follower->frame(), CGRectMake(40, 94, 100, 10));
    // Moving the placed view must bring about a new solve for the views tied to it, although no
    // constraint has changed. The follower then lands at 50 + 4 = 54 with a width of 50.
    placed->setFrame(CGRectMake(0, 0, 50, 50));
    container->layoutIfNeeded();
    EXPECT_EQ(follower->frame(), CGRectMake(0, 54, 50, 10));
}

TEST(AutoLayout, NestedContainersPlacedByConstraints)
{
    auto root = make<UIView>(CGRectMake(0, 0, 400, 400));
    auto panel = constrained();
    auto inner = constrained();
    root->addSubview(panel);
    panel->addSubview(inner);
    NSLayoutConstraint::activateConstraints({ panel->leadingAnchor()->constraintEqualToAnchor(root->leadingAnchor(), 100),
        panel->topAnchor()->constraintEqualToAnchor(root->topAnchor(), 100), panel->widthAnchor()->constraintEqualToConstant(200),
        panel->heightAnchor()->constraintEqualToConstant(200), inner->trailingAnchor()->constraintEqualToAnchor(panel->trailingAnchor(), -10),
        inner->bottomAnchor()->constraintEqualToAnchor(panel->bottomAnchor(), -10), inner->widthAnchor()->constraintEqualToConstant(20),
        inner->heightAnchor()->constraintEqualToConstant(20) });
    root->layoutIfNeeded();
    EXPECT_EQ(panel->frame(), CGRectMake(100, 100, 200, 200));
    // Each coordinate is 200 - 10 - 20 = 170. The panel's own offset of 100 is not added.
    EXPECT_EQ(inner->frame(), CGRectMake(170, 170, 20, 20)); // in the panel's space
}

TEST(AutoLayout, RemovingAViewDropsTheConstraintsThatNameIt)
{
    auto root = make<UIView>(CGRectMake(0, 0, 300, 300));
    auto child = constrained();
    auto grandchild = constrained();
    root->addSubview(child);
    child->addSubview(grandchild);
    // This one reaches from inside the child's subtree out to root, while the next two stay within
    // the subtree.
    auto outer = grandchild->topAnchor()->constraintEqualToAnchor(root->topAnchor());
    auto own = child->widthAnchor()->constraintEqualToConstant(10);
    auto inside = grandchild->leadingAnchor()->constraintEqualToAnchor(child->leadingAnchor());
    NSLayoutConstraint::activateConstraints({ outer, own, inside });
    // The whole subtree leaves with the child, so grandchild and root no longer share an ancestor
    // and that constraint has to go. The inner ones stay active, so the subtree keeps its own
    // layout if it is added again.
    child->removeFromSuperview();
    EXPECT_FALSE(outer->isActive());
    EXPECT_TRUE(own->isActive());
    EXPECT_TRUE(inside->isActive());
}

TEST(AutoLayout, ConflictsAreLoggedOnceAndLaidOutDeterministically)
{
    Log::Capture log;
    auto container = make<UIView>(CGRectMake(0, 0, 300, 300));
    auto view = constrained();
    container->addSubview(view);
    // Two required widths, 50 and 70, cannot both hold, and nothing else in the list is in
    // dispute.
    NSLayoutConstraint::activateConstraints({ view->widthAnchor()->constraintEqualToConstant(50),
        view->widthAnchor()->constraintEqualToConstant(70), view->leadingAnchor()->constraintEqualToAnchor(container->leadingAnchor()),
        view->topAnchor()->constraintEqualToAnchor(container->topAnchor()), view->heightAnchor()->constraintEqualToConstant(5) });
    container->layoutIfNeeded();
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 50, 5)); // the first one added wins
    // The new size forces a second solve with the conflict still present, which would log again if
    // the report were made on each solve.
    container->setFrame(CGRectMake(0, 0, 310, 300)); // another solve, the same conflict
    container->layoutIfNeeded();
    auto lines = log.lines();
    // Only lines with this text are counted, so other log output does not disturb the check.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Unable to simultaneously") != std::string::npos; }), 1);
}

TEST_F(UIKitFixture, LayoutRunsTopDownWithTheControllerCallbacksAroundTheRootView)
{
    // Probes and the controller write into one shared list of events, so the list shows their
    // order relative to each other.
    struct Probe : UIView {
        std::string name;
        void layoutSubviews() override { events().push_back(name + ".layoutSubviews"); }
    };
    struct LayoutController : RecordingController {
        using RecordingController::RecordingController;
        void viewWillLayoutSubviews() override { record("viewWillLayoutSubviews"); }
        void viewDidLayoutSubviews() override { record("viewDidLayoutSubviews"); }
        void loadView() override
        {
            auto view = make<Probe>();
            view->name = "rootView";
            setView(view);
        }
    };
    auto controller = make<LayoutController>("c");
    auto child = make<Probe>();
    child->name = "child";
    controller->view()->addSubview(child);
    // Drops what loading the view recorded, so that the list below holds layout events only.
    takeEvents();
    controller->view()->layoutIfNeeded();
    // The controller callbacks surround the root view's own layoutSubviews, not the whole tree.
    // The child is laid out after viewDidLayoutSubviews, so that callback cannot count on deeper
    // views being finished.
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "c.viewWillLayoutSubviews", "rootView.layoutSubviews", "c.viewDidLayoutSubviews", "child.layoutSubviews" }));
    // Nothing has changed since the last pass, so neither the views nor the controller are called.
    controller->view()->layoutIfNeeded();
    EXPECT_TRUE(takeEvents().empty());
    // Only the child is marked. The pass starts at the root view but skips its layoutSubviews and
    // the controller callbacks.
    child->setNeedsLayout();
    controller->view()->layoutIfNeeded();
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "child.layoutSubviews" }));
}

// Cells of a list: views placed by their frames, each with a child centred by constraints of
// its own. Moving a cell (a scroll) solves nothing again; what changes inside a cell, or a
// constraint reaching into one from outside, is laid out as before.
TEST(AutoLayout, ACellPlacedByItsFrameIsSolvedOnlyWhenSomethingInsideItChanges)
{
    auto list = make<UIView>(CGRectMake(0, 0, 300, 600));
    std::vector<Ref<UIView>> cells;
    std::vector<Ref<SizedView>> labels;
    // The constraints are activated while the cell is still outside the list, so they belong to
    // the cell and do not involve the list.
    for (int i = 0; i < 3; ++i) {
        auto cell = make<UIView>(CGRectMake(0, 100.0 * i, 300, 100));
        auto label = make<SizedView>();
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        cell->addSubview(label);
        label->centerXAnchor()->constraintEqualToAnchor(cell->centerXAnchor())->setActive(true);
        label->centerYAnchor()->constraintEqualToAnchor(cell->centerYAnchor())->setActive(true);
        list->addSubview(cell);
        cells.push_back(cell);
        labels.push_back(label);
    }
    list->layoutIfNeeded();
    // Centred in its 300 x 100 cell: (300 - 80) / 2 = 110 and (100 - 20) / 2 = 40.
    EXPECT_EQ(labels[1]->frame(), CGRectMake(110, 40, 80, 20));

    for (auto& label : labels)
        label->asked = 0;
    // Each step changes only origins, those of the cells and of the list's bounds, and no size.
    // After step 5 cell 1 stands at 100 - 37.5 = 62.5.
    for (int step = 1; step <= 5; ++step) {
        for (int i = 0; i < 3; ++i)
            cells[std::size_t(i)]->setFrame(CGRectMake(0, 100.0 * i - 7.5 * step, 300, 100));
        list->setBounds(CGRectMake(0, 7.5 * step, 300, 600));
        list->layoutIfNeeded();
    }
    // A solve asks for the intrinsic size, so a count of 0 shows that moving the cells needed
    // none.
    for (auto& label : labels)
        EXPECT_EQ(label->asked, 0) << "a moved cell was solved again";
    EXPECT_EQ(labels[1]->frame(), CGRectMake(110, 40, 80, 20));
    // The label's 40 inside its cell plus the cell's 62.5 gives 102.5 in the list's space.
    EXPECT_EQ(list->convertRectFromView(labels[1]->bounds(), labels[1].get()), CGRectMake(110, 102.5, 80, 20));

    // A new size of one cell, and a new intrinsic size in another, are solved.
    cells[0]->setFrame(CGRectMake(0, 0, 200, 60));
    // As with the first label test, the size is set and then announced; the layout below would
    // otherwise use the old one.
    labels[2]->size = { 40, 10 };
    labels[2]->invalidateIntrinsicContentSize();
    list->layoutIfNeeded();
    // Solved in the new 200 x 60 cell: (200 - 80) / 2 = 60 and (60 - 20) / 2 = 20.
    EXPECT_EQ(labels[0]->frame(), CGRectMake(60, 20, 80, 20));
    // The cell kept its size and the label shrank: (300 - 40) / 2 = 130 and (100 - 10) / 2 = 45.
    EXPECT_EQ(labels[2]->frame(), CGRectMake(130, 45, 40, 10));
    EXPECT_EQ(labels[1]->frame(), CGRectMake(110, 40, 80, 20));

    // A constraint from outside reaching into a cell ties it to the outer solve.
    auto badge = make<SizedView>();
    badge->setTranslatesAutoresizingMaskIntoConstraints(false);
    list->addSubview(badge);
    // The badge sits in the list but is tied to a label inside cell 1, so this cell can no longer
    // be treated on its own.
    badge->leadingAnchor()->constraintEqualToAnchor(labels[1]->trailingAnchor(), 4)->setActive(true);
    badge->topAnchor()->constraintEqualToAnchor(labels[1]->topAnchor())->setActive(true);
    list->layoutIfNeeded();
    // x is 110 + 80 + 4 = 194, and y is the label's 102.5 in the list's space.
    EXPECT_EQ(badge->frame(), CGRectMake(194, 102.5, 80, 20));
    // Again only an origin changes, but skipping the solve would now leave the badge behind. It
    // has to follow to 150 + 40 = 190, while the label's frame within the cell stays the same.
    cells[1]->setFrame(CGRectMake(0, 150, 300, 100));
    list->layoutIfNeeded();
    EXPECT_EQ(badge->frame(), CGRectMake(194, 190, 80, 20));
    EXPECT_EQ(labels[1]->frame(), CGRectMake(110, 40, 80, 20));
}
