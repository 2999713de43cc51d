/*
 * Lays out, draws and runs a letter keyboard from one list of keys. layOutKeys builds that list
 * for a width; hit testing and drawing both read it, so what is seen and what is touched agree. A
 * touch down remembers a key's index, and the lift presses the key only if it is still the same
 * one. Presses go to whichever responder is first at that moment, and the shift state they leave
 * behind sets the case of the next letter and of the drawn labels.
 */
#include <UIKit/private/UIKeyboardView.h>

#include <CoreGraphics/CGPath.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIKeyInput.h>
#include <UIKit/UITouch.h>
#include <UIKit/text/TextLayout.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr double kSuggestionBar = 44;
constexpr double kTopPadding = 8;
constexpr double kKeyHeight = 42;
// Top to top, so 12 points lie between rows. The fourth row starts at 44 + 8 + 3 * 54 = 214 and
// ends at 256.
constexpr double kRowPitch = 54;
constexpr double kSideMargin = 3;
constexpr double kKeyGap = 6;
constexpr double kCornerRadius = 5;

const char* const kRows[3] = { "qwertyuiop", "asdfghjkl", "zxcvbnm" };

struct Palette {
    CGColor panel, letterKey, specialKey, shadow, text;
};

Palette palette(UIUserInterfaceStyle style)
{
    if (style == UIUserInterfaceStyle::dark)
        return { { 0.17, 0.17, 0.18, 1 }, { 0.42, 0.42, 0.43, 1 }, { 0.27, 0.27, 0.28, 1 }, { 0, 0, 0, 0.6 }, { 1, 1, 1, 1 } };
    return { { 0.82, 0.83, 0.85, 1 }, { 1, 1, 1, 1 }, { 0.67, 0.69, 0.73, 1 }, { 0.54, 0.55, 0.58, 1 }, { 0, 0, 0, 1 } };
}

void fillCap(const CGContextRef& context, CGRect rect, const CGColor& colour)
{
    CGPath path;
    path.addRoundedRect(rect, kCornerRadius, kCornerRadius);
    context->setFillColor(colour);
    context->addPath(path);
    context->fillPath();
}

} // namespace

UIKeyboardView::UIKeyboardView()
{
    setMultipleTouchEnabled(true);
    // Drawing fills bounds() and places the dividers by its width, so a new size needs a fresh
    // drawing.
    layer()->setNeedsDisplayOnBoundsChange(true);
}

// The keys are pushed in the same order for any width, so an index into m_keys still names the
// same key after a new layout, which a pointer would not.
void UIKeyboardView::layOutKeys(double width)
{
    m_keys.clear();
    // Ten keys and nine gaps fill the width between the margins: at 390 points a key is (390 - 6 -
    // 54) / 10 = 33 wide.
    double keyWidth = (width - 2 * kSideMargin - 9 * kKeyGap) / 10;
    auto rowTop = [](int row) { return kSuggestionBar + kTopPadding + row * kRowPitch; };
    for (int row = 0; row < 3; ++row) {
        std::string letters = kRows[row];
        // A row string must not be empty: size() - 1 is unsigned and would wrap. At 390 points the
        // nine-letter row is 9 * 33 + 8 * 6 = 345 wide and starts at 22.5.
        double rowWidth = letters.size() * keyWidth + (letters.size() - 1) * kKeyGap;
        double x = (width - rowWidth) / 2;
        for (char c : letters) {
            m_keys.push_back({ KeyKind::character, std::string(1, c), { { x, rowTop(row) }, { keyWidth, kKeyHeight } } });
            x += keyWidth + kKeyGap;
        }
    }
    // Shift and delete flank the third row.
    double wide = keyWidth * 1.3;
    m_keys.push_back({ KeyKind::shift, "⇧", { { kSideMargin, rowTop(2) }, { wide, kKeyHeight } } });
    m_keys.push_back({ KeyKind::backspace, "⌫", { { width - kSideMargin - wide, rowTop(2) }, { wide, kKeyHeight } } });
    double side = keyWidth * 2.6;
    m_keys.push_back({ KeyKind::numbers, "123", { { kSideMargin, rowTop(3) }, { side, kKeyHeight } } });
    // Space takes what the two side keys and their gaps leave: at 390 points, 390 - 2 * 94.8 =
    // 200.4.
    m_keys.push_back({ KeyKind::space, "space", { { kSideMargin + side + kKeyGap, rowTop(3) }, { width - 2 * (kSideMargin + side + kKeyGap), kKeyHeight } } });
    m_keys.push_back({ KeyKind::returnKey, "return", { { width - kSideMargin - side, rowTop(3) }, { side, kKeyHeight } } });
    setNeedsDisplay();
}

