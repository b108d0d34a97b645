/*
 * Turns a camera's opaque or transparent items into sorted pass entries and hands them to the
 * render job. DoForwardShaderRenderLoop drives one list from start to end: it makes a loop object,
 * has BuildForwardPassEntries choose sub-shaders, lights, probes and passes, starts the shadow
 * work, sorts, draws the shadow maps and then executes the jobs. The arrays of light setups, sort
 * data and probe indices run parallel to the items, and an entry finds its row through its item
 * index. The loop object is shared by the sort and the render jobs, so it is deleted only after
 * both have finished; what a job changes lives in its own scratch.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/RenderLoops/RenderLoopMarkers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
ProfilerMarker s_OpaqueRenderMarker(kProfilerCategoryRender, "RenderForwardOpaque.Render");
ProfilerMarker s_AlphaRenderMarker(kProfilerCategoryRender, "RenderForwardAlpha.Render");

// The devices of this build run an asynchronous command's chunks one after another on the
// calling thread: one job, and at least this many entries in each.
constexpr int kForwardRenderJobCount = 1;
constexpr uint32_t kMinEntriesPerJob = 128;
// Static lightmap indices from this value up (0xFFFE and 0xFFFF) mean that the node has no baked
// lightmap; those below it count as lightmapped.
constexpr uint16_t kNoBakedLightmap = 0xFFFE;
// Render paths of a runtime shader's sub-shader choice.
constexpr int kSubShaderPathVertex = 0;
constexpr int kSubShaderPathVertexLightmapped = 1;
constexpr int kSubShaderPathForward = 2;

// The same layout as the lightmap word the render job compares between entries, so the sort data
// and the state test tell the same nodes apart.
uint32_t LightmapIndexWord(const RenderNode& node)
{
    return uint32_t(node.rendererData.lightmapIndex) | (uint32_t(node.rendererData.lightmapIndexDynamic) << 16);
}

// The render job tests the same bit when it decides whether an entry receives shadows; the two
// must stay in step, or receivers would be gathered that are never drawn as such.
bool ReceivesShadows(const RenderNode& node)
{
    return ((node.rendererData.rendererFlags >> 8) & 1u) != 0;
}

bool IsStaticallyBatched(const RenderNode& node)
{
    return node.rendererData.staticBatchInfo.subMeshCount != 0;
}

// Lives on the stack of DoForwardShaderRenderLoop and is passed by address, so that function may
// not return before the sort fence is done.
struct SortJobData
{
    ForwardShaderRenderLoop* loop;
    bool opaque;
    bool frontToBack;
};

// Has the signature of a job function but is also called directly for short lists, so both ways
// sort identically.
void SortEntriesJob(void* userData)
{
    const SortJobData& data = *static_cast<const SortJobData*>(userData);
    SortForwardPassEntries(*data.loop, data.opaque, data.frontToBack);
}

// A result of 0 is read by AcceptForwardPass as a pass without this tag.
int32_t LightModeTagOf(const ShaderPass& pass)
{
    return FindShaderTag(pass.m_Tags, kTagLightMode);
}
} // namespace

// Starts with no lights, no shadows and the opaque queue range, which the driver then overwrites
// from the quality settings and the list being drawn. The grab table is created from memoryLabel,
// so that member has to be declared ahead of grabTable in the class. The context is held without a
// reference of its own: the loop ends within the call that made it.
ForwardShaderRenderLoop::ForwardShaderRenderLoop(RenderLoopContext& inContext)
    : memoryLabel(kMemTempJobAlloc),
      context(&inContext),
      items(kMemTempJobAlloc),
      lightSetups(kMemTempJobAlloc),
      sortData(kMemTempJobAlloc),
      reflectionProbeBlends(kMemTempJobAlloc),
      itemReflectionProbes(kMemTempJobAlloc),
      entries(kMemTempJobAlloc),
      lightData(kMemTempJobAlloc),
      lightmaps(nullptr),
      collectShadows(false),
      shadowDistance(0.0f),
      shadowProjection(1),
      shadowCullData(nullptr),
      mainShadowedLight(nullptr),
      additionalShadows(kMemTempJobAlloc),
      grabTable(CreateGrabTextureTable(memoryLabel)),
      flags(0),
      vertexLit(false),
      pixelLightCount(0),
      softVegetation(false),
      queueStart(0),
      queueEnd(kLastOpaqueRenderQueue + 1)
{
    probeContext.ambientProbe.SetZero();
}

ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    // The table is made in the constructor and owned by the loop, so the textures the passes use
    // must not be looked up through it afterwards.
    DestroyGrabTextureTable(grabTable);
}

ForwardShaderRenderLoopScratch::ForwardShaderRenderLoopScratch(RenderLoopContext& inContext)
    : GfxDeviceAsyncScratch(kMemTempJobAlloc),
      context(&inContext),
      firstEntry(0),
      endEntry(0),
      firstCustomNode(0),
      queueReached(0),
      queueStart(0),
      queueEnd(0),
      targetWidth(0),
      targetHeight(0),
      lastJob(false),
      notDistanceShadowmask(true)
{
    // Each scratch keeps the context referenced for as long as it lives; the destructor gives the
    // reference back.
    inContext.AddReference();
}

ForwardShaderRenderLoopScratch::~ForwardShaderRenderLoopScratch()
{
    context->Release();
}

void CaptureLightProbeContext(LightProbeContext& context, const RenderSettings* settings)
{
    // Starts from a fresh context so that no probe pointer or converted constants survive from an
    // earlier use.
    context = LightProbeContext();
    if (settings != nullptr)
        context.ambientProbe = settings->GetAmbientProbeInUse();
    else
        context.ambientProbe.SetZero();
    // The lightmap settings' light probes never resolve (this system registers no light probes
    // class), so no probe data is available: objects take the ambient probe.
    context.availability = 0;
}

// Compares the contents of two blocks, since different objects can have equal blocks at different
// places. Lights are compared by address and weights within 1e-6, so 0.5 and 0.5000005 count as
// equal. A missing block equals nothing, which forces a full set-up in the render job.
bool ForwardLightSetup::SameLighting(const ForwardLightSetup& other) const
{
    if (block == nullptr || other.block == nullptr)
        return false;
    const ForwardLightsBlock& a = *block;
    const ForwardLightsBlock& b = *other.block;
    // The probe mode matters only as zero or not zero: the SH values themselves are given per
    // object by the render job and need not match for two entries to share a set-up.
    if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount ||
        a.vertexLightCount != b.vertexLightCount || (a.probeMode == 0) != (b.probeMode == 0))
        return false;
    constexpr float kEpsilon = 1e-6f;
    if (std::abs(a.lastPixelLightFade - b.lastPixelLightFade) > kEpsilon ||
        std::abs(a.lastVertexLightFade - b.lastVertexLightFade) > kEpsilon)
        return false;
    // One count serves both lists, because the pixel and vertex light counts were found equal
    // above.
    const int count = a.GetLightCount();
    const ActiveLight* const* la = a.GetLights();
    const ActiveLight* const* lb = b.GetLights();
    const float* wa = a.GetOcclusions();
    const float* wb = b.GetOcclusions();
    for (int i = 0; i < count; ++i)
    {
        if (la[i] != lb[i] || std::abs(wa[i] - wb[i]) > kEpsilon)
            return false;
    }
    return true;
}

// Decides whether an item draws a pass, from the pass type, the item's lighting and its material.
// Called twice per pass while entries are built, with the same arguments, so it must depend on
// nothing that changes between the two calls.
bool AcceptForwardPass(const ShaderPass& pass, int lightMode, bool lightmapped, bool vertexLit,
                       bool hasAdditionalPixelLights, bool softVegetation, const SharedMaterialData* material)
{
    if ((pass.GetFlags() & kPassFlagSoftVegetation) != 0 && !softVegetation)
        return false;
    if (vertexLit)
    {
        if (lightMode != kPassAlways && lightMode != kPassVertex && lightMode != kPassVertexLM)
            return false;
        // The two vertex-lit types exclude each other: a lightmapped item takes the VertexLM pass
        // and leaves the Vertex one, and an item without a lightmap does the reverse. Passes of
        // the Always type are accepted either way.
        if ((lightMode == kPassVertex && lightmapped) || (lightMode == kPassVertexLM && !lightmapped))
            return false;
    }
    else
    {
        if (lightMode != kPassAlways && lightMode != kPassForwardBase && lightMode != kPassForwardAdd)
            return false;
        // Without additional pixel lights an additive pass would give an entry that draws nothing,
        // so it is not entered at all.
        if (lightMode == kPassForwardAdd && !hasAdditionalPixelLights)
            return false;
    }
    if (material != nullptr && !material->disabledPasses.empty())
    {
        const int32_t tag = LightModeTagOf(pass);
        // The material lists the LightMode tags it switches off. A pass with no such tag cannot be
        // named there and stays accepted.
        if (tag != 0 && std::find(material->disabledPasses.begin(), material->disabledPasses.end(), tag) !=
                            material->disabledPasses.end())
            return false;
    }
    return true;
}

namespace
{
// Stands in when the context has no shared render data, so that the builder can hold a reference
// and need not test a pointer for each item.
const ActiveLights s_NoActiveLights;
} // namespace

// Fills the loop's per-item arrays and its entry list, in item order and still unsorted. For each
// item it picks the probes, the sub-shader, the light block and the accepted passes, in that
// order, since each of the later choices reads flags set by the earlier ones. Items without a
// usable shader or sub-shader get no entries but keep valid rows in the parallel arrays.
void BuildForwardPassEntries(ForwardShaderRenderLoop& loop)
{
    const RenderNodeQueue& queue = *loop.context->nodeQueue;
    // The per-object lists are read only once their jobs are done.
    SharedRenderData* shared = loop.context->sharedRenderData;
    PerObjectCullingResults* perObject = shared != nullptr ? &shared->perObjectResults : nullptr;
    if (perObject != nullptr)
    {
        SyncFence(perObject->lightFence);
        SyncFence(perObject->probeFence);
    }
    const ActiveLights& lights = shared != nullptr ? shared->activeLights : s_NoActiveLights;
    // Blocks are appended to one byte array that can move when it grows. The reserve covers one
    // block and eight pointers' worth of lists per item, which is only an estimate, so blocks are
    // named by offset until the array is complete.
    loop.lightData.resize_uninitialized(0);
    loop.lightData.reserve(loop.items.size() * (sizeof(ForwardLightsBlock) + 8 * sizeof(void*)));
    loop.lightSetups.resize_uninitialized(loop.items.size());
    loop.sortData.resize_uninitialized(loop.items.size());
    // Every item's index is assigned below, before any item is skipped.
    loop.itemReflectionProbes.resize_uninitialized(loop.items.size());
    dynamic_array<CulledReflectionProbe> culledProbes(kMemTempAlloc);
    ReflectionProbeBlendInfo skyProbes;
    GatherVisibleReflectionProbes(shared != nullptr ? shared->visibleReflectionProbes.data() : nullptr,
                                  shared != nullptr ? uint32_t(shared->visibleReflectionProbes.size()) : 0u,
                                  culledProbes, skyProbes);
    loop.reflectionProbeBlends.resize_uninitialized(0);
    // Index 0 is the sky's blend, which items without probes of their own refer to.
    loop.reflectionProbeBlends.push_back(skyProbes);
    loop.entries.resize_uninitialized(0);
    loop.entries.reserve(loop.items.size());
    size_t lastBlockOffset = LightUtil::kNoSharedForwardLightsBlock;
    // Remembers the last block built for an object without lights or probes of its own, with the
    // flags and layer that have to match before it is used again.
    struct PlainForwardLightBlock
    {
        size_t offset;
        uint32_t flags;
        uint32_t layer;
    } plainBlock{LightUtil::kNoSharedForwardLightsBlock, 0, 0};
    // Objects lit by the ambient probe alone share its constants, converted once.
    loop.probeContext.ambientProbe.GetShaderConstants(loop.probeContext.ambientConstants);
    loop.probeContext.hasAmbientConstants = true;
    // Objects lit by light probes: the probes at their anchor, in a context of their own.
    LightProbeContext nodeProbeContext;
    SphericalHarmonicsL2 nodeProbes;
    // The passes the last item accepted, with what decided them (sub-shader null: none yet, or a
    // material that switched pass types off).
    struct ForwardPassMemo
    {
        const SubShader* sub = nullptr;
        bool lightmapped = false;
        bool vertexLit = false;
        bool additional = false;
        dynamic_array<ForwardPassEntry> entries{kMemTempJobAlloc};
    } passMemo;
    // Nodes are requested 12 items ahead, since they are read in item order, which need not be
    // their order in memory.
    constexpr uint32_t kForwardEntryPrefetchDistance = 12;
    for (uint32_t i = 0; i < loop.items.size(); ++i)
    {
        RenderLoopItem& item = loop.items[i];
        const RenderNode& node = queue.GetNode(item.nodeIndex);
        if (i + kForwardEntryPrefetchDistance < loop.items.size())
            PrefetchRenderNodeSettings(queue.GetNode(loop.items[i + kForwardEntryPrefetchDistance].nodeIndex));
        ForwardLightSetup& setup = loop.lightSetups[i];
        // Written before any of the skips below, because the array was sized without initialising
        // it. An item that is skipped keeps kNoForwardLightBlock and a null block.
        setup = ForwardLightSetup{0, kNoForwardLightBlock, nullptr, 0.0f};
        // Probes come only from the culled list: without one, or with probes off, the sky.
        const uint8_t probeUsage = uint8_t((node.rendererData.rendererFlags >> 13) & 3u);
        loop.itemReflectionProbes[i] = 0;
        if (!culledProbes.empty() && probeUsage != kReflectionProbeUsageOff)
        {
            uint32_t probeCount = 0;
            const int32_t* probeList =
                perObject != nullptr ? perObject->GetNodeProbes(item.nodeIndex, probeCount) : nullptr;
            ReflectionProbeBlendInfo blend;
            GetRendererReflectionProbes(skyProbes, culledProbes.data(), uint32_t(culledProbes.size()), probeList,
                                        probeCount, node.reflectionProbeBounds, probeUsage,
                                        node.reflectionProbeIndices[0], node.reflectionProbeIndices[1], blend);
            // The index is the list's size before the push: the first item with a blend of its own
            // gets 1, as the sky already holds 0.
            loop.itemReflectionProbes[i] = uint32_t(loop.reflectionProbeBlends.size());
            loop.reflectionProbeBlends.push_back(blend);
        }
        // Also filled ahead of the skips, so that every row of the sort data is defined. A null
        // shader is given the id 0.
        loop.sortData[i] = ForwardItemSortData{LightmapIndexWord(node),
                                               item.shader != nullptr ? item.shader->GetInstanceID() : 0,
                                               node.meshWord,
                                               int16_t(node.rendererData.rendererPriority),
                                               node.rendererData.staticBatchInfo.firstSubMesh,
                                               IsStaticallyBatched(node)};
        const bool lightmapped = node.rendererData.lightmapIndex < kNoBakedLightmap;
        if (lightmapped)
            setup.flags |= kForwardLightBakedLightmap;
        const ShaderImpl* runtime = item.shader != nullptr ? item.shader->GetRuntimeShader() : nullptr;
        // Nothing can be chosen without sub-shaders; the item leaves no entries.
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            continue;
        int subShader = item.subShaderIndex;
        bool vertexLitItem = loop.vertexLit;
        // A negative index means that no sub-shader was chosen yet. The forward path is tried
        // first unless the camera is vertex-lit; if it yields none, this one item falls back to
        // vertex lighting. For a lightmapped item without a forward sub-shader, path 1 is asked,
        // otherwise path 0.
        if (subShader < 0)
        {
            if (!loop.vertexLit)
                subShader = runtime->GetRenderPathSubShader(kSubShaderPathForward);
            if (subShader < 0)
            {
                subShader = runtime->GetRenderPathSubShader(lightmapped ? kSubShaderPathVertexLightmapped
                                                                        : kSubShaderPathVertex);
                vertexLitItem = true;
            }
            if (subShader < 0)
                continue;
        }
        if (subShader >= runtime->GetSubShaderCount())
            continue;
        // Written back into the loop's copy of the item, because the render job reads the index
        // from there as part of the state it compares.
        item.subShaderIndex = int16_t(subShader);
        if (vertexLitItem)
            setup.flags |= kForwardLightVertexLit;
        const SubShader& sub = runtime->GetSubShader(subShader);
        if (!vertexLitItem)
        {
            // These two flags limit the lights by what the sub-shader can draw. They must be set
            // before the flags are copied into lightsSetup below, as the block is built from that
            // copy.
            if (!sub.m_HasForwardAdd)
                setup.flags |= kForwardLightNoForwardAdd;
            if (sub.m_ForwardBaseOnlyDirectional)
                setup.flags |= kForwardLightDirectionalOnly;
        }
        // The light block: the node's list from per-object light culling (none without it).
        ObjectProbeInputs probeInputs;
        probeInputs.probeUsage = (node.rendererData.rendererFlags >> 15) & 7u;
        probeInputs.realtimeLightmapIndex = node.rendererData.lightmapIndexDynamic;
        probeInputs.staticLightmapIndex = node.rendererData.lightmapIndex;
        probeInputs.lodMask = node.lodMask;
        const int probeMode = LightUtil::GetObjectProbeMode(loop.probeContext.availability, probeInputs, false);
        uint32_t listCount = 0;
        bool offScreen = false;
        // The per-object list is fetched only when there are active lights. Otherwise the pointer
        // is null and the count stays 0, which the set-up takes as an object without lights.
        const PerObjectLightEntry* list =
            perObject != nullptr && lights.count != 0 ? perObject->GetNodeLights(item.nodeIndex, listCount, offScreen)
                                                      : nullptr;
        ForwardLightsObject object;
        object.layer = uint32_t(node.layer);
        // The probe mode is packed into the setup's flags, so comparing the flags of two plain
        // blocks also compares their probe modes.
        setup.flags |= uint8_t((probeMode & 7) << kForwardLightsProbeModeShift);
        ForwardLightsSetup lightsSetup;
        lightsSetup.flags = setup.flags;
        lightsSetup.pixelLightLimit = loop.pixelLightCount;
        lightsSetup.listMayHoldOffScreen = offScreen;
        // Objects lit by light probes add the probes interpolated at their anchor (filled with
        // the node) to what the lights give.
        const LightProbeContext* probeContext = &loop.probeContext;
        if ((probeMode == 2 || probeMode == 3 || probeMode == 4) && node.lightProbe.hasCoefficients != 0)
        {
            // The copy below takes its size from the destination alone; this keeps the two arrays
            // from drifting apart in size.
            static_assert(sizeof(nodeProbes.sh) == sizeof(node.lightProbe.coefficients), "27 coefficients");
            std::memcpy(nodeProbes.sh, node.lightProbe.coefficients, sizeof(nodeProbes.sh));
            // Copied from the loop's context so that the ambient probe and its converted constants
            // are kept, with only the interpolated probes added.
            nodeProbeContext = loop.probeContext;
            nodeProbeContext.interpolatedProbes = &nodeProbes;
            probeContext = &nodeProbeContext;
        }
        // Consecutive objects lit alike share the first one's block; objects of no lights share
        // the last such block of their flags and layer without building one.
        const bool plain =
            probeContext == &loop.probeContext && LightUtil::IsForwardLightsBlockPlain(listCount, lightsSetup);
        // An example: three unlit objects in a row with equal flags and layer build one block, and
        // the second and third only take its offset. An object whose layer differs builds a new
        // one, which then becomes the remembered block.
        if (plain && plainBlock.offset != LightUtil::kNoSharedForwardLightsBlock &&
            plainBlock.flags == lightsSetup.flags && plainBlock.layer == object.layer)
            setup.blockOffset = uint32_t(plainBlock.offset);
        else
        {
            // The bounds only matter to lights the block adds to the SH: read when a block is made.
            object.boundsCenter = node.transformInfo.worldAABB.m_Center;
            object.boundsExtent = node.transformInfo.worldAABB.m_Extent;
            setup.blockOffset = uint32_t(LightUtil::SetupForwardLights(loop.lightData, list, listCount, lights, object,
                                                                        lightsSetup, *probeContext, setup.shadowFade,
                                                                        lastBlockOffset));
            if (plain)
                plainBlock = PlainForwardLightBlock{setup.blockOffset, lightsSetup.flags, object.layer};
        }
        // Handed to the next SetupForwardLights call, so that an object lit like this one can
        // share the block.
        lastBlockOffset = setup.blockOffset;
        // Valid only until the next block is appended, since that may move the array. It is
        // therefore read again from its offset for each item.
        const ForwardLightsBlock& block =
            *reinterpret_cast<const ForwardLightsBlock*>(loop.lightData.data() + setup.blockOffset);
        // The additive passes need both a pixel light in the block and a sub-shader with such a
        // pass; the result also decides whether the remembered passes fit this item.
        const bool additional = block.pixelLightCount != 0 && (setup.flags & kForwardLightNoForwardAdd) == 0;
        if (loop.collectShadows && !vertexLitItem && ReceivesShadows(node) &&
            (loop.shadowCullData == nullptr ||
             IntersectsShadowCullingRegion(*loop.shadowCullData, node.transformInfo.worldAABB)))
            AddForwardShadowReceivers(loop, node.transformInfo.worldAABB, block, sub);
        const int slot = item.GetMaterialSlot();
        const SharedMaterialData* material =
            node.materials != nullptr && slot < node.materialCount ? node.materials[slot].sharedMaterialData : nullptr;
        // Items of one sub-shader and the same lighting accept the same passes, unless their
        // material switches pass types off: the last item's entries serve the next.
        const bool materialFiltersPasses = material != nullptr && !material->disabledPasses.empty();
        if (materialFiltersPasses || passMemo.sub != &sub || passMemo.lightmapped != lightmapped ||
            passMemo.vertexLit != vertexLitItem || passMemo.additional != additional)
        {
            // A material that switches passes off gives a list that fits it alone. The null
            // sub-shader matches no later item, so the list is not used again.
            passMemo.sub = materialFiltersPasses ? nullptr : &sub;
            passMemo.lightmapped = lightmapped;
            passMemo.vertexLit = vertexLitItem;
            passMemo.additional = additional;
            passMemo.entries.resize_uninitialized(0);
            // Accepted passes are counted before any word is made, because the first entry must
            // already say whether a second one follows. The count stops at two, as more makes no
            // difference.
            int accepted = 0;
            for (int p = 0; p < sub.GetPassCount() && accepted < 2; ++p)
            {
                const ShaderPass& pass = *sub.GetPass(p);
                if (AcceptForwardPass(pass, pass.GetPassType(), lightmapped, vertexLitItem, additional,
                                      loop.softVegetation, material))
                    ++accepted;
            }
            bool first = true;
            for (int p = 0; p < sub.GetPassCount(); ++p)
            {
                ShaderPass& pass = *sub.GetPass(p);
                const int mode = pass.GetPassType();
                if (!AcceptForwardPass(pass, mode, lightmapped, vertexLitItem, additional, loop.softVegetation,
                                       material))
                    continue;
                // The pass index is in the low 8 bits and the pass type in the next 8: index 2
                // with a type of value 4 gives 0x0402. Flags for the item are added on top.
                uint32_t word = uint32_t(p & 0xFF) | (uint32_t(mode & 0xFF) << 8);
                if (first)
                    word |= kForwardPassFirstOfItem;
                if (accepted >= 2)
                    word |= kForwardPassItemHasTwo;
                // The grab is prepared now, while the camera's target is the active one; the
                // pass grabs at its draw.
                if (pass.GetKind() == ShaderPass::kPassGrab && PrepareGrabPass(*loop.grabTable, pass))
                    word |= kForwardPassGrabDone;
                first = false;
                // The item index is left at 0 here and filled in when the entry is copied for an
                // item, as the same list may serve several.
                passMemo.entries.push_back(ForwardPassEntry{&pass, 0, word});
            }
        }
        for (const ForwardPassEntry& accepted : passMemo.entries)
        {
            // Checked for each copied entry, not when the list is made. The flag makes the driver
            // put the whole list in a single job, so that a grab sees everything drawn before it.
            if ((accepted.passWord & kForwardPassGrabDone) != 0)
                loop.flags |= kForwardLoopGrabPass;
            loop.entries.push_back(ForwardPassEntry{accepted.pass, i, accepted.passWord});
        }
    }
    for (ForwardLightSetup& setup : loop.lightSetups)
    {
        // The byte array has stopped growing, so offsets can now become pointers. Doing this
        // inside the item loop could leave setups pointing into memory the array had moved out of.
        if (setup.blockOffset != kNoForwardLightBlock)
            setup.block = reinterpret_cast<const ForwardLightsBlock*>(loop.lightData.data() + setup.blockOffset);
    }
}

// Works out where each job starts among the callback nodes by replaying the queue steps of the
// jobs before it. It reads the entries in draw order and so has to run after the sort. With queues
// 2000 and 2450 in the first job, 2450 in the second and one node at 2450, the second job starts
// at node 1 with 2450 already reached and does not run the callback again.
void AssignForwardJobCustomNodes(const ForwardShaderRenderLoop& loop, ForwardShaderRenderLoopScratch* const* scratches,
                                 size_t scratchCount)
{
    const dynamic_array<RenderLoopCustomNode>& custom = loop.context->customNodes;
    uint32_t next = 0;
    int32_t reached = loop.queueStart;
    for (size_t s = 0; s < scratchCount; ++s)
    {
        ForwardShaderRenderLoopScratch& scratch = *scratches[s];
        scratch.firstCustomNode = next;
        scratch.queueReached = reached;
        const uint32_t end = std::min<uint32_t>(scratch.endEntry, uint32_t(loop.entries.size()));
        for (uint32_t e = scratch.firstEntry; e < end; ++e)
        {
            const int32_t queue = loop.items[loop.entries[e].itemIndex].renderQueue;
            if (queue <= reached)
                continue;
            // The same inclusive limit the render job uses when it reaches a higher queue; a
            // different one here would repeat or drop a node at the border between two jobs.
            while (next < custom.size() && custom[next].renderQueue <= queue)
                ++next;
            reached = queue;
        }
    }
}

// Mode 1 sorts front to back and mode 2 does not. For other values the GPU decides: one that
// removes hidden surfaces itself gains little from the order, while others save shading when near
// objects fill the depth buffer first.
bool UseFrontToBackSorting(int opaqueSortMode)
{
    if (opaqueSortMode == 1)
        return true;
    if (opaqueSortMode == 2)
        return false;
    return !GetGraphicsCaps().hasHiddenSurfaceRemoval;
}

// Draws one list, opaque or transparent, and returns once its jobs are done. The order is fixed by
// what each step reads: entries before shadow jobs, shadow maps before the clear and the draws,
// the sort before anything that depends on entry order, and all releases last.
void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderLoopItem>& items,
                               CullResults& results, bool opaque, bool disableDynamicBatching, bool clearCamera)
{
    // Leaves without drawing, clearing or sending a camera event when there is no node queue or no
    // device.
    if (context.nodeQueue == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Camera* camera = context.camera;
    ForwardShaderRenderLoop* loop = TEVRA_NEW(ForwardShaderRenderLoop, kMemTempJobAlloc)(context);
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings these stay 0, and the list is drawn without shadows.
    int shadowmaskMode = 0;
    int shadows = 0;
    if (quality != nullptr)
    {
        loop->pixelLightCount = quality->GetCurrent().pixelLightCount;
        loop->softVegetation = quality->GetCurrent().softVegetation;
        shadowmaskMode = quality->GetCurrent().shadowmaskMode;
        shadows = quality->GetCurrent().shadows;
        loop->shadowDistance = quality->GetCurrent().shadowDistance;
        loop->shadowProjection = quality->GetCurrent().shadowProjection;
    }
    // A copy of the caller's list, since building the entries writes the chosen sub-shader into
    // the items.
    loop->items.assign(items.begin(), items.end());
    loop->vertexLit = results.sceneCullingParameters.renderingPath == kRenderPathVertexLit;
    loop->collectShadows = opaque && !loop->vertexLit && shadows != 0 && loop->shadowDistance > 0.0f;
    loop->shadowCullData = results.shadowCullData;
    if (loop->vertexLit)
    {
        // Overrides the values taken from the quality settings, so this must come after them.
        loop->pixelLightCount = 0;
        loop->shadowDistance = 0.0f;
    }
    // The two lists split the queues at one border, each range excluding its end. A callback node
    // at kLastOpaqueRenderQueue + 1 therefore belongs to the transparent list and is not drawn
    // twice.
    loop->queueStart = opaque ? 0 : kLastOpaqueRenderQueue + 1;
    loop->queueEnd = opaque ? kLastOpaqueRenderQueue + 1 : kRenderQueueEnd;
    CaptureLightProbeContext(loop->probeContext, GetRenderSettings());
    // Gathers the shadow receivers along with the entries, which is why the shadow jobs are
    // started only afterwards.
    BuildForwardPassEntries(*loop);
    StartForwardShadowJobs(*loop, results);

    // A long list is sorted in a job while this thread draws the shadow maps and clears; the
    // render command waits for it. A short one is sorted here (see kForwardInlineSortMaxEntries).
    // The sort keeps the number of entries (the render jobs are cut by it below) but moves the
    // array: the count is read first.
    const uint32_t entryCount = uint32_t(loop->entries.size());
    // Only the opaque list may be sorted front to back; blended surfaces depend on their order for
    // a right result.
    SortJobData sortData{loop, opaque,
                         opaque && UseFrontToBackSorting(camera != nullptr ? camera->GetOpaqueSortMode() : 0)};
    JobFence sortFence;
    if (entryCount <= kForwardInlineSortMaxEntries)
        SortEntriesJob(&sortData);
    else
        ScheduleJob(sortFence, &SortEntriesJob, &sortData);

    {
        RenderLoopMarkerScope marker(opaque ? s_OpaqueRenderMarker : s_AlphaRenderMarker);
        // Shadow flags: shadows are drawn for this list when a shadowed light has receivers; soft
        // shadows follow the quality level.
        if (loop->mainShadowedLight != nullptr || !loop->additionalShadows.empty())
            loop->flags |= kForwardLoopShadows;
        if (shadows > 1 && loop->shadowDistance > 0.0f)
            loop->flags |= kForwardLoopSoftShadows;
        // The camera's target is cleared after the shadow maps, which draw into targets of their own.
        RenderForwardShadowMaps(*loop);
        CollectForwardScreenSpaceShadows(*loop);
        // Set after the shadow maps so that the clear, the camera event and the draws that follow
        // use the camera's view.
        device.SetViewMatrix(context.worldToCamera);
        if (clearCamera && camera != nullptr)
            camera->Clear();
        if (const RenderSettings* settings = GetRenderSettings())
            settings->SetupAmbientShaderValues(device);
        if (camera != nullptr)
            camera->ExecuteCameraEvent(opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);

        const BuildSettings* build = GetBuildSettingsPtr();
        // Needs both the build's setting and the caller's consent; either one alone leaves dynamic
        // batching off.
        if (build != nullptr && build->enableDynamicBatching && !disableDynamicBatching)
            loop->flags |= kForwardLoopDynamicBatching;
        if (context.cameraKind != kCameraKindWithoutInstancing)
            loop->flags |= kForwardLoopInstancing;

        // The shared data is acquired once for the list and released at the end of this function.
        // When there are no lightmap settings the pointer stays null, and the jobs draw without
        // lightmaps.
        if (const LightmapSettings* lightmapSettings = GetLightmapSettings())
            loop->lightmaps = lightmapSettings->AcquireSharedData();

        // The jobs are cut now and run once the sort is done.
        const int jobs = (loop->flags & kForwardLoopGrabPass) != 0 ? 1 : kForwardRenderJobCount;
        // The added 1 makes up for the division rounding down, so the jobs cover all the entries.
        // With 300 entries and one job this is 301, and the only range is 0 to 300; with 50
        // entries it is 128, cut to 50 below.
        const uint32_t perJob = std::max(kMinEntriesPerJob, entryCount / uint32_t(jobs) + 1);
        dynamic_array<GfxDeviceAsyncScratch*> scratches(kMemTempAlloc);
        const ShaderPassContext* global = GetGlobalShaderPassContextPtr();
        uint32_t first = 0;
        // Runs at least once: an empty list still gets a job, which draws the callback nodes of
        // its queue range.
        do
        {
            ForwardShaderRenderLoopScratch* scratch =
                TEVRA_NEW(ForwardShaderRenderLoopScratch, kMemTempJobAlloc)(context);
            // Each job changes keywords and properties in a copy of its own, so the global pass
            // context is left as it was.
            if (global != nullptr)
                scratch->passContext.CopyFrom(*global);
            scratch->firstEntry = first;
            scratch->endEntry = std::min(entryCount, first + perJob);
            scratch->queueStart = loop->queueStart;
            scratch->queueEnd = loop->queueEnd;
            scratch->firstCustomNode = 0;
            scratch->queueReached = loop->queueStart;
            // Read after the shadow maps and the clear, when the target the jobs will draw into is
            // active. The jobs use the size to bound the light scissors.
            scratch->targetWidth = device.GetActiveRenderTargetWidth();
            scratch->targetHeight = device.GetActiveRenderTargetHeight();
            scratch->notDistanceShadowmask = shadowmaskMode != 1;
            // This function's own reference, given back after the execution; the list of scratches
            // stays valid until then.
            scratch->AddRef();
            scratches.push_back(scratch);
            first = scratch->endEntry;
        } while (first < entryCount);
        // Marked after the cut, as only then is it known which range is last. That job alone runs
        // the callback nodes left over above the final entry.
        static_cast<ForwardShaderRenderLoopScratch*>(scratches.back())->lastJob = true;
        // Jobs after the first start where the ones before them stopped, known once the entries
        // are sorted (the devices of this build run one job, which starts at the first node).
        if (scratches.size() >= 2 && entryCount != 0 && !context.customNodes.empty())
        {
            // The nodes are assigned from the entries' sorted order, so this path waits for the
            // sort instead of leaving the wait to the render command.
            SyncFence(sortFence);
            dynamic_array<ForwardShaderRenderLoopScratch*> jobs(kMemTempAlloc);
            for (GfxDeviceAsyncScratch* scratch : scratches)
                jobs.push_back(static_cast<ForwardShaderRenderLoopScratch*>(scratch));
            AssignForwardJobCustomNodes(*loop, jobs.data(), jobs.size());
        }
        device.ExecuteAsync(int(scratches.size()), &RenderForwardPassEntries, scratches.data(), loop, sortFence);
        // The sort job uses sortData on this stack and the loop deleted below, so it has to be
        // finished before either goes away.
        SyncFence(sortFence);
        for (GfxDeviceAsyncScratch* scratch : scratches)
            scratch->Release();

        // Callback nodes and vertex-lit passes may have changed the device's matrices; the event
        // after the list starts from the camera's view again.
        device.SetViewMatrix(context.worldToCamera);
        if (camera != nullptr)
            camera->ExecuteCameraEvent(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
    }
    // The shadow maps are sampled by the draws, so they are released only after the jobs and the
    // closing camera event.
    ReleaseForwardShadowMaps(*loop);
    if (loop->lightmaps != nullptr)
        loop->lightmaps->Release();
    // Last, since the shadow maps, the lightmap data and the grab table were all reached through
    // the loop.
    TEVRA_DELETE(loop, kMemTempJobAlloc);
    // The transparent list is the last the camera's loop draws: what its grab passes grabbed
    // goes back to the pool, so that the next frame grabs anew.
    if (!opaque)
        ReleaseGrabTextures();
}
