/*
 * Pairs engine objects with script objects by storing a pointer on each side. The lookups by ID
 * and by object return the cached wrapper or go on to find a class, allocate an object and bind
 * it, and each creation path for engine objects ends in ConnectScriptingWrapperToObject, which
 * decides under the object-table lock whose wrapper counts. Callers must therefore go on with the
 * returned wrapper, not with the one they made. Tracked references for plain native records take a
 * separate path, through a handle that the caller keeps.
 */
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include <cstring>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace Scripting
{
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return SCRIPTING_NULL;
    return GetOrCreateScriptingWrapper(PPtrToObject(instanceID));
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return SCRIPTING_NULL;
    // A shortcut for the common case, taken without the lock here. The check that decides is
    // repeated under the lock when the new wrapper is bound.
    if (ScriptingObjectPtr existing = object->GetCachedScriptingObject())
        return existing;
    if (object->SuppliesOwnScriptingObject())
        return SCRIPTING_NULL;
    ScriptingClassPtr klass = FindScriptingClassForNativeType(object->GetType());
    if (klass == nullptr)
        return SCRIPTING_NULL;
    return NewObjectBoundToNative(klass, object);
}

ScriptingClassPtr FindScriptingClassForNativeType(const TypeRecord* type)
{
    if (GetScriptingManagerPtr() == nullptr)
        return nullptr;
    const TypeRecord* root = TypeOf<Object>();
    // Climbs from the type itself to its bases, so the nearest class wins. The root is left out,
    // so a type with no class below it yields null instead of a plain Object wrapper.
    for (; type != nullptr && type != root; type = type->base)
    {
        if (ScriptingClassPtr klass = GetScriptingClassForType(type))
            return klass;
    }
    return nullptr;
}

ScriptingObjectPtr NewObjectBoundToNative(ScriptingClassPtr klass, Object* object)
{
    ScriptingObjectPtr wrapper = NewObject(klass);
    if (wrapper == nullptr)
        return SCRIPTING_NULL;
    return ConnectScriptingWrapperToObject(wrapper, object);
}

ScriptingObjectPtr NewObjectBoundToNativeAndConstruct(ScriptingClassPtr klass, Object* object,
                                                      ScriptingExceptionPtr* exception)
{
    // Cleared first, so the caller never reads an old exception after an early return.
    if (exception != nullptr)
        *exception = SCRIPTING_NULL;
    ScriptingObjectPtr created = NewObject(klass);
    if (created == nullptr)
        return SCRIPTING_NULL;
    ScriptingObjectPtr wrapper = ConnectScriptingWrapperToObject(created, object);
    // Only a wrapper made here is constructed: one that another caller bound first was
    // constructed by that caller.
    if (wrapper != created)
        return wrapper;
    ScriptingMethodPtr constructor = FindMethod(klass, ".ctor", 0, kFindMethodInstanceOnly | kFindMethodThisClassOnly);
    if (constructor != nullptr)
    {
        // Takes the exception when the caller passed no place for it; it is then dropped.
        ScriptingExceptionPtr local = SCRIPTING_NULL;
        InvokeMethod(constructor, wrapper.Get(), nullptr, exception != nullptr ? exception : &local);
    }
    return wrapper;
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return SCRIPTING_NULL;
    // Check and both stores form one step under the lock. Without it two threads could both find
    // no wrapper and bind two to the same object.
    ObjectTableLock lock;
    if (ScriptingObjectPtr existing = object->GetCachedScriptingObject())
        return existing;
    SetCachedPtrOnScriptingWrapper(wrapper, object);
    object->SetCachedScriptingObject(wrapper);
    return wrapper;
}

ScriptingObjectPtr GetOrCreateTrackedReference(ScriptingGCHandle& handle, ScriptingClassPtr klass, void* record)
{
    if (ScriptingObjectPtr existing = handle.Resolve())
        return existing;
    // The handle may still be held although its object is gone, so it is released before it is
    // acquired again.
    handle.ReleaseAndClear();
    ScriptingObjectPtr created = NewObject(klass);
    if (created == nullptr)
        return SCRIPTING_NULL;
    handle.AcquireStrong(created);
    // Copies the pointer's own bytes, not the record behind it, into the native pointer field of
    // the new object.
    memcpy(reinterpret_cast<char*>(created.Get()) + kCachedPtrOffset, &record, sizeof(record));
    return created;
}
} // namespace Scripting
