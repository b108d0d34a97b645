/*
 * Connects a script's OnRenderImage method to the image filters of the camera on the same game
 * object. Adding builds a filter record from the behaviour, a callback and the attributes of the
 * script class. The callback looks up the method and instance again, wraps both textures and
 * invokes the script. Removing builds a record with the same behaviour and callback.
 */
#include "Runtime/Managed/ScriptBehaviourImageFilters.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/ScriptBehaviourMessages.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Sends "OnRenderImage" (source, destination); a null texture is the back buffer (null).
void ScriptImageFilterRender(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    // The unchecked cast relies on AddScriptImageFilter, which pairs this callback only with a
    // ScriptBehaviour.
    ScriptBehaviour* script = static_cast<ScriptBehaviour*>(behaviour);
    if (script == nullptr)
        return;
    // Method and instance are fetched on every render, not kept in the filter, so a behaviour that
    // has lost either one since it was added is skipped.
    ScriptingMethodPtr method = script->GetMessageMethod(kScriptMessageOnRenderImage);
    ScriptingObjectPtr instance = script->GetInstance();
    if (method == nullptr || instance == SCRIPTING_NULL)
        return;
    ScriptingInvocation invocation(instance, method);
    // The arguments go in by position, source first and destination second. A null texture is
    // passed on as a script null and never reaches the wrapper creation.
    invocation.AddObject(source != nullptr ? Scripting::GetOrCreateScriptingWrapper(source) : SCRIPTING_NULL);
    invocation.AddObject(destination != nullptr ? Scripting::GetOrCreateScriptingWrapper(destination) : SCRIPTING_NULL);
    invocation.objectInstanceIDContextForException = script->GetInstanceID();
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
}

bool ScriptImageFilterHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute)
{
    // An attribute class that was not found counts as absent, so the filter falls back to its
    // default setting.
    return klass != nullptr && attribute != nullptr && Scripting::ClassHasAttribute(klass, attribute);
}

Camera* ScriptImageFilterCamera(ScriptBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
}
} // namespace

void AddScriptImageFilter(ScriptBehaviour& behaviour)
{
    if (behaviour.GetMessageMethod(kScriptMessageOnRenderImage) == nullptr)
        return;
    Camera* camera = ScriptImageFilterCamera(behaviour);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (camera == nullptr || instance == SCRIPTING_NULL)
        return;
    // Taken from the live instance, so the attributes are those of the script's actual class.
    const ScriptingClassPtr klass = Scripting::GetObjectClass(instance);
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    ImageFilter filter;
    filter.behaviour = &behaviour;
    filter.callback = &ScriptImageFilterRender;
    filter.transformsToLDR = ScriptImageFilterHasAttribute(klass, classes.imageEffectTransformsToLDR);
    filter.usesCommandBuffer = ScriptImageFilterHasAttribute(klass, classes.imageEffectUsesCommandBuffer);
    // The opaque attribute is tested first: a class that carries both attributes gets
    // kImageFilterOpaque, and one with neither gets kImageFilterDefault.
    filter.kind = ScriptImageFilterHasAttribute(klass, classes.imageEffectOpaque)       ? kImageFilterOpaque
                  : ScriptImageFilterHasAttribute(klass, classes.imageEffectAfterScale) ? kImageFilterAfterScale
                                                                                         : kImageFilterDefault;
    camera->GetImageFilters().AddImageFilter(filter);
}

void RemoveScriptImageFilter(ScriptBehaviour& behaviour)
{
    Camera* camera = ScriptImageFilterCamera(behaviour);
    // Unlike adding, this asks for neither the method nor the instance, so a filter can still be
    // removed after the script instance is gone.
    if (camera == nullptr || !camera->HasImageFilters())
        return;
    ImageFilter filter;
    filter.behaviour = &behaviour;
    filter.callback = &ScriptImageFilterRender;
    camera->GetImageFilters().RemoveImageFilter(filter);
}
