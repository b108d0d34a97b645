#pragma once
// What the deferred paths share: the stencil bits of light layers, the built-in light volumes and
// their drawing, the list of lights to draw, the camera stack's temporaries they render into, the
// depth buffer copied into a texture and the combined depth-normals texture. Main thread.
//
//   LightLayerTable table;
//   BuildLightLayerTable(table, deferredLayers & ExcludedLightLayers(lights));
//   const uint32_t excluded = LightLayerStencilMask(light.cullingMask, table);
//   LoadLightMeshes();
//   DrawLightShape(device, camera, light, false);   // after a pass was applied
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Rect.h"

class Camera;
class CullResults;
class GfxDevice;
class Material;
class Mesh;
class RenderTexture;
class Texture;
struct ActiveLight;
struct ActiveLights;
struct PersistentShadowMapData;
class PersistentShadowMaps;
struct RenderNode;
struct ShadowMapJobHeader;
struct ShaderPassContext;

// The stencil bits the deferred paths reserve.
enum DeferredStencilBits : uint32_t
{
    kDeferredStencilLayerBits = 0x0Fu,
    kDeferredStencilVolumeMark = 0x10u,
    kDeferredStencilProbeLit = 0x40u,
    kDeferredStencilDeferredObject = 0x80u,
};

// Stencil bit per layer (-1: none); the first four layers of the mask get bits 3, 2, 1, 0.
struct LightLayerTable
{
    int32_t count = 0;
    int32_t bits[32];
    LightLayerTable();
};

void BuildLightLayerTable(LightLayerTable& table, uint32_t layerMask);
// The layers that at least one active light (with a non-zero culling mask) leaves out.
uint32_t ExcludedLightLayers(const ActiveLights& lights);
// The stencil bits of the layers a light leaves out (0 for a light of every layer).
uint32_t LightLayerStencilMask(uint32_t cullingMask, const LightLayerTable& table);

// A point light whose screen rectangle is taller than a quarter of the view uses the fine sphere.
bool UsesFineLightSphere(const ActiveLight& light);

struct DeferredLightMeshes
{
    Mesh* coarseSphere = nullptr;
    Mesh* fineSphere = nullptr;
    Mesh* pyramid = nullptr;
};
// "icosahedron.fbx", "icosphere.fbx" and "pyramid.fbx" from the built-in resources, looked up
// until found and then kept; a missing one stays null and its lights draw no mesh.
DeferredLightMeshes LoadLightMeshes();

// A quad over the viewport rectangle at the distance from the camera, in immediate mode: each
// corner's world position as its texture coordinate.
void DrawScreenRect(GfxDevice& device, const Camera& camera, const Rectf& rect, float depth);
// A light's volume with the pass already applied (channels: the vertex channels it reads, as
// applying it answered): a quad over its screen rectangle (directional and area lights, or
// forceQuad), the pyramid (spot) or a sphere (point).
void DrawLightShape(GfxDevice& device, const Camera& camera, const ActiveLight& light, bool forceQuad,
                    uint32_t channels);

// A light to draw and where its shadows come from: the camera's stored map of the light, or a
// shadow-map job started for it (rendered when the light is drawn), or neither (unshadowed).
struct PreparedLight
{
    const ActiveLight* light = nullptr;
    ShadowMapJobHeader* shadowJob = nullptr;
    const PersistentShadowMapData* cachedShadow = nullptr;
};
// The lights to draw, the main light apart (its light null when there is none).
struct PreparedLightList
{
    dynamic_array<PreparedLight> lights{kMemTempAlloc};
    PreparedLight mainLight;
};
// Each on-screen directional, spot and point light; a light that the camera's store (which may be
// null) does not hold gets a shadow-map job over the receivers' bounds when it has a shadowed-light
// record and the quality level draws shadows. pixelWidth and pixelHeight: the camera's size.
void PrepareLights(PreparedLightList& list, const ActiveLights& lights, CullResults& results,
                   const PersistentShadowMaps* store, const MinMaxAABB& receivers, int32_t pixelWidth,
                   int32_t pixelHeight);
// Waits for and releases the jobs, then empties the list.
void ReleasePreparedLights(PreparedLightList& list);
// An item of the deferred paths receives shadows when its node does and it lies within the shadow
// distance; a receiver grows the bounds by its node's world bounds.
bool AddDeferredShadowReceiver(MinMaxAABB& bounds, const RenderNode& node, float viewDepth, float shadowDistance);
// The receivers' bounds grown by 0.01 on every side once something extended them.
void PadDeferredShadowReceivers(MinMaxAABB& bounds);

// The cookie of the light, else the render settings' spot cookie, set as "_LightTexture0".
Texture* SetLightCookie(const ActiveLight& light, Material& material);

// A built-in temporary of the current camera stack, named and point filtered, created at once;
// null (the stack logs why) when there is no stack or it cannot be made.
RenderTexture* CreateDeferredTemporary(int type, int width, int height, uint32_t depthKind, GraphicsFormat format,
                                       uint32_t flags, const char* name);
// Whether the device's deferred loops copy the depth they draw with into "Deferred Depth"
// (renderers 11 and 17): with depth textures, that copy is the camera's depth texture, and a
// deferred camera needs no depth pass of its own first.
bool CanResolveDeferredDepth(const GfxDevice& device);
// The current depth buffer copied into "Deferred Depth" on the devices that need a copy to sample
// it (renderers 11 and 17); null elsewhere.
RenderTexture* MakeResolvedDepthTexture(GfxDevice& device, int width, int height, uint32_t depthKind);
// "Camera DepthNormals" from the depth and normals textures through "Hidden/Internal-CombineDepthNormals";
// null when that shader is missing.
RenderTexture* MakeCombinedDepthNormalsTexture(const Camera& camera, ShaderPassContext& passContext);

// A texture's binding on the pass context's global properties (none unbinds).
void SetDeferredGlobalTexture(ShaderPassContext& context, int32_t name, const Texture* texture);
