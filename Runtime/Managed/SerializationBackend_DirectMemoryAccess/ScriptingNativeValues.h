#pragma once
// Script AnimationCurve, Gradient and RectOffset objects keep the address of their engine-side
// value in their first field, which their constructor fills. The transfer routines copy between
// the stored form and that value.
#include <cstdint>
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
