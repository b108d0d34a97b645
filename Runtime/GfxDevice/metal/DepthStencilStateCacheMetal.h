#pragma once
// The Metal device's depth-stencil states: one MTLDepthStencilState per DepthStencilKeyMetal,
// made on the first draw that needs the combination and looked up without a lock afterwards.
// The cache holds a reference to every state until it is destroyed.
//
//   MTLDepthStencilState* state = m_DepthStencilStates.GetDepthStencilState(key); // autoreleased
#include "Runtime/GfxDevice/metal/DepthStencilStateMetal.h"
#include "Runtime/GfxDevice/metal/MetalStrongRef.h"
#include "Runtime/Serialize/GfxDoubleCache.h"

class MTLDepthStencilState;
class MTLDevice;

// A new depth-stencil state for the key (autoreleased), labelled "DepthState"; null when the
// system lacks the descriptor classes or the device makes none.
MTLDepthStencilState* CreateDepthStencilState(MTLDevice* device, const DepthStencilKeyMetal& key);

class DepthStencilStateCacheMetal
{
public:
    typedef GfxDoubleCache<DepthStencilKeyMetal, MetalStrongRef<MTLDepthStencilState>,
                           GfxGenericHash<DepthStencilKeyMetal>, MemCmpEqualTo<DepthStencilKeyMetal>,
                           GfxDoubleCacheConcurrencyPolicy::LocklessGet, DepthStencilKeyMetalEmptyDeleted>
        Cache;

    // Retains the device the states are made on.
    explicit DepthStencilStateCacheMetal(MTLDevice* device);
    ~DepthStencilStateCacheMetal();
    DepthStencilStateCacheMetal(const DepthStencilStateCacheMetal&) = delete;
    DepthStencilStateCacheMetal& operator=(const DepthStencilStateCacheMetal&) = delete;

    // The key's state, retained and autoreleased for the caller. Any thread. A null state is
    // remembered like any other: it is not made again.
    MTLDepthStencilState* GetDepthStencilState(const DepthStencilKeyMetal& key);

    size_t GetCount() const { return m_Cache.GetCount(); }
    size_t GetBucketCount() const { return m_Cache.GetBucketCount(); }

private:
    MTLDevice* m_Device = nullptr;
    Cache m_Cache;
};
