#pragma once
// The forward render loop: one list of render loop items (the opaque queues 0..2500 or the
// transparent ones above) drawn with the forward passes of their shaders. Every item gets its
// sub-shader and light setup, every accepted pass becomes a pass entry, the entries are sorted
// (front to back for opaque work, back to front for transparent work) and drawn by render jobs
// that the device runs as an asynchronous command, so job code only reaches the device it is
// handed.
//
//   DoForwardShaderRenderLoop(context, context.opaqueItems, results, true, false, true);
#include <atomic>
#include <cstdint>
#include "Runtime/Camera/Lights/LightTextureRef.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeSelection.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Shaders/ShaderPassContext.h"

class ShaderPass;
struct GrabTextureTable;
struct ShadowCullData;

// Bits of a pass entry's word above the pass index (bits 0-7) and light mode (bits 8-15).
enum ForwardPassWordBits : uint32_t
{
    kForwardPassFirstOfItem = 1u << 24,
    kForwardPassItemHasTwo = 1u << 25,
    // A grab pass the loop prepared a grab for: it grabs at its draw.
    kForwardPassGrabDone = 1u << 26,
};

struct ForwardPassEntry
{
    ShaderPass* pass;
    uint32_t itemIndex;
    uint32_t passWord;

    int GetPassIndex() const { return int(passWord & 0xFFu); }
    int GetLightMode() const { return int((passWord >> 8) & 0xFFu); }
};

// Bits of an item's light-setup flags.
enum ForwardLightSetupFlags : uint8_t
{
    kForwardLightBakedLightmap = 1u << 0,
    kForwardLightVertexLit = 1u << 1,
    kForwardLightNoForwardAdd = 1u << 5,
    kForwardLightDirectionalOnly = 1u << 6,
};

// What lights one item is drawn with: its flags and its forward light block (main light, additive
// and vertex lights, SH) in the loop's light data. Items skipped before a sub-shader was chosen
// have no block.
constexpr uint32_t kNoForwardLightBlock = 0xFFFFFFFFu;

struct ForwardLightSetup
{
    uint8_t flags;
    uint32_t blockOffset;
    // Resolved once every block is written (the light data grows while they are built).
    const ForwardLightsBlock* block;
    float shadowFade;

    int AdditionalPixelLightCount() const { return block != nullptr ? int(block->pixelLightCount) : 0; }
    bool HasSH() const { return block != nullptr && block->probeMode != 0; }
    // By content: objects lit by the same lights share state.
    bool SameLighting(const ForwardLightSetup& other) const;
};

// What the entry orders read of an item's node and shader, gathered while the node is at hand.
struct ForwardItemSortData
{
    uint32_t lightmapWord;
    int32_t shaderID;
    int32_t meshWord;
    int16_t priority;
    uint16_t firstSubMesh;
    bool staticallyBatched;
};

// Loop flags.
enum ForwardLoopFlags : uint8_t
{
    kForwardLoopShadows = 1u << 0,
    kForwardLoopDynamicBatching = 1u << 1,
    kForwardLoopInstancing = 1u << 2,
    kForwardLoopSoftShadows = 1u << 3,
    kForwardLoopGrabPass = 1u << 4,
};

class SharedLightmapSettingsData;

struct ForwardShaderRenderLoop : GfxDeviceAsyncArg
{
    explicit ForwardShaderRenderLoop(RenderLoopContext& context);
    ~ForwardShaderRenderLoop();
    ForwardShaderRenderLoop(const ForwardShaderRenderLoop&) = delete;
    ForwardShaderRenderLoop& operator=(const ForwardShaderRenderLoop&) = delete;

