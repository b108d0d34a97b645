/*
 * Renders one camera's per-pixel motion in two steps: a full-screen draw from the previous and
 * current view-projection, then one draw for each opaque object that ShouldDrawObjectMotion
 * accepts. RenderMotionVectorPass gathers the object draws into a heap-allocated loop, schedules a
 * job to sort them, and hands the loop to the device with one scratch per chunk. The chunks share
 * the loop and the node queue, but each has its own pass context, batcher and LOD fade state. The
 * loop and the built-in material's data are given up only after the fence has been waited on.
 */
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BuiltinShaderMaterial.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/LODFadeState.h"
#include "Runtime/Camera/RenderLoops/RenderLoopMarkers.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
ProfilerMarker s_MotionVectorRenderMarker(kProfilerCategoryRender, "MotionVector.Render");
ProfilerMarker s_MotionVectorRenderJobMarker(kProfilerCategoryRender, "MotionVector.RenderJob");
// Registered with the others; no step of this pass brackets itself with it.
ProfilerMarker s_MotionVectorSortMarker(kProfilerCategoryRender, "MotionVector.Sort");

// PrepareBuiltinShaderMaterial fills this slot on each run of the pass. It can still be null
// afterwards, which ends the pass before anything is drawn.
PPtr<Material> s_MotionVectorMaterial;
// Keeps short lists from being split into many tiny chunks: 300 draws on 8 workers give 3 chunks,
// not 8.
constexpr uint32_t kMotionVectorMinChunk = 128;
constexpr int kMotionVectorTextureType = 15;
// Largest difference in a single matrix element that still counts as standing still.
constexpr float kMotionVectorMoveEpsilon = 1e-5f;

// One object draw, complete enough for a chunk to issue it without going back to the camera. The
// pointers are borrowed: the built-in material's data is held by the reference
// RenderMotionVectorPass takes, and itemIndex points into the loop's own items.
struct MotionVectorDraw
{
    const SharedMaterialData* material;
    const Shader* shader;
    ShaderPass* pass;
    int32_t passIndex;
    int32_t itemIndex;
    Matrix4x4f previousVP;
    Matrix4x4f nonJitteredVP;
    Matrix4x4f previousModel;
};

// Shared by the sort job and all chunks. RenderMotionVectorPass allocates it and deletes it after
// the fence, so nothing scheduled may keep a pointer to it beyond that.
struct MotionVectorLoop : GfxDeviceAsyncArg
{
    RenderLoopContext* context = nullptr;
    dynamic_array<RenderLoopItem> items{kMemTempJobAlloc};
    dynamic_array<MotionVectorDraw> draws{kMemTempJobAlloc};
};

// The state of one chunk: its range of sorted draws and a private pass context whose property
// sheet it can overwrite per draw.
struct MotionVectorScratch : GfxDeviceAsyncScratch
{
    explicit MotionVectorScratch(RenderLoopContext& inContext)
        : GfxDeviceAsyncScratch(kMemTempJobAlloc), context(&inContext)
    {
        // The scratch is reference counted and may be released last by the device, so it keeps the
        // context alive itself. The destructor drops this reference.
        inContext.AddReference();
    }
    ~MotionVectorScratch() override { context->Release(); }
    ShaderPassContext passContext;
    RenderLoopContext* context;
    uint32_t first = 0;
    uint32_t end = 0;
};

