/*
 * Holds the text as either a plain or an attributed string and builds a TextLayout from it,
 * through layoutFor(), whenever it has to measure, draw or report the visible text. Changes to the
 * text, font, line limit or break mode go through textChanged(), which drops the cached measure
 * and asks for both a new intrinsic size and a new drawing. Changes that affect only the drawing,
 * such as colour or font shrinking, just ask for a redraw.
 */
#include <UIKit/UILabel.h>

#include <UIKit/UIGraphics.h>
#include <UIKit/private/UIKitTextSupport.h>

#include <algorithm>
#include <cmath>

namespace {

Ref<UIFont> defaultLabelFont()
{
    return UIFont::systemFontOfSize(17);
}

} // namespace

UILabel::UILabel()
    : UILabel(CGRectZero)
{
}

UILabel::UILabel(CGRect frame)
    : UIView(frame)
    , m_font(defaultLabelFont())
    , m_textColor(UIColor::labelColor())
{
    setUserInteractionEnabled(false);
    // Only the glyphs are drawn, so whatever lies behind the label has to show through.
    setOpaque(false);
    // Text is drawn into the backing store: a new size needs a new drawing.
    layer()->setNeedsDisplayOnBoundsChange(true);
}

const std::string& UILabel::text() const
{
    // At most one of the two forms holds text, because each setter clears the other.
    return m_attributedText ? m_attributedText->string() : m_text;
}

void UILabel::setText(std::string text)
{
    m_attributedText = nullptr;
    m_text = std::move(text);
    textChanged();
}

Ref<NSAttributedString> UILabel::attributedText() const
{
    if (m_attributedText)
        return m_attributedText;
    if (m_text.empty())
        return nullptr;
    // Built afresh on each call and not stored, so it carries the font and colour of that moment.
    return make<NSAttributedString>(m_text,
        NSAttributes { { NSFontAttributeName, m_font }, { NSForegroundColorAttributeName, m_textColor } });
}

void UILabel::setAttributedText(Ref<NSAttributedString> text)
{
    m_text.clear();
    // An empty attributed string is stored as null, so the label then counts as having no text at
    // all.
    m_attributedText = text && text->length() > 0 ? std::move(text) : nullptr;
    if (m_attributedText) {
        // The first paragraph's alignment becomes the label's own. It stays after a later
        // setText(), and setTextAlignment() can still override it.
        if (auto style = UIKitPrivate::firstParagraphStyle(*m_attributedText))
            m_alignment = style->alignment();
    }
    textChanged();
}

void UILabel::setFont(Ref<UIFont> font)
{
    m_font = font ? std::move(font) : defaultLabelFont();
    textChanged();
}

void UILabel::setTextColor(std::optional<UIColor> color)
{
    m_textColor = color.value_or(UIColor::labelColor());
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment)
{
    m_alignment = alignment;
    forgetMeasure();
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(long lines)
{
    m_numberOfLines = lines < 0 ? 0 : lines;
    textChanged();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode)
{
    m_lineBreakMode = mode;
    textChanged();
}

void UILabel::setPreferredMaxLayoutWidth(double width)
{
    // 0 stands for "not set", and negative, infinite and NaN widths become 0 as well. No redraw is
    // asked for, because drawing wraps to the bounds and not to this width.
    m_preferredMaxLayoutWidth = width > 0 && std::isfinite(width) ? width : 0;
    forgetMeasure();
    invalidateIntrinsicContentSize();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSize = adjusts;
    // The measured sizes use the unshrunk font, so there is no measure to drop here.
    setNeedsDisplay();
}

void UILabel::setMinimumScaleFactor(double factor)
{
    // Finiteness is tested first because clamp would let a NaN through.
    m_minimumScaleFactor = std::isfinite(factor) ? std::clamp(factor, 0.0, 1.0) : 0;
    setNeedsDisplay();
}

void UILabel::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setNeedsDisplay();
}

