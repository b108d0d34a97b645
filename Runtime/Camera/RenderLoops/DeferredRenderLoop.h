#pragma once
// The deferred shading path: the opaque items sorted and drawn with their "DEFERRED" passes into a
// G-buffer that shares the camera's depth, the lights drawn one by one over it into the lighting
// target (the camera target in HDR) under stencil masks, and in LDR a final pass that decodes the
// light buffer into the camera target. Items that cannot be drawn deferred are handed back in the
// leftover list for the forward loop. Main thread; the G-buffer draws run as the device's
// asynchronous command.
//
//   dynamic_array<RenderLoopItem> leftovers(kMemTempJobAlloc);
//   RenderTexture* depth = nullptr; RenderTexture* depthNormals = nullptr; bool own = false;
//   DoDeferredRenderLoop(context, context.opaqueItems, leftovers, results, depth, depthNormals, own);
//   // DoRenderLoop draws the leftovers forward (without dynamic batching) and adds them to the
//   // depth textures (RenderForwardObjectsIntoDepthTextures).
#include <cstdint>
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"

class RenderNodeQueue;
class RenderTexture;
struct ActiveLight;

// The order of the G-buffer draws: whether a goes before b.
bool CompareDeferredEntries(bool sortFlag, const RenderNodeQueue& queue, const RenderLoopItem& a,
                            const RenderLoopItem& b);

// Where an opaque item of the deferred path is drawn.
enum DeferredItemRoute
{
    kDeferredItemGBuffer = 0,
    // No deferred sub-shader: the forward loop draws it.
    kDeferredItemLeftover = 1,
    // Deferred-capable but lit in ways the G-buffer cannot hold: forward, and marked.
    kDeferredItemForwardMarked = 2,
};
// staticLightmap: the node's baked lightmap index (0xFFFE and 0xFFFF for none); shadowmaskMode 2
// means the device has too few targets for the shadow mask.
DeferredItemRoute RouteDeferredItem(int deferredSubShader, uint16_t staticLightmap, int lightProbeMode,
                                    bool subtractiveMainLight, int shadowmaskMode);
// The stencil reference of a G-buffer draw: bit 7, bit 6 for probe-lit objects without a static
// lightmap, and the layer's light-layer bit (-1 for none).
uint32_t DeferredObjectStencilRef(int lightProbeMode, bool staticLightmap, int layerBit);

// How one light is drawn over the G-buffer.
struct DeferredLightDraw
{
    bool quad = false;
    // The volume is first marked in stencil bit 4 (real-time spot and point lights away from both
    // clip planes).
    bool marked = false;
    GfxStencilState markStencil;
    int markRef = 0;
    GfxStencilState stencil;
    int stencilRef = 0;
    // 0 off, 1 front, 2 back; with the depth compare function.
    int cullMode = 2;
    uint8_t depthFunc = 4;
    float srcBlend = 1.0f;
    float dstBlend = 1.0f;
};
// volumeMarking false: no stencil-write shader, no light is marked.
DeferredLightDraw ChooseDeferredLightDraw(const ActiveLight& light, uint32_t excludedStencilBits, bool hdr,
                                          bool volumeMarking = true);

void DoDeferredRenderLoop(RenderLoopContext& context, const dynamic_array<RenderLoopItem>& opaqueItems,
                          dynamic_array<RenderLoopItem>& leftovers, CullResults& results, RenderTexture*& depthTexture,
                          RenderTexture*& depthNormalsTexture, bool& ownDepthTarget);
