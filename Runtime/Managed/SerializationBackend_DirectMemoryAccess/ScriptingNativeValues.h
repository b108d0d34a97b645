#pragma once
// Script AnimationCurve, Gradient and RectOffset objects keep the address of their engine-side
// value in their first field, which their constructor fills. The transfer routines copy between
// the stored form and that value.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingArrayAccessor.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct RectOffsetValue
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

// The engine-side value of a script object; null for a null object or one without a value.
void* GetScriptObjectNativeValue(ScriptingObjectPtr object);
template <class T>
T* GetScriptObjectNativeValue(ScriptingObjectPtr object)
{
    return static_cast<T*>(GetScriptObjectNativeValue(object));
}
// A new object of the class, its constructor run (exceptions are logged).
ScriptingObjectPtr NewConstructedScriptObject(ScriptingClassPtr klass);
// Copies an engine-side value into a script object's; false (logged) when it has none.
bool CopyNativeValueIntoObject(ScriptingObjectPtr object, const void* value, size_t size, const char* fieldName);
template <class T>
bool CopyNativeValueIntoObject(ScriptingObjectPtr object, const T& value, const char* fieldName)
{
    T* native = GetScriptObjectNativeValue<T>(object);
    if (native == nullptr)
        return CopyNativeValueIntoObject(object, nullptr, 0, fieldName);
    *native = value;
    return true;
}
// The values read for an array of a native-valued class, copied into the holder's elements (made
// where missing).
template <class T>
void CopyNativeValuesIntoHolderArray(ScriptingArrayHolder& holder, ScriptingClassPtr elementClass,
                                     const std::vector<T>& values, const char* fieldName)
{
    EnsureHolderArray(holder, elementClass, sizeof(void*), static_cast<int32_t>(values.size()));
    for (int32_t i = 0; i < holder.length; ++i)
        if (ScriptingObjectPtr element = HolderObjectElementOrNew(holder, i, elementClass))
            CopyNativeValueIntoObject(element, values[static_cast<size_t>(i)], fieldName);
}
// The script object that stands for an engine object, when it is an instance of klass: a field
// never holds an object of another class (a stored reference may predate a change of the field's
// type). Under kTransferDeferredReferences nothing is loaded: only objects in memory are found.
ScriptingObjectPtr ResolveObjectReference(int32_t instanceID, ScriptingClassPtr klass, uint32_t options);
