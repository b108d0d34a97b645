#pragma once
// The graphics device that draws through Metal (renderer 16). GfxDeviceMetalBase holds the
// command context and the state that does not depend on the drawable; GfxDeviceMetal adds the
// long-lived members (state caches, vertex declarations, buffers, frame timing) and the frame:
// BeginFrame, PresentFrame and submission with at most four frames in flight. Only
// GfxDeviceMetal is ever made, by CreateGfxDeviceMetal, on the thread that will own it. Render
// state setters only record; the render encoder is opened lazily (BeforeDrawCall) and ended by
// whatever needs another encoder, a target change or the present.
#include <cstdint>
#include <map>
#include <set>
#include <vector>
#include "Runtime/GfxDevice/metal/ClearShaderMetal.h"
#include "Runtime/GfxDevice/metal/ComputePipelineCacheMetal.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/extensions/SinglePassStereoImpl.h"
#include "Runtime/GfxDevice/metal/MetalAttachmentFormats.h"
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Math/Rect.h"

class DepthStencilStateCacheMetal;
class FrameTimingManagerMetal;
class MTLDepthStencilState;
class MTLRenderPassDescriptor;
class MTLRenderPipelineState;
struct DepthStencilKeyMetal;
class MemoryPool;
class MetalScratchBuffer;
class MetalHeapAllocator;
class TexturesMetal;
class BufferMetal;
struct MetalScratchChunk;
class MTLDevice;
class MTLBuffer;
class MTLComputePipelineState;
class MTLFunction;
struct TextureCopyEndpoints;

// One texture copy: source and destination element, mip and origin, how many slices and mips,
// and the size at the first mip.
struct TextureCopyParamsMetal
{
    uint32_t srcElement = 0;
    int srcMip = 0;
    uint64_t srcX = 0, srcY = 0, srcZ = 0;
    uint32_t dstElement = 0;
    int dstMip = 0;
    uint64_t dstX = 0, dstY = 0, dstZ = 0;
    uint32_t sliceCount = 0;
    int mipCount = 0;
    uint64_t width = 0, height = 0, depth = 1;
};
class MTLTexture;
class FinalBlitMetal;
class VertexDeclarationCacheMetal;
struct GfxDeviceStateCaches;

class GfxDeviceMetalBase : public GfxThreadableDevice, public ISinglePassStereoImpl
{
public:
    explicit GfxDeviceMetalBase(MemLabelId label);
    ~GfxDeviceMetalBase() override;

