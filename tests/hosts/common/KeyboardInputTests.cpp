/*
 * Sends typed text and special keys to whichever object is first responder and checks what
 * arrives. One responder takes text and stores it, another can be first responder but takes none.
 * Input that finds no text taker returns false and leaves a line in the log.
 */
#include <common/KeyboardInput.h>

#include <Foundation/Log.h>
#include <UIKit/UIKeyInput.h>
#include <UIKit/UIResponder.h>

#include <gtest/gtest.h>

namespace {

// The smallest text taker: keeps what it was given.
class TextTaker : public UIResponder, public UIKeyInput {
public:
    OBJC_CLASS(TextTaker, UIResponder)
    bool canBecomeFirstResponder() const override { return true; }
    bool hasText() const override { return !text.empty(); }
    void insertText(const std::string& typed) override { text += typed; }
    void deleteBackward() override
    {
        // One whole UTF-8 character.
        while (!text.empty()) {
            // Continuation bytes have the form 10xxxxxx, so popping goes on until another kind of
            // byte is removed. For é (C3 A9), A9 & C0 is 80 and the loop continues; C3 & C0 is C0
            // and it stops.
            unsigned char last = static_cast<unsigned char>(text.back());
            text.pop_back();
            if ((last & 0xC0) != 0x80)
                break;
        }
    }
    std::string text;
};

// Can be first responder but takes no text.
class Bystander : public UIResponder {
public:
    OBJC_CLASS(Bystander, UIResponder)
    bool canBecomeFirstResponder() const override { return true; }
};

// The first responder is shared by the whole process, so each test gives it up at the end and the
// next one starts with none.
struct KeyboardInputTests : testing::Test {
    void TearDown() override
    {
        if (auto first = UIResponder::currentFirstResponder())
            first->resignFirstResponder();
    }
};

TEST_F(KeyboardInputTests, TextReturnAndBackspaceReachTheFirstResponder)
{
    auto taker = make<TextTaker>();
    ASSERT_TRUE(taker->becomeFirstResponder());
    EXPECT_TRUE(KeyboardInput::type("hi"));
    // Return arrives as inserted text, the "\n" in the final string.
    EXPECT_TRUE(KeyboardInput::press(KeyboardInput::Key::returnKey));
    EXPECT_TRUE(KeyboardInput::type("\xC3\xA9")); // é
    EXPECT_TRUE(KeyboardInput::press(KeyboardInput::Key::backspace));
    EXPECT_EQ(taker->text, "hi\n");
    EXPECT_TRUE(taker->hasText());
}

TEST_F(KeyboardInputTests, KeysWithNobodyTakingTextAreDroppedAndSaySo)
{
    // Made now but not first responder until later, so its empty text at the end shows that
    // nothing typed reached it.
    auto taker = make<TextTaker>();
    auto bystander = make<Bystander>();
    Log::Capture printed;

    EXPECT_FALSE(KeyboardInput::type("lost")) << "no first responder";
    ASSERT_TRUE(bystander->becomeFirstResponder());
    EXPECT_FALSE(KeyboardInput::type("lost")) << "a first responder that takes no text";
    EXPECT_FALSE(KeyboardInput::press(KeyboardInput::Key::backspace));
    ASSERT_TRUE(taker->becomeFirstResponder());
    ASSERT_TRUE(taker->resignFirstResponder());
    EXPECT_FALSE(KeyboardInput::type("lost")) << "the taker resigned";

    EXPECT_EQ(taker->text, "");
    EXPECT_TRUE(printed.contains("[sim]: typed text dropped (nothing takes text input): lost"));
    EXPECT_TRUE(printed.contains("[sim]: key dropped (nothing takes text input): backspace"));
}

} // namespace
