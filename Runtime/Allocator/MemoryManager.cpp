/*
 * Routes allocations, resizes and frees by memory label to a set of allocators, and controls the
 * life cycle of those allocators. The entry points at the end try short inline paths first, using
 * the thread's stack allocator for label 1 or the label table for other fixed labels, and leave
 * the rest to MemoryManager. Until InitializeMemory sets m_Active, and again once
 * ShutdownAllocators clears it, a bootstrap allocator serves new requests. When a label's
 * allocator does not recognise a block being freed, the owner is found by searching for the
 * pointer.
 */
#include "Runtime/Allocator/MemoryManager.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/TevraDefaultAllocatorImpl.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
using DefaultAllocator = TevraDefaultAllocator<LowLevelAllocator>;
using TempAllocator = TLSAllocator<StackAllocator>;

// 256 KB and 1 MB. InitializeMemory passes the first to the job allocators when the device reports
// less than 2048 MB, otherwise the second.
constexpr size_t kSmallJobBlockSize = 0x40000;
constexpr size_t kLargeJobBlockSize = 0x100000;
constexpr int kJobAllocatorMaxBlocks = 64;
// ReportOverflow keeps this much room above size plus alignment, so an allocator can add up to 64
// KB of its own to a request without wrapping.
constexpr size_t kOverflowSlack = 65536;
constexpr size_t kStackAllocatorStorage = 256;
constexpr size_t kOutOfMemoryBufferSize = 0x8000;
static_assert(sizeof(StackAllocator) <= kStackAllocatorStorage, "a thread's stack allocator lives in 256 bytes");

// Rounds an alignment up to a power of two of at least 16.
inline size_t RoundAlignment(size_t alignment)
{
    if (alignment <= 16)
        return 16;
    // 17 gives (16 | 15) + 1 = 32, already a power of two. 33 gives (32 | 15) + 1 = 48, which is
    // not, so its 6 significant bits lead to 1 << 6 = 64. A result passed in again comes out
    // unchanged, which Allocate relies on when it loops.
    size_t rounded = ((alignment - 1) | 15) + 1;
    if ((rounded & (rounded - 1)) != 0)
        rounded = size_t(1) << (64 - __builtin_clzll(rounded));
    return rounded;
}

// True (after logging) when size plus alignment would wrap around.
bool ReportOverflow(size_t size, size_t alignment, int options)
{
    // Subtracts from SIZE_MAX because size + alignment could itself wrap. With an alignment of 16
    // the largest size accepted is SIZE_MAX - 65552.
    if (size <= SIZE_MAX - alignment - kOverflowSlack)
        return false;
    // The may-fail option only lowers the log mode from fatal error to warning; the request is
    // refused either way.
    if (options & kAllocateOptionReturnNullIfOutOfMemory)
        DebugStringToFile("Overflow in memory allocator.", __FILE__, __LINE__, kLogModeWarning);
    else
        DebugStringToFile("Overflow in memory allocator.", __FILE__, __LINE__, kLogModeFatalError);
    return true;
}

// Blocks of up to 32 MB (the most glibc allows) come from the heap rather than from mappings of
// their own, and up to 256 MB of freed memory at the heap's top stays with the process: a file
// loaded again, or the next level's arrays, reuse pages already mapped instead of giving them
// back to the system and faulting fresh zeroed ones in on every load. glibc's default moves the
// mapping threshold with the blocks freed and trims the heap at twice that, which hands a few
// large arrays back between two loads.
constexpr int kHeapMappingThreshold = 32 * 1024 * 1024;
constexpr int kHeapKeptFreeBytes = 256 * 1024 * 1024;

// Setting either threshold also switches off glibc's own adjustment of them, so both values stay
// as given here.
void KeepLargeBlocksMapped()
{
    mallopt(M_MMAP_THRESHOLD, kHeapMappingThreshold);
    mallopt(M_TRIM_THRESHOLD, kHeapKeptFreeBytes);
}

// Only the first character of the value counts: "0" keeps guards writable, "1" makes them
// read-only, and anything else, including no value, makes them inaccessible. Without the switch
// guardMode is left untouched.
bool ReadDebugAllocatorSwitch(int& guardMode)
{
    if (!HasARGV("debugallocator"))
        return false;
    const core::string value = GetValueForARG("debugallocator");
    const char first = value.empty() ? '\0' : value[0];
    guardMode = first == '0'   ? DebugAllocator::kGuardWritable
                : first == '1' ? DebugAllocator::kGuardReadOnly
                               : DebugAllocator::kGuardNoAccess;
    return true;
}
} // namespace

