// The shared state and default behaviours of GfxDevice (GfxDeviceInterface.h). Kept apart from
// the interface header, which the object layer includes, so that this code builds with the
// graphics layer.
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/ImmediateModeData.h"
#include "Runtime/GfxDevice/DeviceDynamicBatch.h"
#include "Runtime/GfxDevice/TextureIdAllocator.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/PluginCustomBlit.h"
#include "Runtime/GfxDevice/PluginCustomTextureUpdate.h"
#include "Runtime/GfxDevice/SharedCallbackData.h"

namespace
{
// Shared by all devices in the process, so two devices that use DefaultGetNextBufferUID do not
// hand out the same number until the 32-bit count wraps.
std::atomic<uint32_t> s_NextBufferUID{0};

// Plug-in callbacks given data alone hear this event.
constexpr int kPluginEventWithData = 6;
} // namespace

// Both helpers at the end receive the device while its constructor is still running. A virtual
// call they made at that moment would not reach a derived class, so they can do no more than keep
// the reference.
GfxDevice::GfxDevice(int renderer, MemLabelId label)
    : m_MemoryLabel(label),
      m_Renderer(renderer),
      m_PendingJobFences(label),
      m_DeviceCallbacks(label),
      m_DeviceTextureIDs(label)
{
    m_Builtins.Reset();
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_Frame = GfxFrameTargetState();
    // The extension answers for its device from the start; the back end's Initialize installs its
    // implementation and the stereo buffers.
    m_Stereo.device = this;
    m_ImmediateMode = TEVRA_NEW(ImmediateModeData, label)(*this);
    m_DynamicBatch = TEVRA_NEW(DeviceDynamicBatch, label)(*this);
}

// Frees what the constructor and the default methods made for the device. Each pointer is nulled
// and the ID list cleared as it goes, so a second call does not free anything twice.
void GfxDevice::ReleaseBaseState()
{
    // A dynamic buffer still here holds no buffers of its own (see DestroyDynamicVBO).
    if (DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr))
        TEVRA_DELETE(vbo, m_MemoryLabel);
    // These are the IDs handed out by CreateDeviceTextureID. Only the IDs go back here: no
    // DeleteTexture is called for textures registered under them.
    for (TextureID id : m_DeviceTextureIDs)
        TextureIdAllocator::Free(id);
    m_DeviceTextureIDs.clear();
    if (m_FrameTimingManager != nullptr)
        TEVRA_DELETE(m_FrameTimingManager, m_MemoryLabel);
    m_FrameTimingManager = nullptr;
    DefaultDeallocRenderSurface(m_BackBufferColor);
    DefaultDeallocRenderSurface(m_BackBufferDepth);
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
    if (m_ImmediateMode != nullptr)
        TEVRA_DELETE(m_ImmediateMode, m_MemoryLabel);
    m_ImmediateMode = nullptr;
    if (m_DynamicBatch != nullptr)
        TEVRA_DELETE(m_DynamicBatch, m_MemoryLabel);
    m_DynamicBatch = nullptr;
}

// The default plug-in brackets come through here too, so a backface or cull override set before a
// plug-in event does not outlive it.
void GfxDevice::DefaultInvalidateState()
{
    m_Frame.userBackfaceMode = false;
    m_Frame.forceCullMode = -1;
    m_Frame.stateDirty = true;
    // The check lets an invalidate that arrives after ReleaseBaseState pass without its helper.
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->ResetCurrentVertex();
}

// A plug-in issues graphics calls the device does not see, so what the device believes to be set
// is dropped before the callback and again after it.
void GfxDevice::DefaultBeginPluginEvent()
{
    InvalidateState();
}

void GfxDevice::DefaultEndPluginEvent()
{
    InvalidateState();
}

// The tier lives in the graphics caps rather than in the device, so whatever reads the caps sees
// the change.
void GfxDevice::DefaultSetShaderHardwareTier(int tier)
{
    GetGraphicsCaps().activeTier = tier;
}

// Edits the stored device projection in place instead of rebuilding it from m_ProjectionMatrix.
// The early return is therefore essential: a second negation for the same value would undo the
// first while the flag still said inverted.
void GfxDevice::DefaultSetInvertProjectionMatrix(bool invert)
{
    if (m_Frame.invertProjection == invert)
        return;
    m_Frame.invertProjection = invert;
    m_Frame.stateDirty = true;
    m_Builtins.projectionFlip = invert ? -1.0f : 1.0f;
    // The second row of the device projection, columns 1 to 3: y comes out flipped.
    Matrix4x4f& projection = m_Builtins.matrices[kBuiltinMatrixProjection];
    projection[5] = -projection[5];
    projection[9] = -projection[9];
    projection[13] = -projection[13];
    m_MatrixChangeFlags |= kGfxMatrixProjectionChanged;
    // Must run before the stereo call below, which is handed the view-projection this recomputes.
    // The default version also marks the built-ins dirty, which nothing else in this method does.
    UpdateViewProjectionMatrix();
    m_Stereo.OnInvertProjectionChanged(projection, m_Builtins.matrices[kBuiltinMatrixViewProjection]);
}

