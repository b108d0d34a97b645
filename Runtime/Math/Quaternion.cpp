/*
 * Converts rotations between Euler angles, quaternions and matrices, and builds rotations from
 * directions. Matrices are the meeting point: look and from-to rotations are built as a 3x3 matrix
 * first and then pass through MatrixToQuaternion, while vector rotation expands the quaternion
 * through WriteRotation. The functions share no mutable state, so calls may come in any order.
 * Most formulas presume unit quaternions, and few of them normalise their input, so scale errors
 * in an argument carry through to the result.
 */
#include "Runtime/Math/Quaternion.h"
#include <cmath>
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

Quaternionf EulerToQuaternion(const Vector3f& euler, int order)
{
    const float sx = std::sin(euler.x * 0.5f), cx = std::cos(euler.x * 0.5f);
    const float sy = std::sin(euler.y * 0.5f), cy = std::cos(euler.y * 0.5f);
    const float sz = std::sin(euler.z * 0.5f), cz = std::cos(euler.z * 0.5f);
    const Quaternionf qx(sx, 0.0f, 0.0f, cx);
    const Quaternionf qy(0.0f, sy, 0.0f, cy);
    const Quaternionf qz(0.0f, 0.0f, sz, cz);
    // A product applies its right factor first, so each case reads backwards from its name:
    // kOrderZXY is (qy * qx) * qz, which turns about z, then x, then y.
    switch (order)
    {
        case kOrderXYZ: return (qz * qy) * qx;
        case kOrderXZY: return (qy * qz) * qx;
        case kOrderYZX: return (qx * qz) * qy;
        case kOrderYXZ: return (qz * qx) * qy;
        case kOrderZXY: return (qy * qx) * qz;
        case kOrderZYX: return (qx * qy) * qz;
        default: return Quaternionf::identity();
    }
}

namespace
{
inline float ClampedAsin(float v)
{
    // Rounding can push the doubled term just past 1, where asin would return NaN.
    return std::asin(v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v));
}

// Below this magnitude of the middle-axis term the three angles are independent.
constexpr float kGimbalLockThreshold = 0.499999f;
} // namespace

Vector3f QuaternionToEuler(const Quaternionf& q, int order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // For a unit q these sums are, up to sign, half the off-diagonal elements of its rotation
    // matrix, and T1, T2 and T3 are the diagonal elements (2, 2), (0, 0) and (1, 1). That is why
    // the sums are doubled wherever they meet a T in an atan2.
    const float A = x * z + y * w, B = x * y + z * w, C = z * w - x * y, D = x * z - y * w;
    const float I = x * w - y * z, J = y * z - x * w, K = y * z + x * w, M = x * y - z * w, V = y * w - x * z;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float T1 = ww - xx - yy + zz, T2 = ww + xx - yy - zz, T3 = ww - xx + yy - zz;

    // For each order: the middle axis from an arcsine; in gimbal lock the first-applied
    // axis gets 0 and the last-applied one the whole remaining rotation.
    switch (order)
    {
        case kOrderXYZ:
        {
            const float middle = -ClampedAsin(2.0f * D);
            // The term reaches 0.5 at a quarter turn. The threshold corresponds to asin(0.999998),
            // about 0.11 degrees short of 90; beyond it both arguments of the outer atan2 calls
            // shrink towards zero and the angles would be mostly noise.
            if (std::fabs(D) < kGimbalLockThreshold)
                return Vector3f(std::atan2(2.0f * K, T1), middle, std::atan2(2.0f * B, T2));
            return Vector3f(0.0f, middle, std::atan2(D * I + K * A, I * K - A * D));
        }
        case kOrderXZY:
        {
            const float middle = ClampedAsin(2.0f * B);
            if (std::fabs(B) < kGimbalLockThreshold)
                return Vector3f(std::atan2(2.0f * I, T3), std::atan2(2.0f * V, T2), middle);
            return Vector3f(0.0f, std::atan2(B * K + I * M, I * K - B * M), middle);
        }
        case kOrderYZX:
        {
            const float middle = -ClampedAsin(2.0f * M);
            if (std::fabs(M) < kGimbalLockThreshold)
                return Vector3f(std::atan2(2.0f * K, T3), std::atan2(2.0f * A, T2), middle);
            return Vector3f(std::atan2(M * V + A * B, A * V - B * M), 0.0f, middle);
        }
        case kOrderYXZ:
        {
            const float middle = ClampedAsin(2.0f * K);
            if (std::fabs(K) < kGimbalLockThreshold)
                return Vector3f(middle, std::atan2(2.0f * V, T1), std::atan2(2.0f * C, T3));
            return Vector3f(middle, 0.0f, std::atan2(K * A + V * J, A * V - K * J));
        }
        case kOrderZXY:
        {
            const float middle = -ClampedAsin(2.0f * J);
            if (std::fabs(J) < kGimbalLockThreshold)
                return Vector3f(middle, std::atan2(2.0f * A, T1), std::atan2(2.0f * B, T3));
            return Vector3f(middle, std::atan2(B * K + I * M, I * K - B * M), 0.0f);
        }
        case kOrderZYX:
        {
            const float middle = ClampedAsin(2.0f * A);
            if (std::fabs(A) < kGimbalLockThreshold)
                return Vector3f(std::atan2(2.0f * I, T1), middle, std::atan2(2.0f * C, T2));
            return Vector3f(std::atan2(A * B + C * D, C * B - A * D), middle, 0.0f);
        }
        default: return Vector3f::zero;
    }
}

