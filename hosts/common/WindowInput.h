#pragma once
// Hands and keys of the device window (the table of keys is WindowKeys.h):
//  - the left mouse button is one finger on the screen;
//  - Ctrl + drag is a two-finger pinch about the press point: the fingers start 100 points
//    apart, horizontally, and dragging up spreads them (down closes them);
//  - Shift (or Alt) + drag is a two-finger rotation about the press point: dragging right
//    turns clockwise;
//  - typed text, Return and Backspace go to the first responder (KeyboardInput.h);
//  - F1 shows or hides the help overlay (a click or Esc also closes it), F2 switches light
//    and dark, F3 or Home opens the home screen, F4 Photos, F5 Settings (the window then
//    ends and the simulator opens that app), Esc quits.
//
// Main thread only.
#include <CoreGraphics/CGGeometry.h>
#include <ObjC/Ref.h>

#include <optional>
#include <string>

union SDL_Event;
struct HostContext;
class UIView;

class WindowInput {
public:
    // `pointsToPixels`: window pixels per screen point.
    WindowInput(HostContext& context, double pointsToPixels);

    // False when the event ends the window (quit, or another app asked for).
    bool handle(const SDL_Event& event);
    // The app to open once the window ended ("springboard", "photos", "settings"), if any.
    const std::optional<std::string>& requestedApp() const { return m_requestedApp; }
    bool isHelpShown() const { return m_help != nullptr; }

private:
    enum class Gesture { none, finger, pinch, rotate };

    bool key(int symbol);
    void mouseDown(int x, int y, bool pinch, bool rotate);
    void mouseMoved(int x, int y);
    void mouseUp();
    void toggleHelp();
    bool open(const std::string& app);
    CGPoint toPoints(int x, int y) const;

    HostContext& m_context;
    double m_pointsToPixels;
    Gesture m_gesture = Gesture::none;
    CGPoint m_start {};
    Ref<UIView> m_help;
    std::optional<std::string> m_requestedApp;
};
