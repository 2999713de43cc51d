#include "SDLWindow.h"

#include "ControlChannel.h"
#include "HostApp.h"
#include "WindowInput.h"

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Foundation/Log.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>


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
    int width = static_cast<int>(std::lround(points.width * pointsToPixels));
    int height = static_cast<int>(std::lround(points.height * pointsToPixels));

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
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;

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
        // Wake at least every frame so timers and animations run on time.
        if (SDL_WaitEventTimeout(&event, 8)) {
            do {
                running = input.handle(event);
            } while (running && SDL_PollEvent(&event));
        }
        // The simulator went away: nobody is left to show this to.
        if (driver && driver->peerClosed())
            running = false;
        MainLoop::shared().runOnce(false);
        if (dirty) {
            dirty = false;
            auto image = UIWindowRenderImage(*key, scale);
            int w = image ? static_cast<int>(image->width()) : 0, h = image ? static_cast<int>(image->height()) : 0;
            if (image && (!texture || w != textureWidth || h != textureHeight)) {
                if (texture)
                    SDL_DestroyTexture(texture);
                // Bytes R, G, B, A in memory, as CGImage keeps them.
                texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
                textureWidth = w;
                textureHeight = h;
            }
            if (image && texture) {
                SDL_UpdateTexture(texture, nullptr, image->pixels()->data(), static_cast<int>(image->bytesPerRow()));
                SDL_RenderClear(renderer);
                SDL_RenderCopy(renderer, texture, nullptr, nullptr);
                SDL_RenderPresent(renderer);
            }
        }
    }
    UIFrameLoop::removeDisplaySink(sink);
    if (driver && input.requestedApp())
        (void)driver->writeLine("open " + *input.requestedApp());
    SDL_StopTextInput();
    if (texture)
        SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
