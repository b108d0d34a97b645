#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
core::string UpperCaseTag(int32_t id)
{
    core::string text = ShaderTags::GetTagName(id);
    for (char& c : text)
    {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return text;
}
// The global keywords of the shadow variants: "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE".
constexpr int kShadowKeywords[] = {5, 6, 7};

// The largest blend operation; the device clamps stored values to 0 ... this.
constexpr float kLastBlendOperation = 35;

// A blend operation as the device would take it: truncated toward zero and clamped (stored values
// come from files, NaN included); one taken from a property counts as the default (0).
int BlendOperation(ShaderStateValue value)
{
    if (GetShaderStateValueName(value) != FastPropertyName::kNotInitialized)
        return 0;
    const float constant = GetShaderStateValueConstant(value);
    if (!(constant >= 0))
        return 0;
    return constant >= kLastBlendOperation ? int(kLastBlendOperation) : int(constant);
}

bool IsBlendSupported(const ShaderState& state, const GraphicsCaps& caps)
{
    if (state.rtSeparateBlend && !caps.hasSeparateMRTBlend)
        return false;
    const int targets = state.rtSeparateBlend ? ShaderState::kRenderTargetCount : 1;
    for (int target = 0; target < targets; ++target)
    {
        const int color = BlendOperation(state.rtBlend[target].blendOp);
        const int alpha = BlendOperation(state.rtBlend[target].blendOpAlpha);
        for (int op : {color, alpha})
        {
            if ((op == 3 || op == 4) && !caps.hasBlendMinMax)
                return false;
            if (op >= 5 && op <= 20 && !caps.hasBlendLogicOps)
                return false;
        }
        const bool colorAdvanced = color >= 21 && color <= 35;
        const bool alphaAdvanced = alpha >= 21 && alpha <= 35;
        if (alphaAdvanced && alpha != color)
            return false;
        if (colorAdvanced && (!caps.hasBlendAdvanced || alpha != color))
            return false;
    }
    return true;
}

void AddNameOnce(ShaderPropertyNameSet& names, int32_t name)
{
    int32_t* at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name)
        names.insert(at, name);
}
} // namespace

ShaderProgram::ShaderProgram(int32_t stage, int32_t gpuProgramID, size_t reserve)
    : m_Stage(stage), m_GpuProgramID(gpuProgramID)
{
    m_Variants.reserve(reserve);
    m_VariantKeywords.reserve(reserve);
}

ShaderProgram::~ShaderProgram()
{
    for (ShaderSubProgram* variant : m_Variants)
        TEVRA_DELETE(variant, kMemShader);
}

void ShaderProgram::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TEVRA_DELETE(this, kMemShader);
}

void ShaderProgram::AddVariant(ShaderSubProgram* variant)
{
    if (variant == nullptr)
        return;
    m_HadVariants = true;
    m_Variants.push_back(variant);
    m_VariantKeywords.push_back(variant->m_KeywordSet);
    for (int keyword : kShadowKeywords)
        m_HasShadowVariants = m_HasShadowVariants || variant->m_KeywordSet.IsEnabled(keyword);
}

