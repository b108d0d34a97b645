/*
 * Implements the shared clear, blit and target-binding helpers on top of the current graphics
 * device. A clear first asks whether the viewport covers the target, then goes to the device, to
 * the device under a temporary scissor, or to a quad drawn with the clear shader. The blit quad
 * takes two calls in order: one writes and releases a dynamic buffer chunk, the next draws it.
 * Target binding gathers the surfaces' pending actions into a setup, corrects them for memoryless
 * surfaces and only then binds.
 */
#include "Runtime/Graphics/GraphicsHelper.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/StereoDisplay.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The blit quad's static format: position and the first texture coordinate, interleaved.
PredefinedMeshVertexFormat s_BlitQuadFormat(GraphicsHelper::kBlitQuadChannels);

// Copied byte for byte into the vertex chunk, so member order and the absence of padding must
// match the static format above: 3 + 2 floats give 20 bytes.
struct BlitQuadVertex
{
    float x, y, z;
    float u, v;
};
static_assert(sizeof(BlitQuadVertex) == GraphicsHelper::kBlitQuadVertexStride, "the blit vertex is 20 bytes");

// While stereo renders, only multiview clears both eyes with one clear of the layered target;
// otherwise the device's direct clear would reach one eye's part of the target alone.
bool StereoBlocksDirectClear(const GfxDevice& device)
{
    return IsStereoRenderingActive() && device.GetSinglePassStereo() != 3;
}
} // namespace

bool GraphicsHelper::ViewportCoversTarget()
{
    // A stereo display with eye rectangles of its own may settle it.
    bool covers = false;
    // The display's answer counts only when it returns true; otherwise the viewport comparison
    // below decides.
    if (IsStereoRenderingActive() && GetStereoDisplay()->DecidesViewportCoverage(covers))
        return covers;
    GfxDevice& device = GetGfxDevice();
    const Rectf& viewport = device.GetViewport();
    // A negative level is treated as 0, since shifting by a negative count is undefined. Each
    // level halves the size, never below 1: a target 1920 wide is 960 at level 1, and one 4 wide
    // is still 1 at level 5.
    const int mip = std::max(device.GetActiveMipLevel(), 0);
    const int width = std::max(device.GetActiveRenderTargetWidth() >> mip, 1);
    const int height = std::max(device.GetActiveRenderTargetHeight() >> mip, 1);
    // The comparison is exact, so a viewport off by a fraction of a pixel counts as partial and
    // the clear takes one of the other routes.
    return viewport.x == 0.0f && viewport.y == 0.0f && viewport.width == static_cast<float>(width) &&
           viewport.height == static_cast<float>(height);
}

float GraphicsHelper::ClearQuadDepth(float depth)
{
    // Maps clear depth linearly onto the view-space range of the clear projection, whose near
    // plane -1 and far plane 100 lie at z = 1 and z = -100 because the view looks down negative z.
    // Depth 0 gives 1, 0.5 gives -49.5 and 1 gives -100; values outside 0 to 1 are clamped so the
    // quad is not clipped away.
    return std::clamp(1.0f - 101.0f * depth, -100.0f, 1.0f);
}

void GraphicsHelper::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil,
                           ShaderPassContext& context)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool covered = ViewportCoversTarget();
    // All three conditions must hold; a partial viewport is acceptable only with scissored clears,
    // as an unrestricted device clear would also erase pixels outside it.
    const bool direct =
        (covered || caps.hasScissoredClear) && !StereoBlocksDirectClear(device) && !caps.requiresShaderClear;
    if (!direct)
    {
        ClearWithShader(clearFlags, color, depth, context);
        return;
    }
    if (covered)
    {
        device.Clear(clearFlags, &color, depth, stencil);
        return;
    }
    // The caller's scissor state is read before it is overwritten, so that it can be put back
    // after the clear.
    const bool scissorOn = device.IsScissorEnabled();
    const Rectf previous = device.GetScissorRect();
    device.SetScissorRect(device.GetViewport());
    device.Clear(clearFlags, &color, depth, stencil);
    if (scissorOn)
        device.SetScissorRect(previous);
    else
        device.DisableScissor();
}

void GraphicsHelper::ClearWithShader(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                                     ShaderPassContext& context)
{
    if (!IsGfxDevice())
        return;
    // The runtime shaders' passes are reached (and applied) through the shader subsystem's source.
    ClearWithShader(Shader::GetClearShader(), GetShaderWarmupSource(), clearFlags, color, depth, context);
}

