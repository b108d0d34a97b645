#pragma once
// Where a field of a script object lives, found from a '.'-separated field path ("settings.gain"):
// the field's element type code and its byte offset from the start of the object (header
// included). Only boolean and floating-point fields can be bound and written.
//
//   ScriptFieldBinding binding;
//   if (BindScriptField("settings.gain", object, binding))
//       WriteScriptField(binding, object, 0.5f);
//
// Main thread only; nothing is logged.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptFieldBinding
{
    int32_t typeCode = 0;
    int32_t fieldOffset = 0;
};

// Element type codes of the scripting runtime that a binding can write.
inline constexpr int32_t kScriptFieldBoolean = 2;
inline constexpr int32_t kScriptFieldSingle = 12;
inline constexpr int32_t kScriptFieldDouble = 13;

// True when the path names a bool, float or double field. The binding is filled whenever the last
// component was found, also for fields of other types.
bool BindScriptField(const char* path, ScriptingObjectPtr object, ScriptFieldBinding& binding);
// Writes the value at the binding's offset of the object memory; other types write nothing.
void WriteScriptField(const ScriptFieldBinding& binding, void* objectMemory, float value);
