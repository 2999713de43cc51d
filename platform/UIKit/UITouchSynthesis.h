#pragma once
// Synthesised touches for tests and the simulator's tap / press / drag / pinch / rotate
// commands. Points are window points; the window is the key window unless one is given
// (nothing happens without one). Each gesture is a complete touch sequence (down … up) sent
// through UIWindow::sendEvent:, with the process clock driven between its steps
// (Clock::advance, so timers such as a long press's fire on the way, and the main queue drains
// at each stop). Nothing is advanced after the final lift: a single tap that waits for a double
// tap's failure needs the caller to let 0.35 s pass.
//
//  - tap(point, count): `count` taps in a row, each held 0.05 s, 0.1 s apart.
//  - press(point, seconds): down, hold `seconds`, up.
//  - drag(from, to, seconds, steps): down at `from`, `steps` even moves to `to` over `seconds`,
//    up at `to`.
//  - pinch(centre, scale, seconds): two fingers 50 points either side of `centre` (horizontal)
//    spread to 50 × scale, in 10 steps.
//  - rotate(centre, radians, seconds): two fingers 50 points either side of `centre` turned by
//    `radians` (clockwise positive on screen), in 10 steps.
//
// The low-level form (TouchSession) puts fingers down, moves and lifts them one event at a time.
//
// Main thread only.
#include <CoreGraphics/CGGeometry.h>
#include <ObjC/Ref.h>
#include <UIKit/UIResponder.h>

#include <vector>

class UITouch;
class UIWindow;

namespace UITouchSynthesis {

void tap(CGPoint point, int count = 1, UIWindow* window = nullptr);
void press(CGPoint point, double seconds, UIWindow* window = nullptr);
void drag(CGPoint from, CGPoint to, double seconds, int steps = 10, UIWindow* window = nullptr);
void pinch(CGPoint centre, double scale, double seconds, UIWindow* window = nullptr);
void rotate(CGPoint centre, double radians, double seconds, UIWindow* window = nullptr);

// Fingers on one window, each event sent at once at the current clock time.
class TouchSession {
public:
    explicit TouchSession(UIWindow* window = nullptr);
    ~TouchSession(); // lifts the fingers still down (ended)

    // New fingers at these points; returns their indices in fingers().
    std::vector<std::size_t> down(const std::vector<CGPoint>& points);
    std::vector<std::size_t> down(CGPoint point) { return down(std::vector<CGPoint> { point }); }
    // Moves the given fingers (the others are stationary in the event).
    void move(const std::vector<std::size_t>& fingers, const std::vector<CGPoint>& points);
    void up(const std::vector<std::size_t>& fingers);
    void cancel(const std::vector<std::size_t>& fingers);
    // Every finger down.
    void upAll();

    const std::vector<Ref<UITouch>>& fingers() const { return m_fingers; }
    bool hasWindow() const { return m_window != nullptr; }

private:
    void send(const UITouchSet& changed);

    Ref<UIWindow> m_window;
    std::vector<Ref<UITouch>> m_fingers; // index = finger; lifted fingers stay, marked ended
};

} // namespace UITouchSynthesis
