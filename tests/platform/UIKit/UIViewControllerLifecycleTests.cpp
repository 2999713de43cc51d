/*
 * Checks the order of view loading and appearance callbacks as controllers become window roots,
 * are presented, dismissed or nested in a parent. RecordingController writes its callbacks to one
 * shared list; takeEvents() returns and clears it, so each comparison covers what happened since
 * the last call. Callbacks at the start of a transition are read straight after the call, those at
 * its end after settle() or advance(). Other tests cover a method hook on one class, refused
 * presentations and the swipe that dismisses a sheet.
 */
#include "UIKitFixture.h"

#include <ObjC/runtime.h>
#include <UIKit/UIPresentationController.h>

using namespace UIKitTesting;

using Events = std::vector<std::string>;

TEST_F(UIKitFixture, FirstViewAccessLoadsOnce)
{
    auto controller = make<RecordingController>("c");
    EXPECT_FALSE(controller->isViewLoaded());
    // view() loads the view as a side effect, whereas isViewLoaded() merely reports.
    auto view = controller->view();
    EXPECT_TRUE(controller->isViewLoaded());
    EXPECT_EQ(view->frame(), UIScreen::mainScreen()->bounds());
    (void)controller->view();
    // Two accesses, one load.
    EXPECT_EQ(takeEvents(), (Events { "c.loadView", "c.viewDidLoad" }));
}

TEST_F(UIKitFixture, WindowRootAppearsWhenTheWindowIsShown)
{
    auto other = make<UIWindow>();
    auto controller = make<RecordingController>("c");
    other->setRootViewController(controller);
    // A root set on a window that is not yet shown is loaded and sized, but does not appear.
    EXPECT_EQ(takeEvents(), (Events { "c.loadView", "c.viewDidLoad" }));
    EXPECT_EQ(controller->view()->frame(), other->bounds());
    other->makeKeyAndVisible();
    EXPECT_EQ(takeEvents(), (Events { "c.viewWillAppear", "c.viewDidAppear" }));
    EXPECT_EQ(UIApplication::sharedApplication()->keyWindow(), other);

    // Replacing the root of a visible window.
    auto next = make<RecordingController>("n");
    other->setRootViewController(next);
    // The new root is loaded after the old one is told it will disappear; both "did" callbacks
    // come last. The whole swap happens within the setter.
    EXPECT_EQ(takeEvents(), (Events { "c.viewWillDisappear", "n.loadView", "n.viewDidLoad", "n.viewWillAppear", "c.viewDidDisappear", "n.viewDidAppear" }));
    EXPECT_EQ(controller->view()->window(), nullptr);
    // The second window became key above; this gives the role back to the fixture's window.
    window->makeKeyWindow();
}

namespace {

// A class of its own to hook, so that plain RecordingController instances keep the unhooked
// method.
class HookedController : public RecordingController {
public:
    OBJC_CLASS(HookedController, RecordingController)
    using RecordingController::RecordingController;
};

// Filled in when the hook is installed; the replacement calls through it, so it must be set before
// a hooked controller appears.
IMP previousViewWillAppear = nullptr;

void replacementViewWillAppear(id self, SEL cmd, bool animated)
{
    events().push_back(std::string("hook.viewWillAppear ") + (animated ? "animated" : "not animated"));
    // IMP is a generic function pointer and has to be cast to the method's real signature, with
    // the receiver and selector first, before it is called.
    reinterpret_cast<void (*)(id, SEL, bool)>(previousViewWillAppear)(self, cmd, animated);
}

} // namespace

TEST_F(UIKitFixture, AHookOnViewWillAppearRunsAndCallsThePreviousImplementation)
{
    // Installed once per process, as the extension does (a second hook would call itself).
    static bool installed = [] {
        // Tests can be repeated within one process. A second installation would store the
        // replacement itself as the previous implementation, and the call through it would never
        // end.
        MSHookMessageEx(HookedController::classObject(), sel_registerName("viewWillAppear:"),
            reinterpret_cast<IMP>(&replacementViewWillAppear), &previousViewWillAppear);
        return true;
    }();
    (void)installed;
    ASSERT_NE(previousViewWillAppear, nullptr);
    auto hooked = make<HookedController>("h");
    auto plain = make<RecordingController>("p");
    root->presentViewController(hooked, false);
    settle();
    root->dismissViewControllerAnimated(false);
    settle();
    // Discards the hooked controller's own "not animated" line, which would otherwise be counted
    // against the plain one below.
    takeEvents();
    root->presentViewController(plain, false);
    settle();
    root->dismissViewControllerAnimated(false);
    settle();
    auto seen = takeEvents();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "hook.viewWillAppear not animated"), 0) << "another class is not hooked";

    root->presentViewController(hooked, true);
    seen = takeEvents();
    // Read without a loop turn, since viewWillAppear runs inside the present call. The view was
    // loaded by the earlier presentation, so no load callbacks precede the hook's line.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "hook.viewWillAppear animated");
    // The hook writes its line before it calls on, so the original's entry comes second.
    EXPECT_EQ(seen[1], "h.viewWillAppear");
    // Lets the transition finish before the fixture is torn down.
    advance(1);
}

