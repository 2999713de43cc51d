// Alerts: their buttons as views, taps through the touch path, choosing by title.
#include "../UIKitFixture.h"

#include <UIKit/UIAlertController.h>
#include <UIKit/UIAlertControllerView.h>
#include <UIKit/UIKitAutomation.h>
#include <UIKit/UITouchSynthesis.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using UIKitTesting::UIKitFixture;

// Every action that present() adds shares one kind of handler, which appends to calls, so a test
// can check which handler ran, how many times and in what state. The handlers hold a plain pointer
// to the fixture and must not run after the test has ended.
struct AlertTest : UIKitFixture {
    // What the handlers saw, in order: the action's title, and whether the alert was still
    // presented at that moment.
    struct Call {
        std::string title;
        bool alertStillPresented;
    };
    std::vector<Call> calls;

    // The lambda looks at root when it runs, not when it is made, so a false alertStillPresented
    // shows that the dismissal finished before the handler was called. A null action is recorded
    // as "<null>" rather than dereferenced.
    UIAlertAction::Handler recordingHandler()
    {
        return [this](const Ref<UIAlertAction>& action) {
            calls.push_back({ action ? action->title() : "<null>", root->presentedViewController() != nullptr });
        };
    }

    // Adds the actions in the order given, presents with animation and moves the clock on 0.4 s
    // before returning, so callers tap and measure after that time. The alert can end up with
    // fewer actions than the list, because a second cancel is refused.
    Ref<UIAlertController> present(UIAlertControllerStyle style, std::vector<std::pair<std::string, UIAlertActionStyle>> actions)
    {
        auto alert = UIAlertController::alertControllerWithTitle("AVCam", "Unable to capture media", style);
        for (auto& [title, actionStyle] : actions)
            alert->addAction(UIAlertAction::actionWithTitle(title, actionStyle, recordingHandler()));
        root->presentViewController(alert, true);
        advance(0.4);
        return alert;
    }

    static CGPoint centreInWindow(const UIView& view)
    {
        // A null target view means window coordinates, the space in which the synthesised taps are
        // given.
        return view.convertPointToView({ CGRectGetMidX(view.bounds()), CGRectGetMidY(view.bounds()) }, nullptr);
    }

    // Reads the titles from the button views in their display order, which can differ from the
    // order of actions().
    static std::vector<std::string> shownTitles(const UIAlertController& alert)
    {
        std::vector<std::string> titles;
        for (auto& button : alert.alertView()->buttons())
            titles.push_back(button->titleLabel()->text());
        return titles;
    }
};

