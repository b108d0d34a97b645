#pragma once
// The native side of an internal call. A body is a plain function with the script method's
// parameters in signature order, the instance first for instance methods:
//   - engine objects, System.Object, System.Type and arrays: osk::Object* / osk::Array*, null allowed;
//   - System.String: osk::String*, null allowed;
//   - System.Int32 and enumerations: int32_t; System.Single: float;
//   - System.Boolean: ScriptingBool, where any nonzero value means true;
//   - System.IntPtr: a raw pointer;
//   - a value type passed by reference (T&): a pointer to the script's value, which an
//     "_Injected" getter writes in full through its last such parameter.
// Results are void, int32_t, float, ScriptingBool (0 or 1) or a script reference.
#include <cstdint>

typedef int32_t ScriptingBool;