    MetalCommandContext& GetCommandContext() { return m_Context; }
    MTLDevice* GetMTLDevice() const { return m_MTLDevice; }
    // The running iOS version (major x 10000 + minor x 100 + patch).
    int GetOSVersion() const;
    // The per-frame resource update of frame submission (scratch buffers, heaps, bindings).
    virtual void UpdatePerFrameResources() {}
    // A render encoder began with the pass; the next draw sets the pipeline state of its
    // attachments and the current programs.
    virtual void OnRenderEncoderBegun(const MTLRenderPassDescriptor* /*pass*/) {}
    // Sets the pipeline state of the draw on the render encoder; false when there is none (the
    // draw is skipped). Without a declaration the programs' own vertex inputs are used.
    virtual bool ApplyPipelineState(const VertexDeclaration* /*declaration*/, const uint32_t* /*strides*/,
                                    int /*streamCount*/)
    {
        return false;
    }
    // Sends the depth-stencil and raster state that changed since the last draw that had a
    // pipeline state.
    virtual void ApplyRenderState(MTLRenderCommandEncoder* /*encoder*/) {}
    // Writes {value, max(count, 1)} into the programs' draw-call info buffer (when they have one)
    // and binds the built-in per-draw buffers.
    void WriteDrawCallInfo(uint32_t value, uint32_t count);

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf* color, float depth, uint32_t stencil) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() const override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool invert) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wireframe) override
    {
        m_RasterDirty |= wireframe != m_Wireframe;
        m_Wireframe = wireframe;
    }
    bool GetWireframe() const override { return m_Wireframe; }
    void SetBackfaceMode(bool oddNegativeScale) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetDepthBias(float bias, float slopeBias) override;
    void SetViewport(const Rectf& rect) override;
    const Rectf& GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const Rectf& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    const Rectf& GetScissorRect() const override { return m_Scissor; }
    // Binds the textures and samplers of a stage (sent at the next draw).
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings) override;
    // The sheet's values, textures and buffers for the current vertex and fragment programs.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& sheet) override;
    // Whether the last applied pass made a program current for the stage.
    // Each buffer under an old key takes the size of its new key (upper 32 bits).
    void UpdateConstantBufferKeys(const uint64_t* oldKeys, const uint64_t* newKeys, int count) override;
    // Render flags of the surface; rendering at one sample (kMetalSurfaceRenderSingleSample) is
    // refused while the surface's texture is attached and the GPU cannot store and resolve at once.
    void SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags) override;
    // Hull and domain stages are active with a vertex program that has a patch type.
    bool IsShaderActive(ShaderType type) const override;
    // Deletes the program and clears every stage (and its parameters) that held it.
    void DestroyGpuProgram(GpuProgram* program) override;
    void DestroySubProgram(void*) override {}
    // The source's resolved (or only) texture into the destination: taken over when the source
    // is memoryless, else blitted after the pass ends; the destination is cleared first when
    // its contents were lost.
    void ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    // The current depth surface's texture blitted into the destination's.
    void ResolveDepthSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    // Clears a surface whose contents a resize lost, in a pass of its own.
    void ClearLostContents(RenderSurfaceBase* surface);
    // Labels of the textures (" MSAA" on multisampled ones, "%s resolved" on resolve textures).
    void SetTextureName(TextureID id, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    // Colour attachments that are the surface (and the depth attachment) keep nothing at the end.
    void DiscardContents(RenderSurfaceBase*& surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveTargets.depth; }
    // The back-buffer proxies take the given surfaces, and the open pass ends: the back buffer is
    // the pending target.
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    int GetActiveRenderTargetCount() const override { return static_cast<int>(m_ActiveTargets.colorCount); }
    uint32_t GetRenderSurfaceRecordSize(bool colorSurface) const override;
    // False when no main texture could be made.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID id) override;
    // Dynamic resolution: re-creates the surface's textures at the scaled size.
    void SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale) override;
    void UploadTexture2D(TextureID id, int dimension, const uint8_t* data, int dataSize, int width, int height,
                         GraphicsFormat format, int mipCount, uint32_t flags) override;
    void UploadTextureSubData2D(TextureID id, const uint8_t* data, int dataSize, int mip, int x, int y, int width,
                                int height, GraphicsFormat format, uint32_t uploadFlags) override;
    void UploadTextureCube(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           GraphicsFormat format, int mipCount, uint32_t flags) override;
    void UploadTexture3D(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                         GraphicsFormat format, int mipCount, uint32_t flags) override;
    void UploadTexture2DArray(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                              GraphicsFormat format, int mipCount, uint32_t flags) override;
    void DeleteTexture(TextureID id) override;
    // After an upload into src: dst names src's texture, dst's former texture is deleted and src is
    // free (the device's record of its entries follows the exchange).
    void ReplaceTexture(void* context, TextureID dst, TextureID src) override;
    // Asynchronous uploads of 2D textures: the texture is made at creation (any thread), its
    // staging memory filled by the caller, its levels written at commit and its entry stored
    // at finish (the device thread). Other dimensions answer false.
    bool AsyncUploadBegin(TextureID id, int dimension, int width, int height, int mipCount, void** record) override;
    void* AsyncUploadCreate(TextureID id, GraphicsFormat format, int width, int height, int mipCount,
                            uint32_t flags) override;
    int AsyncUploadGetBuffer(void* upload, void** buffer) override;
    void AsyncUploadRelease(void* upload) override;
    void AsyncUploadFinish(void** upload) override;
    void AsyncUploadCommit(void* upload) override;
    void RegisterNativeTexture(TextureID id, void* nativeTexture, int kind) override;
    void UnregisterNativeTexture(TextureID id) override;
    // The MTLTexture of the ID (marked handed out: re-creations of the same shape are copied into it).
    void* GetNativeTexturePointer(TextureID id) override;
    // A plug-in fills a texture: the record's first field picks the version (0 first, events 7 and
    // 8; 1 second, events 9 and 10), its texture field holds the texture ID. The callback (taking
    // the event and the record) gets the texture's format, width, height and bits per pixel with a
    // null data pointer; the data it leaves there replace level 0, then it gets the end event.
    void IssuePluginCustomTextureUpdate(PluginEventCallback callback,
                                        const PluginCustomTextureUpdateParams& parameters) override;
    TexturesMetal& GetTextures() const { return *m_Textures; }
    bool PresentsAtFrameEnd() const override { return true; }
    // Opens the render encoder of the current targets when none is open.
    void BeforeDrawCall() override;
    // The built-in matrices into the programs' constant buffers: world and its inverse at every
    // draw, view, projection and view-projection when they changed (or the programs did).
    void ApplyBuiltinMatrices();
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    void UpdateViewProjectionMatrix() override;
    // Sends the vertex and fragment textures and samplers bound since the last draw (all of them
    // on a new render encoder).
    void ApplyTextureBindings(MTLRenderCommandEncoder* encoder);
    // New targets switch; the same targets keep the open pass (discarded attachments stay so).
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    // Native render passes: the attachments become the targets with their clear values, and each
    // sub-pass sets the remap key of the fragment programs' inputs and outputs.
    void BeginRenderPassImpl(const RenderPassSetup& setup) override;
    void NextSubPassImpl() override;
    void EndRenderPassImpl() override;
    uint64_t GetRemapKey() const { return m_RemapKey; }
    // A fence passes when the frame it was inserted in has completed on the GPU.
    void InsertGPUFence(GPUFence* fence, int stage, int value) override;
    bool HasGPUFencePassed(uint64_t fenceHandle) const override;
    static bool SameTargets(const GfxRenderTargetSetup& a, const GfxRenderTargetSetup& b);
    void* SaveStateForPlugin() override { return nullptr; }
    void RestoreStateFromPlugin(void*) override {}
    int GetDisplayWidth() const override;
    int GetDisplayHeight() const override;
    void BeginProfileEvent(const ProfilerMarker* marker) override;
    void EndProfileEvent(const ProfilerMarker* marker) override;

    // Single-pass stereo entries (reached through the stereo extension).
    void ApplyEyeViewport(const Rectf& rect) override { SetViewport(rect); }
    void EnableEyeScissor() override { m_ScissorEnabled = true; }
    void ApplyEyeScissor(const Rectf& rect) override;
    // Writes the eye index (0 for both eyes) and, unless indexOnly, the eyes' stereo globals
    // (image 1 of the extension) into the programs' stereo constant buffers, then binds the
    // constant buffers (with the index alone, only the built-in per-draw ones).
    void SelectStereoEye(int eye, bool indexOnly) override;
    // The programs' own stereo buffers take the extension's images at SelectStereoEye.
    void CreateStereoConstantBuffer(int, int, uint32_t, const void*) override {}
    void UploadStereoConstantBuffer(int, const void*) override {}
    void UploadStereoMatrix(int, uint32_t, const Matrix4x4f&) override {}
    void UploadStereoVector(int, uint32_t, const Vector4f&) override {}

    // Names a Metal program (its pipeline labels and messages; its patch kernel's label when
    // functions take labels).
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    // Copies data into the bound program's constant buffer of that key from its start (nothing
    // without data or such a buffer; more bytes than the buffer holds are refused).
    void UpdateConstantBuffer(uint64_t key, const void* data, uint64_t size) override;
    // A pass's programs with their parameters and prepared values (SetGpuProgramsAndParams).
    void SetShadersThreadable(const GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override;

    // Ends the command buffer at a render-target change when splitting is on.
    virtual void SplitCommandBuffer();
    // Ends the open pass (building the mip chains of targets that ask for it); without
    // keepTargets the back buffer becomes the pending target. A recorded clear with no pass
    // open runs as an empty pass.
    void EndCurrentPass(bool keepTargets);
    // The render encoder of the current targets (the drawable is taken for the back buffer).
    MTLRenderCommandEncoder* EnsureRenderEncoder();
    // The pass of the current targets with its load, store and resolve actions (autoreleased).
    MTLRenderPassDescriptor* BuildRenderPassDescriptor();
    // False when the current depth is the back buffer's and the display has no depth texture or
    // one that does not fit the pass's drawable (said once).
    bool BackBufferDepthFits(const MTLRenderPassDescriptor& pass);
    // Ends the pass and records new targets; no encoder is begun until a draw or clear needs it.
    // Clear values (colours for the colour count, a depth then a stencil) may be null.
    void SwitchRenderTargets(const GfxRenderTargetSetup& setup, const float (*colors)[4], const float* depth,
                             const uint32_t* stencil);
    // Begins the render encoder of a pass and re-sends bindings, viewport and scissor.
    MTLRenderCommandEncoder* BeginRenderEncoderWithDescriptor(MTLRenderPassDescriptor* descriptor);
    void ApplyViewport();
    void ApplyScissor();
    // The setup's colour surface 0 size (scaled when it has both scaled sides), shifted by its mip level.
    void TargetSize(int& width, int& height) const;
    const GfxRenderTargetSetup& GetActiveTargets() const { return m_ActiveTargets; }
    // Clears inside the open pass by drawing a quad with the clear shader (colour flag bit 0,
    // depth bit 1, stencil bit 2), writing the colour, depth and stencil values asked for; every
    // state, program and matrix it changes is restored. False when the clear shader is missing.
    bool ClearInPass(uint32_t flags, const float color[4], float depth, uint32_t stencil);

protected:
    static MTLBuffer* FindMTLBufferOfHandle(void* owner, uint32_t handle);

    MetalCommandContext m_Context;
    GfxDeviceStateCaches* m_StateCaches = nullptr;
    TexturesMetal* m_Textures = nullptr;
    // A render encoder began: the next draw sends every bound texture, not only the changed ones.
    bool m_TexturesWhole = true;
    MemoryPool* m_ReadbackPool = nullptr;
    MTLDevice* m_MTLDevice = nullptr;

    GfxRenderTargetSetup m_ActiveTargets;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    Rectf m_Viewport;
    Rectf m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_OddNegativeScale = false;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    // The back buffer still needs this frame's clear pass.
    bool m_BackBufferNeedsPass = false;
    // The back buffer's depth did not fit its colour once: said once, then drawn without depth.
    bool m_BackBufferDepthMismatchLogged = false;
    // Which built-in matrices changed since they were last written (kGfxMatrix*Changed bits).
    uint32_t m_MatrixMarks = 3;
    // The sub-pass remap key (identity outside sub-passes) and the pass's depth attachment index.
    uint64_t m_RemapKey = 0x0123456701234567ull;
    int m_PassDepthIndex = -1;
    // Clear values of the last target switch.
    float m_TargetClearColors[kMaxColorRenderTargets][4] = {};
    float m_TargetClearDepth = 0.0f;
    uint32_t m_TargetClearStencil = 0;
    ClearShaderMetal m_ClearShader;
};

