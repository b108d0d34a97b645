/*
 * Finds the render pipeline asset through the graphics settings and calls its script side, either
 * to render a camera list or to ask for a default material. The asset is resolved anew on every
 * query, so a changed setting takes effect at the next call. A static flag marks a running render
 * call.
 */
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/InstancingPerDrawBuffer.h"
#include "Runtime/Graphics/Renderers/IntermediateRendererManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// 1 while a script render call runs.
int32_t s_ScriptableRenderReentry = 0;

// The position in this table is the index callers pass to GetPipelineDefaultMaterial, so
// reordering the names changes which material they get: 0 is get_defaultMaterial, 4 is
// get_defaultUIMaterial. The range check there must match the table's size.
const char* const kPipelineDefaultMaterialGetters[8] = {
    "get_defaultMaterial",     "get_defaultParticleMaterial",   "get_defaultLineMaterial",
    "get_defaultTerrainMaterial", "get_defaultUIMaterial",      "get_defaultUIOverdrawMaterial",
    "get_defaultUIETC1SupportedMaterial", "get_default2DMaterial",
};

Object* ResolvePipelineAsset()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    // An ID of 0 means no pipeline asset is set, and skips the object lookup.
    const int32_t id = settings->GetCustomRenderPipeline();
    return id != 0 ? Object::IDToPointer(id) : nullptr;
}
} // namespace

ScriptingObjectPtr GetRenderPipelineScriptObject()
{
    Object* asset = ResolvePipelineAsset();
    return asset != nullptr ? asset->GetCachedScriptingObject() : SCRIPTING_NULL;
}

bool UsesScriptableRenderPipeline()
{
    if (GetScriptingManagerPtr() == nullptr)
        return false;
    if (ResolvePipelineAsset() == nullptr)
        return false;
    return GetRenderPipelineScriptObject() != SCRIPTING_NULL;
}

bool IsInsideScriptableRenderCall()
{
    return s_ScriptableRenderReentry != 0;
}

void RenderCamerasWithScriptablePipeline(ScriptableRenderContext& context, const dynamic_array<Camera*>& cameras,
                                         ScriptableRenderContext::RenderCallback callback, void* userData)
{
    if (s_ScriptableRenderReentry == 1)
        LogMessageOnce("Recursive rendering is not supported in SRP (are you calling Camera.Render from within a "
                       "render pipeline?).",
                       kLogModeError);
    // This return comes before the flag is set, so a call without the scripting runtime cannot
    // leave it at 1.
    if (GetScriptingManagerPtr() == nullptr)
        return;
    s_ScriptableRenderReentry = 1;
    const ScriptingObjectPtr asset = GetRenderPipelineScriptObject();
    // Stored before the script runs, so that code reached from the pipeline can already read the
    // callback and its data from the context.
    context.SetCallback(callback, userData);

    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    if (classes.renderPipelineManagerDoRenderLoop_Internal != nullptr && classes.camera != nullptr)
    {
        ScriptingArrayPtr array =
            Scripting::NewArray(classes.camera, sizeof(void*), static_cast<int32_t>(cameras.size()));
        if (array != nullptr)
        {
            // Array order follows the camera list, so cameras[2] becomes element 2. An empty list
            // still calls the pipeline, with an array of length zero.
            for (size_t i = 0; i < cameras.size(); ++i)
                Scripting::SetArrayObjectElement(array, static_cast<int32_t>(i),
                                                 Scripting::GetOrCreateScriptingWrapper(cameras[i]));
            ScriptingInvocation invocation(classes.renderPipelineManagerDoRenderLoop_Internal);
            // The arguments go in the order asset, cameras, context. The context travels as a
            // plain address, so it has to stay alive until Invoke returns.
            invocation.AddObject(asset);
            invocation.AddArray(array);
            invocation.AddIntPtr(reinterpret_cast<intptr_t>(&context));
            ScriptingExceptionPtr exception = SCRIPTING_NULL;
            // A script exception ends up in the local, and control still reaches the flag reset
            // and the clearing below.
            invocation.Invoke(&exception);
        }
    }
    else
        TEVRA_LOG_ERROR("The script render pipeline's entry point is missing; no camera rendered");

    s_ScriptableRenderReentry = 0;
    // Runs even when the entry point was missing or the array could not be made; null cameras are
    // skipped.
    if (HasIntermediateRendererManager())
        for (Camera* camera : cameras)
            if (camera != nullptr)
                GetIntermediateRendererManager().Clear(camera->GetInstanceID(), 0);
}

Material* GetPipelineDefaultMaterial(int index)
{
    // Guards the table read below: 7 selects get_default2DMaterial, while 8 and -1 answer null.
    if (index < 0 || index > 7)
        return nullptr;
    if (GetScriptingManagerPtr() == nullptr)
        return nullptr;
    const ScriptingObjectPtr asset = GetRenderPipelineScriptObject();
    if (asset == SCRIPTING_NULL)
        return nullptr;
    ScriptingInvocation invocation(asset, kPipelineDefaultMaterialGetters[index]);
    if (invocation.method == nullptr)
        return nullptr;
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    const ScriptingObjectPtr result = invocation.Invoke(&exception);
    // A getter that threw counts as having no material, whatever it returned.
    if (result == SCRIPTING_NULL || exception != SCRIPTING_NULL)
        return nullptr;
    // The dynamic_cast turns an object of another type into null.
    return dynamic_cast<Material*>(Scripting::GetCachedPtrFromScriptingWrapper(result));
}

void ResetScriptablePipelineFrameData()
{
    if (HasIntermediateRendererManager())
        GetIntermediateRendererManager().ClearAll();
}

uint32_t CheckInstancingPerDrawLayout(const ConstantBufferParameter& buffer, int32_t& size)
{
    return CheckInstancingPerDrawBuffer(buffer, size);
}