// Takes the square root for the largest safe component and derives the other three from it by
// division. For a proper rotation r is at least 1 in either branch, so 0.5 / r stays well
// conditioned.
Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    const float trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0.0f)
    {
        const float r = std::sqrt(trace + 1.0f);
        q.w = 0.5f * r;
        const float f = 0.5f / r;
        q.x = f * (m(2, 1) - m(1, 2));
        q.y = f * (m(0, 2) - m(2, 0));
        q.z = f * (m(1, 0) - m(0, 1));
    }
    else
    {
        static const int kNext[3] = {1, 2, 0};
        // Picks the largest diagonal element; j and k follow it cyclically, which keeps the signs
        // of the differences right. A half turn about x, diagonal (1, -1, -1), has trace -1, so i
        // = 0, r = 2 and the result is (1, 0, 0, 0).
        int i = m(0, 0) < m(1, 1) ? 1 : 0;
        if (m(2, 2) > m(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        const float r = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0f);
        // Indexing from x relies on x, y and z being adjacent floats in this order.
        float* xyz = &q.x;
        xyz[i] = 0.5f * r;
        const float f = 0.5f / r;
        q.w = f * (m(k, j) - m(j, k));
        xyz[j] = f * (m(j, i) + m(i, j));
        xyz[k] = f * (m(k, i) + m(i, k));
    }
    const float length = Magnitude(q);
    return q * (1.0f / length);
}

Quaternionf MatrixToQuaternion(const Matrix4x4f& m)
{
    return MatrixToQuaternion(Matrix3x3f(m));
}

namespace
{
// Writes only the upper 3x3 block, so the 4x4 caller must fill the rest. A quarter turn about z
// has z = w = 0.7071, giving m(0, 0) = 0 and m(1, 0) = 1. A zero quaternion yields the identity.
template <class MatrixType>
void WriteRotation(const Quaternionf& q, MatrixType& m)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    m(0, 0) = 1.0f - (q.y * y2 + q.z * z2);
    m(1, 0) = q.x * y2 + q.w * z2;
    m(2, 0) = q.x * z2 - q.w * y2;
    m(0, 1) = q.x * y2 - q.w * z2;
    m(1, 1) = 1.0f - (q.x * x2 + q.z * z2);
    m(2, 1) = q.y * z2 + q.w * x2;
    m(0, 2) = q.x * z2 + q.w * y2;
    m(1, 2) = q.y * z2 - q.w * x2;
    m(2, 2) = 1.0f - (q.x * x2 + q.y * y2);
}
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    WriteRotation(q, m);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    WriteRotation(q, m);
    m(3, 0) = m(3, 1) = m(3, 2) = 0.0f;
    m(0, 3) = m(1, 3) = m(2, 3) = 0.0f;
    m(3, 3) = 1.0f;
}

