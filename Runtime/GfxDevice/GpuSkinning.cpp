/*
 * Uploads bone matrices and runs skinning and blend shapes through two built-in compute shaders. A
 * pose starts with one reference, is filled by the caller or a job, and goes to
 * DefaultUpdateSkinBonePoses, which waits for the job, uploads the matrices and drops that
 * reference; DefaultSkinOnGPU then reads the bone buffer. The two dispatch methods share one
 * pattern: find the shader, check the channel mask, open the event scope, bind values and buffers
 * by cached name index, and dispatch. When the shader is not found or the mask is rejected, they
 * return without dispatching.
 */
#include "Runtime/GfxDevice/GpuSkinning.h"
#include <mutex>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Threads/AtomicOps.h"

namespace
{
ProfilerMarker s_DispatchMarker(kProfilerCategoryRender, "ComputeSkinningDispatch");

// Name indices for both shaders in one record; vertexCount is the one that both dispatches set.
struct SkinningProperties
{
    int32_t inMatrices, inVertices, inSkin, outVertices, vertexCount;
    int32_t inOutMeshVertices, inBlendShapeVertices, firstVertex, weight;
};

// Fills the record on the first call and returns the same one afterwards. std::call_once makes a
// concurrent first caller wait until every index is set, so no thread sees a half-filled record.
const SkinningProperties& GetProperties()
{
    static SkinningProperties properties;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       properties.inMatrices = FastPropertyName::FromName("inMatrices").index;
                       properties.inVertices = FastPropertyName::FromName("inVertices").index;
                       properties.inSkin = FastPropertyName::FromName("inSkin").index;
                       properties.outVertices = FastPropertyName::FromName("outVertices").index;
                       properties.vertexCount = FastPropertyName::FromName("g_VertCount").index;
                       properties.inOutMeshVertices = FastPropertyName::FromName("inOutMeshVertices").index;
                       properties.inBlendShapeVertices = FastPropertyName::FromName("inBlendShapeVertices").index;
                       properties.firstVertex = FastPropertyName::FromName("g_FirstVert").index;
                       properties.weight = FastPropertyName::FromName("g_Weight").index;
                   });
    return properties;
}

// The built-in shader, found on first use. The instance ID is kept rather than the pointer: the
// graphics clean-up unloads the built-in resources, and the next use then finds the shader again.
ComputeShader* FindBuiltinComputeShader(const char* name, int32_t& cachedID)
{
    if (cachedID != 0)
    {
        if (Object* object = Object::IDToPointer(cachedID))
            return static_cast<ComputeShader*>(object);
    }
    Object* object = GetBuiltinResources().GetResource(TypeOf<ComputeShader>(), name);
    // A failed lookup stores 0, so the next call asks the built-in resources again instead of
    // remembering the failure.
    cachedID = object != nullptr ? object->GetInstanceID() : 0;
    return static_cast<ComputeShader*>(object);
}

int32_t s_SkinningShaderID = 0;
int32_t s_BlendShapeShaderID = 0;

// A null buffer is bound as handle 0, so callers can pass optional buffers without a check of
// their own.
uint32_t ComputeHandle(const GfxBuffer* buffer)
{
    return buffer != nullptr ? buffer->GetComputeBufferID() : 0;
}

// The profiler sample and the GPU event around one dispatch, closed on every exit.
class DispatchEventScope
{
public:
    // The device is chosen once and kept, so that the begin and end events go to the same one.
    explicit DispatchEventScope(GfxDevice& device)
        : m_Device(IsGfxDevice() ? GetGfxDevice() : device), m_Scope(s_DispatchMarker)
    {
        m_Device.BeginProfileEvent(&s_DispatchMarker);
    }
    // The body runs before m_Scope is destroyed, so the GPU event closes inside the profiler
    // sample, the reverse of the order in which they were opened.
    ~DispatchEventScope() { m_Device.EndProfileEvent(&s_DispatchMarker); }
    DispatchEventScope(const DispatchEventScope&) = delete;
    DispatchEventScope& operator=(const DispatchEventScope&) = delete;

private:
    GfxDevice& m_Device;
    ProfilerMarkerScope m_Scope;
};
} // namespace

SkinPoseData* CreateSkinPoseData(MemLabelId label, int boneCount)
{
    SkinPoseData* pose = TEVRA_NEW(SkinPoseData, label)();
    pose->label = label;
    pose->refCount.store(1, std::memory_order_relaxed);
    // A negative count is stored as 0, and a pose without bones has null matrices; the release
    // checks for that.
    pose->boneCount = boneCount > 0 ? boneCount : 0;
    pose->matrices = pose->boneCount > 0 ? static_cast<Matrix4x4f*>(TEVRA_MALLOC_ALIGNED(
                                               label, sizeof(Matrix4x4f) * static_cast<size_t>(pose->boneCount), 16))
                                         : nullptr;
    return pose;
}

