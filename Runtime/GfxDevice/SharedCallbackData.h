#pragma once
// A callback that several owners share, counted by reference: the last release calls it and
// frees the record (with the label it was made under). Made with one reference.
//
//   SharedCallbackData* data = SharedCallbackData::Create(kMemGfxDevice, &OnDone);
//   device.ReleaseSharedCallbackData(data, a, b, c); // OnDone(a, b, c) once every owner let go
#include <atomic>
#include "Runtime/Allocator/MemoryLabels.h"

struct SharedCallbackData
{
    typedef void (*Callback)(void* a, void* b, void* c);

    static SharedCallbackData* Create(MemLabelId label, Callback callback);
    // Any thread.
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one calls the callback with (a, b, c) and frees the record.
    void Release(void* a, void* b, void* c);

    std::atomic<int> refCount{1};
    MemLabelId label;
    Callback callback = nullptr;
};
