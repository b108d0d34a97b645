#pragma once
// The OpenGL ES device: made by the device layer's start-up for renderers 8 (OpenGL ES 2), 11
// (OpenGL ES 3) and 17 (desktop core OpenGL) over the platform's main GL context, it owns the
// call layer, the cached GL state, the per-context render-target managers and the device's own
// back buffer (the view's colour and depth) until the shell registers one of its own. The
// context moves between threads with AcquireThreadOwnership and ReleaseThreadOwnership; every
// GL call is made by the thread that holds it.
//
//   GfxDeviceGLES* device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);   // null on failure
//   device->BeginFrame(); ... device->EndFrame(); device->PresentFrame();
//
// Present hands over to the shell's present (resolve, off-screen target into the view, discards)
// and then reads what is shown back only for frames the player's presented-frame sink wants.
#include <functional>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Math/Rect.h"

class ComputeBuffersGLES;
struct BatchDrawGLES;
struct DrawAttributeSourceGLES;
class ComputeConstantBuffersGLES;
class ConstantBufferSetGLES;
class ContextManagerGLES;
class FrameBufferGLES;
class MemoryBarriersGLES;
class ProgramStateGLES;
class RandomWriteTargetsGLES;

// The display name of a context level (" <OpenGL ES 3.0>"; with "-force-clamped" on the command
// line " <OpenGL ES 3.0 (no extensions)>"); " <OpenGL>" for level 0 and levels out of range.
const char* GetContextLevelNameGLES(int level);
// The level a renderer runs at: 8 gives OpenGL ES 2.0, 11 the level of the shell's rendering
// interface (2 to 5: that value - 1, others OpenGL ES 3.2), 17 desktop OpenGL 4.5, others none.
int GetContextLevelForRendererGLES(int renderer, int renderingInterface);
// The rendering interface the shell selected (3 until set); read when the device is created.
void SetRenderingInterfaceGLES(int renderingInterface);
int GetRenderingInterfaceGLES();

