/*
 * Turns SDL events into touches, key presses and app switches for the simulated screen. handle()
 * dispatches each event; the mouse handlers keep one gesture at a time, which mouseDown() starts,
 * mouseMoved() updates from the stored press point and mouseUp() ends. While m_help holds the help
 * overlay, typed text, Return and Backspace are dropped and a left click only closes it. A false
 * result travels from key() or open() through handle() to end the window, with m_requestedApp set
 * only when another app was asked for.
 */
#include "WindowInput.h"

#include "HelpOverlay.h"
#include "HostApp.h"
#include "KeyboardInput.h"

#include <UIKit/UIScreen.h>
#include <UIKit/UIView.h>
#include <UIKit/UIWindow.h>

#include <SDL.h>

#include <cmath>

namespace {

constexpr double halfSpan = 50;         // two fingers start 100 points apart
constexpr double pinchPointsPerE = 150; // dragging this far up spreads the fingers e times
constexpr double rotatePointsPerRadian = 100;

// The fingers sit opposite each other, `half` points from the centre. With y growing downwards, a
// growing angle turns them clockwise; at half 50 and angle 0 they are at (x - 50, y) and (x + 50,
// y).
std::vector<CGPoint> twoFingers(CGPoint centre, double half, double angle)
{
    double dx = half * std::cos(angle), dy = half * std::sin(angle);
    return { { centre.x - dx, centre.y - dy }, { centre.x + dx, centre.y + dy } };
}

} // namespace

// A scale of zero or less becomes 1, so toPoints() never divides by zero.
WindowInput::WindowInput(HostContext& context, double pointsToPixels)
    : m_context(context)
    , m_pointsToPixels(pointsToPixels > 0 ? pointsToPixels : 1)
{
}

CGPoint WindowInput::toPoints(int x, int y) const
{
    return { x / m_pointsToPixels, y / m_pointsToPixels };
}

bool WindowInput::handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_KEYDOWN:
        return key(event.key.keysym.sym);
    case SDL_TEXTINPUT:
        if (!m_help)
            KeyboardInput::type(event.text.text);
        return true;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            if (m_help) {
                toggleHelp(); // the click closes the help and goes no further
                return true;
            }
            // Modifiers count at the press only: letting go of Ctrl during the drag does not
            // change the gesture.
            SDL_Keymod mods = SDL_GetModState();
            mouseDown(event.button.x, event.button.y, mods & KMOD_CTRL, mods & (KMOD_SHIFT | KMOD_ALT));
        }
        return true;
    case SDL_MOUSEMOTION:
        mouseMoved(event.motion.x, event.motion.y);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            mouseUp();
        return true;
    default:
        return true;
    }
}

bool WindowInput::key(int symbol)
{
    switch (symbol) {
    case SDLK_ESCAPE:
        if (m_help) {
            toggleHelp();
            return true;
        }
        return false;
    case SDLK_F1:
        toggleHelp();
        return true;
    case SDLK_F2: {
        auto screen = UIScreen::mainScreen();
        bool dark = screen->deviceUserInterfaceStyle() == UIUserInterfaceStyle::dark;
        screen->setDeviceUserInterfaceStyle(dark ? UIUserInterfaceStyle::light : UIUserInterfaceStyle::dark);
        return true;
    }
    case SDLK_F3:
    case SDLK_HOME:
    case SDLK_AC_HOME:
        return open("springboard");
    case SDLK_F4:
        return open("photos");
    case SDLK_F5:
        return open("settings");
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (!m_help)
            KeyboardInput::press(KeyboardInput::Key::returnKey);
        return true;
    case SDLK_BACKSPACE:
        if (!m_help)
            KeyboardInput::press(KeyboardInput::Key::backspace);
        return true;
    default:
        return true;
    }
}

bool WindowInput::open(const std::string& app)
{
    // The app on screen already stays.
    if (m_context.app.identity().name == app)
        return true;
    m_requestedApp = app;
    return false;
}

void WindowInput::toggleHelp()
{
    if (m_help) {
        m_help->removeFromSuperview();
        m_help = nullptr;
    } else if (m_context.window) {
        // Lifts the fingers of a drag in progress before the overlay appears, so the touch does
        // not carry on beneath it.
        if (m_gesture != Gesture::none)
            mouseUp();
        m_help = HelpOverlay::show(*m_context.window);
    }
}

void WindowInput::mouseDown(int x, int y, bool pinch, bool rotate)
{
    m_start = toPoints(x, y);
    m_gesture = pinch ? Gesture::pinch : rotate ? Gesture::rotate : Gesture::finger;
    if (m_gesture == Gesture::finger)
        m_context.touches.down({ m_start });
    else
        m_context.touches.down(twoFingers(m_start, halfSpan, 0));
}

void WindowInput::mouseMoved(int x, int y)
{
    if (m_gesture == Gesture::none)
        return;
    CGPoint now = toPoints(x, y);
    // Two-finger positions are computed from the press point, not the last move, so errors do not
    // add up. Dragging up 150 points gives a half span of 50 * e, about 136; down 150 gives about
    // 18, and the exponential never reaches zero.
    if (m_gesture == Gesture::finger)
        m_context.touches.move({ now });
    else if (m_gesture == Gesture::pinch)
        m_context.touches.move(twoFingers(m_start, halfSpan * std::exp((m_start.y - now.y) / pinchPointsPerE), 0));
    else
        m_context.touches.move(twoFingers(m_start, halfSpan, (now.x - m_start.x) / rotatePointsPerRadian));
}

void WindowInput::mouseUp()
{
    // The release after the click that closed the help ends here, since that click started no
    // gesture.
    if (m_gesture == Gesture::none)
        return;
    m_context.touches.up();
    m_gesture = Gesture::none;
}
