/*
 * Lays out styled text with Pango, measures it once at construction and draws it on demand. The
 * constructors join the runs into one string and settle the width and line mode before measure()
 * fills the State that the queries read. Drawing builds a second Pango layout on the target's own
 * context through the same configure(), and the measured shownLines and exactHeight decide where
 * it is cut off. A CoreGraphics target is drawn directly with red and blue exchanged when its
 * operator is over; for other operators the whole text is drawn through a native Cairo context.
 */
#include "TextLayout.h"

#include "ColourGlyphs.h"
#include "PangoText.h"

#include <CoreGraphics/private/CGContextCairo.h>

#include <algorithm>
#include <cmath>

namespace {

bool truncates(LineBreakMode mode)
{
    return mode == LineBreakMode::byTruncatingHead || mode == LineBreakMode::byTruncatingTail
        || mode == LineBreakMode::byTruncatingMiddle;
}

// Whole points, without letting the last bits of a double push 17.0 up to 18.
double roundUp(double value) { return std::ceil(value - 1e-6); }

// How colours reach the target: in Cairo's own order, or in a CoreGraphics context's (red and
// blue exchanged), and multiplied by the target's alpha.
struct Paint {
    bool exchanged = false;
    double alpha = 1;
};

// Colours the half-open byte range [start, end). Pango keeps colour and opacity as separate
// attributes, so two are inserted. With `exchanged` set, pure red (1, 0, 0) is handed over as (0,
// 0, 1).
void addColor(PangoAttrList* list, const CGColor& color, guint start, guint end, const Paint& paint)
{
    double red = paint.exchanged ? color.blue : color.red, blue = paint.exchanged ? color.red : color.blue;
    PangoAttribute* fg = pango_attr_foreground_new(
        PangoText::channel(red), PangoText::channel(color.green), PangoText::channel(blue));
    fg->start_index = start;
    fg->end_index = end;
    pango_attr_list_insert(list, fg);
    // Pango reads a foreground alpha of 0 as "not set" and would paint opaque, so fully
    // transparent text gets the smallest non-zero value, 1 of 65535.
    PangoAttribute* alpha = pango_attr_foreground_alpha_new(std::max<guint16>(1, PangoText::channel(color.alpha * paint.alpha)));
    alpha->start_index = start;
    alpha->end_index = end;
    pango_attr_list_insert(list, alpha);
}

} // namespace

struct TextLayout::State {
    std::string text;
    std::vector<TextRun> runs;
    TextOptions options;
    std::optional<double> width;
    // Set from the options alone, so it can be true without a width; each use checks `width` as
    // well.
    bool singleUnwrappedLine = false; // a one-line limit in a mode that does not truncate
    // Owned here and released by the destructor. It exists even for empty text, because
    // caretRect() asks it for the empty line's position.
    PangoLayout* layout = nullptr;    // the measured layout, on the measuring context
    int shownLines = 0;
    double exactWidth = 0;
    double exactHeight = 0;
    bool clipped = false; // a single unwrapped line wider than the width

    ~State()
    {
        if (layout)
            g_object_unref(layout);
    }

