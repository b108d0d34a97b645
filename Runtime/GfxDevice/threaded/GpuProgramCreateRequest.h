#pragma once
// A request to create a GPU program on the render thread, made by a thread that does not hold
// the real device. The requester fills it, hands it to the worker's program queue and waits on
// its semaphore; the worker creates the program, stores it through `result` and signals.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Semaphore.h"

class GpuProgram;
struct CreateGpuProgramOutput;

struct GpuProgramCreateRequest
{
    int32_t programType = 0;
    // A copy: the caller's bytes need not outlive the call on other threads' terms.
    dynamic_array<uint8_t> source{kMemDynamicArray};
    // Filled by the real device on the render thread while the caller waits.
    CreateGpuProgramOutput* output = nullptr;
    GpuProgram** result = nullptr;
    PlatformSemaphore done;
};
