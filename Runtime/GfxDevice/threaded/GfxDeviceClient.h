#pragma once
// The device that stands in front of the real device when rendering is threaded. Every device
// operation called on it is either written as a command into the command ring, which the
// render-thread worker (GfxDeviceWorker) replays on the real device in order, or forwarded at
// once to the real device on the calling thread: always in the threading mode without a render
// thread, and while the calling thread holds the real device (AcquireThreadOwnership). The
// client keeps a mirror of the render state (matrices, switches, viewport, scissor, bound
// targets) so that state queries answer on the calling thread without waiting for the render
// thread, and hands out its own records for surfaces, which the worker binds to the real ones.
//
// Adding an operation: declare the override below, and in the client write
//
//   void GfxDeviceClient::SetDepthBias(float bias, float slope)
//   {
//       GfxDevice::DefaultSetDepthBias(bias, slope);        // the mirror, where there is one
//       SendOrForward(kGfxCmdSetDepthBias, &GfxDevice::SetDepthBias, bias, slope);
//   }
//
// (SubmitOrForward where the render thread should start on it at once), and in the worker's
// dispatch of its family `case kGfxCmdSetDepthBias: Replay(in, device, &GfxDevice::SetDepthBias);`.
// Arguments travel by their kind (GfxCommandArguments.h); records passed by reference are copied
// into the command. An operation whose arguments need more (client records, data blocks,
// results) gets its own writer and handler next to its family's. An operation the client does
// not override runs the base behaviour on the client itself; WithRealDevice gives one without a
// command of its own the real device for the call.
#include <cstdint>
#include <map>
#include <utility>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/threaded/ClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/ClientStateRecord.h"
#include "Runtime/GfxDevice/threaded/DisplayListContext.h"
#include "Runtime/GfxDevice/threaded/GfxCommandArguments.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Math/Rect.h"

class GfxDeviceWorker;
class GfxThreadableDevice;
class ThreadedDisplayList;
class ThreadedStreamBuffer;

class GfxDeviceClient : public GfxDevice
{
public:
    // The size of the main command ring.
    static constexpr size_t kMainRingSize = 0x800000;

    // threaded: with a render thread and a ring of ringSize bytes; without, every operation is
    // forwarded.
    GfxDeviceClient(bool threaded, size_t ringSize = kMainRingSize);
    // Quits the render thread if it runs, then destroys the worker and with it the real device.
    ~GfxDeviceClient() override;

    // Adopts the real device (owned by the worker from now on) and copies its identity.
    void SetRealDevice(GfxDevice* real);
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker& GetWorker() const { return *m_DeviceWorker; }
    // Starts the render thread (threaded clients only).
    bool StartWorkerThread();
    // Starts the render thread of a threaded client that has no real device yet; the render
    // thread creates the device for renderer (holding its context from then on), which the
    // client adopts. Null when it could not be made (the render thread has ended then).
    GfxDevice* StartWorkerThreadCreatingDevice(int renderer);
    // Ends threaded operation for good: the render thread quits and the calling thread takes
    // the real device; every operation is forwarded from then on.
    void StopWorkerThread();
    bool IsThreaded() const { return m_Threaded; }
    // Whether operations are written as commands now.
    bool IsSerializing() const { return m_Serialize; }
    // Appends a data block to the current command (by address, inline or streamed).
    void WriteBufferData(const void* data, uint64_t size, bool byAddress);
    // The stream commands go to now (null without a render thread, unless recording).
    ThreadedStreamBuffer* GetCommandQueue() const { return m_CommandQueue; }

