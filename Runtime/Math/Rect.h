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

// Clips rect in place by clip: the overlap of the two, or a rectangle of width and height 0 at
// the larger of the two left and top coordinates when they do not overlap.
inline void ClipRect(Rectf& rect, const Rectf& clip)
{
    const float left = rect.x > clip.x ? rect.x : clip.x;
    const float top = rect.y > clip.y ? rect.y : clip.y;
    const float right = rect.x + rect.width < clip.x + clip.width ? rect.x + rect.width : clip.x + clip.width;
    const float bottom = rect.y + rect.height < clip.y + clip.height ? rect.y + rect.height : clip.y + clip.height;
    rect.width = right - left > 0.0f ? right - left : 0.0f;
    rect.height = bottom - top > 0.0f ? bottom - top : 0.0f;
    rect.x = left;
    rect.y = top;
}
