/*
 * Provides the script-visible 4x4 float matrix: building it from columns, reading columns back,
 * comparing, hashing, printing and transforming points. Columns are the working unit, and both
 * equality and the hash are made from the four vectors that GetColumn returns. The shared zero and
 * identity matrices are filled in by the class constructor and are all zeros before it runs.
 */
#include "ScriptApi/CoreModule/Matrix4x4.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
Matrix4x4 Matrix4x4::s_Zero;
Matrix4x4 Matrix4x4::s_Identity;

void Matrix4x4::CtorColumns(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
{
    // In a field name the row comes first and the column second, so column0.y goes to m10 and
    // column1.x to m01.
    m00 = column0.x;
    m10 = column0.y;
    m20 = column0.z;
    m30 = column0.w;
    m01 = column1.x;
    m11 = column1.y;
    m21 = column1.z;
    m31 = column1.w;
    m02 = column2.x;
    m12 = column2.y;
    m22 = column2.z;
    m32 = column2.w;
    m03 = column3.x;
    m13 = column3.y;
    m23 = column3.z;
    m33 = column3.w;
}

Vector4 Matrix4x4::GetColumn(int32_t index) const
{
    switch (index)
    {
        case 0: return Vector4{m00, m10, m20, m30};
        case 1: return Vector4{m01, m11, m21, m31};
        case 2: return Vector4{m02, m12, m22, m32};
        case 3: return Vector4{m03, m13, m23, m33};
        // No return follows the switch, so this relies on the raise not coming back.
        default: osk::RaiseIndexOutOfRangeException();
    }
}

int32_t Matrix4x4::GetHashCode() const
{
    const Vector4 c0 = GetColumn(0);
    const Vector4 c1 = GetColumn(1);
    const Vector4 c2 = GetColumn(2);
    const Vector4 c3 = GetColumn(3);
    // Column 1 is shifted left by 2, column 0 is used as it is, and columns 2 and 3 are shifted
    // right by 2 and 1. Column hashes 4, 1, 8 and 2 give 4 ^ 4 ^ 2 ^ 1 = 3. The hash covers the
    // same columns as Equals, so a change to what one looks at must be made in the other.
    return ShiftLeft(c1.GetHashCode(), 2) ^ c0.GetHashCode() ^ (c2.GetHashCode() >> 2) ^ (c3.GetHashCode() >> 1);
}

bool Matrix4x4::Equals(Matrix4x4 other) const
{
    for (int32_t column = 0; column < 4; ++column)
    {
        const Vector4 mine = GetColumn(column);
        if (!mine.Equals(other.GetColumn(column)))
            return false;
    }
    return true;
}

bool Matrix4x4::EqualsObject(osk::Object* other) const
{
    // The type test has to precede the unboxing, which would otherwise read another type's bytes
    // as a matrix.
    if (!IsBoxOf(other, GetClass()))
        return false;
    return Equals(*static_cast<const Matrix4x4*>(osk::Unbox(other)));
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
{
    const Matrix4x4& m = *this;
    // The point is taken to have a fourth component of 1, so the last column is added whole: an
    // identity matrix with m03 = 5 moves (1, 2, 3) to (6, 2, 3). The brackets fix the order of the
    // float additions; regrouping them can change the last bits.
    const float x = ((m.m00 * p.x + m.m01 * p.y) + m.m02 * p.z) + m.m03;
    const float y = ((m.m10 * p.x + m.m11 * p.y) + m.m12 * p.z) + m.m13;
    const float z = ((m.m20 * p.x + m.m21 * p.y) + m.m22 * p.z) + m.m23;
    // The perspective divide, done as one reciprocal and three multiplications. A zero sum gives
    // an infinite w and so infinite or NaN coordinates, not an exception.
    const float w = 1.0f / (((m.m30 * p.x + m.m31 * p.y) + m.m32 * p.z) + m.m33);
    return Vector3{x * w, y * w, z * w};
}

osk::String* Matrix4x4::ToString() const
{
    const Matrix4x4& m = *this;
    // Prints row by row, although the matrix is built and registered column by column, so the
    // arguments must stay in row order. Every row, the last included, ends with a newline.
    return FormatFloats("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                        "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
                        {m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13, m.m20, m.m21, m.m22, m.m23, m.m30,
                         m.m31, m.m32, m.m33});
}

void Matrix4x4::StaticConstructor()
{
    s_Zero = Matrix4x4{};
    Matrix4x4 identity{};
    identity.CtorColumns(Vector4{1.0f, 0.0f, 0.0f, 0.0f}, Vector4{0.0f, 1.0f, 0.0f, 0.0f},
                         Vector4{0.0f, 0.0f, 1.0f, 0.0f}, Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    s_Identity = identity;
}

OSK_DEFINE_CLASS(Matrix4x4, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    // The fields are registered down each column in turn: m10 comes second and m01 fifth.
    OSK_FIELD(m00);
    OSK_FIELD(m10);
    OSK_FIELD(m20);
    OSK_FIELD(m30);
    OSK_FIELD(m01);
    OSK_FIELD(m11);
    OSK_FIELD(m21);
    OSK_FIELD(m31);
    OSK_FIELD(m02);
    OSK_FIELD(m12);
    OSK_FIELD(m22);
    OSK_FIELD(m32);
    OSK_FIELD(m03);
    OSK_FIELD(m13);
    OSK_FIELD(m23);
    OSK_FIELD(m33);
    d.Field("zeroMatrix", &Matrix4x4::s_Zero, osk::kInitOnly);
    d.Field("identityMatrix", &Matrix4x4::s_Identity, osk::kInitOnly);
    d.ClassConstructor(&Matrix4x4::StaticConstructor);
    OSK_METHOD_NAMED(".ctor", CtorColumns, "column0", "column1", "column2", "column3");
    OSK_METHOD(GetColumn, "index");
    OSK_METHOD(GetHashCode, osk::kVirtual);
    // Scripts see two overloads named Equals: this virtual one takes any object, and the next
    // takes a matrix and needs no unboxing.
    OSK_METHOD_NAMED("Equals", EqualsObject, "other", osk::kVirtual);
    OSK_METHOD(Equals, "other");
    OSK_METHOD(MultiplyPoint, "point");
    OSK_METHOD(ToString, osk::kVirtual);
}
} // namespace TevraEngine
