/*
 * Edits, measures and draws a UTF-8 string with a caret kept as a byte offset. Typed input passes
 * through replace(), which asks the delegate, changes the string, moves the caret and then reports
 * the change. Measuring, caret placement and drawing each build a fresh layout from the current
 * text and font, so there is no cached layout to invalidate. Editing follows first-responder
 * status, which a tap, the delegate and leaving the window can change.
 */
#include <UIKit/UITextView.h>

#include <UIKit/UIGraphics.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/private/UIKeyboardState.h>
#include <UIKit/private/UIKitTextSupport.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Ref<UIFont> defaultTextViewFont() { return UIFont::systemFontOfSize(12); }

// A tap on the text view begins editing alongside whatever else recognises the tap (an
// app's own tap recogniser on the same view still fires).
class EditingTapDelegate : public UIGestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer*, UIGestureRecognizer*) override { return true; }
};

// Code points that attach to the one before them: the zero-width joiner, variation selectors,
// skin-tone modifiers, the enclosing keycap, tag characters and combining marks. previousCharacter
// keeps stepping back while it stands on one of these.
bool isContinuation(unsigned cp)
{
    return cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x1F3FB && cp <= 0x1F3FF) || cp == 0x20E3
        || (cp >= 0xE0020 && cp <= 0xE007F) || (cp >= 0x0300 && cp <= 0x036F);
}

bool isRegionalIndicator(unsigned cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

// Start of the code point that ends just before `end`.
size_t previousCodePoint(const std::string& text, size_t end, unsigned* cp)
{
    // end must be greater than 0, since the loop steps back before it tests. It then passes over
    // UTF-8 continuation bytes (10xxxxxx) until it stands on a lead byte.
    size_t start = end;
    do {
        --start;
    } while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
    unsigned value = static_cast<unsigned char>(text[start]);
    // The lead byte tells how many bytes follow. For C3 A9, extra is 1, the mask leaves 3, and (3
    // << 6) | 0x29 gives 0xE9.
    int extra = value >= 0xF0 ? 3 : value >= 0xE0 ? 2 : value >= 0xC0 ? 1 : 0;
    value &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
    // The check against end keeps a truncated sequence from reading beyond the character.
    for (int i = 1; i <= extra && start + i < end; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[start + i]) & 0x3F);
    *cp = value;
    return start;
}

// Start of the user-perceived character that ends at `end`: a base with its modifiers,
// variation selectors and joined parts, or a pair of regional indicators (a flag).
size_t previousCharacter(const std::string& text, size_t end)
{
    unsigned cp = 0;
    size_t start = previousCodePoint(text, end, &cp);
    if (isRegionalIndicator(cp) && start > 0) {
        unsigned before = 0;
        size_t other = previousCodePoint(text, start, &before);
        return isRegionalIndicator(before) ? other : start;
    }
    // Steps back while the current code point attaches to the previous one, or the previous one is
    // a joiner. For man, U+200D, woman it goes from woman to the joiner to man and stops there, so
    // 4 + 3 + 4 = 11 bytes count as one character.
    while (start > 0) {
        bool joinedToPrevious = isContinuation(cp);
        unsigned before = 0;
        size_t other = previousCodePoint(text, start, &before);
        if (joinedToPrevious || before == 0x200D) {
            start = other;
            cp = before;
            continue;
        }
        break;
    }
    return start;
}

} // namespace

void UITextView::objcRegisterMethods(Class cls)
{
    // The name must match the selector that didMoveToWindow gives the tap recogniser.
    objc::addMember<&UITextView::editingTapped>(cls, "_editingTapped:");
}

UITextView::UITextView()
    : UITextView(CGRectZero)
{
}

UITextView::UITextView(CGRect frame)
    : UIView(frame)
    , m_font(defaultTextViewFont())
    , m_textColor(UIColor::labelColor())
{
    setOpaque(false);
    // The wrap width comes from the bounds, so a resize needs a new drawing and not a stretched
    // old one.
    layer()->setNeedsDisplayOnBoundsChange(true);
}

UITextView::~UITextView() = default;

