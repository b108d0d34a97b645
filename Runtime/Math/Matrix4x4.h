#pragma once
// 4x4 float matrix, column-major: element (row r, column c) is entry c * 4 + r. Columns 0
// to 2 hold the basis, column 3 the translation (entries 12, 13, 14).
#include <cstddef>
#include "Runtime/Math/Vector3.h"

struct Quaternionf;
class Matrix3x3f;

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    constexpr Matrix4x4f(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                         float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m_Data{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33}
    {
    }
    explicit Matrix4x4f(const Matrix3x3f& m) { SetFromMatrix3x3(m); }

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator()(int row, int column) { return m_Data[row + column * 4]; }
    const float& operator()(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& p)
    {
        m_Data[12] = p.x;
        m_Data[13] = p.y;
        m_Data[14] = p.z;
    }

    // Constructors of the whole matrix; each writes all sixteen entries.
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y,
                                               const Vector3f& z);
    Matrix4x4f& SetTR(const Vector3f& p, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetTRInverse(const Vector3f& p, const Quaternionf& q);
    Matrix4x4f& SetFromMatrix3x3(const Matrix3x3f& m);
    // Vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // Columns 0, 1, 2 (all four rows) multiplied by s.x, s.y, s.z.
    Matrix4x4f& Scale(const Vector3f& s);
    // Column 3 += column0 * t.x + column1 * t.y + column2 * t.z.
    Matrix4x4f& Translate(const Vector3f& t);
    // this = this * m.
    Matrix4x4f& operator*=(const Matrix4x4f& m);
    Matrix4x4f& Transpose();

    float GetDeterminant() const;
    // General inverse by Gauss-Jordan elimination with partial pivoting. out may be this
    // matrix. On failure (singular, a non-finite entry, or an inverse that overflows) out is
    // all zeros and the result false.
    bool Invert_Full(Matrix4x4f& out) const;

    // Rewrites the depth mapping of a perspective or orthographic projection.
    void AdjustDepthRange(float zNear, float zFar);

    float GetAxisLength() const;
    // Lengths of columns 0..2; x is negated when the basis is mirrored.
    Vector3f GetLossyScale() const;

    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    static const Matrix4x4f identity;
};

inline constexpr Matrix4x4f Matrix4x4f::identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b);

// out = a * b over the affine parts; the bottom row of out is (0, 0, 0, 1). out may alias.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// Inverse of an affine matrix. Fails (false, all-zero out) when the basis is too close to
// singular: its determinant squared below 1e-25. out may alias in.
bool InvertAffineMatrix(const Matrix4x4f& in, Matrix4x4f& out);

enum TransformType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4, // an odd number of negative scale axes: the winding flips
};
TransformType ComputeTransformType(const Matrix4x4f& m, float epsilon);

// True when every entry differs by at most epsilon.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon);

// Points get the translation, vectors do not. Strides are in bytes; in and out each hold
// count elements of three floats at their stride.
void TransformPoints3x4(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                        size_t count);
void TransformVectors3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                         size_t count);
