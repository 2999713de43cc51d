#pragma once
// Between UIKit's text classes (labels, attributed strings, NSString drawing) and the text
// engine: attributes become text options and runs.
#include <UIKit/NSAttributedString.h>
#include <UIKit/text/TextLayout.h>

namespace UIKitPrivate {

// The device's default for drawing text without a font attribute: Helvetica 12.
Ref<UIFont> defaultStringDrawingFont();

inline TextAlignment textAlignment(NSTextAlignment alignment) { return static_cast<TextAlignment>(alignment); }
inline LineBreakMode lineBreakMode(NSLineBreakMode mode) { return static_cast<LineBreakMode>(mode); }

// Options from an attribute dictionary over the given defaults (colours resolved with the
// current traits).
TextOptions textOptions(const NSAttributes& attributes, const Ref<UIFont>& defaultFont, const UIColor& defaultColor);
// Runs of an attributed string; attributes a run lacks fall back to the layout's options.
std::vector<TextRun> textRuns(const NSAttributedString& text);
// The paragraph style of the first run that has one.
Ref<NSParagraphStyle> firstParagraphStyle(const NSAttributedString& text);

} // namespace UIKitPrivate
