/*
 * Hands out integer handles from a free list or, when that has none ready, from a counter that
 * grows the capacity by doubling. Allocate and Free each update the live bit and count first, then
 * walk the registered bit sets and data arrays so that these match the handle's new state. Growth
 * resizes those same arrays through the caller's own pointers, so an address read from a
 * registered variable may go stale at the next Allocate.
 */
#include "Runtime/Allocator/HandleManager.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

// Rounds up to whole 32-bit words: 0 gives 0, 1 to 32 give 1, 33 gives 2.
static int WordCount(int capacity)
{
    return (capacity + 31) / 32;
}

HandleManager::HandleManager(int reuseDelay)
    : m_Capacity(0),
      m_NextHandle(0),
      m_ReuseDelay(reuseDelay < 0 ? 0 : reuseDelay),
      m_ReadPosition(0),
      m_FreeHandles(kMemDynamicArray),
      m_BitSets(kMemDynamicArray),
      m_DataArrays(kMemDynamicArray),
      m_Live(kMemDynamicArray),
      m_LiveCount(0)
{
}

HandleManager::~HandleManager()
{
    for (const BitSet& set : m_BitSets)
    {
        if (*set.bits != nullptr)
            FreeWithLabel(*set.bits, kMemDefault);
        *set.bits = nullptr;
    }
    for (const DataArray& data : m_DataArrays)
    {
        if (*data.array != nullptr)
            FreeWithLabel(*data.array, kMemDefault);
        *data.array = nullptr;
    }
}

bool HandleManager::IsLive(int handle) const
{
    // The range tests come first because they keep the index inside m_Live; after Reset they also
    // turn down every older handle.
    return handle >= 0 && handle < m_NextHandle && (m_Live[handle / 32] & (1u << (handle & 31))) != 0;
}

int HandleManager::Allocate()
{
    int handle;
    const int freeCount = static_cast<int>(m_FreeHandles.size());
    // Entries before m_ReadPosition are already reused, so this asks whether more than
    // m_ReuseDelay are still waiting. With delay 2 and list 5, 7, 9, handle 5 is taken; the next
    // call finds 2 + 1 < 3 false and issues a new handle.
    if (m_ReuseDelay + m_ReadPosition < freeCount)
    {
        if (m_ReuseDelay > 0)
        {
            handle = m_FreeHandles[m_ReadPosition++];
            const int remaining = freeCount - m_ReadPosition;
            // Compacts only once the consumed part is at least as long as the rest, so a move
            // never copies more entries than were read since the last one. With delay 2, position
            // 2 and four entries, the last two move to the front.
            if (m_ReadPosition >= std::max(m_ReuseDelay, remaining))
            {
                memmove(m_FreeHandles.data(), m_FreeHandles.data() + m_ReadPosition, sizeof(int) * remaining);
                m_FreeHandles.resize_uninitialized(remaining);
                m_ReadPosition = 0;
            }
        }
        else
        {
            // Without a delay the list is a plain stack and m_ReadPosition stays 0.
            handle = m_FreeHandles.back();
            m_FreeHandles.pop_back();
        }
    }
    else
    {
        // Growing comes before the counter moves, so a refused growth leaves the manager's state
        // unchanged.
        if (m_NextHandle == m_Capacity && !Grow())
            return kInvalidHandle;
        handle = m_NextHandle++;
    }

    m_Live[handle / 32] |= 1u << (handle & 31);
    m_LiveCount++;
    for (const BitSet& set : m_BitSets)
        SetHandleBit(set, handle, *set.enabled);
    for (const DataArray& data : m_DataArrays)
        if (data.newValue != nullptr)
            memcpy(static_cast<char*>(*data.array) + static_cast<size_t>(handle) * data.elementSize, data.newValue,
                   data.elementSize);
    return handle;
}

// The count changes only when the bit really flips, so setting a set bit or clearing a clear one
// keeps it exact.
void HandleManager::SetHandleBit(const BitSet& set, int handle, bool value)
{
    uint32_t& word = (*set.bits)[handle / 32];
    const uint32_t bit = 1u << (handle & 31);
    if (value)
    {
        if ((word & bit) == 0)
            (*set.setCount)++;
        word |= bit;
    }
    else
    {
        if ((word & bit) != 0)
            (*set.setCount)--;
        word &= ~bit;
    }
}

