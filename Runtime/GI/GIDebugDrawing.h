#pragma once
// The GI debug view's drawing: a wire box around the selected object and one of its GI system
// textures on screen in a frame, with the debug materials made once from "Unlit/Color" and
// "Hidden/GIDebug/TextureUV" (a missing shader skips its draw). The device's viewport and
// matrices are restored afterwards. Main thread, with a graphics device, after a camera rendered.
#include <cstdint>
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class Object;
class Texture2D;

// Where the texture view goes: the frame (one pixel around) and the texture, in pixels.
struct GITextureViewLayout
{
    Rectf frame;
    Rectf texture;
};
// The texture's own size with exposure 0 or less; otherwise fitted into the screen less 10 pixels
// at that scale, keeping the texture's aspect.
GITextureViewLayout ComputeGITextureViewLayout(int32_t textureWidth, int32_t textureHeight, int32_t screenWidth,
                                               int32_t screenHeight, float exposure);

// How the texture view samples a GI texture of the kind.
struct GITextureViewSettings
{
    Vector4f decode{-1.0f, 1.0f, 0.0f, 0.0f};
    float convertToLinear = 0.0f;
    float staticUV1 = 0.0f;
    // The lightmap UV set the charts are drawn with: 0 static, 1 dynamic.
    int32_t chartUVSet = 1;
};
// callerDecode is used for baked lightmaps (kind 5).
GITextureViewSettings GetGITextureViewSettings(int32_t kind, bool samplesRGB9E5, bool linearProject,
                                               const Vector4f& callerDecode);

// The 24 end points of the 12 edges of the box grown by 1 % of each extent: bottom face, top face,
// then the vertical edges.
void GetGIDebugWireBoxLines(const Vector3f& centre, const Vector3f& extents, Vector3f lines[24]);

// Writes the scale-offset into the device's built-in "tevra_LightmapST" and
// "tevra_DynamicLightmapST" and marks the built-ins changed.
void SetLightmapScaleOffsetBuiltins(GfxDevice& device, const Vector4f& scaleOffset);

void DrawWireBounds(const Vector3f& centre, const Vector3f& extents);
// Draws the texture view for a screen of that size; nothing without a texture. Whether it drew
// the texture.
bool DrawGITextureView(Texture2D* texture, int32_t kind, float exposure, int32_t screenWidth, int32_t screenHeight);
// The object's lightmap charts over the current 0..1 view: its mesh drawn at the kind's UV set
// (scaled by its scale-offset for that set; for the dynamic set the scene mapping's entry of the
// object when it has one) in the chart colour, highlighted or not, wireframe. Only objects with
// a mesh of their own (mesh renderers) have charts to draw.
void DrawUVCharts(int32_t kind, Object* object, bool highlighted);
