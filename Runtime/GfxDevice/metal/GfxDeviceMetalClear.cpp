// The Metal device's clear inside an open pass: a quad drawn with the clear shader.
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalProgramBinding.h"
#include "Runtime/Math/Matrix4x4.h"

// Clears the chosen parts of the current targets with a draw, so the open pass does not have to be
// ended. The bound states, programs, constant arenas, wireframe setting and matrices are recorded
// first, then replaced by ones that let a quad write just what the flags ask for. The quad fills
// the viewport at the depth that gives the requested value, and afterwards the recorded state is
// put back. A false result means the clear shader could not be created, and nothing has been
// changed by then.
bool GfxDeviceMetalBase::ClearInPass(uint32_t flags, const float color[4], float depth, uint32_t stencil)
{
    if (!m_ClearShader.Create())
        return false;
    const DeviceBlendState* blend = m_BlendState;
    const DeviceDepthState* depthState = m_DepthState;
    const DeviceStencilState* stencilState = m_StencilState;
    const DeviceRasterState* raster = m_RasterState;
    // The reference is set together with the stencil state but is not part of it, so it has to be
    // saved separately.
    const int reference = m_Context.StencilReference();
    const uint8_t* arenas[kConstantBufferArenaCount] = {};
    uint32_t arenaSizes[kConstantBufferArenaCount] = {};
    // Has to run before the clear shader is set, because its constants go into the same arenas.
    m_Context.Bindings().SaveArenaContents(arenas, arenaSizes);
    const MetalProgramState previous = m_Context.Programs();

    dynamic_array<uint8_t> vertexValues(kMemTempAlloc), fragmentValues(kMemTempAlloc);
    m_ClearShader.GetVertexParameters()->PrepareValues(nullptr, nullptr, GetBuiltinShaderValues(), vertexValues, 0,
                                                       nullptr, nullptr);
    m_ClearShader.GetFragmentParameters()->PrepareValues(nullptr, nullptr, GetBuiltinShaderValues(), fragmentValues, 0,
                                                         nullptr, nullptr);
    const GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    const uint8_t* values[kShaderTypeCount] = {};
    programs[kShaderVertex] = m_ClearShader.GetVertexProgram();
    programs[kShaderFragment] = m_ClearShader.GetFragmentProgram();
    parameters[kShaderVertex] = m_ClearShader.GetVertexParameters();
    parameters[kShaderFragment] = m_ClearShader.GetFragmentParameters();
    values[kShaderVertex] = vertexValues.data();
    values[kShaderFragment] = fragmentValues.data();
    SetShadersThreadable(programs, parameters, values);

    // No blending; only target 0 takes the colour, and only when it is cleared.
    GfxBlendState blendDescription;
    blendDescription.separateMRTBlend = 1;
    // A clear of depth or stencil alone still draws the quad, with a mask of 0 that leaves the
    // colour as it is.
    blendDescription.renderTarget[0].writeMask = (flags & kGfxClearColor) != 0 ? 0xF : 0;
    SetBlendState(CreateBlendState(blendDescription));
    GfxDepthState depthDescription;
    // The quad has to pass whatever depth is stored already; with a comparison, part of the area
    // could keep its old value.
    depthDescription.depthFunc = 8; // always
    depthDescription.depthWrite = (flags & kGfxClearDepth) != 0 ? 1 : 0;
    SetDepthState(CreateDepthState(depthDescription));
    // The stencil value asked for is written by replacing with it as the reference.
    GfxStencilState stencilDescription;
    stencilDescription.enabled = (flags & kGfxClearStencil) != 0 ? 1 : 0;
    stencilDescription.pass[0] = stencilDescription.pass[1] = 2; // replace
    // The reference is cut to 8 bits, so 0x1FF writes 0xFF.
    SetStencilState(CreateStencilState(stencilDescription), static_cast<int>(stencil & 0xFF));
    GfxRasterState rasterDescription;
    rasterDescription.cullMode = 0;
    SetRasterState(CreateRasterState(rasterDescription));

    const bool wireframe = GetWireframe();
    // A quad drawn as lines would leave its inside uncleared.
    SetWireframe(false);
    // Saved by value, since the setters below overwrite the device's matrices.
    const Matrix4x4f world = GetWorldMatrix();
    const Matrix4x4f view = GetViewMatrix();
    const Matrix4x4f projection = GetProjectionMatrix();
    constexpr float kNear = -1.0f, kFar = 100.0f;
    Matrix4x4f ortho;
    // Maps the unit square onto the whole viewport, which is why the corners below are 0 and 1.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, kNear, kFar);
    Matrix4x4f identity;
    identity.SetIdentity();
    SetProjectionMatrix(ortho);
    SetViewMatrix(identity);
    SetWorldMatrix(identity);
    // The eye depth that the projection maps to the depth asked for (0 near, 1 far).
    const float z = -(kNear + std::clamp(depth, 0.0f, 1.0f) * (kFar - kNear));
    ImmediateBegin(kPrimitiveQuads, static_cast<uint32_t>(m_ClearShader.GetVertexProgram()->GetVertexInputSourceMask()));
    ImmediateColor(color[0], color[1], color[2], color[3]);
    ImmediateVertex(0.0f, 0.0f, z);
    ImmediateVertex(0.0f, 1.0f, z);
    ImmediateVertex(1.0f, 1.0f, z);
    ImmediateVertex(1.0f, 0.0f, z);
    ImmediateEnd();

    SetWireframe(wireframe);
    // The previous programs' values are back with the arena contents.
    const uint8_t* noValues[kShaderTypeCount] = {};
    // No values are passed for the old programs; the arena restore has to follow so that their
    // constants are the last ones written.
    SetShadersThreadable(previous.programs, previous.parameters, noValues);
    m_Context.Bindings().RestoreArenaContents(arenas, arenaSizes);
    // A state that was null on entry has nothing to go back to, so the one set for the clear stays
    // until the next change.
    if (blend != nullptr)
        SetBlendState(blend);
    if (depthState != nullptr)
        SetDepthState(depthState);
    if (stencilState != nullptr)
        SetStencilState(stencilState, reference);
    if (raster != nullptr)
        SetRasterState(raster);
    SetWorldMatrix(world);
    SetViewMatrix(view);
    SetProjectionMatrix(projection);
    return true;
}
