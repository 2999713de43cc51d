/*
 * Keeps attributed text as one UTF-8 string plus ordered byte spans, and edits, compares, measures
 * and draws it. Edits keep the spans in order over the text but may leave neighbours with equal
 * attributes; runs() merges those, and equality, appending and layout read the merged runs. To
 * measure or draw, the runs become TextRun values beside base TextOptions, and a TextLayout does
 * the rest. The NSString functions at the end skip spans, since one attribute dictionary holds for
 * the whole string. Drawing goes to the current graphics context and does nothing when there is
 * none.
 */
#include <UIKit/NSAttributedString.h>

#include <UIKit/UIGraphics.h>
#include <UIKit/private/UIKitTextSupport.h>

#include <algorithm>
#include <cmath>

// --- Paragraph style and attribute reads ---------------------------------------------------------

Ref<NSParagraphStyle> NSParagraphStyle::defaultParagraphStyle()
{
    // Made on the first call; later calls share the same object.
    static const Ref<NSParagraphStyle> style = make<NSParagraphStyle>();
    return style;
}

Ref<UIFont> NSAttributesFont(const NSAttributes& attributes)
{
    auto it = attributes.find(NSFontAttributeName);
    if (it == attributes.end())
        return nullptr;
    // get_if gives null when the key holds another alternative, say a double, where std::get would
    // throw.
    auto* font = std::get_if<Ref<UIFont>>(&it->second);
    return font ? *font : nullptr;
}

std::optional<UIColor> NSAttributesForegroundColor(const NSAttributes& attributes)
{
    auto it = attributes.find(NSForegroundColorAttributeName);
    if (it == attributes.end())
        return std::nullopt;
    if (auto* color = std::get_if<UIColor>(&it->second))
        return *color;
    return std::nullopt;
}

Ref<NSParagraphStyle> NSAttributesParagraphStyle(const NSAttributes& attributes)
{
    auto it = attributes.find(NSParagraphStyleAttributeName);
    if (it == attributes.end())
        return nullptr;
    auto* style = std::get_if<Ref<NSParagraphStyle>>(&it->second);
    return style ? *style : nullptr;
}

namespace {

// Decides whether neighbouring spans merge in runs() and whether two strings are equal.
bool sameAttributes(const NSAttributes& a, const NSAttributes& b)
{
    // Both maps iterate in key order, so with equal sizes one lockstep walk compares them and ib
    // cannot run past its end.
    if (a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        // The alternative index has to match before the std::get below, which throws on a
        // different type.
        if (ia->first != ib->first || ia->second.index() != ib->second.index())
            return false;
        bool equal = std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                const T& other = std::get<T>(ib->second);
                // Fonts made separately can still be equal, so isEqual is asked when the
                // references differ. The other types, paragraph styles included, rely on their own
                // ==.
                if constexpr (std::is_same_v<T, Ref<UIFont>>)
                    return value == other || (value && other && value->isEqual(other.get()));
                else
                    return value == other;
            },
            ia->second);
        if (!equal)
            return false;
    }
    return true;
}

} // namespace

// --- NSAttributedString --------------------------------------------------------------------------

NSAttributedString::NSAttributedString(std::string text, NSAttributes attributes)
    : m_text(std::move(text))
{
    // Empty text gets no span, so its attributes are dropped and text inserted later starts
    // without any.
    if (!m_text.empty())
        m_spans.push_back({ 0, m_text.size(), std::move(attributes) });
}

NSRange NSAttributedString::clamp(NSRange range) const
{
    // Location is limited first so that the subtraction below cannot wrap. With 10 bytes, {8, 5}
    // becomes {8, 2} and {12, 3} becomes {10, 0}; callers can then add location and length without
    // overflow.
    std::size_t location = std::min(range.location, m_text.size());
    std::size_t length = std::min(range.length, m_text.size() - location);
    return { location, length };
}

std::vector<NSAttributedString::Run> NSAttributedString::runs() const
{
    std::vector<Run> result;
    for (const auto& span : m_spans) {
        if (span.end <= span.begin)
            continue;
        std::string text = m_text.substr(span.begin, span.end - span.begin);
        // Merging hides how the text was edited: spans [0, 3) and [3, 6) with equal attributes
        // come out as one run of 6 bytes.
        if (!result.empty() && sameAttributes(result.back().attributes, span.attributes))
            result.back().text += text;
        else
            result.push_back({ std::move(text), span.attributes });
    }
    return result;
}

