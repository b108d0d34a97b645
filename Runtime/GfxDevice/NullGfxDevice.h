#pragma once
// The device of renderer 4 ("Null"): implements every operation, draws nothing, so that the
// engine's graphics start-up and frames run headless. It records each call since the current
// frame began (the operation's name and a digest of its arguments), counts frames and presents,
// and keeps what was drawn (clears, immediate-mode primitives with the pass state they were drawn
// with, profile events), which is all anyone can observe of it.
//
//   if (!CreateNullGfxDevice())    // installs it as the main device, direct
//       ...
//   const NullGfxDevice::DrawRecord& quad = device.GetDraws()[0];
//   EXPECT_EQ(1u, device.CountCalls("PresentFrame"));
//   DestroyGfxDevice();
//
// It also checks what a real OpenGL ES context demands: that every call comes from the thread
// that owns the device (see GetOwnerThread).
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/NullVertexDeclarationCache.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Threads/SpinLock.h"

class NullGfxDevice : public GfxThreadableDevice
{
public:
    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
        Vector2f uv;
        ColorRGBAf color;
    };
    // One immediate-mode primitive list and the state it was drawn with.
    struct DrawRecord
    {
        DrawRecord() : vertices(kMemGfxDevice) {}

        GfxPrimitiveType type = kPrimitiveQuads;
        uint32_t channelMask = 0;
        dynamic_array<Vertex> vertices;
        Rectf viewport;
        Matrix4x4f projection;
        bool sRGBWrite = false;
    };
    struct ClearRecord
    {
        uint32_t flags;
        ColorRGBAf color;
        float depth;
        uint32_t stencil;
    };
    // One operation called on the device: its name and a digest of its arguments (equal
    // arguments give equal digests).
    struct CallRecord
    {
        const char* name;
        uint64_t digest;
    };
    // Profile events since the frame began, in order.
    struct ProfileEvent
    {
        const ProfilerMarker* marker;
        bool begin;
    };
    struct PluginState
    {
        uint64_t saves = 0;
    };

    NullGfxDevice();
    ~NullGfxDevice() override;

    // The renderer the device reports (4 unless set), so that paths the engine takes only on
    // another renderer can be recorded too. It changes nothing of what the device does.
    void SetReportedRenderer(int renderer) { m_Renderer = renderer; }

    void InvalidateState() override;
    void BeginPluginEvent() override;
    void EndPluginEvent() override;
    int GetNativeApiLevel() const override { return 0; }
    void SetShaderHardwareTier(int tier) override;
    void SetDeviceSetting(int value) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf* color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void BlendBarrier() override;
    int GetRenderJobCount(int itemCount) const override { return GfxDevice::GetRenderJobCount(itemCount); }
    int GetMinItemsPerRenderJob() const override { return GfxDevice::GetMinItemsPerRenderJob(); }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    // The state objects as last set (null before).
    const DeviceBlendState* GetBlendState() const { return m_BlendState; }
    const DeviceDepthState* GetDepthState() const { return m_DepthState; }
    const DeviceStencilState* GetStencilState() const { return m_StencilState; }
    const DeviceRasterState* GetRasterState() const { return m_RasterState; }
    // How many distinct state objects of each kind the device made.
    size_t GetStateObjectCount() const
    {
        return m_BlendStates.size() + m_DepthStates.size() + m_StencilStates.size() + m_RasterStates.size();
    }

    void SetStencilRefBits(int bits) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() const override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool invert) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType) override;
    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    void UpdateViewProjectionMatrix() override;
    void UpdateStereoViewProjection(int eye) override;
    void SetStereoMatrix(int eye, int matrixType, const Matrix4x4f& matrix) override;
    void SetStereoViewport(int eye, const Rectf& rect) override;
    void SetStereoScissor(const Rectf rects[kStereoEyeCount]) override;
    void BindStereoConstantBuffers(int bufferA, int bufferB, int target, uint64_t size) override;
    void SetStereoActiveEyes(uint32_t eyeMask) override;
    void PushStereoGlobals() override;
    void PopStereoGlobals() override;
    void SetBackfaceMode(bool oddNegativeScale) override;

    void SetViewport(const Rectf& rect) override;
    const Rectf& GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const Rectf& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    const Rectf& GetScissorRect() const override { return m_ScissorRect; }

    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetExtraShaderBindings(ShaderType stage, int count, const uint64_t* bindings) override;
    void SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings) override;
    // Recorded by the sheet's flat form.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& sheet) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& sheet) override;
    // Recorded by the programs and parameter records (the prepared values' length is the
    // back end's to read).
    void SetShadersThreadable(const GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override;
    bool IsShaderActive(ShaderType stage) const override;
    // The values outside constant buffers that the last program binding prepared for a stage, by
    // property name index: the value's floats, or null when the stage's parameters have no such
    // value (or no program was bound).
    const std::vector<float>* GetPreparedValue(ShaderType stage, int32_t nameIndex) const;
    void DestroySubProgram(void* subProgramData) override;

    void UpdateConstantBuffer(uint64_t key, const void* data, uint64_t size) override;
    void SetConstantBufferBindings(const uint64_t* keys, const uint64_t* previousKeys, uint64_t count,
                                   int stage) override;
    void AllocateConstantBufferUpdates(void** blocks, const uint64_t* sizes, uint64_t count) override;
    void UpdateConstantBuffers(JobFence& fence, void** blocks, const uint64_t* keys, const uint64_t* sizes,
                               uint64_t count) override;
    // Buffers keep their bytes in memory; they are recorded by their compute handle, numbered
    // from 1 in creation order, and writes by a digest of the bytes written.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UploadBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    // The bytes of a buffer this device made.
    static const uint8_t* GetBufferBytes(const GfxBuffer* buffer);
    void SetGlobalConstantBufferData(const void* block) override;
    GpuProgram* CreateGpuProgram(int programType, const dynamic_array<uint8_t>& source,
                                 CreateGpuProgramOutput& output) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset) override;
    void UpdateSkinBonePoses(GfxBuffer* bones, SkinPoseData* pose) override;
    void SkinOnGPU(const GpuSkinningSources& sources, void* unused, GfxBuffer* bones, GfxBuffer* destination,
                   int vertexCount, int bonesPerVertex, uint32_t channels) override;
    void ApplyBlendShape(GfxBuffer* vertices, GfxBuffer* blendShapeVertices, int firstVertex, int vertexCount,
                         uint32_t channels, float weight) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                             const uint32_t* strides, int streamCount, VertexDeclaration* declaration,
                             ComputeBufferID arguments, uint32_t argumentsOffset) override;
    void ReserveSharedGeometryBuffer(int kind, uint64_t elementCount, uint32_t stride) override;
    // Recorded, then batched and drawn by the base.
    void BeginDynamicBatching(uint32_t shaderChannels, uint32_t channelsInDynamicVBO, uint32_t stride,
                              const void* channelInfo, uint32_t vertexCount, uint32_t indexCount,
                              GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& world, const uint8_t* vertices, uint32_t firstVertex, uint32_t vertexCount,
                          const uint16_t* indices, uint32_t indexCount, uint64_t layoutWord, uint32_t flags,
                          uint32_t color) override;
    void EndDynamicBatching(uint32_t transformType) override;
    void AddBatchingStats() override;
    void EndGeometryJob(uint32_t& jobSlot) override;
    void SyncPendingJobFences() override;
    void EndGeometryJobs(int count) override;
    void ScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count) override;
    uint32_t ScheduleDynamicVBOGeometryJobs(uint32_t jobSlot, JobForEachFunc* function, JobFunc* combine,
                                            GeometryJobFenceCallback* notify, DynamicVBOGeometryJobSet* set, int count,
                                            const DynamicVBOBufferDesc* vertexChunk,
                                            const DynamicVBOBufferDesc* indexChunk) override;
    void DrawBuffersWithJobFence(const DynamicVBOBufferDesc* vertexChunk, uint32_t vertexStride,
                                 const DynamicVBOBufferDesc* indexChunk, uint32_t indexStride, uint32_t jobSlot,
                                 const DrawBuffersRange* ranges, int rangeCount,
                                 VertexDeclaration* declaration) override;
    void ReleaseSharedGeometryData(const SharedMeshData* data) override;
    void ReleaseSharedPropertySheet(const ShaderPropertySheet* sheet) override;
    void ReleaseSharedCallbackData(SharedCallbackData* data, void* a, void* b, void* c) override;
    void ReleaseSharedTextureData(const SharedTextureData* data) override;
    // Platform contexts are recorded; the device makes none (the base's null).
    void SetPlatformContext(void* context) override;
    void ReleasePlatformContext(void* context) override;
    void SetPlatformContextData(void* context, void* data) override;
    void ExecutePlatformContexts(void* const* contexts, int count, uint64_t value1, uint64_t value2, uint32_t value3,
                                 uint32_t value4, uint64_t value5, uint32_t value6) override;

    void SetFrameTimingInfo(const FrameTimingInfo& info) override;
    void SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale) override;
    RenderSurfaceBase* CreateRenderColorSurface(TextureID id, int width, int height, int samples, int depth,
                                                int mipLimit, int dimension, GraphicsFormat format,
                                                uint32_t flags) override;
    RenderSurfaceBase* CreateRenderDepthSurface(TextureID id, int width, int height, int samples, int depth,
                                                int dimension, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
    void ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    void ResolveDepthSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveTargets.depth; }
    int GetActiveRenderTargetCount() const override { return static_cast<int>(m_ActiveTargets.colorCount); }
    uint32_t GetRenderSurfaceRecordSize(bool colorSurface) const override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    bool AsyncUploadBegin(TextureID id, int dimension, int width, int height, int mipCount, void** record) override;
    void SetRenderSurfaceColorOption(RenderSurfaceBase* surface, bool enable) override;
    void SetRenderSurfaceDepthOption(RenderSurfaceBase* surface, bool enable) override;
    void SetRenderSurfaceSampler(RenderSurfaceBase* surface, int filter, int anisotropy, bool wrap,
                                 float mipBias) override;
    void SetRenderDepthSurfaceSampler(RenderSurfaceBase* surface, bool compare, int filter, int anisotropy, bool wrap,
                                      float mipBias) override;
    void SetRenderSurfaceUsage(RenderSurfaceBase* surface, uint32_t flags) override;
    void BeginRenderPassImpl(const RenderPassSetup& setup) override;
    void NextSubPassImpl() override;
    void EndRenderPassImpl() override;
    // The targets as last set, for tests.
    const GfxRenderTargetSetup& GetActiveRenderTargetSetup() const { return m_ActiveTargets; }
    // Native creation of the next surfaces fails while set (tests of the failure path).
    void SetFailSurfaceCreation(bool fail) { m_FailSurfaceCreation = fail; }
    TextureID AllocTextureID() override;
    void CreateRenderSurfaceTextureID(RenderSurfaceBase* surface) override;
    void FreeTextureID(TextureID id) override;
    void RegisterNativeTexture(TextureID id, void* nativeTexture, int kind) override;
    void UnregisterNativeTexture(TextureID id) override;
    void ReplaceTexture(void* context, TextureID dst, TextureID src) override;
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
    // Recorded with a digest of the data's bytes.
    void UpdateExternalTexture(TextureID id, uint32_t value1, uint32_t value2, uint32_t value3, const void* data,
                               uint32_t dataSize, uint32_t value4) override;

    bool PresentsAtFrameEnd() const override { return m_PresentsAtFrameEnd; }
    void BeforeFramePresent() override;
    // Empties the records of the last frame: a long headless run keeps no more than one frame.
    void BeginFrame() override;
    void EndFrame() override;
    void InvokeOnDeviceThread(DeviceThreadFunction fn) override;
    // Counts the present and hands the frame's statistics to the shell's present callback.
    void PresentFrame() override;
    void PresentFrameWithParam(int presentParam) override;
    void FlushCommands() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask) override;
    void ImmediateEnd() override;
    void BeforeDrawCall() override;
    void AfterDrawCall() override;
    void RestoreDeviceState(const char* reason) override;
    // Every pixel of the null device's targets holds the colour of the last colour clear (RGBA,
    // 8 bits a channel; transparent black before any). The rectangle is written as width x
    // height such pixels, row after row; destX and destY belong to the caller's image and are
    // only recorded. A rectangle outside the active target is refused.
    bool ReadPixels(void* destination, int left, int bottom, int width, int height, int destX, int destY) override;
    bool ReadbackImage(int left, int bottom, int right, int top, ImageReference& image) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;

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

    int ExecuteCallback(PluginCallback fn, int eventId, void* data, uint64_t dataSize) override;
    void IssuePluginCustomTextureUpdate(PluginEventCallback callback,
                                        const PluginCustomTextureUpdateParams& parameters) override;
    void IssuePluginCustomBlit(void (*callback)(const PluginCustomBlitParams&),
                               const PluginCustomBlitParams& parameters) override;
    void IssuePluginEventForAllPlugins(int eventId) override;
    void IssuePluginEventAndData(PluginEventCallback callback, int eventId) override;
    void OnBufferReleased() override;

    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    void RequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc& request, int sourceDepth,
                                  int sourceMipCount) override;
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override;
    // Compute: programs and constant buffers are numbered from 1 in creation order (their
    // handles hold the number); reads and copies use the bytes of buffers this device made.
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset) override;
    void SetComputeBufferCounter(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* src, GfxBuffer* dst, uint32_t offset) override;
    void CopyBuffer(GfxBuffer* src, GfxBuffer* dst) override;
    void SetRandomWriteTargetTexture(int index, TextureID id) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() const override { return m_HasRandomWriteTarget; }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, uint32_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, void* uniforms, void* blocks, void* resources,
                                        bool flag) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* out) override;
    void DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles) override;
    void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& parameter, uint32_t size,
                           const void* data) override;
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

    void SetStereoBackBuffer(int eye) override;
    void DiscardBackBuffer(int value) override;
    void SetSinglePassStereo(int mode) override;
    bool SetDisplayTarget(int displayIndex) override;

    void RestoreRenderState(const GfxDeviceRenderStateSnapshot& in) override;
    void OnGfxThreadChanged(uint64_t threadID) override;
    void ExecuteAsync(int count, GfxDeviceAsyncFunc function, GfxDeviceAsyncScratch** scratches,
                      const GfxDeviceAsyncArg* arg, const JobFence& depends) override;
    void SetDeviceUserValue(const uint64_t* value) override;
    void InvokeRegisteredDeviceCallbacks() override;
    void ReleaseGPUFence(uint64_t fenceHandle) override;
    // Fences are numbered from 1 in the order they are inserted, and have passed at once.
    void InsertGPUFence(GPUFence* fence, int stage, int value) override;
    void WaitOnGPUFence(GPUFence* fence, int stage) override;

    // Kept apart from the call records, which a frame's start empties: how often, and the last
    // argument, for tests of the client's creation and its render thread's start.
    void OnCreatedForClient(bool onRenderThread) override;
    int GetCreatedForClientCount(bool onRenderThread) const { return m_CreatedForClient[onRenderThread ? 1 : 0]; }
    // The state a plug-in is handed is the device's own pluginState record; a plug-in that hands
    // back something else is recorded as such.
    void* SaveStateForPlugin() override;
    void RestoreStateFromPlugin(void* state) override;
    // The reason a test set, else the base's answer.
    const char* CheckMinimumAPI() const override
    {
        return m_UnsupportedReason[0] != '\0' ? m_UnsupportedReason : GfxThreadableDevice::CheckMinimumAPI();
    }
    int GetDisplayWidth() const override { return m_DisplayWidth; }
    int GetDisplayHeight() const override { return m_DisplayHeight; }

    // Makes the device report itself below the engine's minimum, for why (a literal); "" again
    // makes it supported.
    void SetUnsupportedReason(const char* why) { m_UnsupportedReason = why != nullptr ? why : ""; }
    // 1 (present as rendering finishes) until set; 0 leaves the present to a later step.
    void SetPresentMode(int mode) { m_PresentsAtFrameEnd = mode == 1; }
    // The headless display's size in pixels (1024 x 768 until set).
    void SetDisplaySize(int width, int height);

    const PluginState* GetPluginState() const { return &m_PluginState; }
    const dynamic_array<void*>& GetRestoredPluginStates() const { return m_RestoredPluginStates; }
    // The colour and texture coordinate the next immediate-mode vertex takes.
    const ColorRGBAf& GetImmediateColor() const { return m_Current.color; }
    const Vector2f& GetImmediateTexCoord() const { return m_Current.uv; }
    const FrameTimingInfo& GetFrameTimingInfo() const { return m_FrameTimingInfo; }

    // The thread that owns the device: the one that made it, then whichever took it with
    // AcquireThreadOwnership; none (0) from a ReleaseThreadOwnership to the next acquisition.
    // Every operation it records must come from that thread, apart from those any thread may
    // call (FindAnyThreadOperation); any other call is logged as an error and
    // counted, so that a call a real context could not take shows here first.
    uint64_t GetOwnerThread() const { return m_OwnerThread.load(std::memory_order_acquire); }
    // Calls from a thread that did not own the device, counted over every null device of the
    // process since the last take (a test listener takes it before and after each test; a test
    // that makes such calls on purpose takes them itself).
    static uint64_t TakeThreadViolationCount();
    // The operations any thread may call, each with the reason (one table in
    // NullGfxDevice.cpp); null for an operation only the owner may call.
    struct AnyThreadOperation
    {
        const char* name;
        const char* reason;
    };
    static const AnyThreadOperation* FindAnyThreadOperation(const char* name);

    uint64_t GetFrameCount() const { return m_FrameCount; }
    uint64_t GetPresentCount() const { return m_PresentCount; }
    uint64_t GetFrameStatsResetCount() const { return m_FrameStatsResets; }
    // What was called and drawn since the last frame began.
    const dynamic_array<CallRecord>& GetCalls() const { return m_Calls; }
    size_t CountCalls(const char* name) const;
    const dynamic_array<DrawRecord>& GetDraws() const { return m_Draws; }
    const dynamic_array<ClearRecord>& GetClears() const { return m_Clears; }
    const dynamic_array<ProfileEvent>& GetProfileEvents() const { return m_ProfileEvents; }
    const NullVertexDeclarationCache& GetVertexDeclarationCache() const { return m_VertexDeclarations; }

