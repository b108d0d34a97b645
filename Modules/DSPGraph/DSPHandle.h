#pragma once
// Versioned handles of the DSP graph module: a handle names a node of a free list and the
// node's version when it was handed out; freeing a node bumps its version, so every handle to it
// goes stale at once, on any thread. The free list is lock-free: the main thread hands out
// handles while the mixing side frees them.
//
//   DSPHandleAllocator handles;
//   DSPHandle h = handles.Allocate(index);
//   handles.Valid(h);     // true
//   handles.Free(h);      // h and its copies are stale now
//
// A handle may be handed out before the thing it names has its place (index -1, "pending"): it
// is valid, and whoever makes the thing gives it its index with SetIndex.
#include <atomic>
#include <cstdint>
#include "Runtime/Threads/AtomicNode.h"

class AtomicStack;

struct DSPHandleNode
{
    AtomicNode link; // first: the free list links the node through it
    std::atomic<int32_t> index{-1};
    std::atomic<uint32_t> version{0};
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
    // Frees every block; handles still out must not be used afterwards.
    ~DSPHandleAllocator();
    DSPHandleAllocator(const DSPHandleAllocator&) = delete;
    DSPHandleAllocator& operator=(const DSPHandleAllocator&) = delete;

    // Any thread.
    DSPHandle Allocate(int32_t index);
    // False for a stale or null handle (nothing changes then). Of two threads freeing one handle
    // at once, exactly one succeeds.
    bool Free(const DSPHandle& handle);
    bool Valid(const DSPHandle& handle) const;
    // The index a valid handle names; -1 for a stale or pending one.
    int32_t IndexOf(const DSPHandle& handle) const;
    // Gives a valid handle its index; false for a stale one.
    bool SetIndex(const DSPHandle& handle, int32_t index);

private:
    struct Block;
    AtomicStack* m_Free;
    AtomicStack* m_Blocks;
};
