#pragma once
// UILabel: read-only text, measured and drawn by the text engine into the label's own backing
// store (a drawRect: of bounds size at the screen's scale).
//
//  - text / attributedText: setting one replaces the other (text gives a plain attributed
//    string in the label's font and colour). Empty text draws nothing and measures zero.
//  - font: the system font of 17 points by default; textColor: labelColor (dynamic, resolved
//    by the label's traits when drawn); textAlignment: natural (left 0, center 1, right 2,
//    justified 3, natural 4); numberOfLines: 1 (0 = as many as the width needs);
//    lineBreakMode: byTruncatingTail.
//  - Text is drawn centred vertically in the bounds, as the device does, clipped to them.
//  - sizeThatFits: is the text's size wrapped to the given width (when the label may use more
//    than one line) under the line limit; intrinsicContentSize is the same for
//    preferredMaxLayoutWidth (or, for multi-line labels without one, the current width; no
//    width at all means one unwrapped paragraph).
//  - adjustsFontSizeToFitWidth (single-line labels) shrinks the font, down to
//    minimumScaleFactor of its size, until the text fits the width.
//
// Main thread only.
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIView.h>
#include <UIKit/text/TextLayout.h>

#include <string>

class UILabel : public UIView {
public:
    OBJC_CLASS(UILabel, UIView)

    UILabel();
    explicit UILabel(CGRect frame);

    const std::string& text() const;
    void setText(std::string text);
    // Null when the label has no text.
    Ref<NSAttributedString> attributedText() const;
    void setAttributedText(Ref<NSAttributedString> text);

    const Ref<UIFont>& font() const { return m_font; }
    // Null restores the default.
    void setFont(Ref<UIFont> font);
    const UIColor& textColor() const { return m_textColor; }
    void setTextColor(std::optional<UIColor> color);
    NSTextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(NSTextAlignment alignment);
    long numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(long lines);
    NSLineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode);
    double preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(double width);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(double factor);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }

    // What the label shows now, after truncation ("…" for hidden text).
    std::string visibleText() const;

    // UIView
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    void drawRect(CGRect rect) override;
    bool drawsContent() const override { return true; }
    void layoutSubviews() override;

private:
    void textChanged();
    TextOptions options(double fontScale = 1) const;
    std::vector<TextRun> runs(double fontScale) const;
    // The layout drawn in `width` (absent: no wrapping).
    TextLayout layoutFor(std::optional<double> width, double fontScale = 1) const;
    double fittingFontScale(double width) const;
    // Forgets the measured size (whatever changes the text's shape calls it).
    void forgetMeasure() { m_measured.reset(); }

    std::string m_text;
    Ref<NSAttributedString> m_attributedText; // set only when given attributed text
    Ref<UIFont> m_font;
    UIColor m_textColor;
    NSTextAlignment m_alignment = NSTextAlignment::natural;
    long m_numberOfLines = 1;
    NSLineBreakMode m_lineBreakMode = NSLineBreakMode::byTruncatingTail;
    double m_preferredMaxLayoutWidth = 0;
    bool m_adjustsFontSize = false;
    double m_minimumScaleFactor = 0;
    bool m_enabled = true;
    bool m_highlighted = false;
    CGSize m_lastDrawnSize {};
    // The last intrinsic size and the wrapping width it was measured at: a layout pass asks
    // every label each time, and measuring shapes the whole text.
    struct Measure {
        std::optional<double> width;
        CGSize size;
    };
    mutable std::optional<Measure> m_measured;
};