TEST_F(AlertTest, ShowsTitleMessageAndButtonsAsViewsWithCancelWhereTheDevicePutsIt)
{
    // Added default first: side by side, cancel still goes on the left.
    auto alert = present(UIAlertControllerStyle::alert,
        { { "Settings", UIAlertActionStyle::defaultStyle }, { "OK", UIAlertActionStyle::cancel } });
    ASSERT_EQ(root->presentedViewController(), alert);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Settings") << "actions() keeps the order added";
    EXPECT_EQ(alert->actions()[1]->title(), "OK");

    auto view = alert->alertView();
    // An assertion rather than an expectation, because every check below goes through view.
    ASSERT_TRUE(view && view->windowPointer() == window.get());
    EXPECT_EQ(view->titleLabel()->text(), "AVCam");
    EXPECT_EQ(view->messageLabel()->text(), "Unable to capture media");
    EXPECT_DOUBLE_EQ(view->titleLabel()->font()->pointSize(), 17);
    EXPECT_DOUBLE_EQ(view->titleLabel()->font()->weight(), UIFontWeightSemibold);
    EXPECT_DOUBLE_EQ(view->messageLabel()->font()->pointSize(), 13);

    CGRect box = view->box()->convertRectToView(view->box()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(box.size.width, 270);
    // The box is centred in a window of 390 by 844 points: 390 / 2 = 195 and 844 / 2 = 422.
    EXPECT_NEAR(CGRectGetMidX(box), 195, 0.01);
    EXPECT_NEAR(CGRectGetMidY(box), 422, 0.01);

    EXPECT_EQ(shownTitles(*alert), (std::vector<std::string> { "OK", "Settings" }));
    auto& buttons = view->buttons();
    // Both button rectangles are converted to window space so that they can be compared with each
    // other and with box, which is in window space too.
    CGRect ok = buttons[0]->convertRectToView(buttons[0]->bounds(), nullptr);
    CGRect settings = buttons[1]->convertRectToView(buttons[1]->bounds(), nullptr);
    EXPECT_LT(ok.origin.x, settings.origin.x);
    EXPECT_DOUBLE_EQ(ok.size.height, 44);
    EXPECT_DOUBLE_EQ(ok.origin.y, settings.origin.y);
    EXPECT_TRUE(CGRectContainsRect(box, ok) && CGRectContainsRect(box, settings));
    EXPECT_TRUE(buttons[0]->isEmphasised()) << "cancel is bold";
    EXPECT_FALSE(buttons[1]->isEmphasised());
    EXPECT_EQ(alert->presentingViewController(), root) << "the presenter stays on screen under the alert";
    EXPECT_EQ(root->view()->windowPointer(), window.get());
}

TEST_F(AlertTest, ThreeActionsStackWithCancelLastAndASecondCancelIsRefused)
{
    // Four actions go in and three stay: the second cancel is logged and dropped, while the first
    // keeps its place as the cancel button.
    auto alert = present(UIAlertControllerStyle::alert,
        { { "Cancel", UIAlertActionStyle::cancel }, { "Keep", UIAlertActionStyle::defaultStyle },
            { "Delete", UIAlertActionStyle::destructive }, { "Also cancel", UIAlertActionStyle::cancel } });
    EXPECT_TRUE(log.contains("UIAlertController can only have one action with a style of UIAlertActionStyleCancel"));
    EXPECT_EQ(alert->actions().size(), 3u);
    EXPECT_EQ(shownTitles(*alert), (std::vector<std::string> { "Keep", "Delete", "Cancel" }));
    auto& buttons = alert->alertView()->buttons();
    // Starts at 1 because each row is compared with the one above it. With the first row at y, the
    // other two must be at y + 44 and y + 88.
    for (std::size_t i = 1; i < buttons.size(); ++i)
        EXPECT_DOUBLE_EQ(buttons[i]->frame().origin.y, buttons[i - 1]->frame().origin.y + 44) << "row " << i;
}

TEST_F(AlertTest, TwoLongTitlesStackAndThePreferredActionTakesTheBold)
{
    // Two actions normally share one row, as in the first test, which leaves each half of 270, or
    // 135 points. The long title does not fit in that and forces the stack.
    auto alert = present(UIAlertControllerStyle::alert,
        { { "Cancel", UIAlertActionStyle::cancel }, { "Open the privacy settings", UIAlertActionStyle::defaultStyle } });
    alert->setPreferredAction(alert->actions()[1]);
    window->layoutIfNeeded(); // the rebuilt buttons wait for the next layout pass
    EXPECT_EQ(shownTitles(*alert), (std::vector<std::string> { "Open the privacy settings", "Cancel" }))
        << "too wide for half the box: stacked, cancel last";
    auto& buttons = alert->alertView()->buttons();
    EXPECT_DOUBLE_EQ(buttons[0]->frame().size.width, 270);
    EXPECT_DOUBLE_EQ(buttons[1]->frame().origin.y, buttons[0]->frame().origin.y + 44);
    EXPECT_TRUE(buttons[0]->isEmphasised());
    EXPECT_FALSE(buttons[1]->isEmphasised()) << "cancel loses the bold to the preferred action";

    // This action was never added to the alert, so the setter must leave the earlier preferred
    // action in place.
    alert->setPreferredAction(UIAlertAction::actionWithTitle("Stranger", UIAlertActionStyle::defaultStyle));
    EXPECT_EQ(alert->preferredAction(), alert->actions()[1]) << "only one of the alert's own actions";
}

TEST_F(AlertTest, ATapOnAButtonRunsItsHandlerOnceAfterTheAlertIsGone)
{
    auto alert = present(UIAlertControllerStyle::alert,
        { { "OK", UIAlertActionStyle::cancel }, { "Settings", UIAlertActionStyle::defaultStyle } });
    // Taken before the first tap, while the button is still laid out, and used for both taps.
    // Index 1 is Settings, since cancel comes first when two buttons sit side by side.
    CGPoint settings = centreInWindow(*alert->alertView()->buttons()[1]);

    UITouchSynthesis::tap(settings);
    EXPECT_TRUE(calls.empty()) << "the handler waits for the dismissal";
    UITouchSynthesis::tap(settings); // a second tap while the alert fades out
    advance(0.4);

    // Exactly one call means the second tap was ignored. The assertion also guards the use of
    // calls[0] below.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "Settings");
    EXPECT_FALSE(calls[0].alertStillPresented);
    // viewIfLoaded reads the view without loading a new one just for this check.
    EXPECT_EQ(alert->viewIfLoaded()->superview(), nullptr);
}

TEST_F(AlertTest, ChoosingByTitle)
{
    EXPECT_FALSE(UIKitChooseAlertAction("OK")) << "no alert on screen";

    auto alert = present(UIAlertControllerStyle::alert,
        { { "OK", UIAlertActionStyle::cancel }, { "Settings", UIAlertActionStyle::defaultStyle } });
    EXPECT_FALSE(UIKitChooseAlertAction("Setting")) << "titles match exactly";
    EXPECT_FALSE(UIKitChooseAlertAction("ok"));
    EXPECT_EQ(root->presentedViewController(), alert);

    // True means that the choice was accepted, not that the handler has run; calls is read only
    // after the clock has moved on.
    EXPECT_TRUE(UIKitChooseAlertAction("OK"));
    EXPECT_FALSE(UIKitChooseAlertAction("Settings")) << "the alert is already going away";
    advance(0.4);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "OK");
    EXPECT_FALSE(UIKitChooseAlertAction("OK"));
}