    // Gives a layout on any context the text, attributes and paragraph settings of this one.
    void configure(PangoLayout* target, const Paint& paint = {}) const
    {
        pango_layout_set_text(target, text.c_str(), static_cast<int>(text.size()));
        pango_layout_set_font_description(target, PangoText::description(options.font));
        pango_layout_set_auto_dir(target, TRUE);

        // The base colour covers the whole text and goes in first. Pango lets a later attribute
        // win where two of a kind overlap, so a run's own colour replaces it only if inserted
        // afterwards.
        PangoAttrList* attributes = pango_attr_list_new();
        addColor(attributes, options.color, 0, static_cast<guint>(text.size()), paint);
        guint offset = 0;
        for (const TextRun& run : runs) {
            // Pango's attribute indices count UTF-8 bytes, not characters: runs "é" and "ab" cover
            // [0, 2) and [2, 4). The ranges stay right only while `text` is the runs joined in
            // order.
            guint end = offset + static_cast<guint>(run.text.size());
            if (run.font) {
                PangoAttribute* font = pango_attr_font_desc_new(PangoText::description(*run.font));
                font->start_index = offset;
                font->end_index = end;
                pango_attr_list_insert(attributes, font);
            }
            if (run.color)
                addColor(attributes, *run.color, offset, end, paint);
            offset = end;
        }
        pango_layout_set_attributes(target, attributes);
        // The layout holds its own reference to the list, so this one is given up.
        pango_attr_list_unref(attributes);

        // A negative, NaN or infinite spacing counts as 0, which also keeps lround within its
        // range.
        double spacing = std::isfinite(options.lineSpacing) ? std::max(0.0, options.lineSpacing) : 0.0;
        pango_layout_set_spacing(target, static_cast<int>(std::lround(spacing * PANGO_SCALE)));

        // Without a width set, Pango breaks only at separators in the text. That is also how a
        // one-line limit in a non-truncating mode keeps its line whole, to be clipped in show().
        if (width && !singleUnwrappedLine) {
            // Pango measures in 1/1024 of a point: a width of 100 becomes 102400.
            pango_layout_set_width(target, static_cast<int>(std::lround(*width * PANGO_SCALE)));
            // WORD_CHAR breaks between words but splits a word that is too long for a line by
            // itself.
            pango_layout_set_wrap(target,
                options.lineBreakMode == LineBreakMode::byCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
            // Unlimited text must not ellipsize: Pango's default height of -1 would then shorten
            // each paragraph to one line.
            if (truncates(options.lineBreakMode) && options.numberOfLines > 0) {
                PangoEllipsizeMode mode = options.lineBreakMode == LineBreakMode::byTruncatingHead ? PANGO_ELLIPSIZE_START
                    : options.lineBreakMode == LineBreakMode::byTruncatingMiddle                    ? PANGO_ELLIPSIZE_MIDDLE
                                                                                                    : PANGO_ELLIPSIZE_END;
                pango_layout_set_ellipsize(target, mode);
                // A negative height is a number of lines, but for each paragraph. With a limit of
                // 2, three paragraphs can still give more than two lines, so measure() applies the
                // limit to the total as well.
                pango_layout_set_height(target, -options.numberOfLines);
            }
        }
        switch (options.alignment) {
        case TextAlignment::left:
        case TextAlignment::natural:
            pango_layout_set_alignment(target, PANGO_ALIGN_LEFT);
            break;
        case TextAlignment::center:
            pango_layout_set_alignment(target, PANGO_ALIGN_CENTER);
            break;
        case TextAlignment::right:
            pango_layout_set_alignment(target, PANGO_ALIGN_RIGHT);
            break;
        case TextAlignment::justified:
            // Places the lines that justification leaves unstretched, such as the last one of a
            // paragraph.
            pango_layout_set_alignment(target, PANGO_ALIGN_LEFT);
            pango_layout_set_justify(target, TRUE);
            break;
        }
    }

    // Shows the lines from `origin` in `cr`'s transform, leaving `cr` as found.
    void show(cairo_t* cr, CGPoint origin, const Paint& paint) const
    {
        cairo_save(cr);
        cairo_translate(cr, origin.x, origin.y);
        // The measured layout belongs to the measuring context, so a new one is made for this
        // target and given the same settings. Its line count is compared with the measured
        // shownLines below.
        PangoLayout* layout = pango_layout_new(PangoText::drawingContext(cr));
        configure(layout, paint);
        bool dropsLines = shownLines < pango_layout_get_line_count(layout);
        if (dropsLines || (singleUnwrappedLine && width)) {
            // Lines past the limit, or a single line past its width, are cut off at the edge.
            double w = singleUnwrappedLine && width ? *width : 1e7;
            // When only lines are dropped, the clip must not cut sideways, so it spans 10 million
            // points around the origin. An unwrapped line is instead clipped from 0 to the width.
            double x = singleUnwrappedLine && width ? 0 : -5e6;
            // Starts one font size above the origin to spare marks that rise over the first line,
            // and ends exactly at the shown height: with size 17 and height 40 it runs from -17 to
            // 40.
            cairo_rectangle(cr, x, -options.font.pointSize, w, exactHeight + options.font.pointSize);
            cairo_clip(cr);
        }
        // Cairo renders colour glyphs in its own byte order; into exchanged bytes they go apart.
        std::vector<ColourGlyphs::Placed> colourGlyphs;
        // Otherwise the list stays empty and Pango draws the colour glyphs together with the rest.
        if (paint.exchanged)
            colourGlyphs = ColourGlyphs::takeColourGlyphs(layout);
        pango_cairo_show_layout(cr, layout);
        ColourGlyphs::draw(cr, colourGlyphs, paint.alpha);
        g_object_unref(layout); // after the colour glyphs: they borrow its fonts
        cairo_restore(cr);
    }

    // Fills in the line count and exact size. It runs once, at the end of construction, when text,
    // runs, options, width and singleUnwrappedLine are final; later changes to them would not be
    // measured.
    void measure()
    {
        layout = pango_layout_new(PangoText::measuringContext());
        configure(layout);
        // The layout is configured first and the sizes keep their zeros, so empty text has no
        // shown lines but still has a caret.
        if (text.empty())
            return;
        int total = pango_layout_get_line_count(layout);
        shownLines = options.numberOfLines > 0 ? std::min(total, options.numberOfLines) : total;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        int maxWidth = 0, bottom = 0;
        for (int line = 0; line < shownLines; ++line) {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            // Only the line's own width counts, not its x, so centred or right-aligned text
            // measures no wider than its longest line.
            maxWidth = std::max(maxWidth, logical.width);
            // Line rectangles are in layout coordinates, so the bottom of the last shown line is
            // the total height, spacing between the lines included.
            bottom = logical.y + logical.height;
            if (!pango_layout_iter_next_line(iter))
                break;
        }
        pango_layout_iter_free(iter);
        exactWidth = double(maxWidth) / PANGO_SCALE;
        // A 150-point line in a width of 100 reports 100 and is marked clipped. Pango was given no
        // width here and would not know that anything is hidden.
        if (width && singleUnwrappedLine && exactWidth > *width) {
            exactWidth = *width;
            clipped = true;
        }
        exactHeight = double(bottom) / PANGO_SCALE;
    }
};

// Plain text becomes a single run without font or colour, so it takes its look from the options
// and shares the other constructor's path.
TextLayout::TextLayout(std::string text, TextOptions options, std::optional<double> width)
    : TextLayout(std::vector<TextRun> { TextRun { std::move(text), std::nullopt, std::nullopt } }, std::move(options), width)
{
}

TextLayout::TextLayout(std::vector<TextRun> runs, TextOptions options, std::optional<double> width)
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    // The text is joined before the runs are moved into the state; configure() later needs both.
    for (const TextRun& run : runs)
        s.text += run.text;
    s.runs = std::move(runs);
    s.options = std::move(options);
    // A NaN or infinite width counts as absent and a negative one as 0.
    if (width && std::isfinite(*width))
        s.width = std::max(0.0, *width);
    s.singleUnwrappedLine = s.options.numberOfLines == 1 && !truncates(s.options.lineBreakMode);
    s.measure();
}

