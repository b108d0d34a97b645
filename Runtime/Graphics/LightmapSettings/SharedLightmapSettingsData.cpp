/*
 * Implements the life cycle of the reference-counted lightmap record: the factory functions make
 * it with one reference, lookups are bounds-checked, and the holder that releases last destroys
 * it.
 */
#include "Runtime/Graphics/LightmapSettings/SharedLightmapSettingsData.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Has static storage, so the lookups can return a reference to it for an index past the table.
const LightmapTextureEntry kSharedLightmapDefaultEntry;
}

SharedLightmapSettingsData::SharedLightmapSettingsData(MemLabelId label) : m_Label(label)
{
    m_GISettings.Reset();
}

// The reference count is left out on purpose: the copy starts at 1 from its initialiser, however
// many holders the source has.
SharedLightmapSettingsData::SharedLightmapSettingsData(const SharedLightmapSettingsData& other)
    : m_Label(other.m_Label),
      m_ModeWord(other.m_ModeWord),
      m_LightmapsMode(other.m_LightmapsMode),
      m_HasShadowMasks(other.m_HasShadowMasks),
      m_GISettings(other.m_GISettings)
{
    m_Baked.assign(other.m_Baked.begin(), other.m_Baked.end());
    m_Realtime.assign(other.m_Realtime.begin(), other.m_Realtime.end());
}

void SharedLightmapSettingsData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last holder.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The label is saved first because the free needs it after the destructor has ended the
        // member's life.
        const MemLabelId label = m_Label;
        this->~SharedLightmapSettingsData();
        TEVRA_FREE(label, this);
    }
}

const LightmapTextureEntry& SharedLightmapSettingsData::GetBakedEntry(uint32_t index) const
{
    return index < m_Baked.size() ? m_Baked[index] : kSharedLightmapDefaultEntry;
}

const LightmapTextureEntry& SharedLightmapSettingsData::GetRealtimeEntry(uint32_t index) const
{
    return index < m_Realtime.size() ? m_Realtime[index] : kSharedLightmapDefaultEntry;
}

SharedLightmapSettingsData* NewSharedLightmapSettingsData(MemLabelId label)
{
    return TEVRA_NEW(SharedLightmapSettingsData, label)(label);
}

SharedLightmapSettingsData* CopySharedLightmapSettingsData(const SharedLightmapSettingsData& other)
{
    return TEVRA_NEW(SharedLightmapSettingsData, other.m_Label)(other);
}
