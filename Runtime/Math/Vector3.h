#pragma once
// Three-float vector: positions, directions, scales and Euler angles (radians).
#include <cmath>

struct Vector3f
{
    float x, y, z;

    Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    constexpr bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const Vector3f& v) const { return !(*this == v); }

    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
    static const Vector3f infinityVec;
};

inline constexpr Vector3f Vector3f::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3f Vector3f::xAxis{1.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::yAxis{0.0f, 1.0f, 0.0f};
inline constexpr Vector3f Vector3f::zAxis{0.0f, 0.0f, 1.0f};
inline constexpr Vector3f Vector3f::infinityVec{__builtin_huge_valf(), __builtin_huge_valf(), __builtin_huge_valf()};

inline Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3f operator-(const Vector3f& a)
{
    return Vector3f(-a.x, -a.y, -a.z);
}
inline Vector3f operator*(const Vector3f& a, float s)
{
    return Vector3f(a.x * s, a.y * s, a.z * s);
}
inline Vector3f operator*(float s, const Vector3f& a)
{
    return Vector3f(a.x * s, a.y * s, a.z * s);
}
inline Vector3f operator/(const Vector3f& a, float s)
{
    return Vector3f(a.x / s, a.y / s, a.z / s);
}

// Component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(Dot(v, v));
}
inline Vector3f Normalize(const Vector3f& v)
{
    return v / Magnitude(v);
}
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t)
{
    return from * (1.0f - t) + to * t;
}
inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}
inline bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon)
{
    return std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon;
}

// Normalises without overflow or underflow: components whose magnitude is at most epsilon
// count as zero, and the largest remaining one scales the others before any square is
// taken. A zero vector gives (0, 1, 0) and a reciprocal length of 0.
Vector3f NormalizeRobust(const Vector3f& v, float epsilon, float& outInvLength);

// A unit vector perpendicular to v (v need not be unit length, but must not be zero).
Vector3f OrthoNormalVector(const Vector3f& v);

// Spherical interpolation of directions with linear interpolation of their lengths.
Vector3f SlerpVector(const Vector3f& from, const Vector3f& to, float t);
