#pragma once
// 3x3 float matrix, column-major: element (row r, column c) is entry c * 3 + r.
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;
    constexpr Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                         float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22}
    {
    }
    // The 3x3 block of a 4x4 matrix.
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator()(int row, int column) { return m_Data[row + column * 3]; }
    const float& operator()(int row, int column) const { return m_Data[row + column * 3]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int c) const { return Vector3f(m_Data[c * 3], m_Data[c * 3 + 1], m_Data[c * 3 + 2]); }
    void SetColumn(int c, const Vector3f& v)
    {
        m_Data[c * 3] = v.x;
        m_Data[c * 3 + 1] = v.y;
        m_Data[c * 3 + 2] = v.z;
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // Rotation by angle (radians) about a unit axis.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Columns 0, 1, 2 multiplied by s.x, s.y, s.z.
    Matrix3x3f& Scale(const Vector3f& s);
    Matrix3x3f& Transpose();
    // this = this * m.
    Matrix3x3f& operator*=(const Matrix3x3f& m);

    float GetDeterminant() const;
    // In place. On failure the matrix becomes all zeros and the result is false.
    bool Invert();
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

inline constexpr Matrix3x3f Matrix3x3f::identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
inline constexpr Matrix3x3f Matrix3x3f::zero{0, 0, 0, 0, 0, 0, 0, 0, 0};

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);

// Pseudo-inverse of the matrix whose columns are in[0..2], written as columns to out[0..2];
// tolerates singular matrices (singular values below 1e-6 contribute nothing).
void PseudoInverse3x3(const Vector3f in[3], Vector3f out[3]);