uint32_t MotionVectorTopByte(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

// Orders by sorting key, render queue and distance bucket before the instancing key, so draws with
// equal instancing keys end up next to each other within a bucket, while the exact distance only
// decides between draws whose instancing keys are equal.
bool CompareMotionVectorDraws(const MotionVectorLoop& loop, const MotionVectorDraw& a, const MotionVectorDraw& b)
{
    const RenderLoopItem& ia = loop.items[size_t(a.itemIndex)];
    const RenderLoopItem& ib = loop.items[size_t(b.itemIndex)];
    if (ia.sortingKey != ib.sortingKey)
        return ia.sortingKey < ib.sortingKey;
    if (ia.renderQueue != ib.renderQueue)
        return ia.renderQueue < ib.renderQueue;
    const uint32_t da = MotionVectorTopByte(ia.sortDistance), db = MotionVectorTopByte(ib.sortDistance);
    if (da != db)
        return da < db;
    if (ia.instancingKey != ib.instancingKey)
        return ia.instancingKey > ib.instancingKey;
    // The larger value goes first here, while the bucket above puts the smaller byte first. For
    // negative distances both rules favour the smaller magnitude: -2 and -4 share the byte 0xC0
    // and -2 is the larger value.
    if (ia.sortDistance != ib.sortDistance)
        return ia.sortDistance > ib.sortDistance;
    const RenderNodeQueue& queue = *loop.context->nodeQueue;
    // Priorities are compared as signed 16-bit numbers, the higher one first.
    const int16_t pa = int16_t(queue.GetNode(ia.nodeIndex).rendererData.rendererPriority);
    const int16_t pb = int16_t(queue.GetNode(ib.nodeIndex).rendererData.rendererPriority);
    if (pa != pb)
        return pa > pb;
    // std::sort is not stable. The item index breaks the last tie, so equal draws keep the order
    // of the item list from frame to frame.
    return a.itemIndex < b.itemIndex;
}

// Only reorders the draws: their number and the items they index stay the same, which lets the
// scheduling thread read the size while this job runs.
void SortMotionVectorDrawsJob(void* userData)
{
    MotionVectorLoop& loop = *static_cast<MotionVectorLoop*>(userData);
    std::sort(loop.draws.begin(), loop.draws.end(), [&](const MotionVectorDraw& a, const MotionVectorDraw& b) {
        return CompareMotionVectorDraws(loop, a, b);
    });
}

// The first "MOTIONVECTORS" pass of the shader's active sub-shader and its index (-1: none).
ShaderPass* FindMotionVectorPass(const Shader* shader, int& index)
{
    // Set before any return, so each path that finds no pass leaves -1 in the caller's index.
    index = -1;
    const ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return nullptr;
    // A negative active index falls back to sub-shader 0, which exists because an empty shader has
    // already returned.
    const SubShader& sub = runtime->GetSubShader(std::max(0, runtime->GetActiveSubShaderIndex()));
    for (int p = 0; p < sub.GetPassCount(); ++p)
    {
        if (sub.GetPass(p)->GetPassType() == kPassMotionVectors)
        {
            index = p;
            return sub.GetPass(p);
        }
    }
    return nullptr;
}

int ActivePassCount(const Shader* shader)
{
    const ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return 0;
    return runtime->GetSubShader(std::max(0, runtime->GetActiveSubShaderIndex())).GetPassCount();
}

// Compares all 16 elements with a tolerance, so rounding noise does not turn a resting object into
// a moving one: a shift of 0.00002 in one element counts, 0.000005 does not.
bool MovedSinceLastFrame(const TransformInfo& transform)
{
    const float* a = transform.worldMatrix.GetPtr();
    const float* b = transform.prevWorldMatrix.GetPtr();
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > kMotionVectorMoveEpsilon)
            return true;
    return false;
}

