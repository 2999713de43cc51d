#pragma once
// Attributed text: a UTF-8 string with attribute runs, and the paragraph style attribute.
//
// Attributes are keyed by the device's names (NSFontAttributeName, …) with typed values: a font,
// a colour, a paragraph style or a number. Ranges are in bytes of the UTF-8 text ({location,
// length}); ranges past the end are clamped. Reading an attribute that was never set gives
// nothing; drawing then uses the defaults (Helvetica 12, black, natural alignment, as on the
// device).
//
// NSAttributedString is immutable once made; NSMutableAttributedString adds the editing
// operations. NSParagraphStyle likewise, with NSMutableParagraphStyle.
//
// Main thread only (fonts).
#include <CoreGraphics/CGGeometry.h>
#include <ObjC/NSObject.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

enum class NSTextAlignment : long { left = 0, center = 1, right = 2, justified = 3, natural = 4 };

enum class NSLineBreakMode : long {
    byWordWrapping = 0,
    byCharWrapping = 1,
    byClipping = 2,
    byTruncatingHead = 3,
    byTruncatingTail = 4,
    byTruncatingMiddle = 5,
};

class NSParagraphStyle : public NSObject {
public:
    OBJC_CLASS(NSParagraphStyle, NSObject)

    static Ref<NSParagraphStyle> defaultParagraphStyle();

    NSTextAlignment alignment() const { return m_alignment; }
    NSLineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    // Points added between lines.
    double lineSpacing() const { return m_lineSpacing; }
    double paragraphSpacing() const { return m_paragraphSpacing; }

protected:
    NSTextAlignment m_alignment = NSTextAlignment::natural;
    NSLineBreakMode m_lineBreakMode = NSLineBreakMode::byWordWrapping;
    double m_lineSpacing = 0;
    double m_paragraphSpacing = 0;
};

class NSMutableParagraphStyle : public NSParagraphStyle {
public:
    OBJC_CLASS(NSMutableParagraphStyle, NSParagraphStyle)

    void setAlignment(NSTextAlignment alignment) { m_alignment = alignment; }
    void setLineBreakMode(NSLineBreakMode mode) { m_lineBreakMode = mode; }
    void setLineSpacing(double spacing) { m_lineSpacing = spacing; }
    void setParagraphSpacing(double spacing) { m_paragraphSpacing = spacing; }
};

using NSAttributedStringKey = std::string;
inline constexpr const char* NSFontAttributeName = "NSFont";
inline constexpr const char* NSForegroundColorAttributeName = "NSColor";
inline constexpr const char* NSBackgroundColorAttributeName = "NSBackgroundColor";
inline constexpr const char* NSParagraphStyleAttributeName = "NSParagraphStyle";
inline constexpr const char* NSKernAttributeName = "NSKern";

using NSAttributeValue = std::variant<Ref<UIFont>, UIColor, Ref<NSParagraphStyle>, double>;
using NSAttributes = std::map<NSAttributedStringKey, NSAttributeValue>;

struct NSRange {
    std::size_t location = 0;
    std::size_t length = 0;
};
inline NSRange NSMakeRange(std::size_t location, std::size_t length) { return { location, length }; }

// Typed reads of an attribute dictionary; nothing when absent or of another type.
Ref<UIFont> NSAttributesFont(const NSAttributes& attributes);
std::optional<UIColor> NSAttributesForegroundColor(const NSAttributes& attributes);
Ref<NSParagraphStyle> NSAttributesParagraphStyle(const NSAttributes& attributes);

class NSAttributedString : public NSObject {
public:
    OBJC_CLASS(NSAttributedString, NSObject)

    // One run of text with its attributes.
    struct Run {
        std::string text;
        NSAttributes attributes;
    };

    NSAttributedString() = default;
    explicit NSAttributedString(std::string text, NSAttributes attributes = {});

    const std::string& string() const { return m_text; }
    std::size_t length() const { return m_text.size(); }
    // Runs in order, adjacent runs with equal attributes merged; empty text has none.
    std::vector<Run> runs() const;
    // The attributes at a byte index (empty past the end), and the range they hold over.
    NSAttributes attributesAtIndex(std::size_t index, NSRange* effectiveRange = nullptr) const;

    // Measured as one paragraph (unlimited width) or wrapped to a width, in points.
    CGSize size() const;
    CGRect boundingRectWithSize(CGSize size) const;
    // Into the current context (UIGraphicsGetCurrentContext).
    void drawAtPoint(CGPoint point) const;
    void drawInRect(CGRect rect) const;

    bool isEqual(const NSObject* other) const override;

protected:
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
        NSAttributes attributes;
    };
    void setAttributesInRange(const NSAttributes& attributes, NSRange range, bool replace);
    NSRange clamp(NSRange range) const;

    std::string m_text;
    // Cover the text without gaps, in order (one span per distinct attribute run).
    std::vector<Span> m_spans;
};

class NSMutableAttributedString : public NSAttributedString {
public:
    OBJC_CLASS(NSMutableAttributedString, NSAttributedString)

    NSMutableAttributedString() = default;
    explicit NSMutableAttributedString(std::string text, NSAttributes attributes = {})
        : NSAttributedString(std::move(text), std::move(attributes))
    {
    }

    void addAttribute(const NSAttributedStringKey& name, const NSAttributeValue& value, NSRange range);
    void addAttributes(const NSAttributes& attributes, NSRange range);
    void setAttributes(const NSAttributes& attributes, NSRange range);
    void removeAttribute(const NSAttributedStringKey& name, NSRange range);
    void appendAttributedString(const NSAttributedString& other);
    void replaceCharactersInRange(NSRange range, const std::string& text);
};

// NSString (UIKit additions): sizeWithAttributes:, drawAtPoint:withAttributes:,
// drawInRect:withAttributes:, boundingRectWithSize:options:attributes:context:. Points; the
// rect form wraps to the rect's width and clips to it.
CGSize NSStringSizeWithAttributes(const std::string& text, const NSAttributes& attributes);
void NSStringDrawAtPoint(const std::string& text, CGPoint point, const NSAttributes& attributes);
void NSStringDrawInRect(const std::string& text, CGRect rect, const NSAttributes& attributes);
CGRect NSStringBoundingRectWithSize(const std::string& text, CGSize size, const NSAttributes& attributes);
