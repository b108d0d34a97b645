/*
 * Declares the four-component vector as a plain value type shared with the script runtime.
 */
#pragma once
// TevraEngine.Vector4: four single-precision floats, x, y, z, w.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Vector4
{
    OSK_STRUCT;
    float x;
    float y;
    float z;
    float w;

    static Vector4 s_Zero, s_One, s_PositiveInfinity, s_NegativeInfinity;

    void Ctor(float x, float y, float z, float w);
    // Within a small distance, whereas Equals needs the same components.
    static bool op_Equality(Vector4 a, Vector4 b);
    bool Equals(Vector4 other) const;
    bool EqualsObject(osk::Object* other) const;
    int32_t GetHashCode() const;
    osk::String* ToString() const;

    // Fills the four constants above; until it has run they are zero.
    static void StaticConstructor();
};
} // namespace TevraEngine