// How the device makes the main context when the shell has made none: the platform's
// CreateMasterGraphicsContextGLES unless replaced (null restores it). Answers whether the context
// was made and is current on the calling thread.
typedef bool (*MasterContextFunctionGLES)(int api);
void SetMasterContextFunctionGLES(MasterContextFunctionGLES function);

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    // The device for a GL renderer, initialised; null (logged) when initialisation fails.
    static GfxDeviceGLES* Create(int renderer);

    explicit GfxDeviceGLES(int renderer);
    ~GfxDeviceGLES() override;
    // Makes (or takes) the main context, probes the driver and sets the device up. False, with
    // the reason logged, when no context could be made or the probe failed.
    bool Init(int level);

    // Lifetime, invalidation and native plug-in brackets.
    void InvalidateState() override;
    void BeginPluginEvent() override;
    void EndPluginEvent() override;
    // Everything cached is forgotten for a context (kCurrentContextGLES: the platform's current
    // one), the pending mips generated and the back buffer re-read.
    void InvalidateContextState(void* context);
    int GetNativeApiLevel() const override;

    // Render state.
    void Clear(uint32_t clearFlags, const ColorRGBAf* color, float depth, uint32_t stencil) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() const override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool invert) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetBackfaceMode(bool oddNegativeScale) override;
    void SetDepthBias(float bias, float slopeBias) override;

    void SetViewport(const Rectf& rect) override;
    const Rectf& GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const Rectf& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    const Rectf& GetScissorRect() const override { return m_ScissorRect; }

    // Textures (a texture a program wrote as an image costs a fetch barrier before the next
    // draw or dispatch that samples it).
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings) override;
    void DestroySubProgram(void* subProgramData) override;
    void* SaveStateForPlugin() override { return nullptr; }
    void RestoreStateFromPlugin(void* /*state*/) override { InvalidateState(); }

    // ---- programs, built-in matrices and drawing (GfxDeviceGLESDraw.cpp) ----
    // The GLSL program of the pass (the first stage holding one) with its prepared values and
    // textures; anything else leaves no program current, and draws then draw nothing.
    void SetShadersThreadable(const GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override;
    // The sheet's values (and textures) for the current program, applied at once.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& sheet) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroyGpuProgram(GpuProgram* program) override;
    // The matrices are kept by the device-independent part; the device notes what its current
    // program must be given at the next draw.
    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    void UpdateViewProjectionMatrix() override;
    // Pending target change bound, program values, built-in matrices and constant buffers sent,
    // random-write targets bound, deferred barriers issued.
    void BeforeDrawCall() override;
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override;
    void DrawBuffersForWorlds(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                              const uint32_t* strides, int streamCount, const DrawBuffersRange& range,
                              VertexDeclaration* declaration, const Matrix4x4f* const* worlds,
                              const uint32_t* transformTypes, int count) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                             const uint32_t* strides, int streamCount, VertexDeclaration* declaration,
                             ComputeBufferID arguments, uint32_t argumentsOffset) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset) override;
    void DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount,
                               uint32_t firstIndex) override;
    void DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, ComputeBufferID arguments,
                                       uint32_t offset) override;
    // Items drawn one after another with the current program (BatchDrawGLES.h).
    void DrawBuffersBatched(const BatchDrawGLES& batch);
    ProgramStateGLES& GetProgramState() { return *m_Programs; }
    // Buffers that programs read or write, known by compute ID; random-write targets of draws.
    ComputeBuffersGLES& GetComputeBuffers() { return *m_ComputeBuffers; }
    RandomWriteTargetsGLES& GetRandomWriteTargets() { return *m_RandomWriteTargets; }

    // Buffers (BufferGLES over the process's buffer pool).
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UploadBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override;
    // With buffer storage, persistent buffers stay mapped while draws read them.
    bool DrawsFromMappedBuffers() const override;
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    // Constant buffers by key (size in the upper, buffer ID in the lower 32 bits); uploaded and
    // bound before each draw.
    void UpdateConstantBuffer(uint64_t key, const void* data, uint64_t size) override;
    void SetConstantBufferBindings(const uint64_t* keys, const uint64_t* previousKeys, uint64_t count,
                                   int stage) override;
    void BindStereoConstantBuffers(int bufferA, int bufferB, int target, uint64_t size) override;
    ConstantBufferSetGLES& GetConstantBuffers() { return *m_ConstantBuffers; }
    // One shared declaration per distinct layout.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override;

    // Textures.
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
    // kind: the texture's dimension (2 to 7; others are taken as 2D).
    void RegisterNativeTexture(TextureID id, void* nativeTexture, int kind) override;
    void UnregisterNativeTexture(TextureID id) override;
    void* GetNativeTexturePointer(TextureID id) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    void SetTextureName(TextureID id, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;

    // Render surfaces and targets.
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    void ResolveDepthSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    uint32_t GetRenderSurfaceRecordSize(bool colorSurface) const override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID id) override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // Draws into the platform's buffers (wrappers of the view's GL objects, made in a context of
    // the device's share group) in place of the device's own back buffer, at their size; with
    // no colour or no depth the device's own back buffer again. The caller keeps the wrappers
    // alive while they are the back buffer.
    void UsePlatformBackBuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth);
    // The platform's on-screen buffers when they are not the back buffer (an off-screen target
    // or multisampled buffers are drawn into): present reads frames back from them. Null for
    // none (the back buffer is what is shown). The caller keeps them alive meanwhile. keepAlpha:
    // what is drawn into the view keeps its alpha (the player's "preserveFramebufferAlpha"),
    // else the view is opaque.
    void SetPlatformViewGLES(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, bool keepAlpha);
    // Clears the on-screen view to transparent black and draws a colour surface with a texture
    // over the whole of it, scaled to its size (the shell's present of an off-screen target).
    // False (logged) without a view or texture.
    bool BlitIntoPlatformViewGLES(const RenderSurfaceGLES& source);
    // A surface wider and taller than one pixel, not a proxy and without an ID gets one.
    void AllocateSurfaceTextureID(RenderSurfaceBase* surface);

    // Frame and context.
    bool PresentsAtFrameEnd() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    // The device is never lost: a recovery only forgets the cached state.
    bool HandleInvalidState() override
    {
        InvalidateState();
        return true;
    }
    void FlushCommands() override;
    void FinishRendering() override;
    // The GL-ready depth state of a key: compare function in the high byte, depth write in the
    // low byte (made on first use).
    const DeviceDepthStateGLES* GetDepthStateForKey(uint16_t key);
    // The context becomes current on the calling thread / is flushed and leaves it.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    // Pixels. The rectangle must be non-empty, inside the bound target and fit the destination;
    // anything else is refused (logged) and nothing is written.
    bool ReadPixels(void* destination, int left, int bottom, int width, int height, int destX, int destY) override;
    // The back buffer becomes the active target (its contents kept) and its rectangle is read.
    bool CaptureScreenImage(int x, int y, int width, int height, uint8_t* destination) override;
    // (right - left) x (top - bottom) RGBA8 pixels into destination, 4 x width bytes a row.
    bool ReadPixelsRect(int left, int bottom, int right, int top, uint8_t* destination);
    // A width x height rectangle at (x, y) of the bound target into image at (destX, destY).
    bool ReadPixelsIntoImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY);
    bool ReadbackImage(int left, int bottom, int right, int top, ImageReference& image) override;
    // Copies into the colour surface (the depth surface is not copied).
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;
    // The rectangle (x, y, width, height) of the bound target's colour into (0, 0) of destination:
    // a multisampled target is resolved first, straight into the destination when the whole
    // target is copied into a format that holds it, else through a temporary surface.
    void CopyCurrentTargetToSurface(RenderSurfaceBase* destination, int x, int y, int width, int height);

    // GPU fences: stamped with the buffer pool's frame.
    void InsertGPUFence(GPUFence* fence, int stage, int value) override;
    bool HasGPUFencePassed(uint64_t fenceHandle) const override;

    int GetDisplayWidth() const override { return m_BackBufferWidth; }
    int GetDisplayHeight() const override { return m_BackBufferHeight; }
    // The size of the device's own back buffer (made again at that size).
    void SetBackBufferSize(int width, int height);
    uint64_t GetPresentedFrameCount() const { return m_PresentedFrames; }

    // Compute (GfxDeviceGLESCompute.cpp): programs and the kernel description reflected from
    // them, their constant buffers, uniforms and resources, dispatches, the random-write targets
    // of draws and the data of compute buffers. Unknown buffers and null programs are ignored.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, uint32_t size, const char* name) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    // uniforms: the kernel's dynamic_array<ComputeUniformParam>; blocks: the variant's
    // dynamic_array<ComputeShaderCB>; resources: the ComputeShaderKernel; update: keep the lists
    // and update their entries by name.
    void ResolveComputeProgramResources(ComputeProgramHandle program, void* uniforms, void* blocks, void* resources,
                                        bool update) override;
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
    void SetRandomWriteTargetTexture(int index, TextureID id) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() const override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset) override;
    void SetComputeBufferCounter(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* src, GfxBuffer* dst, uint32_t offset) override;
    void CopyBuffer(GfxBuffer* src, GfxBuffer* dst) override;

    ApiGLES& GetApi() { return m_Api; }
    DeviceStateGLES& GetState() { return m_State; }
    BlitProgramGLES& GetBlitProgram() { return m_Blit; }
    ContextManagerGLES& GetContexts() { return *m_Contexts; }
    FrameBufferGLES& GetFramebuffers();
    int GetContextLevel() const { return m_Level; }
    uint32_t GetRenderTargetChangeCount() const { return m_RenderTargetChanges; }
    dynamic_array<RenderSurfaceGLES*>& GetPendingMips() { return m_PendingMips; }
    // The device's barrier clock: image writes are stamped with it, and copies and resolves of a
    // texture written as an image issue their framebuffer barrier at once.
    MemoryBarriersGLES& GetMemoryBarriers() { return m_Barriers; }