// Defined here because unique_ptr needs the complete State to destroy it. A layout that was moved
// from has no state left: it may be destroyed or assigned to, but not queried or drawn.
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

CGSize TextLayout::exactSize() const { return CGSize { m_state->exactWidth, m_state->exactHeight }; }
CGSize TextLayout::size() const { return CGSize { roundUp(m_state->exactWidth), roundUp(m_state->exactHeight) }; }
int TextLayout::lineCount() const { return m_state->shownLines; }

// Text can be hidden in three independent ways: cut at the width, replaced by an ellipsis, or in
// lines past the limit. The last can happen without an ellipsis, so all three are asked.
bool TextLayout::isTruncated() const
{
    if (m_state->text.empty())
        return false;
    return m_state->clipped || pango_layout_is_ellipsized(m_state->layout)
        || m_state->shownLines < pango_layout_get_line_count(m_state->layout);
}

// Rebuilds the shown text from Pango's runs, since only they tell where an ellipsis was placed. A
// line clipped at the width still comes back whole.
std::string TextLayout::visibleText() const
{
    const State& s = *m_state;
    std::string shown;
    for (int i = 0; i < s.shownLines; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(s.layout, i);
        if (!line)
            break;
        if (i > 0)
            shown += "\n";
        for (GSList* node = line->runs; node; node = node->next) {
            const PangoItem* item = static_cast<PangoGlyphItem*>(node->data)->item;
            // The ellipsis item covers the bytes it hides, so copying its range would bring the
            // hidden text back.
            if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS)
                shown += "\u2026";
            else
                shown.append(s.text, item->offset, item->length);
        }
    }
    return shown;
}

