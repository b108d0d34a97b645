/*
 * Carves page-rounded bubbles into equal blocks, links the free ones through their own first words
 * and keeps one bit per block to tell live from free. Allocate pops the head of the list and grows
 * the pool through AddBubble when the list is empty; Deallocate checks the address and its bit
 * before it pushes the block back. Bubbles are sorted by address for the search, yet each keeps a
 * fixed number that locates its bits. The process-wide list of pools is separate and must exist
 * before RegisterPool is called.
 */
#include "Runtime/Allocator/MemoryPool.h"
#include <algorithm>
#include <functional>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

static dynamic_array<MemoryPool*>* s_RegisteredPools = nullptr;

static void CreateRegisteredPools(void*)
{
    if (s_RegisteredPools == nullptr)
        s_RegisteredPools = TEVRA_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
}

static void DestroyRegisteredPools(void*)
{
    // Only the list goes, not the pools in it; a pool destroyed later finds it null in
    // UnregisterPool and returns early.
    TEVRA_DELETE(s_RegisteredPools, kMemPoolAlloc);
    s_RegisteredPools = nullptr;
}

static StaticCallbackNode s_RegisteredPoolsNode(CreateRegisteredPools, DestroyRegisteredPools,
                                                kStaticCallbackOrderEarly);

MemoryPool::MemoryPool(MemLabelId label, bool, const char*, int blockSize, int bubbleSize, int alignment)
    : m_BlockSize(0),
      m_BubbleSize(0),
      m_BlocksPerBubble(0),
      m_AllocationAllowed(true),
      m_FreeList(nullptr),
      m_BubbleAlignment(alignment),
      m_Label(label),
      m_SortedBubbles(label),
      m_LiveBlocks(label),
      m_LiveWordsPerBubble(0),
      m_AllocatedCount(0),
      m_Registered(false)
{
    // The free list link lives in the block's first word, so blocks are pointer-sized and
    // pointer-aligned at least.
    const int kMaxBlockSize = 0x40000000;
    // The cap keeps the int roundings below from overflowing. A pool refused here has zero blocks
    // per bubble, so AddBubble cannot grow it even if allocation is allowed again later.
    if (blockSize > kMaxBlockSize || bubbleSize > kMaxBlockSize)
    {
        TEVRA_LOG_ERROR("MemoryPool block size %d / bubble size %d is larger than supported", blockSize, bubbleSize);
        m_AllocationAllowed = false;
        return;
    }
    // For example, blockSize 20 becomes 24; with the default bubble of 32768 bytes that gives 1365
    // blocks, 8 unused bytes at the end and 43 live words.
    m_BlockSize = blockSize < 8 ? 8 : (blockSize + 7) & ~7;
    const int bubble = bubbleSize > m_BlockSize ? bubbleSize : m_BlockSize;
    m_BubbleSize = (bubble + 4095) & ~4095;
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
    m_LiveWordsPerBubble = (m_BlocksPerBubble + 31) / 32;
    // The alignment applies to the start of a bubble. Later blocks lie at multiples of
    // m_BlockSize, so 24-byte blocks can count on 8 only.
    if (m_BubbleAlignment < 8 || (m_BubbleAlignment & (m_BubbleAlignment - 1)) != 0)
        m_BubbleAlignment = 16;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
    if (m_Registered)
        UnregisterPool(this);
}

void* MemoryPool::Allocate()
{
    return Allocate(static_cast<size_t>(m_BlockSize));
}

void* MemoryPool::Allocate(size_t size)
{
    FAIL_IF_V(size > static_cast<size_t>(m_BlockSize), nullptr,
              "requested larger amount than block size! requested: %d, blocksize: %d",
              size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size), m_BlockSize);
    if (m_FreeList == nullptr)
    {
        AddBubble();
        if (m_FreeList == nullptr)
            return nullptr;
    }
    void* block = m_FreeList;
    // The link has to be read before the block is handed out, because the caller's data overwrites
    // it.
    m_FreeList = *static_cast<void**>(block);

    int blockIndex = 0;
    const int bubble = FindBubble(block, blockIndex);
    LiveWord(bubble, blockIndex) |= 1u << (blockIndex & 31);
    m_AllocatedCount++;
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    int blockIndex = 0;
    const int bubble = FindBubble(block, blockIndex);
    FAIL_IF(bubble < 0, "MemoryPool::Deallocate called with a pointer that is not a block of this pool");
    uint32_t& word = LiveWord(bubble, blockIndex);
    const uint32_t bit = 1u << (blockIndex & 31);
    FAIL_IF((word & bit) == 0, "MemoryPool::Deallocate called for a block that is already free");
    word &= ~bit;
    m_AllocatedCount--;
    *static_cast<void**>(block) = m_FreeList;
    m_FreeList = block;
}

