/*
 * Sends synthesised taps and short drags to tap recognisers and checks which actions reach the
 * fixture's recorder. Time matters as much as place: a test moves the clock on with advance() to
 * separate taps or to let a pending double tap lapse. Where two recognisers compete, one sends
 * "Tap" and the other "gesture:", so the recorded selector names the winner.
 */
#include "InputFixture.h"

#include <UIKit/UITapGestureRecognizer.h>

using namespace InputTesting;
using S = UIGestureRecognizerState;

struct TapGestureTests : InputFixture { };

TEST_F(TapGestureTests, SingleTapRecognisesOnLiftAtTheTouchLocationInTheView)
{
    auto tap = attach<UITapGestureRecognizer>(area);
    UITouchSynthesis::tap({ 120, 300 });
    ASSERT_EQ(recorder->calls.size(), 1u);
    // The recorder notes the state while the action runs. By the time the tap call returns the
    // recogniser is back at possible, as the last check shows.
    EXPECT_EQ(recorder->calls[0].state, S::ended);
    EXPECT_DOUBLE_EQ(recorder->calls[0].location.x, 120);
    EXPECT_DOUBLE_EQ(recorder->calls[0].location.y, 200); // area starts 100 points down
    EXPECT_EQ(tap->state(), S::possible) << "reset once the sequence is over";
}

TEST_F(TapGestureTests, ActionWithoutColonIsSentWithoutArguments)
{
    attach<UITapGestureRecognizer>(area, sel_registerName("Tap"));
    UITouchSynthesis::tap({ 50, 150 });
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].selector, "Tap");
}

TEST_F(TapGestureTests, TapCountsAndTheIntervalBetweenTaps)
{
    struct Case {
        const char* what;
        long tapsRequired;
        int taps;              // taps per burst
        int bursts;            // bursts, one second apart
        std::size_t expected;  // actions
    };
    // In the triple tap case the first two taps complete the double tap and the count starts over,
    // so the third is a first tap that finds no partner: one action in all.
    const Case cases[] = {
        { "a single tap recogniser fires for each tap of a double tap", 1, 2, 1, 2 },
        { "a double tap recogniser fires once for a double tap", 2, 2, 1, 1 },
        { "a double tap recogniser ignores one tap", 2, 1, 1, 0 },
        { "two taps a second apart are not a double tap", 2, 1, 2, 0 },
        { "two taps a second apart are two single taps", 1, 1, 2, 2 },
        { "a triple tap is one double tap plus a lone tap", 2, 3, 1, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->calls.clear();
        auto tap = attach<UITapGestureRecognizer>(area);
        tap->setNumberOfTapsRequired(c.tapsRequired);
        for (int burst = 0; burst < c.bursts; ++burst) {
            if (burst > 0)
                advance(1.0);
            UITouchSynthesis::tap({ 100, 300 }, c.taps);
        }
        // Lets a tap still waiting for its partner run out, so it can't join the first tap of the
        // next case.
        advance(1.0);
        EXPECT_EQ(recorder->calls.size(), c.expected);
        // Each case attaches its own recogniser; one left behind would add its actions to the next
        // case's count.
        area->removeGestureRecognizer(tap);
    }
}

TEST_F(TapGestureTests, TouchTapCountGrowsForQuickTapsInOnePlace)
{
    std::vector<long> counts;
    class CountingView : public UIView {
    public:
        std::vector<long>* counts = nullptr;
        // The count is read as the finger lands, so it already includes the tap that is just
        // beginning.
        void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>&) override { counts->push_back(touches[0]->tapCount()); }
    };
    auto view = make<CountingView>();
    view->setFrame(CGRectMake(0, 0, 100, 100));
    view->counts = &counts;
    area->addSubview(view);
    UITouchSynthesis::tap({ 50, 150 }, 3);
    // A second's pause ends the series, so the last tap counts as 1 again rather than 4.
    advance(1.0);
    UITouchSynthesis::tap({ 50, 150 });
    EXPECT_EQ(counts, (std::vector<long> { 1, 2, 3, 1 }));
}

TEST_F(TapGestureTests, MovingBeyondTheSlopIsNoTap)
{
    attach<UITapGestureRecognizer>(area);
    // 15 points is too far and 6 is allowed, so the slop's limit lies between the two.
    UITouchSynthesis::drag({ 100, 300 }, { 100, 315 }, 0.1, 3);
    EXPECT_TRUE(recorder->calls.empty());
    UITouchSynthesis::drag({ 100, 300 }, { 106, 300 }, 0.1, 3);
    EXPECT_EQ(recorder->calls.size(), 1u) << "6 points is within the slop";
}

TEST_F(TapGestureTests, SingleTapWaitsForTheDoubleTapToFail)
{
    auto single = attach<UITapGestureRecognizer>(area, sel_registerName("Tap"));
    auto doubleTap = attach<UITapGestureRecognizer>(area);
    doubleTap->setNumberOfTapsRequired(2);
    // Must be set before the first touch. From then on a lifted single tap is held until the
    // double tap has either failed or recognised.
    single->requireGestureRecognizerToFail(doubleTap);

    UITouchSynthesis::tap({ 100, 300 });
    EXPECT_TRUE(recorder->calls.empty()) << "held while the double tap may still come";
    advance(0.2);
    EXPECT_TRUE(recorder->calls.empty());
    // Half a second after the lift in total. The single tap was still held at 0.2 seconds, so the
    // wait for a second tap ends between those two times.
    advance(0.3);
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].selector, "Tap");

    recorder->calls.clear();
    UITouchSynthesis::tap({ 100, 300 }, 2);
    advance(1.0);
    ASSERT_EQ(recorder->calls.size(), 1u) << "the double tap wins and the single tap fails";
    EXPECT_EQ(recorder->calls[0].selector, "gesture:");
}

TEST_F(TapGestureTests, AncestorTapFiresOverAPlainSubview)
{
    auto child = make<UIView>(CGRectMake(0, 0, 100, 100));
    area->addSubview(child);
    attach<UITapGestureRecognizer>(area);
    // The child is what gets hit, but it is no control and has no recogniser of its own, so the
    // area's tap has nothing to yield to.
    UITouchSynthesis::tap({ 50, 150 });
    EXPECT_EQ(recorder->calls.size(), 1u);
}
