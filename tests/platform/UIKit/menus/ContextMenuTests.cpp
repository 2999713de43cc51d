// Context menus: opened by a long press through the interaction's own recogniser, listing the
// delegate's menu over its preview, and closed by a choice or a tap outside.
#include "../UIKitFixture.h"

#include <UIKit/UIAction.h>
#include <UIKit/UIContextMenuConfiguration.h>
#include <UIKit/UIContextMenuInteraction.h>
#include <UIKit/UIContextMenuPresentation.h>
#include <UIKit/UIControl.h>
#include <UIKit/UIKitAutomation.h>
#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UIMenu.h>
#include <UIKit/UITargetedPreview.h>
#include <UIKit/UITouchSynthesis.h>
#include <UIKit/UIViewRendering.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The timer menu of the camera screen, in small: the chosen length is marked on.
class TimerMenuDelegate : public UIContextMenuInteractionDelegate {
public:
    // Filled before the answer is decided, so a test can tell a delegate that was never asked from
    // one that was asked and declined.
    std::vector<CGPoint> askedAt;
    // Titles in the order the handlers ran; a choice that was refused leaves no entry.
    std::vector<std::string> chosen;
    int willEnd = 0;
    // When false, the configuration callback returns null and no menu should open.
    bool answerWithMenu = true;
    // Written by the action handlers and read whenever the menu is built, which is how one choice
    // moves the check mark in the next menu.
    int duration = 3;
    // Preview: this view, over this colour, at this centre of `container` (no view: default).
    Ref<UIView> previewView;
    Ref<UIView> container;
    CGPoint previewCentre {};
    UIColor previewBackground = UIColor::clearColor();

    // Only wraps a provider; the menu itself is built when the provider runs, so it reflects
    // duration at that moment. The provider and the action handlers capture this delegate by plain
    // pointer, so it must outlive any use of them.
    Ref<UIContextMenuConfiguration> contextMenuInteractionConfigurationForMenuAtLocation(UIContextMenuInteraction*,
        CGPoint location) override
    {
        askedAt.push_back(location);
        if (!answerWithMenu)
            return nullptr;
        return UIContextMenuConfiguration::configurationWithIdentifier(nullptr, nullptr,
            [this](const std::vector<Ref<UIMenuElement>>&) {
                std::vector<Ref<UIMenuElement>> children;
                for (int seconds : { 3, 5, 10 }) {
                    // seconds is captured by value because the loop is long over when the handler
                    // runs.
                    auto action = UIAction::actionWithTitle(std::to_string(seconds) + " Seconds", nullptr, std::nullopt,
                        [this, seconds](const Ref<UIAction>& action) {
                            duration = seconds;
                            chosen.push_back(action->title());
                        });
                    // With duration at 3 only the first action is marked; after "10 Seconds" has
                    // been chosen, the next build marks the third.
                    if (seconds == duration)
                        action->setState(UIMenuElementState::on);
                    children.push_back(action);
                }
                auto hidden = UIAction::actionWithTitle("Hidden", nullptr, std::nullopt, nullptr);
                hidden->setAttributes(UIMenuElementAttributesHidden);
                children.push_back(hidden);
                // The handler is there to leave a trace: if a disabled action could be chosen
                // after all, "Disabled" would turn up in chosen.
                auto disabled = UIAction::actionWithTitle("Disabled", nullptr, std::nullopt,
                    [this](const Ref<UIAction>&) { chosen.push_back("Disabled"); });
                disabled->setAttributes(UIMenuElementAttributesDisabled);
                children.push_back(disabled);
                return UIMenu::menuWithTitle("Timer", children);
            });
    }

    Ref<UITargetedPreview> contextMenuInteractionPreviewForHighlightingMenuWithConfiguration(UIContextMenuInteraction*,
        UIContextMenuConfiguration*) override
    {
        // Null asks for the default preview, which is what the tests get unless they set
        // previewView.
        if (!previewView)
            return nullptr;
        auto parameters = make<UIPreviewParameters>();
        parameters->setBackgroundColor(previewBackground);
        return make<UITargetedPreview>(previewView, parameters, make<UIPreviewTarget>(container, previewCentre));
    }

