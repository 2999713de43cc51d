#pragma once
// UIKit's geometry values on top of CoreGraphics': edge insets and offsets, in points.
// Insets are measured inwards from each edge; negative insets grow a rectangle.
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGGeometry.h>

struct UIEdgeInsets {
    CGFloat top = 0;
    CGFloat left = 0;
    CGFloat bottom = 0;
    CGFloat right = 0;
};
OBJC_ENCODE_STRUCT(UIEdgeInsets);

struct UIOffset {
    CGFloat horizontal = 0;
    CGFloat vertical = 0;
};
OBJC_ENCODE_STRUCT(UIOffset);

inline constexpr UIEdgeInsets UIEdgeInsetsZero {};
inline constexpr UIOffset UIOffsetZero {};

inline constexpr UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right)
{
    return { top, left, bottom, right };
}
inline constexpr UIOffset UIOffsetMake(CGFloat horizontal, CGFloat vertical) { return { horizontal, vertical }; }

// The rectangle shrunk by the insets. Unlike CGRectInset the result is not standardized and may
// come out with a negative width or height when the insets exceed the size, as on the device.
inline CGRect UIEdgeInsetsInsetRect(const CGRect& rect, const UIEdgeInsets& insets)
{
    return CGRectMake(rect.origin.x + insets.left, rect.origin.y + insets.top,
        rect.size.width - (insets.left + insets.right), rect.size.height - (insets.top + insets.bottom));
}

inline bool UIEdgeInsetsEqualToEdgeInsets(const UIEdgeInsets& a, const UIEdgeInsets& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
inline bool operator==(const UIEdgeInsets& a, const UIEdgeInsets& b) { return UIEdgeInsetsEqualToEdgeInsets(a, b); }
inline UIEdgeInsets operator+(const UIEdgeInsets& a, const UIEdgeInsets& b)
{
    return { a.top + b.top, a.left + b.left, a.bottom + b.bottom, a.right + b.right };
}
inline UIEdgeInsets operator-(const UIEdgeInsets& a, const UIEdgeInsets& b)
{
    return { a.top - b.top, a.left - b.left, a.bottom - b.bottom, a.right - b.right };
}
inline bool operator==(const UIOffset& a, const UIOffset& b)
{
    return a.horizontal == b.horizontal && a.vertical == b.vertical;
}
