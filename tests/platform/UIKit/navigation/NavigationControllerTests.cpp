// A navigation stack: pages slide in and out on the clock with the device's appearance
// callbacks, the bar follows with its title and back button, and the edge swipe pops a page
// or puts it back.
#include "../UIKitFixture.h"

#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UITouchSynthesis.h>

using namespace UIKitTesting;

namespace {

// Both pages report their loading and appearance callbacks to the fixture, and takeEvents() hands
// over what has gathered since the last call. Tests call it before the step they examine, so that
// older events do not mix in.
struct NavigationTest : UIKitFixture {
    Ref<RecordingController> first = make<RecordingController>("first");
    Ref<RecordingController> second = make<RecordingController>("second");
    Ref<UINavigationController> navigation;

    void SetUp() override
    {
        UIKitFixture::SetUp();
        first->setTitle("Settings");
        second->setTitle("Tavik");
        navigation = UINavigationController::withRootViewController(first);
        window->setRootViewController(navigation);
        settle();
        // Discards the callbacks of the first page's own appearance, so each test starts with an
        // empty record.
        takeEvents();
    }
    void TearDown() override
    {
        navigation.reset();
        first.reset();
        second.reset();
        UIKitFixture::TearDown();
    }
    // Uses the presentation layer because, during an animation, the view's own frame already holds
    // the final position and would hide the slide.
    CGFloat xOf(const Ref<RecordingController>& controller)
    {
        return controller->view()->layer()->presentationLayer()->frame().origin.x;
    }
};

TEST_F(NavigationTest, APushSlidesThePageInWithTheAppearanceCallbacksInOrder)
{
    navigation->pushViewController(second, true);
    // The stack changes at once; only the views and the did-callbacks wait for the clock.
    EXPECT_EQ(navigation->topViewController(), second);
    EXPECT_EQ(second->navigationController(), navigation);
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "second.loadView", "second.viewDidLoad", "first.viewWillDisappear", "second.viewWillAppear" }));
    // Halfway through, the new page is still between the right edge at 390 and its place at 0,
    // while the old one has begun to move off to the left.
    advance(UINavigationController::transitionDuration / 2);
    EXPECT_GT(xOf(second), 0);
    EXPECT_LT(xOf(second), 390);
    EXPECT_LT(xOf(first), 0);
    // With the half already spent this makes one and a half durations, so the transition is
    // certainly over.
    advance(UINavigationController::transitionDuration);
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "first.viewDidDisappear", "second.viewDidAppear" }));
    EXPECT_EQ(xOf(second), 0);
    EXPECT_EQ(first->viewIfLoaded()->superview(), nullptr);
    // The page lies under the bar; the bar names it and offers the way back.
    auto bar = navigation->navigationBar();
    EXPECT_EQ(second->view()->frame().origin.y, CGRectGetMaxY(bar->frame()));
    // The top safe area of 47 plus a bar of 44 points puts the page's top at 91.
    EXPECT_EQ(CGRectGetMaxY(bar->frame()), 47 + 44);
    EXPECT_EQ(bar->titleLabel()->text(), "Tavik");
    EXPECT_FALSE(bar->backButton()->isHidden());
    EXPECT_EQ(bar->backButton()->currentTitle(), "Settings");
}

TEST_F(NavigationTest, TheBackButtonPopsAndTheBarFollows)
{
    navigation->pushViewController(second, false);
    advance(0.1); // a frame lays the bar out
    takeEvents();
    auto back = navigation->navigationBar()->backButton();
    // Converted to window space, where the tap is made.
    CGRect f = back->convertRectToView(back->bounds(), nullptr);
    UITouchSynthesis::tap(CGPointMake(CGRectGetMidX(f), CGRectGetMidY(f)));
    advance(1);
    EXPECT_EQ(navigation->topViewController(), first);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "second.viewWillDisappear", "first.viewWillAppear", "second.viewDidDisappear", "first.viewDidAppear" }));
    EXPECT_EQ(navigation->navigationBar()->titleLabel()->text(), "Settings");
    EXPECT_TRUE(navigation->navigationBar()->backButton()->isHidden());
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr); // nothing below the root
}

TEST_F(NavigationTest, TheEdgeSwipePopsPastHalfwayAndPutsThePageBackShortOfIt)
{
    struct Case {
        const char* what;
        // The window x at which the finger lifts; the slide towards it takes the given number of
        // seconds.
        CGFloat liftX;
        double seconds;
        bool pops;
    };
    const Case cases[] = {
        { "slow, a third of the way: back again", 130, 2, false },
        { "slow, past halfway: popped", 260, 2, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with the second page on top of the first. The popping case restores
        // that starting point itself, the other through the pop at the end of the loop.
        navigation->pushViewController(second, false);
        settle();
        takeEvents();
        UITouchSynthesis::TouchSession touch;
        auto finger = touch.down(CGPointMake(5, 400));
        for (int i = 1; i <= 10; ++i) {
            advance(c.seconds / 10);
            // Ten equal steps from x = 5 to liftX. For 260 each step is 25.5 points: 30.5 after
            // the first, 260 after the last.
            touch.move(finger, { CGPointMake(5 + (c.liftX - 5) * i / 10, 400) });
        }
        // The page follows the finger.
        EXPECT_NEAR(xOf(second), c.liftX - 5, 1);
        // The pause and the tiny move after it leave the finger with almost no speed, so the
        // position alone decides: the page is 125 points across in the first case and 255 in the
        // second, against a halfway mark of 195.
        advance(0.2);
        touch.move(finger, { CGPointMake(c.liftX + 0.01, 400) });
        touch.up(finger);
        advance(1);
        EXPECT_EQ(navigation->topViewController(), c.pops ? first : second);
        EXPECT_EQ(xOf(c.pops ? first : second), 0);
        auto events = takeEvents();
        // back() on an empty vector is undefined, so the test must stop here if nothing was
        // recorded.
        ASSERT_FALSE(events.empty());
        // A page that is put back reports viewDidAppear again, just as the uncovered page does
        // after a pop.
        EXPECT_EQ(events.back(), c.pops ? "first.viewDidAppear" : "second.viewDidAppear");
        if (!c.pops)
            navigation->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(NavigationTest, ASwipeAwayFromTheEdgeOrUpwardsDoesNotPop)
{
    navigation->pushViewController(second, false);
    settle();
    // The first drag moves far enough but starts 100 points in; the second starts at the edge but
    // goes 300 points up and only 5 across.
    UITouchSynthesis::drag(CGPointMake(100, 400), CGPointMake(350, 400), 0.3);
    UITouchSynthesis::drag(CGPointMake(5, 600), CGPointMake(10, 300), 0.3);
    advance(1);
    EXPECT_EQ(navigation->topViewController(), second);
}

} // namespace