MemoryManager::MemoryManager(void* arena, size_t arenaSize)
    : m_Allocators(),
      m_NumAllocators(0),
      m_Initialized(false),
      m_Active(false),
      m_DebugAllocatorOnly(false),
      m_TempAllocator(nullptr),
      m_BootstrapAllocator(nullptr),
      m_PreStartupTempAllocations(0),
      m_NumCustomAllocators(0),
      m_CustomFreeHead(0),
      m_Arena(static_cast<uint8_t*>(arena)),
      m_ArenaSize(arenaSize),
      m_ArenaUsed(0),
      m_MainThread(),
      m_HasMainThread(false)
{
    // Unused custom slots form a linked list inside the array: each holds the index of the next
    // free slot, and the last holds kCustomSlotCount as the end mark. A word up to
    // kCustomSlotCount is therefore a link and a larger one an allocator pointer, which is how the
    // lookups tell them apart.
    for (int slot = 0; slot < kCustomSlotCount; ++slot)
        m_CustomSlots[slot] = static_cast<uintptr_t>(slot + 1);
    // From here on every fixed label has a working allocator, so memory can be requested before
    // InitializeMemory runs. This allocator is not registered, so ShutdownAllocators does not
    // destroy it and can point the labels back at it.
    m_BootstrapAllocator = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    for (LabelEntry& entry : m_Labels)
        entry = LabelEntry{m_BootstrapAllocator, 0, nullptr};
}

MemoryManager::~MemoryManager()
{
    // Shutdown may already have run from the main thread's ThreadCleanup, which leaves the count
    // at zero.
    if (m_NumAllocators > 0)
        ShutdownAllocators();
    m_BootstrapAllocator->~BaseAllocator();
}

// Bump allocation from the static arena; alignment must be a power of two. The address is aligned,
// not the offset: with base 0x1000, 0x48 bytes used and alignment 64, start is 0x1087 rounded down
// to 0x1080. Nothing is ever given back.
void* MemoryManager::ArenaAllocate(size_t size, size_t alignment)
{
    uintptr_t base = reinterpret_cast<uintptr_t>(m_Arena);
    uintptr_t start = (base + m_ArenaUsed + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
    if (start + size > base + m_ArenaSize)
    {
        // The manager cannot run without its own allocators; nothing sensible can follow.
        fputs("MemoryManager: the static allocator arena is too small\n", stderr);
        abort();
    }
    m_ArenaUsed = start + size - base;
    return reinterpret_cast<void*>(start);
}

template <class T, class... Args>
T* MemoryManager::ArenaNew(Args&&... args)
{
    // The object lives in the arena, so it is ended by an explicit destructor call and never by
    // delete.
    return new (ArenaAllocate(sizeof(T), alignof(T))) T(static_cast<Args&&>(args)...);
}

// The order of registration matters: ownership searches go through it forwards and shutdown
// destroys in reverse.
void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_NumAllocators >= kMaxAllocators)
    {
        TEVRA_LOG_ERROR("Too many allocators registered with the memory manager (%d)", kMaxAllocators);
        return;
    }
    m_Allocators[m_NumAllocators++] = allocator;
}

void MemoryManager::PointFixedLabelsAt(BaseAllocator* allocator)
{
    for (LabelEntry& entry : m_Labels)
    {
        // Overwrites the whole table, so labels with an allocator of their own must be set after
        // this call. Substitutes are not touched.
        entry.allocator = allocator;
        entry.defaultAllocator = nullptr;
    }
}

