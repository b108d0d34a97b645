#pragma once
// Points, sizes, rectangles and affine transforms of the platform's 2D geometry, in doubles.
// A transform maps (x, y) to (a x + c y + tx, b x + d y + ty).

struct CGPoint
{
    double x = 0.0;
    double y = 0.0;
};

struct CGSize
{
    double width = 0.0;
    double height = 0.0;
};

struct CGRect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

struct CGAffineTransform
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;
};

CGAffineTransform CGAffineTransformMakeRotation(double angle);
// The transform that undoes t; t itself when t cannot be inverted.
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t);
// t1 first, then t2.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2);
bool CGAffineTransformIsIdentity(const CGAffineTransform& t);
