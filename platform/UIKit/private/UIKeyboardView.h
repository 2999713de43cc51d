#pragma once
// The on-screen keyboard: a light panel of key caps in the phone's layout (suggestion bar,
// three letter rows with shift and delete, then "123", space and return). A tap on a key types
// into the first responder through UIKeyInput: letters (capitalised while shift is on, which
// lasts one letter and comes back at the start of a text: one with nothing typed yet, or one
// that delete empties), space, "\n" for return, deleteBackward for delete. "123" and the bar
// do nothing.
//
// Main thread only.
#include <UIKit/UIView.h>

#include <string>
#include <vector>

class UIKeyboardView : public UIView {
public:
    OBJC_CLASS(UIKeyboardView, UIView)

    enum class KeyKind { character, shift, backspace, numbers, space, returnKey };
    struct Key {
        KeyKind kind;
        std::string label; // what the cap shows (lower case for letters)
        CGRect frame;      // in the keyboard's bounds
    };

    UIKeyboardView();

    // Lays the keys out for a keyboard of this width.
    void layOutKeys(double width);
    const std::vector<Key>& keys() const { return m_keys; }
    bool isShifted() const { return m_shifted; }
    // The key under a point of the bounds, or null.
    const Key* keyAt(CGPoint point) const;
    // Another text takes the keys, the caret at its end: shift is on when it is empty.
    void beginText(bool hasText);
    // Acts as a tap on the key would.
    void press(const Key& key);

    // UIView
    void drawRect(CGRect rect) override;
    bool drawsContent() const override { return true; }
    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) override { }
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event) override { m_pressed = -1; }

private:
    std::vector<Key> m_keys;
    bool m_shifted = true; // a new text starts with a capital, as on the phone
    long m_pressed = -1;
};