// Searches the spans linearly. The effective range is that of the stored span, which can be
// shorter than the merged run when a neighbour has equal attributes. An index outside the spans
// reports {index, 0}.
NSAttributes NSAttributedString::attributesAtIndex(std::size_t index, NSRange* effectiveRange) const
{
    for (const auto& span : m_spans) {
        if (index >= span.begin && index < span.end) {
            if (effectiveRange)
                *effectiveRange = { span.begin, span.end - span.begin };
            return span.attributes;
        }
    }
    if (effectiveRange)
        *effectiveRange = { index, 0 };
    return {};
}

// Rebuilds the span list, cutting the spans that cross the range's ends. One span [0, 10) with
// range {3, 4} becomes [0, 3), [3, 7) and [7, 10), and just the middle one changes. With replace
// set the middle starts from nothing; otherwise it keeps its attributes and the given ones
// overwrite equal keys.
void NSAttributedString::setAttributesInRange(const NSAttributes& attributes, NSRange range, bool replace)
{
    range = clamp(range);
    if (range.length == 0)
        return;
    std::size_t begin = range.location, end = range.location + range.length;
    std::vector<Span> spans;
    for (const auto& span : m_spans) {
        // Ends are exclusive, so a span that merely touches the range is copied unchanged.
        if (span.end <= begin || span.begin >= end) {
            spans.push_back(span);
            continue;
        }
        if (span.begin < begin)
            spans.push_back({ span.begin, begin, span.attributes });
        Span middle { std::max(span.begin, begin), std::min(span.end, end), replace ? NSAttributes {} : span.attributes };
        for (const auto& [key, value] : attributes)
            middle.attributes.insert_or_assign(key, value);
        spans.push_back(std::move(middle));
        if (span.end > end)
            spans.push_back({ end, span.end, span.attributes });
    }
    m_spans = std::move(spans);
}

CGSize NSAttributedString::size() const
{
    if (m_text.empty())
        return CGSizeZero;
    // The base options hold the defaults; a run's own font and colour travel in textRuns().
    TextOptions options = UIKitPrivate::textOptions({}, UIKitPrivate::defaultStringDrawingFont(), UIColor::blackColor());
    if (auto style = UIKitPrivate::firstParagraphStyle(*this))
        options.lineSpacing = style->lineSpacing();
    return TextLayout(UIKitPrivate::textRuns(*this), options).exactSize();
}

CGRect NSAttributedString::boundingRectWithSize(CGSize size) const
{
    if (m_text.empty())
        return CGRectZero;
    TextOptions options = UIKitPrivate::textOptions({}, UIKitPrivate::defaultStringDrawingFont(), UIColor::blackColor());
    // Paragraph settings apply to the layout as a whole, so the first style found in the text
    // governs all of it.
    if (auto style = UIKitPrivate::firstParagraphStyle(*this)) {
        options.lineSpacing = style->lineSpacing();
        options.alignment = UIKitPrivate::textAlignment(style->alignment());
    }
    // Wrapping needs a positive, finite width. Zero, negative or infinite widths leave this unset,
    // which lays the text out without a limit; size.height is not consulted.
    std::optional<double> width;
    if (size.width > 0 && std::isfinite(size.width))
        width = size.width;
    return { CGPointZero, TextLayout(UIKitPrivate::textRuns(*this), options, width).exactSize() };
}

void NSAttributedString::drawAtPoint(CGPoint point) const
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context || m_text.empty())
        return;
    TextOptions options = UIKitPrivate::textOptions({}, UIKitPrivate::defaultStringDrawingFont(), UIColor::blackColor());
    TextLayout(UIKitPrivate::textRuns(*this), options).draw(context, point);
}

