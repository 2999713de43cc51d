#pragma once
// A 4 × 4 transform of layers, the device's CATransform3D. Points are row vectors
// (x, y, z, 1) · M, so the translation sits in m41, m42, m43 and CATransform3DConcat(a, b)
// applies a first, then b. The "modify" forms (CATransform3DTranslate/Scale/Rotate(t, ...))
// put the new step before t, in t's own space, as on the device.
//
// The renderer draws in 2D: it uses the affine part (m11, m12, m21, m22, m41, m42) and ignores
// perspective and depth.
#include <CoreGraphics/CGAffineTransform.h>

struct CATransform3D {
    CGFloat m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    CGFloat m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    CGFloat m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    CGFloat m41 = 0, m42 = 0, m43 = 0, m44 = 1;
};
OBJC_ENCODE_STRUCT(CATransform3D);

inline constexpr CATransform3D CATransform3DIdentity {};

bool CATransform3DIsIdentity(const CATransform3D& t);
bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b);
CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz);
// Rotation by `angle` radians about the axis (x, y, z); a zero axis gives the identity.
CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b);
CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
// A singular transform is returned unchanged.
CATransform3D CATransform3DInvert(const CATransform3D& t);

CATransform3D CATransform3DMakeAffineTransform(const CGAffineTransform& t);
// True when the transform is exactly a 2D affine one (nothing in z or perspective).
bool CATransform3DIsAffine(const CATransform3D& t);
// The 2D part, whether or not the transform is affine.
CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t);

inline bool operator==(const CATransform3D& a, const CATransform3D& b) { return CATransform3DEqualToTransform(a, b); }
inline CATransform3D operator*(const CATransform3D& a, const CATransform3D& b) { return CATransform3DConcat(a, b); }

// Blend of two transforms for animations, t = 0 gives `from`, 1 gives `to`. Affine transforms
// are decomposed (scale, shear, rotation, translation) and the parts blended, so a rotation
// turns rather than shrinking through the middle; others are blended element by element.
CATransform3D CATransform3DInterpolate(const CATransform3D& from, const CATransform3D& to, double t);
