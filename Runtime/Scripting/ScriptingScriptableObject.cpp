#include "Runtime/Scripting/ScriptingScriptableObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/ScriptList.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
ScriptAsset* FindOrCreateScript(ScriptingClassPtr klass)
{
    ManagedCodeManager* manager = GetManagedCodeManagerPtr();
    if (ScriptAsset* script = manager != nullptr ? FindScriptForClass(manager->GetScripts(), klass) : nullptr)
        return script;
    return CreateScriptAssetForClass(klass);
}

// A registered scripted object without a game object whose script is the class's, hosting
// `existing` (or a new instance when null). Null when the class may not be instantiated, or when
// script code run by the constructor destroyed the object.
ScriptBehaviour* CreateNativeScriptableObject(ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    ScriptAsset* script = FindOrCreateScript(klass);
    FAIL_IF_V(script == nullptr, nullptr, "No script could be made for the class '%s'", Scripting::GetClassName(klass));
    if (!ManagedScriptBehaviourRef::CanCreateInstance(script, klass))
        return nullptr;
    ScriptBehaviour* behaviour = NewObjectUnregistered<ScriptBehaviour>();
    Object::AllocateInstanceIDAndRegister(behaviour);
    ManagedScriptBehaviourRef& reference = behaviour->GetManagedReference();
    reference.SetScriptInstanceIDRaw(script->GetInstanceID());
    if (!reference.Rebuild(*behaviour, existing))
        return nullptr;
    return behaviour;
}
} // namespace

namespace Scripting
{
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemTypeInstance, bool applyDefaultsAndReset)
{
    ScriptingClassPtr klass = systemTypeInstance != nullptr ? GetClassFromSystemType(systemTypeInstance) : nullptr;
    if (klass == nullptr)
        return SCRIPTING_NULL;
    ScriptBehaviour* behaviour = CreateNativeScriptableObject(klass, SCRIPTING_NULL);
    if (behaviour == nullptr)
        return SCRIPTING_NULL;
    // Kept before Awake runs: script code may destroy the object there, and the instance (then
    // equal to null for scripts) is still the answer.
    ScriptingObjectPtr instance = behaviour->GetInstance();
    if (applyDefaultsAndReset)
        ResetObjectAndAwake(*behaviour, true);
    return instance;
}

void CreateScriptableObjectForScriptObject(ScriptingObjectPtr object)
{
    if (object == nullptr || GetCachedPtrFromScriptingWrapper(object) != nullptr)
        return;
    ScriptingClassPtr klass = GetObjectClass(object);
    const char* namespaze = GetClassNamespace(klass);
    const char* name = GetClassName(klass);
    const bool hasNamespace = namespaze != nullptr && namespaze[0] != '\0';
    TEVRA_LOG_WARNING("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                      hasNamespace ? namespaze : "", hasNamespace ? "." : "", name, name);
    ScriptBehaviour* behaviour = CreateNativeScriptableObject(klass, object);
    if (behaviour != nullptr)
        ResetObjectAndAwake(*behaviour, true);
}
} // namespace Scripting
