#pragma once
// The native side of an internal call. A body is a plain function with the script method's
// parameters in signature order, the instance first for instance methods:
//   - engine objects, System.Object, System.Type and arrays: osk::Object* / osk::Array*, null allowed;
//   - System.String: osk::String*, null allowed;
//   - System.Int32 and enumerations: int32_t; System.Single: float;
//   - System.Boolean: ScriptingBool, where any nonzero value means true;
//   - System.IntPtr: a raw pointer;
//   - a value type passed by reference (T&): the address of the script's value, as void* when
//     the body writes it (an "_Injected" getter writes its last such parameter in full) and as
//     const void* when it only reads it; the body views it as its own value type.
// The script side declares each call with exactly this function type (the runtime refuses a
// declaration of another type), so engine objects cross as osk::Object*, never as a class of
// either side, and script references as plain pointers, never wrapped.
// Results are void, int32_t, float, ScriptingBool (0 or 1) or a script reference.
#include <cstdint>

typedef int32_t ScriptingBool;
