#pragma once
// Every internal call of the build (the native bodies that script methods bind to by name,
// "Namespace.Class::Method"), registered with the scripting runtime as the first step of its
// start-up, before any assembly loads.
#include <span>

struct InternalCallEntry
{
    const char* name;
    const void* function;
};

// The build's one list of internal calls, in registration order.
std::span<const InternalCallEntry> GetInternalCallList();
// Registers each entry of the list through the scripting API layer (its observers see each).
void RegisterAllInternalCalls();
