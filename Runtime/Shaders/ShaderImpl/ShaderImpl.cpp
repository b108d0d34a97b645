/*
 * Holds a runtime shader's sub-shaders and decides which of them draws. At the end of a build the
 * fallback's sub-shaders are appended as copies, then dependency resolution drops those the device
 * cannot run and gathers the property names the pass states read. PostLoad then chooses the active
 * sub-shader and one per render path, and reads the queue and flags from the active one's tags.
 * These choices are indices into the sub-shader list, so PostLoad has to run again after the list
 * changes.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// The render pipeline whose sub-shaders may be chosen: none is ever active, so a sub-shader
// tagged for one is never usable.
const char* const kActiveRenderPipelineName = "";
} // namespace

// The render path table has no initializer in the class, and 0 would name a real sub-shader, so it
// starts as -1 throughout.
ShaderImpl::ShaderImpl()
{
    for (int32_t& index : m_RenderPathSubShader)
        index = -1;
}

// Sub-shaders taken out as unsupported sit in a second list that is owned too, so both lists are
// destroyed.
ShaderImpl::~ShaderImpl()
{
    DestroyRemovedSubShaders();
    for (SubShader* subShader : m_SubShaders)
        TEVRA_DELETE(subShader, kMemShader);
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
}

void ShaderImpl::SetDefaultProperties(ShaderPropertySheet* sheet)
{
    if (m_DefaultProperties != nullptr && m_DefaultProperties != sheet)
        m_DefaultProperties->Release();
    m_DefaultProperties = sheet;
}

int32_t ShaderImpl::GetSubShaderRenderQueue(int index) const
{
    if (index < 0 || index >= GetSubShaderCount())
        return m_RenderQueue;
    const int32_t queue = m_SubShaders[size_t(index)]->m_RenderQueue;
    return queue == -1 ? m_RenderQueue : queue;
}

int32_t ShaderImpl::GetTag(int32_t tag, bool activeOnly) const
{
    // The active index is 0 even with an empty list, hence the bounds test.
    if (activeOnly)
        return m_ActiveSubShader < GetSubShaderCount() ? FindShaderTag(m_SubShaders[size_t(m_ActiveSubShader)]->m_Tags, tag)
                                                       : 0;
    for (const SubShader* subShader : m_SubShaders)
    {
        if (const int32_t value = FindShaderTag(subShader->m_Tags, tag))
            return value;
    }
    return 0;
}

bool ShaderImpl::IsUsable(const SubShader& subShader, int32_t lodLimit) const
{
    if (subShader.GetPassCount() == 0 || subShader.m_LOD > lodLimit)
        return false;
    if (const int32_t pipeline = FindShaderTag(subShader.m_Tags, kTagRenderPipeline))
        return ShaderTags::GetTagName(pipeline) == kActiveRenderPipelineName;
    return true;
}

void ShaderImpl::PostLoad(const Shader& shader)
{
    const char* name = shader.GetShaderName();
    const int32_t instanceID = shader.GetInstanceID();
    m_AnyLit = false;
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->PostLoad(name, instanceID);
        m_AnyLit = m_AnyLit || subShader->m_AnyLit;
    }
    const int32_t lodLimit = m_LOD == -1 ? Shader::GetGlobalMaximumLOD() : m_LOD;
    // The first usable sub-shader wins; when none is usable the index stays 0, so the active
    // sub-shader is not certain to pass IsUsable.
    m_ActiveSubShader = 0;
    for (int i = 0; i < GetSubShaderCount(); ++i)
    {
        if (IsUsable(*m_SubShaders[size_t(i)], lodLimit))
        {
            m_ActiveSubShader = i;
            break;
        }
    }
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        m_RenderPathSubShader[path] = -1;
        for (int i = 0; i < GetSubShaderCount(); ++i)
        {
            const SubShader& subShader = *m_SubShaders[size_t(i)];
            if ((subShader.m_RenderPathMask & (1u << path)) != 0 && IsUsable(subShader, lodLimit))
            {
                m_RenderPathSubShader[path] = i;
                break;
            }
        }
        // A later sub-shader never serves a higher path when an earlier one serves a lower path.
        if (path == 1)
            continue;
        // Example: if sub-shader 0 serves path 0 and the first match for path 2 is sub-shader 1,
        // path 2 is set back to -1; with the two swapped both stay. An unserved path holds -1,
        // which no served index is below, so the test leaves it alone.
        for (int lower = 0; lower < path; ++lower)
        {
            if (m_RenderPathSubShader[lower] != -1 && m_RenderPathSubShader[lower] < m_RenderPathSubShader[path])
            {
                m_RenderPathSubShader[path] = -1;
                break;
            }
        }
    }
    // Set back before the early return, so a shader without sub-shaders, or one analysed again
    // with other tags, keeps nothing from an earlier run.
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    m_DisableBatching = 0;
    if (m_ActiveSubShader >= GetSubShaderCount())
        return;
    const ShaderTagMap& tags = m_SubShaders[size_t(m_ActiveSubShader)]->m_Tags;
    if (const int32_t queue = FindShaderTag(tags, kTagQueue))
    {
        const core::string text = ShaderTags::GetTagName(queue);
        int32_t parsed = 2000;
        if (ParseRenderQueue(text.c_str(), parsed))
            m_RenderQueue = parsed;
        else
            TEVRA_LOG_ERROR_OBJECT(instanceID, "Shader %s uses undefined Queue: '%s'", *name != 0 ? name : "Unknown",
                                   text.c_str());
    }
    m_IgnoreProjector = FindShaderTag(tags, kTagIgnoreProjector) == kTagTrue;
    const int32_t batching = FindShaderTag(tags, kTagDisableBatching);
    m_DisableBatching = batching == kTagTrue ? 1 : batching == kTagLodFading ? 2 : 0;
}

void ShaderImpl::AddFallbackSubShaders(const char* name, DependencyIDs& dependencies, bool baked)
{
    if (m_FallbackName.empty())
        return;
    Shader* fallback = FindDependencyShader(m_FallbackName.c_str(), dependencies, baked);
    if (fallback == nullptr)
    {
        ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", name, m_FallbackName.c_str());
        return;
    }
    const ShaderImpl* impl = fallback->GetRuntimeShader();
    if (impl == nullptr)
    {
        ConsolePrintf("Shader '%s': failed to set fallback shader '%s'\n", name, m_FallbackName.c_str());
        return;
    }
    // A shader that names itself stops here, or its own sub-shaders would be appended a second
    // time.
    if (impl == this)
        return;
    const int count = impl->GetSubShaderCount();
    for (int i = 0; i < count; ++i)
    {
        SubShader* copy = TEVRA_NEW(SubShader, kMemShader)(impl->GetSubShader(i));
        copy->m_FromFallback = true;
        m_SubShaders.push_back(copy);
    }
}

void ShaderImpl::ResolveDependencies(const char* shaderName, DependencyIDs& dependencies, bool baked)
{
    for (const auto& dependency : m_Dependencies)
    {
        if (FindDependencyShader(dependency.second.c_str(), dependencies, baked) == nullptr)
            ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", shaderName,
                          dependency.first.c_str(), dependency.second.c_str());
    }
    // Dropping comes before collecting, so names read only by dropped sub-shaders stay out of
    // m_StatePropertyNames. The default properties must be set by now: without them each property
    // a state reads counts as undeclared.
    RemoveUnsupportedSubShaders();
    DestroyRemovedSubShaders();
    for (SubShader* subShader : m_SubShaders)
    {
        for (int i = 0; i < subShader->GetPassCount(); ++i)
        {
            ShaderPass* pass = subShader->GetPass(i);
            pass->m_State.CollectStateProperties(m_DefaultProperties, pass->m_UsedProperties, m_StatePropertyNames);
        }
    }
}

// AddDeviceStates returns at once for a key it already has, so repeated calls for one material
// state create nothing new.
void ShaderImpl::PrepareDeviceStates(uint32_t key, const ShaderPropertySheet* material,
                                     const ShaderPropertySheet* global)
{
    for (const SubShader* subShader : m_SubShaders)
    {
        for (int p = 0; p < subShader->GetPassCount(); ++p)
        {
            ShaderPass* pass = subShader->GetPass(p);
            if (pass->GetKind() == ShaderPass::kPassNormal)
                pass->m_State.AddDeviceStates(key, material, global);
        }
    }
}

void ShaderImpl::RemoveUnsupportedSubShaders()
{
    const core::string name = m_Name;
    // Walking from the end keeps the indices still to visit valid across the erase. Inserting at
    // the front leaves the removed list in the original order: dropping 3 and then 1 gives 1, 3.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (m_SubShaders[i]->RemoveUnsupportedPasses(name.c_str()))
            continue;
        m_RemovedSubShaders.insert(m_RemovedSubShaders.begin(), m_SubShaders[i]);
        m_SubShaders.erase(m_SubShaders.begin() + ptrdiff_t(i));
    }
}

void ShaderImpl::DestroyRemovedSubShaders()
{
    for (SubShader* subShader : m_RemovedSubShaders)
        TEVRA_DELETE(subShader, kMemShader);
    m_RemovedSubShaders.clear();
}
