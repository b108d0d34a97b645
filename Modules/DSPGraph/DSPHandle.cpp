#include "Modules/DSPGraph/DSPHandle.h"
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicStack.h"

// Handle nodes come in blocks of 128 in audio memory; a block is freed only with the allocator,
// so a thread that lost a race on the free list still reads a node that exists.
struct DSPHandleAllocator::Block
{
    AtomicNode link; // first: the block list links blocks through it
    DSPHandleNode nodes[kNodesPerBlock];
};

namespace
{
DSPHandleNode* NodeOfLink(AtomicNode* link)
{
    // The link is the node's first member, so the two addresses are one.
    return reinterpret_cast<DSPHandleNode*>(link);
}
} // namespace

DSPHandleAllocator::DSPHandleAllocator() : m_Free(CreateAtomicStack()), m_Blocks(CreateAtomicStack())
{
}

DSPHandleAllocator::~DSPHandleAllocator()
{
    while (AtomicNode* link = m_Blocks->Pop())
    {
        Block* block = reinterpret_cast<Block*>(link);
        block->~Block();
        TEVRA_FREE(kMemAudio, block);
    }
    DestroyAtomicStack(m_Blocks);
    DestroyAtomicStack(m_Free);
}

DSPHandle DSPHandleAllocator::Allocate(int32_t index)
{
    DSPHandleNode* node = nullptr;
    if (AtomicNode* link = m_Free->Pop())
        node = NodeOfLink(link);
    else
    {
        // Another thread may be making a block at the same time: both go on the list.
        Block* block = new (TEVRA_MALLOC_ALIGNED(kMemAudio, sizeof(Block), alignof(Block))) Block();
        for (size_t i = 1; i + 1 < kNodesPerBlock; ++i)
            block->nodes[i].link.Link(&block->nodes[i + 1].link);
        m_Free->PushAll(&block->nodes[1].link, &block->nodes[kNodesPerBlock - 1].link);
        m_Blocks->Push(&block->link);
        node = &block->nodes[0];
    }
    node->index.store(index, std::memory_order_relaxed);
    // Release: a thread that sees this version through a handle sees the index as well.
    return DSPHandle{node, node->version.load(std::memory_order_acquire)};
}

bool DSPHandleAllocator::Valid(const DSPHandle& handle) const
{
    return handle.node != nullptr && handle.node->version.load(std::memory_order_acquire) == handle.version;
}

int32_t DSPHandleAllocator::IndexOf(const DSPHandle& handle) const
{
    if (!Valid(handle))
        return -1;
    const int32_t index = handle.node->index.load(std::memory_order_acquire);
    // Freed (and perhaps handed out again) between the two reads: the index is someone else's.
    return handle.node->version.load(std::memory_order_acquire) == handle.version ? index : -1;
}

bool DSPHandleAllocator::SetIndex(const DSPHandle& handle, int32_t index)
{
    if (!Valid(handle))
        return false;
    handle.node->index.store(index, std::memory_order_release);
    return true;
}

bool DSPHandleAllocator::Free(const DSPHandle& handle)
{
    if (handle.node == nullptr)
        return false;
    uint32_t expected = handle.version;
    // Bumping the version is the moment the handle goes stale; only one freeing thread wins it.
    if (!handle.node->version.compare_exchange_strong(expected, handle.version + 1, std::memory_order_acq_rel))
        return false;
    handle.node->index.store(-1, std::memory_order_release);
    m_Free->Push(&handle.node->link);
    return true;
}
