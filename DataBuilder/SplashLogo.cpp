/*
 * Draws a shaded cube pixel by pixel into an RGBA32 texture, then sets up a sprite as a single
 * quad that covers the whole of it. The picture is finished and applied before the sprite is
 * touched, so a failure on the texture leaves the sprite as it was. The sprite's render data keeps
 * the address of the texture, so the texture has to live as long as the sprite refers to it.
 */
#include "DataBuilder/SplashLogo.h"
#include <cmath>
#include <vector>
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color.h"

namespace
{
constexpr int kLogoSize = 128;
constexpr float kPixelsPerUnit = 100.0f;

struct LogoVertex
{
    Vector3f pos;
    Vector2f uv;
};

// Which face of an isometric cube centred in the picture the pixel lies on: 0 none, 1 top,
// 2 left, 3 right.
int CubeFace(float x, float y)
{
    const float cx = x - kLogoSize * 0.5f, cy = y - kLogoSize * 0.5f;
    const float r = kLogoSize * 0.42f; // centre to corner
    const float half = r * 0.8660254f; // half the width: r cos 30 degrees
    const float across = std::fabs(cx) / half;
    // The outline's upper and lower edges fall from r at the centre line to r / 2 at the left and
    // right corners. With r = 53.76, a pixel halfway across is inside up to |cy| = 40.32.
    if (across > 1.0f || std::fabs(cy) > r - across * r * 0.5f)
        return 0; // outside the hexagon
    // The top face is a rhombus centred r / 2 above the middle, `half` wide and r / 2 high to each
    // side. Larger y is up, since row 0 is mapped to the quad's lower edge.
    if (across + std::fabs(cy - r * 0.5f) / (r * 0.5f) <= 1.0f)
        return 1; // the top rhombus
    return cx < 0.0f ? 2 : 3;
}
} // namespace

bool MakeSplashLogo(Texture2D& texture, Sprite& sprite)
{
    if (!texture.InitTexture(kLogoSize, kLogoSize, kTexFormatRGBA32, 0, 1, 1))
        return false;
    texture.SetName(kSplashLogoName);
    std::vector<ColorRGBA32> pixels(size_t(kLogoSize) * kLogoSize);
    // Indexed by the result of CubeFace, so the order must follow its face numbers.
    const uint8_t shades[4] = {0, 255, 200, 150};
    for (int y = 0; y < kLogoSize; ++y)
    {
        for (int x = 0; x < kLogoSize; ++x)
        {
            // Half a pixel is added to test pixel centres, which keeps the picture symmetrical:
            // columns 63 and 64 lie at -0.5 and +0.5 from the middle.
            const int face = CubeFace(float(x) + 0.5f, float(y) + 0.5f);
            const uint8_t shade = shades[face];
            pixels[size_t(y) * kLogoSize + x] = ColorRGBA32(shade, shade, shade, face == 0 ? 0 : 255);
        }
    }
    if (!texture.SetPixels32(0, pixels.data(), int64_t(pixels.size())))
        return false;
    texture.Apply(false, false);

    sprite.SetName(kSplashLogoName);
    const Rectf rect(0.0f, 0.0f, float(kLogoSize), float(kLogoSize));
    sprite.SetRect(rect);
    sprite.SetPivot(Vector2f(0.5f, 0.5f));
    sprite.SetPixelsToUnits(kPixelsPerUnit);
    SpriteRenderData& rd = sprite.GetRenderData();
    rd.texture = &texture;
    rd.textureRect = rect;
    // Positions are in units about the pivot; the mapping takes them back to texels.
    const float half = float(kLogoSize) * 0.5f;
    // Each axis is position x 100 + 64, so -0.64 gives texel 0 and 0.64 gives texel 128.
    rd.uvTransform = Vector4f(kPixelsPerUnit, half, kPixelsPerUnit, half);
    const float extent = half / kPixelsPerUnit;
    const LogoVertex vertices[4] = {{Vector3f(-extent, -extent, 0), Vector2f(0, 0)},
                                    {Vector3f(extent, -extent, 0), Vector2f(1, 0)},
                                    {Vector3f(extent, extent, 0), Vector2f(1, 1)},
                                    {Vector3f(-extent, extent, 0), Vector2f(0, 1)}};
    // Both triangles share the diagonal from corner 0 to corner 2 and run clockwise with x to the
    // right and y up; changing the order of one would turn it to face the other way.
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    ApplyStoredSpriteGeometry(*rd.m_MeshData, vertices, 4, indices, 6);
    return true;
}
