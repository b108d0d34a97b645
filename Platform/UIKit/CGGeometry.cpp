/*
 * Builds, inverts and combines 2D affine transforms as plain values, with no shared state. Each
 * result starts as the identity, so members left unset, such as a rotation's translation, keep
 * their defaults.
 */
#include "Platform/UIKit/CGGeometry.h"
#include <cmath>

CGAffineTransform CGAffineTransformMakeRotation(double angle)
{
    CGAffineTransform t;
    t.a = std::cos(angle);
    t.b = std::sin(angle);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    const double determinant = t.a * t.d - t.b * t.c;
    // NaN does not compare equal to 0, so it needs the finiteness test.
    if (determinant == 0.0 || !std::isfinite(determinant))
        return t;
    CGAffineTransform inverse;
    inverse.a = t.d / determinant;
    inverse.b = -t.b / determinant;
    inverse.c = -t.c / determinant;
    inverse.d = t.a / determinant;
    // The translation is undone after scaling: with a = d = 2 and tx = 10 the determinant is 4 and
    // the result -20 / 4 = -5, so x = 1 goes to 12 and back to 12 * 0.5 - 5 = 1.
    inverse.tx = (t.c * t.ty - t.d * t.tx) / determinant;
    inverse.ty = (t.b * t.tx - t.a * t.ty) / determinant;
    return inverse;
}

CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    CGAffineTransform r;
    r.a = t1.a * t2.a + t1.b * t2.c;
    r.b = t1.a * t2.b + t1.b * t2.d;
    r.c = t1.c * t2.a + t1.d * t2.c;
    r.d = t1.c * t2.b + t1.d * t2.d;
    r.tx = t1.tx * t2.a + t1.ty * t2.c + t2.tx;
    r.ty = t1.tx * t2.b + t1.ty * t2.d + t2.ty;
    return r;
}

bool CGAffineTransformIsIdentity(const CGAffineTransform& t)
{
    return t.a == 1.0 && t.b == 0.0 && t.c == 0.0 && t.d == 1.0 && t.tx == 0.0 && t.ty == 0.0;
}