// An odd number of negative scale axes, such as scale (-1, 1, 1), mirrors the mesh and reverses
// the winding of its triangles. The backface mode has to change together with the matrix or the
// wrong sides would be culled.
void GfxDevice::DefaultSetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType)
{
    SetWorldMatrix(world);
    SetBackfaceMode((transformType & kOddNegativeScaleTransform) != 0);
}

void GfxDevice::DefaultSetWorldMatrix(const Matrix4x4f& world)
{
    m_WorldMatrix = world;
    // The product is only marked stale; DefaultGetWorldViewMatrix multiplies when somebody asks,
    // so a run of world changes costs no matrix work.
    m_WorldViewDirty = true;
}

// Brings everything derived from the view up to date in one go: the inverse, the view-projection
// and the monoscopic copies held by the stereo extension. The view-projection uses the projection
// stored at this moment.
void GfxDevice::DefaultSetViewMatrix(const Matrix4x4f& view)
{
    m_Builtins.dirty = true;
    m_WorldViewDirty = true;
    m_Builtins.matrices[kBuiltinMatrixView] = view;
    // A singular view leaves a zero inverse.
    InvertAffineMatrix(view, m_Builtins.matrices[kBuiltinMatrixInverseView]);
    // Setting the view discards the world matrix, so callers set the view first and the world
    // matrix after it.
    m_WorldMatrix.SetIdentity();
    m_Builtins.matrices[kBuiltinMatrixViewProjection] = m_Builtins.matrices[kBuiltinMatrixProjection] * view;
    m_MatrixChangeFlags |= kGfxMatrixViewChanged;
    m_Stereo.PublishMonoscopicView(view, m_Builtins.matrices[kBuiltinMatrixInverseView]);
    m_Stereo.PublishMonoscopicViewProjection(m_Builtins.matrices[kBuiltinMatrixViewProjection]);
}

// Two forms are kept. m_ProjectionMatrix holds what the caller gave, while the built-in one is
// converted to the device's depth range and y direction. The built-in view-projection is not
// touched here: it keeps the old product until UpdateViewProjectionMatrix or a new view replaces
// it.
void GfxDevice::DefaultSetProjectionMatrix(const Matrix4x4f& projection)
{
    m_Builtins.dirty = true;
    Matrix4x4f& device = m_Builtins.matrices[kBuiltinMatrixProjection];
    device = projection;
    CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().usesOpenGLDepthRange, m_Frame.invertProjection);
    m_ProjectionMatrix = projection;
    m_MatrixChangeFlags |= kGfxMatrixProjectionChanged;
    m_Stereo.PublishMonoscopicProjection(device);
    // Rendering both eyes at once draws each with its own projection, which follows the camera's.
    if (m_Frame.singlePassStereo != 0)
    {
        // The eyes receive the caller's projection, not the converted device form published just
        // above.
        DefaultSetStereoMatrix(kStereoEyeLeft, kStereoMatrixProjection, projection);
        DefaultSetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, projection);
    }
}

void GfxDevice::DefaultUpdateViewProjectionMatrix()
{
    m_Builtins.dirty = true;
    m_Builtins.matrices[kBuiltinMatrixViewProjection] =
        m_Builtins.matrices[kBuiltinMatrixProjection] * m_Builtins.matrices[kBuiltinMatrixView];
    m_Stereo.PublishMonoscopicViewProjection(m_Builtins.matrices[kBuiltinMatrixViewProjection]);
}

void GfxDevice::DefaultSetStereoActiveEyes(uint32_t eyeMask)
{
    m_Frame.stereoActiveEyes = eyeMask;
    m_Frame.stateDirty = true;
}

// Computes view * world on the first request after either changed and caches it. The cache is
// written from a const method, so two threads must not call this together while the product is
// stale. The returned reference is to the member, whose value changes with a later recompute.
const Matrix4x4f& GfxDevice::DefaultGetWorldViewMatrix() const
{
    if (m_WorldViewDirty)
    {
        m_WorldViewMatrix = m_Builtins.matrices[kBuiltinMatrixView] * m_WorldMatrix;
        m_WorldViewDirty = false;
    }
    return m_WorldViewMatrix;
}

