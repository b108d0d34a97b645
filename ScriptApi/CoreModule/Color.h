#pragma once
// TevraEngine.Color (four floats r, g, b, a) and TevraEngine.Color32 (four bytes r, g, b, a,
// r in the lowest byte of the word).
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
struct Image;
} // namespace osk

namespace TevraEngine
{
struct Vector4;

struct Color
{
    float r;
    float g;
    float b;
    float a;

    static osk::Class* s_Class;

    static void Ctor(Color* self, float r, float g, float b, float a);
    static Vector4 ToVector4(Color c);
    static osk::String* ToString(const Color* self);
    static int32_t GetHashCode(const Color* self);
    static bool Equals(const Color* self, Color other);
    static bool EqualsObject(const Color* self, osk::Object* other);
    static bool op_Equality(Color lhs, Color rhs);
    static bool op_Inequality(Color lhs, Color rhs);
    static Color Lerp(Color a, Color b, float t);
    static Color get_red();
    static Color get_green();
    static Color get_blue();
    static Color get_white();
    static Color get_black();
    static Color get_yellow();
    static Color get_cyan();
    // Gamma to linear for r, g and b; alpha unchanged.
    static Color ToLinearSpace(const Color* self);
    static float MaxComponent(const Color* self);

    static void Define(osk::Image& image);
};

struct Color32
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    static osk::Class* s_Class;

    static Color32 FromColor(Color c);
    static osk::String* ToString(const Color32* self);

    static void Define(osk::Image& image);
};
} // namespace TevraEngine