bool MemoryManager::IsMainThread() const
{
    // pthread_t has no value that means "no thread", hence the separate flag.
    return m_HasMainThread && pthread_equal(m_MainThread, pthread_self());
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void MemoryManager::InitializeMemory()
{
    InitOptions options;
    options.debugAllocator = ReadDebugAllocatorSwitch(options.debugGuardMode);
    InitializeMemory(options);
}

// Runs once per process: m_Initialized is not cleared by shutdown, so a later call returns at
// once. The calling thread is recorded as the main thread.
void MemoryManager::InitializeMemory(const InitOptions& options)
{
    if (m_Initialized)
        return;
    m_MainThread = pthread_self();
    m_HasMainThread = true;
    DefaultAllocator* defaultAllocators[3] = {};

    if (options.debugAllocator)
    {
        // In this mode one allocator serves all labels except label 1, whose entry is set further
        // down. ThreadInitialize then gives no thread a stack allocator, so label-1 requests also
        // end up here by way of label 2.
        BaseAllocator* debug = ArenaNew<DebugAllocator>("ALLOC_DEBUG", options.debugGuardMode);
        RegisterAllocator(debug);
        PointFixedLabelsAt(debug);
        m_DebugAllocatorOnly = true;
    }
    else
    {
        KeepLargeBlocksMapped();
        DefaultAllocator* defaultAllocator = ArenaNew<DefaultAllocator>("ALLOC_DEFAULT");
        RegisterAllocator(defaultAllocator);
        // Gives every fixed label a fallback first; the assignments below then replace single
        // entries. Label 2 keeps this allocator, which is what makes it usable when scratch memory
        // runs out.
        PointFixedLabelsAt(defaultAllocator);

        // Smaller job blocks on devices with less than 2 GB of memory.
        const int jobBlock = static_cast<int>(GetPhysicalMemoryMB() < 2048 ? kSmallJobBlockSize : kLargeJobBlockSize);
        BaseAllocator* job1 = ArenaNew<ThreadsafeLinearAllocator>("ALLOC_TEMP_JOB_1_FRAME", jobBlock,
                                                                  kJobAllocatorMaxBlocks, 1, true, this);
        RegisterAllocator(job1);
        m_Labels[kMemTempJob1FrameId].allocator = job1;
        BaseAllocator* job2 = ArenaNew<ThreadsafeLinearAllocator>("ALLOC_TEMP_JOB_2_FRAMES", jobBlock,
                                                                  kJobAllocatorMaxBlocks, 2, true, this);
        RegisterAllocator(job2);
        m_Labels[kMemTempJob2FrameId].allocator = job2;
        BaseAllocator* job4 = ArenaNew<ThreadsafeLinearAllocator>("ALLOC_TEMP_JOB_4_FRAMES", jobBlock,
                                                                  kJobAllocatorMaxBlocks, 4, true, this);
        RegisterAllocator(job4);
        m_Labels[kMemTempJob4FrameId].allocator = job4;
        // Label 3 shares the allocator of label 6, and label 7 below shares that of label 8, so
        // each pair draws on the same blocks.
        m_Labels[kMemTempJobAllocId].allocator = job4;
        BaseAllocator* async = ArenaNew<ThreadsafeLinearAllocator>("ALLOC_TEMP_JOB_ASYNC", jobBlock,
                                                                   kJobAllocatorMaxBlocks, 15, false, this);
        RegisterAllocator(async);
        m_Labels[kMemTempJobAsyncId].allocator = async;
        m_Labels[kMemTempBackgroundJobAllocId].allocator = async;

        BaseAllocator* newDelete = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
        RegisterAllocator(newDelete);
        m_Labels[kMemNewDeleteId].allocator = newDelete;

        DefaultAllocator* gameObject = ArenaNew<DefaultAllocator>("ALLOC_GAMEOBJECT");
        RegisterAllocator(gameObject);
        m_Labels[kMemBaseObjectId].allocator = gameObject;

        DefaultAllocator* gfx = ArenaNew<DefaultAllocator>("ALLOC_GFX");
        RegisterAllocator(gfx);
        for (int id : {kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId,
                       kMemBatchedGeometryId, kMemTextureId})
            m_Labels[id].allocator = gfx;

        // PointFixedLabelsAt has just moved this label to the default allocator, so it is put
        // back.
        m_Labels[kMemBootstrapId].allocator = m_BootstrapAllocator;
        // These stay null in debug mode, so the loop at the end then gives no label an inline
        // path.
        defaultAllocators[0] = defaultAllocator;
        defaultAllocators[1] = gameObject;
        defaultAllocators[2] = gfx;
    }

    m_TempAllocator = ArenaNew<TempAllocator>("ALLOC_TEMP_THREAD", this);
    // The substitute makes GetSubstituteLabel answer label 3 for label 1. Zero stands for "no
    // substitute", so label 0 cannot be used as one.
    m_Labels[kMemTempAllocId] = LabelEntry{m_TempAllocator, kMemTempJobAllocId, nullptr};
    // Registered last, so that shutdown destroys it first, while the allocator that supplied the
    // threads' stack storage still exists.
    RegisterAllocator(m_TempAllocator);

    m_Initialized = true;
    // The release store comes after the table is filled and pairs with the acquire loads in the
    // dispatch code: a thread that sees true also sees the entries written before it.
    m_Active.store(true, std::memory_order_release);

    // Now that the manager is active, the labels of 9 and above that the default allocators
    // serve skip the virtual call and the checks of its state (no other engine thread runs yet).
    for (int id = kMemTempJobAsyncId + 1; id < kMemLabelCount; ++id)
        for (DefaultAllocator* allocator : defaultAllocators)
            if (allocator != nullptr && m_Labels[id].allocator == allocator)
                m_Labels[id].defaultAllocator = allocator;
}

// Gives the calling thread its stack allocator, starting the manager first if needed. The thread
// whose call starts it becomes the main thread. Does nothing in debug mode or after shutdown, and
// a second call on the same thread only logs a warning.
void MemoryManager::ThreadInitialize(size_t tempBlockSize)
{
    if (!m_Initialized)
    {
        // Only the thread that sets up the process may start the manager; a thread started
        // before that has no temporary allocator and its label-1 memory comes from label 2.
        if (m_HasMainThread && !IsMainThread())
            return;
        InitializeMemory();
    }
    if (m_DebugAllocatorOnly || m_TempAllocator == nullptr || !m_Active.load(std::memory_order_acquire))
        return;
    if (m_TempAllocator->GetCurrentAllocator() != nullptr)
    {
        TEVRA_LOG_WARNING("This thread already has its temporary allocator");
        return;
    }
    // Allocated under the Manager label, since label 1 is not yet usable on this thread. If this
    // fails, the thread simply goes on without a stack allocator and label 2 serves its scratch
    // requests.
    void* storage = Allocate(kStackAllocatorStorage, 64, kMemManager, kAllocateOptionNone, __FILE__, __LINE__);
    if (storage == nullptr)
        return;
    // What does not fit the stack goes to label 3 on the main thread and to label 2 on others.
    // Label 3 is backed by the four-frame job allocator, label 2 by the default allocator.
    const MemLabelId overflow = IsMainThread() ? kMemTempJobAlloc : kMemTempOverflow;
    StackAllocator* stack = new (storage) StackAllocator("ALLOC_TEMP_THREAD", tempBlockSize, overflow, this);
    m_TempAllocator->ThreadInitialize(stack);
}

// On the main thread this also destroys all registered allocators, so other threads must be
// finished with their memory before it is called there.
void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (IsMainThread())
        ShutdownAllocators();
}

