#include "Modules/DSPGraph/DSPHandle.h"
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"

DSPHandleAllocator::DSPHandleAllocator() : m_Blocks(kMemAudio)
{
}

DSPHandleAllocator::~DSPHandleAllocator()
{
    for (DSPHandleNode* block : m_Blocks)
    {
        for (size_t i = 0; i < kNodesPerBlock; ++i)
            block[i].~DSPHandleNode();
        TEVRA_FREE(kMemAudio, block);
    }
}

DSPHandle DSPHandleAllocator::Allocate(int32_t index)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (m_Free == nullptr)
    {
        DSPHandleNode* block =
            static_cast<DSPHandleNode*>(TEVRA_MALLOC(kMemAudio, sizeof(DSPHandleNode) * kNodesPerBlock));
        for (size_t i = 0; i < kNodesPerBlock; ++i)
        {
            new (block + i) DSPHandleNode();
            block[i].next = i + 1 < kNodesPerBlock ? block + i + 1 : nullptr;
        }
        m_Blocks.push_back(block);
        m_Free = block;
    }
    DSPHandleNode* node = m_Free;
    m_Free = node->next;
    node->next = nullptr;
    node->index.store(index, std::memory_order_relaxed);
    return DSPHandle{node, node->version.load(std::memory_order_acquire)};
}

bool DSPHandleAllocator::Valid(const DSPHandle& handle) const
{
    return handle.node != nullptr && handle.node->version.load(std::memory_order_acquire) == handle.version &&
           handle.node->index.load(std::memory_order_relaxed) >= 0;
}

int32_t DSPHandleAllocator::IndexOf(const DSPHandle& handle) const
{
    return Valid(handle) ? handle.node->index.load(std::memory_order_relaxed) : -1;
}

bool DSPHandleAllocator::Free(const DSPHandle& handle)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!Valid(handle))
        return false;
    handle.node->index.store(-1, std::memory_order_relaxed);
    handle.node->version.fetch_add(1, std::memory_order_release);
    handle.node->next = m_Free;
    m_Free = handle.node;
    return true;
}
