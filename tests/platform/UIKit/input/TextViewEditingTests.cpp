// Text views take the keyboard: editing begins and ends with first-responder status, typed
// keys change the text, the on-screen keyboard comes up and goes down with its notifications.
#include "InputFixture.h"

#include <Foundation/NSNotification.h>
#include <Foundation/NSNotificationCenter.h>
#include <QuartzCore/CARenderer.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UITextView.h>
#include <UIKit/private/UIKeyboardView.h>

#include <cmath>
#include <limits>

namespace {

using namespace InputTesting;

// Drives two text views through focus changes, direct insertText and deleteBackward calls, and
// synthesised taps on the keyboard's keys. The fixture puts both views in area with one shared
// delegate, which logs begin, end and change together with the text at that moment and can veto
// through its two flags. A second log collects keyboard notifications with their end frames.
// Showing and hiding the keyboard takes time, so tests call advance before they look for the Did
// notifications or the keyboard's final place.
class RecordingTextDelegate : public UITextViewDelegate {
public:
    std::vector<std::string> calls;
    bool allowBegin = true;
    bool allowChange = true;
    bool textViewShouldBeginEditing(UITextView*) override { return allowBegin; }
    void textViewDidBeginEditing(UITextView* view) override { calls.push_back("begin " + view->text()); }
    void textViewDidEndEditing(UITextView* view) override { calls.push_back("end " + view->text()); }
    void textViewDidChange(UITextView* view) override { calls.push_back("change " + view->text()); }
    bool textViewShouldChangeTextInRange(UITextView*, NSRange, const std::string&) override { return allowChange; }
};

struct TextViewFixture : InputFixture {
    Ref<UITextView> first;
    Ref<UITextView> second;
    // Both views report to this one object, so calls gives the order of events across the two but
    // not which view sent them.
    Ref<RecordingTextDelegate> delegate = std::make_shared<RecordingTextDelegate>();
    std::vector<std::string> keyboardEvents;
    std::vector<Ref<NSObject>> tokens;

    void SetUp() override
    {
        // Must run first: it creates area, which the text views are added to below.
        InputFixture::SetUp();
        for (const char* name : { UIKeyboardWillShowNotification, UIKeyboardDidShowNotification, UIKeyboardWillHideNotification,
                 UIKeyboardDidHideNotification }) {
            // The block captures this and appends to keyboardEvents, so it must not run once the
            // fixture is gone. An entry reads as the name, a space and the end frame, or "?" when
            // the frame value is not a string.
            tokens.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(name, nullptr, nullptr, [this](const Ref<NSNotification>& note) {
                auto* end = note->userInfo().at(UIKeyboardFrameEndUserInfoKey).asString();
                keyboardEvents.push_back(std::string(note->name()) + " " + (end ? *end : "?"));
            }));
        }
        first = make<UITextView>(CGRectMake(0, 0, 390, 30));
        second = make<UITextView>(CGRectMake(0, 200, 390, 30));
        // The braces copy the two Refs, so both views must already be made; the copies still point
        // to the same objects.
        for (auto& view : { first, second }) {
            view->setFont(UIFont::fontWithName("Helvetica", 40));
            // With scrolling on, a text view reports no intrinsic width, and the intrinsic width
            // test needs one.
            view->setScrollEnabled(false);
            view->setDelegate(delegate);
            area->addSubview(view);
        }
        settle();
    }
    void TearDown() override
    {
        tokens.clear();
        first.reset();
        second.reset();
        InputFixture::TearDown();
    }

    // Looks only at direct subviews and gives nullptr when none is a keyboard, which is how a test
    // sees that it has left the window.
    static Ref<UIKeyboardView> keyboardIn(UIView& window)
    {
        for (auto& view : window.subviews())
            if (auto keyboard = std::dynamic_pointer_cast<UIKeyboardView>(view))
                return keyboard;
        return nullptr;
    }
};

