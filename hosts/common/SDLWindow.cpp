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
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// With TAVIK_FRAME_STATS set, one line every five seconds: how many frames were presented.
class PresentCounter {
public:
    PresentCounter()
        : m_on(std::getenv("TAVIK_FRAME_STATS") != nullptr)
        , m_since(std::chrono::steady_clock::now())
    {
    }

    void presented()
    {
        if (!m_on)
            return;
        ++m_frames;
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - m_since).count();
        if (seconds >= 5) {
            std::fprintf(stderr, "tavik-sim: presented %d frames in %.1f s (%.1f per second)\n", m_frames, seconds, m_frames / seconds);
            m_frames = 0;
            m_since = now;
        }
    }

private:
    bool m_on;
    int m_frames = 0;
    std::chrono::steady_clock::time_point m_since;
};

// The window's pixels. Where SDL gives the window a surface of its own, damaged rectangles are
// converted into it and only they are sent to the display: no texture, no GPU emulation (on a
// machine without one, SDL's OpenGL renderer runs in software and costs more than the frame:
// under Xvfb with a live preview the app took 2.5 times the CPU). Otherwise, or when asked, a
// streaming texture updated in the damaged rectangles is drawn by a renderer.
class WindowPixels {
public:
    WindowPixels(SDL_Window* window, int width, int height)
        : m_window(window)
    {
        const char* wanted = std::getenv("TAVIK_WINDOW_RENDERER");
        if (!wanted || std::string(wanted) == "surface") {
            // The display's own framebuffer (shared memory on X11), not one SDL emulates with a
            // renderer.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            m_surface = SDL_GetWindowSurface(window);
        }
        if (m_surface)
            return;
        m_renderer = SDL_CreateRenderer(window, -1, wanted && std::string(wanted) == "software" ? SDL_RENDERER_SOFTWARE : 0);
        if (m_renderer)
            m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    ~WindowPixels()
    {
        if (m_texture)
            SDL_DestroyTexture(m_texture);
        if (m_renderer)
            SDL_DestroyRenderer(m_renderer);
    }
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

    bool ready() const { return m_surface || m_texture; }

    // Shows the frame's damaged rectangles (R, G, B, A bytes, premultiplied: the frame is
    // opaque where the screen is).
    void present(const CARetainedFrame& frame, const std::vector<CARetainedFrame::PixelRect>& damage)
    {
        if (m_surface) {
            // A resize or an expose may have replaced the window's surface.
            m_surface = SDL_GetWindowSurface(m_window);
            if (!m_surface)
                return;
            m_rects.clear();
            for (const auto& r : damage) {
                SDL_Rect rect { r.x, r.y, std::min(r.width, m_surface->w - r.x), std::min(r.height, m_surface->h - r.y) };
                if (rect.w <= 0 || rect.h <= 0)
                    continue;
                const std::uint8_t* first = frame.pixels() + std::size_t(r.y) * frame.bytesPerRow() + 4 * std::size_t(r.x);
                auto* target = static_cast<std::uint8_t*>(m_surface->pixels) + std::size_t(rect.y) * std::size_t(m_surface->pitch)
                    + std::size_t(rect.x) * m_surface->format->BytesPerPixel;
                SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_ABGR8888, first, int(frame.bytesPerRow()), m_surface->format->format,
                    target, m_surface->pitch);
                m_rects.push_back(rect);
            }
            if (!m_rects.empty())
                SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), int(m_rects.size()));
            return;
        }
        for (const auto& r : damage) {
            SDL_Rect rect { r.x, r.y, r.width, r.height };
            const std::uint8_t* first = frame.pixels() + std::size_t(r.y) * frame.bytesPerRow() + 4 * std::size_t(r.x);
            SDL_UpdateTexture(m_texture, &rect, first, static_cast<int>(frame.bytesPerRow()));
        }
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    }

private:
    SDL_Window* m_window;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::vector<SDL_Rect> m_rects;
};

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
    auto pixels = window ? std::make_unique<WindowPixels>(window, width, height) : nullptr;
    if (!window || !pixels->ready()) {
        std::fprintf(stderr, "tavik-sim: cannot open the window: %s\n", SDL_GetError());
        pixels.reset();
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    AudioDevice::setOutput(std::make_unique<SDLAudioOutput>());
    // The tree is drawn at the window's own pixel size into a frame kept between presents;
    // only what changed is drawn again and shown.
    CARetainedFrame frame;
    PresentCounter counter;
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
            if (!damage.empty() && frame.width() == std::size_t(width) && frame.height() == std::size_t(height)) {
                pixels->present(frame, damage);
                counter.presented();
            }
        }
    }
    UIFrameLoop::removeDisplaySink(sink);
    MainLoop::shared().setWakeHandler(nullptr);
    if (driver && input.requestedApp())
        (void)driver->writeLine("open " + *input.requestedApp());
    SDL_StopTextInput();
    AudioDevice::setOutput(nullptr);
    pixels.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
