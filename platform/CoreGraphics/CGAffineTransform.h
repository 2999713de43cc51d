#pragma once
// A 2D affine transform, the device's CGAffineTransform:
//     x' = a·x + c·y + tx
//     y' = b·x + d·y + ty
// Angles are radians; with the top-left, y-down space a positive angle turns visually clockwise.
//
// Order: CGAffineTransformConcat(t1, t2) applies t1 first, then t2. The "modify" forms
// (CGAffineTransformTranslate/Scale/Rotate(t, ...)) put the new step *before* t, i.e. they work
// in t's own space, as on the device. operator* is Concat: (t1 * t2) applies t1, then t2.
//
// CGAffineTransformInvert of a singular transform (determinant 0) returns the transform
// unchanged, as on the device.
#include <CoreGraphics/CGGeometry.h>

struct CGAffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
OBJC_ENCODE_STRUCT(CGAffineTransform);

inline constexpr CGAffineTransform CGAffineTransformIdentity {};

inline constexpr CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty)
{
    return { a, b, c, d, tx, ty };
}
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle);

CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2);
CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, CGFloat angle);
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t);

bool CGAffineTransformIsIdentity(const CGAffineTransform& t);
bool CGAffineTransformEqualToTransform(const CGAffineTransform& t1, const CGAffineTransform& t2);

CGPoint CGPointApplyAffineTransform(const CGPoint& point, const CGAffineTransform& t);
// The linear part only (no translation); components may come out negative.
CGSize CGSizeApplyAffineTransform(const CGSize& size, const CGAffineTransform& t);
// The bounding box of the transformed corners. Null stays null, infinite stays infinite.
CGRect CGRectApplyAffineTransform(const CGRect& rect, const CGAffineTransform& t);

inline bool operator==(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    return CGAffineTransformEqualToTransform(t1, t2);
}
inline CGAffineTransform operator*(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    return CGAffineTransformConcat(t1, t2);
}

// A transform read as scale, then shear, then rotation, then translation:
//     t = Scale(scaleX, scaleY) · Shear(shear) · Rotate(rotation) · Translate(tx, ty)
// where Shear(k) maps (x, y) to (x + k·y, y) and scaleY carries the sign of a mirrored
// transform. Compose() rebuilds the transform exactly (up to rounding). Interpolating these
// components is how a rotation animates without collapsing through a zero scale.
struct CGAffineTransformParts {
    CGFloat scaleX = 1, scaleY = 1, shear = 0, rotation = 0, tx = 0, ty = 0;
};
CGAffineTransformParts CGAffineTransformDecompose(const CGAffineTransform& t);
CGAffineTransform CGAffineTransformCompose(const CGAffineTransformParts& parts);
CGFloat CGAffineTransformGetRotation(const CGAffineTransform& t);
CGSize CGAffineTransformGetScale(const CGAffineTransform& t);
