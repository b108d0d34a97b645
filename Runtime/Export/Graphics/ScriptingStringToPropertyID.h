#pragma once
// The shader property id of a name that a script passes, for the internal calls that take
// property names as script strings (a shader's property lookup, a compute shader's kernel search):
//
//   int32_t id = ScriptingStringToPropertyID(name);   // -1 for a null string
//
// Main thread or any attached thread.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

// -1 for a null string (nothing interned), for "<noninit>" and before the name table exists;
// otherwise the name's FastPropertyName id, interned on first use.
int32_t ScriptingStringToPropertyID(const ScriptingStringPtr& name);