void UILabel::textChanged()
{
    forgetMeasure();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

TextOptions UILabel::options(double fontScale) const
{
    TextOptions options;
    options.font = m_font->fontDescription();
    // Scales the label's own font. Fonts inside attributed text are scaled in runs(), by the same
    // factor, so that mixed text shrinks evenly.
    options.font.pointSize *= fontScale;
    options.color = m_textColor.CGColor();
    options.alignment = UIKitPrivate::textAlignment(m_alignment);
    options.lineBreakMode = UIKitPrivate::lineBreakMode(m_lineBreakMode);
    options.numberOfLines = static_cast<int>(m_numberOfLines);
    if (m_attributedText) {
        // The first paragraph's line spacing applies to the whole label.
        if (auto style = UIKitPrivate::firstParagraphStyle(*m_attributedText))
            options.lineSpacing = style->lineSpacing();
    }
    return options;
}

std::vector<TextRun> UILabel::runs(double fontScale) const
{
    // A plain run names no font or colour of its own. Those come from options(), already scaled.
    if (!m_attributedText)
        return { TextRun { m_text, std::nullopt, std::nullopt } };
    auto runs = UIKitPrivate::textRuns(*m_attributedText);
    if (fontScale != 1) {
        for (auto& run : runs) {
            if (run.font)
                run.font->pointSize *= fontScale;
        }
    }
    return runs;
}

TextLayout UILabel::layoutFor(std::optional<double> width, double fontScale) const
{
    return TextLayout(runs(fontScale), options(fontScale), width);
}

double UILabel::fittingFontScale(double width) const
{
    // Written as !(width > 0) so that a NaN width also gives no scaling.
    if (!m_adjustsFontSize || m_numberOfLines != 1 || !(width > 0))
        return 1;
    double natural = layoutFor(std::nullopt).exactSize().width;
    if (natural <= width)
        return 1;
    double minimum = m_minimumScaleFactor > 0 ? m_minimumScaleFactor : 0.01;
    // Text 200 points wide in a 150-point label gets 0.75. With a minimum factor of 0.8 it gets
    // 0.8 and is still too wide, which leaves the rest to the line break mode. Without a minimum
    // set, the floor of 0.01 keeps the font size above zero.
    return std::max(minimum, width / natural);
}

CGSize UILabel::sizeThatFits(CGSize size) const
{
    if (text().empty())
        return CGSizeZero;
    std::optional<double> width;
    // A single-line label ignores the offered width, so the result can be wider than the size
    // passed in.
    if (m_numberOfLines != 1 && size.width > 0 && std::isfinite(size.width))
        width = size.width;
    return layoutFor(width).size();
}

CGSize UILabel::intrinsicContentSize() const
{
    if (text().empty())
        return CGSizeZero;
    std::optional<double> width;
    if (m_numberOfLines != 1) {
        if (m_preferredMaxLayoutWidth > 0)
            width = m_preferredMaxLayoutWidth;
        else if (bounds().size.width > 0)
            width = bounds().size.width;
    }
    // Two absent widths compare equal, so the unwrapped measure is reused as well. A changed width
    // misses and measures again.
    if (m_measured && m_measured->width == width)
        return m_measured->size;
    CGSize size = layoutFor(width).size();
    m_measured = Measure { width, size };
    return size;
}

void UILabel::layoutSubviews()
{
    UIView::layoutSubviews();
    // A multi-line label's intrinsic height depends on its width.
    if (m_numberOfLines != 1 && m_preferredMaxLayoutWidth == 0 && !(bounds().size == m_lastDrawnSize)) {
        // The size is recorded before invalidating, so the layout pass that follows at the same
        // size does not invalidate again.
        m_lastDrawnSize = bounds().size;
        invalidateIntrinsicContentSize();
    }
}

std::string UILabel::visibleText() const
{
    if (text().empty())
        return {};
    CGRect b = bounds();
    std::optional<double> width;
    // Without a positive width the text is laid out unwrapped. Otherwise the width and font scale
    // match those in drawRect(), so the answer is what is drawn.
    if (b.size.width > 0)
        width = b.size.width;
    return layoutFor(width, fittingFontScale(b.size.width)).visibleText();
}

void UILabel::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    CGRect b = bounds();
    if (!context || text().empty() || CGRectIsEmpty(b))
        return;
    TextLayout layout = layoutFor(b.size.width, fittingFontScale(b.size.width));
    CGSize textSize = layout.exactSize();
    // Text 20 points high in bounds of 40 starts 10 down. Text taller than the bounds starts at
    // the top, so the clip cuts its end and not its first line.
    CGPoint origin { b.origin.x, b.origin.y + std::max(0.0, (b.size.height - textSize.height) / 2) };
    context->saveGState();
    context->clipToRect(b);
    // Set inside the saved state, so the dimming ends with this drawing.
    if (!m_enabled)
        context->setAlpha(0.5);
    layout.draw(context, origin);
    context->restoreGState();
}
