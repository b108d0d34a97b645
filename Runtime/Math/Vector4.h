/*
 * Holds four floats with exact component-wise comparison, so a NaN component makes a vector
 * unequal even to itself; a variable declared without an initialiser inside a function has
 * indeterminate components.
 */
#pragma once
// Four-float vector: shader constants and other packed four-component values.

struct Vector4f
{
    float x, y, z, w;

    Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    constexpr bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    constexpr bool operator!=(const Vector4f& v) const { return !(*this == v); }
};