    MemLabelId memoryLabel;
    RenderLoopContext* context;
    dynamic_array<RenderLoopItem> items;
    // One light setup per item, in item order.
    dynamic_array<ForwardLightSetup> lightSetups;
    // One per item, in item order.
    dynamic_array<ForwardItemSortData> sortData;
    // The reflection probe blends the items draw with: the sky's first, then one for each item
    // that blends probes of its own; and each item's index into them, in item order.
    dynamic_array<ReflectionProbeBlendInfo> reflectionProbeBlends;
    dynamic_array<uint32_t> itemReflectionProbes;
    dynamic_array<ForwardPassEntry> entries;
    // The items' forward light blocks, packed; each starts at a multiple of 8 bytes.
    dynamic_array<uint8_t> lightData;
    // Light probes of this render (neutral until lightmap settings provide probes).
    LightProbeContext probeContext;
    // The active lightmap settings' snapshot for this render (a reference held; null without
    // lightmap settings).
    SharedLightmapSettingsData* lightmaps;
    // The default light textures of spot and point lights without cookies (ID 0 while none exist).
    LightTextureRef spotCookie;
    LightTextureRef attenuationTexture;
    // Shadow receivers are gathered only for the opaque list with shadows on.
    bool collectShadows;
    float shadowDistance;
    int shadowProjection;
    // The main shadowed directional light (null when none) and its record, then the others.
    const ShadowCullData* shadowCullData;
    const ActiveLight* mainShadowedLight;
    ForwardShadowedLight mainShadow;
    dynamic_array<ForwardShadowedLight> additionalShadows;
    // The grabs this loop's grab passes take, prepared while the entries are built.
    GrabTextureTable* grabTable;
    uint8_t flags;
    bool vertexLit;
    int pixelLightCount;
    bool softVegetation;
    int queueStart;
    int queueEnd;
};

// One job's share of the entries.
struct ForwardShaderRenderLoopScratch : GfxDeviceAsyncScratch
{
    explicit ForwardShaderRenderLoopScratch(RenderLoopContext& context);
    // Drops the reference on the context.
    ~ForwardShaderRenderLoopScratch() override;

    ShaderPassContext passContext;
    RenderLoopContext* context;
    uint32_t firstEntry;
    uint32_t endEntry;
    uint32_t firstCustomNode;
    int32_t queueReached;
    int32_t queueStart;
    int32_t queueEnd;
    int32_t targetWidth;
    int32_t targetHeight;
    bool lastJob;
    bool notDistanceShadowmask;
};

// Pass acceptance for a light mode.
bool AcceptForwardPass(const ShaderPass& pass, int lightMode, bool lightmapped, bool vertexLit,
                       bool hasAdditionalPixelLights, bool softVegetation, const SharedMaterialData* material);
class RenderSettings;
// The render's light-probe context: the ambient probe in use (zero without render settings) and
// no probe data.
void CaptureLightProbeContext(LightProbeContext& context, const RenderSettings* settings);
// The items' sub-shaders, light setups and pass entries (before sorting).
void BuildForwardPassEntries(ForwardShaderRenderLoop& loop);
// Opaque: by sorting key, queue, first passes first, coarse distance (frontToBack), then state;
// transparent: back to front within sorting key and queue.
void SortForwardPassEntries(ForwardShaderRenderLoop& loop, bool opaque, bool frontToBack);
// The render loop sorts at most this many entries on its own thread instead of in a job. A
// thousand entries sort in about 25 us; as a job, a worker seldom took them before this thread
// came to wait for the sort and ran it itself, later, with the job's scheduling on top (a
// camera's frame of 1,000 boxes took about 1.5% less time sorting inline, 0.3 to 6% over eight
// runs, frame for frame against bare GL). Longer lists are worth sorting beside the shadow maps
// and the clear.
constexpr uint32_t kForwardInlineSortMaxEntries = 2048;
// The two orders themselves: whether entry a goes before entry b.
bool ForwardOpaqueEntryLess(const ForwardShaderRenderLoop& loop, const ForwardPassEntry& a, const ForwardPassEntry& b,
                            bool frontToBack);
bool ForwardTransparentEntryLess(const ForwardShaderRenderLoop& loop, const ForwardPassEntry& a,
                                 const ForwardPassEntry& b);
// With more than one job over the sorted entries, gives each job the custom node and the queue it
// starts at: where a single job walking every entry before it would be.
void AssignForwardJobCustomNodes(const ForwardShaderRenderLoop& loop, ForwardShaderRenderLoopScratch* const* scratches,
                                 size_t scratchCount);
// Front-to-back sorting of opaque work by the camera's opaque sort mode (0 default: unless the
// device removes hidden surfaces; 1 on; 2 off).
bool UseFrontToBackSorting(int opaqueSortMode);

void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderLoopItem>& items,
                               CullResults& results, bool opaque, bool disableDynamicBatching, bool clearCamera);
// The render job the device runs for each scratch.
void RenderForwardPassEntries(GfxDeviceAsyncScratch* scratch, const GfxDeviceAsyncArg* arg);
