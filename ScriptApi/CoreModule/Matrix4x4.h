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
    OSK_STRUCT;
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    static Matrix4x4 s_Zero, s_Identity;

    void CtorColumns(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);
    Vector4 GetColumn(int32_t index) const;
    int32_t GetHashCode() const;
    bool Equals(Matrix4x4 other) const;
    bool EqualsObject(osk::Object* other) const;
    // The point transformed, then divided by its w (no test for w = 0).
    Vector3 MultiplyPoint(Vector3 point) const;
    osk::String* ToString() const;

    static void StaticConstructor();
};
} // namespace TevraEngine
