/*
 * Turns engine state, resource and draw calls into Metal encoder commands. The raster, depth and
 * stencil setters record a state and raise dirty flags; a draw then gets a render encoder, looks
 * up a pipeline from the recorded state and the pass's formats, applies textures, dirty state and
 * built-in matrices, flushes the binding table and issues its primitives. Programs with a patch
 * kernel first run a compute pre-pass whose output the render encoder draws. A frame goes from
 * BeginFrame, which points the back-buffer proxies at the display, to PresentFrame, which submits
 * the commands and records the times. The command context, its bindings and the scratch buffers
 * are shared by all of these paths.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include <cstring>
#include <ctime>
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/Metal/MTLStates.h"
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/GfxDevice/FrameStatsRecord.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceStateCache.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/DepthStencilStateCacheMetal.h"
#include "Runtime/GfxDevice/metal/DepthStencilStateMetal.h"
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceCaps.h"
#include "Runtime/GfxDevice/metal/RenderPipelineCacheMetal.h"
#include "Runtime/GfxDevice/metal/MetalHeapAllocator.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/GfxDevice/PluginCustomTextureUpdate.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/GfxDevice/FrameTimingInfo.h"
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Set by the device's constructor and cleared at the end of its destructor, so the free functions
// at the end of the file return null outside a device's lifetime. It does not own the device.
GfxDeviceMetal* s_CurrentDevice = nullptr;
// Plug-ins find the Metal interface from engine start-up on, before any device exists.
StaticCallbackNode s_MetalPluginInterfaceNode(RegisterMetalPluginInterfaces, nullptr);



// Draws without stereo buffers of their own (null geometry, indirect arguments) issue once, or
// for side-by-side stereo once per targeted eye: the current one first, the other after switching
// to it and sending the bindings again.
template <typename IssueDraw>
void DrawPerStereoEyeMetal(GfxDeviceMetal& device, IssueDraw issue)
{
    StereoSupportExt& stereo = device.GetStereoSupport();
    if (device.GetSinglePassStereo() != kSinglePassStereoSideBySide)
    {
        issue();
        return;
    }
    // Each bit of the mask stands for one eye. Mask 3 with eye 1 current draws eye 1 and then 1 -
    // 1 = eye 0; mask 1 with eye 1 current skips the first draw and draws after switching to eye
    // 0.
    const uint32_t mask = device.GetStereoActiveEyes();
    // A current eye that is neither left nor right, such as both, cannot serve as a bit number or
    // be turned into the other eye by 1 - eye, so the left eye is taken.
    if (stereo.currentEye != kStereoEyeLeft && stereo.currentEye != kStereoEyeRight)
        stereo.currentEye = kStereoEyeLeft;
    if ((mask & (1u << stereo.currentEye)) != 0)
        issue();
    const int other = 1 - stereo.currentEye;
    if ((mask & (1u << other)) == 0)
        return;
    stereo.SwitchToEye(other);
    device.SelectStereoEye(other, false);
    // The other eye's constants have been written and bound in the table by now, but the encoder
    // gets them with this flush. Without it the second draw would repeat the first eye.
    device.GetCommandContext().Bindings().Flush(false, kMetalStageVertex, kMetalStageFragment + 1);
    issue();
}

// 100-nanosecond ticks since 1970.
uint64_t FrameTimingClock()
{
    // One second is 10,000,000 ticks, so 2 s and 500 ns give 20,000,005. This is the wall clock,
    // which can step backwards when the system time is set; the frame timing manager therefore
    // compares two ends before it subtracts them.
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 10000000ull + static_cast<uint64_t>(now.tv_nsec) / 100ull;
}

// Copies the size, samples, flags and texture ID. The Metal textures are set apart from this by
// CopyProxyTextures and the load actions by BeginFrame. When the shell has no such surface, the
// proxy keeps its earlier description.
void CopyProxyDescription(RenderSurfaceBase* proxy, const RenderSurfaceBase* source)
{
    if (proxy == nullptr || source == nullptr)
        return;
    proxy->textureID = source->textureID;
    proxy->width = source->width;
    proxy->height = source->height;
    proxy->scaledWidth = source->scaledWidth;
    proxy->scaledHeight = source->scaledHeight;
    proxy->samples = source->samples;
    proxy->flags = source->flags;
}

// The proxies take the display's textures (the shell's surfaces are Metal records): the depth
// proxy draws into the display's depth texture, the colour proxy into the display's off-screen
// target (multisampled with its resolve target) when it has one, else into the drawable;
// textures a proxy kept from surfaces set through the interface are let go.
void CopyProxyTextures(RenderSurfaceBase* proxy, const RenderSurfaceBase* source)
{
    if (proxy == nullptr)
        return;
    const RenderSurfaceMetal* display = static_cast<const RenderSurfaceMetal*>(source);
    RenderSurfaceMetal* metal = AsMetalSurface(proxy);
    // Without a display surface both textures are passed as null, so the proxy does not go on
    // using the textures of an earlier frame.
    SetDisplaySurfaceTexture(*metal, display != nullptr ? display->mainTexture : nullptr,
                             display != nullptr ? display->resolveTexture : nullptr);
    // The constructor gives the depth proxy a colorSurface of 0, which is how it is told from the
    // colour proxy here. Its depth format falls back to 0 when there is no display surface.
    if (proxy->colorSurface == 0)
        metal->depthFormat = display != nullptr ? display->depthFormat : 0;
}
} // namespace

GfxDeviceMetalBase::GfxDeviceMetalBase(MemLabelId label) : GfxThreadableDevice(kGfxRendererMetal, label)
{
    m_Context.SetDevice(this);
    m_Stereo.Initialize(this, this);
    m_MTLDevice = GetMetalShellServices().getMetalDevice();
    // This reference keeps the shell's device alive for as long as this object uses it; the
    // MTLRelease in the destructor gives it back.
    if (m_MTLDevice != nullptr)
        m_MTLDevice->retain();
    InvalidateState();
    ResetFrameStats();
    m_Frame.depthBias = 0.0f;
    m_Frame.slopeDepthBias = 0.0f;
    m_Frame.stateDirty = true;
    m_ReadbackPool = TEVRA_NEW(MemoryPool, label)(label, false, "AsyncDataPool", 16, 4096);
}

// Runs after the destructor of GfxDeviceMetal, which has idled the GPU and deleted the textures,
// heaps and scratch buffers made from the Metal device. The device reference is therefore the last
// thing to go.
GfxDeviceMetalBase::~GfxDeviceMetalBase()
{
    m_ClearShader.Destroy();
    TEVRA_DELETE(m_ReadbackPool, m_MemoryLabel);
    MTLRelease(m_MTLDevice);
}

// Gives 0 without a device, so version checks such as the one for 100000 in
// UpdatePerFrameResources take the path for older systems.
int GfxDeviceMetalBase::GetOSVersion() const
{
    return m_MTLDevice != nullptr ? m_MTLDevice->profile().osVersion : 0;
}

// Forgets what the encoder was last told. The reference becomes -1, which matches no ordinary
// stencil reference, so the next SetStencilState counts as a change even when it passes the same
// state again.
void GfxDeviceMetalBase::InvalidateState()
{
    DefaultInvalidateState();
    m_Context.StencilReference() = -1;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetalBase::Clear(uint32_t clearFlags, const ColorRGBAf* color, float depth, uint32_t stencil)
{
    // Inside an open pass the clear shader draws the clear; otherwise (or without the shader)
    // it is recorded and the next render pass clears by its load actions.
    if (m_Context.GetRenderEncoder() != nullptr)
    {
        // A missing colour clears to zero in all four channels on this path.
        const float values[4] = {color != nullptr ? color->r : 0.0f, color != nullptr ? color->g : 0.0f,
                                 color != nullptr ? color->b : 0.0f, color != nullptr ? color->a : 0.0f};
        if (ClearInPass(clearFlags, values, depth, stencil))
            return;
        // The clear shader could not do it, so the open pass has to end: load actions take effect
        // when a pass begins, and the clear recorded below would have no effect on a pass that is
        // already running.
        EndCurrentPass(true);
    }
    MetalPendingClear& clear = m_Context.PendingClear();
    clear.flags = clearFlags;
    // With no colour given, the pending record keeps the colour it had; the flags, depth and
    // stencil are replaced in either case.
    if (color != nullptr)
    {
        clear.color[0] = color->r;
        clear.color[1] = color->g;
        clear.color[2] = color->b;
        clear.color[3] = color->a;
    }
    clear.depth = depth;
    clear.stencil = stencil;
    m_Context.PendingRenderPass() = true;
}

// The cache owns the returned state and keeps it until the device's destructor clears the caches.
// The caches are made by the constructor of GfxDeviceMetal, not by the base's, so none of the four
// Create calls may be used while the base is being constructed.
const DeviceBlendState* GfxDeviceMetalBase::CreateBlendState(const GfxBlendState& state)
{
    return m_StateCaches->blend.Get(state);
}

const DeviceDepthState* GfxDeviceMetalBase::CreateDepthState(const GfxDepthState& state)
{
    return m_StateCaches->depth.Get(state);
}

const DeviceStencilState* GfxDeviceMetalBase::CreateStencilState(const GfxStencilState& state)
{
    return m_StateCaches->stencil.Get(state);
}

const DeviceRasterState* GfxDeviceMetalBase::CreateRasterState(const GfxRasterState& state)
{
    return m_StateCaches->raster.Get(state);
}

// No dirty flag is needed here: the blend state is part of the pipeline key, which
// ApplyPipelineState builds again for each draw.
void GfxDeviceMetalBase::SetBlendState(const DeviceBlendState* state)
{
    m_BlendState = state;
}

// States are compared by pointer, not by content, so setting the current state again sends nothing
// to the encoder. The flag stays raised until ApplyRenderState has sent the raster state, even if
// the old state is set back in between.
void GfxDeviceMetalBase::SetRasterState(const DeviceRasterState* state)
{
    if (state != m_RasterState)
        m_RasterDirty = true;
    m_RasterState = state;
}

void GfxDeviceMetalBase::SetDepthState(const DeviceDepthState* state)
{
    if (state != m_DepthState)
        m_DepthStencilDirty = true;
    m_DepthState = state;
}

void GfxDeviceMetalBase::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference is sent together with the depth-stencil state, so a change of either one
    // counts: the same state with reference 1 and then 2 has to go to the encoder twice.
    if (state != m_StencilState || stencilRef != m_Context.StencilReference())
        m_DepthStencilDirty = true;
    m_StencilState = state;
    m_Context.StencilReference() = stencilRef;
}

// This mode is one of the three flips that decide the front-face winding in ApplyRenderState.
// Without the raster flag, later draws in the same encoder would keep the old winding.
void GfxDeviceMetalBase::SetUserBackfaceMode(bool invert)
{
    if (invert == m_Frame.userBackfaceMode)
        return;
    m_Frame.userBackfaceMode = invert;
    m_Frame.stateDirty = true;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

// A world matrix that mirrors an odd number of axes reverses the winding of its triangles on
// screen. The fact is recorded here, and ApplyRenderState weighs it against the projection flip
// and the user's mode.
void GfxDeviceMetalBase::SetBackfaceMode(bool oddNegativeScale)
{
    if (oddNegativeScale == m_OddNegativeScale)
        return;
    m_OddNegativeScale = oddNegativeScale;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetalBase::SetViewMatrix(const Matrix4x4f& view)
{
    DefaultSetViewMatrix(view);
    // At the next draw this mark makes ApplyBuiltinMatrices write the view, inverse view and
    // view-projection matrices. The projection mark does the same for projection and
    // view-projection, so a change of either one refreshes the product.
    m_MatrixMarks |= kGfxMatrixViewChanged;
}

void GfxDeviceMetalBase::SetProjectionMatrix(const Matrix4x4f& projection)
{
    DefaultSetProjectionMatrix(projection);
    m_MatrixMarks |= kGfxMatrixProjectionChanged;
}

void GfxDeviceMetalBase::UpdateViewProjectionMatrix()
{
    DefaultUpdateViewProjectionMatrix();
    m_MatrixMarks |= kGfxMatrixViewChanged | kGfxMatrixProjectionChanged;
}

// Writes the built-in matrices into the constant buffers where the current programs read them.
// World and inverse world go out on every call, the view and projection rows when they are marked.
// Skipping unmarked rows works because SetShadersThreadable raises both marks whenever programs
// are set, so a new program does not miss a matrix that has not changed.
void GfxDeviceMetalBase::ApplyBuiltinMatrices()
{
    const MetalProgramState& state = m_Context.Programs();
    BufferBindingsMetal& bindings = m_Context.Bindings();
    const BuiltinShaderValues& values = GetBuiltinShaderValues();
    const Matrix4x4f& world = GetWorldMatrix();
    Matrix4x4f inverseWorld;
    // The inverse is worked out when some stage reads row 1. If the inversion fails, the identity
    // is written in its place, so the constants still hold defined values.
    if (state.matrices[1].stageMask != 0 && !InvertAffineMatrix(world, inverseWorld))
        inverseWorld.SetIdentity();
    const bool view = (m_MatrixMarks & kGfxMatrixViewChanged) != 0;
    const bool projection = (m_MatrixMarks & kGfxMatrixProjectionChanged) != 0;
    // The order must match the rows of the program state: 0 world, 1 inverse world, 2 view, 3
    // inverse view, 4 projection, 5 view-projection. A null entry means unchanged; with the
    // projection mark alone, rows 0, 1, 4 and 5 are written.
    const Matrix4x4f* rows[kMetalBuiltinMatrixRows] = {
        &world,
        &inverseWorld,
        view ? &values.matrices[kBuiltinMatrixView] : nullptr,
        view ? &values.matrices[kBuiltinMatrixInverseView] : nullptr,
        projection ? &values.matrices[kBuiltinMatrixProjection] : nullptr,
        view || projection ? &values.matrices[kBuiltinMatrixViewProjection] : nullptr,
    };
    for (int row = 0; row < kMetalBuiltinMatrixRows; ++row)
    {
        const MetalBuiltinMatrixRow& matrix = state.matrices[row];
        if (rows[row] == nullptr || matrix.stageMask == 0)
            continue;
        // Each stage may keep the same matrix in another constant buffer and at another offset, so
        // the write is repeated for each stage in the mask. The 64 bytes are 16 floats of 4 bytes.
        for (int stage = 0; stage < kMetalMatrixStages; ++stage)
            if ((matrix.stageMask & (1u << stage)) != 0 && matrix.constantBuffers[stage] >= 0 &&
                matrix.entries[stage] != nullptr)
                bindings.WriteConstants(matrix.constantBuffers[stage],
                                        static_cast<uint32_t>(matrix.entries[stage]->location), rows[row]->GetPtr(), 64);
    }
    m_MatrixMarks = 0;
}

// Besides the projection matrices, the flip affects the front-face winding and is a field of the
// depth-stencil key, so all three have to be brought up to date at the next draw.
void GfxDeviceMetalBase::SetInvertProjectionMatrix(bool invert)
{
    DefaultSetInvertProjectionMatrix(invert);
    m_MatrixMarks |= kGfxMatrixProjectionChanged;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetalBase::SetDepthBias(float bias, float slopeBias)
{
    DefaultSetDepthBias(bias, slopeBias);
    m_RasterDirty = true;
}

// Gives the programs the draw's base instance and instance count. A negative entry means that
// there is no such record to fill, but the per-draw buffers are bound all the same. A count of 0
// is stored as 1, so WriteDrawCallInfo(0, 0) writes 0, 1, 0, 0. It has to run before the flush
// that precedes the draw.
void GfxDeviceMetalBase::WriteDrawCallInfo(uint32_t value, uint32_t count)
{
    BufferBindingsMetal& bindings = m_Context.Bindings();
    const int entry = bindings.GetDrawCallInfoEntry();
    if (entry >= 0)
    {
        const uint32_t info[4] = {value, count > 0 ? count : 1u, 0, 0};
        bindings.WriteConstants(entry, 0, info, sizeof(info));
    }
    bindings.BindBuiltinPerDrawBuffers();
}

// A value other than -1 takes the place of the raster state's own cull mode in ApplyRenderState;
// -1 hands the choice back to the raster state.
void GfxDeviceMetalBase::SetForceCullMode(int cullMode)
{
    if (cullMode == m_Frame.forceCullMode)
        return;
    m_Frame.forceCullMode = cullMode;
    m_Frame.stateDirty = true;
    m_RasterDirty = true;
}

RenderSurfaceBase* GfxDeviceMetalBase::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && static_cast<uint32_t>(index) < m_ActiveTargets.colorCount ? m_ActiveTargets.color[index] : nullptr;
}

// Asked of the shell on each call, so the result follows the display's present surface; 0 means
// that there is none.
int GfxDeviceMetalBase::GetDisplayWidth() const
{
    const RenderSurfaceBase* color = GetMetalShellServices().mainDisplayColorSurface();
    return color != nullptr ? color->width : 0;
}

int GfxDeviceMetalBase::GetDisplayHeight() const
{
    const RenderSurfaceBase* color = GetMetalShellServices().mainDisplayColorSurface();
    return color != nullptr ? color->height : 0;
}

// A null marker still pushes a group, because EndProfileEvent pops one without looking at its
// marker. Begin and end calls must come in pairs.
void GfxDeviceMetalBase::BeginProfileEvent(const ProfilerMarker* marker)
{
    m_Context.PushDebugGroup(marker != nullptr ? marker->GetName() : "");
}

void GfxDeviceMetalBase::EndProfileEvent(const ProfilerMarker* /*marker*/)
{
    m_Context.PopDebugGroup();
}

