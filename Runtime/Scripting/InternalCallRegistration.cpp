#include "Runtime/Scripting/InternalCallRegistration.h"
#include <array>
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// The bodies of the engine's script classes join this list as they are written; none is yet.
constexpr std::array<InternalCallEntry, 0> kInternalCalls = {};
} // namespace

std::span<const InternalCallEntry> GetInternalCallList()
{
    return kInternalCalls;
}

void RegisterAllInternalCalls()
{
    for (const InternalCallEntry& entry : GetInternalCallList())
        Scripting::RegisterInternalCall(entry.name, entry.function);
}
