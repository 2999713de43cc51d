/*
 * Display requests for the window set a dirty flag, and iterate() alternates one main loop pass
 * with a draw once the flag is set and the refresh interval has passed.
 */
#include <Support/WindowPresenter.h>

#include <Dispatch/Clock.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace bench {

namespace {
constexpr double refreshInterval = 1.0 / 60;
}

double WindowPresenter::desktopScale(const UIWindow& window)
{
    // For a window 844 points high, 0.92 * 1080 / 844 is about 1.18.
    return std::min(UIScreen::mainScreen()->scale(), 0.92 * 1080 / window.bounds().size.height);
}

WindowPresenter::WindowPresenter(UIWindow& window, double scale)
    : m_window(window)
    , m_scale(scale)
    , m_sink(UIFrameLoop::addDisplaySink([this](UIWindow& presented) {
        if (&presented == &m_window)
            m_dirty = true;
    }))
{
}

WindowPresenter::~WindowPresenter()
{
    UIFrameLoop::removeDisplaySink(m_sink);
    if (m_wake)
        MainLoop::shared().cancel(m_wake);
}

bool WindowPresenter::iterate()
{
    const bool waiting = m_dirty && Clock::now() < m_nextPresent;
    // One timer at a time: m_wake stays non-zero until it fires, so repeated passes add no more.
    if (waiting && !m_wake)
        m_wake = MainLoop::shared().schedule(m_nextPresent, [this] { m_wake = 0; });
    // Blocks unless a frame is due now, as the timer above ends the wait for the next refresh.
    MainLoop::shared().runOnce(!m_dirty || waiting);
    return presentIfDue();
}

bool WindowPresenter::presentIfDue()
{
    if (!m_dirty || Clock::now() < m_nextPresent)
        return false;
    // Cleared before layout and drawing, so a request made during them stays set for the next
    // frame.
    m_dirty = false;
    m_nextPresent = Clock::now() + refreshInterval;
    m_window.layoutIfNeeded();
    m_window.layer()->displayTreeIfNeeded();
    m_frame.update(*m_window.layer(), m_window.bounds().size, m_scale);
    ++m_presented;
    return true;
}

void WindowPresenter::runFor(double seconds)
{
    const double until = Clock::now() + seconds;
    // Does nothing but wake a blocked pass at the deadline; an idle loop could otherwise overrun
    // it.
    const auto wake = MainLoop::shared().schedule(until, [] { });
    while (Clock::now() < until)
        iterate();
    MainLoop::shared().cancel(wake);
}

} // namespace bench
