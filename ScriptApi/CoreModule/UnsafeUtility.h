#pragma once
// Tevra.Collections.LowLevel.Unsafe.UnsafeUtility: native memory of script containers handed back
// to the engine; and Tevra.Collections.Allocator, the kinds of that memory.
#include <cstdint>
#include "Platform/ScriptRuntime/DeclaredEnum.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
enum class Allocator : int32_t
{
    Invalid = 0,
    None = 1,
    Temp = 2,
    TempJob = 3,
    Persistent = 4,
    AudioKernel = 5,
};
OSK_ENUM(Allocator);

struct UnsafeUtility : osk::Object
{
    OSK_CLASS(osk::Object);
    // Frees a block that the engine allocated for the given allocator kind.
    static void Free(void* memory, int32_t allocator);
};

osk::Class* GetAllocatorClass();
} // namespace TevraEngine
