#pragma once
// The graphics device: the one interface through which the engine draws, and the render state
// every device shares. Its virtual operations keep one fixed order, which every implementation
// follows; the base gives each operation that is not pure its default behaviour. The device in
// use is installed with SetGfxDevice (GfxDevice.h) at start-up (GfxDeviceSetup.h) and reached
// through GetGfxDevice.
//
//   GfxDevice& device = GetGfxDevice();
//   device.SetViewMatrix(view);
//   device.SetProjectionMatrix(projection);
//   device.UpdateViewProjectionMatrix();
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/FrameTimingInfo.h"
#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/GfxDevice/RecentVertexDeclarations.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"

class FrameTimingManager;
class GfxAsyncReadbackData;
class GfxBuffer;
struct GfxBufferDesc;
struct GfxBufferRange;
class ShaderPropertySheet;
struct DrawBuffersRange;
struct GfxBatchDescription;
class GfxDeviceClient;
class GpuProgram;
struct CreateGpuProgramOutput;
struct GpuSkinningSources;
struct SkinPoseData;
class ProfilerMarker;
class DynamicVBO;
class DynamicVBOScratchMemory;
class ImmediateModeData;
class DeviceDynamicBatch;
struct DynamicVBOBufferDesc;
struct DynamicVBOGeometryJobSet;
struct GeometryJobInstruction;
struct GeometryUploadJobInstruction;
struct SharedMeshData;
struct GPUFence;
struct SharedCallbackData;
struct PluginCustomBlitParams;
struct PluginCustomTextureUpdateParams;
class SharedTextureData;
struct ComputeUniformParam;
struct GfxDeviceAsyncArg;
struct GfxDeviceAsyncScratch;
typedef void (*GfxDeviceAsyncFunc)(GfxDeviceAsyncScratch* scratch, const GfxDeviceAsyncArg* arg);
typedef void GeometryJobFenceCallback(const JobFence& fence);
struct ColorRGBAf;
struct GfxReadbackDesc;
class ImageReference;
struct Rectf;

typedef uint32_t TextureID;
typedef uint32_t ComputeBufferID;
enum GraphicsFormat : uint32_t;

// Primitive kinds of drawing.
enum GfxPrimitiveType : int
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Buffers a clear touches.
enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

// Bits of the matrix-change word: which matrices changed since the render thread last replayed
// a pass.
enum GfxMatrixChangeFlags : uint32_t
{
    kGfxMatrixViewChanged = 1,
    kGfxMatrixProjectionChanged = 2,
};

// Where in the frame the main thread waits for the device's outstanding work.
enum GfxFrameSyncPoint : int
{
    kFrameSyncEndOfFrame = 0,
    kFrameSyncAfterScriptUpdate = 1,
    kFrameSyncAfterScriptLateUpdate = 2,
    kFrameSyncWaitForPresent = 3,
    kFrameSyncForce = 4, // asks for a sync whatever the device's point
};

class GfxDevice
{
public:
    typedef void (*DeviceCallback)(GfxDevice* device, int phase);
    typedef int (*PluginCallback)(int eventId, void* data);
    typedef void (*PluginEventCallback)(int eventId);
    typedef void (*DeviceThreadFunction)(GfxDevice* device, bool onDeviceThread);