void GfxDevice::DefaultCalculateDeviceProjectionMatrix(Matrix4x4f& m, bool openGLDepthRange, bool invertY) const
{
    const bool reversedZ = GetGraphicsCaps().reversedDepth;
    if (openGLDepthRange)
    {
        // Negating the depth row turns -1..1 into 1..-1, so near ends up at 1 and far at -1. The
        // range keeps its width and needs no shift, unlike the conversion below.
        if (reversedZ)
        {
            for (int column = 0; column < 4; ++column)
                m.Get(2, column) = -m.Get(2, column);
        }
        return;
    }
    if (invertY)
    {
        for (int column = 0; column < 4; ++column)
            m.Get(1, column) = -m.Get(1, column);
    }
    // Clip depth -1..1 becomes 0..1 (1..0 under reversed-Z).
    const float scale = reversedZ ? -0.5f : 0.5f;
    // After the divide by w, near at -1 becomes 0.5 * -1 + 0.5 = 0 and far at 1 becomes 1. With
    // scale -0.5 the same depths give 1 and 0. Row 3 is only read, so w stays as it was.
    for (int column = 0; column < 4; ++column)
        m.Get(2, column) = scale * m.Get(2, column) + 0.5f * m.Get(3, column);
}

// Falls back on the copying call, so a device that implements only that one serves both.
void GfxDevice::DefaultSetShaderPropertiesShared(const ShaderPropertySheet& sheet)
{
    SetShaderPropertiesCopied(sheet);
}

// This version makes a plain buffer and nothing beside it; the nulled out parameter tells the
// caller there is no side record to look after.
GfxBuffer* GfxDevice::DefaultCreateSizedBuffer(void*& sideRecord, uint64_t size, int target, int usage)
{
    sideRecord = nullptr;
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    desc.usage = usage;
    return CreateBuffer(desc);
}

void GfxDevice::DefaultUpdateBufferRanges(GfxBuffer* buffer, uint32_t first, uint32_t count)
{
    if (buffer != nullptr)
        buffer->UpdateRanges(first, count);
}

// Offsets in the ranges count from begin, not from the start of the buffer. With begin 256 and end
// 320 the span is 64 bytes, so a range of 16 bytes at offset 48 just fits and lands at byte 304.
// All ranges are checked before the buffer is opened, so a refused call writes nothing.
void GfxDevice::DefaultUpdateBufferSubRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int count, uint64_t begin,
                                             uint64_t end, uint32_t /*flags*/)
{
    FAIL_IF(buffer == nullptr || end < begin || end > buffer->GetSize() || count < 0 ||
                (count > 0 && ranges == nullptr),
            "UpdateBufferSubRanges: span [%llu, %llu) of %d ranges refused", (unsigned long long)begin,
            (unsigned long long)end, count);
    const uint64_t span = end - begin;
    // The sum is taken in 64 bits so that a large offset plus size cannot wrap round and pass the
    // test.
    for (int i = 0; i < count; ++i)
        FAIL_IF(uint64_t(ranges[i].offset) + ranges[i].size > span ||
                    (ranges[i].size > 0 && ranges[i].source == nullptr),
                "UpdateBufferSubRanges: range %d (%u bytes at %u) lies outside the %llu bytes written", i,
                ranges[i].size, ranges[i].offset, (unsigned long long)span);
    // An empty span still had its ranges checked above, where one that carries bytes is refused.
    if (span == 0)
        return;
    uint8_t* mapped = static_cast<uint8_t*>(BeginBufferWrite(buffer, uint32_t(begin), uint32_t(span)));
    if (mapped == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (ranges[i].size > 0)
            memcpy(mapped + ranges[i].offset, ranges[i].source, ranges[i].size);
    // The whole span is reported as written, even where the ranges leave gaps between them.
    EndBufferWrite(buffer, uint32_t(span));
}

// The first half of a pair: the caller has the blocks filled, then passes them with the same sizes
// to DefaultUpdateConstantBuffers, which frees them. The label here must therefore match the one
// used there.
void GfxDevice::DefaultAllocateConstantBufferUpdates(void** blocks, const uint64_t* sizes, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i)
        blocks[i] = TEVRA_MALLOC_ALIGNED(kMemTempAlloc, sizes[i], 16);
}

