#pragma once
// A pool of fixed records addressed by index: a free list threaded through each record's own
// next-index field, grown by doubling from 4 only when it is empty. Records move when the pool
// grows, so holders keep indices, never pointers.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

// Each record type says where its next index lives and how a fresh record starts.
template <typename T>
struct FreeListTraits;

template <typename T>
class FreeList
{
    static_assert(std::is_trivially_copyable<T>::value, "records move with memcpy when the pool grows");

public:
    explicit FreeList(int32_t maxCapacity = 0x7FFFFFFF) : m_MaxCapacity(maxCapacity) {}
    ~FreeList()
    {
        if (m_Records != nullptr)
            TEVRA_FREE(kMemAI, m_Records);
    }
    FreeList(const FreeList&) = delete;
    FreeList& operator=(const FreeList&) = delete;

    // Index of a record taken from the list, or -1 when the list cannot grow.
    int32_t Alloc()
    {
        if (m_FreeHead == -1 && !Grow())
            return -1;
        const int32_t index = m_FreeHead;
        int32_t& next = FreeListTraits<T>::Next(m_Records[index]);
        m_FreeHead = next;
        next = 0;
        return index;
    }
    void Release(int32_t index)
    {
        FreeListTraits<T>::Next(m_Records[index]) = m_FreeHead;
        m_FreeHead = index;
    }

    int32_t Capacity() const { return m_Capacity; }
    T& operator[](int32_t index) { return m_Records[index]; }
    const T& operator[](int32_t index) const { return m_Records[index]; }

private:
    bool Grow()
    {
        if (m_Capacity >= m_MaxCapacity)
            return false;
        int64_t wanted = m_Capacity == 0 ? 4 : int64_t(m_Capacity) * 2;
        if (wanted > m_MaxCapacity)
            wanted = m_MaxCapacity;
        void* grown = ReallocateAligned(m_Records, size_t(wanted) * sizeof(T), 16, kMemAI,
                                        kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        if (grown == nullptr)
            return false;
        m_Records = static_cast<T*>(grown);
        for (int32_t i = m_Capacity; i < int32_t(wanted); ++i)
        {
            std::memset(static_cast<void*>(&m_Records[i]), 0, sizeof(T));
            FreeListTraits<T>::Init(m_Records[i]);
            FreeListTraits<T>::Next(m_Records[i]) = i + 1 < int32_t(wanted) ? i + 1 : -1;
        }
        m_FreeHead = m_Capacity;
        m_Capacity = int32_t(wanted);
        return true;
    }

    int32_t m_FreeHead = -1;
    int32_t m_Capacity = 0;
    T* m_Records = nullptr;
    int32_t m_MaxCapacity;
};
