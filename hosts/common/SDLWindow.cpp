#include "SDLWindow.h"

#include "ControlChannel.h"
#include "HostApp.h"
#include "SDLAudioOutput.h"
#include "WindowInput.h"

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Foundation/Log.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UIScreen.h>
#include <QuartzCore/CARetainedFrame.h>
#include <UIKit/UIWindow.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// An SDL event that only ends the event wait: work was posted to the main loop from another
// thread (a capture or library callback).
std::atomic<Uint32> wakeEventType { 0 };

void wakeEventWait()
{
    static std::atomic<bool> pending { false };
    if (pending.exchange(true))
        return; // one wake-up in the queue is enough
    SDL_Event event {};
    event.type = wakeEventType.load();
    SDL_PushEvent(&event);
    pending.store(false);
}

// How long the event wait may sleep: until the next main-loop timer, or the next frame when one
// is waiting to be presented; forever (-1) when nothing is due, so an idle window costs nothing.
int waitMilliseconds(bool framePending, double nextPresent)
{
    if (!MainLoop::shared().isIdle())
        return 0;
    double until = INFINITY;
    if (framePending)
        until = nextPresent;
    if (double deadline = MainLoop::shared().nextDeadline(); deadline >= 0)
        until = std::min(until, deadline);
    if (!std::isfinite(until))
        return -1;
    double ms = std::ceil((until - Clock::now()) * 1000);
    return static_cast<int>(std::clamp(ms, 0.0, double(INT_MAX)));
}

} // namespace

bool sdlVideoAvailable(std::string* reason)
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        if (reason)
            *reason = "no display ($DISPLAY and $WAYLAND_DISPLAY are unset)";
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (reason)
            *reason = std::string("SDL video init failed: ") + SDL_GetError();
        return false;
    }
    SDL_Quit();
    return true;
}

int runSDLWindow(HostContext& context, ControlChannel* driver)
{
    if (!context.window) {
        std::fprintf(stderr, "tavik-sim: %s has no window to show\n", context.app.identity().name.c_str());
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tavik-sim: SDL video init failed: %s\n", SDL_GetError());
        return 1;
    }
    const auto& profile = UIDeviceProfile::current();
    const double scale = profile.scale;
    CGSize points = profile.screenSize;

    // Fit the desktop: at most the profile's scale, less when the screen is smaller.
    double pointsToPixels = scale;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        pointsToPixels = std::min({ scale, 0.95 * usable.w / points.width, 0.92 * usable.h / points.height });
    pointsToPixels = std::max(pointsToPixels, 0.25);
    // The same rounding as the retained frame's, so that its pixels map one to one.
    int width = static_cast<int>(std::ceil(points.width * pointsToPixels - 1e-9));
    int height = static_cast<int>(std::ceil(points.height * pointsToPixels - 1e-9));

    std::string title = "Tavik - " + context.app.identity().name + " (" + profile.name + ") - F1: keys";
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!window || !renderer) {
        std::fprintf(stderr, "tavik-sim: cannot open the window: %s\n", SDL_GetError());
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    AudioDevice::setOutput(std::make_unique<SDLAudioOutput>());
    // The tree is drawn at the window's own pixel size into a frame kept between presents;
    // only what changed is drawn again and uploaded.
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    CARetainedFrame frame;
    SDL_DisplayMode mode;
    const int rate = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    const double frameInterval = 1.0 / rate;
    double nextPresent = 0;
    wakeEventType.store(SDL_RegisterEvents(1));
    MainLoop::shared().setWakeHandler(wakeEventWait);

    bool dirty = true;
    UIWindow* key = context.window.get();
    auto sink = UIFrameLoop::addDisplaySink([&](UIWindow& presented) {
        if (&presented == key)
            dirty = true;
    });
    SDL_StartTextInput();

    WindowInput input(context, pointsToPixels);
    bool running = true;
    while (running) {
        SDL_Event event;
        int timeout = waitMilliseconds(dirty, nextPresent);
        // The driver's end of the control channel is looked at between waits: a few cheap
        // wake-ups a second while idle notice it going away.
        if (driver && (timeout < 0 || timeout > 250))
            timeout = 250;
        if (timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout)) {
            do {
                running = input.handle(event);
            } while (running && SDL_PollEvent(&event));
        }
        // The simulator went away: nobody is left to show this to.
        if (driver && driver->peerClosed())
            running = false;
        MainLoop::shared().runOnce(false);
        if (dirty && Clock::now() >= nextPresent) {
            // At most one present per display refresh, however often the tree changes.
            dirty = false;
            nextPresent = Clock::now() + frameInterval;
            key->layoutIfNeeded();
            key->layer()->displayTreeIfNeeded();
            const auto& damage = frame.update(*key->layer(), key->bounds().size, pointsToPixels);
            if (!damage.empty() && texture && frame.width() == std::size_t(width) && frame.height() == std::size_t(height)) {
                for (const auto& r : damage) {
                    SDL_Rect rect { r.x, r.y, r.width, r.height };
                    const std::uint8_t* first = frame.pixels() + std::size_t(r.y) * frame.bytesPerRow() + 4 * std::size_t(r.x);
                    SDL_UpdateTexture(texture, &rect, first, static_cast<int>(frame.bytesPerRow()));
                }
                SDL_RenderClear(renderer);
                SDL_RenderCopy(renderer, texture, nullptr, nullptr);
                SDL_RenderPresent(renderer);
            }
        }
    }
    UIFrameLoop::removeDisplaySink(sink);
    MainLoop::shared().setWakeHandler(nullptr);
    if (driver && input.requestedApp())
        (void)driver->writeLine("open " + *input.requestedApp());
    SDL_StopTextInput();
    if (texture)
        SDL_DestroyTexture(texture);
    AudioDevice::setOutput(nullptr);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
