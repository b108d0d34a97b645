#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include <cstring>
#include "Runtime/Logging/ConsolePrint.h"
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
} // namespace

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
    if ((pass.m_ProgramStages & (1u << 1)) == 0)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Pass '%s' has no vertex shader\n", shaderName, pass.m_Name.c_str());
        return false;
    }
    if ((pass.m_ProgramStages & (1u << 2)) == 0)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Pass '%s' has no fragment shader\n", shaderName, pass.m_Name.c_str());
        return false;
    }
    return true;
}