void GraphicsHelper::ClearWithShader(Shader* shader, ShaderWarmupSource* source, uint32_t clearFlags,
                                     const ColorRGBAf& color, float depth, ShaderPassContext& context)
{
    if (!IsGfxDevice() || shader == nullptr || source == nullptr)
        return;
    dynamic_array<WarmupPassEntry> passes(kMemTempAlloc);
    if (!source->GetPasses(*shader, passes) || passes.empty())
        return;
    // The passes of the first sub-shader, one per flag combination.
    dynamic_array<ShaderPass*> firstSubShader(kMemTempAlloc);
    // Entries of other sub-shaders are dropped, while the order within the first one is kept,
    // because the clear flags index this list directly.
    for (const WarmupPassEntry& entry : passes)
        if (entry.subShaderIndex == passes[0].subShaderIndex)
            firstSubShader.push_back(entry.pass);
    // Exactly eight passes are required, so the masked index below is always in range and stands
    // for one flag combination.
    if (firstSubShader.size() != size_t(kClearShaderPassCount))
        return;
    // The low three bits choose the pass: colour with stencil is 1 + 4 = 5, and higher bits are
    // ignored, so 9 picks pass 1.
    ShaderPass* pass = firstSubShader[clearFlags & 7];
    if (pass == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    // Held as copies, not references, because the setters below replace the device's current
    // matrices.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    Matrix4x4f projection;
    // With identity view and world matrices this makes the unit square fill the viewport, whatever
    // its pixel size.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (source->ApplyPass(*shader, *pass, context) >= 0)
    {
        const bool wireframe = device.GetWireframe();
        // In wireframe mode only the quad's edges would be drawn and the inside would stay
        // uncleared.
        device.SetWireframe(false);
        const float z = ClearQuadDepth(depth);
        device.ImmediateBegin(kPrimitiveQuads, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor));
        // Immediate colour applies to the vertices that follow, so it is set before the first of
        // them.
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        device.ImmediateVertex(0.0f, 0.0f, z);
        device.ImmediateVertex(0.0f, 1.0f, z);
        device.ImmediateVertex(1.0f, 1.0f, z);
        device.ImmediateVertex(1.0f, 0.0f, z);
        device.ImmediateEnd();
        device.SetWireframe(wireframe);
    }
    // Restored outside the branch, so a pass that could not be applied also leaves the caller's
    // matrices intact.
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}

bool GraphicsHelper::WriteBlitQuad(GfxDevice& device, bool flipVertically, const Rectf& textureRect)
{
    DynamicVBOChunk chunk;
    if (!device.GetDynamicVBO().GetChunk(kBlitQuadVertexStride, 4, 0, 0, kPrimitiveQuads, chunk) ||
        chunk.vertices == nullptr)
        return false;
    const float u0 = textureRect.x, u1 = textureRect.x + textureRect.width;
    float vBottom = textureRect.y, vTop = textureRect.y + textureRect.height;
    // Only v is exchanged. For a rectangle with y 0.25 and height 0.5, the bottom corners get 0.25
    // and the top ones 0.75; flipped, the bottom gets 0.75 and the top 0.25.
    if (flipVertically)
        std::swap(vBottom, vTop);
    const BlitQuadVertex quad[4] = {
        {0.0f, 0.0f, 0.1f, u0, vBottom},
        {0.0f, 1.0f, 0.1f, u0, vTop},
        {1.0f, 1.0f, 0.1f, u1, vTop},
        {1.0f, 0.0f, 0.1f, u1, vBottom},
    };
    std::memcpy(chunk.vertices, quad, sizeof(quad));
    // Reports the 4 vertices written and no indices. The chunk has to be released before
    // DrawBlitQuad draws it.
    device.GetDynamicVBO().ReleaseChunk(4, 0);
    return true;
}

void GraphicsHelper::DrawBlitQuad(GfxDevice& device, uint32_t shaderChannelMask)
{
    MeshVertexFormat* format = s_BlitQuadFormat.GetFormat();
    FAIL_IF(format == nullptr, "The blit quad's vertex format is not resolved (no graphics device)");
    VertexDeclaration* declaration = format->GetVertexDeclaration(device, shaderChannelMask, nullptr);
    // The call names no chunk: it relies on the one WriteBlitQuad released, so nothing else should
    // use the dynamic buffer between the two calls.
    device.GetDynamicVBO().DrawChunk(declaration);
}

