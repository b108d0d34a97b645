#pragma once
// Two-float vector: screen positions, cursor hotspots, texture coordinates.
#include <cstdint>

struct Vector2f
{
    float x, y;

    Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const Vector2f& v) const { return !(*this == v); }

    static const Vector2f zero;
    static const Vector2f one;
};

inline constexpr Vector2f Vector2f::zero{0.0f, 0.0f};
inline constexpr Vector2f Vector2f::one{1.0f, 1.0f};

// True when both components lie within maxUlps units in the last place of each other, x first.
// Components of different sign count as equal only when they compare equal (+0 and -0); NaNs and
// infinities compare by their bit patterns like any other value.
bool EqualWithinUlps(const Vector2f& a, const Vector2f& b, int32_t maxUlps);
