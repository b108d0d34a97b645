#pragma once
// The lights of the deferred shading path drawn over the G-buffer into its lighting target
// (target 3: the camera target in HDR), each under the stencil and depth states of
// ChooseDeferredLightDraw, with pass 0 of the deferred shading material. Main thread.
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"

class GfxDevice;
class Material;
struct ShaderPassContext;
class ProfilerMarker;
class RenderSurfaceBase;
struct RenderLoopContext;

void RenderDeferredLights(RenderLoopContext& context, Material& shading, const PreparedLightList& lights,
                          RenderTexture* const* gbuffer, const LightLayerTable& layerTable, bool hdr,
                          RenderSurfaceBase* depthSurface);
// One light over whatever lighting target is bound: keywords, light values, cookie, the volume
// mark and the draw with the material's pass (the blend factors "_SrcBlend" and "_DstBlend" set
// first when asked); the marker brackets it ("RenderDeferred.Light" for none).
void RenderDeferredLight(RenderLoopContext& context, Material& material, const ActiveLight& light,
                         const LightLayerTable& layerTable, bool hdr, int passIndex, bool setBlendFactors,
                         const ProfilerMarker* marker);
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
