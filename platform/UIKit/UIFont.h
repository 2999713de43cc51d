#pragma once
// UIFont: a font at a point size, made through the text engine (UIKit/text): the system font,
// or an installed family found by name through fontconfig ("Helvetica" is served by its metric
// twin). Fonts are immutable; the factories may return the same object for equal requests.
//
// Metrics are points: ascender above the baseline (positive), descender below it (negative),
// lineHeight = ascender − descender.
//
// fontWithName:size: gives null for a name nothing installed serves, as the device gives nil.
// A "-Bold" / "-Italic" / "-BoldItalic" suffix ("Helvetica-Bold") picks that face of the family.
//
// Text styles are the device's constant strings ("UICTFontTextStyleBody"), at the default
// content size category (body 17, headline 17 semibold, footnote 13, …).
//
// Main thread only.
#include <ObjC/NSObject.h>
#include <UIKit/text/FontDescription.h>

#include <string>

class UIFontDescriptor;

using UIFontWeight = double;
inline constexpr UIFontWeight UIFontWeightUltraLight = -0.8;
inline constexpr UIFontWeight UIFontWeightThin = -0.6;
inline constexpr UIFontWeight UIFontWeightLight = -0.4;
inline constexpr UIFontWeight UIFontWeightRegular = 0;
inline constexpr UIFontWeight UIFontWeightMedium = 0.23;
inline constexpr UIFontWeight UIFontWeightSemibold = 0.3;
inline constexpr UIFontWeight UIFontWeightBold = 0.4;
inline constexpr UIFontWeight UIFontWeightHeavy = 0.56;
inline constexpr UIFontWeight UIFontWeightBlack = 0.62;

using UIFontTextStyle = std::string;
inline constexpr const char* UIFontTextStyleLargeTitle = "UICTFontTextStyleTitle0";
inline constexpr const char* UIFontTextStyleTitle1 = "UICTFontTextStyleTitle1";
inline constexpr const char* UIFontTextStyleTitle2 = "UICTFontTextStyleTitle2";
inline constexpr const char* UIFontTextStyleTitle3 = "UICTFontTextStyleTitle3";
inline constexpr const char* UIFontTextStyleHeadline = "UICTFontTextStyleHeadline";
inline constexpr const char* UIFontTextStyleSubheadline = "UICTFontTextStyleSubhead";
inline constexpr const char* UIFontTextStyleBody = "UICTFontTextStyleBody";
inline constexpr const char* UIFontTextStyleCallout = "UICTFontTextStyleCallout";
inline constexpr const char* UIFontTextStyleFootnote = "UICTFontTextStyleFootnote";
inline constexpr const char* UIFontTextStyleCaption1 = "UICTFontTextStyleCaption1";
inline constexpr const char* UIFontTextStyleCaption2 = "UICTFontTextStyleCaption2";

class UIFont : public NSObject {
public:
    OBJC_CLASS(UIFont, NSObject)

    explicit UIFont(FontDescription description, std::string fontName = {}, std::string textStyle = {});

    static Ref<UIFont> systemFontOfSize(double pointSize);
    static Ref<UIFont> systemFontOfSize(double pointSize, UIFontWeight weight);
    static Ref<UIFont> boldSystemFontOfSize(double pointSize);
    static Ref<UIFont> italicSystemFontOfSize(double pointSize);
    // Null for a name no installed font serves.
    static Ref<UIFont> fontWithName(const std::string& name, double pointSize);
    // The body style for an unknown style name.
    static Ref<UIFont> preferredFontForTextStyle(const UIFontTextStyle& style);
    // pointSize 0 keeps the descriptor's size.
    static Ref<UIFont> fontWithDescriptor(const Ref<UIFontDescriptor>& descriptor, double pointSize);
    // The system font size of the device's labels (17).
    static double labelFontSize() { return 17; }
    static double systemFontSize() { return 14; }

    Ref<UIFont> fontWithSize(double pointSize) const;

    // ".SFUI-Semibold" style for the system font, the name given for a named font.
    const std::string& fontName() const { return m_fontName; }
    // ".AppleSystemUIFont" for the system font, the installed family otherwise.
    std::string familyName() const;
    double pointSize() const { return m_description.pointSize; }
    double ascender() const;
    double descender() const;
    double lineHeight() const;
    double capHeight() const;
    UIFontWeight weight() const;
    // The style the font was made for ("UICTFontTextStyleBody"), empty for other fonts.
    const std::string& textStyle() const { return m_textStyle; }
    Ref<UIFontDescriptor> fontDescriptor() const;

    // What the text engine draws with.
    const FontDescription& fontDescription() const { return m_description; }

    bool isEqual(const NSObject* other) const override;
    std::string description() const override;

private:
    FontDescription m_description;
    std::string m_fontName;
    std::string m_textStyle;
};