void GfxDeviceMetalBase::SplitCommandBuffer()
{
    if (GetGraphicsCaps().metalCaps.splitCommandBufferCommits)
        m_Context.RequestCommit();
}

// Stage 1 is the vertex stage and stage 2 the fragment stage, as SetTextures numbers them. The
// whole flag is lowered after the second call, so that both stages see the same value.
void GfxDeviceMetalBase::ApplyTextureBindings(MTLRenderCommandEncoder* encoder)
{
    if (encoder == nullptr || m_Textures == nullptr)
        return;
    m_Textures->ApplyBindings(1, 1, encoder, m_TexturesWhole);
    m_Textures->ApplyBindings(2, 2, encoder, m_TexturesWhole);
    m_TexturesWhole = false;
}

// Makes the encoder ready for a draw issued elsewhere, with no vertex declaration or streams. The
// flush comes last because the matrices and the stereo update before it write constants that the
// draw must see.
void GfxDeviceMetalBase::BeforeDrawCall()
{
    MTLRenderCommandEncoder* encoder = EnsureRenderEncoder();
    ApplyTextureBindings(encoder);
    // If no pipeline can be set, the render state is not sent either; its dirty flags stay raised,
    // so the next draw that does get a pipeline sends it.
    if (ApplyPipelineState(nullptr, nullptr, 0))
        ApplyRenderState(encoder);
    ApplyBuiltinMatrices();
    // The stereo update binds the programs' constant buffers; the draw's stages get them now.
    m_Stereo.BeforeDraw();
    m_Context.Bindings().Flush(false, 1, 3);
}

void GfxDeviceMetalBase::SetShadersThreadable(const GpuProgram* const programs[kShaderTypeCount],
                                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                                              const uint8_t* const values[kShaderTypeCount])
{
    MetalParameterResources resources;
    resources.textures = m_Textures;
    resources.findBuffer = &GfxDeviceMetalBase::FindMTLBufferOfHandle;
    resources.owner = this;
    // Applying the parameters also has to turn texture and buffer handles into Metal objects, so
    // the resources carry the texture manager and a lookup function with this device as its owner.
    SetGpuProgramsAndParams(m_Context.Bindings(), m_Context.Programs(), programs, parameters, values, &resources);
    // New programs read every built-in matrix afresh.
    m_MatrixMarks = kGfxMatrixViewChanged | kGfxMatrixProjectionChanged;
}

void GfxDeviceMetalBase::SetShaderPropertiesCopied(const ShaderPropertySheet& sheet)
{
    if (sheet.GetPropertyCount() == 0)
        return;
    MetalParameterResources resources;
    resources.textures = m_Textures;
    resources.findBuffer = &GfxDeviceMetalBase::FindMTLBufferOfHandle;
    resources.owner = this;
    const MetalProgramState& state = m_Context.Programs();
    dynamic_array<uint8_t> values(kMemTempAlloc);
    for (ShaderType stage : {kShaderVertex, kShaderFragment})
    {
        if (state.programs[stage] == nullptr || state.parameters[stage] == nullptr)
            continue;
        // One array serves both stages. It is emptied first so that the fragment stage's values
        // are not mixed with what the vertex stage left behind.
        values.clear();
        state.parameters[stage]->PrepareValues(sheet, values);
        ApplyGpuProgram(m_Context.Bindings(), stage, *state.parameters[stage], values.data(), &resources);
    }
}

void GfxDeviceMetalBase::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    if (m_Textures == nullptr || textures == nullptr)
        return;
    // The texture manager numbers its stages 0 compute, 1 vertex, 2 fragment. Any other shader
    // type ends up in 0, the stage that the tessellation pre-pass applies to its compute encoder.
    const int textureStage = stage == kShaderVertex ? 1 : stage == kShaderFragment ? 2 : 0;
    for (int i = 0; i < count; ++i)
        m_Textures->SetTexture(textureStage, textures[i].bindIndex, textures[i].samplerIndex, -1, textures[i].textureID);
}

void GfxDeviceMetalBase::SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings)
{
    if (m_Textures != nullptr)
        m_Textures->SetTextureParams(texture, settings);
}

void GfxDeviceMetalBase::UploadTexture2D(TextureID id, int dimension, const uint8_t* data, int dataSize, int width,
                                         int height, GraphicsFormat format, int mipCount, uint32_t flags)
{
    if (width == 0 || height == 0 || m_Textures == nullptr)
        return;
    // Tested before the cast to 64 bits: a size of -1 would otherwise turn into
    // 18446744073709551615 bytes.
    FAIL_IF(dataSize < 0, "UploadTexture2D: texture %u with %d bytes", id, dataSize);
    m_Textures->UploadTexture(id, dimension, format, data, static_cast<uint64_t>(dataSize), 0, width, height, 1,
                              mipCount, static_cast<int>(flags), &m_Context);
}

void GfxDeviceMetalBase::UploadTextureSubData2D(TextureID id, const uint8_t* data, int dataSize, int mip, int x, int y,
                                                int width, int height, GraphicsFormat format, uint32_t /*uploadFlags*/)
{
    if (m_Textures == nullptr)
        return;
    FAIL_IF(dataSize < 0, "UploadTextureSubData2D: texture %u with %d bytes", id, dataSize);
    m_Textures->UpdateSubRect(m_Context, id, data, static_cast<uint64_t>(dataSize), mip, x, y, width, height, format);
}

void GfxDeviceMetalBase::UploadTextureCube(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                           GraphicsFormat format, int mipCount, uint32_t flags)
{
    if (m_Textures == nullptr)
        return;
    FAIL_IF(dataSize < 0 || faceDataSize < 0, "UploadTextureCube: texture %u with %d bytes", id, dataSize);
    // The second size is that of one face. Arrays pass the size of one slice in the same place,
    // while 2D and 3D uploads pass 0.
    m_Textures->UploadTexture(id, 4, format, data, static_cast<uint64_t>(dataSize), static_cast<uint64_t>(faceDataSize),
                              size, size, 1, mipCount, static_cast<int>(flags), &m_Context);
}

void GfxDeviceMetalBase::UploadTexture3D(TextureID id, const uint8_t* data, int dataSize, int width, int height,
                                         int depth, GraphicsFormat format, int mipCount, uint32_t flags)
{
    if (m_Textures == nullptr)
        return;
    FAIL_IF(dataSize < 0, "UploadTexture3D: texture %u with %d bytes", id, dataSize);
    m_Textures->UploadTexture(id, 3, format, data, static_cast<uint64_t>(dataSize), 0, width, height, depth, mipCount,
                              static_cast<int>(flags), &m_Context);
}

