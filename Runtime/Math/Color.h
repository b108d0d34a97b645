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

    // Each channel clamped to [0, 1], times 255 plus 0.5 (rounded after each), truncated: 0.5
    // gives 128, anything from 1 up 255, anything below 0 and NaN 0.
    void FromColorRGBAf(const ColorRGBAf& color)
    {
        r = ChannelFromFloat(color.r);
        g = ChannelFromFloat(color.g);
        b = ChannelFromFloat(color.b);
        a = ChannelFromFloat(color.a);
    }

private:
    static uint8_t ChannelFromFloat(float value)
    {
        float clamped = value < 0.0f ? 0.0f : value;
        clamped = clamped > 1.0f ? 1.0f : clamped;
        const float scaled = clamped * 255.0f;
        const float rounded = scaled + 0.5f;
        return rounded == rounded ? static_cast<uint8_t>(rounded) : 0;
    }
};

static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four packed floats");
static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is four packed bytes");