void NSAttributedString::drawInRect(CGRect rect) const
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context || m_text.empty())
        return;
    TextOptions options = UIKitPrivate::textOptions({}, UIKitPrivate::defaultStringDrawingFont(), UIColor::blackColor());
    if (auto style = UIKitPrivate::firstParagraphStyle(*this)) {
        options.alignment = UIKitPrivate::textAlignment(style->alignment());
        options.lineBreakMode = UIKitPrivate::lineBreakMode(style->lineBreakMode());
        options.lineSpacing = style->lineSpacing();
    }
    // A rectangle of negative size is turned into its positive equivalent, as wrapping, clipping
    // and the origin all use it: x 100 with width -40 becomes x 60 with width 40.
    rect = CGRectStandardize(rect);
    TextLayout layout(UIKitPrivate::textRuns(*this), options, rect.size.width);
    // The clip belongs to the graphics state, so it is saved and restored around the drawing;
    // otherwise it would also cut off whatever the caller draws next.
    context->saveGState();
    context->clipToRect(rect);
    layout.draw(context, rect.origin);
    context->restoreGState();
}

bool NSAttributedString::isEqual(const NSObject* other) const
{
    // The cast gives null for a null or unrelated object, and accepts a mutable string, so
    // mutability does not affect equality.
    auto* text = dynamic_cast<const NSAttributedString*>(other);
    if (!text || text->m_text != m_text)
        return false;
    // Compares merged runs, not spans, so two strings edited in different steps can still be
    // equal.
    auto mine = runs(), theirs = text->runs();
    if (mine.size() != theirs.size())
        return false;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        if (mine[i].text != theirs[i].text || !sameAttributes(mine[i].attributes, theirs[i].attributes))
            return false;
    }
    return true;
}

// --- NSMutableAttributedString -------------------------------------------------------------------

void NSMutableAttributedString::addAttribute(const NSAttributedStringKey& name, const NSAttributeValue& value, NSRange range)
{
    setAttributesInRange({ { name, value } }, range, false);
}

void NSMutableAttributedString::addAttributes(const NSAttributes& attributes, NSRange range)
{
    setAttributesInRange(attributes, range, false);
}

void NSMutableAttributedString::setAttributes(const NSAttributes& attributes, NSRange range)
{
    setAttributesInRange(attributes, range, true);
}

void NSMutableAttributedString::removeAttribute(const NSAttributedStringKey& name, NSRange range)
{
    // Clamped here as well as in setAttributesInRange, because the loop below tests against the
    // same bounds.
    range = clamp(range);
    if (range.length == 0)
        return;
    // Split at the range's ends, then drop the key inside.
    setAttributesInRange({}, range, false);
    // After the split no span crosses either end of the range, so testing for full containment
    // finds each span that must lose the key.
    for (auto& span : m_spans) {
        if (span.begin >= range.location && span.end <= range.location + range.length)
            span.attributes.erase(name);
    }
}

// runs() returns copies before anything here changes, so appending a string to itself works.
// Offsets advance by bytes, which keeps the new spans adjacent to the old ones.
void NSMutableAttributedString::appendAttributedString(const NSAttributedString& other)
{
    std::size_t offset = m_text.size();
    for (const auto& run : other.runs()) {
        m_spans.push_back({ offset, offset + run.text.size(), run.attributes });
        m_text += run.text;
        offset += run.text.size();
    }
}

// Works out the new spans against the old text, then changes the text. Take [0, 4) with A and [4,
// 10) with B, and replace {2, 4} by one byte: delta is -3, and the result is [0, 2) A, [2, 3) A
// and [3, 7) B. A zero length inserts, and empty text deletes.
void NSMutableAttributedString::replaceCharactersInRange(NSRange range, const std::string& text)
{
    range = clamp(range);
    std::size_t begin = range.location, end = range.location + range.length;
    // The new text takes the attributes of the character it replaces (or the one before it).
    NSAttributes inherited = attributesAtIndex(range.length > 0 ? begin : (begin > 0 ? begin - 1 : 0));
    std::vector<Span> spans;
    // Signed, because a replacement shorter than the range moves the following spans back.
    long delta = static_cast<long>(text.size()) - static_cast<long>(range.length);
    bool inserted = false;
    // Runs at most once to effect, since several spans may meet the range. It has to come after
    // the part before the range and ahead of the part behind it to keep the spans in order.
    auto insertNew = [&] {
        if (!inserted && !text.empty())
            spans.push_back({ begin, begin + text.size(), inherited });
        inserted = true;
    };
    for (const auto& span : m_spans) {
        if (span.end <= begin) {
            spans.push_back(span);
            continue;
        }
        if (span.begin < begin)
            spans.push_back({ span.begin, begin, span.attributes });
        insertNew();
        // What remains of the span starts no earlier than the end of the range and shifts by
        // delta. A span lying wholly inside the range adds nothing here and disappears.
        if (span.end > end)
            spans.push_back({ std::max(span.begin, end) + delta, span.end + delta, span.attributes });
    }
    // Needed when no span reaches past begin, as with text added at the end or put into an empty
    // string.
    insertNew();
    m_text.replace(begin, range.length, text);
    m_spans.clear();
    for (auto& span : spans) {
        if (span.end > span.begin)
            m_spans.push_back(std::move(span));
    }
}