protected:
    // Around work that a device does for any thread by contract (the thread-safe buffer writes):
    // the operations called on this thread meanwhile are not checked against the owner.
    class AnyThreadScope
    {
    public:
        AnyThreadScope();
        ~AnyThreadScope();
        AnyThreadScope(const AnyThreadScope&) = delete;
        AnyThreadScope& operator=(const AnyThreadScope&) = delete;
    };

private:
    template <typename... Args>
    void Record(const char* name, const Args&... args);
    void CheckCallingThread(const char* operation) const;
    // UpdateBuffer and UploadBuffer: the whole contents from data (none when null).
    void ReplaceBufferContents(const char* operation, GfxBuffer* buffer, const void* data, uint32_t flags);

    std::atomic<uint64_t> m_OwnerThread;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_BackfaceMode = false;
    bool m_ScissorEnabled = false;
    bool m_InPrimitive = false;
    bool m_HasRandomWriteTarget = false;
    uint64_t m_ComputePrograms = 0;
    uint64_t m_ComputeConstantBuffers = 0;
    bool m_PresentsAtFrameEnd = true;
    std::atomic<int> m_CreatedForClient[2] = {0, 0};
    uint8_t m_HeldColor[4] = {};
    uint64_t m_FrameCount = 0;
    uint64_t m_PresentCount = 0;
    uint64_t m_FrameStatsResets = 0;
    const char* m_UnsupportedReason = "";
    int m_DisplayWidth = 1024;
    int m_DisplayHeight = 768;
    Rectf m_Viewport;
    Rectf m_ScissorRect;
    FrameTimingInfo m_FrameTimingInfo;
    std::atomic<uint32_t> m_BufferCount{0};
    // Bit s: a program of ShaderType s is bound.
    uint32_t m_ActiveShaderStages = 0;
    std::map<int32_t, std::vector<float>> m_PreparedValues[kShaderTypeCount];
    uint32_t m_GPUFenceCount = 0;
    Vertex m_Current;
    DrawRecord m_Primitive;
    dynamic_array<CallRecord> m_Calls;
    // The operations that any thread may call (texture IDs) record beside the device's thread.
    SpinLock m_CallsLock;
    dynamic_array<DrawRecord> m_Draws;
    dynamic_array<ClearRecord> m_Clears;
    dynamic_array<ProfileEvent> m_ProfileEvents;
    PluginState m_PluginState;
    dynamic_array<void*> m_RestoredPluginStates{kMemGfxDevice};
    NullVertexDeclarationCache m_VertexDeclarations;
    std::map<GfxBlendState, DeviceBlendState, GfxStateLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthState, GfxStateLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilState, GfxStateLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState, GfxStateLess<GfxRasterState>> m_RasterStates;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    GfxRenderTargetSetup m_ActiveTargets;
    bool m_FailSurfaceCreation = false;
};

struct GraphicsCaps;
// The null device's capabilities: those of an OpenGL ES 3.2 class device without extended-range
// colour (NullGfxDeviceCaps.cpp lists them). Creating the device fills the global record.
void FillNullGfxDeviceCaps(GraphicsCaps& caps);

// Creates the null device in the direct threading mode and installs it as the main device (the
// start-up of tests and tools that draw nothing). False (logged) when a device is already
// installed.
bool CreateNullGfxDevice();