void GfxDevice::DefaultUpdateConstantBuffers(JobFence& fence, void** blocks, const uint64_t* keys,
                                             const uint64_t* sizes, uint64_t count)
{
    // Jobs behind the fence may still be writing the blocks, so they are waited for before a block
    // is read or freed.
    if (fence.HasGroup())
        SyncFence(fence);
    fence.Clear();
    for (uint64_t i = 0; i < count; ++i)
    {
        UpdateConstantBuffer(keys[i], blocks[i], sizes[i]);
        TEVRA_FREE(kMemTempAlloc, blocks[i]);
        // The block is gone, and the caller's array must not keep a pointer that could be used or
        // freed again.
        blocks[i] = nullptr;
    }
}

// A slot of -1 stands for no job. The caller's variable is set to it once the job has ended, so
// ending the same variable twice does nothing the second time.
void GfxDevice::DefaultEndGeometryJob(uint32_t& jobSlot)
{
    if (jobSlot == static_cast<uint32_t>(-1))
        return;
    GetGeometryJobTasks().EndGeometryJob(*this, jobSlot);
    jobSlot = static_cast<uint32_t>(-1);
}

void GfxDevice::DefaultScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count)
{
    GetGeometryJobTasks().ScheduleGeometryJobs(*this, function, jobs, count);
}

// The result is always 0 here. What identifies the job is the slot the caller passed in, which
// DefaultDrawBuffersWithJobFence later uses to find the vertices.
uint32_t GfxDevice::DefaultScheduleDynamicVBOGeometryJobs(uint32_t jobSlot, JobForEachFunc* function,
                                                          JobFunc* combine, GeometryJobFenceCallback* notify,
                                                          DynamicVBOGeometryJobSet* set, int count,
                                                          const DynamicVBOBufferDesc* vertexChunk,
                                                          const DynamicVBOBufferDesc* indexChunk)
{
    GetGeometryJobTasks().ScheduleDynamicVBOGeometryJobs(*this, jobSlot, function, combine, notify, set, count,
                                                         vertexChunk, indexChunk);
    return 0;
}

void GfxDevice::ScheduleGeometryJobsWithCallback(JobFunc* function, GeometryJobFenceCallback* notify,
                                                 const GeometryUploadJobInstruction* jobs, int count)
{
    GetGeometryJobTasks().ScheduleGeometryUploadJobs(function, notify, jobs, count);
}

// Finds where the job's output was placed, waits for the job to end, shifts the caller's ranges to
// that place and draws through DrawBuffers. The chunk descriptions give no addresses here: the
// vertex one is not read and the index one only tells whether indices are expected.
void GfxDevice::DefaultDrawBuffersWithJobFence(const DynamicVBOBufferDesc* /*vertexChunk*/, uint32_t vertexStride,
                                               const DynamicVBOBufferDesc* indexChunk, uint32_t indexStride,
                                               uint32_t jobSlot, const DrawBuffersRange* ranges, int rangeCount,
                                               VertexDeclaration* declaration)
{
    // The chunks were placed when the jobs were scheduled (on this device's thread); the slot
    // knows where until the frame's end, so the same job serves every node and pass drawing it.
    GeometryJobSlot slot;
    // Looked up before EndGeometryJob, which in its default form resets jobSlot to -1 and would
    // leave nothing to look up with.
    const bool scheduled = GetGeometryJobTasks().GetPlacedSlot(jobSlot, slot);
    EndGeometryJob(jobSlot);
    FAIL_IF(!scheduled || slot.placedVertices == nullptr || vertexStride == 0 || rangeCount <= 0 || ranges == nullptr,
            "DrawBuffersWithJobFence: geometry job %u wrote no vertices; nothing is drawn", jobSlot);
    // Without its indices the job wrote nothing worth drawing.
    FAIL_IF(indexChunk != nullptr && slot.placedIndices == nullptr,
            "DrawBuffersWithJobFence: geometry job %u wrote no indices; nothing is drawn", jobSlot);
    // The shift below is counted in whole vertices. With a stride of 32, byte 4096 is vertex 128,
    // but byte 4100 lies inside a vertex and no base vertex could reach it.
    FAIL_IF(slot.vertexOffset % vertexStride != 0, "DrawBuffersWithJobFence: vertices at byte %u are not %u-byte aligned",
            slot.vertexOffset, vertexStride);
    // The job's vertices start vertexOffset into the shared buffer: indexed ranges reach them
    // through the base vertex, ranges without indices through their first vertex.
    const bool indexed = slot.placedIndices != nullptr;
    const uint32_t vertexShift = slot.vertexOffset / vertexStride;
    // The shift goes into a copy because the caller's ranges may serve another node or pass, where
    // a shift already applied would be added a second time.
    dynamic_array<DrawBuffersRange> moved(kMemTempAlloc);
    moved.assign(ranges, ranges + rangeCount);
    uint64_t vertexEnd = 0;
    for (DrawBuffersRange& range : moved)
    {
        vertexEnd = std::max<uint64_t>(vertexEnd, uint64_t(std::max(range.baseVertex, 0)) + range.firstVertex +
                                                      range.vertexCount);
        if (indexed)
        {
            // The index position is in bytes and takes the byte offset as it is, whereas the base
            // vertex counts vertices. The index values themselves stay as the job wrote them.
            range.firstIndexByte += slot.indexOffset;
            range.baseVertex += static_cast<int32_t>(vertexShift);
        }
        else
            range.firstVertex += vertexShift;
    }
    GfxBuffer* streams[2] = {slot.placedVertices, nullptr};
    // Kind 0's elements are 20 bytes (GetDefaultVertexBuffer).
    uint32_t strides[2] = {vertexStride, 20};
    int streamCount = 1;
    // A layout that reads the second stream takes the default channel values from it, as many
    // as the ranges reach.
    if (declaration != nullptr && (declaration->GetStreamMask() & 2u) != 0)
    {
        streams[1] = GetDefaultVertexBuffer(0, static_cast<uint32_t>(std::min<uint64_t>(vertexEnd, UINT32_MAX)));
        // If no default buffer could be had, the draw goes on with the job's own stream alone.
        streamCount = streams[1] != nullptr ? 2 : 1;
    }
    DrawBuffers(slot.placedIndices, static_cast<int>(indexStride), streams, strides, streamCount,
                moved.data(), rangeCount, declaration);
}

