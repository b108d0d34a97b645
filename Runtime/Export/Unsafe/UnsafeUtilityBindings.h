#pragma once
// Internal-call body of Tevra.Collections.LowLevel.Unsafe.UnsafeUtility::Free: native memory that
// script containers allocated, released under the label of its allocator kind.
#include <cstdint>

// Allocator kinds of the script side.
enum ScriptAllocatorKind : int32_t
{
    kScriptAllocatorTempJob = 3,
    kScriptAllocatorPersistent = 4,
    kScriptAllocatorAudioKernel = 5,
};

// Persistent memory goes back under "NativeArray", temporary job memory under "TempJobAlloc";
// audio-kernel memory belongs to the DSP graph module, which this build does not load (the error
// is logged and nothing is freed); any other kind frees nothing.
void UnsafeUtility_Free(void* memory, int32_t allocator);
