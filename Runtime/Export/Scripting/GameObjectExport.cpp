/*
 * Creates game objects and adds components for scripts. AddComponentFromScripting maps the script
 * type to a class and then takes one of two ways: classes derived from ScriptBehaviour are added
 * through the host type with the class passed along, and the rest are matched to an engine type by
 * name. Both ways meet again at the end, where the new component is wrapped or the collected error
 * is logged.
 */
#include "Runtime/Export/Scripting/GameObjectExport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptList.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

GameObject* CreateGameObjectFromScripting(const char* name)
{
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

ScriptingObjectPtr AddComponentFromScripting(GameObject& gameObject, ScriptingObjectPtr systemTypeInstance)
{
    // Taken up front so that later messages can name the game object without touching the
    // reference, which may be dead by the time an add has failed.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    ScriptingClassPtr klass =
        systemTypeInstance != nullptr ? Scripting::GetClassFromSystemType(systemTypeInstance) : nullptr;
    if (klass == nullptr)
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, gameObjectID,
                                "AddComponent asking for invalid type");
        return SCRIPTING_NULL;
    }

    ScriptingClassPtr scriptBehaviourClass = GetCoreScriptingClasses().scriptBehaviour;
    core::string error(kMemTempAlloc);
    Component* component = nullptr;
    if (klass == scriptBehaviourClass)
    {
        TEVRA_LOG_ERROR_OBJECT(gameObjectID, "AddComponent with ScriptBehaviour is not allowed. Create a class that "
                                             "derives from ScriptBehaviour and add it instead.");
        return SCRIPTING_NULL;
    }
    // Without a ScriptBehaviour class this branch is skipped and the type is looked up by name
    // like an engine class.
    if (scriptBehaviourClass != nullptr && Scripting::ClassHasParent(klass, scriptBehaviourClass))
    {
        // The class's script, made now for a class that has none yet; the object model finds it
        // again and applies the component rules.
        ManagedCodeManager* manager = GetManagedCodeManagerPtr();
        if (manager != nullptr && FindScriptForClass(manager->GetScripts(), klass) == nullptr)
            CreateScriptAssetForClass(klass);
        IComponentScriptingSupport* support = GetComponentScriptingSupport();
        const TypeRecord* hostType = support != nullptr ? support->GetScriptBehaviourType() : nullptr;
        if (hostType == nullptr)
        {
            TEVRA_LOG_ERROR_OBJECT(gameObjectID, "AddComponent of \"%s\" failed: scripts cannot be attached yet",
                                   Scripting::GetClassName(klass));
            return SCRIPTING_NULL;
        }
        component = AddComponent(gameObject, hostType, klass, &error);
    }
    else
    {
        // The class name is the lookup key: an engine class must bear the same name in TypeManager
        // as in script.
        const TypeRecord* type = TypeManager::Get().FindTypeByName(Scripting::GetClassName(klass));
        if (type == nullptr)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, gameObjectID,
                                    "AddComponent asking for \"%s\" which is not a Tevra engine type.",
                                    Scripting::GetClassName(klass));
            return SCRIPTING_NULL;
        }
        component = AddComponent(gameObject, type, nullptr, &error);
    }

    if (component != nullptr)
        return Scripting::GetOrCreateScriptingWrapper(component);
    // A refusal with no text gives null without a message. The ID is checked again because the
    // object may be gone after the failed add, in which case the message is logged against 0.
    if (!error.empty())
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeLog,
                                Object::IDToPointer(gameObjectID) != nullptr ? gameObjectID : 0, "%s", error.c_str());
    return SCRIPTING_NULL;
}
