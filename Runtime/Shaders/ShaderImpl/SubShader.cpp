/*
 * Holds a subshader's passes as counted references and caches facts derived from them.
 * RemoveUnsupportedPasses drops passes that cannot run together with their relatives, and PostLoad
 * derives the render path mask, shadow flags and render queue from pass types and tags. Light mode
 * lookups go through a table of pass positions, which RebuildPassIndexByLightMode must refresh
 * after the pass list changes.
 */
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
bool IsVertexLitLightMode(int32_t lightMode)
{
    return lightMode == kTagVertex || lightMode == kTagVertexLM || lightMode == kTagVertexLMRGBM;
}

void ReadQueueTag(const ShaderTagMap& tags, const char* shaderName, int32_t instanceID, int32_t& queue)
{
    const int32_t value = FindShaderTag(tags, kTagQueue);
    if (value == 0)
        return;
    const core::string text = ShaderTags::GetTagName(value);
    if (!ParseRenderQueue(text.c_str(), queue))
        TEVRA_LOG_ERROR_OBJECT(instanceID, "Shader %s uses undefined Queue: '%s'",
                               shaderName != nullptr && *shaderName != 0 ? shaderName : "Unknown", text.c_str());
}
} // namespace

// Reads a queue name in any letter case with an optional offset: "Transparent+100" gives 3100 and
// "geometry-10" gives 1990. A failed parse leaves queue untouched, so the -1 set by PostLoad
// survives a bad tag.
bool ParseRenderQueue(const char* text, int32_t& queue)
{
    static const struct
    {
        const char* name;
        int32_t value;
    } kQueues[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    if (text == nullptr)
        return false;
    for (const auto& named : kQueues)
    {
        const size_t length = strlen(named.name);
        if (strncasecmp(text, named.name, length) != 0)
            continue;
        const char* rest = text + length;
        if (*rest == 0)
        {
            queue = named.value;
            return true;
        }
        char* end = nullptr;
        // strtol sets errno only on failure, so an older ERANGE would otherwise reject a valid
        // offset.
        errno = 0;
        const long offset = strtol(rest, &end, 10);
        if (end == rest)
            continue; // no digits: try the next name
        if (errno == ERANGE || offset > 100000000L || offset < -100000000L)
            return false;
        queue = named.value + int32_t(offset);
        return true;
    }
    return false;
}

SubShader::SubShader(const SubShader& other)
    : m_Tags(other.m_Tags), m_LOD(other.m_LOD), m_PerDrawLayout(other.m_PerDrawLayout),
      m_PassIndexByLightMode(other.m_PassIndexByLightMode),
      m_CastsShadows(other.m_CastsShadows),
      m_ShadowCasterPassIndex(other.m_ShadowCasterPassIndex), m_BatchingReason(other.m_BatchingReason),
      m_Passes(other.m_Passes)
{
    // The copy shares the pass objects, and each needs a reference to match the Release in the
    // destructor.
    for (ShaderPass* pass : m_Passes)
        pass->AddRef();
}

SubShader::~SubShader()
{
    for (ShaderPass* pass : m_Passes)
        pass->Release();
}

// Takes over the caller's reference: no AddRef happens here, yet the destructor releases the pass.
void SubShader::AddPass(ShaderPass* pass)
{
    m_Passes.push_back(pass);
}

// Entry lightMode - 1 holds the position of the first pass with that mode, and 0xFFFF marks none.
// Passes with modes 3, 5 and 3 give a table of five entries, where entry 2 is first set to 2 and
// then to 0, and entry 4 to 1.
void SubShader::RebuildPassIndexByLightMode()
{
    m_PassIndexByLightMode.clear();
    const auto typeOf = [](const ShaderPass& pass)
    {
        auto found = pass.m_Tags.find(kTagLightMode);
        // A pass without a LightMode tag is filed under the default unlit type.
        return found != pass.m_Tags.end() ? found->second : kPassTypeTagIDs[kPassSRPDefaultUnlit];
    };
    int32_t largest = 0;
    for (const ShaderPass* pass : m_Passes)
        largest = std::max(largest, typeOf(*pass));
    if (largest <= 0)
        return;
    m_PassIndexByLightMode.assign(size_t(largest), uint16_t(0xFFFF));
    // Backwards, so that each entry ends up with the first pass of its light mode.
    for (size_t i = m_Passes.size(); i-- > 0;)
    {
        const int32_t type = typeOf(*m_Passes[i]);
        if (type <= 0)
            TEVRA_LOG_MODE(kLogModeWarningNoStacktrace, "Pass '%s' has unknown LightMode\n",
                           m_Passes[i]->m_Name.c_str());
        else
            m_PassIndexByLightMode[size_t(type - 1)] = uint16_t(i);
    }
}

int SubShader::GetPassIndexByLightMode(int32_t lightMode) const
{
    if (lightMode <= 0 || size_t(lightMode) > m_PassIndexByLightMode.size())
        return -1;
    const uint16_t index = m_PassIndexByLightMode[size_t(lightMode - 1)];
    return index == 0xFFFF ? -1 : int(index);
}

// Works in two sweeps: the first drops unsupported passes and records their types and render path
// groups, the second drops remaining passes that share either. Returns false when the subshader
// cannot be used.
bool SubShader::RemoveUnsupportedPasses(const char* shaderName)
{
    uint32_t removedGroups = 0;
    uint32_t removedTypes = 0;
    bool removed = false;
    for (size_t i = 0; i < m_Passes.size();)
    {
        ShaderPass* pass = m_Passes[i];
        pass->ComputeTypeAndFlags();
        if (ShaderPass::IsSupported(*pass, shaderName))
        {
            ++i;
            continue;
        }
        const int32_t lightMode = FindShaderTag(pass->m_Tags, kTagLightMode);
        // An unsupported pass that has no LightMode tag or is vertex lit fails the whole subshader
        // instead of being dropped.
        if (lightMode == 0 || IsVertexLitLightMode(lightMode))
            return false;
        const int group = GetPassTypeRenderPathGroup(pass->GetPassType());
        if (group >= 0)
            removedGroups |= 1u << group;
        // The type is read before Release, which may free the pass.
        removedTypes |= 1u << pass->GetPassType();
        pass->Release();
        m_Passes.erase(m_Passes.begin() + ptrdiff_t(i));
        removed = true;
    }
    for (size_t i = 0; i < m_Passes.size();)
    {
        ShaderPass* pass = m_Passes[i];
        const int group = GetPassTypeRenderPathGroup(pass->GetPassType());
        // A removed pass in group 2 leaves the value 4 in removedGroups, so supported passes of
        // group 2 go as well; a negative group has no bit and is matched by type alone.
        if ((group >= 0 && (removedGroups & (1u << group)) != 0) || (removedTypes & (1u << pass->GetPassType())) != 0)
        {
            pass->Release();
            m_Passes.erase(m_Passes.begin() + ptrdiff_t(i));
            removed = true;
        }
        else
            ++i;
    }
    if (removed)
    {
        // Erasing shifts positions: a shadow caster at 2 is at 1 once pass 0 is gone. The table
        // must be rebuilt first, as the next line looks it up.
        RebuildPassIndexByLightMode();
        m_ShadowCasterPassIndex = GetPassIndexByLightMode(kTagShadowCaster);
    }
    // A grab pass alone draws nothing.
    if (m_Passes.size() == 1 && m_Passes[0]->GetKind() == ShaderPass::kPassGrab)
    {
        m_Passes[0]->Release();
        m_Passes.clear();
        return false;
    }
    if (m_Passes.empty())
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - All passes removed\n", shaderName);
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Did you use #pragma only_renderers and omit this platform?\n");
        return false;
    }
    return true;
}

