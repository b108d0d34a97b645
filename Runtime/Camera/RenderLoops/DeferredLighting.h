#pragma once
// The lights of the deferred shading path drawn over the G-buffer into its lighting target
// (target 3: the camera target in HDR), each under the stencil and depth states of
// ChooseDeferredLightDraw, with pass 0 of the deferred shading material. Main thread.
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class Material;
struct ShaderPassContext;
class ProfilerMarker;
class RenderSurfaceBase;
struct RenderLoopContext;

// What every light of one lighting pass shares: the quality level's shadows (0 none, 1 hard only),
// whether some object the forward loop draws receives shadows (a light's drawn map is then kept in
// the camera's store for it), and the loop's fade vector.
struct DeferredLightingState
{
    int32_t qualityShadows = 0;
    bool forwardReceivers = false;
    Vector4f fade{0, 0, 1, 1};
};
// The current quality level's shadows, with the receivers flag and fade vector given.
DeferredLightingState MakeDeferredLightingState(bool forwardReceivers, const Vector4f& fade);

void RenderDeferredLights(RenderLoopContext& context, Material& shading, PreparedLightList& lights,
                          RenderTexture* const* gbuffer, const LightLayerTable& layerTable, bool hdr,
                          RenderSurfaceBase* depthSurface, const DeferredLightingState& state);
// One light over whatever lighting target is bound: keywords, light values, cookie, shadows, the
// volume mark and the draw with the material's pass (the blend factors "_SrcBlend" and "_DstBlend"
// set first when asked); the marker brackets it ("RenderDeferred.Light" for none). A shadowed
// light's map comes from the camera's store or is drawn now (directional cascades resolved into
// the camera's mask where a collector is set up), is sampled through "_ShadowMapTexture" of the
// material, and goes back to the pool after the light unless it was stored for the forward loop.
// A job that drew no map is released and cleared from the light.
void RenderDeferredLight(RenderLoopContext& context, Material& material, PreparedLight& light,
                         const LightLayerTable& layerTable, bool hdr, int passIndex, bool setBlendFactors,
                         const ProfilerMarker* marker, const DeferredLightingState& state);
// Applies the stencil-write material's pass with the marking states (no colour, both faces, depth
// tested without writes) and the stencil state; the pass's vertex channels, or -1 (nothing
// applied) without the "Hidden/Internal-StencilWrite" shader.
int32_t SetupLightVolumeStencilMark(GfxDevice& device, ShaderPassContext& pass, const GfxStencilState& stencil,
                                    int stencilRef);
// The mark's stencil state: bit 4 inverted where a face fails the depth test, compare not-equal
// against the excluded layer bits when there are some, else always.
GfxStencilState MakeVolumeMarkStencil(uint32_t excludedStencilBits);
bool HasDeferredStencilWriteMaterial();
// The material of the deferred shading setting (null until the loop has made it).
Material* GetDeferredShadingMaterial();