// Draws the sorted range [first, end) of one scratch. Several chunks can run at once, so anything
// written per draw goes to the scratch's own context or the scratch's device.
void RenderMotionVectorChunk(GfxDeviceAsyncScratch* baseScratch, const GfxDeviceAsyncArg* arg)
{
    MotionVectorScratch& scratch = *static_cast<MotionVectorScratch*>(baseScratch);
    const MotionVectorLoop& loop = *static_cast<const MotionVectorLoop*>(arg);
    RenderLoopMarkerScope marker(s_MotionVectorRenderJobMarker);
    GfxDevice& device = *scratch.device;
    RenderNodeQueue& queue = *scratch.context->nodeQueue;
    RenderNodeBatcher batcher(queue, false, false, false);
    LODFadeState lodFade;
    lodFade.Init(device, &batcher, false);
    const BuildSettings* build = GetBuildSettingsPtr();
    // The bias applies to each object in the chunk when the build has dynamic batching on. Without
    // build settings it is zero.
    const float depthBias = build != nullptr && build->enableDynamicBatching ? -0.001f : 0.0f;
    // Function-local statics are initialised once even when several chunks arrive together, so the
    // name lookups are not repeated per chunk.
    static const int32_t s_HasLastPositionData = FastPropertyName::FromName("_HasLastPositionData").index;
    static const int32_t s_ForceNoMotion = FastPropertyName::FromName("_ForceNoMotion").index;
    static const int32_t s_DepthBias = FastPropertyName::FromName("_MotionVectorDepthBias").index;
    static const int32_t s_NonJitteredVP = FastPropertyName::FromName("_NonJitteredVP").index;
    static const int32_t s_PreviousVP = FastPropertyName::FromName("_PreviousVP").index;
    static const int32_t s_PreviousM = FastPropertyName::FromName("_PreviousM").index;
    // This sheet belongs to the chunk's copy of the global context. Writing the per-draw values
    // into the shared one would mix up the matrices of chunks running side by side.
    ShaderPropertySheet& sheet = scratch.passContext.properties;
    for (uint32_t d = scratch.first; d < scratch.end && d < loop.draws.size(); ++d)
    {
        const MotionVectorDraw& draw = loop.draws[d];
        const RenderLoopItem& item = loop.items[size_t(draw.itemIndex)];
        const RenderNode& node = queue.GetNode(item.nodeIndex);
        // Pending draws must leave before the fade, the facing and the sheet change, or they would
        // be drawn with the next object's values.
        batcher.Flush();
        lodFade.Set(node.lodFade, node.lodFadeMode);
        device.SetBackfaceMode((node.transformInfo.transformType & kTransformOddNegativeScale) != 0);
        // The mode sits in bits 10 and 11 of the renderer flags: flags of 0x800 give 2, which
        // raises "_ForceNoMotion".
        const int mode = int((node.rendererData.rendererFlags >> 10) & 3u);
        // Bit 9 of the node flags says that last-frame positions are supplied.
        // RenderMotionVectorPass tests the same bit when it chooses the draws, so the two must
        // change together.
        sheet.SetFloat(s_HasLastPositionData, 0, (uint32_t(node.nodeFlags) & (1u << 9)) != 0 ? 1.0f : 0.0f);
        sheet.SetFloat(s_ForceNoMotion, 0, mode == 2 ? 1.0f : 0.0f);
        sheet.SetFloat(s_DepthBias, 0, depthBias);
        sheet.SetMatrix(s_NonJitteredVP, draw.nonJitteredVP, 0);
        sheet.SetMatrix(s_PreviousVP, draw.previousVP, 0);
        sheet.SetMatrix(s_PreviousM, draw.previousModel, 0);
        batcher.DrawSingle(scratch.passContext, *draw.material, draw.shader, *draw.pass, draw.passIndex, item.nodeIndex,
                           item.subMeshIndex, item.GetMaterialSlot(), uint32_t(node.nodeFlags));
    }
    // The last draw still needs its own facing, so the flush comes before the reset.
    batcher.Flush();
    device.SetBackfaceMode(false);
}
} // namespace

// The + 1 makes chunk times workers exceed the draw count, which bounds the number of chunks. 1000
// draws on 4 workers give 251 per chunk: 0-251, 251-502, 502-753 and 753-1000.
void ComputeMotionVectorChunks(uint32_t drawCount, int workers, dynamic_array<MotionVectorChunk>& chunks)
{
    chunks.resize_uninitialized(0);
    const uint32_t count = uint32_t(std::max(1, workers));
    const uint32_t chunk = std::max(kMotionVectorMinChunk, drawCount / count + 1);
    uint32_t start = 0;
    // The body runs before the test, so zero draws still produce one empty chunk {0, 0}.
    do
    {
        chunks.push_back(MotionVectorChunk{start, std::min(drawCount, start + chunk)});
        start += chunk;
    } while (start < drawCount);
}

bool ShouldDrawObjectMotion(int mode, bool lastPositionData, bool movedThisFrame, bool shaderHasMotionPass)
{
    if (mode == 0)
        return false;
    if (lastPositionData || movedThisFrame || shaderHasMotionPass)
        return true;
    // An object in mode 2 is drawn even when it rests, because its draw carries the
    // "_ForceNoMotion" value that replaces the camera's motion on its pixels.
    return mode == 2;
}

int MotionVectorCameraPass(bool ownDepth)
{
    // RenderMotionVectorPass requires at least three passes in the built-in shader, so both
    // indices exist.
    return ownDepth ? 2 : 1;
}

