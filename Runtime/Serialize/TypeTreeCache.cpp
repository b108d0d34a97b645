#include "Runtime/Serialize/TypeTreeCache.h"
#include <cstring>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/GfxDoubleCache.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
struct CachedTypeTreeData
{
    uint8_t absent = 1;
    uint32_t options = 0;
    TypeTreeShareableData* data = nullptr;
};

struct HashGenerator
{
    // Keys are hashes already.
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
};

typedef GfxDoubleCache<CachedTypeTreeData, HashGenerator> TypeTreeCacheTable;

TypeTreeCacheTable& GetCache()
{
    static TypeTreeCacheTable cache(kMemTypeTree);
    return cache;
}

uint64_t OptionsSeed(uint32_t options)
{
    return CityHash64(&options, sizeof(options));
}

bool TakeCached(uint64_t key, TypeTree& tree)
{
    return GetCache().Find(key,
                           [&](const CachedTypeTreeData& entry)
                           {
                               // The reference is taken while the cache cannot release the record.
                               tree = TypeTree(entry.data, kMemTypeTree);
                           });
}

bool Store(uint64_t key, uint32_t options, TypeTree& tree)
{
    CachedTypeTreeData entry;
    entry.absent = 0;
    entry.options = options;
    entry.data = tree.AcquireSharedData();
    if (!GetCache().Insert(key, entry))
    {
        // Another thread added the same layout first.
        ReleaseSharedTypeTreeData(entry.data);
        return false;
    }
    return true;
}
} // namespace

bool GenerateTypeTreeCached(Object* object, uint32_t options, TypeTree& tree)
{
    if (object == nullptr)
    {
        tree = TypeTree();
        return false;
    }
    if (object->NeedsPerObjectTypeTree())
    {
        // The layout depends on the instance: generated every time, never kept.
        tree = TypeTree();
        TypeTreeGenerate generate(tree, options);
        object->VirtualTransfer(generate);
        return false;
    }
    const int32_t classID = object->GetType()->persistentTypeID;
    const uint64_t key = CityHash64WithSeed(&classID, sizeof(classID), OptionsSeed(options));
    if (TakeCached(key, tree))
        return true;
    tree = TypeTree(kMemTypeTree, true);
    TypeTreeGenerate generate(tree, options);
    object->VirtualTransfer(generate);
    Store(key, options, tree);
    return true;
}

bool AddReferenceTypeTree(uint64_t scriptClassHash, uint32_t options, const TypeTree& tree)
{
    const uint64_t key = CityHash64WithSeed(&scriptClassHash, sizeof(scriptClassHash), OptionsSeed(options));
    TypeTree copy(tree);
    return Store(key, options, copy);
}

bool FindReferenceTypeTree(uint64_t scriptClassHash, uint32_t options, TypeTree& tree)
{
    const uint64_t key = CityHash64WithSeed(&scriptClassHash, sizeof(scriptClassHash), OptionsSeed(options));
    return TakeCached(key, tree);
}

uint64_t GetScriptClassHash(const char* imageName, const char* classNamespace, const char* className)
{
    uint64_t hash = CityHash64(imageName, strlen(imageName));
    hash = CityHash64WithSeed(classNamespace, strlen(classNamespace), hash);
    return CityHash64WithSeed(className, strlen(className), hash);
}

void FlushTypeTreeCaches()
{
    GetCache().Flush([](CachedTypeTreeData& entry) { ReleaseSharedTypeTreeData(entry.data); });
}

namespace
{
void FlushTypeTreeCachesListener(void*)
{
    FlushTypeTreeCaches();
}

void InitializeTypeTreeCaches(void*)
{
    // Whoever owns the flush event decides when the cached trees are stale.
    GlobalCallbacks::Get().flushSerializationCaches.Register(&FlushTypeTreeCachesListener);
}

void CleanupTypeTreeCaches(void*)
{
    GlobalCallbacks::Get().flushSerializationCaches.Unregister(&FlushTypeTreeCachesListener);
    // Engine shutdown: the cached trees go back to the memory manager before it stops.
    FlushTypeTreeCaches();
}
StaticCallbackNode s_TypeTreeCacheNode(&InitializeTypeTreeCaches, &CleanupTypeTreeCaches, -999);
} // namespace

size_t GetTypeTreeCacheCount()
{
    return GetCache().GetCount();
}
