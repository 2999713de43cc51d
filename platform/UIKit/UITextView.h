#pragma once
// UITextView: editable, multi-line text that takes the keyboard.
//
//  - Text is UTF-8; the insertion point (caret) is at the end of the text after every edit
//    (there is no selection by touch). Typed keys reach the text view through UIKeyInput
//    while it is the first responder: insertText: inserts at the caret ("\n" from the return
//    key starts a new line), deleteBackward removes the character before it (a whole emoji
//    sequence at a time).
//  - Editing begins when the view becomes first responder (becomeFirstResponder, or a tap on
//    an editable text view) and ends when it resigns (resignFirstResponder, endEditing: on a
//    view that contains it, or another responder taking over). While editing, the caret is
//    drawn in the tint colour and the on-screen keyboard is up (UIKeyboard.h).
//  - The delegate (weak) is asked textViewShouldBeginEditing: / textViewShouldEndEditing: and
//    textView:shouldChangeTextInRange:replacementText: (all true by default) and told
//    textViewDidBeginEditing:, textViewDidChange: (after a typed edit, not after setText),
//    textViewDidEndEditing:.
//  - Layout as on the device: the text is inset by textContainerInset (8 top and bottom) and
//    a line-fragment padding of 5 on each side, wrapped to the width left. sizeThatFits: keeps
//    the given width and answers the height the text needs at that width (one line of the
//    font for empty text). With scrolling disabled, intrinsicContentSize is the unwrapped
//    text's size with the insets; with scrolling enabled it has no intrinsic size.
//  - Defaults: no background (the text floats over what is behind it), system font of 12
//    points, labelColor, natural alignment, editable, selectable,
//    scrolling enabled, autocorrection type default (0). Autocorrection never rewrites text
//    here: the type is kept for the keyboard's traits only.
//
// Main thread only.
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIKeyInput.h>
#include <UIKit/UIView.h>
#include <UIKit/text/TextLayout.h>

#include <string>

class UITextView;
class UITapGestureRecognizer;

enum class UITextAutocorrectionType : long { defaultType = 0, no = 1, yes = 2 };

class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(UITextView* textView) { return true; }
    virtual bool textViewShouldEndEditing(UITextView* textView) { return true; }
    virtual void textViewDidBeginEditing(UITextView* textView) { }
    virtual void textViewDidEndEditing(UITextView* textView) { }
    // range is in bytes of the current text.
    virtual bool textViewShouldChangeTextInRange(UITextView* textView, NSRange range, const std::string& replacement) { return true; }
    virtual void textViewDidChange(UITextView* textView) { }
};

class UITextView : public UIView, public UIKeyInput {
public:
    OBJC_CLASS_WITH_METHODS(UITextView, UIView)

    UITextView();
    explicit UITextView(CGRect frame); // initWithFrame:
    ~UITextView() override;

    const std::string& text() const { return m_text; }
    // Replaces the text and puts the caret at its end; the delegate is not told.
    void setText(std::string text);

    const Ref<UIFont>& font() const { return m_font; }
    // Null restores the default.
    void setFont(Ref<UIFont> font);
    const UIColor& textColor() const { return m_textColor; }
    void setTextColor(std::optional<UIColor> color);
    NSTextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(NSTextAlignment alignment);
    UITextAutocorrectionType autocorrectionType() const { return m_autocorrectionType; }
    void setAutocorrectionType(UITextAutocorrectionType type) { m_autocorrectionType = type; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    UIEdgeInsets textContainerInset() const { return m_textContainerInset; }
    void setTextContainerInset(UIEdgeInsets inset);
    static constexpr double lineFragmentPadding = 5;

    Ref<UITextViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<UITextViewDelegate>& delegate) { m_delegate = delegate; }

    // The caret, in bytes: {length of the text, 0}.
    NSRange selectedRange() const { return { m_caret, 0 }; }
    // The caret in the view's bounds space (zero-width, line high).
    CGRect caretRect() const;
    bool isEditing() const { return isFirstResponder(); }

    // UIKeyInput
    bool hasText() const override { return !m_text.empty(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    // UIResponder
    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // UIView
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    void drawRect(CGRect rect) override;
    bool drawsContent() const override { return true; }
    void tintColorDidChange() override { setNeedsDisplay(); }
    void didMoveToWindow() override;

private:
    void editingTapped(const Ref<UIGestureRecognizer>& recognizer);
    void replace(NSRange range, const std::string& text);
    void changed();
    TextLayout layoutFor(std::optional<double> width) const;
    double textWidth(double viewWidth) const;

    std::string m_text;
    unsigned long m_caret = 0;
    Ref<UIFont> m_font;
    UIColor m_textColor;
    NSTextAlignment m_alignment = NSTextAlignment::natural;
    UITextAutocorrectionType m_autocorrectionType = UITextAutocorrectionType::defaultType;
    bool m_scrollEnabled = true;
    bool m_editable = true;
    UIEdgeInsets m_textContainerInset { 8, 0, 8, 0 };
    Weak<UITextViewDelegate> m_delegate;
    Ref<UITapGestureRecognizer> m_editingTap;
    Ref<UIGestureRecognizerDelegate> m_editingTapDelegate;
};