void UITextView::didMoveToWindow()
{
    // Leaving the window ends editing, as on the device (the keyboard goes down).
    if (!window() && isFirstResponder())
        resignFirstResponder();
    // The editing tap needs the view owned (its target), so it is made once it is on screen.
    if (m_editingTap || !window())
        return;
    m_editingTap = make<UITapGestureRecognizer>(ref(this), sel_registerName("_editingTapped:"));
    // The view holds the delegate in a member, so it lives as long as the view does.
    m_editingTapDelegate = std::make_shared<EditingTapDelegate>();
    m_editingTap->setDelegate(m_editingTapDelegate);
    m_editingTap->setCancelsTouchesInView(false);
    addGestureRecognizer(m_editingTap);
}

void UITextView::editingTapped(const Ref<UIGestureRecognizer>& recognizer)
{
    // A tap during editing changes nothing. On a view that is not editable, becomeFirstResponder
    // refuses through canBecomeFirstResponder.
    if (recognizer->state() == UIGestureRecognizerState::ended && !isFirstResponder())
        becomeFirstResponder();
}

void UITextView::setText(std::string text)
{
    m_text = std::move(text);
    // The caret must stay within the text, because replace() uses it as a position in the string
    // and std::string::replace throws when that lies past the end.
    m_caret = m_text.size();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void UITextView::setFont(Ref<UIFont> font)
{
    m_font = font ? std::move(font) : defaultTextViewFont();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void UITextView::setTextColor(std::optional<UIColor> color)
{
    m_textColor = color.value_or(UIColor::labelColor());
    setNeedsDisplay();
}

void UITextView::setTextAlignment(NSTextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void UITextView::setScrollEnabled(bool enabled)
{
    // The intrinsic size switches between none and the measured text size with this flag, so the
    // old value is no longer valid.
    m_scrollEnabled = enabled;
    invalidateIntrinsicContentSize();
}

void UITextView::setEditable(bool editable)
{
    m_editable = editable;
    // The delegate can refuse to end editing and leave the view first responder; insertText and
    // deleteBackward therefore check m_editable themselves.
    if (!editable && isFirstResponder())
        resignFirstResponder();
}

void UITextView::setTextContainerInset(UIEdgeInsets inset)
{
    m_textContainerInset = inset;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

bool UITextView::becomeFirstResponder()
{
    // Returning early keeps the delegate from being asked, or told of a beginning, a second time
    // during one editing session.
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->textViewShouldBeginEditing(this))
        return false;
    // The keyboard follows once the whole change (the previous responder's end included) is
    // done and this view has begun editing.
    UIKeyboardState::ResponderChange change;
    if (!UIView::becomeFirstResponder())
        return false;
    m_caret = m_text.size();
    setNeedsDisplay();
    // Looked up again after the base call, so a delegate set in the meantime is the one that is
    // told.
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidBeginEditing(this);
    return true;
}

bool UITextView::resignFirstResponder()
{
    // When the view is not editing, the base class answers and the delegate is not consulted.
    if (!isFirstResponder())
        return UIView::resignFirstResponder();
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->textViewShouldEndEditing(this))
        return false;
    UIKeyboardState::ResponderChange change;
    UIView::resignFirstResponder();
    setNeedsDisplay();
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidEndEditing(this);
    return true;
}

void UITextView::replace(NSRange range, const std::string& text)
{
    // The delegate is asked while the old text is still in place, so the range refers to that
    // text; a refusal leaves both text and caret untouched.
    if (auto delegate = m_delegate.lock(); delegate && !delegate->textViewShouldChangeTextInRange(this, range, text))
        return;
    m_text.replace(range.location, range.length, text);
    // The caret lands after the inserted bytes: adding a two-byte character at 3 gives 5. A
    // deletion passes an empty string, so the caret ends at the start of the removed range.
    m_caret = range.location + text.size();
    changed();
}

void UITextView::changed()
{
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
    if (auto delegate = m_delegate.lock())
        delegate->textViewDidChange(this);
}

void UITextView::insertText(const std::string& text)
{
    if (!m_editable || text.empty())
        return;
    replace({ m_caret, 0 }, text);
}

void UITextView::deleteBackward()
{
    // Stopping at 0 also meets the precondition of previousCodePoint, which needs at least one
    // byte before the caret.
    if (!m_editable || m_caret == 0)
        return;
    size_t start = previousCharacter(m_text, m_caret);
    replace({ start, m_caret - start }, "");
}

double UITextView::textWidth(double viewWidth) const
{
    // With the default insets a view 100 points wide leaves 100 - 0 - 0 - 2 * 5 = 90 for text. A
    // view narrower than its padding gives 0 and not a negative width.
    return std::max(0.0, viewWidth - m_textContainerInset.left - m_textContainerInset.right - 2 * lineFragmentPadding);
}

// A width wraps the text to it; nullopt lays it out unwrapped. The colour is resolved here against
// the current interface style, so each layout picks up a light or dark change.
TextLayout UITextView::layoutFor(std::optional<double> width) const
{
    TextOptions options;
    options.font = m_font->fontDescription();
    options.color = m_textColor.resolvedCGColor(traitCollection()->userInterfaceStyle());
    options.alignment = UIKitPrivate::textAlignment(m_alignment);
    options.lineBreakMode = LineBreakMode::byWordWrapping;
    return TextLayout(m_text, options, width);
}

CGSize UITextView::sizeThatFits(CGSize size) const
{
    double width = std::isfinite(size.width) ? size.width : intrinsicContentSize().width;
    double textHeight = m_text.empty() ? m_font->lineHeight() : layoutFor(textWidth(width)).exactSize().height;
    // The small subtraction keeps rounding noise from adding a point: 30.0000004 becomes
    // 29.9999994 and rounds up to 30, not 31.
    return { width, std::ceil(textHeight + m_textContainerInset.top + m_textContainerInset.bottom - 1e-6) };
}

CGSize UITextView::intrinsicContentSize() const
{
    if (m_scrollEnabled)
        return { UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric };
    // Empty text still takes one line, so with the default insets the size is 10 wide and the line
    // height plus 16 high, rounded up.
    CGSize natural = m_text.empty() ? CGSize { 0, m_font->lineHeight() } : layoutFor(std::nullopt).exactSize();
    return { std::ceil(natural.width + 2 * lineFragmentPadding + m_textContainerInset.left + m_textContainerInset.right - 1e-6),
        std::ceil(natural.height + m_textContainerInset.top + m_textContainerInset.bottom - 1e-6) };
}

CGRect UITextView::caretRect() const
{
    CGRect b = bounds();
    TextLayout layout = layoutFor(textWidth(b.size.width));
    CGRect caret = layout.caretRect(m_caret);
    // The layout's caret is relative to the text origin. These offsets must match the origin used
    // in drawRect, or the caret drifts away from the text.
    caret.origin.x += b.origin.x + m_textContainerInset.left + lineFragmentPadding;
    caret.origin.y += b.origin.y + m_textContainerInset.top;
    if (m_text.empty() || caret.size.height <= 0)
        caret.size.height = m_font->lineHeight();
    return caret;
}

void UITextView::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    CGRect b = bounds();
    if (!context || CGRectIsEmpty(b))
        return;
    context->saveGState();
    // Text taller than the view is cut off at its bounds; the saved state is restored at the end
    // so that the clip does not outlast this call.
    context->clipToRect(b);
    CGPoint origin { b.origin.x + m_textContainerInset.left + lineFragmentPadding, b.origin.y + m_textContainerInset.top };
    TextLayout layout = layoutFor(textWidth(b.size.width));
    layout.draw(context, origin);
    if (isFirstResponder()) {
        CGRect caret = caretRect();
        context->setFillColor(tintColor().resolvedCGColor(traitCollection()->userInterfaceStyle()));
        // The caret rectangle has no width, so a bar 2 points wide is centred on it: a caret at x
        // = 5 covers 4 to 6.
        context->fillRect({ { caret.origin.x - 1, caret.origin.y }, { 2, caret.size.height } });
    }
    context->restoreGState();
}
