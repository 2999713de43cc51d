/*
 * Exercises the view tree: sibling order, reparenting, refused cycles, the link back to a
 * superview, hooks on entering and leaving a window, and the responder chain. A view's place is
 * recorded twice, in its superview's subviews and in the matching layer's sublayers, and several
 * tests compare the two. Small integer tags make an order readable as a list of numbers. The hook
 * and responder tests use the fixture, because they need a window with a root controller; the rest
 * build loose trees.
 */
#include "UIKitFixture.h"

#include <QuartzCore/CALayer.h>
#include <UIKit/UIView.h>

using namespace UIKitTesting;

namespace {

Ref<UIView> tagged(long tag)
{
    auto view = make<UIView>();
    view->setTag(tag);
    return view;
}

// Subviews are listed back to front, so the last tag belongs to the view drawn on top.
std::vector<long> tags(const UIView& view)
{
    std::vector<long> result;
    for (auto& subview : view.subviews())
        result.push_back(subview->tag());
    return result;
}

// The subviews' layers must sit in the same order among the superview's sublayers.
void expectLayersFollowViews(const UIView& view)
{
    std::vector<const CALayer*> viewLayers;
    for (auto& subview : view.subviews())
        viewLayers.push_back(subview->layer().get());
    // Sublayers that belong to no subview are filtered out, so layers added by hand don't disturb
    // the comparison. A view layer that is absent or present twice still fails it, because the
    // lists then differ in length.
    std::vector<const CALayer*> ordered;
    for (auto& sublayer : view.layer()->sublayers()) {
        if (std::find(viewLayers.begin(), viewLayers.end(), sublayer.get()) != viewLayers.end())
            ordered.push_back(sublayer.get());
    }
    EXPECT_EQ(ordered, viewLayers);
}

// Hooks in the order they run, for one view.
class HookView : public UIView {
public:
    // Not owned, and the hooks use it without a null check, so it must be set before the view is
    // added to a superview or given a subview's place in a window.
    std::vector<std::string>* out = nullptr;
    // A null argument means the view is leaving, and gets its own text so that arrivals and
    // departures can be told apart.
    void willMoveToSuperview(UIView* s) override { out->push_back(s ? "willMoveToSuperview" : "willMoveToSuperview(null)"); }
    void didMoveToSuperview() override { out->push_back("didMoveToSuperview"); }
    void willMoveToWindow(UIWindow* w) override { out->push_back(w ? "willMoveToWindow" : "willMoveToWindow(null)"); }
    void didMoveToWindow() override { out->push_back("didMoveToWindow"); }
};

} // namespace

TEST(UIViewHierarchy, OrderOperationsKeepViewsAndLayersInStep)
{
    auto parent = make<UIView>();
    auto a = tagged(1), b = tagged(2), c = tagged(3), d = tagged(4), e = tagged(5);
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubview(c, 0);
    EXPECT_EQ(tags(*parent), (std::vector<long> { 3, 1, 2 }));
    // Below means just before the sibling in the list, and above, in the next step, just after it.
    parent->insertSubviewBelowSubview(d, b);
    EXPECT_EQ(tags(*parent), (std::vector<long> { 3, 1, 4, 2 }));
    parent->insertSubviewAboveSubview(e, c);
    EXPECT_EQ(tags(*parent), (std::vector<long> { 3, 5, 1, 4, 2 }));
    parent->bringSubviewToFront(c);
    EXPECT_EQ(tags(*parent), (std::vector<long> { 5, 1, 4, 2, 3 }));
    parent->sendSubviewToBack(b);
    EXPECT_EQ(tags(*parent), (std::vector<long> { 2, 5, 1, 4, 3 }));
    // Moving a subview below a sibling that comes after it.
    parent->insertSubviewBelowSubview(b, d);
    // Taking 2 out first shifts 4 from index 3 to index 2, which is where 2 must go. Inserting at
    // the index found before the removal would give 5, 1, 4, 2, 3.
    EXPECT_EQ(tags(*parent), (std::vector<long> { 5, 1, 2, 4, 3 }));
    parent->insertSubview(tagged(6), 99); // clamped to the end
    EXPECT_EQ(tags(*parent).back(), 6);
    expectLayersFollowViews(*parent);

    // A layer added directly stays put when views are added around it.
    auto loose = CALayer::layer();
    // From here on subview indexes and sublayer indexes no longer match, so inserting a view at 0
    // can't be checked by comparing raw layer positions.
    parent->layer()->insertSublayerAtIndex(loose, 0);
    parent->insertSubview(tagged(7), 0);
    expectLayersFollowViews(*parent);
    EXPECT_EQ(loose->superlayer(), parent->layer());
}

