#pragma once
// TevraEngine.Matrix4x4: sixteen floats stored column by column (m00, m10, m20, m30, then column
// 1, 2 and 3); mRC is row R, column C.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/CoreModule/Vector4.h"

namespace TevraEngine
{
struct Matrix4x4
{
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    static osk::Class* s_Class;
    static Matrix4x4 s_Zero, s_Identity;

    static void CtorColumns(Matrix4x4* self, Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);
    static Vector4 GetColumn(const Matrix4x4* self, int32_t index);
    static int32_t GetHashCode(const Matrix4x4* self);
    static bool Equals(const Matrix4x4* self, Matrix4x4 other);
    static bool EqualsObject(const Matrix4x4* self, osk::Object* other);
    // The point transformed, then divided by its w (no test for w = 0).
    static Vector3 MultiplyPoint(const Matrix4x4* self, Vector3 point);
    static osk::String* ToString(const Matrix4x4* self);

    static void StaticConstructor();
    static void Define(osk::Image& image);
};
} // namespace TevraEngine