void GfxDevice::DefaultReleaseSharedGeometryData(const SharedMeshData* data)
{
    if (data != nullptr)
        data->Release();
}

// Makes the dynamic buffer on first use and may be called from several threads. The acquire load
// pairs with the release store below, so a thread that sees the pointer also sees the finished
// object, and the usual path takes no lock.
DynamicVBO& GfxDevice::GetDynamicVBO()
{
    if (DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire))
        return *vbo;
    // One lock for all devices; it is taken only while a device has no dynamic buffer yet.
    static Mutex s_CreationMutex;
    Mutex::AutoLock lock(s_CreationMutex);
    // Looked at again under the lock, since another thread may have created it between the first
    // load and here. Without this the second thread would replace and leak the first one's object.
    DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo == nullptr)
    {
        vbo = TEVRA_NEW(DynamicVBO, m_MemoryLabel)(*this);
        m_DynamicVBO.store(vbo, std::memory_order_release);
    }
    return *vbo;
}

void GfxDevice::DefaultReserveSharedGeometryBuffer(int kind, uint64_t elementCount, uint32_t stride)
{
    GetDynamicVBO().ReserveSharedGeometry(kind, elementCount, stride);
}

// The device takes ownership. The object is later deleted under m_MemoryLabel, so it must have
// been allocated with that label. Pointers or references to the previous one are dead after this
// call.
void GfxDevice::InstallDynamicVBO(DynamicVBO* vbo)
{
    if (DynamicVBO* previous = m_DynamicVBO.exchange(vbo))
        TEVRA_DELETE(previous, m_MemoryLabel);
}

// A later GetDynamicVBO would make a new one, which ReleaseBaseState then deletes.
void GfxDevice::DestroyDynamicVBO()
{
    if (DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr))
        TEVRA_DELETE(vbo, m_MemoryLabel);
}

// The list is emptied only after each fence in it has been waited for, so no pending job is
// forgotten while it still runs.
void GfxDevice::DefaultSyncPendingJobFences()
{
    for (JobFence& fence : m_PendingJobFences)
        SyncFence(fence);
    m_PendingJobFences.clear();
}

// Ends the frame's geometry jobs in slots 0 to count - 1. The order matters: jobs finish first,
// then their placements are forgotten, and only then may the shared buffers reuse the space.
void GfxDevice::DefaultEndGeometryJobs(int count)
{
    for (int slot = 0; slot < count; ++slot)
    {
        // A copy, because EndGeometryJob writes -1 into its argument and would otherwise upset the
        // loop counter.
        uint32_t jobSlot = static_cast<uint32_t>(slot);
        EndGeometryJob(jobSlot);
    }
    // A negative count is raised to 0 first; cast directly, -1 would become 4294967295 slots.
    GetGeometryJobTasks().ForgetPlacements(static_cast<uint32_t>(std::max(count, 0)));
    // Every chunk the frame's jobs wrote has been ended: the shared geometry buffers' space is free
    // and the buffers they replaced go, and the frame's job buffers are recycled.
    if (DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire))
        vbo->EndFrame();
}

void GfxDevice::DefaultRegisterNativeTexture(TextureID id, void* nativeTexture, int)
{
    GetTextureIdMap().SetResource(id, nativeTexture);
}

