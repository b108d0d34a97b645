/*
 * Collects what one script render call leaves behind and gives it back in the destructor: owned
 * culling outputs, references on shared render data, commands and pages. The Add methods fill the
 * lists that the destructor walks. The blit material is different: it is a static that every
 * context shares, and no context frees it.
 */
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Graphics/Renderers/IntermediateRendererManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace
{
// Made once from "Hidden/BlitCopyWithDepth"; a context that finds no shader leaves it for the next.
Material* s_RenderContextBlitMaterial = nullptr;
} // namespace

ScriptableRenderContext::ScriptableRenderContext()
    : m_Pages("ScriptableRenderContext", kMemTempJobAlloc),
      m_Commands(kMemDynamicArray),
      m_Culls(kMemTempAlloc),
      m_SharedData(kMemTempAlloc)
{
    m_Commands.reserve(128);
    // Once the material exists, later contexts skip the shader lookup.
    if (s_RenderContextBlitMaterial != nullptr)
        return;
    Shader* shader = FindShaderByName("Hidden/BlitCopyWithDepth");
    if (shader == nullptr)
    {
        TEVRA_LOG_ERROR("Unable to use Blit. Shader is not yet initialized!");
        return;
    }
    s_RenderContextBlitMaterial = Material::CreateMaterial(shader, Material::kEngineMaterialHideFlags);
}

ScriptableRenderContext::~ScriptableRenderContext()
{
    for (const OwnedCull& cull : m_Culls)
    {
        // The manager may be absent; the culling output is deleted either way.
        if (HasIntermediateRendererManager())
            GetIntermediateRendererManager().Clear(cull.cameraID, 0);
        TEVRA_DELETE(cull.results, kMemTempJobAlloc);
    }
    m_Culls.clear();
    for (SharedRenderData* data : m_SharedData)
        data->Release();
    m_SharedData.clear();
    m_Commands.clear();
    m_Pages.ReleaseAll();
}

void ScriptableRenderContext::SetCallback(RenderCallback callback, void* userData)
{
    m_Callback = callback;
    m_UserData = userData;
}

void ScriptableRenderContext::AddCullResults(CullResults* results, int32_t cameraID)
{
    // A null result is not stored, so the destructor clears nothing for its camera.
    if (results != nullptr)
        m_Culls.push_back(OwnedCull{results, cameraID});
}

void ScriptableRenderContext::AddSharedRenderData(SharedRenderData* data)
{
    if (data == nullptr)
        return;
    // Balanced by the destructor's Release; data added twice holds two references and gets two
    // releases.
    data->AddReference();
    m_SharedData.push_back(data);
}

Material* ScriptableRenderContext::GetBlitMaterial()
{
    return s_RenderContextBlitMaterial;
}