    void contextMenuInteractionWillEndForConfiguration(UIContextMenuInteraction*, UIContextMenuConfiguration*,
        UIContextMenuInteractionAnimating*) override
    {
        // Counts closings of either kind, so a test can check that a choice or a tap outside
        // reports the end exactly once.
        ++willEnd;
    }
};

// A control that counts its touch-up-inside actions.
class CountingTarget : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(CountingTarget, NSObject)
    int taps = 0;
    void tapped() { ++taps; }
};

void CountingTarget::objcRegisterMethods(Class cls)
{
    // The name must match the selector that SetUp passes to addTarget, or the control's action
    // would not find this method.
    objc::addMember<&CountingTarget::tapped>(cls, "tapped");
}

struct ContextMenuTest : UIKitTesting::UIKitFixture {
    // The only lasting strong reference to the delegate. The interaction does not keep it alive,
    // so dropping this one ends the delegate.
    std::shared_ptr<TimerMenuDelegate> delegate = std::make_shared<TimerMenuDelegate>();
    Ref<UIControl> button;
    Ref<CountingTarget> target = make<CountingTarget>();
    Ref<UIContextMenuInteraction> interaction;

    // The button spans window points (100, 300) to (150, 350).
    void SetUp() override
    {
        // The base set-up goes first, since the button is added to the root view.
        UIKitFixture::SetUp();
        button = make<UIControl>(CGRectMake(100, 300, 50, 50));
        button->setBackgroundColor(UIColor::systemBlueColor());
        button->addTarget(target, sel_registerName("tapped"), UIControlEventTouchUpInside);
        root->view()->addSubview(button);
        interaction = make<UIContextMenuInteraction>(delegate);
        button->addInteraction(interaction);
        settle();
    }
    void TearDown() override
    {
        interaction.reset();
        button.reset();
        UIKitFixture::TearDown();
    }

    // Null when no menu is open. The lookup is static because it asks the interaction class for
    // the visible menu, not one particular interaction.
    static Ref<UIContextMenuPresentation> menu() { return UIContextMenuInteraction::visiblePresentation(); }

    // Dereferences menu() without a check, so it may be called only while a menu is open.
    static std::vector<std::string> rowTitles()
    {
        std::vector<std::string> titles;
        for (auto& row : menu()->rows())
            titles.push_back(row->titleLabel()->text());
        return titles;
    }

    static CGPoint centreInWindow(const UIView& view)
    {
        return view.convertPointToView({ CGRectGetMidX(view.bounds()), CGRectGetMidY(view.bounds()) }, nullptr);
    }
};

TEST_F(ContextMenuTest, AShortPressOpensNothingAndStillReachesTheControl)
{
    // 0.4 s is too short to open the menu, while the 0.6 s used by the other tests is long enough;
    // the limit lies between the two.
    UITouchSynthesis::press({ 120, 330 }, 0.4);
    settle();
    EXPECT_TRUE(delegate->askedAt.empty());
    EXPECT_FALSE(menu());
    EXPECT_EQ(target->taps, 1) << "the interaction's recogniser leaves the control's tap alone";
}