TEST_F(UIKitFixture, FullScreenPresentationCoversThePresenter)
{
    auto presented = make<RecordingController>("p");
    presented->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
    // A cross dissolve shows its progress as opacity, which is sampled midway below.
    presented->setModalTransitionStyle(UIModalTransitionStyle::crossDissolve);
    bool completed = false;
    root->presentViewController(presented, true, [&] { completed = true; });
    // The start of the transition is synchronous; the matching "did" callbacks wait for its end.
    EXPECT_EQ(takeEvents(), (Events { "p.loadView", "p.viewDidLoad", "p.viewWillAppear", "root.viewWillDisappear" }));
    EXPECT_TRUE(presented->isBeingPresented());
    EXPECT_EQ(root->presentedViewController(), presented);
    EXPECT_EQ(presented->presentingViewController(), root);
    EXPECT_EQ(presented->view()->superview(), window);
    EXPECT_EQ(presented->view()->frame(), window->bounds());

    advance(0.15);
    EXPECT_FALSE(completed);
    double alpha = presented->view()->layer()->presentationLayer()->opacity();
    // The bounds are loose so that the test does not depend on the transition's curve.
    EXPECT_GT(alpha, 0.1);
    EXPECT_LT(alpha, 0.9);
    // 0.35 s in total, which is past the end of the transition.
    advance(0.2);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(presented->isBeingPresented());
    EXPECT_EQ(takeEvents(), (Events { "p.viewDidAppear", "root.viewDidDisappear" }));
    EXPECT_EQ(root->view()->window(), nullptr) << "the covered view leaves the window";

    bool dismissed = false;
    presented->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    // Dismissal mirrors presentation: the controller that leaves is told first, then the one that
    // returns.
    EXPECT_EQ(takeEvents(), (Events { "p.viewWillDisappear", "root.viewWillAppear" }));
    // The covered view goes back into the window when the dismissal starts, not when it ends, so
    // it is there to be seen behind the fade.
    EXPECT_EQ(root->view()->window(), window);
    EXPECT_TRUE(presented->isBeingDismissed());
    advance(0.35);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(takeEvents(), (Events { "p.viewDidDisappear", "root.viewDidAppear" }));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(presented->presentingViewController(), nullptr);
    EXPECT_EQ(presented->view()->superview(), nullptr);
}

TEST_F(UIKitFixture, PageSheetLeavesThePresenterVisible)
{
    auto sheet = make<RecordingController>("s");
    EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationStyle::automatic);
    // The stored style stays automatic; the style in effect is worked out separately.
    EXPECT_EQ(sheet->resolvedPresentationStyle(), UIModalPresentationStyle::pageSheet);
    root->presentViewController(sheet, true);
    advance(0.3);
    // There are no root callbacks, because the presenter never leaves the screen.
    EXPECT_EQ(takeEvents(), (Events { "s.loadView", "s.viewDidLoad", "s.viewWillAppear", "s.viewDidAppear" }));
    // The sheet reaches the bottom edge, so its height is 844 - 57 = 787.
    EXPECT_EQ(sheet->view()->frame(), CGRectMake(0, 57, 390, 787)); // safe area 47 + 10
    EXPECT_EQ(sheet->view()->layer()->cornerRadius(), 10);
    EXPECT_TRUE(sheet->view()->clipsToBounds());
    EXPECT_EQ(root->view()->window(), window);

    // Cover vertical: the dismissal slides it down.
    sheet->dismissViewControllerAnimated(true);
    advance(0.15);
    CGAffineTransform midway = sheet->view()->layer()->presentationLayer()->affineTransform();
    // The slide is a downward translation: above 0 once it moves, and below the screen height
    // until it is over.
    EXPECT_GT(midway.ty, 0);
    EXPECT_LT(midway.ty, 844);
    advance(0.2);
    EXPECT_EQ(takeEvents(), (Events { "s.viewWillDisappear", "s.viewDidDisappear" }));
}

