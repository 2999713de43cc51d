#pragma once
// A window presented as the simulator's window presents it: whenever the tree asks for a frame,
// it is drawn into a retained frame at the window's own pixel size - at most once per display
// refresh (60 Hz) - while the main loop runs in between. For benchmarks that must see what a
// user would see on screen, not only what the layers hold.
//
// Main thread only.
#include <Dispatch/MainLoop.h>
#include <QuartzCore/CARetainedFrame.h>
#include <UIKit/UIFrameLoop.h>

class UIWindow;

namespace bench {

class WindowPresenter {
public:
    // The window's scale on a 1920 x 1080 desktop: the simulator fits the window to 92 % of the
    // desktop's height (never above the device's own scale).
    static double desktopScale(const UIWindow& window);

    WindowPresenter(UIWindow& window, double scale);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // One pass of the window's loop: the main loop runs once, waiting for work (or the next
    // refresh, when a frame is waiting for it); then a frame is presented if one is due. True
    // when one was.
    bool iterate();
    // Presents now if the tree asked for a frame and the refresh allows one.
    bool presentIfDue();
    // Iterates until `seconds` of the process clock have passed.
    void runFor(double seconds);

    std::uint64_t presentedFrames() const { return m_presented; }

private:
    UIWindow& m_window;
    double m_scale;
    UIFrameLoop::SinkID m_sink;
    CARetainedFrame m_frame;
    bool m_dirty = true;
    double m_nextPresent = 0;
    MainLoop::TimerID m_wake = 0;
    std::uint64_t m_presented = 0;
};

} // namespace bench