    // Display lists. One recording at a time: while it is open every operation that would
    // forward or write to the ring is written into the recording stream instead (the drawing
    // operations that forward without a render thread excepted). EndRecording plays the
    // recording once with the given properties and hands out the list (the caller owns one
    // reference), or null and false when something recorded cannot be replayed from a list.
    virtual bool BeginRecording();
    virtual bool EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet& properties);
    bool IsRecording() const { return m_RecordingDepth > 0; }
    // The programs' stages as a list's call leaves them (bit s: ShaderType s).
    void SetShaderStageActiveFlags(uint32_t flags);
    // A list's call: its command and fresh patch values written, or replayed here at once when
    // not serializing.
    void CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet& properties);

    // Lifetime and state invalidation.
    void InvalidateState() override;
    void BeginPluginEvent() override {}
    void EndPluginEvent() override {}
    int GetNativeApiLevel() const override;
    void SetShaderHardwareTier(int tier) override;
    void SetDeviceSetting(int value) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf* color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void BlendBarrier() override;
    int GetRenderJobCount(int itemCount) const override;
    int GetMinItemsPerRenderJob() const override;
    // One client state object per distinct description, kept for the client's life.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;

    // Render state.
    void SetStencilRefBits(int bits) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() const override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool invert) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }

    // Transforms.
    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    void UpdateViewProjectionMatrix() override;
    // The stereo matrices and viewports are mirrored here (queries answer from the mirror);
    // scissors, constant buffers and the matrix stack only travel.
    void UpdateStereoViewProjection(int eye) override;
    void SetStereoMatrix(int eye, int matrixType, const Matrix4x4f& matrix) override;
    void SetStereoViewport(int eye, const Rectf& rect) override;
    void SetStereoScissor(const Rectf rects[kStereoEyeCount]) override;
    void BindStereoConstantBuffers(int bufferA, int bufferB, int target, uint64_t size) override;
    void SetStereoActiveEyes(uint32_t eyeMask) override;
    void PushStereoGlobals() override;
    void PopStereoGlobals() override;
    void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool openGLDepthRange, bool invertY) const override;
    void SetBackfaceMode(bool oddNegativeScale) override;

    // Viewport and scissor.
    void SetViewport(const Rectf& rect) override;
    const Rectf& GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const Rectf& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    const Rectf& GetScissorRect() const override { return m_ScissorRect; }

    // Textures, shader properties and the programs of a pass.
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetExtraShaderBindings(ShaderType stage, int count, const uint64_t* bindings) override;
    // Submitted at once, so that the render thread starts on the texture's sampler.
    void SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings) override;
    // The sheet is flattened into the command; an empty sheet sends nothing.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& sheet) override;
    // The render thread gets a reference to the sheet, which it releases after use; an empty
    // sheet sends nothing.
    void SetShaderPropertiesShared(const ShaderPropertySheet& sheet) override;
    // The parameters of each bound stage are prepared here, on the calling thread, from the two
    // sheets and the client's built-in values, and bound on the real device with
    // SetShadersThreadable.
    void SetShadersMainThread(const ShaderSubProgram* const subPrograms[kShaderTypeCount],
                              const ShaderPropertySheet* first, const ShaderPropertySheet* second) override;
    // Answered from the stages the last SetShadersMainThread bound.
    bool IsShaderActive(ShaderType stage) const override;
    void DestroySubProgram(void* subProgramData) override;

    // Constant buffers.
    void UpdateConstantBuffer(uint64_t key, const void* data, uint64_t size) override;
    void SetConstantBufferBindings(const uint64_t* keys, const uint64_t* previousKeys, uint64_t count,
                                   int stage) override;
    void AllocateConstantBufferUpdates(void** blocks, const uint64_t* sizes, uint64_t count) override;
    void UpdateConstantBuffers(JobFence& fence, void** blocks, const uint64_t* keys, const uint64_t* sizes,
                               uint64_t count) override;
    // GPU buffers: made by the real device on the calling thread, each with the client's record
    // of its open write; their contents travel as commands. A write the real device cannot map
    // from this thread is staged in client memory and sent when it ends.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    GfxBuffer* CreateSizedBuffer(void*& sideRecord, uint64_t size, int target, int usage) override;
    void UpdateBufferRanges(GfxBuffer* buffer, uint32_t first, uint32_t count) override;
    void* BeginBufferWriteAll(GfxBuffer* buffer) override;
    void UploadBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    // Flags bit 0: the ranges and their bytes stay valid until the render thread has used them
    // (sent by address); otherwise they are gathered into the command.
    void UpdateBufferSubRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int count, uint64_t begin, uint64_t end,
                               uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetGlobalConstantBufferData(const void* block) override;
    // Applied by the real device (no command carries a sheet yet).
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override;
    // Drawing with explicit buffers and geometry jobs: decided by whether a render thread runs
    // (GfxDeviceClientGeometry.cpp); arrays are copied into the stream.
    // Reaches the real device when the client forwards synchronously; refused (logged) while the
    // render thread runs the commands, which have no batch command.
    void DrawBatch(const GfxBatchDescription& batch) override;
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override;

    // Programs and skinning.
    // Created by the real device: at once on the thread that holds it, else on the render thread
    // through the worker's program queue while the caller waits. Any thread may call it.
    GpuProgram* CreateGpuProgram(int programType, const dynamic_array<uint8_t>& source,
                                 CreateGpuProgramOutput& output) override;
    // On the render thread (a replayed callback) or without one, at once on the real device.
    void DestroyGpuProgram(GpuProgram* program) override;
    // The data is copied into the stream.
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset) override;
    void UpdateSkinBonePoses(GfxBuffer* bones, SkinPoseData* pose) override;
    // Dispatched by the real device (no commands of their own yet).
    void SkinOnGPU(const GpuSkinningSources& sources, void* unused, GfxBuffer* bones, GfxBuffer* destination,
                   int vertexCount, int bonesPerVertex, uint32_t channels) override;
    void ApplyBlendShape(GfxBuffer* vertices, GfxBuffer* blendShapeVertices, int firstVertex, int vertexCount,
                         uint32_t channels, float weight) override;

    // Geometry jobs.
    void EndGeometryJob(uint32_t& jobSlot) override;
    void EndGeometryJobs(int count) override;
    void ScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count) override;
    // Sent only when a chunk is still to be mapped (on the render thread); otherwise forwarded.
    uint32_t ScheduleDynamicVBOGeometryJobs(uint32_t jobSlot, JobForEachFunc* function, JobFunc* combine,
                                            GeometryJobFenceCallback* notify, DynamicVBOGeometryJobSet* set, int count,
                                            const DynamicVBOBufferDesc* vertexChunk,
                                            const DynamicVBOBufferDesc* indexChunk) override;
    void DrawBuffersWithJobFence(const DynamicVBOBufferDesc* vertexChunk, uint32_t vertexStride,
                                 const DynamicVBOBufferDesc* indexChunk, uint32_t indexStride, uint32_t jobSlot,
                                 const DrawBuffersRange* ranges, int rangeCount,
                                 VertexDeclaration* declaration) override;
    // The render thread drops the reference, after the jobs written before it.
    void ReleaseSharedGeometryData(const SharedMeshData* data) override;
    void ReleaseSharedPropertySheet(const ShaderPropertySheet* sheet) override;
    void ReleaseSharedCallbackData(SharedCallbackData* data, void* a, void* b, void* c) override;
    void ReleaseSharedTextureData(const SharedTextureData* data) override;
    // Made by the real device on the calling thread; the others travel as commands.
    void* CreatePlatformContext() override;
    void SetPlatformContext(void* context) override;
    void ReleasePlatformContext(void* context) override;
    void SetPlatformContextData(void* context, void* data) override;
    void ExecutePlatformContexts(void* const* contexts, int count, uint64_t value1, uint64_t value2, uint32_t value3,
                                 uint32_t value4, uint64_t value5, uint32_t value6) override;

    // Frame timing and surfaces.
    void SetFrameTimingInfo(const FrameTimingInfo& info) override;
    void SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale) override;
    void ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    void ResolveDepthSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    // Colour target 0's size, from its record (its real surface's when the record has none),
    // scaled up by the surface scale registry when the surface follows it.
    int GetActiveRenderTargetWidth() const override { return ActiveRenderTargetSize(true); }
    int GetActiveRenderTargetHeight() const override { return ActiveRenderTargetSize(false); }
    uint32_t GetRenderSurfaceRecordSize(bool colorSurface) const override;
    RenderSurfaceBase* AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* dst, const RenderSurfaceBase* src) override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID id) override;
    void SetRenderSurfaceColorOption(RenderSurfaceBase* surface, bool enable) override;
    void SetRenderSurfaceDepthOption(RenderSurfaceBase* surface, bool enable) override;
    void SetRenderSurfaceSampler(RenderSurfaceBase* surface, int filter, int anisotropy, bool wrap,
                                 float mipBias) override;
    void SetRenderDepthSurfaceSampler(RenderSurfaceBase* surface, bool compare, int filter, int anisotropy, bool wrap,
                                      float mipBias) override;
    void SetRenderSurfaceUsage(RenderSurfaceBase* surface, uint32_t flags) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    // Views are client records of their own that stand for another surface; nothing is sent.
    RenderSurfaceBase* AllocRenderSurfaceView() override;
    void InitRenderSurfaceView(RenderSurfaceBase*& view, RenderSurfaceBase* surface, int value) override;
    void ReleaseRenderSurfaceView(RenderSurfaceBase*& view) override;
    // The client's own back-buffer records, each standing for the real device's back-buffer
    // record of its kind; re-described by SetBackBufferColorDepthSurface.
    RenderSurfaceBase* GetBackBufferColorSurface() override { return m_BackBufferProxies[0]; }
    RenderSurfaceBase* GetBackBufferDepthSurface() override { return m_BackBufferProxies[1]; }
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // Load states are the client's own bookkeeping: no command.
    void ResetActiveTargetsLoadState() override;
    void ResetSurfaceLoadState(RenderSurfaceBase* surface) override;

    // Textures.
    TextureID AllocTextureID() override;
    void CreateRenderSurfaceTextureID(RenderSurfaceBase* surface) override;
    void FreeTextureID(TextureID id) override;
    void RegisterNativeTexture(TextureID id, void* nativeTexture, int kind) override;
    void UnregisterNativeTexture(TextureID id) override;
    void ReplaceTexture(void* context, TextureID dst, TextureID src) override;
    // Asynchronous uploads belong to the real device's own upload queue (no commands of their own).
    bool AsyncUploadBegin(TextureID id, int dimension, int width, int height, int mipCount, void** record) override;
    void* AsyncUploadCreate(TextureID id, GraphicsFormat format, int width, int height, int mipCount,
                            uint32_t flags) override;
    int AsyncUploadGetBuffer(void* upload, void** buffer) override;
    void AsyncUploadRelease(void* upload) override;
    void AsyncUploadFinish(void** upload) override;
    void AsyncUploadCommit(void* upload) override;
    void UploadTexture2D(TextureID id, int dimension, const uint8_t* data, int dataSize, int width, int height,
                         GraphicsFormat format, int mipCount, uint32_t flags) override;
    void UploadTextureSubData2D(TextureID id, const uint8_t* data, int dataSize, int mip, int x, int y, int width,
                                int height, GraphicsFormat format, uint32_t uploadFlags) override;
    void UploadTextureCube(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           GraphicsFormat format, int mipCount, uint32_t flags) override;
    void UploadTexture3D(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                         GraphicsFormat format, int mipCount, uint32_t flags) override;
    void DeleteTexture(TextureID id) override;
    void UploadTexture2DArray(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                              GraphicsFormat format, int mipCount, uint32_t flags) override;
    void UploadTextureCubeArray(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size, int count,
                                GraphicsFormat format, int mipCount, uint32_t flags) override;
    void GenerateMips(RenderSurfaceBase* surface) override;
    void CopyTexture(TextureID src, TextureID dst) override;
    void CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcMipCount, TextureID dst, int dstElement,
                           int dstMip) override;
    void CopyTextureRect(TextureID src, int srcElement, int srcMip, int x, int y, int width, int height, TextureID dst,
                         int dstElement, int dstMip, int dstX, int dstY) override;
    uint64_t CreateExternalTexture(TextureID id, int format, int flags, int width, int height) override;
    // The data is copied into the stream (never sent by address).
    void UpdateExternalTexture(TextureID id, uint32_t value1, uint32_t value2, uint32_t value3, const void* data,
                               uint32_t dataSize, uint32_t value4) override;

    // Frame.
    bool PresentsAtFrameEnd() const override;
    void BeforeFramePresent() override;
    void BeginFrame() override;
    void EndFrame() override;
    void InvokeOnDeviceThread(DeviceThreadFunction fn) override;
    void PresentFrame() override;
    void PresentFrameWithParam(int presentParam) override;
    bool IsValidState() const override;
    bool HandleInvalidState() override;
    void FlushCommands() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    bool HasCPUFencePassed(uint32_t fence) const override;
    void WaitOnCPUFence(uint32_t fence) override;
    // The calling thread takes the real device from the render thread (the outermost call of a
    // nested pair waits for the hand-over) and gives it back.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    // Numbers the next CPU fence after `last` (both sides; for a client whose fences have all
    // passed). Lets the numbering's wrap-around be exercised without four billion fences.
    void RestartCPUFencesAfter(uint32_t last);

    // Immediate mode.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask) override;
    void ImmediateEnd() override;
    void BeforeDrawCall() override;
    void RestoreDeviceState(const char* reason) override;
    // The destination holds the pixels when this returns.
    bool ReadPixels(void* destination, int left, int bottom, int width, int height, int destX, int destY) override;
    bool ReadbackImage(int left, int bottom, int right, int top, ImageReference& image) override;
    // Reaches the real device when the client forwards synchronously; refused (logged) while the
    // render thread runs the commands, which have no capture command.
    bool CaptureScreenImage(int x, int y, int width, int height, uint8_t* destination) override;
    // The colour surface holds contents afterwards: its load action becomes load.
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;

    // Statistics and profiling.
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void SetDepthBias(float bias, float slopeBias) override;
    void BeginProfileEvent(const ProfilerMarker* marker) override;
    void EndProfileEvent(const ProfilerMarker* marker) override;
    void SetTextureName(TextureID id, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void SetStereoRenderTarget(uint32_t value1, uint32_t value2) override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID id) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;

    // Plug-in calls.
    int ExecuteCallback(PluginCallback fn, int eventId, void* data, uint64_t dataSize) override;
    // The callback's record (32 bytes: four 8-byte fields, the second a render surface or null)
    // is copied for the render thread, which hands the callback its copy with the real surface.
    int ExecuteCallbackWithData(PluginCallback fn, void* data) override;
    void IssuePluginCustomTextureUpdate(PluginEventCallback callback,
                                        const PluginCustomTextureUpdateParams& parameters) override;
    void IssuePluginEventForAllPlugins(int eventId) override;
    void IssuePluginEventAndData(PluginEventCallback callback, int eventId) override;
    uint32_t GetNextBufferUID() override;

    // Readback: the records handed out are the client's (ThreadedAsyncReadbackData).
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    void RequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc& request, int sourceDepth,
                                  int sourceMipCount) override;
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override;
    // Compute (GfxDeviceClientCompute.cpp): program and constant-buffer handles are the client's
    // records, usable at once; the render thread fills in the real device's handles.
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset) override;
    void SetComputeBufferCounter(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* src, GfxBuffer* dst, uint32_t offset) override;
    // Decided by whether a render thread runs, like DrawBuffers (GfxDeviceClientGeometry.cpp).
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                             const uint32_t* strides, int streamCount, VertexDeclaration* declaration,
                             ComputeBufferID arguments, uint32_t argumentsOffset) override;
    void ReserveSharedGeometryBuffer(int kind, uint64_t elementCount, uint32_t stride) override;
    void BeginDynamicBatching(uint32_t shaderChannels, uint32_t channelsInDynamicVBO, uint32_t stride,
                              const void* channelInfo, uint32_t vertexCount, uint32_t indexCount,
                              GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& world, const uint8_t* vertices, uint32_t firstVertex, uint32_t vertexCount,
                          const uint16_t* indices, uint32_t indexCount, uint64_t layoutWord, uint32_t flags,
                          uint32_t color) override;
    void EndDynamicBatching(uint32_t transformType) override;
    void AddBatchingStats() override;
    void CopyBuffer(GfxBuffer* src, GfxBuffer* dst) override;
    void SetRandomWriteTargetTexture(int index, TextureID id) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() const override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, uint32_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, void* uniforms, void* blocks, void* resources,
                                        bool flag) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* out) override;
    void DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles) override;
    void UpdateComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles, uint32_t dirtyMask,
                                      uint64_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& resources) override;
    void SetComputeProgramActive(ComputeProgramHandle program) override;
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z) override;
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments,
                                        uint32_t offset) override;
    void ExecuteCommandBufferQueue(int queue) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset) override;
    void DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount,
                               uint32_t firstIndex) override;
    void DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, ComputeBufferID arguments,
                                       uint32_t offset) override;

    // Stereo and displays.
    void SetStereoBackBuffer(int eye) override;
    void DiscardBackBuffer(int value) override;
    void SetSinglePassStereo(int mode) override;
    bool SupportsStereoProjection() const override;
    uint32_t GetDeviceIdentity() const override { return m_DeviceIdentity; }
    int IsSinglePassStereoSupported() const override;
    bool SetDisplayTarget(int displayIndex) override;
    void AsyncUploadTimeSlicedUpdate(int timeSliceMs, const AsyncUploadSettings& settings) override;
    void WaitOnAsyncUpload(const AsyncUploadHandle& handle, const AsyncUploadSettings& settings) override;

    // Render-loop support.
    void RestoreRenderState(const GfxDeviceRenderStateSnapshot& in) override;
    void CopyRenderStateFrom(const GfxDevice& other) override;
    void OnGfxThreadChanged(uint64_t) override {}
    bool IsThreadedGraphicsJobsDevice() const override;
    int GetDefaultFrameSyncPoint() const override;
    void SetDeviceUserValue(const uint64_t* value) override;
    void InvokeRegisteredDeviceCallbacks() override;
    bool HasGPUFencePassed(uint64_t fenceHandle) const override;
    void ReleaseGPUFence(uint64_t fenceHandle) override;
    // The render thread holds a reference of the fence until it has made the real call.
    void InsertGPUFence(GPUFence* fence, int stage, int value) override;
    void WaitOnGPUFence(GPUFence* fence, int stage) override;

    void* SaveStateForPlugin() override;
    void RestoreStateFromPlugin(void* state) override;
    const char* CheckMinimumAPI() const override;
    int GetDisplayWidth() const override;
    int GetDisplayHeight() const override;

    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    // With native render passes (the caps' flag) the passes reach the real device as passes;
    // otherwise the base emulates them here with targets, clears and resolves.
    void BeginRenderPassImpl(const RenderPassSetup& setup) override;
    void NextSubPassImpl() override;
    void EndRenderPassImpl() override;

