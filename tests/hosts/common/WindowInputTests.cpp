// The device window's hands and keys, fed SDL events as the window loop gets them.
#include <common/HostApp.h>
#include <common/WindowInput.h>

#include <Dispatch/Testing.h>
#include <Foundation/Log.h>
#include <UIKit/UIEvent.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITouch.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Remembers where the fingers of every touch event were, in window points.
class FingerView : public UIView {
public:
    OBJC_CLASS(FingerView, UIView)
    using UIView::UIView;
    // Only touches that begin or move are recorded. A press, one move and a release therefore
    // leave two events, the counts expected below.
    void touchesBegan(const UITouchSet&, const Ref<UIEvent>& event) override { record(event); }
    void touchesMoved(const UITouchSet&, const Ref<UIEvent>& event) override { record(event); }
    std::vector<std::vector<CGPoint>> events;

private:
    void record(const Ref<UIEvent>& event)
    {
        std::vector<CGPoint> fingers;
        // A null view asks for the location in window coordinates.
        for (const auto& touch : event->allTouches())
            fingers.push_back(touch->locationInView(nullptr));
        events.push_back(fingers);
    }
};

class PhotosLikeApp : public HostApp {
public:
    // The catalogue must know "photos", since the result of find is dereferenced unchecked. It
    // also makes Photos the current app in the key tests.
    PhotosLikeApp() : HostApp(*AppCatalogue::find("photos")) { }
    Ref<UIWindow> buildInterface() override { return nullptr; }
};

// The order of the members matters: the context is built from the app, the window and the log
// capture, and the input from the context, so each must be declared after what it uses.
struct WindowInputTests : testing::Test {
    PhotosLikeApp app;
    Log::Capture printed;
    Ref<UIWindow> window = make<UIWindow>();
    Ref<FingerView> fingers;
    HostContext context { app, window, TouchSynthesizer(window), printed };
    WindowInput input { context, 2 }; // two window pixels a point

    void SetUp() override
    {
        auto root = make<UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Covers the whole window, so a touch that gets through lands on it wherever it falls.
        fingers = make<FingerView>(window->bounds());
        root->view()->addSubview(fingers);
        Dispatch::runUntilIdle();
    }
    // SDL keeps the modifier state for the whole process; a Ctrl or Shift left set would turn the
    // next test's single finger into two.
    void TearDown() override { SDL_SetModState(KMOD_NONE); }

