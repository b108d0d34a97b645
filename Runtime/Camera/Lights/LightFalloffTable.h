#pragma once
// The light falloff table handed to the real-time GI kit: 16 floats sampled from LightFalloff, in
// a reference-counted object the kit may keep. The GI integration creates it on first use, fills
// it and holds one reference.
//
//   TevraInputLightFalloffTable* table = CreateLightFalloffTable();    // count 0
//   table->AddRef();
//   FillLightFalloffTable(*table, sampleDistances, kitDefault);
//   table->DropReference();                                           // releases at 0
//
// The count changes atomically; fill and read on one thread at a time.
#include <atomic>
#include <cstdint>

class TevraInputLightFalloffTable
{
public:
    static constexpr int kEntryCount = 16;
    // Entries 2 to 14 are sampled at these normalised distances.
    static constexpr int kSampledCount = 13;

    TevraInputLightFalloffTable();
    // Frees the table (label "GI") and clears the pointer.
    virtual void Release();
    virtual ~TevraInputLightFalloffTable();

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Releases the table when the count falls to 0 or below; the object itself stays.
    void DropReference();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    float* GetTable() const { return m_Table; }

private:
    std::atomic<int32_t> m_RefCount;
    float* m_Table;
};

TevraInputLightFalloffTable* CreateLightFalloffTable();
void DestroyLightFalloffTable(TevraInputLightFalloffTable* table);
// Entries 0 and 1 are 0, entries 2 to 14 LightFalloff(s²) for the given distances, entry 15 the
// kit's default value.
void FillLightFalloffTable(TevraInputLightFalloffTable& table,
                           const float sampleDistances[TevraInputLightFalloffTable::kSampledCount], float lastEntry);
