/*
 * Gives each thread its own allocator and forwards the calling thread's requests to it.
 * ThreadInitialize records the allocator in a pthread slot, a one-entry thread-local cache and a
 * shared registry; requests use the first two without a lock, while statistics walk the registry
 * under its mutex. ThreadCleanup undoes these records and destroys the allocator, so it must run
 * on the owning thread. The destructor destroys whatever is still registered, so by then no thread
 * may be using its allocator.
 */
#include "Runtime/Allocator/TLSAllocator.h"
#include <atomic>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Logging/LogAssert.h"

static std::atomic<int> s_TLSAllocatorInstances{0};
// The constructor adds 1 to the fetched value, so the first instance gets serial 1 and the 0 in an
// empty cache entry matches no instance.
static std::atomic<uint64_t> s_TLSAllocatorSerial{0};

constinit thread_local TLSAllocatorCurrent t_TLSAllocatorCurrent{0, nullptr};

template <class U>
TLSAllocator<U>::TLSAllocator(const char* name, MemoryManager* manager)
    : BaseAllocator(name, true),
      m_Registry(),
      m_HasKey(false),
      m_Manager(manager),
      m_Serial(s_TLSAllocatorSerial.fetch_add(1) + 1)
{
    // Each instance has its own slot, so private managers (tests) do not disturb the
    // process-wide one; still, the engine expects exactly one.
    if (s_TLSAllocatorInstances.fetch_add(1) != 0)
        TEVRA_LOG_ERROR("Only one instance of the TLS allocator is allowed because of TLS implementation");
    // No key destructor is given, so a registered allocator whose thread exits without
    // ThreadCleanup stays until the instance is destroyed.
    m_HasKey = pthread_key_create(&m_Key, nullptr) == 0;
    if (!m_HasKey)
        TEVRA_LOG_ERROR("%s: no thread-local storage key left; temporary memory will use its overflow label",
                        GetName());
}

template <class U>
TLSAllocator<U>::~TLSAllocator()
{
    {
        Mutex::AutoLock lock(m_RegistryMutex);
        for (U*& allocator : m_Registry)
        {
            if (allocator != nullptr)
                DestroyAllocator(allocator);
            allocator = nullptr;
        }
    }
    if (m_HasKey)
        pthread_key_delete(m_Key);
    s_TLSAllocatorInstances.fetch_sub(1);
}

template <class U>
int TLSAllocator<U>::GetInstanceCount()
{
    return s_TLSAllocatorInstances.load();
}

template <class U>
U* TLSAllocator<U>::GetCurrentAllocatorFromKey() const
{
    // Needed when the cache holds another instance's entry: a thread initialised with two
    // instances finds the first one's allocator only through the key.
    return m_HasKey ? static_cast<U*>(pthread_getspecific(m_Key)) : nullptr;
}

template <class U>
void* TLSAllocator<U>::Allocate(size_t size, size_t alignment)
{
    U* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
}

template <class U>
void* TLSAllocator<U>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    U* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Reallocate(ptr, size, alignment) : nullptr;
}

template <class U>
void TLSAllocator<U>::Deallocate(void* ptr)
{
    if (U* allocator = GetCurrentAllocator())
        allocator->Deallocate(ptr);
}

template <class U>
bool TLSAllocator<U>::TryDeallocate(void* ptr)
{
    U* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->TryDeallocate(ptr);
}

template <class U>
bool TLSAllocator<U>::Contains(const void* ptr) const
{
    U* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->Contains(ptr);
}

template <class U>
size_t TLSAllocator<U>::GetPtrSize(const void* ptr) const
{
    U* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->GetPtrSize(ptr) : 0;
}

template <class U>
bool TLSAllocator<U>::IsAssigned() const
{
    return GetCurrentAllocator() != nullptr;
}

template <class U>
template <class R>
R TLSAllocator<U>::SumOverThreads(R (BaseAllocator::*statistic)() const) const
{
    // ThreadCleanup destroys under this same mutex, so a registered allocator cannot disappear
    // during the walk. Owners may keep allocating meanwhile, so the total need not match a single
    // moment.
    Mutex::AutoLock lock(m_RegistryMutex);
    R total = 0;
    for (U* allocator : m_Registry)
        if (allocator != nullptr)
            total += (allocator->*statistic)();
    return total;
}

template <class U>
size_t TLSAllocator<U>::GetAllocatedMemorySize() const
{
    return SumOverThreads(&BaseAllocator::GetAllocatedMemorySize);
}

template <class U>
size_t TLSAllocator<U>::GetReservedMemorySize() const
{
    return SumOverThreads(&BaseAllocator::GetReservedMemorySize);
}

template <class U>
size_t TLSAllocator<U>::GetAllocatorOverhead() const
{
    return SumOverThreads(&BaseAllocator::GetAllocatorOverhead);
}

template <class U>
int TLSAllocator<U>::GetNumberOfAllocations() const
{
    return SumOverThreads(&BaseAllocator::GetNumberOfAllocations);
}

template <class U>
int TLSAllocator<U>::GetRegisteredThreadCount() const
{
    Mutex::AutoLock lock(m_RegistryMutex);
    int count = 0;
    for (U* allocator : m_Registry)
        count += allocator != nullptr;
    return count;
}

template <class U>
void TLSAllocator<U>::ThreadInitialize(BaseAllocator* allocator)
{
    // This call takes ownership either way. Without a key the allocator is destroyed at once and
    // the thread stays unassigned, so the caller must not use it afterwards.
    if (!m_HasKey)
    {
        DestroyAllocator(static_cast<U*>(allocator));
        return;
    }
    pthread_setspecific(m_Key, allocator);
    t_TLSAllocatorCurrent = TLSAllocatorCurrent{m_Serial, allocator};
    Mutex::AutoLock lock(m_RegistryMutex);
    for (U*& slot : m_Registry)
        if (slot == nullptr)
        {
            slot = static_cast<U*>(allocator);
            return;
        }
    // A full registry only leaves the allocator out of the statistics; it still serves its thread.
}

template <class U>
void TLSAllocator<U>::ThreadCleanup()
{
    U* allocator = GetCurrentAllocator();
    if (allocator == nullptr)
        return;
    pthread_setspecific(m_Key, nullptr);
    // Another instance's entry has to survive, but ours would keep returning the destroyed
    // allocator.
    if (t_TLSAllocatorCurrent.serial == m_Serial)
        t_TLSAllocatorCurrent = TLSAllocatorCurrent{0, nullptr};
    Mutex::AutoLock lock(m_RegistryMutex);
    for (U*& slot : m_Registry)
        if (slot == allocator)
            slot = nullptr;
    DestroyAllocator(allocator);
}

template <class U>
void TLSAllocator<U>::DestroyAllocator(U* allocator)
{
    // The object lives in memory obtained from the manager, so its destructor is called explicitly
    // and the memory is then handed back there; delete would not return it to the manager.
    allocator->~U();
    m_Manager->Deallocate(allocator, kMemManager);
}

template <class U>
void TLSAllocator<U>::FrameMaintenance(bool cleanup)
{
    if (U* allocator = GetCurrentAllocator())
        allocator->FrameMaintenance(cleanup);
}

// The header declares this instantiation extern, so the member definitions are emitted here;
// another underlying type needs its own line.
template class TLSAllocator<StackAllocator>;