void MemoryManager::ShutdownAllocators()
{
    // Before the allocators go: the entry points' inline path stops reaching them.
    for (LabelEntry& entry : m_Labels)
        entry.defaultAllocator = nullptr;
    // Cleared before the destructors run, because the inline scratch path reaches the stack
    // allocators through this pointer without checking m_Active.
    m_TempAllocator = nullptr;
    m_Active.store(false, std::memory_order_release);
    // Reverse order of registration, so allocators go before those set up ahead of them.
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        m_Allocators[i]->~BaseAllocator();
        m_Allocators[i] = nullptr;
    }
    m_NumAllocators = 0;
    m_DebugAllocatorOnly = false;
    // Later requests are served by the bootstrap allocator. Custom slots are not touched: the
    // manager does not own what was added there.
    PointFixedLabelsAt(m_BootstrapAllocator);
    // PointFixedLabelsAt leaves substitutes alone, so the one set for label 1 at startup is
    // cleared here.
    m_Labels[kMemTempAllocId].substitute = 0;
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

void MemoryManager::ThreadTempAllocMaintenance()
{
    if (m_TempAllocator != nullptr)
        m_TempAllocator->FrameMaintenance(false);
}

// ---------------------------------------------------------------------------------------------
// Lookup

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    const int32_t id = label.identifier;
    if (id < 0)
        return nullptr;
    if (id < kMemLabelCount)
        return GetFixedLabelAllocator(id);
    // Label 160 reads slot 4. The lock covers only the read of the slot, so a custom allocator has
    // to outlive every call made through its label.
    const int32_t slot = id - kMemFirstCustomLabelId;
    if (slot >= kCustomSlotCount)
        return nullptr;
    uintptr_t word;
    {
        Mutex::AutoLock lock(m_CustomMutex);
        word = m_CustomSlots[slot];
    }
    // A word in the link range means the slot is free, so the label has no allocator.
    return word <= static_cast<uintptr_t>(kCustomSlotCount) ? nullptr : reinterpret_cast<BaseAllocator*>(word);
}

MemLabelId MemoryManager::GetSubstituteLabel(MemLabelId label) const
{
    if (label.identifier >= 0 && label.identifier < kMemLabelCount && m_Labels[label.identifier].substitute != 0)
        return MemLabelId{m_Labels[label.identifier].substitute};
    return label;
}

// Registered allocators come first, then the custom slots: after a normal start with nine
// registered, index 9 is custom slot 0. Null can mean an empty slot in the middle of the range, so
// callers should skip it rather than stop. The bootstrap allocator has no index.
BaseAllocator* MemoryManager::GetAllocatorByIndex(int index)
{
    if (index < 0)
        return nullptr;
    if (index < m_NumAllocators)
        return m_Allocators[index];
    const int slot = index - m_NumAllocators;
    if (slot >= kCustomSlotCount)
        return nullptr;
    Mutex::AutoLock lock(m_CustomMutex);
    const uintptr_t word = m_CustomSlots[slot];
    return word <= static_cast<uintptr_t>(kCustomSlotCount) ? nullptr : reinterpret_cast<BaseAllocator*>(word);
}

// Takes the first free slot: on a fresh manager the first call uses slot 0, moves the head to 1
// and returns label 156. A null allocator or a full table yields label -1. The pointer is only
// stored, so the caller keeps ownership.
MemLabelId MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    FAIL_IF_V(allocator == nullptr, MemLabelId{-1}, "AddCustomAllocator: no allocator given");
    Mutex::AutoLock lock(m_CustomMutex);
    const uintptr_t slot = m_CustomFreeHead;
    FAIL_IF_V(slot >= static_cast<uintptr_t>(kCustomSlotCount), MemLabelId{-1},
              "All %d custom memory labels are in use", kCustomSlotCount);
    // The link has to be read before the next line overwrites it with the pointer.
    m_CustomFreeHead = m_CustomSlots[slot];
    m_CustomSlots[slot] = reinterpret_cast<uintptr_t>(allocator);
    ++m_NumCustomAllocators;
    return MemLabelId{static_cast<int32_t>(kMemFirstCustomLabelId + slot)};
}

