/*
 * Answers the object model's questions about script components by forwarding them to the code
 * manager, the attribute manager and the scripting API. The single host object holds no state of
 * its own; its address doubles as the mark of who is installed, which the remove function compares
 * before it clears anything. Both managers are looked up on each call and may be absent, in which
 * case the answer is null or an empty list. Objects arrive as plain Object or Component, and the
 * result of the cast is tested before this code dereferences it.
 */
#include "Runtime/Managed/ComponentScriptingSupport.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/ScriptList.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
ScriptAsset* AsScript(Object* object)
{
    return DynamicObjectCast<ScriptAsset>(object);
}

class HostComponentScriptingSupport : public IComponentScriptingSupport
{
public:
    const TypeRecord* GetScriptBehaviourType() override { return TypeOf<ScriptBehaviour>(); }

    Object* FindScriptAssetForClassName(const char* className) override
    {
        ManagedCodeManager* manager = GetManagedCodeManagerPtr();
        return manager != nullptr ? FindScriptByName(manager->GetScripts(), className) : nullptr;
    }
    Object* FindScriptAssetForClass(ScriptingClassPtr scriptClass) override
    {
        ManagedCodeManager* manager = GetManagedCodeManagerPtr();
        return manager != nullptr ? FindScriptForClass(manager->GetScripts(), scriptClass) : nullptr;
    }
    ScriptingClassPtr GetScriptClassOfAsset(Object* scriptAsset) override
    {
        ScriptAsset* script = AsScript(scriptAsset);
        return script != nullptr ? script->GetClass() : nullptr;
    }
    const char* GetScriptAssetClassName(Object* scriptAsset) override
    {
        ScriptAsset* script = AsScript(scriptAsset);
        // An object that is no script gives an empty string here, while GetScriptClassOfAsset
        // gives null for it.
        return script != nullptr ? script->GetScriptClassName().c_str() : "";
    }
    int ValidateScriptClass(Object* scriptAsset) override
    {
        // Only a behaviour gives 0; an abstract class, for example, gives -4, and kinds without a
        // code of their own share -2.
        switch (GetScriptKind(AsScript(scriptAsset)))
        {
            case kScriptKindBehaviour: return 0;
            case kScriptKindNotInitialized: return -1;
            case kScriptKindDoesNotExist: return -3;
            case kScriptKindAbstract: return -4;
            case kScriptKindInterface: return -5;
            case kScriptKindGeneric: return -6;
            default: return -2; // scriptable objects, classes outside ScriptBehaviour, missing classes
        }
    }
    ScriptingClassPtr GetDisallowMultipleClass(ScriptingClassPtr scriptClass) override
    {
        ManagedAttributeManager* attributes = GetManagedAttributeManager();
        return attributes != nullptr ? attributes->GetParentTypeDisallowingMultipleInclusion(scriptClass) : nullptr;
    }
    void GetRequiredClasses(ScriptingClassPtr scriptClass, dynamic_array<ScriptingClassPtr>& result) override
    {
        // Cleared before the manager is looked up, so that without one the caller gets an empty
        // list and not leftovers from an earlier query.
        result.clear();
        if (ManagedAttributeManager* attributes = GetManagedAttributeManager())
            attributes->GetRequiredComponents(scriptClass, result);
    }
    const char* GetClassName(ScriptingClassPtr scriptClass) override { return Scripting::GetClassName(scriptClass); }
    const char* GetClassNamespace(ScriptingClassPtr scriptClass) override
    {
        return Scripting::GetClassNamespace(scriptClass);
    }
    core::string GetClassFullName(ScriptingClassPtr scriptClass) override
    {
        core::string name;
        const char* namespaze = Scripting::GetClassNamespace(scriptClass);
        // A class in no namespace gets no leading dot: "Game" and "Walker" give "Game.Walker", an
        // empty namespace gives just "Walker".
        if (namespaze != nullptr && namespaze[0] != '\0')
        {
            name = namespaze;
            name += ".";
        }
        name += Scripting::GetClassName(scriptClass);
        return name;
    }
    bool IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr base) override
    {
        // A class counts as a subclass of itself here, and a null on either side gives false
        // before the scripting API is asked.
        return scriptClass != nullptr && base != nullptr &&
               (scriptClass == base || Scripting::ClassHasParent(scriptClass, base));
    }
    ScriptingClassPtr GetScriptClassOfObject(Object& host) override
    {
        ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(&host);
        return behaviour != nullptr ? behaviour->GetManagedReference().GetClass() : nullptr;
    }
    ScriptingClassPtr GetScriptTypeOfEngineClass(const TypeRecord* type) override
    {
        return Scripting::GetScriptingClassForType(type);
    }
    void AttachScript(Component& component, Object* scriptAsset, ScriptingClassPtr scriptClass) override
    {
        // The cast comes first, so a component that hosts no script returns before an asset is
        // created for nothing.
        ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(&component);
        if (behaviour == nullptr)
            return;
        // Every script component names its script: a class without an asset gets one now.
        ScriptAsset* script = AsScript(scriptAsset);
        if (script == nullptr && scriptClass != nullptr)
            script = CreateScriptAssetForClass(scriptClass);
        // When there is neither an asset nor a class, or no asset could be made, the script is set
        // to instance ID 0.
        behaviour->GetManagedReference().SetScript(*behaviour, script != nullptr ? script->GetInstanceID() : 0);
    }
    bool IsBeingDestroyed(Component& component) override
    {
        ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(&component);
        return behaviour != nullptr && behaviour->IsDestroying();
    }
};

HostComponentScriptingSupport s_Support;
} // namespace

void InstallComponentScriptingSupport()
{
    if (GetComponentScriptingSupport() == nullptr)
        SetComponentScriptingSupport(&s_Support);
}

void RemoveComponentScriptingSupport()
{
    if (GetComponentScriptingSupport() == &s_Support)
        SetComponentScriptingSupport(nullptr);
}
