/*
 * Maps 32-bit handles to script objects through two tables, one strong and one weak. Creating,
 * retargeting and freeing take the table's mutex; reading a target does not, and relies on atomic
 * loads and, for weak slots, the collector's allocation lock. TableOf decodes a handle and
 * SlotAddress finds its slot. InitializeHandleTables has to run before a handle is made, because
 * the creating functions dereference the table pointers.
 */
#include "Platform/ScriptRuntime/GCHandles.h"
#include <gc.h>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Logging/LogAssert.h"

namespace osk
{
namespace
{
// A handle is (slot index + 1) << 2 | kind. Slots live in chunks that never move: strong chunks
// in uncollectable memory that the collector scans, weak chunks in malloc memory holding
// disguised pointers registered as disappearing links, which the collector clears when the
// target dies.
constexpr uint32_t kKindWeak = 1;
constexpr uint32_t kKindStrong = 2;
constexpr uint32_t kKindMask = 3;
constexpr uint32_t kChunkSlots = 1024;
constexpr uint32_t kMaxChunks = 4096;

struct Table
{
    std::mutex mutex;
    // A fixed array rather than a vector, so a reader without the mutex can load an entry while
    // the table grows.
    std::atomic<void**> chunks[kMaxChunks];
    std::vector<uint8_t> used; // per slot
    std::vector<uint32_t> freeSlots;
    uint32_t slotCount = 0;
    uint32_t liveCount = 0;
    bool weak = false;
};

Table* s_Strong = nullptr;
Table* s_Weak = nullptr;

// Slot 1500 is entry 476 of chunk 1. The acquire load pairs with the release store in TakeSlot, so
// a reader that sees a chunk also sees its zeroed contents. Null means the chunk was not allocated
// yet.
void** SlotAddress(Table& table, uint32_t index)
{
    void** chunk = table.chunks[index / kChunkSlots].load(std::memory_order_acquire);
    return chunk != nullptr ? chunk + index % kChunkSlots : nullptr;
}

// A free slot, growing the table by a chunk when none is left; kMaxChunks * kChunkSlots when
// the table is full. Called with the table's lock held.
uint32_t TakeSlot(Table& table)
{
    // The slot freed last is reused first, so the number of a freed handle can be issued again.
    if (!table.freeSlots.empty())
    {
        const uint32_t index = table.freeSlots.back();
        table.freeSlots.pop_back();
        return index;
    }
    // True at 0, 1024, 2048 and so on, when the existing chunks are fully handed out. If the
    // allocation below fails, slotCount is unchanged and the next call tries again.
    if (table.slotCount % kChunkSlots == 0)
    {
        const uint32_t chunkIndex = table.slotCount / kChunkSlots;
        if (chunkIndex >= kMaxChunks)
            return kMaxChunks * kChunkSlots;
        void** chunk = table.weak ? static_cast<void**>(calloc(kChunkSlots, sizeof(void*)))
                                  : static_cast<void**>(GC_MALLOC_UNCOLLECTABLE(kChunkSlots * sizeof(void*)));
        if (chunk == nullptr)
            return kMaxChunks * kChunkSlots;
        table.chunks[chunkIndex].store(chunk, std::memory_order_release);
        table.used.resize(table.used.size() + kChunkSlots, 0);
    }
    return table.slotCount++;
}

uint32_t NewHandle(Table& table, uint32_t kind, Object* object)
{
    std::lock_guard<std::mutex> lock(table.mutex);
    const uint32_t index = TakeSlot(table);
    // TakeSlot's failure value is one past the highest slot index, so this test catches both a
    // full table and a failed allocation.
    FAIL_IF_V(index >= kMaxChunks * kChunkSlots, kNoHandle, "No script handle is left (%u in use)", table.liveCount);
    void** slot = SlotAddress(table, index);
    if (kind == kKindWeak)
    {
        *slot = object != nullptr ? reinterpret_cast<void*>(GC_HIDE_POINTER(object)) : nullptr;
        if (object != nullptr)
            GC_general_register_disappearing_link(slot, object);
    }
    else
        StoreReference(slot, static_cast<void*>(object));
    table.used[index] = 1;
    ++table.liveCount;
    // Slot 0 gives 6 for a strong handle and 5 for a weak one. Adding 1 to the index keeps the
    // upper bits nonzero, so no handle equals kNoHandle.
    return ((index + 1) << 2) | kind;
}

// Reverses the encoding: handle 6 has kind 2 and index (6 >> 2) - 1 = 0. It does not check that
// the slot is in use; callers do that where it matters.
Table* TableOf(uint32_t handle, uint32_t& index)
{
    // Values 1 to 3 carry no slot number, and subtracting 1 from zero would wrap around.
    if (handle == kNoHandle || (handle >> 2) == 0)
        return nullptr;
    index = (handle >> 2) - 1;
    const uint32_t kind = handle & kKindMask;
    Table* table = kind == kKindStrong ? s_Strong : kind == kKindWeak ? s_Weak : nullptr;
    if (table == nullptr || index >= kMaxChunks * kChunkSlots)
        return nullptr;
    return table;
}

// Runs as a callback inside the collector's lock. A null slot is tested first because revealing it
// would yield a non-null pointer.
void* GC_CALLBACK RevealWeak(void* slot)
{
    void* hidden = *static_cast<void**>(slot);
    return hidden != nullptr ? GC_REVEAL_POINTER(reinterpret_cast<GC_hidden_pointer>(hidden)) : nullptr;
}
} // namespace

void InitializeHandleTables()
{
    // A repeated call keeps the existing tables, and with them the handles already given out.
    if (s_Strong != nullptr)
        return;
    s_Strong = new Table();
    s_Weak = new Table();
    s_Weak->weak = true;
    for (uint32_t i = 0; i < kMaxChunks; ++i)
    {
        s_Strong->chunks[i].store(nullptr);
        s_Weak->chunks[i].store(nullptr);
    }
}

uint32_t NewStrongHandle(Object* object)
{
    return NewHandle(*s_Strong, kKindStrong, object);
}

uint32_t NewWeakHandle(Object* object)
{
    return NewHandle(*s_Weak, kKindWeak, object);
}

// No check of the used flags is needed: FreeHandle stores null in the slot, so a freed handle
// reads as null until its slot is reused.
Object* GetHandleTarget(uint32_t handle)
{
    uint32_t index = 0;
    Table* table = TableOf(handle, index);
    if (table == nullptr)
        return nullptr;
    void** slot = SlotAddress(*table, index);
    if (slot == nullptr)
        return nullptr;
    if (table->weak)
        // Under the collector's lock: the target cannot be reclaimed between reading the
        // disguised pointer and revealing it.
        return static_cast<Object*>(GC_call_with_alloc_lock(&RevealWeak, slot));
    return static_cast<Object*>(__atomic_load_n(slot, __ATOMIC_ACQUIRE));
}

void SetHandleTarget(uint32_t handle, Object* object)
{
    uint32_t index = 0;
    Table* table = TableOf(handle, index);
    if (table == nullptr)
        return;
    std::lock_guard<std::mutex> lock(table->mutex);
    void** slot = SlotAddress(*table, index);
    if (slot == nullptr || table->used[index] == 0)
        return;
    if (table->weak)
    {
        // A null slot has no link to remove: either it was set to null or the collector cleared
        // it. Otherwise the link to the old target goes before the slot takes new contents.
        if (*slot != nullptr)
            GC_unregister_disappearing_link(slot);
        *slot = object != nullptr ? reinterpret_cast<void*>(GC_HIDE_POINTER(object)) : nullptr;
        if (object != nullptr)
            GC_general_register_disappearing_link(slot, object);
    }
    else
    {
        __atomic_store_n(slot, static_cast<void*>(object), __ATOMIC_RELEASE);
        WriteBarrier(slot, object);
    }
}

// Looks at the kind bits alone, so the answer is the same after the handle is freed.
bool IsWeakHandle(uint32_t handle)
{
    return (handle & kKindMask) == kKindWeak;
}

void FreeHandle(uint32_t handle)
{
    uint32_t index = 0;
    Table* table = TableOf(handle, index);
    if (table == nullptr)
        return;
    std::lock_guard<std::mutex> lock(table->mutex);
    void** slot = SlotAddress(*table, index);
    // The used flag keeps a second free from putting the same slot on the free list twice, which
    // would hand it to two owners.
    if (slot == nullptr || index >= table->used.size() || table->used[index] == 0)
        return;
    // Without this, the collector could later write null into the slot after it has gone to a new
    // handle.
    if (table->weak)
        GC_unregister_disappearing_link(slot);
    __atomic_store_n(slot, nullptr, __ATOMIC_RELEASE);
    table->used[index] = 0;
    table->freeSlots.push_back(index);
    --table->liveCount;
}

// Weak handles whose target has died still count until they are freed. The tables are locked one
// after the other, so the sum is not a snapshot of a single moment.
uint32_t GetLiveHandleCount()
{
    uint32_t count = 0;
    for (Table* table : {s_Strong, s_Weak})
    {
        if (table == nullptr)
            continue;
        std::lock_guard<std::mutex> lock(table->mutex);
        count += table->liveCount;
    }
    return count;
}
} // namespace osk