// --- Text support and NSString drawing -----------------------------------------------------------

namespace UIKitPrivate {

Ref<UIFont> defaultStringDrawingFont()
{
    // The font is looked up once; the system font stands in when Helvetica cannot be made.
    static const Ref<UIFont> font = [] {
        auto helvetica = UIFont::fontWithName("Helvetica", 12);
        return helvetica ? helvetica : UIFont::systemFontOfSize(12);
    }();
    return font;
}

// Attributes win over the given defaults one by one. Without a paragraph style, alignment, line
// breaking and spacing keep the initial values of TextOptions.
TextOptions textOptions(const NSAttributes& attributes, const Ref<UIFont>& defaultFont, const UIColor& defaultColor)
{
    TextOptions options;
    auto font = NSAttributesFont(attributes);
    options.font = (font ? font : defaultFont)->fontDescription();
    options.color = NSAttributesForegroundColor(attributes).value_or(defaultColor).CGColor();
    if (auto style = NSAttributesParagraphStyle(attributes)) {
        options.alignment = textAlignment(style->alignment());
        options.lineBreakMode = lineBreakMode(style->lineBreakMode());
        options.lineSpacing = style->lineSpacing();
    }
    return options;
}

std::vector<TextRun> textRuns(const NSAttributedString& text)
{
    std::vector<TextRun> runs;
    for (const auto& run : text.runs()) {
        TextRun out;
        out.text = run.text;
        // Font and colour are set just for runs that have them; otherwise the TextRun keeps its
        // initial values.
        if (auto font = NSAttributesFont(run.attributes))
            out.font = font->fontDescription();
        if (auto color = NSAttributesForegroundColor(run.attributes))
            out.color = color->CGColor();
        runs.push_back(std::move(out));
    }
    return runs;
}

// Searches in text order, so a style set on a later run is ignored once an earlier run has one.
Ref<NSParagraphStyle> firstParagraphStyle(const NSAttributedString& text)
{
    for (const auto& run : text.runs()) {
        if (auto style = NSAttributesParagraphStyle(run.attributes))
            return style;
    }
    return nullptr;
}

} // namespace UIKitPrivate

CGSize NSStringSizeWithAttributes(const std::string& text, const NSAttributes& attributes)
{
    if (text.empty())
        return CGSizeZero;
    auto options = UIKitPrivate::textOptions(attributes, UIKitPrivate::defaultStringDrawingFont(), UIColor::blackColor());
    return TextLayout(text, options).exactSize();
}

void NSStringDrawAtPoint(const std::string& text, CGPoint point, const NSAttributes& attributes)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context || text.empty())
        return;
    auto options = UIKitPrivate::textOptions(attributes, UIKitPrivate::defaultStringDrawingFont(), UIColor::blackColor());
    TextLayout(text, options).draw(context, point);
}

void NSStringDrawInRect(const std::string& text, CGRect rect, const NSAttributes& attributes)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context || text.empty())
        return;
    auto options = UIKitPrivate::textOptions(attributes, UIKitPrivate::defaultStringDrawingFont(), UIColor::blackColor());
    // Negative sizes are normalised before the rectangle is used for wrapping.
    drawText(context, text, options, CGRectStandardize(rect));
}

CGRect NSStringBoundingRectWithSize(const std::string& text, CGSize size, const NSAttributes& attributes)
{
    if (text.empty())
        return CGRectZero;
    auto options = UIKitPrivate::textOptions(attributes, UIKitPrivate::defaultStringDrawingFont(), UIColor::blackColor());
    // Same width rule as NSAttributedString::boundingRectWithSize: zero, negative or infinite
    // means no wrapping.
    std::optional<double> width;
    if (size.width > 0 && std::isfinite(size.width))
        width = size.width;
    return { CGPointZero, TextLayout(text, options, width).exactSize() };
}
