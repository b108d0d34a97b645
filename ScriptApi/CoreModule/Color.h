#pragma once
// TevraEngine.Color (four floats r, g, b, a) and TevraEngine.Color32 (four bytes r, g, b, a,
// r in the lowest byte of the word).
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Vector4;

struct Color
{
    OSK_STRUCT;
    float r;
    float g;
    float b;
    float a;

    void Ctor(float r, float g, float b, float a);
    static Vector4 ToVector4(Color c);
    osk::String* ToString() const;
    int32_t GetHashCode() const;
    bool Equals(Color other) const;
    bool EqualsObject(osk::Object* other) const;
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
    Color ToLinearSpace() const;
    float MaxComponent() const;
};

struct Color32
{
    OSK_STRUCT;
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    static Color32 FromColor(Color c);
    osk::String* ToString() const;
};
} // namespace TevraEngine