void GfxDeviceMetalBase::UploadTexture2DArray(TextureID id, const uint8_t* data, int dataSize, int width, int height,
                                              int depth, GraphicsFormat format, int mipCount, uint32_t flags)
{
    if (m_Textures == nullptr)
        return;
    FAIL_IF(dataSize < 0 || depth <= 0, "UploadTexture2DArray: texture %u with %d bytes, %d slices", id, dataSize, depth);
    // dataSize is one slice; the data holds depth of them.
    m_Textures->UploadTexture(id, 5, format, data, static_cast<uint64_t>(dataSize) * static_cast<uint64_t>(depth),
                              static_cast<uint64_t>(dataSize), width, height, depth, mipCount, static_cast<int>(flags),
                              &m_Context);
}

void GfxDeviceMetalBase::DeleteTexture(TextureID id)
{
    if (m_Textures != nullptr)
        m_Textures->DeleteTexture(id);
}

// After the swap the source ID refers to the destination's old texture, so deleting the source
// removes the old texture and leaves the new one under the destination ID. The ID is freed last,
// so that it cannot be given out again while its entry still exists.
void GfxDeviceMetalBase::ReplaceTexture(void* /*context*/, TextureID dst, TextureID src)
{
    SwapTextureEntriesMetal(dst, src);
    DeleteTexture(src);
    FreeTextureID(src);
}

namespace
{
// An asynchronous upload: the creation record and the staging memory the caller fills.
struct MetalAsyncUpload
{
    AsyncTextureUploadMetal record;
    // Owned by this record. CreateTexture receives the pointer before the caller has written any
    // pixels, and UploadLevels later gets the creation record alone, so the memory must stay at
    // this address until the upload is committed.
    uint8_t* staging = nullptr;
    uint64_t stagingSize = 0;
};

// Shared by a failed create, a release and a finish. It gives up the record's reference to the
// texture as well as the staging memory, so nothing in the record may be used afterwards.
void MetalAsyncUploadFree(MetalAsyncUpload* upload)
{
    if (upload == nullptr)
        return;
    MTLRelease(upload->record.texture);
    if (upload->staging != nullptr)
        TEVRA_FREE(kMemDefault, upload->staging);
    TEVRA_DELETE(upload, kMemDefault);
}
} // namespace

// An asynchronous upload goes through Begin, Create, GetBuffer, where the caller fills the staging
// memory, Commit and Finish; Release drops one that will not be finished. Begin allocates nothing.
// It clears the caller's record and says whether this route can be taken, which holds for 2D
// textures (dimension 2).
bool GfxDeviceMetalBase::AsyncUploadBegin(TextureID /*id*/, int dimension, int /*width*/, int /*height*/,
                                          int /*mipCount*/, void** record)
{
    if (record != nullptr)
        *record = nullptr;
    return dimension == 2 && m_Textures != nullptr;
}

void* GfxDeviceMetalBase::AsyncUploadCreate(TextureID id, GraphicsFormat format, int width, int height, int mipCount,
                                            uint32_t flags)
{
    if (m_Textures == nullptr || width <= 0 || height <= 0)
        return nullptr;
    // A mip count of 0 or less is taken as one level, so the staging memory holds at least the top
    // level.
    const int levels = mipCount > 0 ? mipCount : 1;
    const uint64_t bytes = ComputeMipChainSize(width, height, 1, format, levels);
    // AsyncUploadGetBuffer reports the size as an int, so 0x7FFFFFFF bytes is the most an upload
    // may have. A size of 0 is refused as well, before anything has been allocated.
    FAIL_IF_V(bytes == 0 || bytes > 0x7FFFFFFFull, nullptr, "Metal: no staging memory for a %d x %d %s texture", width,
              height, GetFormatString(format).c_str());
    MetalAsyncUpload* upload = TEVRA_NEW(MetalAsyncUpload, kMemDefault)();
    upload->staging = static_cast<uint8_t*>(TEVRA_MALLOC(kMemDefault, bytes));
    upload->stagingSize = bytes;
    if (!m_Textures->CreateTexture(id, 2, format, upload->staging, bytes, 0, width, height, 1, levels,
                                   static_cast<int>(flags), upload->record))
    {
        MetalAsyncUploadFree(upload);
        return nullptr;
    }
    return upload;
}

// A null upload gives a null buffer and size 0. The buffer argument itself must not be null, as it
// is written without a test.
int GfxDeviceMetalBase::AsyncUploadGetBuffer(void* upload, void** buffer)
{
    MetalAsyncUpload* record = static_cast<MetalAsyncUpload*>(upload);
    *buffer = record != nullptr ? record->staging : nullptr;
    return record != nullptr ? static_cast<int>(record->stagingSize) : 0;
}

void GfxDeviceMetalBase::AsyncUploadRelease(void* upload)
{
    MetalAsyncUploadFree(static_cast<MetalAsyncUpload*>(upload));
}

// Sends the filled staging levels to the texture. It works on the record alone, whereas
// AsyncUploadFinish also needs the command context. The staging memory has to be completely
// written before this call.
void GfxDeviceMetalBase::AsyncUploadCommit(void* upload)
{
    MetalAsyncUpload* record = static_cast<MetalAsyncUpload*>(upload);
    if (record != nullptr && m_Textures != nullptr)
        m_Textures->UploadLevels(record->record);
}

// Takes the address of the caller's handle so that it can clear it once the record is freed; a
// second call with the same handle then returns at the first test.
void GfxDeviceMetalBase::AsyncUploadFinish(void** upload)
{
    if (upload == nullptr || *upload == nullptr)
        return;
    MetalAsyncUpload* record = static_cast<MetalAsyncUpload*>(*upload);
    if (m_Textures != nullptr)
        m_Textures->FinishUpload(record->record, &m_Context);
    MetalAsyncUploadFree(record);
    *upload = nullptr;
}

// The pointer has to be a Metal texture: the cast is not checked and the kind is ignored.
// UnregisterNativeTexture removes the entry by the same route as a texture made by the engine.
void GfxDeviceMetalBase::RegisterNativeTexture(TextureID id, void* nativeTexture, int /*kind*/)
{
    RegisterTextureEntry(id, static_cast<MTLTexture*>(nativeTexture));
}

void GfxDeviceMetalBase::UnregisterNativeTexture(TextureID id)
{
    DeleteTexture(id);
}

void* GfxDeviceMetalBase::GetNativeTexturePointer(TextureID id)
{
    return m_Textures != nullptr ? m_Textures->GetNativeTextureForID(id) : nullptr;
}

void GfxDeviceMetalBase::IssuePluginCustomTextureUpdate(PluginEventCallback callback,
                                                        const PluginCustomTextureUpdateParams& parameters)
{
    // The plug-in's callback takes the record after the event.
    typedef void (*TextureUpdateCallbackMetal)(int eventId, void* record);
    const TextureUpdateCallbackMetal update =
        reinterpret_cast<TextureUpdateCallbackMetal>(reinterpret_cast<void (*)()>(callback));
    FAIL_IF(update == nullptr, "Metal: a plug-in texture update without its callback");
    FAIL_IF(parameters.eventId > 1, "Metal: plug-in texture update version %u is not known", parameters.eventId);
    // The record's texture field carries an engine texture ID in pointer form, so it is narrowed
    // to an ID and looked up, not dereferenced.
    const TextureID id = static_cast<TextureID>(reinterpret_cast<uintptr_t>(parameters.texture));
    const TextureEntryMetal* entry = GetTextureEntryMetal(id);
    if (entry == nullptr || entry->texture == nullptr || m_Textures == nullptr)
        return;
    MTLTexture* texture = entry->texture;
    const GraphicsFormat format = GetGraphicsFormatFromMetal(texture->pixelFormat(), GetOSVersion());
    const uint32_t pixelBytes = GetRowBytesFromWidthAndFormat(1, GetTextureFormat(format));
    PluginCustomTextureUpdateParams record = parameters;
    record.format = static_cast<uint32_t>(format);
    record.width = static_cast<uint32_t>(texture->width());
    record.height = static_cast<uint32_t>(texture->height());
    // One pixel's row size is its size in bytes: a format with 4 bytes per pixel is reported to
    // the plug-in as 32 bits.
    record.bitsPerPixel = pixelBytes * 8;
    // Cleared before the first event, so a pointer found afterwards was put there by the plug-in.
    // If the field is still null, the texture is left as it is.
    record.texData = nullptr;
    // Version 0 of the interface uses events 7 and 8, version 1 uses 9 and 10. The first event of
    // a pair asks for the pixels and the second ends the update.
    const int beginEvent = parameters.eventId == 0 ? 7 : 9;
    update(beginEvent, &record);
    if (record.texData != nullptr)
    {
        const int width = static_cast<int>(texture->width()), height = static_cast<int>(texture->height());
        const uint64_t size = uint64_t(GetRowBytesFromWidthAndFormat(width, GetTextureFormat(format))) * uint64_t(height);
        m_Textures->UpdateSubRect(m_Context, id, static_cast<const uint8_t*>(record.texData), size, 0, 0, 0, width,
                                  height, format);
    }
    // Sent after the upload because the pixels belong to the plug-in and have to stay readable
    // until UpdateSubRect has returned. It is also sent when there were no pixels, so each begin
    // event gets its end.
    update(beginEvent + 1, &record);
}

// A static function, as the parameter code calls it through a plain pointer with the owner as
// void. The owner was stored as a pointer to the base class and must be cast back to exactly that
// type before the dynamic cast to the full device.
MTLBuffer* GfxDeviceMetalBase::FindMTLBufferOfHandle(void* owner, uint32_t handle)
{
    GfxDeviceMetal* device = dynamic_cast<GfxDeviceMetal*>(static_cast<GfxDeviceMetalBase*>(owner));
    return device != nullptr ? device->FindMTLBufferByHandle(handle) : nullptr;
}

void GfxDeviceMetalBase::SetGpuProgramName(GpuProgram* program, const char* name)
{
    GpuProgramMetal* metal = dynamic_cast<GpuProgramMetal*>(program);
    if (metal == nullptr)
        return;
    metal->SetName(name);
    // The patch kernel is a Metal function apart from the vertex function, so it is labelled here
    // under the same name, where function labels are supported.
    if (GetGraphicsCaps().metalCaps.hasFunctionLabels && metal->GetPatchKernel() != nullptr)
        metal->GetPatchKernel()->setLabel(name);
}

void GfxDeviceMetalBase::UpdateConstantBufferKeys(const uint64_t* oldKeys, const uint64_t* newKeys, int count)
{
    if (oldKeys == nullptr || newKeys == nullptr)
        return;
    BufferBindingsMetal& bindings = m_Context.Bindings();
    // The upper half of a key holds the buffer's size. A new key of 0x0000010000000007 resizes the
    // buffer found under the old key to 0x100, that is 256 bytes.
    for (int i = 0; i < count; ++i)
        bindings.ResizeConstantBuffer(oldKeys[i], static_cast<uint32_t>(newKeys[i] >> 32));
}

