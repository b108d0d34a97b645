#pragma once
// Guard-page allocator ("ALLOC_DEBUG"): every block gets its own mapping, placed so that its
// last byte ends just before a guard page, and the mapping is removed on free. Overruns past
// the end fault at once and freed addresses are never handed out again.
#include <atomic>
#include <cstdint>
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Allocator/BaseAllocator.h"

class DebugAllocator : public BaseAllocator
{
public:
    // Guard page modes: 0 left writable, 1 read-only, 2 no access (memory discarded).
    enum GuardMode
    {
        kGuardWritable = 0,
        kGuardReadOnly = 1,
        kGuardNoAccess = 2
    };

    explicit DebugAllocator(const char* name, int guardMode = kGuardNoAccess);
    ~DebugAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

    int GetGuardMode() const { return m_GuardMode; }
    size_t GetPageSize() const { return m_PageSize; }

    static const uint32_t kMagic = 0x0D09F00D;

private:
    void* ReserveRegion(size_t size);

    size_t m_PageSize;
    size_t m_Granularity;
    int m_GuardMode;
    Mutex m_Mutex;
    std::atomic<uintptr_t> m_NextAddressHint;
};
