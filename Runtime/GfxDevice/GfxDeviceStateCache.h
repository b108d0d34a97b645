#pragma once
// Interned render state descriptions. Create*State of a device hands out one state object per
// distinct description (compared by its bytes) for the life of the device, so later code
// compares and hashes states by address. Lookups from several threads share a read lock;
// the copy is made under the write lock the first time a description is asked for.
//
//   const DeviceDepthState* depth = m_StateCaches->depth.Get(description);
#include <type_traits>
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/Serialize/GfxDoubleCache.h"

// Description: one of the Gfx*State descriptions; DeviceState: the device state record that
// starts with it (Device*State).
template <class Description, class DeviceState>
class GfxDeviceStateCache
{
    static_assert(std::is_trivially_copyable<Description>::value, "descriptions are plain bytes");
    static_assert(std::is_trivially_destructible<DeviceState>::value,
                  "interned records are freed without a destructor");

public:
    GfxDeviceStateCache() : m_Cache(kMemGfxDevice, true) {}
    ~GfxDeviceStateCache() { Clear(); }
    GfxDeviceStateCache(const GfxDeviceStateCache&) = delete;
    GfxDeviceStateCache& operator=(const GfxDeviceStateCache&) = delete;

    // The interned record of the description; the same pointer for every equal description
    // until Clear. Null only for a description whose bytes are one of the table's reserved keys.
    const DeviceState* Get(const Description& description)
    {
        return m_Cache.Get(description,
                           [](const Description& key)
                           {
                               DeviceState* state = TEVRA_NEW(DeviceState, kMemGfxDevice)();
                               memcpy(static_cast<void*>(&state->sourceState), &key, sizeof(Description));
                               return state;
                           });
    }

    // Frees every interned record and empties the table back to 32 buckets. Pointers handed
    // out before are dangling afterwards.
    void Clear()
    {
        m_Cache.Flush([](DeviceState*& state) { TEVRA_DELETE(state, kMemGfxDevice); });
    }

    size_t GetCount() const { return m_Cache.GetCount(); }

private:
    GfxDoubleCache<Description, DeviceState*, GfxGenericHash<Description>, MemCmpEqualTo<Description>,
                   GfxDoubleCacheConcurrencyPolicy::ReadWriteLocked>
        m_Cache;
};

// The four caches a device keeps, in this order (and destroyed in the reverse one).
struct GfxDeviceStateCaches
{
    GfxDeviceStateCache<GfxBlendState, DeviceBlendState> blend;
    GfxDeviceStateCache<GfxDepthState, DeviceDepthState> depth;
    GfxDeviceStateCache<GfxStencilState, DeviceStencilState> stencil;
    GfxDeviceStateCache<GfxRasterState, DeviceRasterState> raster;

    // Device destruction: every interned record of the four goes.
    void Clear()
    {
        blend.Clear();
        depth.Clear();
        stencil.Clear();
        raster.Clear();
    }
};