const UIKeyboardView::Key* UIKeyboardView::keyAt(CGPoint point) const
{
    // The gaps belong to the nearest key in the row, as on the phone.
    const Key* nearest = nullptr;
    double best = kKeyGap;
    for (const Key& key : m_keys) {
        // Half a gap on each side and half the row spacing above and below, so neighbours' areas
        // meet without overlapping. A point further out, as in the suggestion bar or the wider
        // space beside shift, finds no key and gives null.
        CGRect grown = CGRectInset(key.frame, -kKeyGap / 2, -(kRowPitch - kKeyHeight) / 2);
        if (CGRectContainsPoint(grown, point)) {
            double dx = std::max({ key.frame.origin.x - point.x, 0.0, point.x - CGRectGetMaxX(key.frame) });
            if (!nearest || dx < best) {
                nearest = &key;
                best = dx;
            }
        }
    }
    return nearest;
}

void UIKeyboardView::beginText(bool hasText)
{
    // Empty text starts with a capital.
    m_shifted = !hasText;
    setNeedsDisplay();
}

void UIKeyboardView::press(const Key& key)
{
    // Null when there is no first responder or it takes no text; shift still changes then, but
    // nothing is typed.
    auto* input = dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder().get());
    switch (key.kind) {
    case KeyKind::character:
        if (input) {
            std::string text = key.label;
            if (m_shifted)
                std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            input->insertText(text);
        }
        // Shift lasts for one letter. Space and return leave it as it is.
        m_shifted = false;
        break;
    case KeyKind::shift:
        m_shifted = !m_shifted;
        break;
    case KeyKind::backspace:
        if (input) {
            input->deleteBackward();
            if (!input->hasText())
                m_shifted = true; // back at the start of the text
        }
        break;
    case KeyKind::space:
        if (input)
            input->insertText(" ");
        break;
    case KeyKind::returnKey:
        if (input)
            input->insertText("\n");
        break;
    case KeyKind::numbers:
        break;
    }
    setNeedsDisplay();
}

void UIKeyboardView::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>&)
{
    // -1 matches no key, so a touch that starts off the keys presses nothing wherever it lifts.
    m_pressed = -1;
    if (touches.empty())
        return;
    if (const Key* key = keyAt(touches.front()->locationInView(this)))
        m_pressed = key - m_keys.data();
}

void UIKeyboardView::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>&)
{
    if (touches.empty())
        return;
    const Key* key = keyAt(touches.front()->locationInView(this));
    // Sliding onto another key before lifting cancels the press.
    if (key && key - m_keys.data() == m_pressed)
        press(*key);
    m_pressed = -1;
}

void UIKeyboardView::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    Palette colours = palette(traitCollection()->userInterfaceStyle());
    context->setFillColor(colours.panel);
    context->fillRect(bounds());
    // The suggestion bar's two dividers.
    context->setFillColor(colours.specialKey);
    for (int i = 1; i < 3; ++i)
        context->fillRect({ { bounds().size.width * i / 3, 12 }, { 1, kSuggestionBar - 24 } });
    for (const Key& key : m_keys) {
        bool letter = key.kind == KeyKind::character || key.kind == KeyKind::space;
        bool highlighted = key.kind == KeyKind::shift && m_shifted;
        // The same cap one point lower, painted first, so that only a thin edge shows beneath the
        // key.
        fillCap(context, CGRectOffset(key.frame, 0, 1), colours.shadow);
        // Shift takes the letter colour while it is on.
        fillCap(context, key.frame, letter || highlighted ? colours.letterKey : colours.specialKey);
        TextOptions options;
        options.font = FontDescription::system(key.kind == KeyKind::character ? 22 : 16);
        options.color = colours.text;
        options.alignment = TextAlignment::center;
        std::string label = key.label;
        if (key.kind == KeyKind::character && m_shifted)
            std::transform(label.begin(), label.end(), label.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        TextLayout text(label, options, key.frame.size.width);
        // The layout centres the label across the key's width only; the height is centred here
        // from the measured text.
        double y = key.frame.origin.y + (key.frame.size.height - text.exactSize().height) / 2;
        text.draw(context, { key.frame.origin.x, y });
    }
}