TEST_F(ContextMenuTest, ALongPressAsksAtTheLocationAndListsTheActionsWithTheirStates)
{
    // The press is at window point (120, 330) and the button starts at (100, 300), so the delegate
    // should be asked about (20, 30).
    UITouchSynthesis::press({ 120, 330 }, 0.6);
    // Gives the opening time to run before the rows and the panel are examined.
    advance(0.3);

    ASSERT_EQ(delegate->askedAt.size(), 1u);
    EXPECT_NEAR(delegate->askedAt[0].x, 20, 0.01) << "in the button's own space";
    EXPECT_NEAR(delegate->askedAt[0].y, 30, 0.01);
    EXPECT_EQ(target->taps, 0) << "the recognised press cancels the control's touch";

    ASSERT_TRUE(menu());
    EXPECT_EQ(interaction->presentation(), menu());
    EXPECT_EQ(menu()->containerView()->windowPointer(), window.get());
    EXPECT_EQ(rowTitles(), (std::vector<std::string> { "3 Seconds", "5 Seconds", "10 Seconds", "Disabled" }))
        << "hidden actions are not listed";
    std::vector<bool> marked;
    // A check mark view exists on unmarked rows too, so the state shows in whether it is hidden,
    // not in whether it is there.
    for (auto& row : menu()->rows())
        marked.push_back(!row->checkmarkView()->isHidden());
    EXPECT_EQ(marked, (std::vector<bool> { true, false, false, false }));
    EXPECT_TRUE(menu()->rows()[0]->checkmarkView()->image()->isSymbolImage());
    EXPECT_EQ(menu()->rows()[0]->checkmarkView()->image()->symbolName(), "checkmark");
    EXPECT_FALSE(menu()->rows()[3]->isEnabled());

    CGRect panel = menu()->panelView()->frame();
    EXPECT_DOUBLE_EQ(panel.size.width, 250);
    EXPECT_TRUE(CGRectContainsRect(window->bounds(), panel));
    // 350 is the bottom edge of the button, 300 + 50.
    EXPECT_GE(panel.origin.y, 350) << "below the preview";
}

TEST_F(ContextMenuTest, ChoosingAnActionClosesTheMenuAndThenRunsItsHandler)
{
    UITouchSynthesis::press({ 120, 330 }, 0.6);
    advance(0.3);
    // Three refusals for different reasons: no such title, an action that is not listed, and one
    // that is listed but disabled. None of them may close the menu, which the assertion below
    // confirms.
    EXPECT_FALSE(UIKitChooseMenuAction("7 Seconds"));
    EXPECT_FALSE(UIKitChooseMenuAction("Hidden"));
    EXPECT_FALSE(UIKitChooseMenuAction("Disabled"));
    // The presentation and its container are kept in locals because menu() returns null once the
    // menu has closed, and the container's removal is checked after that.
    auto shown = menu();
    ASSERT_TRUE(shown);
    auto container = shown->containerView();

    EXPECT_TRUE(UIKitChooseMenuAction("10 Seconds"));
    EXPECT_FALSE(UIKitChooseMenuAction("5 Seconds")) << "already closing";
    EXPECT_TRUE(delegate->chosen.empty()) << "the handler waits until the menu is gone";
    advance(0.3);
    EXPECT_EQ(delegate->chosen, (std::vector<std::string> { "10 Seconds" }));
    EXPECT_EQ(delegate->willEnd, 1);
    EXPECT_EQ(container->superview(), nullptr);
    EXPECT_FALSE(menu());
    EXPECT_FALSE(interaction->presentation());

    // The provider is asked afresh: the next menu marks the new choice.
    UITouchSynthesis::press({ 120, 330 }, 0.6);
    advance(0.3);
    ASSERT_TRUE(menu());
    EXPECT_TRUE(menu()->rows()[0]->checkmarkView()->isHidden());
    // Row 2 is "10 Seconds", the choice made above, and row 0 has lost the mark it had in the
    // first menu.
    EXPECT_FALSE(menu()->rows()[2]->checkmarkView()->isHidden());
}

TEST_F(ContextMenuTest, TapsOnARowChooseItAndTapsOutsideCloseWithoutChoosing)
{
    UITouchSynthesis::press({ 120, 330 }, 0.6);
    advance(0.3);
    ASSERT_TRUE(menu());
    UITouchSynthesis::tap({ 370, 80 }); // the backdrop
    advance(0.3);
    EXPECT_FALSE(menu());
    EXPECT_TRUE(delegate->chosen.empty());
    EXPECT_EQ(delegate->willEnd, 1);
    EXPECT_EQ(target->taps, 0) << "the tap outside does not reach the views under the menu";

    // Opening the menu again with the same press shows that closing it from outside leaves the
    // interaction usable.
    UITouchSynthesis::press({ 120, 330 }, 0.6);
    advance(0.3);
    ASSERT_TRUE(menu());
    // Row 1 is "5 Seconds", since the rows follow the order in which the provider adds them.
    UITouchSynthesis::tap(centreInWindow(*menu()->rows()[1]));
    advance(0.3);
    EXPECT_EQ(delegate->chosen, (std::vector<std::string> { "5 Seconds" }));
    EXPECT_FALSE(menu());
}

