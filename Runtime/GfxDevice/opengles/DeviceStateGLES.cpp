#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include <algorithm>
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
enum : uint8_t
{
    kOpKindMinMax = 1,
    kOpKindAdvanced = 2,
};

uint8_t OpKindOf(uint8_t op)
{
    if (op == 3 || op == 4)
        return kOpKindMinMax;
    if (op >= 21 && op <= 35)
        return kOpKindAdvanced;
    return 0;
}

bool IsLogicOp(uint8_t op)
{
    return op >= 5 && op <= 20;
}

// Write mask: bit 3 red, bit 2 green, bit 1 blue, bit 0 alpha.
void ColorMask(ApiGLES& api, uint8_t mask)
{
    api.gl.glColorMask((mask & 8) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE,
                       (mask & 1) ? GL_TRUE : GL_FALSE);
}
// Every target the state covers writes with `mask`.
bool WritesWithMask(const GfxBlendState& state, uint8_t mask)
{
    const int targets = state.separateMRTBlend ? GfxBlendState::kTargetCount : 1;
    for (int i = 0; i < targets; ++i)
    {
        if (state.renderTarget[i].writeMask != mask)
            return false;
    }
    return true;
}

// The blend state sets each draw buffer separately only where the device has indexed blend
// state; elsewhere target 0's record stands for every target.
bool BlendsPerDrawBuffer(const ApiGLES& api, const GfxBlendState& state)
{
    return state.separateMRTBlend != 0 && api.GetCaps().hasSeparateMRTBlend && api.gl.glColorMaski != nullptr &&
           api.gl.glBlendFuncSeparatei != nullptr && api.gl.glBlendEquationSeparatei != nullptr;
}

void ColorMaskIndexed(ApiGLES& api, uint32_t buffer, uint8_t mask)
{
    api.gl.glColorMaski(buffer, (mask & 8) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE,
                        (mask & 2) ? GL_TRUE : GL_FALSE, (mask & 1) ? GL_TRUE : GL_FALSE);
}
} // namespace

DeviceStateGLES::DeviceStateGLES(ApiGLES& api) : m_Api(api)
{
    m_NoDepthBuffer.sourceState.depthWrite = 0;
    m_NoDepthBuffer.sourceState.depthFunc = 0;
    m_NoDepthBuffer.glFunc = GL_ALWAYS;
    GfxBlendState noColor;
    noColor.SetWriteMask(0);
    m_NoColorWrite = CreateBlendState(noColor);
}

DeviceStateGLES::~DeviceStateGLES() = default;

const DeviceBlendStateGLES* DeviceStateGLES::CreateBlendState(const GfxBlendState& description)
{
    auto found = m_BlendStates.find(description);
    if (found != m_BlendStates.end())
        return &found->second;
    DeviceBlendStateGLES record;
    record.sourceState = description;
    for (int i = 0; i < GfxBlendState::kTargetCount; ++i)
    {
        const GfxBlendTargetState& source = description.Target(i);
        BlendTargetGLES& target = record.targets[i];
        target.glSrc = GetBlendFactorGLES(source.srcBlend);
        target.glDst = GetBlendFactorGLES(source.dstBlend);
        target.glSrcAlpha = GetBlendFactorGLES(source.srcBlendAlpha);
        target.glDstAlpha = GetBlendFactorGLES(source.dstBlendAlpha);
        target.glOp = GetBlendEquationGLES(source.blendOp);
        target.glOpAlpha = GetBlendEquationGLES(source.blendOpAlpha);
        target.opKind = OpKindOf(source.blendOp) | OpKindOf(source.blendOpAlpha);
        target.blendEnabled = source.srcBlend != 1 || source.dstBlend != 0 || source.srcBlendAlpha != 1 ||
                              source.dstBlendAlpha != 0 || source.blendOp != 0 || source.blendOpAlpha != 0;
        record.blendEnabled = record.blendEnabled || target.blendEnabled;
    }
    return &m_BlendStates.emplace(description, record).first->second;
}

const DeviceDepthStateGLES* DeviceStateGLES::CreateDepthState(const GfxDepthState& description)
{
    auto found = m_DepthStates.find(description);
    if (found != m_DepthStates.end())
        return &found->second;
    DeviceDepthStateGLES record;
    record.sourceState = description;
    record.glFunc = static_cast<uint16_t>(GetCompareFunctionGLES(description.depthFunc));
    return &m_DepthStates.emplace(description, record).first->second;
}