// Frees the slot without destroying the allocator. The slot becomes the head of the free list, so
// it is the next one handed out: after label 158 is removed, the next AddCustomAllocator returns
// 158 again, and old copies of the label then name the new allocator.
void MemoryManager::RemoveCustomAllocator(MemLabelId label)
{
    const int32_t slot = label.identifier - kMemFirstCustomLabelId;
    FAIL_IF(label.identifier < kMemFirstCustomLabelId || slot >= kCustomSlotCount,
            "RemoveCustomAllocator: label %d is not a custom label", label.identifier);
    Mutex::AutoLock lock(m_CustomMutex);
    // A free slot holds a link, so this also catches a label that is removed twice.
    FAIL_IF(m_CustomSlots[slot] <= static_cast<uintptr_t>(kCustomSlotCount),
            "RemoveCustomAllocator: custom label %d has no allocator", label.identifier);
    m_CustomSlots[slot] = m_CustomFreeHead;
    m_CustomFreeHead = static_cast<uintptr_t>(slot);
    --m_NumCustomAllocators;
}

// Finds the owner by asking allocators in turn, and takes the custom lock on the way. It is the
// slow path for blocks whose label does not settle who owns them. Null means that no allocator
// claims the pointer.
BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr)
{
    if (ptr == nullptr)
        return nullptr;
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsAssigned() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_BootstrapAllocator->Contains(ptr))
        return m_BootstrapAllocator;
    {
        Mutex::AutoLock lock(m_CustomMutex);
        for (uintptr_t word : m_CustomSlots)
        {
            if (word <= static_cast<uintptr_t>(kCustomSlotCount))
                continue;
            BaseAllocator* allocator = reinterpret_cast<BaseAllocator*>(word);
            if (allocator->Contains(ptr))
                return allocator;
        }
    }
    // The loop above passes over an allocator whose IsAssigned is false, so the scratch allocator
    // is asked here once more without that test.
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(ptr))
        return m_TempAllocator;
    return nullptr;
}

void MemoryManager::FreeWithoutLabel(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
    {
        owner->Deallocate(ptr);
        return;
    }
    // A block no allocator knows came from the system heap directly; once the manager is
    // shut down, the allocator it came from may be gone, so it is left alone.
    if (m_Active.load(std::memory_order_acquire))
        free(ptr);
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    // Runs at most twice: only label 1 loops, and it does so as label 2.
    for (;;)
    {
        // A request for zero bytes still gets a block of its own, so null is left to mean failure.
        if (size == 0)
            size = 1;
        alignment = RoundAlignment(alignment);
        if (ReportOverflow(size, alignment, options))
            return nullptr;

        if (!m_Active.load(std::memory_order_acquire))
        {
            // A null from the bootstrap allocator is returned as it is, without the out-of-memory
            // report.
            void* ptr = m_BootstrapAllocator->Allocate(size, alignment);
            // Counts temporary blocks handed out while the manager is inactive; Deallocate takes
            // one off under the same test.
            if (label.identifier <= kMemTempJobAsyncId)
                m_PreStartupTempAllocations.fetch_add(1, std::memory_order_relaxed);
            return ptr;
        }

        if (label.identifier == kMemTempAllocId)
        {
            TempAllocator* temp = m_TempAllocator;
            void* ptr = temp != nullptr ? temp->Allocate(size, alignment) : nullptr;
            if (ptr != nullptr)
                return ptr;
            // No stack allocator on this thread (or nothing left behind it): label 2 serves.
            label = kMemTempOverflow;
            continue;
        }

        BaseAllocator* allocator = GetAllocator(label);
        FAIL_IF_V(allocator == nullptr, nullptr, "Allocation with memory label %d, which has no allocator (%s:%d)",
                  label.identifier, file != nullptr ? file : "", line);
        void* ptr = allocator->Allocate(size, alignment);
        // With the may-fail option null goes straight back. OutOfMemoryError depends on this: its
        // own buffer request uses the option, so a failure there does not start another report.
        if (ptr != nullptr || (options & kAllocateOptionReturnNullIfOutOfMemory))
            return ptr;
        OutOfMemoryError(size, alignment, label, line, file);
        return nullptr;
    }
}

void* MemoryManager::ReallocateMoving(void* ptr, size_t size, size_t alignment, MemLabelId label, int options,
                                      const char* file, int line)
{
    // The block moves between allocators: only its owner knows how many bytes it holds.
    BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
    FAIL_IF_V(owner == nullptr, nullptr, "Reallocating a block that no allocator owns (label %d, %s:%d)",
              label.identifier, file != nullptr ? file : "", line);
    // The new block is obtained before the old one is given up, so when this fails the caller's
    // block is still intact.
    void* block = Allocate(size, alignment, label, options, file, line);
    if (block == nullptr)
        return nullptr;
    const size_t oldSize = owner->GetPtrSize(ptr);
    // Copies the smaller of the two sizes: growing from 100 to 400 bytes copies 100, shrinking
    // from 100 to 40 copies 40. The old size must be read before the old block is freed.
    memcpy(block, ptr, oldSize < size ? oldSize : size);
    owner->Deallocate(ptr);
    return block;
}

