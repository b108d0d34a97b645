#pragma once
// "ALLOC_TEMP_THREAD": stands for every thread's own temporary allocator in the memory
// manager. It finds the calling thread's allocator through a thread-local slot and forwards
// to it; a thread without one gets null, and the manager falls back to "TempOverflow".
#include <cstdint>
#include <pthread.h>
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Allocator/BaseAllocator.h"

class MemoryManager;

// The calling thread's allocator for the instance it last initialised with: one load on the
// fast path instead of a thread-specific lookup. Serials are never reused, so an entry of a
// destroyed instance never matches a later one at the same address.
struct TLSAllocatorCurrent
{
    uint64_t serial;
    BaseAllocator* allocator;
};
extern constinit thread_local TLSAllocatorCurrent t_TLSAllocatorCurrent;

template <class UnderlyingAllocator>
class TLSAllocator : public BaseAllocator
{
public:
    enum
    {
        kMaxThreads = 128
    };

    // `manager` owns the label-17 memory the per-thread allocators live in.
    TLSAllocator(const char* name, MemoryManager* manager);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    bool IsAssigned() const override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetAllocatorOverhead() const override;
    int GetNumberOfAllocations() const override;

    // Makes `allocator` (an UnderlyingAllocator in label-17 memory) the calling thread's.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Destroys and frees the calling thread's allocator.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    UnderlyingAllocator* GetCurrentAllocator() const
    {
        if (t_TLSAllocatorCurrent.serial == m_Serial)
            return static_cast<UnderlyingAllocator*>(t_TLSAllocatorCurrent.allocator);
        return GetCurrentAllocatorFromKey();
    }
    int GetRegisteredThreadCount() const;
    static int GetInstanceCount();

private:
    UnderlyingAllocator* GetCurrentAllocatorFromKey() const;
    void DestroyAllocator(UnderlyingAllocator* allocator);
    // A statistic summed over every registered thread's allocator.
    template <class R>
    R SumOverThreads(R (BaseAllocator::*statistic)() const) const;

    UnderlyingAllocator* m_Registry[kMaxThreads];
    pthread_key_t m_Key;
    bool m_HasKey;
    MemoryManager* m_Manager;
    // Tells this instance apart in the calling thread's one-entry cache of its slot.
    uint64_t m_Serial;
    mutable Mutex m_RegistryMutex;
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
