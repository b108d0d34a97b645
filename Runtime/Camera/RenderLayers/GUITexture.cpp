/*
 * Draws a texture into a screen rectangle, as one quad or as a three by three grid when any border
 * is set. DrawGUITexture picks the material, validates the pass, has the vertices and indices
 * built, then writes the texture, rectangle, corner radii and border widths into the material.
 * Last it sends the triangles in immediate mode, once per selected pass. The properties go into
 * the caller's material when one is given, so the draw changes that object.
 */
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include <algorithm>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BuiltinShaderMaterial.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Kept for the process; a material whose shader was unloaded takes the one loaded since.
PPtr<Material> s_GUITextureMaterial;
PPtr<Material> s_GUIRoundedRectMaterial;
ProfilerMarker s_GUITextureDrawMarker(kProfilerCategoryRender, "GUITexture.Draw");

Material* CreateGUITextureMaterials()
{
    NamedShaderMaterial(s_GUIRoundedRectMaterial, "Hidden/Internal-GUIRoundedRect", Material::kEngineMaterialHideFlags);
    return NamedShaderMaterial(s_GUITextureMaterial, "Hidden/Internal-GUITexture", Material::kEngineMaterialHideFlags);
}

bool GUITextureLinearColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->GetDesiredColorSpace() == 1;
}
} // namespace

// Positions and v run opposite ways: r.y is the top edge and takes the upper end of v, while r.y +
// height takes source.y. For a rectangle (0, 0, 100, 50) with the full source and scale 1, the
// corner (0, 50) gets uv (0, 0) and (100, 0) gets (1, 1). The output vectors are cleared first, so
// callers may reuse them.
void BuildGUITextureGeometry(const Rectf& r, const Rectf& source, float uvScaleX, float uvScaleY, float texelX,
                             float texelY, int left, int right, int top, int bottom, ColorRGBA32 color,
                             std::vector<GUITextureVertex>& vertices, std::vector<uint16_t>& indices)
{
    vertices.clear();
    indices.clear();
    const float L = r.x, R = r.x + r.width, T = r.y, B = r.y + r.height;
    const float uL = uvScaleX * source.x, uR = uvScaleX * (source.x + source.width);
    const float vB = uvScaleY * source.y, vT = uvScaleY * (source.y + source.height);
    if (left == 0 && right == 0 && top == 0 && bottom == 0)
    {
        vertices = {{L, B, 0, color, uL, vB}, {R, B, 0, color, uR, vB}, {L, T, 0, color, uL, vT}, {R, T, 0, color, uR, vT}};
        indices = {0, 2, 1, 1, 2, 3};
        return;
    }
    // Borders count screen units in the positions and texels in the coordinates, so they keep
    // their size while the middle stretches. With left 16 and a texel size of 1/64, the second
    // column lies 16 units in and 0.25 further along u.
    const float xs[4] = {L, L + float(left), R - float(right), R};
    const float ys[4] = {B, B - float(bottom), T + float(top), T};
    const float us[4] = {uL, uL + float(left) * texelX, uR - float(right) * texelX, uR};
    const float vs[4] = {vB, vB + float(bottom) * texelY, vT - float(top) * texelY, vT};
    // Stored row by row from the bottom edge, so a vertex's index is row * 4 + column; the cells
    // below rely on this.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices.push_back({xs[column], ys[row], 0.0f, color, us[column], vs[row]});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // Row 1, column 2 gives c = 6 and the triangles 6, 10, 7 and 7, 10, 11, the same
            // winding as the single quad. Nine cells make 54 indices over 16 vertices.
            const uint16_t c = uint16_t(row * 4 + column);
            const uint16_t cell[6] = {c, uint16_t(c + 4), uint16_t(c + 1), uint16_t(c + 1), uint16_t(c + 4),
                                      uint16_t(c + 5)};
            indices.insert(indices.end(), cell, cell + 6);
        }
}

Vector4f ClampGUITextureCornerRadii(float width, float height, const Vector4f& radii)
{
    // Half the shorter side, so two corners on one side can at most meet: a 100 by 40 rectangle
    // limits a radius of 30 to 20. The floor at zero keeps the clamp range valid for negative
    // sizes, since std::clamp is undefined when its upper bound is below the lower.
    const float limit = std::max(0.0f, std::min(width, height) * 0.5f);
    return Vector4f(std::clamp(radii.x, 0.0f, limit), std::clamp(radii.y, 0.0f, limit),
                    std::clamp(radii.z, 0.0f, limit), std::clamp(radii.w, 0.0f, limit));
}