    // Passes on what the input handler returns: false means the window should end, either to quit
    // or to change to another app.
    bool key(SDL_Keycode symbol)
    {
        SDL_Event event {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = symbol;
        return input.handle(event);
    }
    void mouse(Uint32 type, int x, int y)
    {
        SDL_Event event {};
        event.type = type;
        // Motion and button events keep their coordinates in different members of the SDL union,
        // so the type decides which to fill.
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        input.handle(event);
    }
    // The help is recognised by its title, sought exactly three levels down: overlay, box, label.
    // Another nesting would make this return false.
    bool showsHelp() const
    {
        for (const auto& overlay : window->subviews())
            for (const auto& box : overlay->subviews())
                for (const auto& line : box->subviews())
                    if (auto label = cast<UILabel>(line); label && label->text() == "Keys of the device window")
                        return true;
        return false;
    }
    static double distance(CGPoint a, CGPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }
    // Because y points down, a growing angle is a clockwise turn on screen.
    static double angle(const std::vector<CGPoint>& two) { return std::atan2(two[1].y - two[0].y, two[1].x - two[0].x); }
};

TEST_F(WindowInputTests, TheMouseIsOneFingerAndAModifierMakesTwoAboutThePressPoint)
{
    mouse(SDL_MOUSEBUTTONDOWN, 200, 400);
    mouse(SDL_MOUSEMOTION, 220, 400);
    mouse(SDL_MOUSEBUTTONUP, 220, 400);
    ASSERT_EQ(fingers->events.size(), 2u);
    ASSERT_EQ(fingers->events[0].size(), 1u);
    // Pixels are halved into points: (200, 400) becomes (100, 200), and the move to 220 gives 110.
    EXPECT_EQ(fingers->events[0][0], CGPointMake(100, 200));
    EXPECT_EQ(fingers->events[1][0], CGPointMake(110, 200));

    // Ctrl: a pinch, spreading as the mouse goes up.
    fingers->events.clear();
    // Set before the press, so the gesture begins with two fingers.
    SDL_SetModState(KMOD_LCTRL);
    mouse(SDL_MOUSEBUTTONDOWN, 200, 400);
    mouse(SDL_MOUSEMOTION, 200, 100);
    mouse(SDL_MOUSEBUTTONUP, 200, 100);
    ASSERT_EQ(fingers->events.size(), 2u);
    ASSERT_EQ(fingers->events[0].size(), 2u);
    const auto& start = fingers->events[0];
    const auto& spread = fingers->events[1];
    // The press point stays the midpoint of the two fingers, which start 100 points apart.
    EXPECT_EQ(CGPointMake((start[0].x + start[1].x) / 2, (start[0].y + start[1].y) / 2), CGPointMake(100, 200));
    EXPECT_NEAR(distance(start[0], start[1]), 100, 1e-9);
    // The mouse rose 300 pixels, or 150 points, so the distance grows from 100 to about 271.8.
    EXPECT_NEAR(distance(spread[0], spread[1]), 100 * std::exp(1.0), 1e-6) << "150 points up spreads them e times";

    // Shift: a rotation, clockwise (y down) as the mouse goes right.
    fingers->events.clear();
    SDL_SetModState(KMOD_LSHIFT);
    mouse(SDL_MOUSEBUTTONDOWN, 200, 400);
    mouse(SDL_MOUSEMOTION, 300, 400);
    mouse(SDL_MOUSEBUTTONUP, 300, 400);
    ASSERT_EQ(fingers->events.size(), 2u);
    ASSERT_EQ(fingers->events[1].size(), 2u);
    EXPECT_NEAR(angle(fingers->events[1]) - angle(fingers->events[0]), 0.5, 1e-9) << "50 points right turns half a radian";
    // A rotation leaves the distance between the fingers as it was.
    EXPECT_NEAR(distance(fingers->events[1][0], fingers->events[1][1]), 100, 1e-9);
}

TEST_F(WindowInputTests, HelpIsDrawnInTheWindowAndAClickOnlyClosesIt)
{
    EXPECT_TRUE(key(SDLK_F1));
    EXPECT_TRUE(showsHelp());
    // Both the press and the release are kept from the app; a release passed on alone would belong
    // to no touch.
    mouse(SDL_MOUSEBUTTONDOWN, 200, 400);
    mouse(SDL_MOUSEBUTTONUP, 200, 400);
    EXPECT_FALSE(showsHelp());
    EXPECT_TRUE(fingers->events.empty()) << "the click closing the help reached the app";

    EXPECT_TRUE(key(SDLK_F1));
    EXPECT_TRUE(key(SDLK_ESCAPE)) << "Esc closes the help first";
    EXPECT_FALSE(showsHelp());
    EXPECT_FALSE(key(SDLK_ESCAPE)) << "then it quits";
}

TEST_F(WindowInputTests, KeysSwitchBetweenTheApps)
{
    EXPECT_TRUE(key(SDLK_F4)) << "Photos is on screen already";
    // The key is handled but asks for nothing, so the window stays open.
    EXPECT_FALSE(input.requestedApp());
    struct Row {
        SDL_Keycode key;
        const char* app;
    } rows[] = { { SDLK_F5, "settings" }, { SDLK_F3, "springboard" }, { SDLK_HOME, "springboard" } };
    // The same input object serves all the rows, so each request must replace the one before it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.app);
        EXPECT_FALSE(key(row.key)) << "the window ends for the other app";
        EXPECT_EQ(input.requestedApp(), std::optional<std::string>(row.app));
    }
}

} // namespace