void GfxDeviceMetalBase::SetRenderSurfaceFlags(RenderSurfaceBase* base, uint32_t flags)
{
    if (base == nullptr)
        return;
    RenderSurfaceMetal* surface = AsMetalSurface(base);
    if ((flags & kMetalSurfaceRenderSingleSample) != 0 && !GetGraphicsCaps().metalCaps.hasStoreAndResolve &&
        surface->mainTexture != nullptr)
    {
        // An attachment of the pass being set up keeps the textures it was set up with.
        bool attached = m_ActiveTargets.depth != nullptr && AsMetalSurface(m_ActiveTargets.depth)->mainTexture == surface->mainTexture;
        for (uint32_t i = 0; i < m_ActiveTargets.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
            attached = attached || (m_ActiveTargets.color[i] != nullptr &&
                                    AsMetalSurface(m_ActiveTargets.color[i])->mainTexture == surface->mainTexture);
        // Drops this one bit; the caller's other flags still take effect.
        if (attached)
            flags &= ~kMetalSurfaceRenderSingleSample;
    }
    surface->renderFlags = flags;
}

void GfxDeviceMetalBase::UpdateConstantBuffer(uint64_t key, const void* data, uint64_t size)
{
    BufferBindingsMetal& bindings = m_Context.Bindings();
    const int entry = data != nullptr ? bindings.FindConstantBuffer(key) : -1;
    if (entry < 0)
        return;
    // The write takes a 32-bit size, and a cast of 4294967296 would give 0, so larger sizes are
    // refused. Null data and unknown keys have already returned without a message.
    FAIL_IF(size > 0xFFFFFFFFull, "Metal: constant buffer update of %llu bytes", static_cast<unsigned long long>(size));
    bindings.WriteConstants(entry, 0, data, static_cast<uint32_t>(size));
}

bool GfxDeviceMetalBase::IsShaderActive(ShaderType type) const
{
    // The type is used as an index into the program array below, so values outside it must be
    // turned away first.
    if (type < 0 || type >= kShaderTypeCount)
        return false;
    const MetalProgramState& programs = m_Context.Programs();
    // Metal tessellates from the vertex program's patch kernel: hull and domain stages are active
    // whenever the vertex program has a patch type.
    if (type == kShaderHull || type == kShaderDomain)
    {
        const GpuProgramMetal* vertex = dynamic_cast<const GpuProgramMetal*>(programs.programs[kShaderVertex]);
        return vertex != nullptr && vertex->GetPatchType() != 0;
    }
    return programs.programs[type] != nullptr;
}

void GfxDeviceMetalBase::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    DefaultDestroyGpuProgram(program);
    // No stage keeps a program that is gone.
    MetalProgramState& programs = m_Context.Programs();
    // The program may already be destroyed here, so its pointer is compared and not followed.
    // Every stage is looked at, and the parameters are cleared with the program so that no stage
    // is left with half of the pair.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (programs.programs[stage] == program)
        {
            programs.programs[stage] = nullptr;
            programs.parameters[stage] = nullptr;
        }
}

void GfxDeviceMetalBase::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The proxies take copies of the records: each holds its own references to the textures.
    RenderSurfaceBase* const sources[2] = {color, depth};
    // The order keeps the reference counts right. First the proxies let go of their old textures,
    // then the call below overwrites the records with the sources' pointers, then the new textures
    // are retained. Releasing after the overwrite would drop a reference to the new textures and
    // lose the old ones.
    for (int i = 0; i < 2; ++i)
    {
        RenderSurfaceBase* proxy = i == 0 ? GetBackBufferColorSurface() : GetBackBufferDepthSurface();
        // A proxy passed in as its own source is left out, here and in the retain loop, because
        // its record already holds the references it needs.
        if (sources[i] != nullptr && proxy != nullptr && proxy != sources[i])
            ReleaseSurfaceTextures(*AsMetalSurface(proxy));
    }
    DefaultSetBackBufferColorDepthSurface(color, depth);
    for (int i = 0; i < 2; ++i)
    {
        RenderSurfaceBase* proxy = i == 0 ? GetBackBufferColorSurface() : GetBackBufferDepthSurface();
        if (sources[i] != nullptr && proxy != sources[i])
            RetainSurfaceTextures(*AsMetalSurface(proxy));
    }
    // A pass that is still open draws into the old textures, so it ends here and the next one
    // begins with the new surfaces.
    EndCurrentPass(false);
}

void GfxDeviceMetalBase::ApplyEyeScissor(const Rectf& rect)
{
    SetScissorRect(rect);
}

void GfxDeviceMetalBase::SelectStereoEye(int eye, bool indexOnly)
{
    BufferBindingsMetal& bindings = m_Context.Bindings();
    // When both eyes are drawn at once the index written is 0. The record has four integers, 16
    // bytes, and the eye stands in the first.
    const int32_t eyeIndex[4] = {eye == kStereoEyeBoth ? 0 : eye, 0, 0, 0};
    const int eyeEntry = bindings.GetStereoEyeIndexEntry();
    if (eyeEntry >= 0)
        bindings.WriteConstants(eyeEntry, 0, eyeIndex, sizeof(eyeIndex));
    // With indexOnly the eye index is enough: the stereo globals keep their contents and the other
    // constant buffers are not bound again.
    if (indexOnly)
    {
        bindings.BindBuiltinPerDrawBuffers();
        return;
    }
    const int globalsEntry = bindings.GetStereoGlobalsEntry();
    if (globalsEntry >= 0)
    {
        bindings.WriteConstants(globalsEntry, 0, m_Stereo.GetImage(1), kStereoGlobalsSize);
    }
    bindings.BindConstantBuffers();
}

// Builds the parts in the order they depend on each other: the scratch buffers before the bindings
// that use them and the heap allocator before the texture manager that takes it. Plug-ins are told
// last, when the device can already be used.
GfxDeviceMetal::GfxDeviceMetal(MemLabelId label) : GfxDeviceMetalBase(label)
{
    m_DepthStencilStates = TEVRA_NEW(DepthStencilStateCacheMetal, label)(m_MTLDevice);
    m_VertexDeclarations = TEVRA_NEW(VertexDeclarationCacheMetal, label)(GetGfxThreadingMode());
    s_CurrentDevice = this;
    m_StateCaches = TEVRA_NEW(GfxDeviceStateCaches, label)();
    MetalCommandContext::CreateFrameSemaphore();
    // The back-buffer proxies: 2D, one sample, one level, marked as the back buffer.
    DefaultSetBackBufferColorDepthSurface(nullptr, nullptr);
    for (RenderSurfaceBase* proxy : {GetBackBufferColorSurface(), GetBackBufferDepthSurface()})
    {
        proxy->samples = 1;
        proxy->mipCount = 1;
        proxy->dimension = 2;
        proxy->backBuffer = 1;
    }
    GetBackBufferColorSurface()->colorSurface = 1;
    GetBackBufferDepthSurface()->colorSurface = 0;
    m_RenderTargetFormats.reserve(16);
    m_FrameTimingManager = TEVRA_NEW(FrameTimingManagerMetal, label)();
    // The shared buffer is memory the CPU writes, the private one is memory for the GPU alone,
    // such as the tessellation pre-pass output; GetScratchBuffer gives them out as 0 and 3. Both
    // put their retired chunks on one list, so that list must outlive them.
    m_ScratchShared = TEVRA_NEW(MetalScratchBuffer, label)(m_MTLDevice, 0, 4u << 20, 16, 4, 0, &m_RetiredChunks);
    m_ScratchPrivate = TEVRA_NEW(MetalScratchBuffer, label)(m_MTLDevice, 3, 4u << 20, 1, 1,
                                                           MTLResourceStorageModePrivate, &m_RetiredChunks);
    m_Heaps = TEVRA_NEW(MetalHeapAllocator, label)(m_MTLDevice);
    m_Textures = TEVRA_NEW(TexturesMetal, label)(m_MTLDevice, GetOSVersion(), m_Heaps);
    // Re-created textures whose native texture was handed out are copied into it after each pass.
    m_Context.SetEndRenderEncoderHook(
        [](void* device) {
            GfxDeviceMetal* self = static_cast<GfxDeviceMetal*>(device);
            self->GetTextures().CopyToHandedOutTextures(self->GetCommandContext());
        },
        this);
    BufferBindingsMetal& bindings = m_Context.Bindings();
    bindings.SetScratch(m_ScratchShared);
    bindings.ResetForNewFrame();
    // Event 0 announces the device to the plug-ins; the destructor sends event 1 with a null
    // device as its counterpart.
    SendGfxDeviceEventToPlugins(m_MTLDevice, kGfxRendererMetal, 0);
}

// The whole colour array is compared, unused slots included. Two equal passes match because
// OnRenderEncoderBegun starts from a fresh record, where slots without a texture keep their
// default.
bool MetalAttachmentFormats::operator==(const MetalAttachmentFormats& other) const
{
    return memcmp(color, other.color, sizeof(color)) == 0 && depth == other.depth && sampleCount == other.sampleCount &&
           colorCount == other.colorCount;
}

// Turns a set of attachment formats into a small number that stands for it in the pipeline key.
// Entries are appended and not moved, so an index that is part of a key keeps its meaning. The
// search is linear, over the distinct sets seen so far.
uint16_t GfxDeviceMetal::InternAttachmentFormats(const MetalAttachmentFormats& formats)
{
    for (size_t i = 0; i < m_RenderTargetFormats.size(); ++i)
        if (m_RenderTargetFormats[i] == formats)
            return static_cast<uint16_t>(i);
    // Indices are 16 bits wide, so the list has to stop growing before an index would wrap round
    // and name another set.
    FAIL_IF_V(m_RenderTargetFormats.size() >= 0xFFFF, 0, "Metal: too many distinct render-target format sets");
    m_RenderTargetFormats.push_back(formats);
    return static_cast<uint16_t>(m_RenderTargetFormats.size() - 1);
}

// An index outside the list gives a default record, not a read past the end.
MetalAttachmentFormats GfxDeviceMetal::GetAttachmentFormats(uint16_t index) const
{
    return index < m_RenderTargetFormats.size() ? m_RenderTargetFormats[index] : MetalAttachmentFormats();
}

void GfxDeviceMetal::OnRenderEncoderBegun(const MTLRenderPassDescriptor* pass)
{
    MetalAttachmentFormats formats;
    for (int i = 0; i < kMTLMaxColorAttachments; ++i)
    {
        const MTLTexture* texture = pass->colorAttachments[i].texture();
        if (texture == nullptr)
            continue;
        formats.color[i] = static_cast<uint16_t>(texture->pixelFormat());
        // The count is the highest used slot plus one, not the number of textures: with textures
        // in slots 0 and 2 it is 3, and slot 1 keeps its default format.
        formats.colorCount = static_cast<uint8_t>(i + 1);
        formats.sampleCount = static_cast<uint8_t>(texture->sampleCount());
    }
    if (const MTLTexture* depth = pass->depthAttachment.texture())
    {
        formats.depth = static_cast<uint16_t>(depth->pixelFormat());
        // A pass with depth alone, such as a shadow map, has no colour texture to take the sample
        // count from, so it comes from here.
        formats.sampleCount = static_cast<uint8_t>(depth->sampleCount());
    }
    m_PassFormats = InternAttachmentFormats(formats);
    // A new Metal encoder starts with no pipeline. If the old pointer stayed, ApplyPipelineState
    // would take the same pipeline as already set, skip the call and leave the draw without one.
    m_EncoderPipeline = nullptr;
}

namespace
{
// The buffer index of vertex stream 0: after the vertex program's buffers and constant buffers.
uint16_t MetalFirstVertexBufferIndex(const GpuProgramParameters* parameters)
{
    if (parameters == nullptr)
        return 0;
    // With 2 buffers and 3 constant buffers in the vertex program, stream 0 is bound at index 5,
    // stream 1 at 6 and so on. The pipeline key carries the same number, so binding and vertex
    // layout agree.
    return static_cast<uint16_t>(parameters->GetBufferParams().size() + parameters->GetConstantBuffers().size());
}

// Serves the statistics. Ten elements make 3 triangles as a list, 8 as a strip and 2 * (10 / 4) =
// 4 as quads. The tests on the strips keep 0 or 1 elements from wrapping round to a huge unsigned
// count.
uint64_t MetalPrimitiveCount(int topology, uint64_t elements)
{
    switch (topology)
    {
        case kPrimitiveTriangles: return elements / 3;
        case kPrimitiveTriangleStrip: return elements < 2 ? 0 : elements - 2;
        case kPrimitiveQuads: return 2 * (elements / 4);
        case kPrimitiveLines: return elements / 2;
        case kPrimitiveLineStrip: return elements == 0 ? 0 : elements - 1;
        default: return elements;
    }
}

// On false the out value is left unset, so callers must test the result before they use it.
bool MetalPrimitiveTypeOf(int topology, MTLPrimitiveType& out)
{
    switch (topology)
    {
        case kPrimitiveTriangles: out = MTLPrimitiveTypeTriangle; return true;
        case kPrimitiveTriangleStrip: out = MTLPrimitiveTypeTriangleStrip; return true;
        case kPrimitiveLines: out = MTLPrimitiveTypeLine; return true;
        case kPrimitiveLineStrip: out = MTLPrimitiveTypeLineStrip; return true;
        case kPrimitivePoints: out = MTLPrimitiveTypePoint; return true;
        default: return false; // quads have no Metal primitive
    }
}
} // namespace

