#pragma once
// Fingers on the key window, made from the simulator's commands (scripted, on the manual clock)
// or from the SDL window's mouse (live, on the real clock). Points are window points.
//
// A touch sequence is down -> move... -> up (or cancel), each step one UIEvent holding every
// finger of the sequence, sent through UIWindow::sendEvent, stamped with Clock::now().
//
// Scripted gestures move the clock themselves in steps of 1/60 s (a gesture of S seconds is
// max(1, round(60 S)) steps), so timers (long press, tap timeouts) fire between events as they
// would on the phone:
//   tap X Y COUNT     COUNT touch-downs 0.1 s apart, each lifted after 0.05 s (a double tap
//                     stays inside the 0.35 s / 10 point window the dispatcher counts in)
//   press X Y S       down, hold for S, lift
//   drag A B S        down at A, straight to B over S, lift at B
//   pinch C SCALE S   two fingers 100 points apart, horizontal, centred on C, spread to
//                     100 * SCALE points apart over S
//   rotate C RAD S    two fingers 100 points apart, centred on C, turned by RAD (positive is
//                     clockwise on screen, y down) over S
//
// Main thread only.
#include <CoreGraphics/CGGeometry.h>
#include <ObjC/Ref.h>

#include <vector>

class UITouch;
class UIWindow;

class TouchSynthesizer {
public:
    explicit TouchSynthesizer(Weak<UIWindow> window) : m_window(std::move(window)) { }

    // --- Live ---
    // Starts a sequence (a sequence still open is cancelled first).
    void down(const std::vector<CGPoint>& fingers);
    // Moves the fingers of the open sequence (as many points as fingers; extra ones ignored).
    void move(const std::vector<CGPoint>& fingers);
    void up();
    void cancel();
    bool isTouching() const { return !m_touches.empty(); }

    // --- Scripted (manual clock) ---
    void tap(CGPoint point, int count);
    void press(CGPoint point, double seconds);
    void drag(CGPoint from, CGPoint to, double seconds);
    void pinch(CGPoint centre, double scale, double seconds);
    void rotate(CGPoint centre, double radians, double seconds);

    static constexpr double stepSeconds = 1.0 / 60;

private:
    void send(int phase);
    void endSequence(int phase);
    // Moves through `steps` intermediate positions, advancing the clock one step before each.
    void animate(int steps, const std::vector<CGPoint>& from, const std::vector<CGPoint>& to, bool rotating,
        CGPoint centre, double radians);

    Weak<UIWindow> m_window;
    std::vector<Ref<UITouch>> m_touches;
};