TEST_F(AlertTest, ADisabledActionCannotBeTappedOrChosen)
{
    auto alert = present(UIAlertControllerStyle::alert,
        { { "OK", UIAlertActionStyle::cancel }, { "Settings", UIAlertActionStyle::defaultStyle } });
    // Disabled after the alert is already on screen, so the existing button has to pick up the
    // change.
    alert->actions()[1]->setEnabled(false);
    auto settings = alert->alertView()->buttons()[1];
    EXPECT_FALSE(settings->isEnabled()) << "the button follows the action";

    UITouchSynthesis::tap(centreInWindow(*settings));
    EXPECT_FALSE(UIKitChooseAlertAction("Settings"));
    // A handler runs only after the dismissal, so checking calls without this wait would miss one
    // that was wrongly started.
    advance(0.4);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(root->presentedViewController(), alert);
}

TEST_F(AlertTest, ATapOutsideCancelsAnActionSheetButNotAnAlert)
{
    struct Row {
        UIAlertControllerStyle style;
        // The titles the handlers should have recorded after the tap, empty when nothing should be
        // chosen.
        std::vector<std::string> expected;
        const char* comment;
    };
    for (const Row& row : { Row { UIAlertControllerStyle::alert, {}, "an alert waits for a button" },
             Row { UIAlertControllerStyle::actionSheet, { "Cancel" }, "a sheet takes it as cancel" } }) {
        SCOPED_TRACE(row.comment);
        // calls belongs to the fixture and carries over from one row to the next, so each row
        // starts by emptying it.
        calls.clear();
        auto alert = present(row.style, { { "Cancel", UIAlertActionStyle::cancel }, { "Share", UIAlertActionStyle::defaultStyle } });
        UITouchSynthesis::tap({ 195, 100 }); // on the dimmed backdrop, away from any box
        advance(0.4);
        std::vector<std::string> titles;
        for (auto& call : calls)
            titles.push_back(call.title);
        EXPECT_EQ(titles, row.expected);
        // The alert row leaves its alert up, and it has to go before the next row presents on the
        // same root. The sheet has already dismissed itself and skips this.
        if (root->presentedViewController()) {
            alert->dismissViewControllerAnimated(false);
            settle();
        }
    }
}

TEST_F(AlertTest, AnActionSheetKeepsCancelInItsOwnBoxAtTheBottom)
{
    auto alert = present(UIAlertControllerStyle::actionSheet,
        { { "Cancel", UIAlertActionStyle::cancel }, { "Share", UIAlertActionStyle::defaultStyle } });
    auto view = alert->alertView();
    ASSERT_TRUE(view->cancelBox());
    // Window coordinates make the two boxes comparable with each other and with the window's
    // height.
    CGRect cancel = view->cancelBox()->convertRectToView(view->cancelBox()->bounds(), nullptr);
    CGRect box = view->box()->convertRectToView(view->box()->bounds(), nullptr);
    // The window is 844 points high and its bottom safe area is 34, so the cancel box ends at y =
    // 810.
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(cancel), 844 - 34) << "above the home indicator";
    EXPECT_LT(CGRectGetMaxY(box), cancel.origin.y);
    // The button list covers both boxes, with cancel last although it was added first.
    EXPECT_EQ(shownTitles(*alert), (std::vector<std::string> { "Share", "Cancel" }));
}

} // namespace