void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colorSurfaces,
                                  RenderSurfaceBase* depthSurface, int mipLevel, int cubeFace, int depthSlice,
                                  uint32_t flags)
{
    FAIL_IF(colorCount < 0 || colorCount > kMaxColorRenderTargets || (colorCount > 0 && colorSurfaces == nullptr),
            "SetRenderTargetsFromSurfaces: %d colour surfaces", colorCount);
    // Load and store actions set on a surface apply to its next binding only, unless the surface
    // is memoryless and never loads or stores anyway.
    const auto takeActions = [](RenderSurfaceBase* surface, uint8_t& load, uint8_t& store)
    {
        if (surface == nullptr)
            return;
        load = surface->loadAction;
        store = surface->storeAction;
        // Action 0 means load and store, so the reset returns the surface to keeping its contents.
        // A memoryless surface keeps its actions, since a reset to 0 would request the very load
        // and store that CheckMemorylessLoadStoreActions has to override.
        if ((surface->flags & kSurfaceCreateNoStore) == 0)
            surface->loadAction = surface->storeAction = 0;
    };
    GfxRenderTargetSetup setup;
    setup.colorCount = uint32_t(colorCount);
    for (int i = 0; i < colorCount; ++i)
    {
        setup.color[i] = colorSurfaces[i];
        takeActions(colorSurfaces[i], setup.colorLoadAction[i], setup.colorStoreAction[i]);
    }
    setup.depth = depthSurface;
    takeActions(depthSurface, setup.depthLoadAction, setup.depthStoreAction);
    setup.mipLevel = mipLevel;
    setup.cubeFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = flags;
    // Runs once colour and depth are both filled in and before the device sees the setup. It
    // changes the setup only, not the surfaces.
    CheckMemorylessLoadStoreActions(setup);
    device.SetRenderTargets(setup);
}

void CheckMemorylessLoadStoreActions(GfxRenderTargetSetup& setup)
{
    // Bounds the loop by the size of the setup's arrays, even if the setup carries a larger count.
    const uint32_t count = std::min<uint32_t>(setup.colorCount, kMaxColorRenderTargets);
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderSurfaceBase* surface = setup.color[i];
        if (surface == nullptr || (surface->flags & kSurfaceCreateNoStore) == 0)
            continue;
        // Only an explicit load is replaced; other load actions, such as a clear, pass through
        // unchanged.
        if (setup.colorLoadAction[i] == kLoadActionLoad)
        {
            setup.colorLoadAction[i] = kLoadActionDontCare;
            LogMessageOnce("Ignoring color surface load action as it is memoryless", kLogModeWarning);
        }
        if (setup.colorStoreAction[i] == kStoreActionStore)
        {
            setup.colorStoreAction[i] = kStoreActionDontCare;
            LogMessageOnce("Ignoring color surface store action as it is memoryless", kLogModeWarning);
        }
    }
    const RenderSurfaceBase* depth = setup.depth;
    if (depth == nullptr || (depth->flags & kSurfaceCreateNoStore) == 0)
        return;
    if (setup.depthLoadAction == kLoadActionLoad)
    {
        setup.depthLoadAction = kLoadActionDontCare;
        LogMessageOnce("Ignoring depth surface load action as it is memoryless", kLogModeWarning);
    }
    if (setup.depthStoreAction == kStoreActionStore)
    {
        setup.depthStoreAction = kStoreActionDontCare;
        LogMessageOnce("Ignoring depth surface store action as it is memoryless", kLogModeWarning);
    }
}

RenderSurfaceBase* ResolveRenderSurface(RenderSurfaceBase* surface)
{
    // Without a device there is nothing to ask for the source, so even a proxy is returned as it
    // is.
    if (surface == nullptr || surface->backBuffer == 0 || !IsGfxDevice())
        return surface;
    return GetGfxDevice().GetBackBufferProxySource(surface);
}

void PrepareProgramStageParameters(dynamic_array<uint8_t>& buffer, const GpuProgram* const programs[kShaderTypeCount],
                                   const GpuProgramParameters* const parameters[kShaderTypeCount],
                                   const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                   const BuiltinShaderValues& builtins, PreparedProgramStages& out)
{
    // Clearing the output first leaves null entries for the stages skipped below.
    out = PreparedProgramStages();
    size_t offsets[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (programs[stage] == nullptr || parameters[stage] == nullptr)
            continue;
        // The offset is kept in place of a pointer and starts at the buffer's present size, so
        // earlier contents survive. With 16 bytes already there and 48 appended by the first used
        // stage, the offsets are 16 and 64.
        offsets[stage] = buffer.size();
        parameters[stage]->PrepareValues(first, second, builtins, buffer, 0, nullptr, nullptr);
        out.programs[stage] = programs[stage];
        out.parameters[stage] = parameters[stage];
    }
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (out.programs[stage] != nullptr)
            out.values[stage] = buffer.data() + offsets[stage];
}

int GetSinglePassStereoModeForPath(int stereoRenderingPath)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    switch (stereoRenderingPath)
    {
        // Lack of instancing gives mode 0 and does not fall back to the mode of path 1.
        case 2: return caps.hasInstancedStereo ? 2 : 0;
        case 1: return caps.singlePassStereoMode;
        default: return 0;
    }
}