// Clears the map entry only; the native texture itself is not deleted here.
void GfxDevice::DefaultUnregisterNativeTexture(TextureID id)
{
    GetTextureIdMap().SetResource(id, nullptr);
}

TextureID GfxDevice::DefaultAllocTextureID()
{
    return TextureIdAllocator::Alloc();
}

void GfxDevice::DefaultFreeTextureID(TextureID id)
{
    TextureIdAllocator::Free(id);
}

// Users of dst keep their ID and find the new texture under it. After the swap src names the old
// texture, so deleting src removes that one. The ID is freed last, since once free it could be
// given out again while the delete still needs it. The caller must not use src afterwards.
void GfxDevice::DefaultReplaceTexture(TextureID dst, TextureID src)
{
    GetTextureIdMap().SwapResources(dst, src);
    DeleteTexture(src);
    FreeTextureID(src);
}

// The device remembers the ID and ReleaseBaseState frees it, so the caller must not free it as
// well. An ID of 0 means none was available and is not recorded.
TextureID GfxDevice::CreateDeviceTextureID()
{
    const TextureID id = AllocTextureID();
    if (id != 0)
        m_DeviceTextureIDs.push_back(id);
    return id;
}

uint64_t GfxDevice::DefaultCreateExternalTexture(TextureID, int, int, int, int)
{
    return 0x100000001ull;
}

void GfxDevice::DefaultPresentFrameWithParam(int)
{
    PresentFrame();
}

// Kept in the frame state, so saving and restoring the render state carries the bias along.
void GfxDevice::DefaultSetDepthBias(float bias, float slopeBias)
{
    m_Frame.depthBias = bias;
    m_Frame.slopeDepthBias = slopeBias;
    m_Frame.stateDirty = true;
}

void GfxDevice::DefaultGetDepthBias(float& bias, float& slopeBias) const
{
    bias = m_Frame.depthBias;
    slopeBias = m_Frame.slopeDepthBias;
}

int GfxDevice::DefaultExecuteCallbackWithData(PluginCallback fn, void* data)
{
    return ExecuteCallback(fn, kPluginEventWithData, data, 0);
}

// With a null callback the begin and end still run, so the cached state is invalidated all the
// same.
void GfxDevice::DefaultIssuePluginEventAndData(PluginEventCallback callback, int eventId)
{
    BeginPluginEvent();
    if (callback != nullptr)
        callback(eventId);
    EndPluginEvent();
}

uint32_t GfxDevice::DefaultGetNextBufferUID()
{
    // fetch_add returns the value before the addition, so adding 1 makes the first number 1, and 0
    // does not come up until the count wraps. Relaxed order is enough because only uniqueness
    // matters and no other data is published with the number.
    return s_NextBufferUID.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::DefaultDrawBatch(const GfxBatchDescription&)
{
    TEVRA_LOG_ERROR("DrawBatch is not supported by this GfxDevice");
}

bool GfxDevice::DefaultCaptureScreenImage(int, int, int, int, uint8_t*)
{
    TEVRA_LOG_ERROR("CaptureScreenImage is not supported by this GfxDevice");
    return false;
}

// The record starts out as failed, so code that polls its status sees a finished request instead
// of waiting for data that this default never delivers.
GfxAsyncReadbackData* GfxDevice::DefaultCreateAsyncReadbackData()
{
    GfxAsyncReadbackData* data = TEVRA_NEW_ALIGNED(GfxAsyncReadbackData, m_MemoryLabel, 8)();
    data->status = GfxAsyncReadbackData::kStatusFailed;
    return data;
}

void GfxDevice::DefaultDeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data != nullptr)
        TEVRA_DELETE(data, m_MemoryLabel);
}

void GfxDevice::DefaultRequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc&, int, int)
{
    if (data == nullptr)
        return;
    TEVRA_LOG_ERROR("This GfxDevice does not support asynchronous readback");
    data->status = GfxAsyncReadbackData::kStatusFailed;
}

void GfxDevice::DefaultSetSinglePassStereo(int mode)
{
    FAIL_IF(mode < kSinglePassStereoNone || mode > kSinglePassStereoMultiview, "Invalid single-pass stereo mode %d", mode);
    if (m_Frame.singlePassStereo == mode)
        return;
    // The extension compares with the mode being left.
    m_Stereo.SetSinglePassStereo(mode);
    m_Frame.singlePassStereo = mode;
    m_Frame.stateDirty = true;
}