const DeviceStencilStateGLES* DeviceStateGLES::CreateStencilState(const GfxStencilState& description)
{
    auto found = m_StencilStates.find(description);
    if (found != m_StencilStates.end())
        return &found->second;
    DeviceStencilStateGLES record;
    record.sourceState = description;
    for (int face = 0; face < 2; ++face)
    {
        record.glFunc[face] = GetCompareFunctionGLES(description.func[face]);
        record.glFail[face] = GetStencilOperationGLES(description.fail[face]);
        record.glDepthFail[face] = GetStencilOperationGLES(description.depthFail[face]);
        record.glPass[face] = GetStencilOperationGLES(description.pass[face]);
    }
    return &m_StencilStates.emplace(description, record).first->second;
}

const DeviceRasterStateGLES* DeviceStateGLES::CreateRasterState(const GfxRasterState& description)
{
    auto found = m_RasterStates.find(description);
    if (found != m_RasterStates.end())
        return &found->second;
    DeviceRasterStateGLES record;
    record.sourceState = description;
    return &m_RasterStates.emplace(description, record).first->second;
}

const DeviceBlendStateGLES* DeviceStateGLES::GetBlendStateWithWriteMask(const DeviceBlendStateGLES* state, uint8_t mask)
{
    if (state == nullptr || WritesWithMask(state->sourceState, mask))
        return state;
    GfxBlendState description = state->sourceState;
    description.SetWriteMask(mask);
    return CreateBlendState(description);
}

const DeviceDepthStateGLES* DeviceStateGLES::GetDepthStateWithWrite(const DeviceDepthStateGLES* state)
{
    if (state == nullptr || state->sourceState.depthWrite)
        return state;
    GfxDepthState description = state->sourceState;
    description.depthWrite = 1;
    return CreateDepthState(description);
}

const DeviceStencilStateGLES* DeviceStateGLES::GetStencilStateWithWriteMask(const DeviceStencilStateGLES* state,
                                                                           uint8_t mask)
{
    if (state == nullptr || state->sourceState.writeMask == mask)
        return state;
    GfxStencilState description = state->sourceState;
    description.writeMask = mask;
    return CreateStencilState(description);
}

const DeviceRasterStateGLES* DeviceStateGLES::GetRasterStateWithBias(const DeviceRasterStateGLES* state, float bias,
                                                                     float slopeBias)
{
    if (state == nullptr)
        return nullptr;
    GfxRasterState description = state->sourceState;
    // The sum is truncated toward zero.
    description.depthBias = static_cast<int32_t>(static_cast<float>(description.depthBias) + bias);
    description.slopeScaledDepthBias += slopeBias;
    return CreateRasterState(description);
}

void DeviceStateGLES::SetProxySurfaces(bool colorProxy, bool depthProxy)
{
    m_ColorProxy = colorProxy;
    m_DepthProxy = depthProxy;
}

