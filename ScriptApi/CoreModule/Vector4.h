#pragma once
// TevraEngine.Vector4: four single-precision floats, x, y, z, w.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
struct Image;
} // namespace osk

namespace TevraEngine
{
struct Vector4
{
    float x;
    float y;
    float z;
    float w;

    static osk::Class* s_Class;
    static Vector4 s_Zero, s_One, s_PositiveInfinity, s_NegativeInfinity;

    static void Ctor(Vector4* self, float x, float y, float z, float w);
    static bool op_Equality(Vector4 a, Vector4 b);
    static bool Equals(const Vector4* self, Vector4 other);
    static bool EqualsObject(const Vector4* self, osk::Object* other);
    static int32_t GetHashCode(const Vector4* self);
    static osk::String* ToString(const Vector4* self);

    static void StaticConstructor();
    static void Define(osk::Image& image);
};
} // namespace TevraEngine
