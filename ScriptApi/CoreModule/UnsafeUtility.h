#pragma once
// Tevra.Collections.LowLevel.Unsafe.UnsafeUtility: native memory of script containers handed back
// to the engine; and Tevra.Collections.Allocator, the kinds of that memory.
#include <cstdint>

namespace osk
{
struct Class;
}

namespace TevraEngine
{
struct UnsafeUtility
{
    // Frees a block that the engine allocated for the given allocator kind.
    static void Free(void* memory, int32_t allocator);
};

osk::Class* GetAllocatorClass();
} // namespace TevraEngine