void DeviceStateGLES::SetDepthState(const DeviceDepthStateGLES* state)
{
    FAIL_IF(state == nullptr, "OpenGL ES: SetDepthState without a state");
    if (m_DepthProxy)
        state = &m_NoDepthBuffer;
    if (state == m_Depth)
        return;
    const DeviceDepthStateGLES* previous = m_Depth;
    m_Depth = state;
    if (previous == nullptr || previous->glFunc != state->glFunc)
        m_Api.gl.glDepthFunc(state->glFunc);
    if (previous == nullptr || previous->sourceState.depthWrite != state->sourceState.depthWrite)
        m_Api.gl.glDepthMask(state->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

void DeviceStateGLES::SetStencilState(const DeviceStencilStateGLES* state, int reference)
{
    FAIL_IF(state == nullptr, "OpenGL ES: SetStencilState without a state");
    if (state == m_Stencil && reference == m_StencilReference)
        return;
    m_Stencil = state;
    m_StencilReference = reference;
    m_Api.SetStencilState(&state->sourceState, reference);
}

void DeviceStateGLES::SetBlendState(const DeviceBlendStateGLES* state)
{
    FAIL_IF(state == nullptr, "OpenGL ES: SetBlendState without a state");
    if (m_ColorProxy)
        state = GetBlendStateWithWriteMask(state, 0);
    else if (WritesWithMask(state->sourceState, 0))
        state = m_NoColorWrite;
    if (state == m_Blend)
        return;
    const DeviceBlendStateGLES* previous = m_Blend;
    m_Blend = state;
    const GfxBlendState& now = state->sourceState;
    const bool wasBlending = previous != nullptr && previous->blendEnabled;
    if (state->blendEnabled && !wasBlending)
        m_Api.Enable(kCapBlend);
    else if (!state->blendEnabled && wasBlending)
        m_Api.Disable(kCapBlend);
    if (BlendsPerDrawBuffer(m_Api, now))
    {
        ApplyBlendPerDrawBuffer(*state);
    }
    else if (state->blendEnabled)
    {
        // Indexed state left by a separate state is replaced whole by the calls for all buffers.
        const bool full = !wasBlending || BlendsPerDrawBuffer(m_Api, previous->sourceState);
        const BlendTargetGLES& target = state->First();
        const BlendTargetGLES& before = previous != nullptr ? previous->First() : target;
        const uint8_t mask = now.renderTarget[0].writeMask;
        if (full || previous->sourceState.Target(0).writeMask != mask)
            ColorMask(m_Api, mask);
        if (full || before.glSrc != target.glSrc || before.glDst != target.glDst || before.glSrcAlpha != target.glSrcAlpha ||
            before.glDstAlpha != target.glDstAlpha)
            m_Api.gl.glBlendFuncSeparate(target.glSrc, target.glDst, target.glSrcAlpha, target.glDstAlpha);
        if (full || before.glOp != target.glOp || before.glOpAlpha != target.glOpAlpha)
            ApplyBlendEquation(target, now.renderTarget[0], -1);
    }
    else
    {
        const uint8_t mask = now.renderTarget[0].writeMask;
        if (previous == nullptr || BlendsPerDrawBuffer(m_Api, previous->sourceState) ||
            previous->sourceState.Target(0).writeMask != mask)
            ColorMask(m_Api, mask);
    }
    if (now.alphaToMask)
        m_Api.Enable(kCapSampleAlphaToCoverage);
    else
        m_Api.Disable(kCapSampleAlphaToCoverage);
}

void DeviceStateGLES::ApplyBlendEquation(const BlendTargetGLES& target, const GfxBlendTargetState& source, int buffer)
{
    const GraphicsCaps& caps = m_Api.GetCaps();
    // Equations the device cannot express are not issued: the previous one stays.
    if (target.opKind & kOpKindAdvanced)
    {
        if (!caps.hasBlendAdvanced)
            return;
        if (buffer < 0)
            m_Api.gl.glBlendEquation(target.glOp);
        else if (m_Api.gl.glBlendEquationi != nullptr)
            m_Api.gl.glBlendEquationi(static_cast<GLuint>(buffer), target.glOp);
        return;
    }
    if ((target.opKind & kOpKindMinMax) && !caps.hasBlendMinMax)
        return;
    if (IsLogicOp(source.blendOp) || IsLogicOp(source.blendOpAlpha))
        return;
    if (buffer < 0)
        m_Api.gl.glBlendEquationSeparate(target.glOp, target.glOpAlpha);
    else
        m_Api.gl.glBlendEquationSeparatei(static_cast<GLuint>(buffer), target.glOp, target.glOpAlpha);
}

void DeviceStateGLES::ApplyBlendPerDrawBuffer(const DeviceBlendStateGLES& state)
{
    // Every draw buffer the device has gets its record; a target that does not blend gets the
    // pass-through factors, which write the source unchanged while blending stays on for others.
    const int buffers = std::min(GfxBlendState::kTargetCount, std::max(1, m_Api.GetCaps().maxRenderTargets));
    for (int i = 0; i < buffers; ++i)
    {
        const BlendTargetGLES& target = state.targets[i];
        const GfxBlendTargetState& source = state.sourceState.Target(i);
        const GLuint buffer = static_cast<GLuint>(i);
        ColorMaskIndexed(m_Api, buffer, source.writeMask);
        if (!state.blendEnabled)
            continue;
        m_Api.gl.glBlendFuncSeparatei(buffer, target.glSrc, target.glDst, target.glSrcAlpha, target.glDstAlpha);
        ApplyBlendEquation(target, source, i);
    }
}

void DeviceStateGLES::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalBias = bias;
    m_GlobalSlopeBias = slopeBias;
}

void DeviceStateGLES::SetRasterState(const DeviceRasterStateGLES* state)
{
    FAIL_IF(state == nullptr, "OpenGL ES: SetRasterState without a state");
    m_RequestedRaster = state;
    ApplyRasterState(state);
}

void DeviceStateGLES::ApplyRasterState(const DeviceRasterStateGLES* state)
{
    if (m_GlobalBias != 0.0f || m_GlobalSlopeBias != 0.0f)
        state = GetRasterStateWithBias(state, m_GlobalBias, m_GlobalSlopeBias);
    if (m_CullOverride != -1 && state->sourceState.cullMode != m_CullOverride)
    {
        GfxRasterState description = state->sourceState;
        description.cullMode = m_CullOverride;
        state = CreateRasterState(description);
    }
    if (state == m_Raster)
        return;
    const DeviceRasterStateGLES* previous = m_Raster;
    m_Raster = state;
    const GfxRasterState& now = state->sourceState;
    if (previous == nullptr || previous->sourceState.cullMode != now.cullMode)
        m_Api.SetCullMode(now.cullMode);
    if (m_Api.GetCaps().glesCaps.hasDepthClamp && (previous == nullptr || previous->sourceState.depthClip != now.depthClip))
    {
        if (now.depthClip)
            m_Api.Disable(kCapDepthClamp);
        else
            m_Api.Enable(kCapDepthClamp);
    }
    if (previous == nullptr || previous->sourceState.depthBias != now.depthBias ||
        previous->sourceState.slopeScaledDepthBias != now.slopeScaledDepthBias)
    {
        m_Api.gl.glPolygonOffset(now.slopeScaledDepthBias, static_cast<float>(now.depthBias));
        if (now.depthBias != 0 || now.slopeScaledDepthBias != 0.0f)
            m_Api.Enable(kCapPolygonOffsetFill);
        else
            m_Api.Disable(kCapPolygonOffsetFill);
    }
}

void DeviceStateGLES::SetCullModeOverride(int mode)
{
    m_CullOverride = mode;
    if (m_RequestedRaster != nullptr)
        ApplyRasterState(m_RequestedRaster);
}

void DeviceStateGLES::ApplyFrontFace()
{
    m_Dirty = true;
    m_Api.gl.glFrontFace(m_WindingFlip != m_BackfaceFlip ? GL_CCW : GL_CW);
}

void DeviceStateGLES::SetWindingFlip(bool flip)
{
    if (flip == m_WindingFlip)
        return;
    m_WindingFlip = flip;
    ApplyFrontFace();
}

void DeviceStateGLES::SetBackfaceFlip(bool flip)
{
    if (flip == m_BackfaceFlip)
        return;
    m_BackfaceFlip = flip;
    ApplyFrontFace();
}

void DeviceStateGLES::SetTexture(uint32_t name, uint32_t target, int unit, int samplerIndex)
{
    const GraphicsCaps& caps = m_Api.GetCaps();
    if (unit < 0 || unit >= caps.maxTextureUnits || unit >= kDeviceTextureUnitsGLES)
    {
        TEVRA_LOG_ERROR("OpenGL Error: Invalid texture unit!");
        return;
    }
    if (m_ActiveUnit != static_cast<uint32_t>(unit))
    {
        m_Api.ActiveTexture(unit);
        m_ActiveUnit = static_cast<uint32_t>(unit);
    }
    TextureUnitStateGLES& record = m_Units[unit];
    if (record.sampler != samplerIndex && (caps.shaderCapsFlags & 0x4000))
    {
        GLuint sampler = 0;
        if (samplerIndex >= 0 && samplerIndex < kSamplerCacheSizeGLES)
        {
            if (m_Samplers[samplerIndex] == 0)
                m_Samplers[samplerIndex] = m_Api.CreateSampler(GL_TEXTURE_2D, samplerIndex & 3, (samplerIndex >> 2) & 3,
                                                               (samplerIndex >> 4) & 3, (samplerIndex >> 6) & 3, 0, true);
            sampler = m_Samplers[samplerIndex];
        }
        m_Api.BindSampler(unit, sampler);
        record.sampler = samplerIndex;
    }
    // The unit's record holds only while nothing else bound a texture there: surface creation and
    // uploads bind through the call layer directly, whose own record is the one GL has.
    if (static_cast<uint32_t>(unit) >= m_UnitsInUse)
        m_UnitsInUse = static_cast<uint32_t>(unit) + 1;
    else if (record.name == name && record.target == target && m_Api.GetBoundTexture(unit) == name)
        return;
    m_Api.BindTexture(unit, name, target);
    record.name = name;
    record.target = target;
}

void DeviceStateGLES::ForgetTextureName(uint32_t name)
{
    for (TextureUnitStateGLES& unit : m_Units)
    {
        if (unit.name == name)
        {
            unit.name = 0xFFFFFFFFu;
            unit.target = 0;
        }
    }
}

const TextureUnitStateGLES& DeviceStateGLES::GetTextureUnit(int unit) const
{
    static const TextureUnitStateGLES kUnknown;
    return unit >= 0 && unit < kDeviceTextureUnitsGLES ? m_Units[unit] : kUnknown;
}

void DeviceStateGLES::SetProgram(uint32_t program, bool usesTessellation, int patchVertices, uint32_t clipDistanceMask)
{
    m_Api.BindProgram(program, usesTessellation);
    const GraphicsCaps& caps = m_Api.GetCaps();
    if (usesTessellation && (caps.shaderCapsFlags & 0x30000))
        m_Api.SetPatchVertices(patchVertices);
    if (caps.glesCaps.hasClipDistances)
        m_Api.SetClipDistances(clipDistanceMask);
    m_ProgramChanged = true;
}

bool DeviceStateGLES::TakeProgramChanged()
{
    const bool changed = m_ProgramChanged;
    m_ProgramChanged = false;
    return changed;
}

void DeviceStateGLES::Invalidate()
{
    for (TextureUnitStateGLES& unit : m_Units)
        unit = TextureUnitStateGLES();
    m_UnitsInUse = 0;
    m_ActiveUnit = 0xFFFFFFFFu;
    m_StencilReference = -1;
    m_ProgramChanged = false;
    m_Blend = nullptr;
    m_Stencil = nullptr;
    m_Raster = nullptr;
    m_Depth = nullptr;
    ResetDefaultStates();
}

void DeviceStateGLES::ResetDefaultStates()
{
    m_Blend = CreateBlendState(GfxBlendState());
    GfxStencilState stencil;
    m_Stencil = CreateStencilState(stencil);
    m_Raster = CreateRasterState(GfxRasterState());
    m_RequestedRaster = m_Raster;
    m_Depth = &m_NoDepthBuffer;
}

void DeviceStateGLES::ClearSamplerCache()
{
    for (uint32_t& sampler : m_Samplers)
        sampler = 0;
}

void DeviceStateGLES::BlendBarrier()
{
    const GraphicsCaps& caps = m_Api.GetCaps();
    if (caps.hasBlendAdvanced && !caps.hasBlendAdvancedCoherent && m_Api.gl.glBlendBarrier != nullptr)
        m_Api.gl.glBlendBarrier();
}

void DeviceStateGLES::ClearCurrentFramebuffer(bool clearColor, bool clearDepth, bool clearStencil, const float color[4],
                                              int stencil, int activeColorTargets, float depth)
{
    (void)activeColorTargets; // the write mask is opened on every target
    GLbitfield flags = 0;
    if (clearColor)
    {
        if (m_Blend != nullptr)
            SetBlendState(GetBlendStateWithWriteMask(m_Blend, 15));
        flags |= GL_COLOR_BUFFER_BIT;
        if (m_Api.GetCaps().glesCaps.hasCoverageSample)
            flags |= GL_COVERAGE_BUFFER_BIT_NV;
    }
    if (clearDepth)
    {
        if (m_Depth != nullptr)
            SetDepthState(GetDepthStateWithWrite(m_Depth));
        flags |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil)
    {
        if (m_Stencil != nullptr)
            SetStencilState(GetStencilStateWithWriteMask(m_Stencil, 255), m_StencilReference);
        flags |= GL_STENCIL_BUFFER_BIT;
    }
    m_Api.Clear(flags, color, false, depth, stencil);
}
