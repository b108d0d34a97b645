#pragma once
// Versioned handles of the DSP graph module: a handle names a node of a free list and the
// node's version when it was handed out; freeing a node bumps its version, so every handle to it
// goes stale at once, on any thread.
//
//   DSPHandleAllocator handles;
//   DSPHandle h = handles.Allocate(index);
//   handles.Valid(h);     // true
//   handles.Free(h);      // h and its copies are stale now
#include <atomic>
#include <cstdint>
#include <mutex>
#include "Runtime/Containers/DynamicArray.h"

struct DSPHandleNode
{
    std::atomic<int32_t> index{-1};
    std::atomic<uint32_t> version{0};
    DSPHandleNode* next = nullptr;
};

struct DSPHandle
{
    DSPHandleNode* node = nullptr;
    uint32_t version = 0;
};

class DSPHandleAllocator
{
public:
    static constexpr size_t kNodesPerBlock = 128;

    DSPHandleAllocator();
    ~DSPHandleAllocator();
    DSPHandleAllocator(const DSPHandleAllocator&) = delete;
    DSPHandleAllocator& operator=(const DSPHandleAllocator&) = delete;

    DSPHandle Allocate(int32_t index);
    // False for a stale or null handle (nothing changes then).
    bool Free(const DSPHandle& handle);
    bool Valid(const DSPHandle& handle) const;
    // The index a valid handle names, -1 for a stale one.
    int32_t IndexOf(const DSPHandle& handle) const;

private:
    std::mutex m_Lock;
    DSPHandleNode* m_Free = nullptr;
    dynamic_array<DSPHandleNode*> m_Blocks;
};
