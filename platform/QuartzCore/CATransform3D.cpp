/*
 * Builds, combines, inverts and blends 4 × 4 matrices for row vectors. The Make functions start
 * from the identity that a default-built CATransform3D holds and set the cells they need;
 * Translate, Scale and Rotate pass such a matrix to CATransform3DConcat. Concat and Invert copy
 * into plain arrays to index by row and column. Interpolate goes through CGAffineTransform when
 * both ends are affine and otherwise blends the cells directly.
 */
#include <QuartzCore/CATransform3D.h>

#include <cmath>
#include <numbers>

namespace {

using Matrix = CGFloat[4][4];

// Reads the members as one run of sixteen numbers from m11 on, so they must stay declared row by
// row: index 6 lands in m[1][2], which is m23.
void toArray(const CATransform3D& t, Matrix m)
{
    const CGFloat* p = &t.m11;
    for (int i = 0; i < 16; ++i)
        m[i / 4][i % 4] = p[i];
}

CATransform3D fromArray(const Matrix m)
{
    CATransform3D t;
    CGFloat* p = &t.m11;
    for (int i = 0; i < 16; ++i)
        p[i] = m[i / 4][i % 4];
    return t;
}

} // namespace

bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b)
{
    // Exact comparison without tolerance: a matrix holding a NaN is not equal even to itself, and
    // rounding left by earlier steps counts as a difference.
    const CGFloat* p = &a.m11;
    const CGFloat* q = &b.m11;
    for (int i = 0; i < 16; ++i)
        if (p[i] != q[i])
            return false;
    return true;
}

bool CATransform3DIsIdentity(const CATransform3D& t) { return t == CATransform3DIdentity; }

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz)
{
    CATransform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz)
{
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z)
{
    CGFloat length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return CATransform3DIdentity;
    x /= length;
    y /= length;
    z /= length;
    // The formulas below need a unit axis. For (0, 0, 2) the division gives z = 1, so m33 = c + k
    // = 1 and depth is left alone.
    CGFloat c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    CATransform3D t;
    // Rotation about z by `angle` gives m11 = c, m12 = s, m21 = −s, m22 = c, matching
    // CGAffineTransformMakeRotation.
    t.m11 = c + x * x * k;
    t.m12 = x * y * k + z * s;
    t.m13 = x * z * k - y * s;
    t.m21 = x * y * k - z * s;
    t.m22 = c + y * y * k;
    t.m23 = y * z * k + x * s;
    t.m31 = x * z * k + y * s;
    t.m32 = y * z * k - x * s;
    t.m33 = c + z * z * k;
    return t;
}

CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b)
{
    Matrix x, y, r;
    toArray(a, x);
    toArray(b, y);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            r[i][j] = 0;
            for (int k = 0; k < 4; ++k)
                r[i][j] += x[i][k] * y[k][j];
        }
    return fromArray(r);
}

CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz)
{
    // The new step is the left operand, so t acts on it too: translating a uniform scale of 2 by
    // tx = 10 gives m41 = 20.
    return CATransform3DConcat(CATransform3DMakeTranslation(tx, ty, tz), t);
}

CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz)
{
    return CATransform3DConcat(CATransform3DMakeScale(sx, sy, sz), t);
}

CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z)
{
    return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}

CATransform3D CATransform3DInvert(const CATransform3D& t)
{
    // Gauss-Jordan with partial pivoting.
    Matrix a, inv;
    toArray(t, a);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            inv[i][j] = i == j ? 1 : 0;
    for (int col = 0; col < 4; ++col) {
        // Takes the largest remaining entry of the column as divisor, so a matrix with m11 = 0 can
        // still be inverted after a row swap, and rounding errors stay smaller.
        int pivot = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::abs(a[row][col]) > std::abs(a[pivot][col]))
                pivot = row;
        // The limit is absolute: a uniform scale of 1e-13 counts as singular.
        if (std::abs(a[pivot][col]) < 1e-12)
            return t;
        for (int j = 0; j < 4; ++j) {
            std::swap(a[col][j], a[pivot][j]);
            std::swap(inv[col][j], inv[pivot][j]);
        }
        CGFloat scale = a[col][col];
        for (int j = 0; j < 4; ++j) {
            a[col][j] /= scale;
            inv[col][j] /= scale;
        }
        for (int row = 0; row < 4; ++row) {
            if (row == col)
                continue;
            // Saved before the loop, because a[row][col] itself becomes zero at j = col and the
            // later columns and inv still need the old factor.
            CGFloat f = a[row][col];
            for (int j = 0; j < 4; ++j) {
                a[row][j] -= f * a[col][j];
                inv[row][j] -= f * inv[col][j];
            }
        }
    }
    return fromArray(inv);
}

CATransform3D CATransform3DMakeAffineTransform(const CGAffineTransform& t)
{
    CATransform3D r;
    r.m11 = t.a;
    r.m12 = t.b;
    r.m21 = t.c;
    r.m22 = t.d;
    r.m41 = t.tx;
    r.m42 = t.ty;
    return r;
}

bool CATransform3DIsAffine(const CATransform3D& t)
{
    // A scale with sz other than 1 fails on m33, so CATransform3DInterpolate blends it cell by
    // cell.
    return t.m13 == 0 && t.m14 == 0 && t.m23 == 0 && t.m24 == 0 && t.m31 == 0 && t.m32 == 0 && t.m33 == 1
        && t.m34 == 0 && t.m43 == 0 && t.m44 == 1;
}

CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t)
{
    return { t.m11, t.m12, t.m21, t.m22, t.m41, t.m42 };
}

CATransform3D CATransform3DInterpolate(const CATransform3D& from, const CATransform3D& to, double t)
{
    if (CATransform3DIsAffine(from) && CATransform3DIsAffine(to)) {
        auto a = CGAffineTransformDecompose(CATransform3DGetAffineTransform(from));
        auto b = CGAffineTransformDecompose(CATransform3DGetAffineTransform(to));
        // Take the short way round between the two angles.
        double turn = b.rotation - a.rotation;
        // With rotations of 3 and −3 radians turn is −6, so the target becomes about 3.28 and the
        // blend turns by 0.28 instead of 6.
        if (turn > std::numbers::pi)
            b.rotation -= 2 * std::numbers::pi;
        else if (turn < -std::numbers::pi)
            b.rotation += 2 * std::numbers::pi;
        auto mix = [t](double x, double y) { return x + (y - x) * t; };
        CGAffineTransformParts p {
            mix(a.scaleX, b.scaleX),
            mix(a.scaleY, b.scaleY),
            mix(a.shear, b.shear),
            mix(a.rotation, b.rotation),
            mix(a.tx, b.tx),
            mix(a.ty, b.ty),
        };
        return CATransform3DMakeAffineTransform(CGAffineTransformCompose(p));
    }
    CATransform3D r;
    const CGFloat* p = &from.m11;
    const CGFloat* q = &to.m11;
    CGFloat* out = &r.m11;
    for (int i = 0; i < 16; ++i)
        out[i] = p[i] + (q[i] - p[i]) * t;
    return r;
}
