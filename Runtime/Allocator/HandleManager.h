#pragma once
// Issues small integer handles, optionally holding freed handles back for a number of further
// frees before they are reused, and keeps per-handle bit sets and data arrays in step with the
// handles: registered arrays are grown with the handle capacity, a new handle's bit and
// element are set to the registered "new" values and a freed handle's to the "freed" values.
//
//   uint32_t* visibleBits = nullptr; int visibleCount = 0; bool visibleByDefault = true;
//   handles.AddBitSet(&visibleBits, &visibleCount, &visibleByDefault);
//
// The manager allocates the registered arrays and frees them when it is destroyed (storing
// null back), so the registered variables must outlive it.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class HandleManager
{
public:
    enum
    {
        kInvalidHandle = -1
    };

    explicit HandleManager(int reuseDelay = 0);
    ~HandleManager();
    HandleManager(const HandleManager&) = delete;
    HandleManager& operator=(const HandleManager&) = delete;

    // A free handle: the oldest held-back one once more than the reuse delay are waiting (the
    // most recently freed one with delay 0), else a never-used one. kInvalidHandle when the
    // handle range is exhausted.
    int Allocate();
    // Frees a live handle. Handles that are not live (never issued, or freed already) are
    // refused with an error and never enter the free list twice.
    void Free(int handle);
    // Forgets every handle: the free list empties and handles start from 0 again. Capacity and
    // arrays stay; every registered bit is cleared and every count set to 0.
    void Reset();

    bool IsLive(int handle) const;
    int GetCapacity() const { return m_Capacity; }
    int GetLiveCount() const { return m_LiveCount; }
    int GetReuseDelay() const { return m_ReuseDelay; }

    // Registers a bit set: *bits points at ceil(capacity / 32) words kept by the manager,
    // *setCount counts the set bits, and a new handle's bit is set while *enabled is true.
    void AddBitSet(uint32_t** bits, int* setCount, const bool* enabled);
    // Registers a data array: *array points at capacity elements of elementSize bytes kept by
    // the manager; new handles receive a copy of newValue, freed ones of freedValue (either
    // may be null to leave the element alone).
    void AddDataArray(int elementSize, void** array, const void* newValue, const void* freedValue);

private:
    struct BitSet
    {
        uint32_t** bits;
        int* setCount;
        const bool* enabled;
    };

    struct DataArray
    {
        int elementSize;
        void** array;
        const void* newValue;
        const void* freedValue;
    };

    bool Grow();
    void ResizeBitSet(const BitSet& set, int oldCapacity);
    void ResizeDataArray(const DataArray& data);
    // Sets or clears one handle's bit, keeping the set's count.
    void SetHandleBit(const BitSet& set, int handle, bool value);

    int m_Capacity;
    int m_NextHandle;
    int m_ReuseDelay;
    int m_ReadPosition;
    dynamic_array<int> m_FreeHandles;
    dynamic_array<BitSet> m_BitSets;
    dynamic_array<DataArray> m_DataArrays;

    // One bit per handle that is live, so that repeated frees are refused.
    dynamic_array<uint32_t> m_Live;
    int m_LiveCount;
};