class GfxDeviceMetal : public GfxDeviceMetalBase
{
public:
    explicit GfxDeviceMetal(MemLabelId label);
    ~GfxDeviceMetal() override;

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    GfxBuffer* CreateDynamicVBOStorage(DynamicVBOScratchMemory*& scratch, int target) override;
    void UploadBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override;
    // A write of a usage-4 buffer that never waits; null (logged) for other buffers and before
    // the buffer has storage.
    void* BeginBufferWriteDiscard(GfxBuffer* buffer, uint32_t offset, uint32_t size);
    void EndBufferWriteDiscard(GfxBuffer* buffer, uint32_t bytesWritten);
    void DeleteBuffer(GfxBuffer* buffer) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    // Compute buffers: data after the 4-byte counter header; the CPU waits for GPU writers.
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset) override;
    void SetComputeBufferCounter(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* src, GfxBuffer* dst, uint32_t offset) override;
    void CopyBuffer(GfxBuffer* src, GfxBuffer* dst) override;
    // Storage of a buffer: (re)made, filled with data when given.
    void InitBufferStorage(BufferMetal& buffer, const void* data, bool external);
    // The CPU address of a write (moving a rotating buffer the GPU may still read to fresh
    // storage); null (logged) when the range does not fit.
    void* MapForWrite(BufferMetal& buffer, uint64_t offset, uint64_t length, bool noOverwrite);
    void FinishWrite(BufferMetal& buffer, uint64_t length);
    // The compute buffer registry (insert keeps an entry already under the ID; removal only of
    // the buffer's own entry).
    void RegisterComputeBuffer(BufferMetal* buffer);
    void UnregisterComputeBuffer(BufferMetal* buffer);
    BufferMetal* FindComputeBuffer(uint32_t id) const;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override;

    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void FinishRendering() override;
    void FlushCommands() override;
    void FinishCommands() { FlushCommands(); }
    int GetPresentMode() const { return 1; }
    // Ends the pass keeping the targets and commits with the wait mode (0 none, 1 scheduled, 2
    // completed); dynamic-resolution rescaling waits for completion.
    void CommitAndWait(int mode);
    FrameTimingManagerMetal* GetFrameTiming() const;
    // The surface scale and sync interval the frame timing entries carry from now on.
    void SetFrameTimingInfo(const FrameTimingInfo& info) override;
    // The device's depth-stencil state of a key (interned; autoreleased for the caller).
    MTLDepthStencilState* GetDepthStencilState(const DepthStencilKeyMetal& key);
    // Player setting "enableFrameTimingStats".
    static bool WantsFrameTimingStats();
    void* GetNativeGfxDevice() override;

    // The index of an attachment-format record, interned on first sight; the record of an index
    // (an unknown index gives a record without attachments).
    uint16_t InternAttachmentFormats(const MetalAttachmentFormats& formats);
    MetalAttachmentFormats GetAttachmentFormats(uint16_t index) const;
    // Scratch buffer 0 (shared, 4 MiB chunks) or 3 (private); null for other indices.
    MetalScratchBuffer* GetScratchBuffer(int index) const;
    MetalHeapAllocator& GetHeapAllocator() const { return *m_Heaps; }
    // Scratch statistics, retired chunks and the bindings' new frame.
    void UpdatePerFrameResources() override;
    void OnRenderEncoderBegun(const MTLRenderPassDescriptor* pass) override;
    // The pipeline state of the current Metal programs, blend state, vertex layout and pass
    // attachments, set on the render encoder when it differs from the last one set there.
    bool ApplyPipelineState(const VertexDeclaration* declaration, const uint32_t* strides, int streamCount) override;
    void ApplyRenderState(MTLRenderCommandEncoder* encoder) override;
    // Draws the ranges through the current programs' pipeline state: the streams are bound after
    // the vertex program's buffers, and a draw without a pipeline state is skipped.
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override;
    // Draws whose counts come from an arguments buffer (read on the CPU when the GPU cannot take
    // them), and draws without vertex buffers. An arguments ID of no registered buffer draws
    // nothing.
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                             const uint32_t* strides, int streamCount, VertexDeclaration* declaration,
                             ComputeBufferID arguments, uint32_t argumentsOffset) override;
    // The batch's draws through the current programs: every draw's constants are copied to a
    // 64-byte aligned place of one scratch allocation and bound for the stages the mask selects
    // before the draw. A record naming more ranges or textures than the batch holds ends it.
    void DrawBatch(const GfxBatchDescription& batch) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset) override;
    void DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount,
                               uint32_t firstIndex) override;
    // Indexed draws without vertex buffers whose counts come from an arguments buffer; nothing
    // without an index buffer or a registered arguments buffer.
    void DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, ComputeBufferID arguments,
                                       uint32_t offset) override;
    // A draw through a tessellated vertex program: its patch kernel runs as a compute pre-pass
    // on the compute command buffer (which the GPU runs before the frame's), writing the
    // tessellation factors the render encoder's patch draw reads.
    // The tessellated draw with the vertex program's wireframe mode around it.
    void DrawBuffersTessellated(const StereoDrawArgs& args, int instanceShift, MTLRenderCommandEncoder* encoder,
                                int wireframeMode);
    void DrawBuffersTessellatedImpl(const StereoDrawArgs& args, int instanceShift, MTLRenderCommandEncoder* encoder);
    // The body of a buffer draw, reached through the stereo extension (per eye in side-by-side
    // stereo, with doubled instances in instanced stereo).
    void DrawStereo(const StereoDrawArgs& args, bool instancedStereo) override;

    // The Metal buffer of a compute buffer's handle (marked used in the frame), null when no
    // registered buffer has it.
    MTLBuffer* FindMTLBufferByHandle(uint32_t handle);

    // Random-write targets of fragment programs: index 0 to 7 holds a texture or a buffer (the
    // other is cleared); a larger index is refused with an error.
    void SetRandomWriteTargetTexture(int index, TextureID id) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() const override { return m_RandomWriteHighest != -1; }
    TextureID GetRandomWriteTexture(int index) const { return index >= 0 && index < 8 ? m_RandomWriteTextures[index] : 0; }
    ComputeBufferID GetRandomWriteBuffer(int index) const { return index >= 0 && index < 8 ? m_RandomWriteBuffers[index] : 0; }
    // Compute programs from Metal source followed by the thread-group size (three 32-bit
    // values); a null handle when the source does not compile or has no "computeMain" kernel.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, uint32_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    // Pixels of the active colour target (its resolve texture when multisampled) after the frame's
    // commands completed; the rectangle is measured from the bottom unless the projection is
    // inverted, and row 0 of the image gets its bottom row. Rectangles reaching outside the target
    // are refused with an error, a memoryless target quietly.
    bool ReadPixels(void* destination, int left, int bottom, int width, int height, int destX, int destY) override;
    bool ReadbackImage(int left, int bottom, int right, int top, ImageReference& image) override;
    // The main display's back buffer becomes the active target (its contents kept) and its rectangle
    // is read as RGBA pixels; a rectangle outside the back buffer is refused with an error.
    bool CaptureScreenImage(int x, int y, int width, int height, uint8_t* destination) override;
    // Copies the active target's rectangle (measured from the bottom) into the colour surface's
    // texture at its origin: a blit for the same pixel format, else read, converted and written on
    // the CPU. The pass keeps its contents (store actions prepared where they can be deferred).
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;
    // The rectangle's rows as the texture holds them (top first), in the legacy format the
    // texture's pixel format reads back as; false when nothing could be read.
    bool ReadSurfacePixels(RenderSurfaceBase* surface, int x, int y, int width, int height,
                           std::vector<uint8_t>& pixels, TextureFormat& format, uint32_t& rowBytes);
    // The read rectangle flipped to bottom-first rows and converted into the destination.
    bool ReadPixelsIntoImage(ImageReference& destination, RenderSurfaceBase* surface, int x, int y, int width,
                             int height);
    // Asynchronous readback of a texture region (kinds 1 to 5) or a compute buffer's bytes (kind
    // 0): a blit into a shared buffer, copied out by the command buffer's completion handler.
    // Records come from the device's pool; a request that fails validation leaves the status.
    GfxAsyncReadbackData* CreateAsyncReadbackData() override;
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override;
    void RequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc& request, int sourceDepth,
                                  int sourceMipCount) override;
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override;
    // The device's final blit for texture copies (made on first use, destroyed with the device).
    FinalBlitMetal& GetFinalBlit();
    // The display layer's present of an off-screen back buffer: the source (the resolved target
    // of a multisampled one) drawn over the whole drawable texture, scaled where the sizes
    // differ, with a final blit of the display's own. False when nothing could be drawn.
    bool BlitBackBufferToDrawable(MTLTexture* source, MTLTexture* drawable);
    // The pipeline state and thread-group size of a program this device made (null for none).
    MTLComputePipelineState* GetComputeProgramPipeline(ComputeProgramHandle program, uint32_t threadGroup[3]) const;
    // Opens a compute encoder on the frame's command buffer (ending the render pass) and makes
    // the program current; each dispatch ends that encoder.
    void SetComputeProgramActive(ComputeProgramHandle program) override;
    void DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z) override;
    // Group counts from the registered arguments buffer (read on the CPU when the GPU cannot
    // take indirect arguments; all zero dispatches nothing).
    void DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments,
                                        uint32_t offset) override;
    // The dispatch's constant buffers: entries of bind point 0 or more are written into the
    // binding state's constant buffers at that slot, negative ones other than -1 (bit 31) bind the
    // caller's compute buffer whose ID the handle holds; -1 entries are skipped. The device makes
    // no constant buffers of its own (creation and destruction do nothing).
    void UpdateComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles, uint32_t dirtyMask,
                                      uint64_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int* bindPoints) override;
    // The dispatch's textures, read buffers and writable buffers and textures, bound on the
    // compute encoder of the current program (nothing without one).
    void UpdateComputeResources(const ComputeResourceBindings& resources) override;
    // Sets the current program's pipeline state on the compute encoder when it changed; false
    // without a current program.
    bool ApplyComputePipeline();
    // Binds the registered compute buffer at the compute slot (not yet sent); a written one
    // records the frame's command buffer as its writer. Unknown IDs are skipped.
    void BindComputeBuffer(ComputeBufferID id, int slot, bool written);
    // Texture copies: blits of the common slices and mips (each level at least the format's
    // block); PVRTC sub-regions are refused with a message.
    void CopyTexture(TextureID src, TextureID dst) override;
    // Mip chains of surfaces made with mipmaps, built by a blit after the open pass ends.
    void GenerateMips(RenderSurfaceBase* surface) override;
    void CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcMipCount, TextureID dst, int dstElement,
                           int dstMip) override;
    void CopyTextureRect(TextureID src, int srcElement, int srcMip, int x, int y, int width, int height, TextureID dst,
                         int dstElement, int dstMip, int dstX, int dstY) override;
    void CopyTextureBetween(TextureCopyEndpoints& copy, const TextureCopyParamsMetal& params);
    ComputePipelineCacheMetal& GetComputePipelines() { return m_ComputePipelines; }

    // The frame number BeginFrame last began (0 before the first).
    uint32_t GetLastBegunFrame() const { return m_LastBegunFrame; }