CGRect TextLayout::caretRect(size_t index) const
{
    const State& s = *m_state;
    // Clamped before the cast, so a huge index cannot wrap when narrowed to int.
    int byte = static_cast<int>(std::min(index, s.text.size()));
    PangoRectangle strong;
    // Where text directions meet there can be two insertion points; this takes the strong one, for
    // text in the paragraph's base direction.
    pango_layout_get_cursor_pos(s.layout, byte, &strong, nullptr);
    return { { double(strong.x) / PANGO_SCALE, double(strong.y) / PANGO_SCALE }, { 0, double(strong.height) / PANGO_SCALE } };
}

void TextLayout::draw(cairo_t* cr, CGPoint origin) const
{
    if (!cr || m_state->text.empty())
        return;
    m_state->show(cr, origin, Paint {});
}

void TextLayout::draw(const CGContextRef& context, CGPoint origin) const
{
    if (!context || m_state->text.empty())
        return;
    if (CGContextGetCairoOperator(context) == CAIRO_OPERATOR_OVER) {
        // Straight into the context's bytes: plain glyphs in the exchanged colours, colour glyphs
        // each on their own (ColourGlyphs.h); the context's alpha multiplies both.
        m_state->show(CGContextGetCairo(context), origin, Paint { true, CGContextGetAlpha(context) });
        return;
    }
    // Other blend modes act on the text as a whole, so it is drawn apart first, with room
    // around the lines for glyphs that reach past their line boxes (italics, emoji).
    double pad = std::max(4.0, m_state->options.font.pointSize);
    // Aligned lines may lie anywhere within the layout width, so the area covers it all. A 60 by
    // 20 text centred in 200 points at size 17 gets an area of 234 by 54.
    double width = std::max(m_state->exactWidth, m_state->width.value_or(0));
    CGRect area { { origin.x - pad, origin.y - pad }, { width + 2 * pad, m_state->exactHeight + 2 * pad } };
    CGContextDrawNativeCairo(context, area, [&](cairo_t* cr) { draw(cr, origin); });
}

CGSize measureText(const std::string& text, const TextOptions& options, std::optional<double> width)
{
    return TextLayout(text, options, width).size();
}

// The save and restore keep the clip from outliving the call. Text taller than the rect is cut by
// the clip, not reflowed.
void drawText(cairo_t* cr, const std::string& text, const TextOptions& options, CGRect rect)
{
    if (!cr)
        return;
    TextLayout layout(text, options, rect.size.width);
    cairo_save(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
    layout.draw(cr, rect.origin);
    cairo_restore(cr);
}

void drawText(const CGContextRef& context, const std::string& text, const TextOptions& options, CGRect rect)
{
    if (!context)
        return;
    TextLayout layout(text, options, rect.size.width);
    CGContextSaveGState(context);
    CGContextClipToRect(context, rect);
    layout.draw(context, rect.origin);
    CGContextRestoreGState(context);
}
