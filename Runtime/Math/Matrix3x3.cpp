/*
 * Builds, combines and inverts 3x3 matrices, mostly in place, with the setters returning the
 * matrix itself for chaining. Inversion widens to a Matrix4x4f, uses its Invert_Full and copies
 * the 3x3 part back; InvertTranspose builds on that.
 */
#include "Runtime/Math/Matrix3x3.h"
#include <cmath>
#include "Runtime/Math/Matrix4x4.h"

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    *this = zero;
    return *this;
}

// Expects the angle in radians and an axis of unit length, which is not normalised here. For axis
// (0, 0, 1) and a quarter turn, c is about 0 and s is 1, so entry (1, 0) becomes 1 and (0, 1)
// becomes -1.
Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float ax = axis.x, ay = axis.y, az = axis.z;
    Get(0, 0) = c + t * ax * ax;
    Get(1, 0) = t * ax * ay + s * az;
    Get(2, 0) = t * ax * az - s * ay;
    Get(0, 1) = t * ax * ay - s * az;
    Get(1, 1) = c + t * ay * ay;
    Get(2, 1) = t * ay * az + s * ax;
    Get(0, 2) = t * ax * az + s * ay;
    Get(1, 2) = t * ay * az - s * ax;
    Get(2, 2) = c + t * az * az;
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 3; ++r)
    {
        m_Data[0 + r] *= s.x;
        m_Data[3 + r] *= s.y;
        m_Data[6 + r] *= s.z;
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    // Visiting just the entries above the diagonal swaps each pair once; a full loop would swap
    // them back.
    for (int r = 0; r < 3; ++r)
        for (int c = r + 1; c < 3; ++c)
        {
            const float t = Get(r, c);
            Get(r, c) = Get(c, r);
            Get(c, r) = t;
        }
    return *this;
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    // A separate result keeps the inputs intact, so operator*= works even when a matrix is
    // multiplied by itself.
    Matrix3x3f out;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    return out;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& m)
{
    *this = *this * m;
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    // The scalar triple product of the columns: 0 when they are linearly dependent, negative when
    // they form a mirrored basis.
    return Dot(GetColumn(0), Cross(GetColumn(1), GetColumn(2)));
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m(*this);
    // The matrix is both source and destination. Its content is copied back even when the result
    // is false, so callers must check the return value.
    const bool ok = m.Invert_Full(m);
    *this = Matrix3x3f(m);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool ok = Invert();
    // Runs whether or not the inversion succeeded.
    Transpose();
    return ok;
}
