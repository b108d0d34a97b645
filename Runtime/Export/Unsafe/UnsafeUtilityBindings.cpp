/*
 * Picks the memory label from the script side's allocator number, because a block has to be
 * released under the label it was allocated with; a number without a case leaves the block alone.
 */
#include "Runtime/Export/Unsafe/UnsafeUtilityBindings.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

void UnsafeUtility_Free(void* memory, int32_t allocator)
{
    switch (allocator)
    {
        case kScriptAllocatorAudioKernel:
            DebugStringToFile("DSPGraph module is no longer loaded", "Runtime/Export/Unsafe/UnsafeUtility.bindings",
                              105, kLogModeError);
            break;
        case kScriptAllocatorPersistent: FreeWithLabel(memory, kMemNativeArray); break;
        case kScriptAllocatorTempJob: FreeWithLabel(memory, kMemTempJobAlloc); break;
        default: break;
    }
}
