#pragma once
// Axis-aligned rectangle: position of its minimum corner, width and height (texture
// rectangles, viewports).

struct Rectf
{
    float x, y, width, height;

    Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    constexpr float GetXMax() const { return x + width; }
    constexpr float GetYMax() const { return y + height; }

    constexpr bool operator==(const Rectf& r) const
    {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
    constexpr bool operator!=(const Rectf& r) const { return !(*this == r); }
};