    // Lifetime and state invalidation.
    virtual ~GfxDevice() { ReleaseBaseState(); }
    // Forgets cached state: user backface mode off, no forced cull mode, state dirty (devices
    // also reset their immediate-mode attributes and re-apply their fixed settings).
    virtual void InvalidateState() { DefaultInvalidateState(); }
    // Around native plug-in code that touches the graphics API on the device thread.
    virtual void BeginPluginEvent() { DefaultBeginPluginEvent(); }
    virtual void EndPluginEvent() { DefaultEndPluginEvent(); }
    virtual int GetNativeApiLevel() const { return 0; }
    // Stores the tier that indexes the per-tier graphics settings.
    virtual void SetShaderHardwareTier(int tier) { DefaultSetShaderHardwareTier(tier); }
    virtual void SetDeviceSetting(int value) { m_DeviceSetting = value; }
    // Flags: 1 colour, 2 depth, 4 stencil; color may be null when colour is not cleared.
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf* color, float depth, uint32_t stencil) = 0;
    // Flips the device projection vertically (rendering into a flipped target).
    virtual void SetInvertProjectionMatrix(bool invert) { DefaultSetInvertProjectionMatrix(invert); }
    virtual void BlendBarrier() {}
    // How many jobs render loops split itemCount items into, and the least items per job.
    virtual int GetRenderJobCount(int /*itemCount*/) const { return 1; }
    virtual int GetMinItemsPerRenderJob() const { return 128; }
    // The device's state object for a description; equal descriptions give the same object for
    // the rest of the device's life.
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    // Combined with the depth bias (SetDepthBias) and the forced cull mode (SetForceCullMode).
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;

    // Render state.
    // Bits callers OR into every stencil reference they pass.
    virtual void SetStencilRefBits(int bits) { m_StencilRefBits = bits; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() const = 0;
    virtual void SetUserBackfaceMode(bool invert) = 0;
    // Overrides the cull mode of every raster state; -1 switches the override off.
    virtual void SetForceCullMode(int cullMode) = 0;
    virtual void SetWireframe(bool wireframe) = 0;
    virtual bool GetWireframe() const = 0;

    // Transforms.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType)
    {
        DefaultSetWorldMatrixAndType(world, transformType);
    }
    virtual void SetWorldMatrix(const Matrix4x4f& world) { DefaultSetWorldMatrix(world); }
    // Also stores the inverse view (zero for a singular matrix), resets the world matrix to
    // identity and recomputes view-projection.
    virtual void SetViewMatrix(const Matrix4x4f& view) { DefaultSetViewMatrix(view); }
    // Stores the projection as given and its device-convention form; view-projection follows at
    // UpdateViewProjectionMatrix.
    virtual void SetProjectionMatrix(const Matrix4x4f& projection) { DefaultSetProjectionMatrix(projection); }
    virtual void UpdateViewProjectionMatrix() { DefaultUpdateViewProjectionMatrix(); }
    // Stereo (StereoSupportExt.h): eye 0 left, 1 right; matrix types of StereoMatrixType. An eye
    // or a type out of range is reported and changes nothing (a read gives identity).
    // The eye's view-projection from its projection (in device convention) and view.
    virtual void UpdateStereoViewProjection(int eye) { DefaultUpdateStereoViewProjection(eye); }
    virtual void SetStereoMatrix(int eye, int matrixType, const Matrix4x4f& matrix)
    {
        DefaultSetStereoMatrix(eye, matrixType, matrix);
    }
    virtual void GetStereoMatrix(int eye, int matrixType, Matrix4x4f& out) const
    {
        DefaultGetStereoMatrix(eye, matrixType, out);
    }
    virtual void SetStereoViewport(int eye, const Rectf& rect) { DefaultSetStereoViewport(eye, rect); }
    // The two eyes' scissor rectangles.
    virtual void SetStereoScissor(const Rectf rects[kStereoEyeCount]) { DefaultSetStereoScissor(rects); }
    // Binds count constant buffers at their bindings; instanceCount is the instance count of the
    // draws that follow (0 after them), which the variant warm-up hands over with no buffers.
    // No back end here binds constant buffers this way yet.
    virtual void SetConstantBuffers(GfxBuffer* const* /*buffers*/, const int* /*bindings*/, int /*count*/,
                                    int /*instanceCount*/)
    {
    }
    // A device with stereo constant buffers links them; none here has.
    virtual void BindStereoConstantBuffers(int /*bufferA*/, int /*bufferB*/, int /*target*/, uint64_t /*size*/) {}
    // Eye mask: bit 0 left, bit 1 right.
    virtual void SetStereoActiveEyes(uint32_t eyeMask) { DefaultSetStereoActiveEyes(eyeMask); }
    // Saves the eyes' stereo globals (image 1); the pop puts the last saved back and uploads it
    // (an empty stack is reported and changes nothing).
    virtual void PushStereoGlobals() { DefaultPushStereoGlobals(); }
    virtual void PopStereoGlobals() { DefaultPopStereoGlobals(); }
    virtual const Matrix4x4f& GetWorldViewMatrix() const { return DefaultGetWorldViewMatrix(); }
    virtual const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    virtual const Matrix4x4f& GetViewMatrix() const { return m_Builtins.matrices[kBuiltinMatrixView]; }
    // As last set, before the device conversion.
    virtual const Matrix4x4f& GetProjectionMatrix() const { return m_ProjectionMatrix; }
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const
    {
        return m_Builtins.matrices[kBuiltinMatrixProjection];
    }
    // Converts a projection in place to the device's clip-space convention: depth 0..1 (reversed
    // under reversed-Z) unless openGLDepthRange, and y flipped when invertY (not applied with
    // the OpenGL depth range).
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool openGLDepthRange, bool invertY) const
    {
        DefaultCalculateDeviceProjectionMatrix(m, openGLDepthRange, invertY);
    }
    // Front-face winding from the transform, combined with the user backface mode.
    virtual void SetBackfaceMode(bool oddNegativeScale) = 0;

    // Viewport and scissor, in pixels of the active target, origin bottom left.
    virtual void SetViewport(const Rectf& rect) = 0;
    virtual const Rectf& GetViewport() const = 0;
    virtual const Rectf& GetActiveViewport() const { return GetViewport(); }
    virtual void SetScissorRect(const Rectf& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual const Rectf& GetScissorRect() const = 0;

    // Textures and shader properties of the bound programs.
    // Binds count textures and their samplers for one program stage.
    virtual void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) = 0;
    // The second per-stage binding list of a prepared parameter buffer; no device here has one.
    virtual void SetExtraShaderBindings(ShaderType /*stage*/, int /*count*/, const uint64_t* /*bindings*/) {}
    virtual void SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings) = 0;
    // Applies a property sheet to the bound programs.
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& sheet) = 0;
    // The same for a shared sheet: a direct device applies it as it is; a threaded client hands
    // the render thread a reference instead of a copy.
    virtual void SetShaderPropertiesShared(const ShaderPropertySheet& sheet)
    {
        DefaultSetShaderPropertiesShared(sheet);
    }
    // Shader programs.
    // The program object of one stage from the shader data of a program type; null when this
    // device cannot build it (an unrecognised type is reported). Destroyed with DestroyGpuProgram.
    virtual GpuProgram* CreateGpuProgram(int programType, const dynamic_array<uint8_t>& source,
                                         CreateGpuProgramOutput& output)
    {
        return DefaultCreateGpuProgram(programType, source, output);
    }
    // Binds the programs of a pass, one compiled stage per ShaderType (null for none), and
    // applies their parameters from the two sheets (either may be null). A device that runs on
    // the render thread (GfxThreadableDevice) takes passes through SetShadersThreadable instead.
    virtual void SetShadersMainThread(const ShaderSubProgram* const subPrograms[kShaderTypeCount],
                                      const ShaderPropertySheet* first, const ShaderPropertySheet* second) = 0;
    // Whether a program of the stage is bound.
    virtual bool IsShaderActive(ShaderType stage) const = 0;
    // Releases the device's data of a compiled shader stage (ShaderSubProgram::deviceData).
    virtual void DestroySubProgram(void* subProgramData) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program) { DefaultDestroyGpuProgram(program); }

    // Constant buffers.
    // Creates or fills the constant buffer kept under key (a device with constant buffers).
    virtual void UpdateConstantBuffer(uint64_t /*key*/, const void* /*data*/, uint64_t /*size*/) {}
    // Buffers whose size changed: the one kept under oldKeys[i] takes the size in the upper 32
    // bits of newKeys[i].
    virtual void UpdateConstantBufferKeys(const uint64_t* /*oldKeys*/, const uint64_t* /*newKeys*/, int /*count*/) {}
    // Re-binds each buffer whose key differs from the previous key at its position.
    virtual void SetConstantBufferBindings(const uint64_t* /*keys*/, const uint64_t* /*previousKeys*/,
                                           uint64_t /*count*/, int /*stage*/)
    {
    }
    // One temporary block per size (label TempAlloc, 16-byte aligned) into blocks.
    virtual void AllocateConstantBufferUpdates(void** blocks, const uint64_t* sizes, uint64_t count)
    {
        DefaultAllocateConstantBufferUpdates(blocks, sizes, count);
    }
    // Waits for the fence when set and clears it, then updates each buffer from its block and
    // frees the block.
    virtual void UpdateConstantBuffers(JobFence& fence, void** blocks, const uint64_t* keys, const uint64_t* sizes,
                                       uint64_t count)
    {
        DefaultUpdateConstantBuffers(fence, blocks, keys, sizes, count);
    }
    // GPU buffers (GfxBuffer.h).
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) = 0;
    // The whole contents from data (the buffer's size in bytes); flags bit 0: data stays valid
    // until the device has used it.
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    // A buffer of size bytes, stride 0; sideRecord is for a device that keeps one (null here).
    virtual GfxBuffer* CreateSizedBuffer(void*& sideRecord, uint64_t size, int target, int usage)
    {
        return DefaultCreateSizedBuffer(sideRecord, size, target, usage);
    }
    // Storage for a dynamic vertex or index buffer (target) that the device fills piece by piece:
    // a buffer over device memory and the scratch memory that points it at each chunk's piece
    // (DynamicVBOScratchMemory.h); both belong to the caller. Null, with no scratch memory, where
    // the device has none: the dynamic buffer then makes ordinary buffers.
    virtual GfxBuffer* CreateDynamicVBOStorage(DynamicVBOScratchMemory*& scratch, int target)
    {
        (void)target;
        scratch = nullptr;
        return nullptr;
    }
    virtual void UpdateBufferRanges(GfxBuffer* buffer, uint32_t first, uint32_t count)
    {
        DefaultUpdateBufferRanges(buffer, first, count);
    }
    // BeginBufferWrite of the whole buffer.
    virtual void* BeginBufferWriteAll(GfxBuffer* buffer) { return BeginBufferWrite(buffer, 0, 0); }
    // Replaces the contents (flags as for UpdateBuffer).
    virtual void UploadBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    // Writes count ranges into [begin, end): maps that span, copies each range to its offset in it
    // and ends the write with end - begin bytes. A range outside the span is refused (logged).
    virtual void UpdateBufferSubRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int count, uint64_t begin,
                                       uint64_t end, uint32_t flags)
    {
        DefaultUpdateBufferSubRanges(buffer, ranges, count, begin, end, flags);
    }
    // Maps size bytes at offset for writing (offset and size 0: the whole buffer); null when the
    // range does not fit. Each begin is paired with an end that says how many bytes were written.
    virtual void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) = 0;
    virtual void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) = 0;
    virtual void DeleteBuffer(GfxBuffer* buffer) = 0;
    virtual void SetGlobalConstantBufferData(const void* /*block*/) {}
    // Draws the batch's records through the current programs, each with its own constants
    // (GfxBatchDescription.h); a device without batches refuses it with an error.
    virtual void DrawBatch(const GfxBatchDescription& batch) { DefaultDrawBatch(batch); }

    // The back end's shared declaration of the layout (from its VertexDeclarationCache).
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& /*layout*/) { return nullptr; }
    // A vertex buffer of at least vertexCount default attributes (kind 0: the 20-byte element
    // of default colours and coordinates; kind 1: the 28-byte normal and tangent), grown to the
    // next power of two; null for another kind.
    virtual GfxBuffer* GetDefaultVertexBuffer(int kind, uint32_t vertexCount)
    {
        return DefaultGetDefaultVertexBuffer(kind, vertexCount);
    }
    // Draws the ranges from the vertex streams (strides null: the declaration's) with the index
    // buffer (null: non-indexed; indexStride 2 or 4).
    virtual void DrawBuffers(GfxBuffer* /*indexBuffer*/, int /*indexStride*/, GfxBuffer* const* /*vertexBuffers*/,
                             const uint32_t* /*strides*/, int /*streamCount*/, const DrawBuffersRange* /*ranges*/,
                             int /*rangeCount*/, VertexDeclaration* /*declaration*/)
    {
    }
    // Draws one range of the vertex streams once for each of count world matrices, each with its
    // transform type (objects sharing a mesh, drawn one after the other): the same as
    // SetWorldMatrixAndType and DrawBuffers for each in turn, which is what this default does. A
    // back end may set the streams up once for them all. The device's world matrix is the last.
    virtual void DrawBuffersForWorlds(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                      const uint32_t* strides, int streamCount, const DrawBuffersRange& range,
                                      VertexDeclaration* declaration, const Matrix4x4f* const* worlds,
                                      const uint32_t* transformTypes, int count)
    {
        // In the header like the other defaults: an out-of-line virtual would become the class's
        // key function and take its type information out of the layers below.
        for (int i = 0; worlds != nullptr && transformTypes != nullptr && i < count; ++i)
        {
            SetWorldMatrixAndType(*worlds[i], transformTypes[i]);
            DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, &range, 1, declaration);
        }
    }

    // Draws from the vertex streams as the arguments buffer says at argumentsOffset.
    virtual void DrawBuffersIndirect(GfxBuffer* /*indexBuffer*/, int /*indexStride*/,
                                     GfxBuffer* const* /*vertexBuffers*/, const uint32_t* /*strides*/,
                                     int /*streamCount*/, VertexDeclaration* /*declaration*/,
                                     ComputeBufferID /*arguments*/, uint32_t /*argumentsOffset*/)
    {
    }
    // Room for elementCount elements of stride bytes in the frame's shared vertex (kind 0) or
    // index (kind 1) geometry buffer.
    virtual void ReserveSharedGeometryBuffer(int kind, uint64_t elementCount, uint32_t stride)
    {
        DefaultReserveSharedGeometryBuffer(kind, elementCount, stride);
    }

    // Geometry jobs and fences.
    // Draws what the geometry job of the slot wrote: ends the job (waiting for it), moves the
    // ranges to where the job's chunks lie and draws them from the dynamic buffers.
    virtual void DrawBuffersWithJobFence(const DynamicVBOBufferDesc* vertexChunk, uint32_t vertexStride,
                                         const DynamicVBOBufferDesc* indexChunk, uint32_t indexStride, uint32_t jobSlot,
                                         const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration)
    {
        DefaultDrawBuffersWithJobFence(vertexChunk, vertexStride, indexChunk, indexStride, jobSlot, ranges, rangeCount,
                                       declaration);
    }
    // Main thread: maps each job's buffers, fills the start of its data with the write pointers
    // and schedules it on the job system, in the job's slot (GeometryJobTasks.h).
    virtual void ScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count)
    {
        DefaultScheduleGeometryJobs(function, jobs, count);
    }
    // Main thread: one group of jobs in the slot that writes into the dynamic buffer's chunks
    // (either may be null), each job at its own offset; the combine function runs after the
    // group, then notify hears its fence. Returns 0.
    virtual uint32_t ScheduleDynamicVBOGeometryJobs(uint32_t jobSlot, JobForEachFunc* function, JobFunc* combine,
                                                    GeometryJobFenceCallback* notify, DynamicVBOGeometryJobSet* set,
                                                    int count, const DynamicVBOBufferDesc* vertexChunk,
                                                    const DynamicVBOBufferDesc* indexChunk)
    {
        return DefaultScheduleDynamicVBOGeometryJobs(jobSlot, function, combine, notify, set, count, vertexChunk,
                                                     indexChunk);
    }
    // Ends the geometry job in the slot unless it is -1, then sets it to -1.
    virtual void EndGeometryJob(uint32_t& jobSlot) { DefaultEndGeometryJob(jobSlot); }
    // Waits for every job fence queued on the device and empties the queue.
    virtual void SyncPendingJobFences() { DefaultSyncPendingJobFences(); }
    virtual void EndGeometryJobs(int count) { DefaultEndGeometryJobs(count); }
    // Dynamic batching (DeviceDynamicBatch.h): a batch of at most vertexCount vertices and
    // indexCount indices drawn with the vertex declaration channelInfo; each mesh is moved into
    // world space as it is added (its vertex and index memory is read by the device's thread, so
    // the caller keeps it until the batch has been drawn); the end draws the batch with the
    // identity world matrix of transformType.
    virtual void BeginDynamicBatching(uint32_t shaderChannels, uint32_t channelsInDynamicVBO, uint32_t stride,
                                      const void* channelInfo, uint32_t vertexCount, uint32_t indexCount,
                                      GfxPrimitiveType topology)
    {
        DefaultBeginDynamicBatching(shaderChannels, channelsInDynamicVBO, stride, channelInfo, vertexCount, indexCount,
                                    topology);
    }
    virtual void DynamicBatchMesh(const Matrix4x4f& world, const uint8_t* vertices, uint32_t firstVertex,
                                  uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                  uint64_t layoutWord, uint32_t flags, uint32_t color)
    {
        DefaultDynamicBatchMesh(world, vertices, firstVertex, vertexCount, indices, indexCount, layoutWord, flags,
                                color);
    }
    virtual void EndDynamicBatching(uint32_t transformType) { DefaultEndDynamicBatching(transformType); }
    // One more batched draw in the frame statistics.
    virtual void AddBatchingStats() { ++m_Stats.draws.batchedDrawCalls; }
    // Drops one reference of mesh data that jobs read; the last one frees it (records handed
    // here are made with TEVRA_NEW under kMemGfxDevice).
    virtual void ReleaseSharedGeometryData(const SharedMeshData* data) { DefaultReleaseSharedGeometryData(data); }
    // Drops one reference of a shared sheet; the last one destroys it.
    virtual void ReleaseSharedPropertySheet(const ShaderPropertySheet* sheet)
    {
        DefaultReleaseSharedPropertySheet(sheet);
    }
    // Drops one reference of a callback record; the last one calls its callback with (a, b, c)
    // and frees it (SharedCallbackData.h).
    virtual void ReleaseSharedCallbackData(SharedCallbackData* data, void* a, void* b, void* c)
    {
        DefaultReleaseSharedCallbackData(data, a, b, c);
    }
    // Drops one reference of a texture's CPU pixels after the commands before it (the uploads
    // that read them); the last one frees them.
    virtual void ReleaseSharedTextureData(const SharedTextureData* data) { DefaultReleaseSharedTextureData(data); }
    // Platform contexts, for a device that records work on contexts of its own; none here has.
    virtual void* CreatePlatformContext() { return nullptr; }
    virtual void SetPlatformContext(void* /*context*/) {}
    // CreatePlatformContext, then SetPlatformContext with it; returns it.
    virtual void* CreateAndSetPlatformContext()
    {
        void* context = CreatePlatformContext();
        SetPlatformContext(context);
        return context;
    }
    virtual void ReleasePlatformContext(void* /*context*/) {}
    virtual void SetPlatformContextData(void* /*context*/, void* /*data*/) {}
    virtual void ExecutePlatformContexts(void* const* /*contexts*/, int /*count*/, uint64_t /*value1*/,
                                         uint64_t /*value2*/, uint32_t /*value3*/, uint32_t /*value4*/,
                                         uint64_t /*value5*/, uint32_t /*value6*/)
    {
    }

    // Skinning and blend shapes on the GPU (GpuSkinning.h), run by the built-in compute shaders.
    // Skins vertexCount vertices into destination; bonesPerVertex 1, 2, 4 or 255 (variable);
    // channels: positions, optionally normals and tangents (other masks do nothing).
    virtual void SkinOnGPU(const GpuSkinningSources& sources, void* /*unused*/, GfxBuffer* bones,
                           GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channels)
    {
        DefaultSkinOnGPU(sources, bones, destination, vertexCount, bonesPerVertex, channels);
    }
    // Adds weight times one blend shape's deltas to vertices [firstVertex, firstVertex + count).
    virtual void ApplyBlendShape(GfxBuffer* vertices, GfxBuffer* blendShapeVertices, int firstVertex, int vertexCount,
                                 uint32_t channels, float weight)
    {
        DefaultApplyBlendShape(vertices, blendShapeVertices, firstVertex, vertexCount, channels, weight);
    }
    // Waits for the pose's job, uploads its matrices into bones and drops one pose reference.
    virtual void UpdateSkinBonePoses(GfxBuffer* bones, SkinPoseData* pose) { DefaultUpdateSkinBonePoses(bones, pose); }

    // Render surfaces and targets.
    // CreateRenderColorSurface keeping the whole mip chain.
    virtual RenderSurfaceBase* CreateRenderColorSurfaceDefault(TextureID id, int width, int height, int samples,
                                                               int depth, int dimension, GraphicsFormat format,
                                                               uint32_t flags)
    {
        return CreateRenderColorSurface(id, width, height, samples, depth, -1, dimension, format, flags);
    }
    // A colour surface for the texture; mipLimit -1 keeps the whole chain. A failed native
    // creation leaves the record with kSurfaceCreateFailed.
    virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID id, int width, int height, int samples, int depth,
                                                        int mipLimit, int dimension, GraphicsFormat format,
                                                        uint32_t flags)
    {
        return DefaultCreateRenderColorSurface(id, width, height, samples, depth, mipLimit, dimension, format, flags);
    }
    virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID id, int width, int height, int samples, int depth,
                                                        int dimension, int depthFormat, uint32_t flags)
    {
        return DefaultCreateRenderDepthSurface(id, width, height, samples, depth, dimension, depthFormat, flags);
    }
    // Destroys the surface and sets the pointer to null; back-buffer proxies stay.
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface) { DefaultDestroyRenderSurface(surface); }
    // The format the device uses for a depth buffer format (1: 16 bits, 2: the larger), or None.
    virtual GraphicsFormat GetDepthBufferGraphicsFormat(uint32_t depthFormat) const
    {
        return DefaultGetDepthBufferGraphicsFormat(depthFormat);
    }
    virtual void ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) = 0;
    virtual void ResolveDepthSurface(RenderSurfaceBase* /*src*/, RenderSurfaceBase* /*dst*/) {}
    // The surface's contents need not be kept (a tile-based device skips storing them).
    virtual void DiscardContents(RenderSurfaceBase*& surface) = 0;
    // Nothing pending to load into the bound surfaces, or into one surface (a threaded client
    // tracks it; a direct device has nothing to reset).
    virtual void ResetActiveTargetsLoadState() {}
    virtual void ResetSurfaceLoadState(RenderSurfaceBase* /*surface*/) {}
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    // Fills colors[0, count) and depth; returns the count.
    virtual int GetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase** depth) const
    {
        return DefaultGetActiveRenderTargets(colors, depth);
    }
    // The size of colour target 0 (0 without one).
    virtual int GetActiveRenderTargetWidth() const { return DefaultGetActiveRenderTargetSize(true); }
    virtual int GetActiveRenderTargetHeight() const { return DefaultGetActiveRenderTargetSize(false); }
    // Whether colour target 0 is the back buffer.
    virtual bool IsRenderingToBackBuffer() const { return DefaultIsRenderingToBackBuffer(); }
    // The device's records of the back buffer (null until set): copies of the back end's
    // surfaces marked as back buffer, which DestroyRenderSurface leaves alone.
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        DefaultSetBackBufferColorDepthSurface(color, depth);
    }
    // The surface a back-buffer proxy stands for: the one last handed to
    // SetBackBufferColorDepthSurface for that proxy (until it is destroyed). Any other surface,
    // or a proxy whose surface is unknown, stands for itself.
    RenderSurfaceBase* GetBackBufferProxySource(RenderSurfaceBase* surface);
    virtual void SetFrameTimingInfo(const FrameTimingInfo& /*info*/) {}
    // The size of the device's surface record (RenderSurfaceBase and the back end's fields).
    virtual uint32_t GetRenderSurfaceRecordSize(bool colorSurface) const = 0;
    // A zeroed record of that size with one sample; freed with DeallocRenderSurface.
    virtual RenderSurfaceBase* AllocRenderSurface(bool colorSurface) { return DefaultAllocRenderSurface(colorSurface); }
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface) { DefaultDeallocRenderSurface(surface); }
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) = 0;
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) = 0;
    // Per-surface switches of a pooled render texture's surfaces (false when it goes back to the
    // pool), their textures' sampler settings, and usage flags of multisampled surfaces (4 or 0).
    virtual void SetRenderSurfaceColorOption(RenderSurfaceBase* /*surface*/, bool /*enable*/) {}
    virtual void SetRenderSurfaceDepthOption(RenderSurfaceBase* /*surface*/, bool /*enable*/) {}
    virtual void SetRenderSurfaceSampler(RenderSurfaceBase* /*surface*/, int /*filter*/, int /*anisotropy*/,
                                         bool /*wrap*/, float /*mipBias*/)
    {
    }
    virtual void SetRenderDepthSurfaceSampler(RenderSurfaceBase* /*surface*/, bool /*compare*/, int /*filter*/,
                                              int /*anisotropy*/, bool /*wrap*/, float /*mipBias*/)
    {
    }
    virtual void SetSurfaceScale(RenderSurfaceBase* /*surface*/, float /*widthScale*/, float /*heightScale*/) {}
    // How the device renders into the surface (a back end's bits; nothing by default).
    virtual void SetRenderSurfaceFlags(RenderSurfaceBase* /*surface*/, uint32_t /*flags*/) {}
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* dst, const RenderSurfaceBase* src)
    {
        DefaultCopyRenderSurfaceDesc(dst, src);
    }
    virtual void AliasRenderSurfacePlatform(RenderSurfaceBase* /*surface*/, TextureID /*id*/) {}
    virtual void SetRenderSurfaceUsage(RenderSurfaceBase* /*surface*/, uint32_t /*flags*/) {}

    // Textures.
    // An ID from the process-wide texture ID allocator (TextureIdAllocator.h); any thread.
    virtual TextureID AllocTextureID() { return DefaultAllocTextureID(); }
    // Gives a multisampled surface without a texture an ID of its own where a back end needs one.
    virtual void CreateRenderSurfaceTextureID(RenderSurfaceBase* /*surface*/) {}
    // Returns an ID to the allocator; 0 is ignored. Any thread.
    virtual void FreeTextureID(TextureID id) { DefaultFreeTextureID(id); }
    // Stores the native texture under id in the texture ID map; kind tells a back end how to
    // wrap it.
    virtual void RegisterNativeTexture(TextureID id, void* nativeTexture, int kind)
    {
        DefaultRegisterNativeTexture(id, nativeTexture, kind);
    }
    virtual void UnregisterNativeTexture(TextureID id) { DefaultUnregisterNativeTexture(id); }
    // After an asynchronous upload into src: dst names the new texture, the old one under dst is
    // deleted and src is free.
    virtual void ReplaceTexture(void* /*context*/, TextureID dst, TextureID src) { DefaultReplaceTexture(dst, src); }
    // Asynchronous texture uploads, for a device that uploads on a queue of its own. The texture
    // code asks AsyncUploadBegin when it uploads a 2D texture and keeps the answer; a device
    // without such uploads says no and hands out no upload or staging buffer.
    virtual bool AsyncUploadBegin(TextureID /*id*/, int /*dimension*/, int /*width*/, int /*height*/, int /*mipCount*/,
                                  void** record)
    {
        if (record != nullptr)
            *record = nullptr;
        return false;
    }
    virtual void* AsyncUploadCreate(TextureID /*id*/, GraphicsFormat /*format*/, int /*width*/, int /*height*/,
                                    int /*mipCount*/, uint32_t /*flags*/)
    {
        return nullptr;
    }
    // The staging memory of an upload into *buffer; its size in bytes.
    virtual int AsyncUploadGetBuffer(void* /*upload*/, void** buffer)
    {
        *buffer = nullptr;
        return 0;
    }
    virtual void AsyncUploadRelease(void* /*upload*/) {}
    virtual void AsyncUploadFinish(void** /*upload*/) {}
    virtual void AsyncUploadCommit(void* /*upload*/) {}
    // Creates and fills a texture (dimension 2) from its whole mip chain.
    virtual void UploadTexture2D(TextureID id, int dimension, const uint8_t* data, int dataSize, int width, int height,
                                 GraphicsFormat format, int mipCount, uint32_t flags) = 0;
    virtual void UploadTextureSubData2D(TextureID id, const uint8_t* data, int dataSize, int mip, int x, int y,
                                        int width, int height, GraphicsFormat format, uint32_t uploadFlags) = 0;
    virtual void UploadTextureCube(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                   GraphicsFormat format, int mipCount, uint32_t flags) = 0;
    virtual void UploadTexture3D(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                                 GraphicsFormat format, int mipCount, uint32_t flags) = 0;
    // Deletes the native texture and clears its entry in the texture ID map.
    virtual void DeleteTexture(TextureID id) = 0;
    // dataSize is one slice: data holds depth of them. faceDataSize is one face: data holds six per
    // cube, count cubes (TextureArrayUploadBytes.h).
    virtual void UploadTexture2DArray(TextureID /*id*/, const uint8_t* /*data*/, int /*dataSize*/, int /*width*/,
                                      int /*height*/, int /*depth*/, GraphicsFormat /*format*/, int /*mipCount*/,
                                      uint32_t /*flags*/)
    {
    }
    virtual void UploadTextureCubeArray(TextureID /*id*/, const uint8_t* /*data*/, int /*dataSize*/,
                                        int /*faceDataSize*/, int /*size*/, int /*count*/, GraphicsFormat /*format*/,
                                        int /*mipCount*/, uint32_t /*flags*/)
    {
    }
    // Builds the mip chain of the surface's texture.
    virtual void GenerateMips(RenderSurfaceBase* /*surface*/) {}
    virtual void CopyTexture(TextureID /*src*/, TextureID /*dst*/) {}
    virtual void CopyTextureRegion(TextureID /*src*/, int /*srcElement*/, int /*srcMip*/, int /*srcMipCount*/,
                                   TextureID /*dst*/, int /*dstElement*/, int /*dstMip*/)
    {
    }
    virtual void CopyTextureRect(TextureID /*src*/, int /*srcElement*/, int /*srcMip*/, int /*x*/, int /*y*/,
                                 int /*width*/, int /*height*/, TextureID /*dst*/, int /*dstElement*/, int /*dstMip*/,
                                 int /*dstX*/, int /*dstY*/)
    {
    }
    // A 2D texture for external content; the created size, width in the low and height in the
    // high 32 bits.
    virtual uint64_t CreateExternalTexture(TextureID id, int format, int flags, int width, int height)
    {
        return DefaultCreateExternalTexture(id, format, flags, width, height);
    }
    // New contents for an external texture: dataSize bytes of data (none when 0); the values
    // are the device's own.
    virtual void UpdateExternalTexture(TextureID /*id*/, uint32_t /*value1*/, uint32_t /*value2*/, uint32_t /*value3*/,
                                       const void* /*data*/, uint32_t /*dataSize*/, uint32_t /*value4*/)
    {
    }

    // Frame.
    // True when the player presents as the frame's rendering finishes, false when a later step
    // of the player loop presents it.
    virtual bool PresentsAtFrameEnd() const = 0;
    virtual void BeforeFramePresent() {}
    // Inside-frame and state-dirty set.
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // fn(this, true); a threaded client also queues it for the render thread.
    virtual void InvokeOnDeviceThread(DeviceThreadFunction fn) { fn(this, true); }
    virtual void PresentFrame() = 0;
    // -1: the default present.
    virtual void PresentFrameWithParam(int presentParam) { DefaultPresentFrameWithParam(presentParam); }
    // False while the device is lost; HandleInvalidState tries to recover it.
    virtual bool IsValidState() const { return true; }
    virtual bool HandleInvalidState() { return true; }
    virtual void FlushCommands() {}
    // Waits until the device is idle.
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual bool HasCPUFencePassed(uint32_t /*fence*/) const { return true; }
    virtual void WaitOnCPUFence(uint32_t /*fence*/) {}
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // Immediate mode (ImmediateModeData.h): normal, colour and texture coordinates apply to the
    // vertices that follow; the vertices are drawn from the dynamic buffer.
    virtual void ImmediateVertex(float x, float y, float z) { DefaultImmediateVertex(x, y, z); }
    virtual void ImmediateNormal(float x, float y, float z) { DefaultImmediateNormal(x, y, z); }
    virtual void ImmediateColor(float r, float g, float b, float a) { DefaultImmediateColor(r, g, b, a); }
    virtual void ImmediateTexCoordAll(float x, float y, float z) { DefaultImmediateTexCoordAll(x, y, z); }
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) { DefaultImmediateTexCoord(unit, x, y, z); }
    // channelMask: the vertex channels the primitive carries (0: every channel of the vertex).
    virtual void ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask)
    {
        DefaultImmediateBegin(type, channelMask);
    }
    virtual void ImmediateEnd() { DefaultImmediateEnd(); }
    // Reads a rectangle of the active target's colour into destination; false when nothing was
    // read (a device that cannot read back, a rectangle outside the target).
    virtual bool ReadPixels(void* destination, int left, int bottom, int width, int height, int destX, int destY) = 0;
    // Makes the main display's back buffer the active target and reads its rectangle (x, y from the
    // bottom left) into destination, width x height 4-byte RGBA pixels; false when nothing was read
    // (a device that cannot read the back buffer, a rectangle outside it).
    virtual bool CaptureScreenImage(int x, int y, int width, int height, uint8_t* destination)
    {
        return DefaultCaptureScreenImage(x, y, width, height, destination);
    }
    // Reads the rectangle [left, right) x [bottom, top) of the active target's colour into image
    // (row 0 of the image gets the bottom row), converting to the image's format; false when
    // nothing was read (a rectangle outside the target, an image without pixels or too small).
    virtual bool ReadbackImage(int left, int bottom, int right, int top, ImageReference& image) = 0;
    // Copies a rectangle of the active target into the colour and depth surfaces (either null).
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                       int height) = 0;
    // Applies pending state and built-in values before a draw.
    virtual void BeforeDrawCall() = 0;
    virtual void AfterDrawCall() {}
    virtual void RestoreDeviceState(const char* /*reason*/) {}

    // Statistics and profiling.
    virtual void ResetFrameStats() { m_Stats.Reset(); }
    virtual void BeginFrameStats() { m_Stats.BeginMeasure(); }
    virtual void EndFrameStats() { m_Stats.EndMeasure(); }
    virtual void SaveStats() { m_SavedStats.CopyCountersFrom(m_Stats); }
    virtual void RestoreStats() { m_Stats.CopyCountersFrom(m_SavedStats); }
    virtual void SynchronizeStats() {}
    virtual void SetDepthBias(float bias, float slopeBias) { DefaultSetDepthBias(bias, slopeBias); }
    virtual void GetDepthBias(float& bias, float& slopeBias) const { DefaultGetDepthBias(bias, slopeBias); }
    virtual void BeginProfileEvent(const ProfilerMarker* /*marker*/) {}
    virtual void EndProfileEvent(const ProfilerMarker* /*marker*/) {}
    virtual void SetTextureName(TextureID /*id*/, const char* /*name*/) {}
    virtual void SetRenderSurfaceName(RenderSurfaceBase* /*surface*/, const char* /*name*/) {}
    virtual void SetBufferName(GfxBuffer* /*buffer*/, const char* /*name*/) {}
    virtual void SetGpuProgramName(GpuProgram* /*program*/, const char* /*name*/) {}
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID /*id*/) { return nullptr; }
    virtual void* GetNativeBufferPointer(GfxBuffer* /*buffer*/) { return nullptr; }

    // Plug-in calls.
    // fn(eventId, data); dataSize bytes of data are the caller's to keep (a threaded client copies
    // them for the render thread; with 0 the pointer itself travels).
    virtual int ExecuteCallback(PluginCallback fn, int eventId, void* data, uint64_t /*dataSize*/)
    {
        return fn(eventId, data);
    }
    // ExecuteCallback with event 6.
    virtual int ExecuteCallbackWithData(PluginCallback fn, void* data)
    {
        return DefaultExecuteCallbackWithData(fn, data);
    }
    // A plug-in's update of a texture it fills itself; no device here supports it (reported).
    virtual void IssuePluginCustomTextureUpdate(PluginEventCallback callback,
                                                const PluginCustomTextureUpdateParams& parameters)
    {
        DefaultIssuePluginCustomTextureUpdate(callback, parameters);
    }
    // A plug-in's own blit of a command buffer; no device here supports it (reported).
    virtual void IssuePluginCustomBlit(void (*callback)(const PluginCustomBlitParams&),
                                       const PluginCustomBlitParams& parameters)
    {
        DefaultIssuePluginCustomBlit(callback, parameters);
    }
    // The render event of every loaded plug-in that has one, in load order, each between
    // BeginPluginEvent and EndPluginEvent; nothing without a device.
    virtual void IssuePluginEventForAllPlugins(int eventId) { DefaultIssuePluginEventForAllPlugins(eventId); }
    // The callback between BeginPluginEvent and EndPluginEvent.
    virtual void IssuePluginEventAndData(PluginEventCallback callback, int eventId)
    {
        DefaultIssuePluginEventAndData(callback, eventId);
    }
    // A process-wide counter, from any thread.
    virtual uint32_t GetNextBufferUID() { return DefaultGetNextBufferUID(); }
    virtual void OnBufferReleased() {}

    // Compute buffers.
    // Writes size bytes of data at offset into the buffer's storage.
    virtual void SetComputeBufferData(GfxBuffer* /*buffer*/, const void* /*data*/, uint32_t /*size*/,
                                      uint32_t /*offset*/)
    {
    }
    // Reads size bytes at offset of the buffer's storage into destination.
    virtual void GetComputeBufferData(GfxBuffer* /*buffer*/, void* /*destination*/, uint32_t /*size*/,
                                      uint32_t /*offset*/)
    {
    }
    virtual void SetComputeBufferCounter(GfxBuffer* /*buffer*/, uint32_t /*value*/) {}
    // Writes the source's counter at offset into the destination.
    virtual void CopyComputeBufferCount(GfxBuffer* /*src*/, GfxBuffer* /*dst*/, uint32_t /*offset*/) {}
    // The base device reports that it cannot copy buffers.
    virtual void CopyBuffer(GfxBuffer* src, GfxBuffer* dst) { DefaultCopyBuffer(src, dst); }
    // Readback: the base device cannot read back asynchronously.
    virtual GfxAsyncReadbackData* CreateAsyncReadbackData() { return DefaultCreateAsyncReadbackData(); }
    virtual void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) { DefaultDeleteAsyncReadbackData(data); }
    // Null is ignored; otherwise reported and the record marked failed.
    virtual void RequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc& request, int sourceDepth,
                                  int sourceMipCount)
    {
        DefaultRequestAsyncReadbackData(data, request, sourceDepth, sourceMipCount);
    }
    virtual void UpdateAsyncReadbackData(GfxAsyncReadbackData* /*data*/, bool /*wait*/) {}
    // Compute: random-write targets (index 0 to 7), programs, constant buffers and dispatches
    // (GfxComputeTypes.h). Operations given a null program handle do nothing.
    virtual void SetRandomWriteTargetTexture(int /*index*/, TextureID /*id*/) {}
    virtual void SetRandomWriteTargetBuffer(int /*index*/, ComputeBufferID /*buffer*/) {}
    virtual void ClearRandomWriteTargets() {}
    virtual bool HasActiveRandomWriteTarget() const { return false; }
    // A program from size bytes of code (name may be null); a null handle when it cannot be built.
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* /*code*/, uint32_t /*size*/,
                                                      const char* /*name*/)
    {
        return ComputeProgramHandle();
    }
    // Destroys the program and nulls the handle.
    virtual void DestroyComputeProgram(ComputeProgramHandle& /*program*/) {}
    // Fills the device's records of the program's uniforms, blocks and resources.
    virtual void ResolveComputeProgramResources(ComputeProgramHandle /*program*/, void* /*uniforms*/,
                                                void* /*blocks*/, void* /*resources*/, bool /*flag*/)
    {
    }
    // count (at most 16) buffers of the sizes into out.
    virtual void CreateComputeConstantBuffers(int /*count*/, const uint32_t* /*sizes*/,
                                              ComputeConstantBufferHandle* /*out*/)
    {
    }
    virtual void DestroyComputeConstantBuffers(int /*count*/, ComputeConstantBufferHandle* /*handles*/) {}
    // One uniform of the program outside its constant buffers (size bytes of data).
    virtual void SetComputeUniform(ComputeProgramHandle /*program*/, const ComputeUniformParam& /*parameter*/,
                                   uint32_t /*size*/, const void* /*data*/)
    {
    }
    // The buffers of dirtyMask's bits from data: buffer i takes sizes[i] bytes at offsets[i] and
    // is bound at bindPoints[i].
    virtual void UpdateComputeConstantBuffers(int /*count*/, ComputeConstantBufferHandle* /*handles*/,
                                              uint32_t /*dirtyMask*/, uint64_t /*dataSize*/, const uint8_t* /*data*/,
                                              const uint32_t* /*sizes*/, const uint32_t* /*offsets*/,
                                              const int* /*bindPoints*/)
    {
    }
    virtual void UpdateComputeResources(const ComputeResourceBindings& /*resources*/) {}
    virtual void SetComputeProgramActive(ComputeProgramHandle /*program*/) {}
    virtual void DispatchComputeProgram(ComputeProgramHandle /*program*/, uint32_t /*x*/, uint32_t /*y*/,
                                        uint32_t /*z*/)
    {
    }
    // The group counts from the arguments buffer at offset.
    virtual void DispatchComputeProgramIndirect(ComputeProgramHandle /*program*/, ComputeBufferID /*arguments*/,
                                                uint32_t /*offset*/)
    {
    }
    // Between a GPU fence's insert and wait, when a command buffer runs on another queue.
    virtual void ExecuteCommandBufferQueue(int /*queue*/) {}
    // Draws without vertex buffers: vertexCount vertices instanceCount times, or as the
    // arguments buffer says at offset.
    virtual void DrawNullGeometry(GfxPrimitiveType /*topology*/, int /*vertexCount*/, int /*instanceCount*/) {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType /*topology*/, ComputeBufferID /*arguments*/,
                                          uint32_t /*offset*/)
    {
    }
    // indexCount indices of the index buffer from firstIndex, instanceCount times, without
    // vertex buffers.
    virtual void DrawProceduralIndexed(GfxPrimitiveType /*topology*/, GfxBuffer* /*indexBuffer*/, int /*indexCount*/,
                                       int /*instanceCount*/, uint32_t /*firstIndex*/)
    {
    }
    virtual void DrawProceduralIndexedIndirect(GfxPrimitiveType /*topology*/, GfxBuffer* /*indexBuffer*/,
                                               ComputeBufferID /*arguments*/, uint32_t /*offset*/)
    {
    }

    // Stereo and displays.
    // The left (0) or right (1) back buffer, where each eye has its own.
    virtual void SetStereoBackBuffer(int /*eye*/) {}
    // The back buffer's contents need not be kept.
    virtual void DiscardBackBuffer(int /*value*/) {}
    // 0 none, 1 double-wide, 2 instancing, 3 multiview; nothing happens when unchanged.
    virtual void SetSinglePassStereo(int mode) { DefaultSetSinglePassStereo(mode); }
    // Two values for a VR device's render target; no device here has one to hand them to.
    virtual void SetStereoRenderTarget(uint32_t /*value1*/, uint32_t /*value2*/) {}
    virtual bool SupportsStereoProjection() const { return true; }
    virtual uint32_t GetDeviceIdentity() const { return 0; }
    virtual int IsSinglePassStereoSupported() const { return 0; }
    // Makes a display's back buffer current before that display renders.
    virtual bool SetDisplayTarget(int /*displayIndex*/) { return false; }

    // Asynchronous uploads run where the real device runs: the real device hands them to the
    // upload manager, the threaded client sends them to the render thread in stream order.
    virtual void AsyncUploadTimeSlicedUpdate(int timeSliceMs, const AsyncUploadSettings& settings)
    {
        DefaultAsyncUploadTimeSlicedUpdate(timeSliceMs, settings);
    }
    virtual void WaitOnAsyncUpload(const AsyncUploadHandle& handle, const AsyncUploadSettings& settings)
    {
        DefaultWaitOnAsyncUpload(handle, settings);
    }
    // The mesh loader's form of WaitOnAsyncUpload (a request and its version).
    void SyncAsyncUpload(AsyncUploadCommand* request, uint32_t version, const AsyncUploadSettings& settings);

    // Render-loop support.
    virtual void SaveRenderState(GfxDeviceRenderStateSnapshot& out) const { DefaultSaveRenderState(out); }
    virtual void RestoreRenderState(const GfxDeviceRenderStateSnapshot& in) { DefaultRestoreRenderState(in); }
    // Takes over the other device's render state.
    virtual void CopyRenderStateFrom(const GfxDevice& other) { DefaultCopyRenderStateFrom(other); }
    // Called on the real device when the thread that owns it changes.
    virtual void OnGfxThreadChanged(uint64_t /*threadID*/) {}
    // Render-loop jobs run on the device: waits for depends (leaving it set), then for each
    // scratch in order gives it this device, runs function with it and the shared argument and
    // releases it.
    virtual void ExecuteAsync(int count, GfxDeviceAsyncFunc function, GfxDeviceAsyncScratch** scratches,
                              const GfxDeviceAsyncArg* arg, const JobFence& depends)
    {
        DefaultExecuteAsync(count, function, scratches, arg, depends);
    }
    virtual bool IsThreadedGraphicsJobsDevice() const { return false; }
    // True when buffers made with kGfxBufferUsagePersistent stay mapped while draws read them.
    virtual bool DrawsFromMappedBuffers() const { return false; }
    // Reported as unsupported: null.
    virtual GfxDeviceClient* GetPreparedThreadedDeviceClient() { return DefaultGetPreparedThreadedDeviceClient(); }
    virtual int GetDefaultFrameSyncPoint() const { return kFrameSyncAfterScriptUpdate; }
    virtual void SetDeviceUserValue(const uint64_t* value) { m_DeviceUserValue = *value; }
    // Views: a record that stands for another surface. A direct device uses the surface itself
    // (a threaded client allocates records of its own).
    virtual RenderSurfaceBase* AllocRenderSurfaceView() { return nullptr; }
    virtual void InitRenderSurfaceView(RenderSurfaceBase*& view, RenderSurfaceBase* surface, int /*value*/)
    {
        view = surface;
    }
    virtual void ReleaseRenderSurfaceView(RenderSurfaceBase*& view) { view = nullptr; }
    // Back ends store in the fence the handle of its point in the GPU's work; the GPU work after
    // a wait waits for that point.
    virtual void InsertGPUFence(GPUFence* /*fence*/, int /*stage*/, int /*value*/) {}
    virtual void WaitOnGPUFence(GPUFence* /*fence*/, int /*stage*/) {}
    // Each registered callback with phase 0, then with phase 1, in registration order.
    virtual void InvokeRegisteredDeviceCallbacks() { DefaultInvokeRegisteredDeviceCallbacks(); }
    // Binds the targets SetRenderTargets validated.
    virtual void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) = 0;
    virtual bool HasGPUFencePassed(uint64_t /*fenceHandle*/) const { return true; }
    virtual void ReleaseGPUFence(uint64_t /*fenceHandle*/) {}

    // Render passes: the base emulates them with render targets, clears and resolves.
    virtual void BeginRenderPassImpl(const RenderPassSetup& setup) { DefaultBeginRenderPass(setup); }
    virtual void NextSubPassImpl() { DefaultNextSubPass(); }
    virtual void EndRenderPassImpl() { DefaultEndRenderPass(); }

    // Around a native plug-in's render event: the state the plug-in is handed and the state it
    // hands back.
    virtual void* SaveStateForPlugin() = 0;
    virtual void RestoreStateFromPlugin(void* state) = 0;
    // Why the device cannot run the engine; empty when it can. Real devices answer the capability
    // record's minimum-requirement check for their renderer (the text stays valid until the next
    // call). Main thread.
    virtual const char* CheckMinimumAPI() const { return ""; }
    // The size in pixels of the display the device renders to now.
    virtual int GetDisplayWidth() const = 0;
    virtual int GetDisplayHeight() const = 0;
    // Non-virtual members over the shared state.
    int GetRenderer() const { return m_Renderer; }
    // True for the threaded client that stands in front of the real device.
    bool IsThreadedClient() const { return m_IsThreadedClient; }
    MemLabelId GetMemoryLabel() const { return m_MemoryLabel; }
    bool IsInsideFrame() const { return m_Frame.insideFrame; }
    void SetInsideFrame(bool inside) { m_Frame.insideFrame = inside; }
    bool IsStateDirty() const { return m_Frame.stateDirty; }
    bool GetInvertProjectionMatrix() const { return m_Frame.invertProjection; }
    bool GetUserBackfaceMode() const { return m_Frame.userBackfaceMode; }
    int GetForceCullMode() const { return m_Frame.forceCullMode; }
    uint32_t GetStereoActiveEyes() const { return m_Frame.stereoActiveEyes; }
    int GetSinglePassStereo() const { return m_Frame.singlePassStereo; }
    // The mip level of the bound targets.
    int GetActiveMipLevel() const { return m_Frame.mipLevel; }
    int GetStencilRefBits() const { return m_StencilRefBits; }
    int GetDeviceSetting() const { return m_DeviceSetting; }
    uint64_t GetDeviceUserValue() const { return m_DeviceUserValue; }
    uint32_t GetMatrixChangeFlags() const { return m_MatrixChangeFlags; }
    void ClearMatrixChangeFlags() { m_MatrixChangeFlags = 0; }
    const BuiltinShaderValues& GetBuiltinShaderValues() const { return m_Builtins; }
    // For the owners of built-in values (time parameters, built-in textures); they set dirty.
    BuiltinShaderValues& GetBuiltinParamValues() { return m_Builtins; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetSavedFrameStats() const { return m_SavedStats; }
    int GetFrameSyncPoint() const { return m_FrameSyncPoint; }
    void SetFrameSyncPoint(int point) { m_FrameSyncPoint = point; }
    FrameTimingManager* GetFrameTimingManager() const { return m_FrameTimingManager; }
    void RegisterDeviceCallback(DeviceCallback callback) { m_DeviceCallbacks.push_back(callback); }
    // Removes every registration of the callback.
    void UnregisterDeviceCallback(DeviceCallback callback);
    // Queues a job fence for the next SyncPendingJobFences.
    void AddPendingJobFence(const JobFence& fence) { m_PendingJobFences.push_back(fence); }
    // Bytes the created render textures hold: each adds its size when its surfaces are made and
    // subtracts it when they go. Main thread.
    void AddRenderTextureBytes(int64_t bytes) { m_RenderTextureBytes += bytes; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    size_t GetPendingJobFenceCount() const { return m_PendingJobFences.size(); }
    // Render targets and passes: validated here, then handed to the device's operation.
    // Reports (and changes nothing) when a colour entry is a depth surface or the depth entry a
    // colour surface.
    void SetRenderTargets(const GfxRenderTargetSetup& setup);
    // A surface describing the same image as source under another texture ID.
    RenderSurfaceBase* CreateRenderSurfaceAlias(TextureID id, const RenderSurfaceBase& source);
    // The first fault of the setup reported; false then.
    bool ValidateRenderPassSetup(const RenderPassSetup& setup) const;
    void BeginRenderPass(const RenderPassSetup& setup);
    void NextSubPass();
    void EndRenderPass();
    // -1 outside a pass.
    int GetCurrentSubPassIndex() const { return m_CurrentSubPass; }
    // The layout's declaration through the recent cache of that number (0 mesh vertex formats,
    // 1 batch rendering, 2 sprite rendering, 3 free); main thread. Another number asks the
    // device directly (logged).
    VertexDeclaration* GetCachedVertexDeclaration(const VertexChannelsInfo& layout, int cacheIndex);
    // An ID the device takes for its own use (default textures and the like); it is freed when
    // the device is destroyed.
    TextureID CreateDeviceTextureID();
    // The device's dynamic vertex and index buffer, made on first use (any thread).
    DynamicVBO& GetDynamicVBO();
    // Upload jobs (particles): each job gets temporary memory that is uploaded into its buffer
    // when its slot ends; notify hears each job's fence.
    void ScheduleGeometryJobsWithCallback(JobFunc* function, GeometryJobFenceCallback* notify,
                                          const GeometryUploadJobInstruction* jobs, int count);
    // The shared index buffer that draws quadCount quads as triangles (4q, 4q+1, 4q+2, 4q, 4q+2,
    // 4q+3): 16-bit up to 16384 quads, else 32-bit (null when the device has no 32-bit indices).
    GfxBuffer* GetQuadIndexBuffer(int quadCount);
    // The stereo extension (eye viewports, scissors, matrices and the stereo globals images).
    const StereoSupportExt& GetStereoSupport() const { return m_Stereo; }
    StereoSupportExt& GetStereoSupport() { return m_Stereo; }
    // The index budget of one static batch run.
    static int GetMaxStaticBatchIndices() { return 0x60000; }

protected:
    // The threaded client mirrors the real device's state and copies it over.
    friend class GfxDeviceClient;
    // The stereo extension sets the device's mode and eye mask at its start.
    friend class StereoSupportExt;

    GfxDevice(int renderer, MemLabelId label);
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // The base behaviours of the operations above. They are kept out of line, in the graphics
    // layer; the operations themselves are defined in the class so that the object layer, which
    // calls the device through this header, needs nothing of the graphics layer to link.
    // What the base owns, freed as the device is destroyed.
    void ReleaseBaseState();
    void DefaultInvalidateState();
    void DefaultBeginPluginEvent();
    void DefaultEndPluginEvent();
    void DefaultSetShaderHardwareTier(int tier);
    void DefaultSetInvertProjectionMatrix(bool invert);
    void DefaultSetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType);
    void DefaultSetWorldMatrix(const Matrix4x4f& world);
    void DefaultSetViewMatrix(const Matrix4x4f& view);
    void DefaultSetProjectionMatrix(const Matrix4x4f& projection);
    void DefaultUpdateViewProjectionMatrix();
    void DefaultSetStereoActiveEyes(uint32_t eyeMask);
    void DefaultUpdateStereoViewProjection(int eye);
    void DefaultSetStereoMatrix(int eye, int matrixType, const Matrix4x4f& matrix);
    void DefaultGetStereoMatrix(int eye, int matrixType, Matrix4x4f& out) const;
    void DefaultSetStereoViewport(int eye, const Rectf& rect);
    void DefaultSetStereoScissor(const Rectf rects[kStereoEyeCount]);
    void DefaultPushStereoGlobals();
    void DefaultPopStereoGlobals();
    GfxBuffer* DefaultGetDefaultVertexBuffer(int kind, uint32_t vertexCount);
    void DefaultReleaseSharedPropertySheet(const ShaderPropertySheet* sheet);
    void DefaultReleaseSharedCallbackData(SharedCallbackData* data, void* a, void* b, void* c);
    void DefaultReleaseSharedTextureData(const SharedTextureData* data);
    void DefaultIssuePluginCustomTextureUpdate(PluginEventCallback callback,
                                               const PluginCustomTextureUpdateParams& parameters);
    void DefaultIssuePluginEventForAllPlugins(int eventId);
    void DefaultIssuePluginCustomBlit(void (*callback)(const PluginCustomBlitParams&),
                                      const PluginCustomBlitParams& parameters);
    void DefaultExecuteAsync(int count, GfxDeviceAsyncFunc function, GfxDeviceAsyncScratch** scratches,
                             const GfxDeviceAsyncArg* arg, const JobFence& depends);
    // A device that made buffers of its own (default vertex buffers, quad index buffers)
    // deletes them in its own destructor, while DeleteBuffer still reaches it.
    void ReleaseDeviceBuffers();
    const Matrix4x4f& DefaultGetWorldViewMatrix() const;
    void DefaultCalculateDeviceProjectionMatrix(Matrix4x4f& m, bool openGLDepthRange, bool invertY) const;
    void DefaultSetShaderPropertiesShared(const ShaderPropertySheet& sheet);
    GfxBuffer* DefaultCreateSizedBuffer(void*& sideRecord, uint64_t size, int target, int usage);
    void DefaultUpdateBufferRanges(GfxBuffer* buffer, uint32_t first, uint32_t count);
    void DefaultUpdateBufferSubRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int count, uint64_t begin,
                                      uint64_t end, uint32_t flags);
    void DefaultAllocateConstantBufferUpdates(void** blocks, const uint64_t* sizes, uint64_t count);
    void DefaultUpdateConstantBuffers(JobFence& fence, void** blocks, const uint64_t* keys, const uint64_t* sizes,
                                      uint64_t count);
    GpuProgram* DefaultCreateGpuProgram(int programType, const dynamic_array<uint8_t>& source,
                                        CreateGpuProgramOutput& output);
    void DefaultDestroyGpuProgram(GpuProgram* program);
    void DefaultUpdateSkinBonePoses(GfxBuffer* bones, SkinPoseData* pose);
    void DefaultSkinOnGPU(const GpuSkinningSources& sources, GfxBuffer* bones, GfxBuffer* destination, int vertexCount,
                          int bonesPerVertex, uint32_t channels);
    void DefaultApplyBlendShape(GfxBuffer* vertices, GfxBuffer* blendShapeVertices, int firstVertex, int vertexCount,
                                uint32_t channels, float weight);
    void DefaultEndGeometryJob(uint32_t& jobSlot);
    void DefaultSyncPendingJobFences();
    void DefaultEndGeometryJobs(int count);
    void DefaultScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count);
    uint32_t DefaultScheduleDynamicVBOGeometryJobs(uint32_t jobSlot, JobForEachFunc* function, JobFunc* combine,
                                                   GeometryJobFenceCallback* notify, DynamicVBOGeometryJobSet* set,
                                                   int count, const DynamicVBOBufferDesc* vertexChunk,
                                                   const DynamicVBOBufferDesc* indexChunk);
    void DefaultDrawBuffersWithJobFence(const DynamicVBOBufferDesc* vertexChunk, uint32_t vertexStride,
                                        const DynamicVBOBufferDesc* indexChunk, uint32_t indexStride, uint32_t jobSlot,
                                        const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration);
    void DefaultReleaseSharedGeometryData(const SharedMeshData* data);
    // Installs the device's own dynamic buffer (the threaded client's); the device owns it.
    void DefaultReserveSharedGeometryBuffer(int kind, uint64_t elementCount, uint32_t stride);
    void InstallDynamicVBO(DynamicVBO* vbo);
    // A device whose dynamic buffer made buffers destroys it in its own destructor, while the
    // buffers can still be deleted.
    void DestroyDynamicVBO();
    void DefaultRegisterNativeTexture(TextureID id, void* nativeTexture, int kind);
    void DefaultUnregisterNativeTexture(TextureID id);
    RenderSurfaceBase* DefaultCreateRenderColorSurface(TextureID id, int width, int height, int samples, int depth,
                                                       int mipLimit, int dimension, GraphicsFormat format,
                                                       uint32_t flags);
    RenderSurfaceBase* DefaultCreateRenderDepthSurface(TextureID id, int width, int height, int samples, int depth,
                                                       int dimension, int depthFormat, uint32_t flags);
    void DefaultDestroyRenderSurface(RenderSurfaceBase*& surface);
    GraphicsFormat DefaultGetDepthBufferGraphicsFormat(uint32_t depthFormat) const;
    void DefaultAsyncUploadTimeSlicedUpdate(int timeSliceMs, const AsyncUploadSettings& settings);
    void DefaultWaitOnAsyncUpload(const AsyncUploadHandle& handle, const AsyncUploadSettings& settings);
    RenderSurfaceBase* DefaultAllocRenderSurface(bool colorSurface);
    void DefaultDeallocRenderSurface(RenderSurfaceBase* surface);
    void DefaultCopyRenderSurfaceDesc(RenderSurfaceBase* dst, const RenderSurfaceBase* src);
    int DefaultGetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase** depth) const;
    int DefaultGetActiveRenderTargetSize(bool width) const;
    bool DefaultIsRenderingToBackBuffer() const;
    void DefaultSetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // What the back-buffer proxies stand for (null keeps that proxy's previous surface).
    void RememberBackBufferSources(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    void DefaultBeginRenderPass(const RenderPassSetup& setup);
    void DefaultNextSubPass();
    void DefaultEndRenderPass();
    TextureID DefaultAllocTextureID();
    void DefaultFreeTextureID(TextureID id);
    void DefaultReplaceTexture(TextureID dst, TextureID src);
    uint64_t DefaultCreateExternalTexture(TextureID id, int format, int flags, int width, int height);
    void DefaultPresentFrameWithParam(int presentParam);
    void DefaultSetDepthBias(float bias, float slopeBias);
    void DefaultGetDepthBias(float& bias, float& slopeBias) const;
    int DefaultExecuteCallbackWithData(PluginCallback fn, void* data);
    void DefaultIssuePluginEventAndData(PluginEventCallback callback, int eventId);
    uint32_t DefaultGetNextBufferUID();
    bool DefaultCaptureScreenImage(int x, int y, int width, int height, uint8_t* destination);
    void DefaultDrawBatch(const GfxBatchDescription& batch);
    GfxAsyncReadbackData* DefaultCreateAsyncReadbackData();
    void DefaultDeleteAsyncReadbackData(GfxAsyncReadbackData* data);
    void DefaultRequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc& request, int sourceDepth,
                                  int sourceMipCount);
    void DefaultSetSinglePassStereo(int mode);
    void DefaultSaveRenderState(GfxDeviceRenderStateSnapshot& out) const;
    void DefaultRestoreRenderState(const GfxDeviceRenderStateSnapshot& in);
    void DefaultCopyRenderStateFrom(const GfxDevice& other);
    GfxDeviceClient* DefaultGetPreparedThreadedDeviceClient();
    void DefaultInvokeRegisteredDeviceCallbacks();
    void DefaultImmediateVertex(float x, float y, float z);
    void DefaultImmediateNormal(float x, float y, float z);
    void DefaultImmediateColor(float r, float g, float b, float a);
    void DefaultImmediateTexCoordAll(float x, float y, float z);
    void DefaultImmediateTexCoord(int unit, float x, float y, float z);
    void DefaultImmediateBegin(GfxPrimitiveType type, uint32_t channelMask);
    void DefaultImmediateEnd();
    void DefaultCopyBuffer(GfxBuffer* src, GfxBuffer* dst);
    void DefaultBeginDynamicBatching(uint32_t shaderChannels, uint32_t channelsInDynamicVBO, uint32_t stride,
                                     const void* channelInfo, uint32_t vertexCount, uint32_t indexCount,
                                     GfxPrimitiveType topology);
    void DefaultDynamicBatchMesh(const Matrix4x4f& world, const uint8_t* vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint64_t layoutWord, uint32_t flags, uint32_t color);
    void DefaultEndDynamicBatching(uint32_t transformType);

    StereoSupportExt m_Stereo;
    MemLabelId m_MemoryLabel;
    BuiltinShaderValues m_Builtins;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldViewMatrix;
    mutable bool m_WorldViewDirty = false;
    GfxFrameTargetState m_Frame;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    int m_Renderer;
    int m_DeviceSetting = 0;
    int m_DeviceSetting2 = 0;
    bool m_IsThreadedClient = false;
    int m_StencilRefBits = 0;
    uint32_t m_MatrixChangeFlags = 0;
    // Back ends that measure their frames create one; the device destroys it.
    FrameTimingManager* m_FrameTimingManager = nullptr;
    dynamic_array<JobFence> m_PendingJobFences;
    int64_t m_RenderTextureBytes = 0;
    dynamic_array<DeviceCallback> m_DeviceCallbacks;
    int m_FrameSyncPoint = kFrameSyncAfterScriptUpdate;
    uint64_t m_DeviceUserValue = 0;
    RecentVertexDeclarations m_RecentVertexDeclarations[4];
    dynamic_array<TextureID> m_DeviceTextureIDs;
    // The open render pass (a copy of its setup) and the emulation's plan of each sub-pass.
    struct SubPassPlan
    {
        uint8_t colorLoad[kMaxColorRenderTargets];
        uint8_t colorStore[kMaxColorRenderTargets];
        uint8_t depthLoad;
        uint8_t depthStore;
    };
    RenderPassSetup m_RenderPass;
    dynamic_array<SubPassPlan> m_SubPassPlans{kMemGfxDevice};
    int m_CurrentSubPass = -1;
    // The back-buffer proxies, made by the first SetBackBufferColorDepthSurface.
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    // The surfaces they were last made to describe.
    RenderSurfaceBase* m_BackBufferColorSource = nullptr;
    RenderSurfaceBase* m_BackBufferDepthSource = nullptr;
    std::atomic<DynamicVBO*> m_DynamicVBO{nullptr};
    // Default vertex attributes (GetDefaultVertexBuffer) and the quad index buffers
    // (GetQuadIndexBuffer), made on first use.
    GfxBuffer* m_DefaultVertexBuffers[2] = {nullptr, nullptr};
    uint32_t m_DefaultVertexBufferCapacity[2] = {0, 0};
    GfxBuffer* m_QuadIndexBuffer16 = nullptr;
    GfxBuffer* m_QuadIndexBuffer32 = nullptr;
    uint32_t m_QuadIndexBuffer32Quads = 0;
    // The device's begin/vertex/end drawing, made by the constructor.
    ImmediateModeData* m_ImmediateMode = nullptr;
    // The device's own dynamic batch, made by the constructor.
    DeviceDynamicBatch* m_DynamicBatch = nullptr;
};

// The installed main-thread device; only when IsGfxDevice().
inline GfxDevice& GetGfxDevice()
{
    return *gfx_device_detail::g_MainGfxDevice;
}
inline GfxDevice& GetUncheckedGfxDevice()
{
    return *gfx_device_detail::g_MainGfxDevice;
}
