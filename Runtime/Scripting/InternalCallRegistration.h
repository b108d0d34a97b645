#pragma once
// Every internal call of the build (the native bodies that script methods bind to by name,
// "Namespace.Class::Method"), registered with the scripting runtime as the first step of its
// start-up, before any assembly loads.
#include <span>
#include "Platform/ScriptRuntime/InternalCalls.h"

struct InternalCallEntry
{
    const char* name;
    const void* function;
    // The body's function type: the script side declares the call with exactly this type.
    osk::InternalCallType type;
};

// A row of the list: the body's address and its function type, taken from the body itself.
template <class Function>
inline InternalCallEntry MakeInternalCallEntry(const char* name, Function* function)
{
    static_assert(std::is_function_v<Function>, "a row names the body itself, with its own type");
    return {name, reinterpret_cast<const void*>(function), osk::InternalCallTypeOf<Function>()};
}

// The build's one list of internal calls, in registration order.
std::span<const InternalCallEntry> GetInternalCallList();
// Registers each entry of the list through the scripting API layer (its observers see each).
void RegisterAllInternalCalls();