void RetainSkinPoseData(SkinPoseData* pose)
{
    // Relaxed order is enough because the caller must already hold a reference, so the count
    // cannot reach zero during the call.
    pose->refCount.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseSkinPoseData(SkinPoseData* pose)
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes what other holders wrote visible before the memory is freed.
    if (pose->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    AtomicMemoryBarrier();
    // Copied out first because the label lives in the record that is about to be deleted with it.
    const MemLabelId label = pose->label;
    if (pose->matrices != nullptr)
        TEVRA_FREE(label, pose->matrices);
    TEVRA_DELETE(pose, label);
}

// Position bit 0 is shifted out, leaving normals as 1 and tangents as 2. Four bones with all
// channels (mask 7) give 12 + 3 = 15; two bones with normals (mask 3) give 8 + 1 = 9. Any count
// other than 1, 2 or 4 uses base 0.
int GetSkinningKernelIndex(int bonesPerVertex, uint32_t channels)
{
    int base = 0;
    if (bonesPerVertex == 1)
        base = 4;
    else if (bonesPerVertex == 2)
        base = 8;
    else if (bonesPerVertex == 4)
        base = 12;
    return base + static_cast<int>((channels >> 1) & 3);
}

// Tangents count only together with normals: mask 7 gives 2, mask 3 gives 1, and mask 5 (positions
// and tangents) gives 0.
int GetBlendShapeKernelIndex(uint32_t channels)
{
    if ((channels & (kSkinNormals | kSkinTangents)) == (kSkinNormals | kSkinTangents))
        return 2;
    return (channels & kSkinNormals) != 0 ? 1 : 0;
}

void GfxDevice::DefaultUpdateSkinBonePoses(GfxBuffer* bones, SkinPoseData* pose)
{
    if (pose == nullptr)
        return;
    // The job may still be writing the matrices, so the upload must come after this wait.
    if (pose->fence.group != nullptr)
        SyncFence(pose->fence);
    SetComputeBufferData(bones, pose->matrices, static_cast<uint32_t>(pose->boneCount) * sizeof(Matrix4x4f), 0);
    // This uses up the caller's reference. Code that needs the pose after the call must retain it
    // beforehand.
    ReleaseSkinPoseData(pose);
}

void GfxDevice::DefaultSkinOnGPU(const GpuSkinningSources& sources, GfxBuffer* bones, GfxBuffer* destination,
                                 int vertexCount, int bonesPerVertex, uint32_t channels)
{
    ComputeShader* shader = FindBuiltinComputeShader("Internal-Skinning.compute", s_SkinningShaderID);
    if (shader == nullptr)
        return;
    const SkinningProperties& ids = GetProperties();
    // Checked before the event scope opens, so a rejected mask leaves no empty event in the
    // profile.
    if (!IsDispatchableSkinChannelMask(channels))
        return;
    DispatchEventScope event(*this);
    const int kernel = GetSkinningKernelIndex(bonesPerVertex, channels);
    const int32_t count = vertexCount;
    shader->SetValueParam(ids.vertexCount, sizeof(count), &count);
    // Buffers are bound to one kernel, unlike the vertex count above, so the same index must be
    // used here and in the dispatch.
    shader->SetBufferParam(kernel, ids.inMatrices, ComputeHandle(bones));
    shader->SetBufferParam(kernel, ids.inVertices, ComputeHandle(sources.vertices));
    shader->SetBufferParam(kernel, ids.inSkin, ComputeHandle(sources.skin));
    shader->SetBufferParam(kernel, ids.outVertices, ComputeHandle(destination));
    // The group count rounds up: 100 vertices make (100 + 63) / 64 = 2 groups, while g_VertCount
    // carries the exact 100.
    shader->Dispatch(kernel, GetSkinningThreadGroups(vertexCount), 1, 1);
}

void GfxDevice::DefaultApplyBlendShape(GfxBuffer* vertices, GfxBuffer* blendShapeVertices, int firstVertex,
                                       int vertexCount, uint32_t channels, float weight)
{
    ComputeShader* shader = FindBuiltinComputeShader("Internal-BlendShape.compute", s_BlendShapeShaderID);
    if (shader == nullptr)
        return;
    const SkinningProperties& ids = GetProperties();
    // With no vertices there would be zero groups, so the call ends before any event or parameter
    // is set.
    if (!IsDispatchableSkinChannelMask(channels) || vertexCount == 0)
        return;
    DispatchEventScope event(*this);
    const int32_t first = firstVertex;
    const int32_t count = vertexCount;
    shader->SetValueParam(ids.firstVertex, sizeof(first), &first);
    shader->SetValueParam(ids.vertexCount, sizeof(count), &count);
    shader->SetValueParam(ids.weight, sizeof(weight), &weight);
    const int kernel = GetBlendShapeKernelIndex(channels);
    // The mesh vertices are updated in place: one buffer is both the input and the output of the
    // blend.
    shader->SetBufferParam(kernel, ids.inOutMeshVertices, ComputeHandle(vertices));
    shader->SetBufferParam(kernel, ids.inBlendShapeVertices, ComputeHandle(blendShapeVertices));
    shader->Dispatch(kernel, GetSkinningThreadGroups(vertexCount), 1, 1);
}