Vector3f RotateVectorByQuaternion(const Quaternionf& q, const Vector3f& v)
{
    Matrix3x3f m;
    WriteRotation(q, m);
    return m.MultiplyVector3(v);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& bIn, float t)
{
    Quaternionf b = bIn;
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one sign makes the blend take the shorter arc.
    if (d < 0.0f)
    {
        b = -b;
        d = -d;
    }
    // Here theta exceeds about 18 degrees, so the sine is at least 0.31 and the division is
    // harmless. Closer inputs take the linear path, because the sine would approach zero. This
    // branch does not renormalise and t is not clamped.
    if (d < 0.95f)
    {
        const float theta = std::acos(d);
        const float invSin = 1.0f / std::sin(theta);
        return (a * std::sin((1.0f - t) * theta) + b * std::sin(t * theta)) * invSin;
    }
    const Quaternionf r = a + (b - a) * t;
    return r * (1.0f / Magnitude(r));
}

float Angle(const Quaternionf& a, const Quaternionf& b)
{
    // The absolute value treats q and -q as equal, so the result lies in 0..pi; the cap keeps acos
    // from returning NaN when rounding exceeds 1.
    const float d = std::fabs(Dot(a, b));
    return 2.0f * std::acos(d < 1.0f ? d : 1.0f);
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    const float forwardLength = Magnitude(forward);
    // Written as a negated comparison so that a NaN length fails too.
    if (!(forwardLength >= 0.00001f))
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f f = forward / forwardLength;
    Vector3f r = Cross(up, f);
    // As f is a unit vector, this is the length of up times the sine of the angle between them. up
    // need not be normalised, but a very short one fails like a parallel one.
    const float rightLength = Magnitude(r);
    if (!(rightLength >= 0.00001f))
    {
        out.SetIdentity();
        return false;
    }
    r = r / rightLength;
    const Vector3f u = Cross(f, r);
    // u is already unit length when f and r are sound. If rightLength overflowed to infinity, r
    // and u collapse to zero and are caught here.
    if (!(std::fabs(Dot(u, u) - 1.0f) <= 0.000001f))
        return false;
    out.SetColumn(0, r);
    out.SetColumn(1, u);
    out.SetColumn(2, f);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    // The local matrix keeps the identity written on failure away from out.
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    out = MatrixToQuaternion(m);
    return true;
}

Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < 0.00001f || toLength < 0.00001f)
        return Quaternionf::identity();
    Matrix3x3f m;
    FromToRotationMatrix(from / fromLength, to / toLength, m);
    return MatrixToQuaternion(m);
}

void FromToRotationMatrix(const Vector3f& f, const Vector3f& t, Matrix3x3f& out)
{
    const float epsilon = 0.000001f;
    const double e = static_cast<double>(Dot(f, t));
    const double limit = 1.0 - static_cast<double>(epsilon);
    // Within about 0.08 degrees the cross product nearly vanishes and h below would tend to 0 / 0.
    if (e > limit)
    {
        out.SetIdentity();
        return;
    }
    if (e < -limit)
    {
        // Opposite directions: a half turn about any axis perpendicular to f.
        Vector3f a(0.0f, f.z, -f.y);
        // The first candidate vanishes when f lies along x, so another perpendicular is used. For
        // f = (1, 0, 0), a becomes (0, 0, 1), w is (0, 1, 0) and the matrix is diagonal (-1, 1,
        // -1), a half turn about w.
        if (f.y * f.y + f.z * f.z < epsilon)
            a = Vector3f(-f.z, 0.0f, f.x);
        a = Normalize(a);
        const Vector3f w = Cross(a, f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out(r, c) = w[r] * w[c] - f[r] * f[c] - a[r] * a[c];
        return;
    }
    const Vector3f v = Cross(f, t);
    const float ef = static_cast<float>(e);
    // Rodrigues' formula without trigonometry: v has the sine as its length, so h equals 1 / (1 +
    // e). The loop writes the symmetric part and the six updates after it add the cross-product
    // matrix of v. Turning x to y gives v = (0, 0, 1), e = 0, h = 1, hence out(1, 0) = 1 and
    // out(0, 1) = -1.
    const float h = (1.0f - ef) / Dot(v, v);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out(r, c) = (r == c ? ef : 0.0f) + h * v[r] * v[c];
    out(1, 0) += v.z;
    out(0, 1) -= v.z;
    out(2, 0) -= v.y;
    out(0, 2) += v.y;
    out(2, 1) += v.x;
    out(1, 2) -= v.x;
}