// Resizes in the label's allocator where possible and otherwise moves the block. As with C
// realloc, a null ptr allocates; a size of 0 frees and returns null. A size refused for overflow
// also returns null and leaves the block as it was.
void* MemoryManager::Reallocate(void* ptr, size_t size, size_t alignment, MemLabelId label, int options,
                                const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    alignment = RoundAlignment(alignment);
    if (ReportOverflow(size, alignment, options))
        return nullptr;

    if (!m_Active.load(std::memory_order_acquire))
        return m_BootstrapAllocator->Reallocate(ptr, size, alignment);

    if (label.identifier >= 0 && label.identifier <= kMemTempJobAsyncId)
    {
        // The label's own allocator gets the first try. A label-1 block that its stack cannot
        // resize ends up in label 2, and freeing it under label 1 still works, because Deallocate
        // turns to label 2 when the scratch allocator does not claim the block.
        BaseAllocator* allocator = label.identifier == kMemTempAllocId ? m_TempAllocator : GetAllocator(label);
        void* block = allocator != nullptr ? allocator->Reallocate(ptr, size, alignment) : nullptr;
        if (block != nullptr)
            return block;
        // Retry with "TempOverflow". Its allocator resizes only its own blocks; a stack or
        // frame block is moved into a new label-2 block instead.
        BaseAllocator* overflow = GetAllocator(kMemTempOverflow);
        if (overflow != nullptr && overflow->Contains(ptr))
        {
            block = overflow->Reallocate(ptr, size, alignment);
            if (block == nullptr && !(options & kAllocateOptionReturnNullIfOutOfMemory))
                OutOfMemoryError(size, alignment, kMemTempOverflow, line, file);
            return block;
        }
        return ReallocateMoving(ptr, size, alignment, kMemTempOverflow, options, file, line);
    }

    BaseAllocator* allocator = GetAllocator(label);
    // A block allocated under another label fails this test and is moved: one from Default resized
    // as Texture leaves the default allocator for the graphics one.
    if (allocator != nullptr && allocator->Contains(ptr))
    {
        void* block = allocator->Reallocate(ptr, size, alignment);
        if (block == nullptr && !(options & kAllocateOptionReturnNullIfOutOfMemory))
            OutOfMemoryError(size, alignment, label, line, file);
        return block;
    }
    return ReallocateMoving(ptr, size, alignment, label, options, file, line);
}

void MemoryManager::Deallocate(void* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    const int32_t id = label.identifier;
    if (!m_Active.load(std::memory_order_acquire))
    {
        // The same condition as in Allocate, so that the count balances for blocks allocated and
        // freed while the manager is inactive.
        if (id <= kMemTempJobAsyncId)
            m_PreStartupTempAllocations.fetch_sub(1, std::memory_order_relaxed);
        // While the manager is inactive the label's table entry need not name the allocator the
        // block came from, so the owner is looked up by pointer.
        FreeWithoutLabel(ptr);
        return;
    }
    if (id == kMemTempAllocId)
    {
        TempAllocator* temp = m_TempAllocator;
        if (temp != nullptr && temp->TryDeallocate(ptr))
            return;
        // Allocate turns label-1 requests into label-2 ones when the scratch allocator returns
        // null, so the free follows the same route. The call goes only one level deep.
        Deallocate(ptr, kMemTempOverflow);
        return;
    }
    BaseAllocator* allocator = GetAllocator(label);
    if (id >= kMemTempJobAllocId && id <= kMemTempJobAsyncId && allocator != nullptr)
    {
        // The frame allocators free by the block's own header, without an ownership test.
        allocator->Deallocate(ptr);
        return;
    }
    // A block freed under the wrong regular label is refused here and then found by the search,
    // which costs time but reaches its owner.
    if (allocator != nullptr && allocator->TryDeallocate(ptr))
        return;
    FreeWithoutLabel(ptr);
}

// ---------------------------------------------------------------------------------------------
// Reports

