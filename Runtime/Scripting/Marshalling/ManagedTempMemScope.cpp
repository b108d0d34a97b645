#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"
#include <atomic>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/RuntimeStatic.h"

// One pooled allocator: the pool's link first, the allocator on its own cache lines from byte 64.
struct alignas(64) ManagedTempMemPoolRecord
{
    AtomicNode node;
    ManagedTempMemPoolRecord* self;
    alignas(64) unsigned char allocatorStorage[256];

    StackAllocator* GetAllocator() { return std::launder(reinterpret_cast<StackAllocator*>(allocatorStorage)); }
};
static_assert(sizeof(ManagedTempMemPoolRecord) == 320, "a pooled record is five cache lines");
static_assert(sizeof(StackAllocator) <= sizeof(ManagedTempMemPoolRecord::allocatorStorage),
              "the allocator fits its record");

namespace
{
constexpr size_t kAllocatorBlockSize = 0x4000;
// Pool records and the blocks that do not fit an allocator's 16 KB are regular memory: the
// records pass between threads, which the per-thread temporary labels do not allow.
constexpr MemLabelId kPoolLabel = kMemUtility;

std::atomic<size_t> s_RecordCount{0};

ManagedTempMemPoolRecord* NewRecord()
{
    void* memory = TEVRA_MALLOC_ALIGNED(kPoolLabel, sizeof(ManagedTempMemPoolRecord), 64);
    ManagedTempMemPoolRecord* record = new (memory) ManagedTempMemPoolRecord();
    record->node.Link(nullptr);
    record->self = record;
    new (record->allocatorStorage)
        StackAllocator("ManagedTempMem", kAllocatorBlockSize, kPoolLabel, &GetMemoryManager());
    s_RecordCount.fetch_add(1, std::memory_order_relaxed);
    return record;
}

void DeleteRecord(ManagedTempMemPoolRecord* record)
{
    record->GetAllocator()->~StackAllocator();
    record->~ManagedTempMemPoolRecord();
    TEVRA_FREE(kPoolLabel, record);
    s_RecordCount.fetch_sub(1, std::memory_order_relaxed);
}

ManagedTempMemPoolRecord* RecordOf(AtomicNode* node)
{
    // The node is the record's first member.
    return reinterpret_cast<ManagedTempMemPoolRecord*>(node)->self;
}

struct ManagedTempMemPool
{
    AtomicStack records;

    ~ManagedTempMemPool()
    {
        AtomicNode* node = records.PopAll();
        while (node != nullptr)
        {
            AtomicNode* next = node->Next();
            DeleteRecord(RecordOf(node));
            node = next;
        }
    }
};

RuntimeStatic<ManagedTempMemPool, true> s_Pool(kMemUtility, alignof(ManagedTempMemPool), "Scripting",
                                               "ManagedTempMemPool");
ThreadSpecificValue<ManagedTempMemScope*> s_CurrentScope;
} // namespace

ManagedTempMemScope::ManagedTempMemScope(bool)
{
    AtomicNode* node = s_Pool->records.Pop();
    m_Record = node != nullptr ? RecordOf(node) : NewRecord();
    m_Previous = s_CurrentScope;
    s_CurrentScope = this;
    m_Allocator = m_Record->GetAllocator();
}

ManagedTempMemScope::~ManagedTempMemScope()
{
    // Newest first, so that the stack allocator gives its block back as it goes.
    for (size_t i = m_Allocations.size(); i > 0; --i)
        m_Allocator->Deallocate(m_Allocations[i - 1]);
    m_Allocator->FreeAllAllocations();
    s_CurrentScope = m_Previous;
    m_Record->node.Link(nullptr);
    s_Pool->records.Push(&m_Record->node);
    m_Allocations.clear_dealloc();
}

void* ManagedTempMemScope::Allocate(size_t size, size_t alignment)
{
    void* block = m_Allocator->Allocate(size, alignment < 16 ? 16 : alignment);
    if (block != nullptr)
        m_Allocations.push_back(block);
    return block;
}

void ManagedTempMemScope::Free(void* block)
{
    if (block == nullptr)
        return;
    for (size_t i = m_Allocations.size(); i > 0; --i)
    {
        if (m_Allocations[i - 1] == block)
        {
            m_Allocator->Deallocate(block);
            m_Allocations.erase(m_Allocations.begin() + (i - 1));
            return;
        }
    }
    TEVRA_LOG_ERROR("A block that was not allocated in this marshalling scope cannot be freed through it");
}

ManagedTempMemScope* ManagedTempMemScope::GetCurrent()
{
    return s_CurrentScope;
}

size_t GetManagedTempMemRecordCount()
{
    return s_RecordCount.load(std::memory_order_relaxed);
}

void DestroyManagedTempMemPool()
{
    s_Pool.Destroy();
}