TEST_F(UIKitFixture, PresentingTwiceOrFromOffscreenIsRefusedWithALogLine)
{
    auto first = make<RecordingController>("a");
    auto second = make<RecordingController>("b");
    root->presentViewController(first, false);
    bool ran = false;
    // Asked in the same turn, before the first presentation has settled; the first already counts
    // as presented.
    root->presentViewController(second, false, [&] { ran = true; });
    settle();
    EXPECT_EQ(root->presentedViewController(), first);
    // A refused presentation drops its completion instead of calling it.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.contains("Warning: Attempt to present " + second->description() + " on " + root->description()
        + " which is already presenting " + first->description()));

    // This controller's view was never put into a window, which is the second ground for refusal.
    auto offscreen = make<RecordingController>("o");
    offscreen->presentViewController(second, false, [&] { ran = true; });
    settle();
    EXPECT_FALSE(ran);
    EXPECT_EQ(offscreen->presentedViewController(), nullptr);
    EXPECT_TRUE(log.contains("Warning: Attempt to present " + second->description() + " on " + offscreen->description()
        + " whose view is not in the window hierarchy!"));

    // The presented controller presents in turn; dismissing from the root takes both away.
    first->presentViewController(second, false);
    settle();
    // The chain is now root, first, second. The earlier refusals left nothing behind that would
    // stop the second controller from being presented.
    EXPECT_EQ(window->topPresentedViewController(), second);
    root->dismissViewControllerAnimated(false);
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(first->presentedViewController(), nullptr);
    EXPECT_EQ(second->view()->window(), nullptr);
}

TEST_F(UIKitFixture, NotAnimatedPresentationCompletesOnTheNextTurn)
{
    auto presented = make<RecordingController>("p");
    presented->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    bool completed = false;
    root->presentViewController(presented, false, [&] { completed = true; });
    // Even without animation the completion waits for a loop turn, so code after the present call
    // runs before it.
    EXPECT_FALSE(completed);
    settle();
    EXPECT_TRUE(completed);
    EXPECT_EQ(takeEvents(), (Events { "p.loadView", "p.viewDidLoad", "p.viewWillAppear", "p.viewDidAppear" }));
    EXPECT_EQ(root->view()->window(), window) << "over full screen keeps the presenter";
}

TEST_F(UIKitFixture, SwipeDownDismissesTheSheetAndTellsTheDelegate)
{
    // Logs the calls in order, so one comparison covers which were made and when.
    struct Delegate : UIAdaptivePresentationControllerDelegate {
        std::vector<std::string> calls;
        void presentationControllerWillDismiss(UIPresentationController*) override { calls.push_back("will"); }
        void presentationControllerDidDismiss(UIPresentationController*) override { calls.push_back("did"); }
        void presentationControllerDidAttemptToDismiss(UIPresentationController*) override { calls.push_back("attempt"); }
    };
    EXPECT_FALSE(UIKitSwipeDownTopSheet()) << "nothing presented";
    auto sheet = make<RecordingController>("s");
    auto delegate = std::make_shared<Delegate>();
    root->presentViewController(sheet, false);
    settle();
    sheet->presentationController()->setDelegate(delegate);

    sheet->setModalInPresentation(true);
    // Refused while the sheet is modal in presentation, but the delegate still hears of the
    // attempt.
    EXPECT_FALSE(UIKitSwipeDownTopSheet());
    sheet->setModalInPresentation(false);
    // True means that the dismissal has begun; it needs time to finish, hence the advance before
    // the calls are compared.
    EXPECT_TRUE(UIKitSwipeDownTopSheet());
    advance(0.5);
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "attempt", "will", "did" }));
    EXPECT_EQ(root->presentedViewController(), nullptr);

    auto full = make<RecordingController>("f");
    full->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
    root->presentViewController(full, false);
    settle();
    EXPECT_FALSE(UIKitSwipeDownTopSheet()) << "a full-screen controller is not a sheet";
}

TEST_F(UIKitFixture, ChildrenFollowTheirParent)
{
    auto parent = make<RecordingController>("parent");
    auto child = make<RecordingController>("child");
    // The order matters: the child joins first, then its view is added, and
    // didMoveToParentViewController closes the step.
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    EXPECT_EQ(child->parentViewController(), parent);
    // Asking for both views loaded them; those callbacks are not of interest here.
    takeEvents();

    root->presentViewController(parent, false);
    settle();
    // The child is never presented itself. Its callbacks come from the parent, right after the
    // parent's own in each phase.
    EXPECT_EQ(takeEvents(), (Events { "parent.viewWillAppear", "child.viewWillAppear", "parent.viewDidAppear", "child.viewDidAppear" }));
    // A child presents through its parent.
    auto fromChild = make<RecordingController>("x");
    child->presentViewController(fromChild, false);
    settle();
    EXPECT_EQ(parent->presentedViewController(), fromChild);
    // The presentation is recorded on the parent, so the child itself reports none.
    EXPECT_EQ(child->presentedViewController(), nullptr);
    fromChild->dismissViewControllerAnimated(false);
    settle();

    child->removeFromParentViewController();
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_TRUE(parent->children().empty());
}