void MemoryManager::OutOfMemoryError(size_t size, size_t alignment, MemLabelId label, int line, const char* file)
{
    // Used when the larger buffer cannot be had, which is likely enough while memory is out. The
    // allocator table is then left out of the report.
    char stackBuffer[512];
    char* buffer = static_cast<char*>(Allocate(kOutOfMemoryBufferSize, 16, kMemTempAlloc,
                                               kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    const size_t capacity = buffer != nullptr ? kOutOfMemoryBufferSize : sizeof(stackBuffer);
    char* text = buffer != nullptr ? buffer : stackBuffer;

    const char* kShortMessage = "Could not allocate memory: System out of memory!\n";
    int length = snprintf(text, capacity,
                          "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %zu "
                          "alignment. MemoryLabel: %s\n"
                          "Allocation happened at: Line:%d in %s\n",
                          size, RoundAlignment(alignment), GetMemLabelName(label), line, file != nullptr ? file : "");
    // snprintf returns the length the full text needs, so a result of capacity or more means it
    // was cut, for instance by a long file path in the 512-byte buffer. The short message replaces
    // it.
    if (length < 0 || static_cast<size_t>(length) >= capacity)
    {
        ConsolePrintf("%s", kShortMessage);
        snprintf(text, capacity, "%s", kShortMessage);
    }
    else
    {
        size_t used = static_cast<size_t>(length);
        // The heading is 17 characters and snprintf adds a terminator, so more than 17 bytes must
        // be free.
        if (buffer != nullptr && capacity - used > 17)
        {
            used += static_cast<size_t>(snprintf(text + used, capacity - used, "Memory overview\n\n"));
            const int count = m_NumAllocators + m_NumCustomAllocators;
            for (int i = 0; i <= count; ++i)
            {
                BaseAllocator* allocator = GetAllocatorByIndex(i);
                if (allocator == nullptr)
                    continue;
                int written =
                    snprintf(text + used, capacity - used, "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                             allocator->GetName(), allocator->GetAllocatedMemorySize(),
                             allocator->GetPeakAllocatedMemorySize(), allocator->GetReservedMemorySize());
                // The line did not fit. Ending the text at used removes the partial line and keeps
                // the complete ones before it.
                if (written < 0 || static_cast<size_t>(written) >= capacity - used)
                {
                    text[used] = '\0';
                    break;
                }
                used += static_cast<size_t>(written);
            }
        }
        ConsolePrintf("%s", text);
    }
    DebugStringToFile(text, __FILE__, __LINE__, 0x8000 | kLogModeFatalError);
    // Freed last, since text points into this buffer until the log call is done.
    if (buffer != nullptr)
        Deallocate(buffer, kMemTempAlloc);
}

// ---------------------------------------------------------------------------------------------
// The process-wide manager and the entry points

// Defined beside the global operator new and delete (NewDelete.cpp); see there.
extern const int g_GlobalNewDeleteReplaced;

namespace
{
// Static storage for the manager, with its allocator arena directly behind it, so setting them up
// needs no heap.
alignas(64) unsigned char s_ManagerArena[sizeof(MemoryManager) + MemoryManager::kStaticArenaSize];
bool s_SimulationActive = true;
} // namespace

// Keeps the global operator new and delete in the link wherever the manager is: a reference
// from data, which costs the entry points nothing.
[[maybe_unused]] __attribute__((used)) const int* const s_KeepNewDelete = &g_GlobalNewDeleteReplaced;

// Built in place on first use. The static is a pointer, so no destructor runs for the manager at
// process exit and static destructors can still free memory through it.
MemoryManager& GetMemoryManager()
{
    static MemoryManager* const s_Manager =
        new (s_ManagerArena) MemoryManager(s_ManagerArena + sizeof(MemoryManager), MemoryManager::kStaticArenaSize);
    return *s_Manager;
}

void InitializeMemory()
{
    // Goes through ThreadInitialize rather than the manager's InitializeMemory, so that the
    // calling thread gets its stack allocator as well. The check keeps a repeated call from
    // logging the warning about a second one.
    MemoryManager& manager = GetMemoryManager();
    if (!manager.IsInitialized())
        manager.ThreadInitialize(MemoryManager::kMainThreadTempBlockSize);
}

bool IsSimulationActive()
{
    return s_SimulationActive;
}

void SetSimulationActive(bool active)
{
    s_SimulationActive = active;
}

namespace
{
// Scratch memory of a thread that has its stack allocator: label to the thread's allocator to
// the bump, inline in the entry points. A thread has one only while the manager is active.
inline void* TryTempAllocate(const MemoryManager& manager, size_t size, size_t alignment)
{
    if (TempAllocator* temp = manager.GetTempAllocator())
        if (StackAllocator* stack = temp->GetCurrentAllocator())
            return stack->TryAllocate(size != 0 ? size : 1, RoundAlignment(alignment));
    return nullptr;
}

// Freeing the newest scratch block of the calling thread: a pointer move.
inline bool TryTempFree(const MemoryManager& manager, void* ptr)
{
    if (TempAllocator* temp = manager.GetTempAllocator())
        if (StackAllocator* stack = temp->GetCurrentAllocator())
            return stack->TryFreeTop(ptr);
    return false;
}

// Everything beyond the common case leaves the entry points through these, so that the common
// case keeps a small frame.
__attribute__((noinline)) void* AllocateThroughManager(MemoryManager& manager, size_t size, size_t alignment,
                                                       MemLabelId label, int options, const char* file, int line)
{
    return manager.Allocate(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void FreeThroughManager(MemoryManager& manager, void* ptr, MemLabelId label)
{
    manager.Deallocate(ptr, label);
}

__attribute__((noinline)) void FreeUnowned(MemoryManager& manager, void* ptr)
{
    manager.FreeWithoutLabel(ptr);
}

__attribute__((noinline)) void* ReportOutOfMemory(MemoryManager& manager, size_t size, MemLabelId label, int options,
                                                  const char* file, int line)
{
    // Reports an alignment of 16 because only requests of up to that alignment reach this
    // function.
    if (!(options & kAllocateOptionReturnNullIfOutOfMemory))
        manager.OutOfMemoryError(size, 16, label, line, file);
    return nullptr;
}

// Requests of up to this size with the usual alignment cannot overflow: the manager's size and
// alignment checks have nothing to do for them.
constexpr size_t kPlainRequestLimit = size_t(1) << 40;

// The manager's Allocate, with the label to the thread's stack allocator to the bump inline for
// "TempAlloc", and the label table to the allocator inline for the other fixed labels.
__attribute__((always_inline)) inline void* Dispatch(size_t size, size_t alignment, MemLabelId label, int options,
                                                     const char* file, int line)
{
    MemoryManager& manager = GetMemoryManager();
    // Labels 0, negative ones and custom ones match neither branch below and go to the manager.
    const int32_t id = label.identifier;
    if (id == kMemTempAllocId)
    {
        if (void* ptr = TryTempAllocate(manager, size, alignment))
            return ptr;
    }
    else if (id > kMemTempAllocId && id < kMemLabelCount && size - 1 < kPlainRequestLimit && alignment <= 16)
    {
        // The label's default allocator, inline: a label has one only while the manager is active.
        if (DefaultAllocator* allocator = manager.GetFixedLabelDefaultAllocator(id))
        {
            // Sizes from 1 to 2^40 get this far: for 0, size - 1 wraps to SIZE_MAX and fails the
            // test, so the manager turns it into a one-byte request.
            if (void* ptr = allocator->AllocateInline(size, 16))
                return ptr;
            return ReportOutOfMemory(manager, size, label, options, file, line);
        }
        // Tested only after the default allocator, whose presence already implies an active
        // manager. While inactive, the manager has to serve the request so that temporary blocks
        // are counted.
        if (!manager.IsActive())
            return AllocateThroughManager(manager, size, alignment, label, options, file, line);
        if (BaseAllocator* allocator = manager.GetFixedLabelAllocator(id))
        {
            // Serves labels 2 to 8 and those with another kind of allocator, such as NewDelete,
            // and in debug mode every label that gets here.
            if (void* ptr = allocator->Allocate(size, 16))
                return ptr;
            return ReportOutOfMemory(manager, size, label, options, file, line);
        }
    }
    return AllocateThroughManager(manager, size, alignment, label, options, file, line);
}
} // namespace

// flatten asks the compiler to inline all calls made inside; the noinline helpers above stay
// separate, which keeps the slow paths out of this body.
__attribute__((flatten)) void* AllocateAligned(size_t size, size_t alignment, MemLabelId label, int options,
                                               const char* file, int line)
{
    return Dispatch(size, alignment, label, options, file, line);
}

__attribute__((flatten)) void* AllocateWithLabel(size_t size, MemLabelId label, size_t alignment, const char* file,
                                                 int line)
{
    return Dispatch(size, alignment, label, kAllocateOptionNone, file, line);
}

void* ReallocateAligned(void* ptr, size_t size, size_t alignment, MemLabelId label, int options, const char* file,
                        int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

// The manager's Deallocate, with the common cases inline as in Dispatch.
__attribute__((flatten)) void FreeWithLabel(void* ptr, MemLabelId label)
{
    MemoryManager& manager = GetMemoryManager();
    const int32_t id = label.identifier;
    if (id == kMemTempAllocId)
    {
        // When this fails, control falls through to the manager's Deallocate at the end, as it
        // does for null pointers and custom labels.
        if (TryTempFree(manager, ptr))
            return;
    }
    else if (id > kMemTempAllocId && id < kMemLabelCount && ptr != nullptr)
    {
        if (DefaultAllocator* allocator = manager.GetFixedLabelDefaultAllocator(id))
        {
            // A refusal means another allocator owns the block, so the owner is searched for by
            // pointer.
            if (!allocator->TryDeallocateInline(ptr))
                FreeUnowned(manager, ptr);
            return;
        }
        // Leaves the frees of an inactive manager to Deallocate, which also lowers its count of
        // temporary blocks.
        if (!manager.IsActive())
            return FreeThroughManager(manager, ptr, label);
        if (BaseAllocator* allocator = manager.GetFixedLabelAllocator(id))
        {
            // The frame allocators free by the block's own header, without an ownership test.
            if (id >= kMemTempJobAllocId && id <= kMemTempJobAsyncId)
                allocator->Deallocate(ptr);
            else if (!allocator->TryDeallocate(ptr))
                FreeUnowned(manager, ptr);
            return;
        }
    }
    FreeThroughManager(manager, ptr, label);
}

// For callers that must not let an exception out: one leaving this function would end the process
// through std::terminate.
void FreeWithLabelNoThrow(void* ptr, MemLabelId label) noexcept
{
    FreeWithLabel(ptr, label);
}