ShaderState::~ShaderState()
{
    for (ShaderProgram*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

void ShaderState::SetProgram(int stage, ShaderProgram* program)
{
    if (stage <= 0 || stage >= kShaderStageSlotCount || program == nullptr)
        return;
    if (program->GetVariantCount() == 0)
    {
        m_Broken = true;
        return;
    }
    program->AddRef();
    if (m_Programs[stage] != nullptr)
        m_Programs[stage]->Release();
    m_Programs[stage] = program;
}

void ShaderState::CollectStateProperties(const ShaderPropertySheet* defaults, ShaderPropertyNameSet& passNames,
                                         ShaderPropertyNameSet& shaderNames)
{
    const auto visit = [&](ShaderStateValue value)
    {
        const int32_t name = GetShaderStateValueName(value);
        if (name == FastPropertyName::kNotInitialized || uint32_t(name) >= FastPropertyName::kBuiltinVectorTag)
            return;
        AddNameOnce(passNames, name);
        AddNameOnce(shaderNames, name);
        if (defaults == nullptr || defaults->FindPropertyIndex(name, kShaderPropFloat) < 0)
            m_UndeclaredStateProperty = true;
    };
    const int targets = rtSeparateBlend ? kRenderTargetCount : 1;
    for (int target = 0; target < targets; ++target)
    {
        const ShaderStateBlend& blend = rtBlend[target];
        for (ShaderStateValue value : {blend.srcBlend, blend.destBlend, blend.srcBlendAlpha, blend.destBlendAlpha,
                                       blend.blendOp, blend.blendOpAlpha, blend.colMask})
            visit(value);
    }
    for (ShaderStateValue value : {alphaToMask, zWrite, zTest, culling, offsetUnits, offsetFactor, zClip, stencilRef,
                                   stencilReadMask, stencilWriteMask})
        visit(value);
    for (const ShaderStateStencilOp* op : {&stencilOp, &stencilOpFront, &stencilOpBack})
    {
        for (ShaderStateValue value : {op->comp, op->pass, op->fail, op->zFail})
            visit(value);
    }
}

int32_t FindShaderTag(const ShaderTagMap& tags, int32_t tag)
{
    auto found = tags.find(tag);
    return found != tags.end() ? found->second : 0;
}

int GetPassTypeRenderPathGroup(int passType)
{
    switch (passType)
    {
        case kPassVertex: return 0;
        case kPassVertexLM:
        case kPassVertexLMRGBM: return 1;
        case kPassForwardBase:
        case kPassForwardAdd: return 2;
        case kPassLightPrePassBase:
        case kPassLightPrePassFinal: return 3;
        case kPassDeferred: return 4;
        case kPassMotionVectors: return 5;
        default: return -1;
    }
}

ShaderPass::ShaderPass(Kind kind) : m_Kind(kind) {}

void ShaderPass::Release()
{
    if (--m_RefCount == 0)
        TEVRA_DELETE(this, kMemShader);
}

void ShaderPass::ComputeTypeAndFlags()
{
    m_PassType = kPassAlways;
    m_Flags = 0;
    if (m_Tags.empty())
        return;
    const int32_t lightMode = FindShaderTag(m_Tags, kTagLightMode);
    if (lightMode != 0)
    {
        m_PassType = kPassNeverExecuted;
        for (int type = 0; type < kPassTypeCount; ++type)
        {
            if (kPassTypeTagIDs[type] == lightMode)
            {
                m_PassType = type;
                break;
            }
        }
    }
    if (const int32_t options = FindShaderTag(m_Tags, kTagRequireOptions))
    {
        if (UpperCaseTag(options).find("SOFTVEGETATION") != core::string::npos)
            m_Flags |= kPassFlagSoftVegetation;
    }
    if (const int32_t flags = FindShaderTag(m_Tags, kTagPassFlags))
    {
        if (UpperCaseTag(flags).find("ONLYDIRECTIONAL") != core::string::npos)
            m_Flags |= kPassFlagOnlyDirectional;
    }
}

bool ShaderPass::IsSupported(const ShaderPass& pass, const char* shaderName)
{
    if (pass.m_Kind == kPassGrab)
        return true;
    if (pass.m_Kind != kPassNormal)
        return false;
    if (pass.m_State.GetProgram(kShaderStageVertex) == nullptr)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Pass '%s' has no vertex shader\n", shaderName, pass.m_Name.c_str());
        return false;
    }
    if (pass.m_State.GetProgram(kShaderStageFragment) == nullptr)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Pass '%s' has no fragment shader\n", shaderName, pass.m_Name.c_str());
        return false;
    }
    if (pass.m_State.IsBroken())
        return false;
    return IsBlendSupported(pass.m_State, GetGraphicsCaps());
}
