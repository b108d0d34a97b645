#pragma once
// The lightmap settings' snapshot that rendering reads: the lightmaps mode, the texture tables of
// the baked and real-time lightmaps and the GI switches, in a reference-counted record. The
// settings copy the record before any change while another holder shares it, so a holder's
// snapshot never changes under it.
//
//   SharedLightmapSettingsData* data = settings->AcquireSharedData();   // a render job's hold
//   const LightmapTextureEntry& entry = data->GetBakedEntry(node.lightmapIndex);
//   data->Release();
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/GISettings.h"
#include "Runtime/Graphics/LightmapSettings/LightmapTextureEntry.h"

class SharedLightmapSettingsData
{
public:
    explicit SharedLightmapSettingsData(MemLabelId label = kMemDefault);
    // A deep copy with a reference count of 1.
    SharedLightmapSettingsData(const SharedLightmapSettingsData& other);
    SharedLightmapSettingsData& operator=(const SharedLightmapSettingsData&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys and frees the record with the last reference.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Entries past the table read as the default entry (no textures).
    const LightmapTextureEntry& GetBakedEntry(uint32_t index) const;
    const LightmapTextureEntry& GetRealtimeEntry(uint32_t index) const;

    MemLabelId m_Label;
    // 2 marks data converted from the oldest stored forms; every transfer turns it into 1.
    int32_t m_ModeWord = 1;
    // 0 "Non-Directional", 1 "Directional".
    int32_t m_LightmapsMode = 1;
    bool m_HasShadowMasks = false;
    dynamic_array<LightmapTextureEntry> m_Baked{kMemGI};
    dynamic_array<LightmapTextureEntry> m_Realtime{kMemGI};
    GISettings m_GISettings;

private:
    ~SharedLightmapSettingsData() = default;
    std::atomic<int32_t> m_RefCount{1};
};

// Records are made with this and freed by Release.
SharedLightmapSettingsData* NewSharedLightmapSettingsData(MemLabelId label);
SharedLightmapSettingsData* CopySharedLightmapSettingsData(const SharedLightmapSettingsData& other);
