/*
 * Affine arithmetic on row vectors: a point stands to the left of the matrix, so the left factor
 * of a product acts first. The translate, scale and rotate forms build a single step and
 * concatenate it in front of the given transform. Decomposing splits a matrix into scale, shear,
 * rotation and offset, composing multiplies those parts back in the same order, and the rotation
 * and scale getters read from the decomposition.
 */
#include <CoreGraphics/CGAffineTransform.h>

#include <algorithm>

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return { 1, 0, 0, 1, tx, ty }; }
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return { sx, 0, 0, sy, 0, 0 }; }

CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle)
{
    CGFloat c = std::cos(angle);
    CGFloat s = std::sin(angle);
    return { c, s, -s, c, 0, 0 };
}

CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    // The offset of t1 passes through the linear part of t2 before t2's own is added: moving by 10
    // and then scaling by 2 gives tx = 10 · 2 + 0 = 20, while the reverse order gives 10.
    return {
        t1.a * t2.a + t1.b * t2.c,
        t1.a * t2.b + t1.b * t2.d,
        t1.c * t2.a + t1.d * t2.c,
        t1.c * t2.b + t1.d * t2.d,
        t1.tx * t2.a + t1.ty * t2.c + t2.tx,
        t1.tx * t2.b + t1.ty * t2.d + t2.ty,
    };
}

CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, CGFloat tx, CGFloat ty)
{
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, CGFloat sx, CGFloat sy)
{
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, CGFloat angle)
{
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    CGFloat det = t.a * t.d - t.b * t.c;
    // A determinant that overflowed or is NaN takes the same path as zero, so the result is an
    // inverse only when det is finite and non-zero.
    if (det == 0 || !std::isfinite(det))
        return t;
    // The linear part is the adjugate over det; the offset is the old one negated and sent through
    // that inverse. Scale 2 with tx = 10 has det 4 and gives a = 0.5, tx = −20 / 4 = −5, so x = 20
    // maps back to 5.
    return {
        t.d / det,
        -t.b / det,
        -t.c / det,
        t.a / det,
        (t.c * t.ty - t.d * t.tx) / det,
        (t.b * t.tx - t.a * t.ty) / det,
    };
}

bool CGAffineTransformIsIdentity(const CGAffineTransform& t) { return t == CGAffineTransformIdentity; }

// Compares field by field because operator== is defined through this function; using == on the
// transforms here would recurse without end.
bool CGAffineTransformEqualToTransform(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

CGPoint CGPointApplyAffineTransform(const CGPoint& p, const CGAffineTransform& t)
{
    return { t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty };
}

CGSize CGSizeApplyAffineTransform(const CGSize& s, const CGAffineTransform& t)
{
    return { t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height };
}

CGRect CGRectApplyAffineTransform(const CGRect& rect, const CGAffineTransform& t)
{
    if (CGRectIsNull(rect) || CGRectIsInfinite(rect))
        return rect;
    CGRect r = CGRectStandardize(rect);
    // Any corner can become an extreme once rotated, so all four are mapped: a 10 x 20 rectangle
    // at the origin, turned by π/2, spans x from −20 to 0 and y from 0 to 10.
    CGPoint corners[4] = {
        CGPointApplyAffineTransform({ CGRectGetMinX(r), CGRectGetMinY(r) }, t),
        CGPointApplyAffineTransform({ CGRectGetMaxX(r), CGRectGetMinY(r) }, t),
        CGPointApplyAffineTransform({ CGRectGetMinX(r), CGRectGetMaxY(r) }, t),
        CGPointApplyAffineTransform({ CGRectGetMaxX(r), CGRectGetMaxY(r) }, t),
    };
    CGFloat minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CGPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

// With row vectors, t = S·H·R·T gives a = sx·cos, b = sx·sin, c = sy·(k·cos − sin),
// d = sy·(k·sin + cos): the first row fixes sx and the angle, the second row's components
// along and across the first give the shear and sy.
CGAffineTransformParts CGAffineTransformDecompose(const CGAffineTransform& t)
{
    CGAffineTransformParts parts;
    parts.tx = t.tx;
    parts.ty = t.ty;
    CGFloat sx = std::hypot(t.a, t.b);
    if (sx == 0) {
        // Degenerate first row: read the second row as the rotation's image of (0, 1).
        CGFloat sy = std::hypot(t.c, t.d);
        parts.scaleX = 0;
        parts.scaleY = sy;
        parts.rotation = sy == 0 ? 0 : std::atan2(-t.c, t.d);
        return parts;
    }
    CGFloat cosA = t.a / sx;
    CGFloat sinA = t.b / sx;
    CGFloat det = t.a * t.d - t.b * t.c;
    // sx is never negative, so a mirror shows up in scaleY: a = −1, d = 1 reads as rotation π with
    // scaleY = −1 / 1 = −1.
    parts.scaleX = sx;
    parts.rotation = std::atan2(sinA, cosA);
    parts.scaleY = det / sx;
    // Second row = sy·(k·cos − sin, k·sin + cos): its component along (cos, sin) is sy·k.
    CGFloat along = t.c * cosA + t.d * sinA;
    parts.shear = parts.scaleY == 0 ? 0 : along / parts.scaleY;
    return parts;
}

CGAffineTransform CGAffineTransformCompose(const CGAffineTransformParts& p)
{
    // In row-vector form, shear in the c slot adds shear · y to x. The steps below must keep the
    // order that the decomposition assumes, or its parts would not rebuild the matrix.
    CGAffineTransform shear { 1, 0, p.shear, 1, 0, 0 };
    CGAffineTransform t = CGAffineTransformMakeScale(p.scaleX, p.scaleY);
    t = CGAffineTransformConcat(t, shear);
    t = CGAffineTransformConcat(t, CGAffineTransformMakeRotation(p.rotation));
    t = CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(p.tx, p.ty));
    return t;
}

CGFloat CGAffineTransformGetRotation(const CGAffineTransform& t) { return CGAffineTransformDecompose(t).rotation; }

CGSize CGAffineTransformGetScale(const CGAffineTransform& t)
{
    auto parts = CGAffineTransformDecompose(t);
    return { parts.scaleX, parts.scaleY };
}
