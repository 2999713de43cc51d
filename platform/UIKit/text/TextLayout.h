#pragma once
// Text measured and drawn through Pango: plain or attributed (runs with their own font and
// colour), on one line or wrapped to a width, with a line limit and the device's line break
// modes, aligned left, centre, right, natural or justified.
//
// Units and space: points; a layout's lines start at its origin (top-left, y down). Measured
// sizes round up to whole points like the device (ceil), `exactSize` keeps the fractions.
// Empty text measures 0 × 0 and has no lines.
//
// Line limits: numberOfLines 0 means unlimited. With a limit and a width, the truncating modes
// end the last line with "…" (head and middle place it accordingly); the other modes keep the
// first lines whole and drop the rest, and a one-line limit does not wrap at all: the line is
// cut off at the width.
//
// Thread: main thread only. Fonts and font maps are shared and cached (see PangoText.h); a
// TextLayout itself is cheap to make and to throw away.
#include <UIKit/text/FontDescription.h>

#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

// Values as on the device (NSTextAlignment, NSLineBreakMode).
enum class TextAlignment { left = 0, center = 1, right = 2, justified = 3, natural = 4 };
enum class LineBreakMode {
    byWordWrapping = 0,
    byCharWrapping = 1,
    byClipping = 2,
    byTruncatingHead = 3,
    byTruncatingTail = 4,
    byTruncatingMiddle = 5,
};

// A piece of attributed text; absent attributes come from the layout's options.
struct TextRun {
    std::string text; // UTF-8
    std::optional<FontDescription> font;
    std::optional<CGColor> color;
};

struct TextOptions {
    FontDescription font = FontDescription::system(17);
    CGColor color = CGColorGetConstantBlack();
    TextAlignment alignment = TextAlignment::natural;
    LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
    int numberOfLines = 0;  // 0: unlimited
    double lineSpacing = 0; // points added between lines
};

class TextLayout {
public:
    // `width` absent: lines break only at line separators in the text, and alignment is within
    // the text's own width.
    TextLayout(std::string text, TextOptions options, std::optional<double> width = std::nullopt);
    TextLayout(std::vector<TextRun> runs, TextOptions options, std::optional<double> width = std::nullopt);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    CGSize size() const;      // rounded up to whole points
    CGSize exactSize() const; // unrounded
    int lineCount() const;    // lines shown, after the line limit
    bool isTruncated() const; // some text is not shown (behind an ellipsis, in dropped lines, clipped)
    // The text as shown: hidden text replaced by "…", lines joined by "\n".
    std::string visibleText() const;
    // The insertion point before byte `index` of the text (clamped to its end), in the layout's
    // space: a zero-width rectangle as high as its line. Empty text has one empty line there,
    // placed by the alignment.
    CGRect caretRect(size_t index) const;

    // Draws the shown lines with their origin at `origin`, in the current transform of `cr`
    // (its scale is the caller's), leaving the state of `cr` as found. Colours are given to
    // Cairo as they are (Cairo's own byte order).
    void draw(cairo_t* cr, CGPoint origin) const;
    // The same into a CoreGraphics context (top-left user space, points), through its alpha,
    // clip and blend mode.
    void draw(const CGContextRef& context, CGPoint origin) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// One-call forms.
CGSize measureText(const std::string& text, const TextOptions& options, std::optional<double> width = std::nullopt);
// Lays the text out to the rect's width and draws it from the rect's top-left, clipped to the rect.
void drawText(cairo_t* cr, const std::string& text, const TextOptions& options, CGRect rect);
void drawText(const CGContextRef& context, const std::string& text, const TextOptions& options, CGRect rect);
