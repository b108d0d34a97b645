#pragma once
// Work that render loops hand the device in jobs (GfxDevice::ExecuteAsync): each job has a
// scratch record of its own, counted by reference, and all share one argument record. The
// device stores itself into each scratch before it runs the job's function.
#include <atomic>
#include "Runtime/Allocator/MemoryLabels.h"

class GfxDevice;

// The argument the jobs of one call share; what follows this header is the caller's.
struct GfxDeviceAsyncArg
{
    int kind = 0;
};

struct GfxDeviceAsyncScratch
{
    explicit GfxDeviceAsyncScratch(MemLabelId inLabel) : label(inLabel) {}
    virtual ~GfxDeviceAsyncScratch() = default;
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the scratch (under the label it was made with).
    void Release();

    GfxDevice* device = nullptr;
    std::atomic<int> refCount{1};
    MemLabelId label;
};
