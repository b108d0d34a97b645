/*
 * Finds the components on a game object, or along its children or parents, that fit a script
 * class, and returns them to script code as one wrapper, a new array or the contents of the
 * caller's list. The class is turned into a ComponentFilter once, a ComponentSearch then walks the
 * game objects and gathers native pointers, and wrappers for the results are made only after the
 * walk has ended. Failures are put into an exception slot, which
 * GetComponentsImplementationOrRaise turns into a raised exception. GetComponentFastPath answers
 * classes with a native type directly and sends the others through the same search.
 */
#include "Runtime/Scripting/ScriptingComponentQueries.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const char* const kHierarchyNotLoaded = "Accessing game object transform hiearchy before loading of scene has "
                                        "completed. This is not allowed.";

// Null also when there is no scripting manager; callers take null as "not an engine class" and
// compare script classes instead.
const TypeRecord* NativeTypeOfClass(ScriptingClassPtr klass)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetNativeTypeForClass(klass) : nullptr;
}

// The script class of a component's script instance; null when it hosts none.
ScriptingClassPtr ScriptInstanceClass(Component& component)
{
    if (!HostsScript(component.GetType()))
        return nullptr;
    ScriptingObjectPtr instance = component.GetCachedScriptingObject();
    return instance != nullptr ? Scripting::GetObjectClass(instance) : nullptr;
}

// State of one walk. The filter is held by reference, so it must outlive the search.
struct ComponentSearch
{
    const ComponentFilter& filter;
    bool firstOnly;
    dynamic_array<Component*> matches{MemLabelId{kMemTempAllocId}};

    // Every loop of the walk tests this, so with firstOnly the first match also ends the enclosing
    // recursion levels; without it the walk always runs to its end.
    bool Done() const { return firstOnly && !matches.empty(); }

    void SearchGameObject(GameObject& gameObject)
    {
        for (int i = 0; i < gameObject.GetComponentCount() && !Done(); ++i)
        {
            Component* component = gameObject.GetComponentAtIndex(i);
            if (component != nullptr && filter.Matches(*component))
            {
                // Capacity is requested in steps of 10, 20, 40: the 11th match finds 10 of 10
                // slots used and reserves 20.
                if (matches.size() == matches.capacity())
                    matches.reserve(matches.empty() ? 10 : matches.size() * 2);
                matches.push_back(component);
            }
        }
    }

    // Depth first in child order; false when a child has no game object.
    bool SearchChildren(Transform& transform, bool includeInactive)
    {
        for (int i = 0; i < transform.GetChildCount() && !Done(); ++i)
        {
            Transform* child = transform.GetChild(i);
            GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            // The failure passes up through all levels, and the caller then drops the matches
            // gathered so far. With firstOnly, a match found earlier ends the loop before such a
            // child is reached, and the search succeeds.
            if (childObject == nullptr)
                return false;
            // Skips the child's whole subtree, so an active grandchild below an inactive child is
            // not found. The object's own flag is enough here because its ancestors below the
            // start were tested on the way down.
            if (!includeInactive && !childObject->IsSelfActive())
                continue;
            SearchGameObject(*childObject);
            if (!SearchChildren(*child, includeInactive))
                return false;
        }
        return true;
    }
};

// The result list comes from script code as a System.Object: wrappers of the matches may be
// written into its item array only when it is a List whose element class is the searched class or
// one of its bases (interfaces included). Its element class, or null when it is no such list.
ScriptingClassPtr ResultListElementClass(ScriptingObjectPtr listObject, ScriptingClassPtr searched)
{
    ScriptingClassPtr klass = Scripting::GetObjectClass(listObject);
    if (!Scripting::IsGenericList(klass) || klass->genericArguments.size() != 1)
        return nullptr;
    ScriptingClassPtr element = klass->genericArguments[0];
    // The searched class must fit the element class, not the reverse: a search for Camera may fill
    // a list of Component, but a search for Component may not fill a list of Camera.
    if (element == nullptr || Scripting::IsValueType(element) || !Scripting::IsSubclassOf(searched, element))
        return nullptr;
    return element;
}

// Overwrites the list from index 0. The return value is null on success too, since the result is
// the list itself; if a needed array cannot be made, the list is left as it was.
ScriptingObjectPtr FillResultList(ScriptingObjectPtr listObject, ScriptingClassPtr elementClass,
                                  const dynamic_array<Component*>& matches)
{
    osk::ListObject* list = static_cast<osk::ListObject*>(listObject.Get());
    const int32_t count = static_cast<int32_t>(matches.size());
    ScriptingArrayPtr items = list->items;
    // An item array that is long enough is reused: with 4 slots, 3 matches are written in place,
    // while 5 matches get a new array of exactly 5.
    if (items == nullptr || Scripting::GetArrayLength(items) < static_cast<uint32_t>(count))
    {
        items = Scripting::NewArray(elementClass, sizeof(void*), count);
        if (items == nullptr)
            return SCRIPTING_NULL;
        osk::StoreReference(&list->items, items.Get());
    }
    for (int32_t i = 0; i < count; ++i)
        Scripting::SetArrayObjectElement(items, i, Scripting::GetOrCreateScriptingWrapper(matches[i]));
    list->size = count;
    // Marks the list as changed, so that an enumeration begun before this call can notice it.
    ++list->version;
    return SCRIPTING_NULL;
}
} // namespace