// The world-view cache is copied together with its dirty flag. A stale matrix is thus saved as
// stale and recomputed after the restore. A field added here must also be added to
// DefaultRestoreRenderState.
void GfxDevice::DefaultSaveRenderState(GfxDeviceRenderStateSnapshot& out) const
{
    out.builtins = m_Builtins;
    out.worldMatrix = m_WorldMatrix;
    out.projectionMatrix = m_ProjectionMatrix;
    out.worldViewMatrix = m_WorldViewMatrix;
    out.worldViewDirty = m_WorldViewDirty;
    out.frame = m_Frame;
}

void GfxDevice::DefaultRestoreRenderState(const GfxDeviceRenderStateSnapshot& in)
{
    m_Builtins = in.builtins;
    m_WorldMatrix = in.worldMatrix;
    m_ProjectionMatrix = in.projectionMatrix;
    m_WorldViewMatrix = in.worldViewMatrix;
    m_WorldViewDirty = in.worldViewDirty;
    m_Frame = in.frame;
}

// Goes through the save and restore calls instead of copying fields, so that each of the two
// devices handles its own side.
void GfxDevice::DefaultCopyRenderStateFrom(const GfxDevice& other)
{
    GfxDeviceRenderStateSnapshot snapshot;
    snapshot.builtins.Reset();
    other.SaveRenderState(snapshot);
    RestoreRenderState(snapshot);
}

GfxDeviceClient* GfxDevice::DefaultGetPreparedThreadedDeviceClient()
{
    TEVRA_LOG_ERROR("GetPreparedThreadedDeviceClient is not supported by this GfxDevice");
    return nullptr;
}