void HandleManager::Free(int handle)
{
    FAIL_IF(handle < 0 || handle >= m_NextHandle, "HandleManager::Free called with handle %d that was never issued",
            handle);
    // Must run before the live bit is cleared below, since that bit is what tells a second free
    // from the first.
    FAIL_IF(!IsLive(handle), "HandleManager::Free called twice for handle %d", handle);

    m_Live[handle / 32] &= ~(1u << (handle & 31));
    m_LiveCount--;
    for (const BitSet& set : m_BitSets)
        SetHandleBit(set, handle, false);
    for (const DataArray& data : m_DataArrays)
        if (data.freedValue != nullptr)
            memcpy(static_cast<char*>(*data.array) + static_cast<size_t>(handle) * data.elementSize, data.freedValue,
                   data.elementSize);
    m_FreeHandles.push_back(handle);
}

// Data array elements are not touched: they keep their old contents until their handle is issued
// again.
void HandleManager::Reset()
{
    m_FreeHandles.clear();
    m_ReadPosition = 0;
    m_NextHandle = 0;
    m_LiveCount = 0;
    std::fill(m_Live.begin(), m_Live.end(), 0u);
    for (const BitSet& set : m_BitSets)
    {
        if (*set.bits != nullptr)
            memset(*set.bits, 0, sizeof(uint32_t) * WordCount(m_Capacity));
        *set.setCount = 0;
    }
}

bool HandleManager::Grow()
{
    // Doubling runs 1, 2, 4 and so on up to 2^30; the next step would overflow int and is refused
    // here.
    FAIL_IF_V(m_Capacity > INT_MAX / 2, false, "HandleManager cannot issue more than %d handles", m_Capacity);
    const int oldCapacity = m_Capacity;
    m_Capacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
    m_Live.resize_initialized(WordCount(m_Capacity), true);
    for (const BitSet& set : m_BitSets)
        ResizeBitSet(set, oldCapacity);
    for (const DataArray& data : m_DataArrays)
        ResizeDataArray(data);
    return true;
}

void HandleManager::ResizeBitSet(const BitSet& set, int oldCapacity)
{
    // A set without storage yet counts as zero old words, so all its words get cleared below.
    const int oldWords = *set.bits != nullptr ? WordCount(oldCapacity) : 0;
    const int newWords = WordCount(m_Capacity);
    // Capacities 1 to 32 share one word, so most early doublings end here.
    if (oldWords == newWords)
        return;
    void* bits = ReallocateAligned(*set.bits, sizeof(uint32_t) * newWords, 16, kMemDefault, kAllocateOptionNone,
                                   __FILE__, __LINE__);
    // Added words must start at zero because SetHandleBit reads the old bit to decide whether to
    // count.
    memset(static_cast<uint32_t*>(bits) + oldWords, 0, sizeof(uint32_t) * (newWords - oldWords));
    *set.bits = static_cast<uint32_t*>(bits);
}

void HandleManager::ResizeDataArray(const DataArray& data)
{
    // With no capacity yet the array stays null until the first Grow.
    if (m_Capacity == 0)
        return;
    *data.array = ReallocateAligned(*data.array, static_cast<size_t>(m_Capacity) * data.elementSize, 16, kMemDefault,
                                    kAllocateOptionNone, __FILE__, __LINE__);
}

void HandleManager::AddBitSet(uint32_t** bits, int* setCount, const bool* enabled)
{
    FAIL_IF(bits == nullptr || setCount == nullptr || enabled == nullptr,
            "HandleManager::AddBitSet needs bits, a count and an enabled flag");
    *bits = nullptr;
    *setCount = 0;
    const BitSet set = {bits, setCount, enabled};
    if (m_Capacity > 0)
    {
        // Passing 0 as the old capacity fits a set that has no words yet.
        ResizeBitSet(set, 0);
        // Handles issued before the set existed take its current default.
        for (int handle = 0; handle < m_NextHandle; ++handle)
            if (IsLive(handle))
                SetHandleBit(set, handle, *enabled);
    }
    m_BitSets.push_back(set);
}

void HandleManager::AddDataArray(int elementSize, void** array, const void* newValue, const void* freedValue)
{
    FAIL_IF(array == nullptr || elementSize <= 0,
            "HandleManager::AddDataArray needs an array and a positive element size");
    FAIL_IF(m_Capacity > 0 && static_cast<size_t>(m_Capacity) > SIZE_MAX / static_cast<size_t>(elementSize),
            "HandleManager data array is too large");
    *array = nullptr;
    // Only the pointers are stored, and Allocate and Free read through them each time, so both
    // values must stay valid as long as the manager is in use.
    const DataArray data = {elementSize, array, newValue, freedValue};
    ResizeDataArray(data);
    if (newValue != nullptr)
        for (int handle = 0; handle < m_NextHandle; ++handle)
            if (IsLive(handle))
                memcpy(static_cast<char*>(*array) + static_cast<size_t>(handle) * elementSize, newValue, elementSize);
    m_DataArrays.push_back(data);
}