// Builds a key from the programs, blend state, pass formats and vertex layout, gets the pipeline
// for it and sets it on the encoder. The key uses the format index stored when the encoder began,
// so the encoder has to exist first. On false there is no usable pipeline and the caller must not
// draw.
bool GfxDeviceMetal::ApplyPipelineState(const VertexDeclaration* declaration, const uint32_t* strides, int streamCount)
{
    const MetalProgramState& programs = m_Context.Programs();
    GpuProgramMetal* vertex = dynamic_cast<GpuProgramMetal*>(const_cast<GpuProgram*>(programs.programs[kShaderVertex]));
    GpuProgramMetal* fragment =
        dynamic_cast<GpuProgramMetal*>(const_cast<GpuProgram*>(programs.programs[kShaderFragment]));
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (vertex == nullptr || fragment == nullptr || encoder == nullptr || !vertex->IsSupported() ||
        !fragment->IsSupported())
        return false;
    metal::PipeKey key = metal::MakePipeKey();
    key.vertexProgram = vertex;
    key.fragmentProgram = fragment;
    key.declaration = static_cast<const VertexDeclarationMetal*>(declaration);
    key.blendState = m_BlendState;
    key.attachmentFormatIndex = m_PassFormats;
    key.fragmentRemap = m_RemapKey;
    key.firstVertexBufferIndex = MetalFirstVertexBufferIndex(programs.parameters[kShaderVertex]);
    if (vertex->GetPatchType() != 0)
        key.flags |= metal::kPipeKeyTessellation;
    if (streamCount > 0)
        metal::SetPipeKeyStrides(key, strides, streamCount);
    MTLRenderPipelineState* state = GetPipelineState(vertex, key);
    if (state == nullptr)
        return false;
    // The pipeline last set on this encoder is remembered, so consecutive draws with the same key
    // do not set it again.
    if (state != m_EncoderPipeline)
    {
        encoder->setRenderPipelineState(state);
        m_EncoderPipeline = state;
    }
    return true;
}

// Sends the depth-stencil and raster state to the encoder if their flags are raised. Each flag is
// lowered as its part is sent, so a setter that changes something the encoder holds must raise it
// again.
void GfxDeviceMetal::ApplyRenderState(MTLRenderCommandEncoder* encoder)
{
    if (encoder == nullptr)
        return;
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        const MTLTexture* depth = encoder->passDescriptor().depthAttachment.texture();
        // The key joins the engine's states with facts about the pass: one depth state needs
        // different Metal objects depending on whether the pass has a depth texture and whether
        // that texture's format has stencil bits.
        DepthStencilKeyMetal key;
        key.depthState = m_DepthState;
        key.stencilState = m_StencilState;
        key.invertProjection = GetInvertProjectionMatrix() ? 1 : 0;
        key.hasDepth = depth != nullptr ? 1 : 0;
        key.hasStencil = depth != nullptr && HasMetalStencil(depth->pixelFormat()) ? 1 : 0;
        if (depth != nullptr)
            encoder->setDepthStencilState(GetDepthStencilState(key));
        encoder->setStencilReferenceValue(static_cast<uint32_t>(m_Context.StencilReference()));
    }
    if (m_RasterState != nullptr && m_RasterDirty)
    {
        m_RasterDirty = false;
        const GfxRasterState& raster = m_RasterState->sourceState;
        // A forced mode other than -1 wins over the raster state. Of the result, 1 culls front
        // faces, 2 back faces, and anything else turns culling off.
        const int cull = GetForceCullMode() != -1 ? GetForceCullMode() : raster.cullMode;
        encoder->setCullMode(cull == 1 ? MTLCullModeFront : cull == 2 ? MTLCullModeBack : MTLCullModeNone);
        // A mirrored scale and a flipped projection each reverse the winding, and together they
        // cancel out; the user's mode adds one more flip. An odd number of the three gives
        // counter-clockwise. With all three set, mirrored is false, differs from the user's true,
        // and the result is counter-clockwise.
        const bool mirrored = m_OddNegativeScale != GetInvertProjectionMatrix();
        encoder->setFrontFacingWinding(mirrored != GetUserBackfaceMode() ? MTLWindingCounterClockwise
                                                                         : MTLWindingClockwise);
        float bias = 0.0f, slope = 0.0f;
        GetDepthBias(bias, slope);
        // The device's bias and the raster state's are added and then negated, slope included:
        // biases of 1 and 2 reach Metal as -3.
        encoder->setDepthBias(-(bias + static_cast<float>(raster.depthBias)), -(raster.slopeScaledDepthBias + slope),
                              0.0f);
        if (GetOSVersion() >= 110000 && GetGraphicsCaps().metalCaps.hasDepthClipMode)
            encoder->setDepthClipMode(raster.depthClip != 0 ? MTLDepthClipModeClip : MTLDepthClipModeClamp);
        encoder->setTriangleFillMode(m_Wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
    }
}

void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                 const uint32_t* strides, int streamCount, const DrawBuffersRange* ranges,
                                 int rangeCount, VertexDeclaration* declaration)
{
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    // Checked before the loop below, because the array of strides on the stack has eight places.
    FAIL_IF(streamCount > 8 || streamCount < 0, "Metal: a draw of %d vertex streams (8 at most)", streamCount);
    uint32_t streamStrides[8] = {};
    // The caller's strides come first; without them each stream takes its buffer's own stride, and
    // an empty stream gets 0.
    for (int i = 0; i < streamCount; ++i)
        streamStrides[i] = strides != nullptr ? strides[i]
                           : vertexBuffers != nullptr && vertexBuffers[i] != nullptr ? vertexBuffers[i]->GetDesc().stride
                                                                                    : 0;
    StereoDrawArgs args;
    args.indexBuffer = indexBuffer;
    args.indexStride = indexStride;
    args.vertexBuffers = vertexBuffers;
    // The arguments point at the local array, so they are good for this call and must not be kept
    // by the stereo code.
    args.strides = streamStrides;
    args.streamCount = streamCount;
    args.ranges = ranges;
    args.rangeCount = rangeCount;
    args.declaration = declaration;
    // Once, once per targeted eye, or once with instanced eyes, as the stereo mode asks.
    m_Stereo.BeforeDraw();
    m_Stereo.DispatchDraw(args);
    m_Stereo.AfterDraw();
    AfterDrawCall();
}

void GfxDeviceMetal::DrawStereo(const StereoDrawArgs& args, bool instancedStereo)
{
    MTLRenderCommandEncoder* encoder = args.declaration != nullptr ? EnsureRenderEncoder() : nullptr;
    // Nothing below may run without a pipeline. The encoder has to come first, since beginning one
    // sets the pass formats that the pipeline key needs.
    if (encoder == nullptr || !ApplyPipelineState(args.declaration, args.strides, args.streamCount))
        return;
    ApplyTextureBindings(encoder);
    ApplyRenderState(encoder);
    ApplyBuiltinMatrices();
    // The pipeline's programs take the eye's constants.
    SelectStereoEye(m_Stereo.GetCurrentEye(), false);
    const GpuProgramMetal* vertexProgram = dynamic_cast<const GpuProgramMetal*>(m_Context.Programs().programs[kShaderVertex]);
    // A program with a patch type cannot draw its vertices directly: a compute kernel has to
    // process them first, so the draw leaves by the tessellation path.
    if (vertexProgram != nullptr && vertexProgram->GetPatchType() != 0)
    {
        DrawBuffersTessellated(args, instancedStereo ? 1 : 0, encoder, vertexProgram->GetWireframeMode());
        return;
    }
    BufferBindingsMetal& bindings = m_Context.Bindings();
    const int first = MetalFirstVertexBufferIndex(m_Context.Programs().parameters[kShaderVertex]);
    BufferMetal* indices = static_cast<BufferMetal*>(args.indexBuffer);
    const MTLIndexType indexType = args.indexStride == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16;
    GfxDeviceStats::DrawCounters& stats = m_Stats.draws;
    for (int r = 0; r < args.rangeCount; ++r)
    {
        const DrawBuffersRange& range = args.ranges[r];
        MTLPrimitiveType type;
        // A range whose topology Metal cannot draw, such as quads, is passed over and the other
        // ranges are still drawn.
        if (!MetalPrimitiveTypeOf(range.topology, type))
            continue;
        WriteDrawCallInfo(range.baseInstance, range.instanceCount);
        // Base vertex as a stream offset: no base-vertex draw call is needed.
        bool offsetsFit = true;
        for (int i = 0; i < args.streamCount && args.vertexBuffers != nullptr; ++i)
        {
            if (args.vertexBuffers[i] == nullptr)
                continue;
            // The base vertex becomes a byte offset, worked out in 64 bits: a stride of 32 and
            // base vertex 1000 give 32000. SetBuffer takes a signed 32-bit offset, so anything
            // above 0x7FFFFFFF is not bound and the range is given up below.
            const uint64_t offset = uint64_t(args.strides[i]) * range.baseVertex;
            offsetsFit &= offset <= 0x7FFFFFFFu;
            // Notes on the buffer that the current frame uses it; the index and argument buffers
            // are stamped in the same way.
            static_cast<BufferMetal*>(args.vertexBuffers[i])->m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
            if (offset <= 0x7FFFFFFFu)
            {
                const BufferMetal* stream = static_cast<const BufferMetal*>(args.vertexBuffers[i]);
                bindings.SetBuffer(kMetalStageVertex, first + i, stream->GetMTLBuffer(),
                                   static_cast<int32_t>(offset + stream->GetBaseOffset()), 0);
            }
        }
        if (!offsetsFit)
        {
            TEVRA_LOG_ERROR("Metal: base vertex %u is out of reach of the vertex streams", range.baseVertex);
            continue;
        }
        // Stands inside the loop because each range has its own draw info and stream offsets,
        // which have to reach the encoder before that range is drawn.
        bindings.Flush(false, kMetalStageVertex, kMetalStageFragment + 1);
        // An instance count of 0 draws once. Instanced stereo shifts the count by one, so 5
        // instances become 10, one set for each eye.
        const uint64_t instances = uint64_t(range.instanceCount > 0 ? range.instanceCount : 1) << (instancedStereo ? 1 : 0);
        const uint64_t elements = indices != nullptr ? range.indexCount : range.vertexCount;
        if (indices != nullptr && indices->GetMTLBuffer() != nullptr)
        {
            indices->m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
            // The base vertex passed here is 0 because the stream offsets already contain it;
            // passing it again would add it twice. The first index is already a byte offset and
            // needs no scaling by the index size.
            encoder->drawIndexedPrimitives(type, range.indexCount, indexType, indices->GetMTLBuffer(),
                                           uint64_t(range.firstIndexByte) + indices->GetBaseOffset(), instances, 0,
                                           range.baseInstance);
        }
        else
            encoder->drawPrimitives(type, range.firstVertex, range.vertexCount, instances, range.baseInstance);
        ++stats.drawCalls;
        if (r == 0)
            ++stats.batches;
        stats.triangles += instances * MetalPrimitiveCount(range.topology, elements);
        stats.vertices += instances * range.vertexCount;
    }
}

// The common first half of the indirect and procedural draws. A null result means that nothing can
// be drawn. It leaves the flush to the caller, who may still have streams or draw info to set;
// without that flush the matrices written here would not reach the draw.
MTLRenderCommandEncoder* GfxDeviceMetal::PrepareDraw(const VertexDeclaration* declaration, const uint32_t* strides,
                                                     int streamCount)
{
    MTLRenderCommandEncoder* encoder = EnsureRenderEncoder();
    if (encoder == nullptr || !ApplyPipelineState(declaration, strides, streamCount))
        return nullptr;
    ApplyTextureBindings(encoder);
    ApplyRenderState(encoder);
    ApplyBuiltinMatrices();
    m_Stereo.BeforeDraw();
    return encoder;
}

