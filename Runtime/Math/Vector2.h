#pragma once
// Two-float vector: screen positions, cursor hotspots, texture coordinates.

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
