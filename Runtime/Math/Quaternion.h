#pragma once
// Unit quaternions and the conversions between rotations in their different forms.
// Angles are in radians throughout. a * b applies b first, then a.
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    constexpr bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    constexpr bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

// The sequence in which the three axis rotations of Euler angles are applied, first applied
// first. Curves of Euler angles default to kOrderZXY.
enum RotationOrder
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
    kRotationOrderCount = 6,
    kOrderDefault = kOrderZXY,
};

// Hamilton product.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator-(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, -q.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline Quaternionf operator*(float s, const Quaternionf& q)
{
    return q * s;
}

inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float SqrMagnitude(const Quaternionf& q)
{
    return Dot(q, q);
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q * (1.0f / Magnitude(q));
}
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
inline Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q) * (1.0f / SqrMagnitude(q));
}
inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    return std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon &&
           std::fabs(a.w - b.w) <= epsilon;
}

// Euler angles (about x, y and z) applied in the given order. An order outside 0..5 gives
// the identity.
Quaternionf EulerToQuaternion(const Vector3f& euler, int order = kOrderDefault);

// The Euler angles that recompose q (or -q) in the given order. q is not normalised first.
// Near gimbal lock the first-applied axis gets 0 and the last-applied one the remaining
// rotation. An order outside 0..5 gives (0, 0, 0).
Vector3f QuaternionToEuler(const Quaternionf& q, int order = kOrderDefault);

// Rotation matrices. The result of MatrixToQuaternion is normalised; the 4x4 form reads
// only the 3x3 block.
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);
Quaternionf MatrixToQuaternion(const Matrix4x4f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);

// v rotated by the matrix of q; q is not normalised first.
Vector3f RotateVectorByQuaternion(const Quaternionf& q, const Vector3f& v);

// Shortest-path spherical interpolation; linear with renormalisation for close rotations.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);

// Angle in radians between two rotations.
float Angle(const Quaternionf& a, const Quaternionf& b);

// The rotation whose z axis points along forward and whose y axis lies in the plane of
// forward and up. Fail (false) when forward is zero or parallel to up. On failure the
// quaternion form leaves out unwritten; the matrix form writes the identity unless the
// basis it built is not orthonormal, in which case it leaves out unwritten.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out);

// The shortest rotation turning the direction of from into that of to; the identity when
// either is (nearly) zero.
Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to);
// The same as a matrix, for unit vectors.
void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f& out);