// Issues one draw whose counts stand in a buffer. With an index buffer the arguments are read in
// Metal's indexed layout, without one in the plain layout, so the caller's buffer must match the
// form it asks for.
void GfxDeviceMetal::IssueIndirectDraw(MTLRenderCommandEncoder* encoder, int topology, BufferMetal* indexBuffer,
                                       int indexStride, BufferMetal& arguments, uint32_t offset)
{
    MTLPrimitiveType type;
    if (!MetalPrimitiveTypeOf(topology, type) || arguments.GetMTLBuffer() == nullptr)
        return;
    const int32_t frame = static_cast<int32_t>(GetMetalCurrentFrame());
    arguments.m_Storage.frame = frame;
    // The arguments start after the buffer's own base offset and its header, and the caller's
    // offset counts from there. The sum is made in 64 bits, so that the fit test below cannot be
    // misled by a wrap.
    const uint64_t at = uint64_t(arguments.GetBaseOffset()) + arguments.m_HeaderOffset + offset;
    const MTLIndexType indexType = indexStride == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16;
    const bool indexed = indexBuffer != nullptr && indexBuffer->GetMTLBuffer() != nullptr;
    if (indexed)
        indexBuffer->m_Storage.frame = frame;
    if (GetGraphicsCaps().metalCaps.hasIndirectArguments)
    {
        if (indexed)
            encoder->drawIndexedPrimitivesIndirect(type, indexType, indexBuffer->GetMTLBuffer(), indexBuffer->GetBaseOffset(),
                                                   arguments.GetMTLBuffer(), at);
        else
            encoder->drawPrimitivesIndirect(type, arguments.GetMTLBuffer(), at);
        return;
    }
    // No indirect arguments on this GPU: the values in the buffer now are the draw's.
    const uint8_t* contents = static_cast<const uint8_t*>(arguments.GetMTLBuffer()->contents());
    // The indexed layout begins with the index count and instance count, 8 bytes; the plain one
    // with vertex count, instance count and first vertex, 12 bytes. The third value is not filled
    // for an indexed draw and not read there.
    const uint64_t needed = indexed ? 8 : 12;
    FAIL_IF(contents == nullptr || at + needed > arguments.GetMTLBuffer()->length(),
            "Metal: the draw arguments at %u do not fit their buffer", offset);
    uint32_t values[3];
    memcpy(values, contents + at, needed);
    // Plain arguments of 36, 2 and 6 draw 36 vertices from vertex 6, twice. An instance count of 0
    // is raised to 1.
    if (indexed)
        encoder->drawIndexedPrimitives(type, values[0], indexType, indexBuffer->GetMTLBuffer(),
                                       indexBuffer->GetBaseOffset(), values[1] > 0 ? values[1] : 1);
    else
        encoder->drawPrimitives(type, values[2], values[0], values[1] > 0 ? values[1] : 1);
}

void GfxDeviceMetal::DrawBuffersIndirect(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                         const uint32_t* strides, int streamCount, VertexDeclaration* declaration,
                                         ComputeBufferID arguments, uint32_t argumentsOffset)
{
    BufferMetal* args = FindComputeBuffer(arguments);
    if (declaration == nullptr || args == nullptr)
        return;
    // The same limit and choice of strides as in DrawBuffers: the test protects the eight places
    // of the local array.
    FAIL_IF(streamCount > 8 || streamCount < 0, "Metal: a draw of %d vertex streams (8 at most)", streamCount);
    uint32_t streamStrides[8] = {};
    for (int i = 0; i < streamCount; ++i)
        streamStrides[i] = strides != nullptr ? strides[i]
                           : vertexBuffers != nullptr && vertexBuffers[i] != nullptr ? vertexBuffers[i]->GetDesc().stride
                                                                                    : 0;
    MTLRenderCommandEncoder* encoder = PrepareDraw(declaration, streamStrides, streamCount);
    if (encoder == nullptr)
        return;
    BufferBindingsMetal& bindings = m_Context.Bindings();
    const int first = MetalFirstVertexBufferIndex(m_Context.Programs().parameters[kShaderVertex]);
    for (int i = 0; i < streamCount && vertexBuffers != nullptr; ++i)
        if (BufferMetal* stream = static_cast<BufferMetal*>(vertexBuffers[i]))
        {
            stream->m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
            // The streams are bound at their base offset alone. The CPU does not know the base
            // vertex here, as the draw's values are in the argument buffer.
            bindings.SetBuffer(kMetalStageVertex, first + i, stream->GetMTLBuffer(),
                               static_cast<int32_t>(stream->GetBaseOffset()), 0);
        }
    // The real instance count is in the argument buffer, so the programs are given base instance 0
    // and a count of 1.
    WriteDrawCallInfo(0, 0);
    bindings.Flush(false, kMetalStageVertex, kMetalStageFragment + 1);
    const int topology = kPrimitiveTriangles;
    DrawPerStereoEyeMetal(*this, [&] {
        IssueIndirectDraw(encoder, topology, static_cast<BufferMetal*>(indexBuffer), indexStride, *args, argumentsOffset);
    });
    AfterDrawCall();
}

// Draws with no vertex buffers or declaration: the vertex program has to make its vertices from
// the vertex and instance index.
void GfxDeviceMetal::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    MTLPrimitiveType type;
    // Tested before PrepareDraw, so a call that cannot draw does not open a render encoder.
    if (!MetalPrimitiveTypeOf(topology, type) || vertexCount <= 0)
        return;
    MTLRenderCommandEncoder* encoder = PrepareDraw(nullptr, nullptr, 0);
    if (encoder == nullptr)
        return;
    uint64_t instances = static_cast<uint64_t>(instanceCount > 0 ? instanceCount : 1);
    // Instanced stereo draws every instance once per eye.
    if (GetSinglePassStereo() == kSinglePassStereoInstancing && m_Stereo.instancedStereo != 0)
        instances *= 2;
    // Written after the doubling for instanced stereo, so the programs are told the same count
    // that the draw uses: 3 instances are reported and drawn as 6.
    WriteDrawCallInfo(0, static_cast<uint32_t>(instances));
    m_Context.Bindings().Flush(false, kMetalStageVertex, kMetalStageFragment + 1);
    DrawPerStereoEyeMetal(*this, [&] { encoder->drawPrimitives(type, 0, static_cast<uint64_t>(vertexCount), instances); });
    AfterDrawCall();
    GfxDeviceStats::DrawCounters& stats = m_Stats.draws;
    ++stats.drawCalls;
    ++stats.batches;
    stats.triangles += instances * MetalPrimitiveCount(topology, static_cast<uint64_t>(vertexCount));
    stats.vertices += instances * static_cast<uint64_t>(vertexCount);
}

void GfxDeviceMetal::DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                           int instanceCount, uint32_t firstIndex)
{
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    MTLPrimitiveType type;
    if (indices == nullptr || indices->GetMTLBuffer() == nullptr || !MetalPrimitiveTypeOf(topology, type) ||
        indexCount <= 0)
        return;
    MTLRenderCommandEncoder* encoder = PrepareDraw(nullptr, nullptr, 0);
    if (encoder == nullptr)
        return;
    const uint64_t instances = static_cast<uint64_t>(instanceCount > 0 ? instanceCount : 1);
    // The buffer's stride tells the index size: 4 means 32-bit indices, any other value 16-bit
    // ones.
    const uint32_t indexSize = indices->GetDesc().stride == 4 ? 4 : 2;
    WriteDrawCallInfo(0, static_cast<uint32_t>(instances));
    m_Context.Bindings().Flush(false, kMetalStageVertex, kMetalStageFragment + 1);
    indices->m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
    // The first index is scaled to bytes here: index 100 in a 16-bit buffer starts 200 bytes after
    // the buffer's base offset.
    encoder->drawIndexedPrimitives(type, static_cast<uint64_t>(indexCount),
                                   indexSize == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16, indices->GetMTLBuffer(),
                                   uint64_t(indices->GetBaseOffset()) + uint64_t(indexSize) * firstIndex, instances);
    AfterDrawCall();
    GfxDeviceStats::DrawCounters& stats = m_Stats.draws;
    ++stats.drawCalls;
    ++stats.batches;
    stats.triangles += instances * MetalPrimitiveCount(topology, static_cast<uint64_t>(indexCount));
    stats.vertices += instances * static_cast<uint64_t>(indexCount);
}

void GfxDeviceMetal::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset)
{
    BufferMetal* args = FindComputeBuffer(arguments);
    if (args == nullptr)
        return;
    MTLRenderCommandEncoder* encoder = PrepareDraw(nullptr, nullptr, 0);
    if (encoder == nullptr)
        return;
    m_Context.Bindings().Flush(false, kMetalStageVertex, kMetalStageFragment + 1);
    // The null index buffer selects the plain argument layout in IssueIndirectDraw, and the index
    // stride of 0 then plays no part.
    DrawPerStereoEyeMetal(*this, [&] { IssueIndirectDraw(encoder, topology, nullptr, 0, *args, offset); });
    AfterDrawCall();
}

void GfxDeviceMetal::DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                   ComputeBufferID arguments, uint32_t offset)
{
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    BufferMetal* args = FindComputeBuffer(arguments);
    // An index buffer without a Metal buffer has to stop the draw here; IssueIndirectDraw would
    // take it for a draw without indices and read the arguments in the wrong layout.
    if (indices == nullptr || indices->GetMTLBuffer() == nullptr || args == nullptr)
        return;
    MTLRenderCommandEncoder* encoder = PrepareDraw(nullptr, nullptr, 0);
    if (encoder == nullptr)
        return;
    m_Context.Bindings().Flush(false, kMetalStageVertex, kMetalStageFragment + 1);
    const int indexSize = indices->GetDesc().stride == 4 ? 4 : 2;
    DrawPerStereoEyeMetal(*this, [&] { IssueIndirectDraw(encoder, topology, indices, indexSize, *args, offset); });
    AfterDrawCall();
}

// The program's wireframe mode decides how patches are drawn: 1 draws them as lines, 2 fills them
// and adds the lines on top, and other values draw them in the fill mode already set. The device's
// own setting is kept and put back at the end.
void GfxDeviceMetal::DrawBuffersTessellated(const StereoDrawArgs& args, int instanceShift,
                                            MTLRenderCommandEncoder* encoder, int wireframeMode)
{
    const bool wireframe = m_Wireframe;
    if (wireframeMode == 1 && !wireframe)
    {
        SetWireframe(true);
        ApplyRenderState(encoder);
    }
    DrawBuffersTessellatedImpl(args, instanceShift, encoder);
    if (wireframeMode == 2)
    {
        // The overlay: the same patches again as lines, added on top whatever the depth says.
        const DeviceBlendState* blend = m_BlendState;
        const DeviceDepthState* depth = m_DepthState;
        // A copy of the state in use is changed, so whatever else it holds carries over to the
        // overlay. With no state set, the overlay starts from the default one.
        GfxBlendState overlayBlend = blend != nullptr ? blend->sourceState : GfxBlendState();
        for (GfxBlendTargetState& target : overlayBlend.renderTarget)
        {
            target.srcBlend = 5; // source alpha
            target.dstBlend = 1; // one
            target.srcBlendAlpha = 5;
            target.dstBlendAlpha = 1;
            target.blendOp = 0;
            target.blendOpAlpha = 0;
        }
        GfxDepthState overlayDepth = depth != nullptr ? depth->sourceState : GfxDepthState();
        overlayDepth.depthFunc = 8; // always
        SetBlendState(CreateBlendState(overlayBlend));
        SetDepthState(CreateDepthState(overlayDepth));
        if (!wireframe)
            SetWireframe(true);
        // The blend state is part of the pipeline key, so the overlay needs its own pipeline;
        // without this call the lines would be drawn with the pipeline of the fill.
        if (ApplyPipelineState(args.declaration, args.strides, args.streamCount))
        {
            ApplyRenderState(encoder);
            DrawBuffersTessellatedImpl(args, instanceShift, encoder);
        }
        // The states of before the overlay are put back, so the next draw builds its key from them
        // and sends the depth state again.
        SetBlendState(blend);
        SetDepthState(depth);
    }
    // The fill mode returns with the next draw's state.
    SetWireframe(wireframe);
}