void RenderMotionVectorPass(RenderLoopContext& context)
{
    if (context.camera == nullptr || context.nodeQueue == nullptr || !IsGfxDevice())
        return;
    Camera& camera = *context.camera;
    // Both bits are needed: a mode of 4 alone gives 4 & 5 = 4 and the pass is skipped.
    if ((camera.GetDepthTextureMode() & 5) != 5 || !IsMotionVectorRenderingSupported())
        return;
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    ShaderPassContext* global = GetGlobalShaderPassContextPtr();
    if (settings == nullptr || global == nullptr)
        return;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(BuiltinShaderType::MotionVectors);
    const Shader* builtin = setting.m_Shader;
    if (setting.m_Mode == 0 || builtin == nullptr || !builtin->IsSupported() || ActivePassCount(builtin) < 3)
        return;
    PrepareBuiltinShaderMaterial(setting, s_MotionVectorMaterial, 3);
    Material* material = s_MotionVectorMaterial;
    if (material == nullptr)
        return;
    int builtinPassIndex = -1;
    ShaderPass* builtinPass = FindMotionVectorPass(material->GetShader(), builtinPassIndex);
    // This reference has to be released on each way out from here on: the failed lookup, the
    // failed texture and the normal end.
    SharedMaterialData* builtinData = material->AcquireSharedMaterialData();
    if (builtinPass == nullptr || builtinData == nullptr)
    {
        if (builtinData != nullptr)
            builtinData->Release();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f previousVP = camera.GetPreviousViewProjectionMatrix();
    const Matrix4x4f nonJitteredVP = camera.GetWorldToClipMatrix();

    RenderTexture* cameraTarget = PPtr<RenderTexture>::FromInstanceID(camera.GetCurrentTargetTextureInstanceID());
    // A multisampled depth buffer cannot be bound beside the single-sampled motion texture, and
    // the back buffer has no texture to take one from. A target with 4 samples therefore gets a
    // separate depth buffer, one with 1 sample shares its own.
    const bool ownDepth = cameraTarget == nullptr || cameraTarget->GetRenderTextureDesc().antiAliasing >= 2;
    const Rectf pixels = camera.GetPixelRect();
    // Without a target texture the size has to reach the far edge of the camera's rectangle: x 100
    // and width 800 need 900 pixels.
    const int width = cameraTarget != nullptr ? cameraTarget->GetDataWidth() : int(pixels.x + pixels.width);
    const int height = cameraTarget != nullptr ? cameraTarget->GetDataHeight() : int(pixels.y + pixels.height);
    RenderTexture* motion = CreateDeferredTemporary(kMotionVectorTextureType, width, height, ownDepth ? 2u : 0u,
                                                    kFormatRG16_SFloat, 0, "Motion Vectors");
    if (motion == nullptr)
    {
        builtinData->Release();
        return;
    }
    // Explicit target buffers win over a depth buffer created here. The last branch can use
    // cameraTarget unchecked because ownDepth is true whenever it is null.
    RenderSurfaceBase* depthSurface = camera.HasExplicitTargetBuffers() ? camera.GetTargetDepthBuffer()
                                      : ownDepth ? motion->GetDepthSurface()
                                                 : cameraTarget->GetDepthSurface();
    {
        RenderSurfaceBase* color = motion->GetColorSurface();
        RenderTexture::SetActive(1, &color, depthSurface, motion, 0, -1, 0, 0);
        // A depth buffer of its own starts at the far plane: what the camera pass writes into it
        // is the only depth the objects test against.
        if (ownDepth && !camera.HasExplicitTargetBuffers())
            device.Clear(2u, nullptr, 1.0f, 0);
    }

    // The camera's own motion over the whole screen.
    {
        DeviceViewProjectionScope scope(device);
        LoadFullScreenOrthoMatrix(device, 0.0f, camera.GetProjectionFar());
        material->SetMatrix(FastPropertyName::FromName("_PreviousVP"), previousVP);
        material->SetMatrix(FastPropertyName::FromName("_NonJitteredVP"), nonJitteredVP);
        // A negative result means the pass could not be set. The camera's motion is then skipped,
        // but the objects are still drawn.
        if (material->SetPass(MotionVectorCameraPass(ownDepth), *global) >= 0)
            DrawScreenRect(device, camera, Rectf(0, 0, 1, 1), camera.GetProjectionNear());
    }

    // The objects that add motion of their own.
    MotionVectorLoop* loop = TEVRA_NEW(MotionVectorLoop, kMemTempJobAlloc)();
    // Allocated on the heap because jobs read it. The items are copied as well, so itemIndex
    // refers to this copy and not to the context's list.
    loop->context = &context;
    loop->items.assign(context.opaqueItems.begin(), context.opaqueItems.end());
    loop->draws.reserve(loop->items.size());
    const RenderNodeQueue& queue = *context.nodeQueue;
    for (size_t i = 0; i < loop->items.size(); ++i)
    {
        const RenderLoopItem& item = loop->items[i];
        const RenderNode& node = queue.GetNode(item.nodeIndex);
        const int mode = int((node.rendererData.rendererFlags >> 10) & 3u);
        int ownIndex = -1;
        ShaderPass* ownPass = FindMotionVectorPass(item.shader, ownIndex);
        // The previous matrix only counts when the transform was updated in this renderer frame.
        // An object that stopped earlier could still hold two different matrices and would
        // otherwise appear to move.
        const bool moved = node.transformInfo.transformFrame == uint32_t(context.rendererFrame) &&
                           MovedSinceLastFrame(node.transformInfo);
        if (!ShouldDrawObjectMotion(mode, (uint32_t(node.nodeFlags) & (1u << 9)) != 0, moved, ownPass != nullptr))
            continue;
        // Starts with the built-in material, which suits an object that moves but has no motion
        // pass of its own.
        MotionVectorDraw draw{builtinData, material->GetShader(), builtinPass, builtinPassIndex, int32_t(i),
                              previousVP,  nonJitteredVP,         node.transformInfo.prevWorldMatrix};
        const int slot = item.GetMaterialSlot();
        const SharedMaterialData* own =
            node.materials != nullptr && slot < node.materialCount ? node.materials[slot].sharedMaterialData : nullptr;
        // Material, shader, pass and pass index are replaced together, since an index only has
        // meaning in its own shader. With a pass but no material data in the slot, the object
        // keeps the built-in set and is still drawn.
        if (ownPass != nullptr && own != nullptr)
        {
            draw.material = own;
            draw.shader = item.shader;
            draw.pass = ownPass;
            draw.passIndex = ownIndex;
        }
        loop->draws.push_back(draw);
    }
    JobFence sorted;
    ScheduleJob(sorted, &SortMotionVectorDrawsJob, loop);
    {
        RenderLoopMarkerScope marker(s_MotionVectorRenderMarker);
        dynamic_array<MotionVectorChunk> chunks(kMemTempAlloc);
        // Reading the size is fine although the sort may be running, because sorting does not
        // change it.
        ComputeMotionVectorChunks(uint32_t(loop->draws.size()), GetJobQueueThreadCount(), chunks);
        dynamic_array<GfxDeviceAsyncScratch*> scratches(kMemTempJobAlloc);
        for (const MotionVectorChunk& chunk : chunks)
        {
            MotionVectorScratch* scratch = TEVRA_NEW(MotionVectorScratch, kMemTempJobAlloc)(context);
            // Each chunk starts from the global keywords and properties as they are now. Later
            // changes to the global context do not reach it through this copy.
            scratch->passContext.CopyFrom(*global);
            scratch->first = chunk.first;
            scratch->end = chunk.end;
            // One reference for the device, one dropped below.
            scratch->AddRef();
            scratches.push_back(scratch);
        }
        device.SetViewMatrix(context.worldToCamera);
        // The chunks read the draws in sorted order, so the sort's fence goes along with them.
        device.ExecuteAsync(int(scratches.size()), &RenderMotionVectorChunk, scratches.data(), loop, sorted);
        SyncFence(sorted);
        for (GfxDeviceAsyncScratch* scratch : scratches)
            scratch->Release();
    }
    // Comes after the fence wait, because the sort job and the chunks use the loop's arrays.
    TEVRA_DELETE(loop, kMemTempJobAlloc);
    builtinData->Release();

    // Back to the camera's targets; the texture is there for the rest of the camera's rendering.
    if (camera.HasExplicitTargetBuffers())
    {
        RenderSurfaceBase* color =
            cameraTarget != nullptr ? cameraTarget->GetColorSurface() : device.GetBackBufferColorSurface();
        RenderTexture::SetActive(1, &color, camera.GetTargetDepthBuffer(), cameraTarget, 0, -1, 0, 0);
    }
    else
        RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    static const int32_t s_MotionTexture = FastPropertyName::FromName("_CameraMotionVectorsTexture").index;
    SetDeferredGlobalTexture(*global, s_MotionTexture, motion);
    // Reached only when the pass ran to its end. The early returns leave the camera's stored
    // matrix as it was.
    camera.StoreNonJitteredViewProjection(nonJitteredVP);
}