TEST(UIViewHierarchy, MovingAViewTakesItFromItsOldSuperview)
{
    auto first = make<UIView>();
    auto second = make<UIView>();
    auto child = make<UIView>();
    first->addSubview(child);
    // No explicit removal comes first: adding to a new superview must detach the view and its
    // layer from the old one.
    second->addSubview(child);
    EXPECT_TRUE(first->subviews().empty());
    ASSERT_EQ(second->subviews().size(), 1u);
    EXPECT_EQ(child->superview(), second);
    EXPECT_EQ(child->layer()->superlayer(), second->layer());

    child->removeFromSuperview();
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->layer()->superlayer(), nullptr);
    child->removeFromSuperview(); // twice is harmless
}

TEST(UIViewHierarchy, RefusesCycles)
{
    // Must exist before the refused calls, so that it captures what they log.
    Log::Capture log;
    auto parent = make<UIView>();
    auto child = make<UIView>();
    parent->addSubview(child);
    // The parent would become its own descendant here, and its own child in the next call. Both
    // are turned down with one log line apiece, and the existing parent-child link stays intact.
    child->addSubview(parent);
    parent->addSubview(parent);
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_EQ(parent->subviews().size(), 1u);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(UIViewHierarchy, SuperviewLinkIsClearedWhenTheSuperviewGoes)
{
    auto child = make<UIView>();
    {
        // The inner scope destroys the parent while the child lives on. The child's link upwards
        // must not keep the superview alive, nor be left dangling.
        auto parent = make<UIView>();
        parent->addSubview(child);
        EXPECT_EQ(child->superviewPointer(), parent.get());
    }
    EXPECT_EQ(child->superviewPointer(), nullptr);
    EXPECT_EQ(child->superview(), nullptr);
}

// A view that builds its subviews in its constructor, before anyone owns it.
class BuiltInConstructor : public UIView {
public:
    // Members are initialised after the UIView base and before the constructor body, so this view
    // is ready when the body adds it.
    Ref<UIView> inner = make<UIView>(CGRectMake(1, 2, 3, 4));
    BuiltInConstructor()
        : UIView(CGRectMake(0, 0, 50, 50))
    {
        // Runs before make has returned an owning reference, so linking the subview to its
        // superview can't depend on one being held by the caller.
        addSubview(inner);
        setBackgroundColor(UIColor::redColor());
    }
};

TEST(UIViewHierarchy, SubviewsAddedInAConstructorWork)
{
    auto view = make<BuiltInConstructor>();
    EXPECT_EQ(view->inner->superview(), view);
    EXPECT_EQ(view->inner->layer()->superlayer(), view->layer());
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 50, 50));
}

TEST_F(UIKitFixture, WindowHooksReachTheWholeMovedSubtreeInOrder)
{
    std::vector<std::string> calls;
    auto outer = make<HookView>();
    auto inner = make<HookView>();
    std::vector<std::string> innerCalls;
    // Both outputs are set before the first addSubview, which already runs hooks on inner.
    outer->out = &calls;
    inner->out = &innerCalls;
    outer->addSubview(inner);
    // Drops the calls from building the subtree, leaving those of the move into the window.
    calls.clear();
    innerCalls.clear();

    root->view()->addSubview(outer);
    // The window hooks are nested between the superview hooks, so by the time didMoveToSuperview
    // runs the window is settled.
    EXPECT_EQ(calls, (std::vector<std::string> { "willMoveToSuperview", "willMoveToWindow", "didMoveToWindow", "didMoveToSuperview" }));
    // The superview of inner is still outer, so moving the subtree changes just its window.
    EXPECT_EQ(innerCalls, (std::vector<std::string> { "willMoveToWindow", "didMoveToWindow" }));
    EXPECT_EQ(inner->window(), window);

    calls.clear();
    outer->removeFromSuperview();
    // Leaving follows the same order. The did hooks take no argument, so their text is the same as
    // on arrival.
    EXPECT_EQ(calls, (std::vector<std::string> { "willMoveToSuperview(null)", "willMoveToWindow(null)", "didMoveToWindow", "didMoveToSuperview" }));
    EXPECT_EQ(inner->window(), nullptr);
}

TEST_F(UIKitFixture, ResponderChainRunsThroughControllersToTheApplication)
{
    auto child = make<UIView>();
    root->view()->addSubview(child);
    EXPECT_EQ(child->nextResponder(), root->view());
    // A controller's own view hands over to the controller, whereas the plain child above goes to
    // its superview. The chain then runs from the controller to the window and the application,
    // where it ends in null.
    EXPECT_EQ(root->view()->nextResponder(), root);
    EXPECT_EQ(root->nextResponder(), window);
    EXPECT_EQ(window->nextResponder(), UIApplication::sharedApplication());
    EXPECT_EQ(UIApplication::sharedApplication()->nextResponder(), nullptr);
}
