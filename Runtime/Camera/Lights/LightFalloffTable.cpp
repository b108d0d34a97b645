/*
 * Allocates, fills and frees the 16-entry falloff table. The table and the object that holds it
 * have separate lifetimes: dropping the last reference frees only the floats, while
 * DestroyLightFalloffTable frees both.
 */
#include "Runtime/Camera/Lights/LightFalloffTable.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Lights/LightFalloff.h"

TevraInputLightFalloffTable::TevraInputLightFalloffTable()
    : m_RefCount(0),
      m_Table(static_cast<float*>(TEVRA_MALLOC_ALIGNED(kMemGI, sizeof(float) * kEntryCount, 4)))
{
    for (int i = 0; i < kEntryCount; ++i)
        m_Table[i] = 0.0f;
}

void TevraInputLightFalloffTable::Release()
{
    if (m_Table != nullptr)
        TEVRA_FREE(kMemGI, m_Table);
    m_Table = nullptr;
}

// Does not free the floats, so Release must run before the object is deleted.
TevraInputLightFalloffTable::~TevraInputLightFalloffTable() = default;

void TevraInputLightFalloffTable::DropReference()
{
    // fetch_sub returns the count before the drop, hence the further minus 1: a drop from 1 gives
    // 0 and frees the floats.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0)
        Release();
}

TevraInputLightFalloffTable* CreateLightFalloffTable()
{
    return TEVRA_NEW(TevraInputLightFalloffTable, kMemGI)();
}

void DestroyLightFalloffTable(TevraInputLightFalloffTable* table)
{
    if (table == nullptr)
        return;
    table->Release();
    TEVRA_DELETE(table, kMemGI);
}

void FillLightFalloffTable(TevraInputLightFalloffTable& table,
                           const float sampleDistances[TevraInputLightFalloffTable::kSampledCount], float lastEntry)
{
    float* entries = table.GetTable();
    if (entries == nullptr)
        return;
    entries[0] = 0.0f;
    entries[1] = 0.0f;
    for (int i = 0; i < TevraInputLightFalloffTable::kSampledCount; ++i)
    {
        const float s = sampleDistances[i];
        // For example, a distance of 0.5 gives x = 0.25 and an entry of 1 / 7.25, about 0.138.
        entries[2 + i] = LightFalloff(s * s);
    }
    entries[TevraInputLightFalloffTable::kEntryCount - 1] = lastEntry;
}