// Draws each range in two steps. A compute pre-pass runs the patch kernel, which does the work of
// the hull stage and writes factors, control points and patch data to scratch memory; the render
// encoder then draws the patches from them. Both steps take their buffers through the shared
// binding table, under different stages.
void GfxDeviceMetal::DrawBuffersTessellatedImpl(const StereoDrawArgs& args, int instanceShift,
                                                MTLRenderCommandEncoder* encoder)
{
    GpuProgramMetal* vertex = dynamic_cast<GpuProgramMetal*>(const_cast<GpuProgram*>(m_Context.Programs().programs[kShaderVertex]));
    MTLFunction* kernel = vertex != nullptr ? vertex->GetPatchKernel() : nullptr;
    MTLComputeCommandEncoder* compute = kernel != nullptr ? m_Context.GetComputeEncoder() : nullptr;
    if (compute == nullptr)
        return; // no patch kernel: nothing can be drawn
    BufferMetal* indices = static_cast<BufferMetal*>(args.indexBuffer);
    const bool indexed = indices != nullptr && indices->GetMTLBuffer() != nullptr;
    const int firstVertexBuffer = MetalFirstVertexBufferIndex(m_Context.Programs().parameters[kShaderVertex]);
    // Headers of version 2 and later name the kernel's first buffer index; for older ones it is
    // the index of the first vertex stream.
    const int tessellationBase =
        vertex->GetHeader().version > 1 ? static_cast<int>(vertex->GetHeader().tessellationBufferBase) : firstVertexBuffer;
    // The kernel writes the control-point and per-patch outputs the program's stage input lays out
    // (when it has them) and reads the streams as stage input after the factors, the patch record
    // and the indices.
    const uint32_t controlPointStride = vertex->GetControlPointDataStride();
    const uint32_t patchStride = vertex->GetPatchDataStride();
    const int outputs = (controlPointStride != 0 ? 1 : 0) + (patchStride != 0 ? 1 : 0);
    ComputePipelineKeyMetal key = MakeComputePipelineKeyMetal(kernel);
    key.vertexProgram = vertex;
    key.declaration = dynamic_cast<const VertexDeclarationMetal*>(args.declaration);
    key.indexType = indexed ? (args.indexStride == 4 ? 4 : 2) : 0;
    // Must agree with the slots counted up in the loop below. With base 5, both outputs and
    // indices, control points take 5, patch data 6, factors 7, the patch record 8 and the indices
    // 9, so the first stream is at 5 + 2 + 2 + 1 = 10.
    key.firstBufferIndex = static_cast<uint16_t>(tessellationBase + outputs + 2 + (indexed ? 1 : 0));
    for (int i = 0; i < args.streamCount && i < 8; ++i)
        if (args.vertexBuffers != nullptr && args.vertexBuffers[i] != nullptr && args.strides != nullptr)
        {
            // The key holds a stride in a byte (255 marks an unbound stream).
            FAIL_IF(args.strides[i] >= kComputePipelineUnusedStream,
                    "Metal: a vertex stride of %u is too wide for the tessellation stage input", args.strides[i]);
            key.strides[i] = static_cast<uint8_t>(args.strides[i]);
        }
    MTLComputePipelineState* pipeline = m_ComputePipelines.Get(m_MTLDevice, key);
    FAIL_IF(pipeline == nullptr, "Metal: no pre-pass pipeline for the patch kernel of %s", vertex->GetName().c_str());
    compute->setComputePipelineState(pipeline);
    // The render encoder reads what the compute encoder writes, so the pre-pass has to be ordered
    // before the patch draws.
    m_Context.OrderTessellationPrePass(encoder);

    BufferBindingsMetal& bindings = m_Context.Bindings();
    // The kernel reads the vertex program's constants, so they are bound to the compute stage too.
    bindings.BindVertexConstantBuffersForCompute(kShaderVertex);
    const int64_t controlPoints = vertex->GetPatchControlPointCount() > 0 ? vertex->GetPatchControlPointCount() : 0;
    const uint32_t perThreadgroup = vertex->GetHeader().patchesPerThreadgroup > 0 ? vertex->GetHeader().patchesPerThreadgroup : 1;
    const uint64_t step = vertex->GetTessellationFactorStepFunction();
    GfxDeviceStats::DrawCounters& stats = m_Stats.draws;
    for (int r = 0; r < args.rangeCount; ++r)
    {
        const DrawBuffersRange& range = args.ranges[r];
        WriteDrawCallInfo(range.baseInstance, range.instanceCount);
        const uint64_t instances = uint64_t(range.instanceCount > 0 ? range.instanceCount : 1) << instanceShift;
        const uint64_t elements = indexed ? range.indexCount : range.vertexCount;
        // Elements left over after the last full patch are dropped: 10 elements with 4 control
        // points make 2 patches. A program with no control points gives 0, and the range is
        // skipped without dividing by zero.
        const uint64_t patches = controlPoints > 0 ? elements / static_cast<uint64_t>(controlPoints) : 0;
        if (patches == 0)
            continue;
        // The factors: written by the kernel when the program steps them, else constant 1s.
        ScratchAllocation factors;
        if (step != 0)
        {
            // Adding 63 and clearing the low six bits rounds up to a multiple of 64: 10 patches
            // with 2 instances need 160 bytes and get 192.
            const uint64_t bytes = (patches * instances * 8 + 63) & ~uint64_t(63);
            FAIL_IF(bytes > 0xFFFFFFFFull, "Metal: %llu patches are too many for one draw",
                    static_cast<unsigned long long>(patches * instances));
            GetScratchBuffer(3)->Allocate(static_cast<uint32_t>(bytes), &factors, 64);
        }
        else if (uint8_t* bytes = static_cast<uint8_t*>(GetScratchBuffer(0)->Allocate(64, &factors, 64)))
        {
            const uint16_t one = 0x3C00; // 1.0 as a half
            // A quad patch has four edge and two inside factors, a triangle patch three edge
            // factors and one inside factor.
            const int count = range.topology == kPrimitiveQuads ? 6 : 4;
            for (int i = 0; i < count; ++i)
                memcpy(bytes + 2 * i, &one, 2);
        }
        FAIL_IF(factors.buffer == nullptr, "Metal: no memory for the tessellation factors");
        // The pre-pass output the patch draw reads as its stage input.
        ScratchAllocation controlPointOutput, patchOutput;
        // Every instance gets its own copy of the control points: 10 patches, 1 instance, 3
        // control points and a stride of 32 make 960 bytes, already a multiple of 64.
        const uint64_t controlPointBytes = (patches * instances * uint64_t(controlPoints) * controlPointStride + 63) & ~uint64_t(63);
        const uint64_t patchBytes = (patches * instances * patchStride + 63) & ~uint64_t(63);
        // Sizes that do not fit in 32 bits are not asked for. The allocation then stays empty, and
        // the test below treats it like a failed one and reports it.
        if (controlPointBytes <= 0xFFFFFFFFull && controlPointStride != 0)
            GetScratchBuffer(3)->Allocate(static_cast<uint32_t>(controlPointBytes), &controlPointOutput, 64);
        if (patchBytes <= 0xFFFFFFFFull && patchStride != 0)
            GetScratchBuffer(3)->Allocate(static_cast<uint32_t>(patchBytes), &patchOutput, 64);
        if ((controlPointStride != 0 && controlPointOutput.buffer == nullptr) ||
            (patchStride != 0 && patchOutput.buffer == nullptr))
        {
            TEVRA_LOG_ERROR("Metal: no memory for the tessellation pre-pass output of %llu patches",
                            static_cast<unsigned long long>(patches * instances));
            factors.Release();
            controlPointOutput.Release();
            patchOutput.Release();
            return;
        }
        ScratchAllocation record;
        if (uint8_t* bytes = static_cast<uint8_t*>(GetScratchBuffer(0)->Allocate(64, &record, 64)))
        {
            // The record tells the kernel the number of patches in bytes 0 to 3 and the control
            // points per patch in bytes 4 and 5; the rest of its 64 bytes is zero.
            const uint32_t patchCount = static_cast<uint32_t>(patches);
            const uint16_t points = static_cast<uint16_t>(controlPoints);
            memset(bytes, 0, 64);
            memcpy(bytes, &patchCount, 4);
            memcpy(bytes + 4, &points, 2);
        }
        int slot = tessellationBase;
        if (controlPointStride != 0)
            bindings.SetBuffer(kMetalStageCompute, slot++, controlPointOutput.buffer,
                               static_cast<int32_t>(controlPointOutput.offset), 0);
        if (patchStride != 0)
            bindings.SetBuffer(kMetalStageCompute, slot++, patchOutput.buffer, static_cast<int32_t>(patchOutput.offset), 0);
        bindings.SetBuffer(kMetalStageCompute, slot++, factors.buffer, static_cast<int32_t>(factors.offset), 0);
        bindings.SetBuffer(kMetalStageCompute, slot++, record.buffer, static_cast<int32_t>(record.offset), 0);
        if (indexed)
        {
            indices->m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
            bindings.SetBuffer(kMetalStageCompute, slot++, indices->GetMTLBuffer(),
                               static_cast<int32_t>(range.firstIndexByte + indices->GetBaseOffset()), 0);
        }
        // By now slot equals the key's first buffer index, so stream i lands where the kernel's
        // stage input looks for it. The base vertex is added as bytes, as in a plain draw.
        for (int i = 0; i < args.streamCount && args.vertexBuffers != nullptr; ++i)
            if (BufferMetal* stream = static_cast<BufferMetal*>(args.vertexBuffers[i]))
                bindings.SetBuffer(kMetalStageCompute, slot + i, stream->GetMTLBuffer(),
                                   static_cast<int32_t>(stream->GetBaseOffset() + uint64_t(args.strides[i]) * range.baseVertex),
                                   0);
        bindings.Flush(false, kMetalStageCompute, kMetalStageCompute);
        m_Textures->ApplyBindings(0, 0, compute, true);
        // In the grid x counts control points and y instances: 10 patches of 3 points with 2
        // instances make a region of 30 by 2, with y starting at the base instance.
        compute->setStageInRegion(MTLRegionMake3D(0, range.baseInstance, 0, patches * static_cast<uint64_t>(controlPoints),
                                                  instances, 1));
        // The group count is rounded up so that no patch is left out: 10 patches at 4 per group
        // give (10 + 3) / 4 = 3 groups, each 12 threads wide with 3 control points. The patch
        // record carries the true patch count.
        compute->dispatchThreadgroups(MTLSizeMake((patches + perThreadgroup - 1) / perThreadgroup, instances, 1),
                                      MTLSizeMake(uint64_t(perThreadgroup) * static_cast<uint64_t>(controlPoints), 1, 1));

        // The render side draws the patches with the factors the pre-pass wrote.
        const bool perInstance = step == 2 || step == 3;
        if (controlPointStride != 0)
            bindings.SetBuffer(kMetalStageVertex, firstVertexBuffer, controlPointOutput.buffer,
                               static_cast<int32_t>(controlPointOutput.offset), 0);
        if (patchStride != 0)
            bindings.SetBuffer(kMetalStageVertex, firstVertexBuffer + 1, patchOutput.buffer,
                               static_cast<int32_t>(patchOutput.offset), 0);
        encoder->setTessellationFactorBuffer(factors.buffer, factors.offset, perInstance ? factors.size : 0);
        bindings.Flush(false, kMetalStageVertex, kMetalStageFragment + 1);
        encoder->setTessellationFactorScale(1.0f);
        // The instances are folded into the patch count, because the pre-pass wrote separate
        // output for each: 10 patches with 2 instances are drawn as 20 patches of one instance.
        encoder->drawPatches(static_cast<uint64_t>(controlPoints), 0, patches * instances, nullptr, 0, 1, 0);
        factors.Release();
        record.Release();
        controlPointOutput.Release();
        patchOutput.Release();
        ++stats.drawCalls;
        if (r == 0)
            ++stats.batches;
        stats.triangles += instances * MetalPrimitiveCount(range.topology, elements);
        stats.vertices += instances * range.vertexCount;
    }
}