private:
    int ActiveRenderTargetSize(bool width) const;
    // The size of a bound record that does not describe itself, from its real record: read here
    // when this thread may touch the real device, else while the render thread is kept off it.
    int RealTargetSize(const RenderSurfaceBase* surface, bool width);
    // The real back buffer is about to be re-pointed or re-described: its size is asked again.
    void ForgetBackBufferSize() { m_BackBufferSizeKnown = false; }
    // The client's dynamic buffer writes its chunks as commands of its own.
    friend class ThreadedDynamicVBO;
    GfxCommandWriter& Out() { return m_Writer; }
    // Writes the id, then each argument by its kind; plain ending (not published).
    template <typename... Args>
    void Send(GfxCommand id, const Args&... args)
    {
        m_Writer.WriteCommand(id);
        (gfx_command_args::Write(m_Writer, args), ...);
    }
    // Forwarded to the real device when not serializing, else sent with a plain ending.
    template <typename... Params, typename... Args>
    void SendOrForward(GfxCommand id, void (GfxDevice::*op)(Params...), Args&&... args)
    {
        if (!m_Serialize)
            (m_RealDevice->*op)(std::forward<Args>(args)...);
        else
            Send(id, static_cast<gfx_command_args::Stored<Params>>(args)...);
    }
    // The same with a submitted ending.
    template <typename... Params, typename... Args>
    void SubmitOrForward(GfxCommand id, void (GfxDevice::*op)(Params...), Args&&... args)
    {
        if (!m_Serialize)
            (m_RealDevice->*op)(std::forward<Args>(args)...);
        else
        {
            Send(id, static_cast<gfx_command_args::Stored<Params>>(args)...);
            m_Writer.Submit();
        }
    }
    void Submit() { m_Writer.Submit(); }
    // A list's call written to the current stream (serialize) or replayed here.
    void ReplayDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet& properties, bool serialize);
    // Makes context 0 (the main ring) or 1 (the recording) current.
    void SelectContext(uint32_t index);
    // The open recording cannot be replayed from a list (outside a recording nothing reads it).
    void MarkRecordFailed() { m_CurrentContext->recordFailed = true; }
    // Commands that must reach the render thread now, even while a recording is open (thread
    // hand-overs, program requests, fences, results the caller waits for), go to the main ring.
    struct MainRingScope
    {
        explicit MainRingScope(GfxDeviceClient& c) : client(c), saved(c.m_CurrentContext - c.m_Contexts)
        {
            if (saved != 0)
                client.SelectContext(0);
        }
        ~MainRingScope()
        {
            if (saved != 0)
                client.SelectContext(uint32_t(saved));
        }
        GfxDeviceClient& client;
        ptrdiff_t saved;
    };
    // Whether operations would be written as commands if no recording were open: a render
    // thread runs and the calling thread does not hold the real device.
    bool SerializesOutsideRecording() const { return m_Threaded && m_ThreadOwnershipCount == 0; }
    // For an operation whose caller waits for the render thread's answer, which a recording
    // cannot give: true when it is to be forwarded. Otherwise it goes to the main ring
    // (MainRingScope), carried out now and not recorded.
    bool ForwardsSynchronous() const { return !SerializesOutsideRecording(); }
    // The drawing group: forwarded without a render thread (even while a recording is open), and
    // while the calling thread holds the real device outside a recording.
    bool DrawsForward() const { return !m_Threaded || !m_Serialize; }
    // Submits and waits until the worker has carried the command out.
    void SubmitAndWait();
    // At most one present in flight: waits for the one that asked for a signal.
    void WaitForPendingPresent();
    void ResetBackBufferLoadStates();
    // Runs fn(real device) on the calling thread: at once when not serializing, else with the
    // real device taken over from the render thread for the call (after everything written so
    // far has been carried out). For operations that have no command of their own.
    template <typename Fn>
    auto WithRealDevice(Fn&& fn)
    {
        if (!m_Serialize)
            return fn(*m_RealDevice);
        OwnershipScope scope(*this);
        return fn(*m_RealDevice);
    }
    struct OwnershipScope
    {
        explicit OwnershipScope(GfxDeviceClient& c) : client(c) { client.AcquireThreadOwnership(); }
        ~OwnershipScope() { client.ReleaseThreadOwnership(); }
        GfxDeviceClient& client;
    };
    // While set, operations that the base implementations call back into only update the
    // mirror: the base's work on the client is never sent a second time.
    struct MirrorScope
    {
        explicit MirrorScope(GfxDeviceClient& c) : client(c), saved(c.m_MirrorOnly) { client.m_MirrorOnly = true; }
        ~MirrorScope() { client.m_MirrorOnly = saved; }
        GfxDeviceClient& client;
        bool saved;
    };
    bool StatsTimerRuns() const { return m_Stats.measuring; }
    template <typename State, typename DeviceState>
    using StateCache = std::map<State, ClientStateRecord<DeviceState>, GfxStateLess<State>>;
    template <typename State, typename DeviceState>
    const DeviceState* CreateState(StateCache<State, DeviceState>& cache, const State& state, GfxCommand id,
                                   const DeviceState* (GfxDevice::*create)(const State&));
    void SetBoundLoadStates(uint32_t state, bool colors, bool depth);
    void SendSurface(GfxCommand id, RenderSurfaceBase* surface);
    void SendUpload(GfxCommand id, const void* record, uint32_t recordSize, const void* data, uint64_t size);
    GfxBuffer* WithClientRecord(GfxBuffer* buffer);
    // A per-stage list of count entries of entrySize bytes: the stage and count, then the entries.
    void SendStageList(GfxCommand id, ShaderType stage, int count, const void* entries, uint32_t entrySize);

    GfxDeviceWorker* m_DeviceWorker = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    // The real device when it can run on the render thread (null otherwise).
    GfxThreadableDevice* m_ThreadableRealDevice = nullptr;
    ThreadedStreamBuffer* m_MainRing = nullptr;
    ThreadedStreamBuffer* m_CommandQueue = nullptr;
    GfxCommandWriter m_Writer;
    bool m_Threaded;
    bool m_Serialize;
    // Open display-list recordings (0 or 1).
    uint32_t m_RecordingDepth = 0;
    // Context 0 writes the main ring, context 1 the recording stream.
    DisplayListContext m_Contexts[2];
    DisplayListContext* m_CurrentContext = &m_Contexts[0];
    int m_ThreadOwnershipCount = 0;
    uint32_t m_DeviceIdentity = 0;
    // A random-write target was set since the last clear.
    bool m_HasRandomWriteTarget = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    Rectf m_Viewport;
    Rectf m_ScissorRect;
    // -1 neither enabled nor disabled yet, 1 enabled, 0 disabled.
    int m_ScissorState = -1;
    RenderSurfaceBase* m_ActiveColorSurfaces[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepthSurface = nullptr;
    int m_ActiveColorCount = 1;
    // A present that asked the render thread for a signal has been written and not waited for.
    bool m_PresentPending = false;
    int32_t m_PresentCount = 0;
    // High-precision ticks this thread spent asleep waiting for room in the ring since the
    // statistics began, and when the current such wait began.
    uint64_t m_StalledTicks = 0;
    uint64_t m_StallStart = 0;
    // Colour, then depth.
    ClientRenderSurface* m_BackBufferProxies[2] = {};
    // The real back buffer's size as last read for the colour proxy (RealTargetSize), so that the
    // queries do not take the real device over from the render thread every time; valid until
    // the client sends an operation that re-points or re-describes the back buffer.
    int32_t m_BackBufferSize[2] = {0, 0};
    bool m_BackBufferSizeKnown = false;
    bool m_MirrorOnly = false;
    StateCache<GfxBlendState, DeviceBlendState> m_BlendStates;
    StateCache<GfxDepthState, DeviceDepthState> m_DepthStates;
    StateCache<GfxStencilState, DeviceStencilState> m_StencilStates;
    StateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
    // The last CPU fence handed out.
    uint32_t m_CurrentCPUFence = 0;
    // Prepared parameter values of one pass, reused.
    dynamic_array<uint8_t> m_PreparedValues{kMemGfxThread};
    // The thread that writes the command ring (the one that made the client).
    uint64_t m_WriterThread;
};

// A client in front of the real device, which it owns from now on; with a render thread when
// threaded, which owns the real device when this returns. Null (the real device destroyed) when
// the render thread cannot start.
GfxDeviceClient* CreateGfxDeviceClient(GfxDevice* real, bool threaded,
                                       size_t ringSize = GfxDeviceClient::kMainRingSize);
// A threaded client whose render thread creates the real device for renderer, so that the
// device and its context belong to the render thread from the start. Null (logged) when the
// device cannot be made or the thread cannot start.
GfxDeviceClient* CreateThreadedGfxDeviceClient(int renderer, size_t ringSize = GfxDeviceClient::kMainRingSize);

// Creates the device for a renderer in the current threading mode: the real device itself in the
// direct modes, else a client in front of it (with the render thread in the threaded modes,
// which creates the real device).
// Null when the real device cannot be created.
GfxDevice* CreateClientGfxDevice(int renderer);