bool ComponentFilter::Matches(Component& component) const
{
    switch (kind)
    {
        // Compared through native type inheritance alone, without needing a script instance.
        case kEngineType: return type != nullptr && component.IsDerivedFrom(type);
        case kScriptClass:
        {
            ScriptingClassPtr instanceClass = ScriptInstanceClass(component);
            return instanceClass != nullptr &&
                   (instanceClass == klass || Scripting::ClassHasParent(instanceClass, klass));
        }
        case kInterface:
        {
            // For a component that hosts a script, the interface is looked for on the class of its
            // instance, so a host without an instance matches nothing; other components are judged
            // by the script class of their native type.
            ScriptingClassPtr componentClass = HostsScript(component.GetType())
                                                   ? ScriptInstanceClass(component)
                                                   : Scripting::GetScriptingClassForType(component.GetType());
            return componentClass != nullptr && Scripting::IsSubclassOf(componentClass, klass);
        }
    }
    return false;
}

namespace Scripting
{
// The native type is tried first, so a class that has one is never compared by script class.
ComponentFilter MakeComponentFilter(ScriptingClassPtr klass)
{
    ComponentFilter filter;
    filter.klass = klass;
    if (const TypeRecord* type = NativeTypeOfClass(klass))
    {
        filter.kind = ComponentFilter::kEngineType;
        filter.type = type;
    }
    else if (IsInterface(klass))
        filter.kind = ComponentFilter::kInterface;
    else
        filter.kind = ComponentFilter::kScriptClass;
    return filter;
}

// The exception slot must not be null: it is written without a check, and only on failure. A null
// result alone does not mean failure, as it also stands for no first match, a filled list or a
// null game object.
ScriptingObjectPtr GetComponentsImplementation(const ScriptingGetComponentsArgs& args, ScriptingExceptionPtr* exception)
{
    ScriptingClassPtr klass =
        args.systemTypeInstance != nullptr ? GetClassFromSystemType(args.systemTypeInstance) : nullptr;
    if (klass == nullptr)
    {
        *exception = CreateArgumentException("Type cannot be null.");
        return SCRIPTING_NULL;
    }
    if (args.gameObject == nullptr)
        return SCRIPTING_NULL;
    // The list is checked before the walk, so a refused list costs no search. With firstOnly the
    // list is ignored.
    ScriptingClassPtr listElementClass =
        args.resultList != nullptr && !args.firstOnly ? ResultListElementClass(args.resultList, klass) : nullptr;
    if (args.resultList != nullptr && !args.firstOnly && listElementClass == nullptr)
    {
        *exception = CreateArgumentException("The result list must be a List of components.");
        return SCRIPTING_NULL;
    }

    const ComponentFilter filter = MakeComponentFilter(klass);
    ComponentSearch search{filter, args.firstOnly};
    GameObject& start = *args.gameObject;
    // Without recursion, only the start object is searched, whatever its active state; direction
    // and includeInactive are not read.
    if (!args.recursive)
        search.SearchGameObject(start);
    else if (args.direction == 0)
    {
        // Downwards, the start object is searched even when it is inactive; includeInactive
        // filters only its descendants.
        search.SearchGameObject(start);
        Transform* transform = start.QueryTransform();
        if (transform != nullptr && !search.SearchChildren(*transform, args.includeInactive))
        {
            *exception = CreateInvalidOperationException("%s", kHierarchyNotLoaded);
            return SCRIPTING_NULL;
        }
    }
    else
    {
        // Upwards, the activity test covers the start object too, and an inactive object is passed
        // over without ending the climb to the root.
        for (GameObject* current = &start; current != nullptr && !search.Done();)
        {
            if (args.includeInactive || current->IsActive())
                search.SearchGameObject(*current);
            Transform* transform = current->QueryTransform();
            Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        }
    }

    if (args.firstOnly)
        return search.matches.empty() ? SCRIPTING_NULL : GetOrCreateScriptingWrapper(search.matches[0]);

    // A list's new item array has the list's own element class, so that it stays a valid store for it.
    if (args.resultList != nullptr)
        return FillResultList(args.resultList, listElementClass, search.matches);
    // Without the flag the array is typed as the component base class, even when the search was
    // for a derived class or an interface.
    ScriptingClassPtr elementClass = args.useSearchTypeAsArrayReturnType ? klass : GetCoreScriptingClasses().component;

    // No matches still leads to an array, of length 0; null here means that the array could not be
    // made.
    const int32_t count = static_cast<int32_t>(search.matches.size());
    ScriptingArrayPtr array = NewArray(elementClass, sizeof(void*), count);
    if (array == nullptr)
        return SCRIPTING_NULL;
    for (int32_t i = 0; i < count; ++i)
        SetArrayObjectElement(array, i, GetOrCreateScriptingWrapper(search.matches[i]));
    return array;
}

ScriptingObjectPtr GetComponentsImplementationOrRaise(const ScriptingGetComponentsArgs& args)
{
    // Must start as null, because the search leaves the slot untouched when it succeeds.
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    ScriptingObjectPtr result = GetComponentsImplementation(args, &exception);
    if (exception != nullptr)
        RaiseException(exception);
    return result;
}

ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr systemTypeInstance)
{
    ScriptingClassPtr klass = systemTypeInstance != nullptr ? GetClassFromSystemType(systemTypeInstance) : nullptr;
    if (const TypeRecord* type = NativeTypeOfClass(klass))
    {
        // The game object looks the type up itself, so no filter or match array is built.
        Component* component = gameObject.QueryComponentByType(type);
        return component != nullptr ? GetOrCreateScriptingWrapper(component) : SCRIPTING_NULL;
    }
    ScriptingGetComponentsArgs args;
    args.gameObject = &gameObject;
    args.systemTypeInstance = systemTypeInstance;
    // Makes the result the wrapper itself instead of an array, or null when nothing matches.
    args.firstOnly = true;
    args.includeInactive = true;
    args.useSearchTypeAsArrayReturnType = true;
    args.fastPath = true;
    return GetComponentsImplementationOrRaise(args);
}
} // namespace Scripting