Vector4f ClampGUITextureBorderWidths(float width, float height, const Vector4f& widths, const Vector4f& radii)
{
    // Four zero widths are a special case that returns the full side lengths, (100, 40, 100, 40)
    // for a 100 by 40 rectangle. As soon as one width is nonzero, the others stay zero.
    if (widths.x == 0.0f && widths.y == 0.0f && widths.z == 0.0f && widths.w == 0.0f)
        return Vector4f(width, height, width, height);
    // x and z are limited by the width, y and w by the height, each less its own radius: side 100
    // with radius 20 turns a width of 90 into 80.
    auto clampTo = [](float value, float side, float radius) { return std::clamp(value, 0.0f, std::max(0.0f, side - radius)); };
    return Vector4f(clampTo(widths.x, width, radii.x), clampTo(widths.y, height, radii.y),
                    clampTo(widths.z, width, radii.z), clampTo(widths.w, height, radii.w));
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, const Vector4f& borderWidths,
                    const Vector4f& cornerRadii, Material* material, int pass)
{
    Material* builtin = CreateGUITextureMaterials();
    FAIL_IF(texture == nullptr, "DrawGUITexture: texture is null");
    if (material == nullptr)
        material = builtin;
    FAIL_IF(material == nullptr, "DrawGUITexture: material is null");
    const int passCount = material->GetPassCount();
    // A negative pass gets through on purpose of the loop below, where it selects all passes; with
    // two passes, 2 is refused.
    FAIL_IF(pass >= passCount, "Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", pass,
            material->GetName(), passCount);

    // Scales the source rectangle to the part of the texture its data covers: a texel size of
    // 1/128 with a data width of 100 gives 0.78125, where u then ends for a full source.
    const float scaleX = texture->GetTexelSizeX() * float(texture->GetDataWidth());
    const float scaleY = texture->GetTexelSizeY() * float(texture->GetDataHeight());
    std::vector<GUITextureVertex> vertices;
    std::vector<uint16_t> indices;
    BuildGUITextureGeometry(screenRect, sourceRect, scaleX, scaleY, texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                            leftBorder, rightBorder, topBorder, bottomBorder, color, vertices, indices);

    const float width = screenRect.width, height = screenRect.height;
    // Must come before the border widths, whose limits are computed from the clamped radii.
    const Vector4f radii = ClampGUITextureCornerRadii(width, height, cornerRadii);
    material->SetTexture(FastPropertyName::FromName("_MainTex"), texture);
    material->SetFloat(FastPropertyName::FromName("_ManualTex2SRGB"), GUITextureLinearColorSpace() ? 1.0f : 0.0f);
    // Scale one and offset zero, because the vertices already carry their final coordinates.
    material->SetVector(FastPropertyName::FromName("_MainTex_ST"), Vector4f(1, 1, 0, 0));
    // Negative sizes reach the shader as zero, while the vertices keep the signed size.
    material->SetVector(FastPropertyName::FromName("_Rect"),
                        Vector4f(screenRect.x, screenRect.y, std::max(width, 0.0f), std::max(height, 0.0f)));
    material->SetVector(FastPropertyName::FromName("_CornerRadiuses"), radii);
    material->SetVector(FastPropertyName::FromName("_BorderWidths"),
                        ClampGUITextureBorderWidths(width, height, borderWidths, radii));

    // Without a device or pass context nothing is drawn, but the material has already been
    // updated.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    if (context == nullptr)
        return;
    // With three passes, -1 runs 0 to 2 and 1 runs only pass 1.
    const int first = pass < 0 ? 0 : pass;
    const int end = pass < 0 ? passCount : pass + 1;
    for (int p = first; p < end; ++p)
    {
        // A pass that cannot be set is skipped and the rest still run; testing before the profile
        // event keeps begin and end paired.
        if (material->SetPass(p, *context) < 0)
            continue;
        ProfilerMarkerScope scope(s_GUITextureDrawMarker);
        device.BeginProfileEvent(&s_GUITextureDrawMarker);
        device.ImmediateBegin(kPrimitiveTriangles, 0);
        // No index buffer is used, so shared vertices are sent again: 6 for the single quad, 54
        // for the grid.
        for (uint16_t index : indices)
        {
            const GUITextureVertex& v = vertices[index];
            device.ImmediateColor(v.color.r / 255.0f, v.color.g / 255.0f, v.color.b / 255.0f, v.color.a / 255.0f);
            device.ImmediateTexCoordAll(v.u, v.v, 0.0f);
            device.ImmediateVertex(v.x, v.y, v.z);
        }
        device.ImmediateEnd();
        device.EndProfileEvent(&s_GUITextureDrawMarker);
    }
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material, int pass)
{
    // Zeros for both give square corners and, through the special case for widths, borders as wide
    // as the whole rectangle.
    const Vector4f zero(0, 0, 0, 0);
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, zero, zero, material, pass);
}
