/*
 * Lays out, draws and presents the visible windows just before the main loop goes to sleep. Layer
 * changes only raise a flag, so many changes in one turn cost a single frame; runFrame takes the
 * flag and calls the display sinks. A running animation presents frames without the flag.
 */
#include <UIKit/UIFrameLoop.h>

#include <Dispatch/MainLoop.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CALayerChanges.h>
#include <QuartzCore/CARenderer.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIWindow.h>

#include <atomic>
#include <map>

namespace {

struct FrameLoopState {
    bool installed = false;
    // Starts true so that the first frame does a full layout.
    std::atomic<bool> needsFrame { true };
    bool running = false;
    UIFrameLoop::SinkID nextSink = 1;
    std::map<UIFrameLoop::SinkID, UIFrameLoop::DisplaySink> sinks;
    std::uint64_t presented = 0;
};

FrameLoopState& state()
{
    static FrameLoopState s;
    return s;
}

bool treeIsAnimating(const CALayer& layer)
{
    if (layer.hasAnimations())
        return true;
    for (auto& sublayer : layer.sublayers()) {
        if (treeIsAnimating(*sublayer))
            return true;
    }
    return false;
}

} // namespace

namespace UIFrameLoop {

SinkID addDisplaySink(DisplaySink sink)
{
    install();
    SinkID id = state().nextSink++;
    state().sinks[id] = std::move(sink);
    state().needsFrame = true;
    return id;
}

void removeDisplaySink(SinkID id)
{
    state().sinks.erase(id);
}

void setNeedsFrame()
{
    state().needsFrame.store(true, std::memory_order_relaxed);
}

bool runFrame()
{
    FrameLoopState& s = state();
    // Layout or a sink may run the main loop again, which would call back into this function; the
    // nested call does nothing.
    if (s.running)
        return false;
    s.running = true;
    std::vector<Ref<UIWindow>> windows;
    for (auto& window : UIApplication::sharedApplication()->windows()) {
        if (!window->isHidden())
            windows.push_back(window);
    }
    // Cleared before layout, so a change made during layout or drawing raises it again and gets
    // the next frame instead of being lost. It is consumed even with no sinks, which is why
    // addDisplaySink raises it for the newcomer.
    bool dirty = s.needsFrame.exchange(false);
    if (dirty) {
        for (auto& window : windows) {
            window->layoutIfNeeded();
            window->layer()->displayTreeIfNeeded();
        }
    }
    bool presented = false;
    if (!s.sinks.empty()) {
        bool animating = false;
        for (auto& window : windows)
            animating = animating || treeIsAnimating(*window->layer());
        if (dirty || animating) {
            // Iterating a copy lets a sink add or remove sinks; one removed midway is still called
            // for the rest of this frame.
            auto sinks = s.sinks;
            for (auto& window : windows) {
                for (auto& [id, sink] : sinks)
                    sink(*window);
            }
            ++s.presented;
            presented = true;
        }
    }
    s.running = false;
    return presented;
}

void install()
{
    FrameLoopState& s = state();
    // A second pass would register another observer and run the frame twice per turn.
    if (s.installed)
        return;
    s.installed = true;
    // Every visible change of any layer reaches the frame loop through this one listener.
    CALayerChanges::setListener([] { setNeedsFrame(); });
    MainLoop::shared().addBeforeWaitingObserver([] { runFrame(); });
}

std::uint64_t presentedFrameCount()
{
    return state().presented;
}

} // namespace UIFrameLoop

Ref<CGImage> UIWindowRenderImage(UIWindow& window, double scale)
{
    if (scale <= 0)
        scale = window.screen()->scale();
    // Does its own layout and drawing, so the image is current even if no frame has run.
    window.layoutIfNeeded();
    window.layer()->displayTreeIfNeeded();
    // The window's own position and transform do not apply: it is the screen.
    return CARenderer::shared().renderImage(*window.layer(), window.bounds().size, scale);
}