private:
    // Drawing (GfxDeviceGLESDraw.cpp).
    void CreateDrawState();
    void DestroyDrawState();
    // GL state changed behind the device: the next draw gives the program everything again.
    void InvalidateDrawState();
    void BindPreparedTextures(const uint8_t* prepared, uint32_t count);
    void BindSheetStorageBuffers(const GpuProgramParameters& params, const ShaderPropertySheet& sheet);
    void DrawWithoutVertexBuffers(GfxPrimitiveType topology, GLuint indexBuffer, uintptr_t indexOffset, int count,
                                  int instanceCount, int indexFormat);
    // The ranges drawn from the streams, bound once: drawCount times, each with the next of the
    // worlds and transform types made current first (worlds null: once, with the current world).
    void DrawBuffersFromStreams(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                const uint32_t* strides, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                VertexDeclaration* declaration, const Matrix4x4f* const* worlds,
                                const uint32_t* transformTypes, int drawCount);
    // BeforeDrawCall for a draw after one where only the world matrix changed (and with it the
    // winding, which the state applies at once): the target's pending state, the random-write
    // targets and the program's values were settled for that draw; the matrices are written.
    void BeforeWorldOnlyDrawCall();
    // Ranges without an index buffer, the quad ranges drawn as triangles through the quad indices.
    void DrawQuadRanges(const DrawAttributeSourceGLES& attributes, const DrawBuffersRange* ranges, int rangeCount,
                        int geometryTopology);
    // The arguments' GL buffer, with the indirect barrier asked for, no attributes bound and the draw's
    // state applied; 0 (nothing done) when the arguments are not a known buffer.
    GLuint PrepareIndirectDrawWithoutVertexBuffers(ComputeBufferID arguments);

    // Compute (GfxDeviceGLESCompute.cpp).
    void ReleaseCompute();
    ComputeConstantBuffersGLES& GetComputeConstantBuffers();
    void CreateOwnBackBuffer();
    void DestroyOwnBackBuffer();
    void GeneratePendingMips();
    void UpdateProxySurfaces(const GfxRenderTargetSetup& setup);

    ApiGLES m_Api;
    DeviceStateGLES m_State;
    ContextManagerGLES* m_Contexts = nullptr;
    ConstantBufferSetGLES* m_ConstantBuffers = nullptr;
    // Made on first use; released with the device (ReleaseCompute).
    ComputeConstantBuffersGLES* m_ComputeConstantBuffers = nullptr;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    int m_Level = 0;
    bool m_Initialized = false;
    bool m_CreatedMainContext = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_WindingFlip = false;
    bool m_ScissorEnabled = false;
    Rectf m_Viewport;
    Rectf m_ScissorRect;
    uint32_t m_RenderTargetChanges = 0;
    dynamic_array<RenderSurfaceGLES*> m_PendingMips;
    // What the engine asked for: a target without depth or colour storage applies the state
    // cache's stand-ins, and the requested states come back with the next target that has them.
    const DeviceDepthStateGLES* m_RequestedDepth = nullptr;
    const DeviceBlendStateGLES* m_RequestedBlend = nullptr;
    // The view's back buffer until the shell gives one.
    RenderSurfaceGLES m_OwnColor = {};
    RenderSurfaceGLES m_OwnDepth = {};
    bool m_HasOwnBackBuffer = false;
    int m_BackBufferWidth = 1024;
    int m_BackBufferHeight = 768;
    BlitProgramGLES m_Blit;
    uint64_t m_PresentedFrames = 0;
    // The platform's on-screen buffers when the back buffer is an off-screen one.
    RenderSurfaceGLES* m_ViewColor = nullptr;
    RenderSurfaceGLES* m_ViewDepth = nullptr;
    bool m_ViewKeepsAlpha = false;
    // The view's blit programs: opaque (0) and alpha-keeping (1).
    BlitProgramGLES m_ViewBlit[2];
    MemoryBarriersGLES m_Barriers;

    // Drawing state (GfxDeviceGLESDraw.cpp).
    ProgramStateGLES* m_Programs = nullptr;
    ComputeBuffersGLES* m_ComputeBuffers = nullptr;
    RandomWriteTargetsGLES* m_RandomWriteTargets = nullptr;
    // View and projection changes not yet given to the current program (kGfxMatrix* bits).
    uint32_t m_MatrixMarks = 0;
    dynamic_array<uint8_t> m_SheetValues;
    AttributeBindingCacheGLES m_BoundAttributes;
};

// The initialised OpenGL ES device of the process, or null.
GfxDeviceGLES* GetRunningDeviceGLES();

// The render-target manager of the device's current context (GL code of the platform layer:
// surfaces and present).
FrameBufferGLES* GetFramebufferManagerGLES(GfxDevice& device);
