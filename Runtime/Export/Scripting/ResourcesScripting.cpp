/*
 * Finds the first stored object under a normalized path that fits a script type, either as the
 * object itself or through a component on a game object. Load walks the resource manager's entries
 * for the path in stored order, preloads each object's dependencies and then compares script
 * classes. It returns at the first match, so later entries are not preloaded by that call.
 */
#include "Runtime/Export/Scripting/ResourcesScripting.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/ScriptingComponentQueries.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace ResourcesScripting
{
core::string NormalizePath(const char* path)
{
    // A string cannot be built from a null pointer, so null is replaced before construction.
    core::string normalized(path != nullptr ? path : "", kMemTempAlloc);
    for (char& c : normalized)
    {
        // "Textures\Logo" becomes "textures/logo"; bytes outside A to Z, such as those of
        // multi-byte UTF-8 characters, keep their value.
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return normalized;
}

ScriptingObjectPtr Load(const char* path, ScriptingObjectPtr systemTypeInstance, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = SCRIPTING_NULL;
    ScriptingClassPtr klass =
        systemTypeInstance != nullptr ? Scripting::GetClassFromSystemType(systemTypeInstance) : nullptr;
    ResourceManager* resources = GetResourceManager();
    if (klass == nullptr || resources == nullptr)
        return SCRIPTING_NULL;

    const ResourceManager::Range range = resources->GetPathRange(NormalizePath(path));
    for (ResourceManager::Container::const_iterator it = range.first; it != range.second; ++it)
    {
        Object* object = it->second;
        if (object == nullptr)
            continue;
        // Read while the pointer is still good, because the ID is what remains usable after the
        // preload.
        const int32_t instanceID = object->GetInstanceID();
        resources->PreloadDependencies(instanceID);
        // Loading the dependencies may run script code; the object is looked up again.
        object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            continue;
        ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(object);
        if (wrapper != nullptr && Scripting::ClassHasParent(Scripting::GetObjectClass(wrapper), klass))
            return wrapper;
        // Only a game object gets a second chance, through its components; another object of the
        // wrong class is skipped.
        GameObject* gameObject = DynamicObjectCast<GameObject>(object);
        if (gameObject == nullptr)
            continue;
        ScriptingGetComponentsArgs args;
        args.gameObject = gameObject;
        args.systemTypeInstance = systemTypeInstance;
        args.firstOnly = true;
        args.includeInactive = true;
        args.useSearchTypeAsArrayReturnType = true;
        ScriptingExceptionPtr searchException = SCRIPTING_NULL;
        ScriptingObjectPtr component = Scripting::GetComponentsImplementation(args, &searchException);
        // A failed search ends the whole lookup instead of moving on to the next entry. The
        // exception slot is optional, and without it the caller sees only null.
        if (searchException != nullptr)
        {
            if (exception != nullptr)
                *exception = searchException;
            return SCRIPTING_NULL;
        }
        if (component != nullptr)
            return component;
    }
    return SCRIPTING_NULL;
}
} // namespace ResourcesScripting
