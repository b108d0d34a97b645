#pragma once
// Colour values: four floats (linear or gamma, as the user decides) and four bytes.
#include <cstdint>

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    constexpr bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    constexpr bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }
};

// Four bytes in memory order r, g, b, a.
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    constexpr bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    constexpr bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }
};

static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four packed floats");
static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is four packed bytes");
