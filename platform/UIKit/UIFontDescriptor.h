#pragma once
// UIFontDescriptor: what a font is asked for by (a family or the system font, a size, a weight,
// a text style) before it is made; UIFont::fontWithDescriptor:size: makes it. UIFontMetrics
// scales fonts for the user's content size category; only the default category exists here, so
// scaling is the identity.
//
// Main thread only.
#include <ObjC/NSObject.h>
#include <UIKit/UIFont.h>

class UIFontDescriptor : public NSObject {
public:
    OBJC_CLASS(UIFontDescriptor, NSObject)

    explicit UIFontDescriptor(FontDescription description, std::string textStyle = {})
        : m_description(std::move(description))
        , m_textStyle(std::move(textStyle))
    {
    }

    // The body style's descriptor for an unknown style name.
    static Ref<UIFontDescriptor> preferredFontDescriptorWithTextStyle(const UIFontTextStyle& style);

    double pointSize() const { return m_description.pointSize; }
    const std::string& textStyle() const { return m_textStyle; }
    const FontDescription& fontDescription() const { return m_description; }
    Ref<UIFontDescriptor> fontDescriptorWithSize(double pointSize) const;

private:
    FontDescription m_description;
    std::string m_textStyle;
};

class UIFontMetrics : public NSObject {
public:
    OBJC_CLASS(UIFontMetrics, NSObject)

    explicit UIFontMetrics(UIFontTextStyle style = UIFontTextStyleBody)
        : m_style(std::move(style))
    {
    }
    static Ref<UIFontMetrics> defaultMetrics();
    static Ref<UIFontMetrics> metricsForTextStyle(const UIFontTextStyle& style);

    // At the default content size category: the font itself / the value itself.
    Ref<UIFont> scaledFontForFont(const Ref<UIFont>& font) const;
    Ref<UIFont> scaledFontForFont(const Ref<UIFont>& font, double maximumPointSize) const;
    double scaledValueForValue(double value) const { return value; }

private:
    UIFontTextStyle m_style;
};