void MemoryPool::DeallocateAll()
{
    // Live blocks go along with the free ones, and no destructors run. Ranges and bits are cleared
    // together because bubble numbers start again at 0 with the next growth.
    for (const BubbleRange& bubble : m_SortedBubbles)
        FreeWithLabel(bubble.start, m_Label);
    m_SortedBubbles.clear_dealloc();
    m_LiveBlocks.clear_dealloc();
    m_FreeList = nullptr;
    m_AllocatedCount = 0;
}

void MemoryPool::AddBubble()
{
    if (m_AllocationAllowed && m_BlocksPerBubble > 0)
    {
        char* bubble = static_cast<char*>(AllocateAligned(m_BubbleSize, m_BubbleAlignment, m_Label,
                                                          kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (bubble != nullptr)
        {
            // The number matches the live words appended below. Inserting a bubble at a lower
            // address shifts positions in the sorted array but leaves the numbers alone.
            const int index = static_cast<int>(m_SortedBubbles.size());
            const BubbleRange range = {bubble, index};
            // std::less gives a total order for pointers into separate allocations, which a plain
            // < does not promise.
            auto position = std::lower_bound(m_SortedBubbles.begin(), m_SortedBubbles.end(), range,
                                             [](const BubbleRange& a, const BubbleRange& b)
                                             { return std::less<char*>()(a.start, b.start); });
            m_SortedBubbles.insert(position, range);
            m_LiveBlocks.resize_initialized(m_LiveBlocks.size() + m_LiveWordsPerBubble);

            // Link the blocks in address order in front of the free list.
            for (int i = m_BlocksPerBubble - 1; i >= 0; --i)
            {
                void* block = bubble + static_cast<size_t>(i) * m_BlockSize;
                *static_cast<void**>(block) = m_FreeList;
                m_FreeList = block;
            }
        }
    }
    // Reached when growth is disallowed as well as when the allocation failed.
    if (m_FreeList == nullptr)
        TEVRA_LOG_ERROR("out of memory!");
}

int MemoryPool::FindBubble(const void* block, int& blockIndex) const
{
    const char* address = static_cast<const char*>(block);
    // The last bubble starting at or before the address.
    auto position =
        std::upper_bound(m_SortedBubbles.begin(), m_SortedBubbles.end(), address,
                         [](const char* a, const BubbleRange& b) { return std::less<const char*>()(a, b.start); });
    if (position == m_SortedBubbles.begin())
        return -1;
    const BubbleRange& range = *(position - 1);
    const size_t offset = static_cast<size_t>(address - range.start);
    // Refuses the unused tail of a bubble and addresses inside a block: with 24-byte blocks,
    // offset 72 is block 3, while offset 70 gives -1 and leaves blockIndex unwritten.
    if (offset >= static_cast<size_t>(m_BlocksPerBubble) * m_BlockSize || offset % m_BlockSize != 0)
        return -1;
    blockIndex = static_cast<int>(offset / m_BlockSize);
    return range.index;
}

uint32_t& MemoryPool::LiveWord(int bubble, int blockIndex)
{
    // With 43 words per bubble, block 40 of bubble 2 is in word 87 (2 * 43 + 1), at bit 8. The
    // reference is good only until m_LiveBlocks next grows.
    return m_LiveBlocks[static_cast<size_t>(bubble) * m_LiveWordsPerBubble + blockIndex / 32];
}

void MemoryPool::RegisterPool(MemoryPool* pool)
{
    FAIL_IF(s_RegisteredPools == nullptr, "MemoryPool registered before start-up");
    FAIL_IF(pool == nullptr || pool->m_Registered, "MemoryPool registered twice");
    s_RegisteredPools->push_back(pool);
    pool->m_Registered = true;
}

void MemoryPool::UnregisterPool(MemoryPool* pool)
{
    if (pool == nullptr || !pool->m_Registered)
        return;
    // Cleared before the list is checked, so the flag is right even if the list is already gone.
    pool->m_Registered = false;
    if (s_RegisteredPools == nullptr)
        return;
    auto position = std::find(s_RegisteredPools->begin(), s_RegisteredPools->end(), pool);
    if (position != s_RegisteredPools->end())
        s_RegisteredPools->erase(position);
}

const dynamic_array<MemoryPool*>* MemoryPool::GetRegisteredPools()
{
    return s_RegisteredPools;
}