private:
    // Attachment-format records of render-target sets, by index.
    std::vector<MetalAttachmentFormats> m_RenderTargetFormats;
    DepthStencilStateCacheMetal* m_DepthStencilStates = nullptr;
    VertexDeclarationCacheMetal* m_VertexDeclarations = nullptr;
    uint32_t m_LastBegunFrame = 0;
    uint16_t m_PassFormats = 0;
    MTLRenderPipelineState* m_EncoderPipeline = nullptr;
    MetalScratchBuffer* m_ScratchShared = nullptr;
    MetalScratchBuffer* m_ScratchPrivate = nullptr;
    MetalRetiredChunks m_RetiredChunks;
    MetalHeapAllocator* m_Heaps = nullptr;
    void CountBufferUpload(const GfxBuffer& buffer, uint64_t size);
    // The device's end: buffers still alive release their storage and forget the device.
    void DetachLiveBuffers();
    // The pipeline, textures, state and buffers of a draw; false (nothing drawn) without a
    // pipeline state.
    MTLRenderCommandEncoder* PrepareDraw(const VertexDeclaration* declaration, const uint32_t* strides, int streamCount);
    void IssueIndirectDraw(MTLRenderCommandEncoder* encoder, int topology, BufferMetal* indexBuffer, int indexStride,
                           BufferMetal& arguments, uint32_t offset);

    // Pipeline states of compute programs and of the tessellation pre-pass.
    ComputePipelineCacheMetal m_ComputePipelines;
    FinalBlitMetal* m_FinalBlit = nullptr;
    FinalBlitMetal* m_DisplayFinalBlit = nullptr;
    void* m_CurrentComputeProgram = nullptr;
    MTLComputePipelineState* m_LastComputePipeline = nullptr;
    TextureID m_RandomWriteTextures[8] = {};
    ComputeBufferID m_RandomWriteBuffers[8] = {};
    int m_RandomWriteHighest = -1;
    // Compute buffers by ID (programs' buffer parameters, indirect arguments, random-write targets).
    std::map<uint32_t, BufferMetal*> m_ComputeBuffers;
    // Every buffer not yet deleted: those left at the device's end give up their storage then, so
    // a later delete touches nothing of the device.
    std::set<BufferMetal*> m_LiveBuffers;
    uint64_t m_PresentCount = 0;
    // Ends of the last two presents (100 ns ticks since 1970), for the frame-time record.
    uint64_t m_LastPresentEnd = 0;
    uint64_t m_PreviousPresentEnd = 0;
};

// The remap key of a sub-pass: output k (high half) and input k (low half) in nibble k from the
// most significant end of each half; attachments after the depth attachment move down by one and
// an input that is the depth attachment reads as 7 (then moved down too).
uint64_t MakeSubPassRemapKeyMetal(const RenderPassSetup::SubPass& subPass, int depthIndex);

// The device for the shell's MTLDevice; null (nothing else done) when the shell has none.
GfxDevice* CreateGfxDeviceMetal();
// The Metal device that exists now, or null.
GfxDeviceMetal* GetCurrentGfxDeviceMetal();
// Compute program data: Metal source followed by the thread-group size x, y, z (three 32-bit
// values); false for data shorter than that trailer.
bool SplitComputeProgramDataMetal(const uint8_t* code, uint32_t size, uint32_t& sourceLength, uint32_t threadGroup[3]);
// The frame's command buffer of the current device, made when there is none (the shell presents
// the drawable on it); null without a Metal device.
MTLCommandBuffer* TevraCurrentMTLCommandBuffer();