TEST_F(TextViewFixture, EditingBringsTheKeyboardUpAndEndEditingTakesItDown)
{
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "begin " }));
    EXPECT_EQ(UIKeyboard::height(), 336);
    // Will show is posted inside becomeFirstResponder, before any time passes. Its end frame sits
    // at the window's bottom: 844 - 336 = 508.
    ASSERT_EQ(keyboardEvents, (std::vector<std::string> { "UIKeyboardWillShowNotification {{0, 508}, {390, 336}}" }));
    auto keyboard = keyboardIn(*window);
    ASSERT_NE(keyboard, nullptr);
    advance(UIKeyboard::animationDuration);
    EXPECT_EQ(keyboard->frame(), CGRectMake(0, 508, 390, 336));
    EXPECT_EQ(keyboardEvents.back(), "UIKeyboardDidShowNotification {{0, 508}, {390, 336}}");

    EXPECT_TRUE(root->view()->endEditing(true));
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_EQ(delegate->calls.back(), "end ");
    // The third event, after will show and did show. The end frame starts at 844, just below the
    // window's bottom edge.
    EXPECT_EQ(keyboardEvents.at(2), "UIKeyboardWillHideNotification {{0, 844}, {390, 336}}");
    advance(UIKeyboard::animationDuration);
    EXPECT_EQ(keyboardIn(*window), nullptr) << "the keyboard leaves the window once down";
    EXPECT_EQ(keyboardEvents.size(), 4u);
    EXPECT_FALSE(UIKeyboard::isVisible());
}

TEST_F(TextViewFixture, MovingEditingToAnotherTextViewKeepsTheKeyboardUp)
{
    first->becomeFirstResponder();
    advance(UIKeyboard::animationDuration);
    // Both logs are emptied so that what follows shows the handover alone: the old view ends
    // before the new one begins, and no keyboard notification is posted.
    keyboardEvents.clear();
    delegate->calls.clear();
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "end ", "begin " }));
    EXPECT_TRUE(keyboardEvents.empty());
    EXPECT_TRUE(UIKeyboard::isVisible());
    // endEditing on a view that does not contain the responder leaves it editing.
    EXPECT_TRUE(first->endEditing(false));
    EXPECT_TRUE(second->isFirstResponder());
}

TEST_F(TextViewFixture, TypedKeysEditTheTextAndTheBoxFollowsTheLines)
{
    first->becomeFirstResponder();
    CGFloat oneLine = first->sizeThatFits({ 390, std::numeric_limits<CGFloat>::max() }).height;
    // The 16 is the text view's default inset of 8 above and 8 below. Taking off 1e-6 before
    // rounding up stops floating-point noise from adding a point: 62.0000001 gives 62, not 63.
    EXPECT_EQ(oneLine, std::ceil(first->font()->lineHeight() + 16 - 1e-6)) << "an empty text needs one line";
    first->insertText("Hi");
    first->insertText("\n");
    first->insertText("yo");
    EXPECT_EQ(first->text(), "Hi\nyo");
    // The caret follows the typed text: two letters, the line break and two more make 5.
    EXPECT_EQ(first->selectedRange().location, 5u);
    CGFloat twoLines = first->sizeThatFits({ 390, std::numeric_limits<CGFloat>::max() }).height;
    // The 0.9 leaves slack for rounding, so the test asks for roughly one more line rather than an
    // exact height.
    EXPECT_GT(twoLines, oneLine + first->font()->lineHeight() * 0.9);
    EXPECT_EQ(first->sizeThatFits({ 390, std::numeric_limits<CGFloat>::max() }).width, 390);

    first->deleteBackward();
    first->deleteBackward();
    first->deleteBackward();
    EXPECT_EQ(first->text(), "Hi");
    EXPECT_EQ(first->sizeThatFits({ 390, std::numeric_limits<CGFloat>::max() }).height, oneLine);
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "begin ", "change Hi", "change Hi\n", "change Hi\nyo", "change Hi\ny", "change Hi\n", "change Hi" }));

    // A whole emoji sequence or flag goes with one delete; an empty text ignores it.
    first->setText("a👩🏽‍🚀🇫🇷");
    // The flag is two code points and the astronaut four (woman, skin tone, joiner, rocket), yet
    // each takes a single delete.
    first->deleteBackward();
    EXPECT_EQ(first->text(), "a👩🏽‍🚀");
    first->deleteBackward();
    EXPECT_EQ(first->text(), "a");
    first->deleteBackward();
    first->deleteBackward();
    EXPECT_EQ(first->text(), "");
    EXPECT_FALSE(first->hasText());
}

