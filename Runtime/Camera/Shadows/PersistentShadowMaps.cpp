/*
 * Wraps a map from light instance ID to shadow map data, where the first map stored for a light
 * stays until the store is cleared. The entries hold plain texture pointers, so dropping an entry
 * does not release its texture.
 */
#include "Runtime/Camera/Shadows/PersistentShadowMaps.h"
#include <map>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"

class PersistentShadowMaps
{
public:
    std::map<int32_t, PersistentShadowMapData, std::less<int32_t>,
             stl_allocator<std::pair<const int32_t, PersistentShadowMapData>, kMemRendererId>>
        entries;
};

PersistentShadowMaps* CreatePersistentShadowMaps()
{
    return TEVRA_NEW(PersistentShadowMaps, kMemRenderer)();
}

void DestroyPersistentShadowMaps(PersistentShadowMaps* store)
{
    if (store != nullptr)
        TEVRA_DELETE(store, kMemRenderer);
}

void ClearPersistentShadowMaps(PersistentShadowMaps& store)
{
    for (auto& entry : store.entries)
    {
        // Textures go back before the map is emptied, since the entries hold the pointers needed
        // to release them.
        ReleaseShadowMap(entry.second.shadowMap);
    }
    store.entries.clear();
}

const PersistentShadowMapData* FindPersistentShadowMap(const PersistentShadowMaps& store, int32_t lightInstanceID)
{
    const auto it = store.entries.find(lightInstanceID);
    // Map nodes do not move, so the pointer survives later insertions and ends with a clear or
    // destroy.
    return it == store.entries.end() ? nullptr : &it->second;
}

bool StorePersistentShadowMap(PersistentShadowMaps& store, const PersistentShadowMapData& data,
                              int32_t lightInstanceID)
{
    // For an ID already present, emplace changes nothing and its second member is false.
    return store.entries.emplace(lightInstanceID, data).second;
}

size_t GetPersistentShadowMapCount(const PersistentShadowMaps& store)
{
    return store.entries.size();
}
