/*
 * Collects loaded objects by script class in two stages: the script class is first mapped to an
 * engine type, which the object search understands, and the hits are then narrowed by search mode
 * and by the class of their script wrappers. The second stage is needed because many script
 * classes can share one engine type.
 */
#include "Runtime/Scripting/ScriptingFindObjects.h"
#include <cstring>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
constexpr uint32_t kHiddenFromSearchBit = 1u << 15;

bool IsOrDerives(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && (klass == base || Scripting::ClassHasParent(klass, base));
}

// The hidden bit rules an object out in every mode but kFindObjectsIncludeHidden; the remaining
// tests apply to kFindObjectsSceneOnly alone. There, an object that is neither a game object nor a
// component passes as long as it is not persistent.
bool PassesMode(Object& object, int32_t mode)
{
    if ((object.GetFlagWord() & kHiddenFromSearchBit) != 0 && mode != kFindObjectsIncludeHidden)
        return false;
    if (mode != kFindObjectsSceneOnly)
        return true;
    if (object.IsPersistent())
        return false;
    if (object.Is<GameObject>())
        return static_cast<GameObject&>(object).IsActive();
    if (object.Is<Component>())
    {
        GameObject* owner = static_cast<Component&>(object).GetGameObjectPtr();
        // A script-hosting object without a game object is a scriptable object: not in a scene.
        if (owner == nullptr && HostsScript(object.GetType()))
            return true;
        return owner != nullptr && owner->IsActive();
    }
    return true;
}
} // namespace

namespace Scripting
{
const TypeRecord* GetNativeTypeForFindObjects(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const TypeManager& types = TypeManager::Get();
    const TypeRecord* scriptBehaviourType = types.FindTypeByName("ScriptBehaviour");
    for (ScriptingClassPtr current = klass; IsOrDerives(current, core.object); current = GetParentClass(current))
    {
        const char* name = GetClassName(current);
        if (strcmp(name, "ScriptableObject") == 0 && strcmp(GetClassNamespace(current), "TevraEngine") == 0)
            name = "ScriptBehaviour";
        const TypeRecord* type = types.FindTypeByName(name);
        if (type == nullptr)
            continue;
        const bool hostsScripts = scriptBehaviourType != nullptr && type->IsDerivedFrom(scriptBehaviourType);
        const bool scriptClass =
            IsOrDerives(current, core.scriptBehaviour) || IsOrDerives(current, core.scriptableObject);
        // A name match alone can mislead. If a script class Light derives from ScriptBehaviour and
        // an engine type is also called Light, hostsScripts is false and scriptClass true, so the
        // walk goes on to the parent, ScriptBehaviour, where both are true.
        if (hostsScripts == scriptClass)
            return type;
    }
    return nullptr;
}
} // namespace Scripting

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemTypeInstance, int32_t mode)
{
    ScriptingClassPtr klass =
        systemTypeInstance != nullptr ? Scripting::GetClassFromSystemType(systemTypeInstance) : nullptr;
    FAIL_IF_V(klass == nullptr, nullptr, "FindAllObjectsOfType: Invalid Type");
    const TypeRecord* type = Scripting::GetNativeTypeForFindObjects(klass);
    FAIL_IF_V(type == nullptr, nullptr,
              "FindAllObjectsOfType: The type has to be derived from TevraEngine.Object. Type is %s.",
              Scripting::GetClassName(klass));

    dynamic_array<Object*> objects(MemLabelId{kMemTempAllocId});
    Object::FindObjectsOfType(type, objects, true);
    // The wrappers are kept as instance IDs until the array exists: script objects may live only
    // in the collector's sight, and the engine containers are not.
    dynamic_array<int32_t> kept(MemLabelId{kMemTempAllocId});
    for (Object* object : objects)
    {
        if (!PassesMode(*object, mode))
            continue;
        ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(object);
        // For a script class Enemy that maps to the ScriptBehaviour type, the engine search also
        // returns other scripts' objects; this test keeps those whose wrapper is an Enemy or
        // derives from it.
        if (wrapper == nullptr || !IsOrDerives(Scripting::GetObjectClass(wrapper), klass))
            continue;
        kept.push_back(object->GetInstanceID());
    }
    // The array's length is fixed when it is made, hence the filtering first. No match gives an
    // empty array, not null.
    ScriptingArrayPtr array = Scripting::NewArray(klass, sizeof(void*), static_cast<int32_t>(kept.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < kept.size(); ++i)
        Scripting::SetArrayObjectElement(array, static_cast<int32_t>(i),
                                         Scripting::GetOrCreateScriptingWrapper(Object::IDToPointer(kept[i])));
    return array;
}