TEST_F(TextViewFixture, TheDelegateCanRefuseEditingAndChanges)
{
    delegate->allowBegin = false;
    EXPECT_FALSE(first->becomeFirstResponder());
    EXPECT_FALSE(UIKeyboard::isVisible());
    delegate->allowBegin = true;
    delegate->allowChange = false;
    // Editing has to begin here, so that the unchanged text below comes from allowChange and not
    // from a missing responder.
    first->becomeFirstResponder();
    first->insertText("x");
    EXPECT_EQ(first->text(), "");
    first->setEditable(false);
    EXPECT_FALSE(first->isFirstResponder()) << "a text view that stops being editable stops editing";
}

TEST_F(TextViewFixture, IntrinsicWidthFollowsTheTextOnlyWithoutScrolling)
{
    first->setText("Hi");
    CGFloat narrow = first->intrinsicContentSize().width;
    first->setText("Hello there");
    EXPECT_GT(first->intrinsicContentSize().width, narrow + 40);
    first->setScrollEnabled(true);
    EXPECT_EQ(first->intrinsicContentSize().width, UIViewNoIntrinsicMetric);
}

TEST_F(TextViewFixture, TappingTheTextAndTheKeysTypes)
{
    // The middle of the first view in window coordinates: area starts at y 100 and the view is 30
    // high, so 100 + 15.
    UITouchSynthesis::tap({ 195, 115 });
    settle();
    ASSERT_TRUE(first->isFirstResponder()) << "a tap on a text view begins editing";
    advance(UIKeyboard::animationDuration);
    auto keyboard = keyboardIn(*window);
    ASSERT_NE(keyboard, nullptr);
    // Finds a key by its label, which stays lower case under shift: "h" is found although it types
    // "H". Key frames are in the keyboard's coordinates, and converting to a null view gives the
    // window point that tap needs. FAIL leaves only this lambda, so the test itself goes on.
    auto tapKey = [&](const std::string& label) {
        for (const auto& key : keyboard->keys()) {
            if (key.label == label) {
                CGPoint centre { CGRectGetMidX(key.frame), CGRectGetMidY(key.frame) };
                UITouchSynthesis::tap(keyboard->convertPointToView(centre, nullptr));
                settle();
                return;
            }
        }
        FAIL() << "no key " << label;
    };
    for (const char* key : { "h", "i", "space", "y", "o", "⌫", "return", "u" })
        tapKey(key);
    // The delete takes back the "o", and the "u" after return stays small because a new line does
    // not turn shift on.
    EXPECT_EQ(first->text(), "Hi y\nu") << "shift starts a new text with a capital and lasts one letter";

    // The keyboard shows in what is drawn: light key caps on the grey panel at the bottom.
    window->layer()->displayTreeIfNeeded();
    // At scale 1 a pixel is a point, so window positions index the image directly.
    auto image = CARenderer::shared().renderImage(*window->layer(), window->bounds().size, 1);
    // Key frames are relative to the keyboard, hence the added 508. Three points below the cap's
    // top edge should hit the bare cap.
    auto* key = image->pixel(static_cast<size_t>(CGRectGetMidX(keyboard->keys()[0].frame)), 508 + static_cast<size_t>(keyboard->keys()[0].frame.origin.y) + 3);
    auto* panel = image->pixel(1, 508 + 20);
    EXPECT_GT(key[0], 240);
    EXPECT_LT(panel[0], 225);
    EXPECT_GT(panel[0], 190);

    // Back at the start of a text, shift is on again: delete emptying it, or another empty
    // text taking the keys; moving to a text that has some leaves it off.
    for (const char* key : { "⌫", "⌫", "⌫", "⌫", "⌫", "⌫", "o", "k" })
        tapKey(key);
    // Six deletes empty the six characters of "Hi y\nu", the line break included, so the "o" comes
    // out as a capital again.
    EXPECT_EQ(first->text(), "Ok");
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_TRUE(keyboard->isShifted()) << "an empty text starts with a capital";
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_FALSE(keyboard->isShifted()) << "the caret goes after the text's last letter";
    tapKey("s");
    EXPECT_EQ(first->text(), "Oks");
}

TEST_F(TextViewFixture, ATextViewLeavingTheWindowStopsEditing)
{
    first->becomeFirstResponder();
    // The fixture's own Ref keeps the view alive, so it can still be asked about its state
    // afterwards.
    first->removeFromSuperview();
    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_EQ(delegate->calls.back(), "end ");
    // No advance comes before this: isVisible turns false as soon as editing stops, not when the
    // slide down is over.
    EXPECT_FALSE(UIKeyboard::isVisible());
}

} // namespace