void SubShader::PostLoad(const char* shaderName, int32_t instanceID)
{
    m_RenderPathMask = 0;
    m_ForwardAddShadows = false;
    m_AnyLit = false;
    bool hasAlways = false;
    for (ShaderPass* pass : m_Passes)
    {
        const int type = pass->GetPassType();
        const int group = GetPassTypeRenderPathGroup(type);
        if (group >= 0)
            m_RenderPathMask |= 1u << group;
        // 0xD covers groups 0, 2 and 3, so passes of group 1 alone do not count as lit.
        if ((m_RenderPathMask & 0xDu) != 0)
            m_AnyLit = true;
        if (type == kPassAlways)
            hasAlways = true;
        else if (type == kPassForwardBase && (pass->GetFlags() & kPassFlagOnlyDirectional) != 0)
            m_ForwardBaseOnlyDirectional = true;
        else if (type == kPassForwardAdd)
        {
            m_HasForwardAdd = true;
            bool shadowVariants = FindShaderTag(pass->m_Tags, kTagShadowSupport) != 0;
            for (int stage = kShaderStageVertex; stage < kShaderStageSlotCount && !shadowVariants; ++stage)
            {
                const ShaderProgram* program = pass->m_State.GetProgram(stage);
                shadowVariants = program != nullptr && program->HasShadowVariants();
            }
            m_ForwardAddShadows = m_ForwardAddShadows || shadowVariants;
        }
    }
    // With an Always pass and no grouped pass, the mask becomes groups 0 and 2; m_AnyLit is set
    // only in the loop above and stays false.
    if (m_RenderPathMask == 0 && hasAlways)
        m_RenderPathMask = 5;
    m_ShadowCasterPassIndex = -1;
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        if (FindShaderTag(m_Passes[i]->m_Tags, kTagLightMode) == kTagShadowCaster)
        {
            m_ShadowCasterPassIndex = int32_t(i);
            break;
        }
    }
    if (FindShaderTag(m_Tags, kTagForceNoShadowCasting) == kTagTrue)
        m_CastsShadows = false;
    m_RenderQueue = -1;
    ReadQueueTag(m_Tags, shaderName, instanceID, m_RenderQueue);
}

// Appends matches in pass order, ignoring case, without clearing out first. Each match gets an
// extra reference, which the caller must release.
void SubShader::FindPassesByName(const char* name, std::vector<ShaderPass*>& out) const
{
    for (ShaderPass* pass : m_Passes)
    {
        if (strcasecmp(pass->m_Name.c_str(), name) == 0)
        {
            pass->AddRef();
            out.push_back(pass);
        }
    }
}