// Removes every entry equal to the callback, including repeats. Walking from the back keeps the
// indices still to be visited valid, since an erase moves only the entries behind it.
void GfxDevice::UnregisterDeviceCallback(DeviceCallback callback)
{
    for (size_t i = m_DeviceCallbacks.size(); i-- > 0;)
    {
        if (m_DeviceCallbacks[i] == callback)
            m_DeviceCallbacks.erase(m_DeviceCallbacks.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Each callback is called twice in a row, with 0 and then 1, before the next one has its turn. A
// callback must not register or unregister here, because that would change the array being walked.
void GfxDevice::DefaultInvokeRegisteredDeviceCallbacks()
{
    for (DeviceCallback callback : m_DeviceCallbacks)
    {
        callback(this, 0);
        callback(this, 1);
    }
}

VertexDeclaration* GfxDevice::GetCachedVertexDeclaration(const VertexChannelsInfo& layout, int cacheIndex)
{
    // The cast folds two checks into one: a negative index such as -1 becomes 4294967295 and fails
    // the same comparison as one past the end. The caller still gets a declaration, just without
    // the cache.
    if (static_cast<unsigned>(cacheIndex) >= sizeof(m_RecentVertexDeclarations) / sizeof(m_RecentVertexDeclarations[0]))
    {
        TEVRA_LOG_ERROR("Vertex declaration cache %d does not exist", cacheIndex);
        return GetVertexDeclaration(layout);
    }
    return m_RecentVertexDeclarations[cacheIndex].Get(layout, *this);
}

// This and the other immediate-mode calls use the helper unchecked, so they are valid only until
// ReleaseBaseState.
void GfxDevice::DefaultImmediateVertex(float x, float y, float z)
{
    m_ImmediateMode->Vertex(x, y, z);
}

void GfxDevice::DefaultImmediateNormal(float x, float y, float z)
{
    m_ImmediateMode->Normal(x, y, z);
}

void GfxDevice::DefaultImmediateColor(float r, float g, float b, float a)
{
    m_ImmediateMode->Color(r, g, b, a);
}

void GfxDevice::DefaultImmediateTexCoordAll(float x, float y, float z)
{
    m_ImmediateMode->TexCoordAll(x, y, z);
}

void GfxDevice::DefaultImmediateTexCoord(int unit, float x, float y, float z)
{
    m_ImmediateMode->TexCoord(unit, x, y, z);
}

void GfxDevice::DefaultImmediateBegin(GfxPrimitiveType type, uint32_t channelMask)
{
    m_ImmediateMode->Begin(type, channelMask);
}

void GfxDevice::DefaultImmediateEnd()
{
    m_ImmediateMode->End();
}

void GfxDevice::DefaultReleaseSharedPropertySheet(const ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->Release();
}

void GfxDevice::DefaultReleaseSharedCallbackData(SharedCallbackData* data, void* a, void* b, void* c)
{
    if (data != nullptr)
        data->Release(a, b, c);
}

void GfxDevice::DefaultReleaseSharedTextureData(const SharedTextureData* data)
{
    if (data != nullptr)
        data->Release();
}

SharedCallbackData* SharedCallbackData::Create(MemLabelId label, Callback callback)
{
    SharedCallbackData* data = TEVRA_NEW(SharedCallbackData, label)();
    // Stored in the object because the last Release may come from code that does not know which
    // label it was made with.
    data->label = label;
    data->callback = callback;
    return data;
}

// fetch_sub returns the count before the subtraction: with three holders the calls see 3, 2 and 1,
// and only the one that sees 1 goes on. The callback gets the arguments of that last call; those
// of earlier releases are dropped. It runs before the object that holds it is deleted.
void SharedCallbackData::Release(void* a, void* b, void* c)
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    AtomicMemoryBarrier();
    if (callback != nullptr)
        callback(a, b, c);
    TEVRA_DELETE(this, label);
}

// The count starts at 1, so a scratch that nobody added a reference to goes at its first release.
// The virtual destructor lets a derived record be destroyed through this base.
void GfxDeviceAsyncScratch::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    AtomicMemoryBarrier();
    TEVRA_DELETE(this, label);
}

// Runs the jobs one after another on the calling thread, so they are all done on return. Each
// scratch loses one reference here; a caller that wants to read it afterwards must have added its
// own.
void GfxDevice::DefaultExecuteAsync(int count, GfxDeviceAsyncFunc function, GfxDeviceAsyncScratch** scratches,
                                    const GfxDeviceAsyncArg* arg, const JobFence& depends)
{
    // The fence belongs to the caller and may be waited on elsewhere, so it is left uncleared.
    SyncFenceNoClear(depends);
    for (int i = 0; i < count; ++i)
    {
        GfxDeviceAsyncScratch* scratch = scratches[i];
        // The function is not called for an empty entry.
        if (scratch == nullptr)
            continue;
        scratch->device = this;
        function(scratch, arg);
        scratch->Release();
    }
}

void GfxDevice::DefaultIssuePluginCustomTextureUpdate(PluginEventCallback /*callback*/,
                                                      const PluginCustomTextureUpdateParams& /*parameters*/)
{
    TEVRA_LOG_ERROR("IssuePluginCustomTextureUpdate is not supported by this GfxDevice");
}

void GfxDevice::DefaultIssuePluginCustomBlit(void (*/*callback*/)(const PluginCustomBlitParams&),
                                             const PluginCustomBlitParams& /*parameters*/)
{
    TEVRA_LOG_ERROR("IssuePluginCustomBlit is not supported by this GfxDevice");
}

void GfxDevice::DefaultIssuePluginEventForAllPlugins(int eventId)
{
    // The real device hears the events: this device, reached directly or from the render thread.
    if (!IsGfxDevice())
        return;
    for (size_t i = 0, count = GetPluginCount(); i < count; ++i)
    {
        PluginRenderEventFunc renderEvent = GetPluginRenderEvent(i);
        if (renderEvent == nullptr)
            continue;
        // The bracket goes round each plug-in separately, so one plug-in's state changes are
        // invalidated before the next is called. Plug-ins without a render callback were skipped
        // earlier and cost no invalidation.
        BeginPluginEvent();
        renderEvent(eventId, nullptr);
        EndPluginEvent();
    }
}

void GfxDevice::DefaultCopyBuffer(GfxBuffer* /*src*/, GfxBuffer* /*dst*/)
{
    TEVRA_LOG_ERROR("CopyBuffer is not supported by this GfxDevice");
}

// This call, DefaultDynamicBatchMesh for the meshes and DefaultEndDynamicBatching form one
// sequence. All three go to the same helper, which carries the batch from one to the next.
void GfxDevice::DefaultBeginDynamicBatching(uint32_t shaderChannels, uint32_t channelsInDynamicVBO, uint32_t stride,
                                            const void* channelInfo, uint32_t vertexCount, uint32_t indexCount,
                                            GfxPrimitiveType topology)
{
    m_DynamicBatch->Begin(shaderChannels, channelsInDynamicVBO, stride, channelInfo, vertexCount, indexCount, topology);
}

// Source indices are 16 bits wide, so one call can refer to at most 65536 different vertices.
void GfxDevice::DefaultDynamicBatchMesh(const Matrix4x4f& world, const uint8_t* vertices, uint32_t firstVertex,
                                        uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                        uint64_t layoutWord, uint32_t flags, uint32_t color)
{
    m_DynamicBatch->AddMesh(world, vertices, firstVertex, vertexCount, indices, indexCount, layoutWord, flags, color);
}

// One transform type is given for the whole batch, so the meshes added to it have to agree on it.
void GfxDevice::DefaultEndDynamicBatching(uint32_t transformType)
{
    m_DynamicBatch->End(transformType);
}
