#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingManager.h"

ScriptAssetCache* ScriptAssetCache::Create(ScriptingClassPtr klass)
{
    ScriptAssetCache* cache = TEVRA_NEW(ScriptAssetCache, kMemScriptingNativeRuntime)();
    cache->klass = klass;
    cache->key = KeyOf(klass);
    return cache;
}

void ScriptAssetCache::Retain(ScriptAssetCache* cache)
{
    if (cache == nullptr)
        return;
    cache->references.fetch_add(1, std::memory_order_relaxed);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScriptCache(cache);
}

void ScriptAssetCache::Release(ScriptAssetCache* cache)
{
    if (cache == nullptr)
        return;
    const int32_t remaining = cache->references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
    {
        TEVRA_DELETE(cache, kMemScriptingNativeRuntime);
        return;
    }
    // The last reference may be the registry's own: let it go, which frees the record.
    if (remaining == 1)
    {
        if (ScriptingManager* manager = GetScriptingManagerPtr())
            manager->UnregisterScriptCache(cache->key);
    }
}
