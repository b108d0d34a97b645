#pragma once
// Draws a texture into a screen rectangle (the device's current coordinates, y growing downward)
// with optional nine-slice borders in pixels, a tint, and the border widths and corner radii that
// the rounded-rectangle shader reads. The default material is "Hidden/Internal-GUITexture".
//
//   DrawGUITexture(Rectf(10, 10, 64, 32), texture, Rectf(0, 0, 1, 1), 4, 4, 4, 4,
//                  ColorRGBA32(255, 255, 255, 255), zeros, zeros, nullptr, -1);
//
// Main thread only.
#include <cstdint>
#include <vector>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

class Material;
class Texture;

struct GUITextureVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24, "position, colour and one texture coordinate");

// The quad (4 vertices, 6 indices) without borders, else the 4 x 4 nine-slice grid (54 indices).
void BuildGUITextureGeometry(const Rectf& screenRect, const Rectf& sourceRect, float uvScaleX, float uvScaleY,
                             float texelX, float texelY, int left, int right, int top, int bottom, ColorRGBA32 color,
                             std::vector<GUITextureVertex>& vertices, std::vector<uint16_t>& indices);
// Each radius clamped to [0, min(width, height) / 2].
Vector4f ClampGUITextureCornerRadii(float width, float height, const Vector4f& radii);
// (width, height, width, height) when all four are 0; else each clamped to [0, side - radius].
Vector4f ClampGUITextureBorderWidths(float width, float height, const Vector4f& widths, const Vector4f& radii);

// Draws every pass of the material for pass -1, else the one pass; logs and draws nothing for a
// null texture, a missing material or a pass the material does not have.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, const Vector4f& borderWidths,
                    const Vector4f& cornerRadii, Material* material, int pass);
// The same without borders, border widths or corner radii and with the whole texture.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material, int pass);