TEST_F(ContextMenuTest, NoConfigurationOrNoDelegateOpensNothing)
{
    delegate->answerWithMenu = false;
    UITouchSynthesis::press({ 120, 330 }, 0.6);
    advance(0.3);
    // The delegate was asked and declined, so the empty screen is due to its answer and not to an
    // unrecognised press.
    EXPECT_EQ(delegate->askedAt.size(), 1u);
    EXPECT_FALSE(menu());

    // The weak reference shows whether resetting the fixture's pointer really destroyed the
    // delegate. The press that follows then runs with no delegate to ask.
    Weak<TimerMenuDelegate> gone = delegate;
    delegate.reset();
    ASSERT_TRUE(gone.expired()) << "the interaction does not keep its delegate";
    UITouchSynthesis::press({ 120, 330 }, 0.6);
    advance(0.3);
    EXPECT_FALSE(menu());
}

TEST_F(ContextMenuTest, ThePreviewIsTheDelegatesViewAtItsTargetCentreOverItsBackground)
{
    // A red preview background at a centre away from the button, in the root view's space.
    delegate->previewView = button;
    delegate->container = root->view();
    delegate->previewCentre = { 200, 500 };
    delegate->previewBackground = UIColor::systemRedColor();
    button->setBackgroundColor(std::nullopt); // the preview's own image is then transparent
    UITouchSynthesis::press({ 120, 330 }, 0.6);
    advance(0.3);
    ASSERT_TRUE(menu());

    auto platter = menu()->previewPlatterView();
    EXPECT_EQ(platter->windowPointer(), window.get());
    // The target centre is given in the root view's space, and the platter must land there rather
    // than over the button, whose own centre is (125, 325).
    EXPECT_NEAR(platter->center().x, 200, 0.01);
    EXPECT_NEAR(platter->center().y, 500, 0.01);
    // The platter takes its width from the previewed view, which is 50 points wide.
    EXPECT_EQ(platter->frame().size.width, 50);
    ASSERT_TRUE(platter->backgroundColor());
    EXPECT_EQ(platter->backgroundColor()->CGColor(), UIColor::systemRedColor().CGColor());

    // What the window shows there is the background colour (drawn at scale 1).
    auto shot = UIViewSnapshotImage(*window, 1);
    ASSERT_TRUE(shot);
    // At scale 1 one point is one pixel, so the platter's centre can be used directly as a pixel
    // position.
    const std::uint8_t* pixel = shot->CGImage()->pixel(200, 500);
    auto red = UIColor::systemRedColor().CGColor();
    // Colour components run from 0 to 1 and pixel bytes from 0 to 255, hence the factor; the
    // tolerance of 3 leaves room for rounding.
    EXPECT_NEAR(pixel[0], red.red * 255, 3);
    EXPECT_NEAR(pixel[1], red.green * 255, 3);
    EXPECT_NEAR(pixel[2], red.blue * 255, 3);
}

TEST_F(ContextMenuTest, RemovingTheInteractionTakesItsRecogniserAway)
{
    ASSERT_EQ(button->interactions().size(), 1u);
    auto recognizer = interaction->presentationRecognizer();
    ASSERT_TRUE(recognizer);
    EXPECT_EQ(recognizer->viewPointer(), button.get());

    // Removal has to undo both links: the interaction forgets its view, and the button loses the
    // recogniser that was its only one.
    button->removeInteraction(interaction);
    EXPECT_TRUE(button->interactions().empty());
    EXPECT_EQ(interaction->view(), nullptr);
    EXPECT_TRUE(button->gestureRecognizers().empty());
    // The same press opens a menu in the other tests, so an empty askedAt shows that nothing is
    // listening any more.
    UITouchSynthesis::press({ 120, 330 }, 0.6);
    advance(0.3);
    EXPECT_TRUE(delegate->askedAt.empty());
    EXPECT_FALSE(menu());
}

} // namespace