// Knows the indices 0 and 3; any other gives null, so a new caller has to stay with these two.
MetalScratchBuffer* GfxDeviceMetal::GetScratchBuffer(int index) const
{
    return index == 0 ? m_ScratchShared : index == 3 ? m_ScratchPrivate : nullptr;
}

// Run by FinishRendering after the commands are submitted. It must not run in the middle of
// recording, since it lets transient resources share memory and resets the binding table that
// later draws fill again.
void GfxDeviceMetal::UpdatePerFrameResources()
{
    m_ScratchShared->UpdateFrameStatistics();
    m_ScratchPrivate->UpdateFrameStatistics();
    if (GetOSVersion() >= 100000)
    {
        // The frame's command buffer is being handed over: its transient resources may alias.
        m_Heaps->MakeTransientsAliasable();
        if (GetGraphicsCaps().metalCaps.hasHeaps)
            m_Heaps->CollectHeaps();
    }
    // Passes false while the device is running; the destructor passes true once it has waited for
    // the GPU.
    FreeRetiredChunks(m_RetiredChunks, false);
    m_Context.Bindings().ResetForNewFrame();
}

// The order of these steps matters: plug-ins are told while the device still exists, the remaining
// work is submitted and waited for, and then each part is deleted before the parts it draws on.
GfxDeviceMetal::~GfxDeviceMetal()
{
    for (RenderSurfaceBase* proxy : {GetBackBufferColorSurface(), GetBackBufferDepthSurface()})
        if (proxy != nullptr)
            ReleaseSurfaceTextures(*AsMetalSurface(proxy));
    SendGfxDeviceEventToPlugins(nullptr, kGfxRendererMetal, 1);
    for (FinalBlitMetal* blit : {m_FinalBlit, m_DisplayFinalBlit})
        if (blit != nullptr)
            TEVRA_DELETE(blit, m_MemoryLabel);
    // The inherited built-in buffers are this device's to delete.
    ReleaseDeviceBuffers();
    DestroyDynamicVBO();
    // Nothing the GPU still runs may outlive the device's frame semaphore.
    m_Context.EndRenderEncoding();
    // Metal does not allow a command buffer to be committed while one of its encoders is open, so
    // both kinds are ended before the commit.
    m_Context.EndBlitEncoder();
    m_Context.Commit(0);
    if (m_MTLDevice != nullptr)
        m_MTLDevice->waitUntilIdle();
    // The hook holds a pointer to this device and uses its texture manager, so it is removed
    // before that manager is deleted.
    m_Context.SetEndRenderEncoderHook(nullptr, nullptr);
    m_ComputePipelines.Clear();
    ReleaseTextureEntriesMetal();
    TEVRA_DELETE(m_Textures, m_MemoryLabel);
    DetachLiveBuffers();
    m_Context.Bindings().ClearConstantBuffers();
    // The bindings give back their scratch allocations and forget the scratch buffer while it
    // still exists; after the deletes below those allocations would refer to freed memory.
    m_Context.Bindings().ReleaseAllocations();
    m_Context.Bindings().SetScratch(nullptr);
    TEVRA_DELETE(m_ScratchShared, m_MemoryLabel);
    TEVRA_DELETE(m_ScratchPrivate, m_MemoryLabel);
    // Emptied after both scratch buffers are gone, since each of them holds a pointer to this
    // list.
    FreeRetiredChunks(m_RetiredChunks, true);
    // The texture manager was built on these heaps, so they are deleted after it.
    TEVRA_DELETE(m_Heaps, m_MemoryLabel);
    TEVRA_DELETE(m_VertexDeclarations, m_MemoryLabel);
    TEVRA_DELETE(m_DepthStencilStates, m_MemoryLabel);
    m_StateCaches->Clear();
    TEVRA_DELETE(m_StateCaches, m_MemoryLabel);
    s_CurrentDevice = nullptr;
}

void* GfxDeviceMetal::GetNativeGfxDevice()
{
    return m_MTLDevice;
}

MTLDepthStencilState* GfxDeviceMetal::GetDepthStencilState(const DepthStencilKeyMetal& key)
{
    return m_DepthStencilStates->GetDepthStencilState(key);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    return m_VertexDeclarations->GetVertexDeclaration(layout);
}

void GfxDeviceMetal::BeginFrame()
{
    SetInsideFrame(true);
    m_Frame.stateDirty = true;
    const uint32_t frame = GetMetalCurrentFrame();
    // BeginFrame can be called again within one frame. The shell is started and the back buffer
    // set up for clearing on the first call alone; doing it again would clear what has been drawn
    // since.
    if (frame == m_LastBegunFrame)
        return;
    m_LastBegunFrame = frame;
    const MetalShellServices& shell = GetMetalShellServices();
    // Comes before the shell's surfaces are read, so that the proxies take the surfaces of this
    // frame and not those of the last one.
    shell.startDisplayFrameRendering();
    // The back buffer: the proxies describe the main display's surfaces, cleared at first use.
    RenderSurfaceBase* color = GetBackBufferColorSurface();
    RenderSurfaceBase* depth = GetBackBufferDepthSurface();
    CopyProxyDescription(color, shell.mainDisplayColorSurface());
    CopyProxyDescription(depth, shell.mainDisplayDepthSurface());
    CopyProxyTextures(color, shell.mainDisplayColorSurface());
    CopyProxyTextures(depth, shell.mainDisplayDepthSurface());
    color->loadAction = kLoadActionClear;
    depth->loadAction = kLoadActionClear;
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubeFace = -1;
    setup.depthSlice = 0;
    setup.colorLoadAction[0] = kLoadActionClear;
    setup.depthLoadAction = kLoadActionClear;
    SetRenderTargets(setup);
}

void GfxDeviceMetal::EndFrame()
{
    SetInsideFrame(false);
    m_Frame.stateDirty = true;
}

FrameTimingManagerMetal* GfxDeviceMetal::GetFrameTiming() const
{
    return static_cast<FrameTimingManagerMetal*>(m_FrameTimingManager);
}

void GfxDeviceMetal::SetFrameTimingInfo(const FrameTimingInfo& info)
{
    // An interval of 0 or less is recorded as 0; cast as it is, -1 would become 4294967295.
    if (FrameTimingManagerMetal* timing = GetFrameTiming())
        timing->SetFrameScaleAndSync(info.widthScale, info.heightScale,
                                     info.syncInterval > 0 ? static_cast<uint32_t>(info.syncInterval) : 0u);
}

bool GfxDeviceMetal::WantsFrameTimingStats()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->enableFrameTimingStats;
}

// Ends the frame: it closes the pass, fills in the frame record, shows the statistics to the
// shell's callback, submits the commands and records the times. The start is taken before the
// callback and the end after the submission, so both count as part of the frame.
void GfxDeviceMetal::PresentFrame()
{
    EndCurrentPass(false);
    const uint64_t start = FrameTimingClock();
    ++m_PresentCount;
    FrameTimeRecord& frameTime = GetFrameTimeRecord();
    frameTime.frameCount = m_PresentCount;
    frameTime.presentCount = m_PresentCount;
    // The last start has to be moved to its previous field before the next line overwrites it.
    frameTime.previousFrameStartTime = frameTime.frameStartTime;
    frameTime.frameStartTime = start;
    if (frameTime.firstFrameTime == 0 || m_PresentCount == 1)
        frameTime.firstFrameTime = start;
    frameTime.previousFrameEndTime = m_LastPresentEnd;
    // Measures from one earlier present's end to the next, because the end of this present is not
    // known yet. Two ends are needed, so the first two presents report 0 and the third reports the
    // second end minus the first.
    frameTime.previousCpuFrameTime = m_LastPresentEnd != 0 && m_PreviousPresentEnd != 0 ? m_LastPresentEnd - m_PreviousPresentEnd : 0;
    frameTime.syncInterval = 1;
    if (ShellPresentFunction present = GetShellPresentCallback())
    {
        // The record is on the stack, so the callback can rely on it until it returns and no
        // longer.
        const TevraFrameStats stats = MakeFrameStatsRecord(frameTime, m_Stats);
        present(&stats);
    }
    m_Context.SubmitFrame();
    const uint64_t end = FrameTimingClock();
    // Shifts the ends along by one present; in the other order both fields would hold the new end
    // and the difference above would be 0.
    m_PreviousPresentEnd = m_LastPresentEnd;
    m_LastPresentEnd = end;
    if (WantsFrameTimingStats() && GetFrameTiming() != nullptr)
    {
        // The times must be set before the frame is recorded, because FillFrameTiming reads them
        // from the manager.
        GetFrameTiming()->SetFrameTimes(start, end);
        GetFrameTiming()->RecordFrame();
    }
    GetMetalShellServices().endDisplayFrameRendering();
}

void GfxDeviceMetal::FinishRendering()
{
    EndCurrentPass(false);
    m_Context.SubmitFrame();
    UpdatePerFrameResources();
}

// Commits what has been recorded in the mode the caller chose, while FlushCommands uses mode 0. In
// both, the open pass is ended first, as a command buffer with an open encoder cannot be
// committed.
void GfxDeviceMetal::CommitAndWait(int mode)
{
    EndCurrentPass(true);
    m_Context.Commit(mode);
}

void GfxDeviceMetal::FlushCommands()
{
    EndCurrentPass(true);
    m_Context.Commit(0);
}

// The steps build on each other: the Metal classes are looked up first, the shell sets up its
// display before it is asked for the device, and the capabilities are filled in before the device
// object is made, because its code reads them. Without a Metal device the result is null.
GfxDevice* CreateGfxDeviceMetal()
{
    LookUpMetalClasses();
    const MetalShellServices& shell = GetMetalShellServices();
    shell.initDisplayRendering();
    MTLDevice* device = shell.getMetalDevice();
    if (device == nullptr)
        return nullptr;
    shell.ensureHeapDescriptorSetters();
    InitializeGraphicsCapsMetal(GetGraphicsCaps(), device);
    return TEVRA_NEW_ALIGNED(GfxDeviceMetal, kMemGfxDevice, 64)(kMemGfxDevice);
}

// Made on first use and deleted by the device's destructor. It is separate from the display's blit
// below because each blit keeps a pipeline for one destination format, and sharing one between
// copies and the drawable could mean rebuilding it back and forth.
FinalBlitMetal& GfxDeviceMetal::GetFinalBlit()
{
    if (m_FinalBlit == nullptr)
        m_FinalBlit = TEVRA_NEW(FinalBlitMetal, m_MemoryLabel)();
    return *m_FinalBlit;
}

bool GfxDeviceMetal::BlitBackBufferToDrawable(MTLTexture* source, MTLTexture* drawable)
{
    if (source == nullptr || drawable == nullptr)
        return false;
    if (m_DisplayFinalBlit == nullptr)
        m_DisplayFinalBlit = TEVRA_NEW(FinalBlitMetal, m_MemoryLabel)();
    // Has to succeed before the blit: it keeps the drawable as the destination and makes the
    // pipeline for its pixel format. False tells the caller that nothing was drawn.
    if (!m_DisplayFinalBlit->Prepare(*this, drawable))
        return false;
    m_DisplayFinalBlit->Blit(*this, source, 0, 0, 0, 0, false);
    return true;
}

GfxDeviceMetal* GetCurrentGfxDeviceMetal()
{
    return s_CurrentDevice;
}

MTLCommandBuffer* TevraCurrentMTLCommandBuffer()
{
    return s_CurrentDevice != nullptr ? s_CurrentDevice->GetCommandContext().GetCommandBuffer(true) : nullptr;
}
