#pragma once
// The Metal device's depth-stencil states, one MTLDepthStencilState per key for the life of the
// device: lookups take no lock (one atomic load and a probe), the first request of a key builds
// the state from the key's settings under the cache's writer lock.
#include "Runtime/GfxDevice/metal/DepthStencilStateMetal.h"

class MTLDepthStencilState;
class MTLDevice;

class DepthStencilStateCacheMetal
{
public:
    DepthStencilStateCacheMetal();
    ~DepthStencilStateCacheMetal();
    DepthStencilStateCacheMetal(const DepthStencilStateCacheMetal&) = delete;
    DepthStencilStateCacheMetal& operator=(const DepthStencilStateCacheMetal&) = delete;

    // The state of the key (not retained for the caller); null when the device makes none.
    MTLDepthStencilState* Get(MTLDevice* device, const DepthStencilKeyMetal& key);
    // Releases every state (device destruction).
    void Clear();
    size_t GetCount() const { return m_Cache.GetCount(); }

private:
    GfxDoubleCache<DepthStencilKeyMetal, MTLDepthStencilState*, GfxGenericHash<DepthStencilKeyMetal>,
                   MemCmpEqualTo<DepthStencilKeyMetal>, GfxDoubleCacheConcurrencyPolicy::LocklessGet,
                   DepthStencilKeyMetalEmptyDeleted>
        m_Cache;
};
