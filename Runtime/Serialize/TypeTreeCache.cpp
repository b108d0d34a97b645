#include "Runtime/Serialize/TypeTreeCache.h"
#include <atomic>
#include <cstring>
#include <mutex>
#define XXH_INLINE_ALL
#include <xxhash.h>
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

typedef GfxDoubleCache<uint64_t, CachedTypeTreeData, HashGenerator, std::equal_to<uint64_t>> TypeTreeCacheTable;

TypeTreeCacheTable& GetCache()
{
    static TypeTreeCacheTable cache(kMemTypeTree);
    return cache;
}

// Script classes by address: the key is the complement of the address (never one of the two
// reserved keys for a real address), hashed with XXH32.
struct ScriptClassKeyHash
{
    size_t operator()(uint64_t key) const { return XXH32(&key, sizeof(key), 0x8f37154b); }
};

typedef GfxDoubleCache<uint64_t, uint64_t, ScriptClassKeyHash, std::equal_to<uint64_t>> ScriptClassHashTable;

ScriptClassHashTable& GetScriptClassHashCache()
{
    static ScriptClassHashTable cache(kMemTypeTree);
    return cache;
}

uint64_t OptionsSeed(uint32_t options)
{
    return CityHash64(&options, sizeof(options));
}

std::atomic<ScriptLayoutHashFunction> s_ScriptLayoutHash{nullptr};

// Counts the flushes. A tree or hash computed while a flush happened may describe the classes as
// they were before it: it is stored only when the count read before computing it is still the
// count, checked under the lock that flushes take too (lookups take no lock).
std::atomic<uint64_t> s_FlushGeneration{0};
std::mutex s_StoreMutex;

bool TakeCached(uint64_t key, TypeTree& tree)
{
    return GetCache().Find(key,
                           [&](const CachedTypeTreeData& entry)
                           {
                               // The reference is taken while the cache cannot release the record.
                               tree = TypeTree(entry.data, kMemTypeTree);
                           });
}

bool Store(uint64_t key, uint32_t options, TypeTree& tree, uint64_t generation)
{
    std::lock_guard<std::mutex> lock(s_StoreMutex);
    if (generation != s_FlushGeneration.load(std::memory_order_acquire))
        return false;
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

void SetScriptLayoutHashFunction(ScriptLayoutHashFunction function)
{
    s_ScriptLayoutHash.store(function, std::memory_order_release);
}

bool GenerateTypeTreeCached(Object* object, uint32_t options, TypeTree& tree)
{
    if (object == nullptr)
    {
        tree = TypeTree();
        return false;
    }
    const int32_t classID = object->GetType()->persistentTypeID;
    uint64_t key = CityHash64WithSeed(&classID, sizeof(classID), OptionsSeed(options));
    // A script-backed object's layout is its engine class's followed by its script class's
    // fields: objects of one script class share a tree. Without an instance the fields are not
    // part of the layout, which then says nothing about the script class: such a tree is not kept.
    const bool perObject = object->NeedsPerObjectTypeTree();
    uint64_t scriptClassHash = 0;
    const ScriptLayoutHashFunction scriptLayoutHash = s_ScriptLayoutHash.load(std::memory_order_acquire);
    const bool hasScriptClass = perObject && scriptLayoutHash != nullptr && scriptLayoutHash(*object, scriptClassHash);
    if (hasScriptClass)
        key = CityHash64WithSeed(&scriptClassHash, sizeof(scriptClassHash), key);
    const uint64_t generation = GetTypeTreeCacheGeneration();
    if ((!perObject || hasScriptClass) && TakeCached(key, tree))
        return true;
    tree = TypeTree(kMemTypeTree, true);
    TypeTreeGenerate generate(tree, options);
    object->VirtualTransfer(generate);
    if (perObject && !hasScriptClass)
        return false;
    // Kept unless the cache was flushed meanwhile; another thread's equal tree may be kept instead.
    return Store(key, options, tree, generation) || TakeCached(key, tree);
}

bool AddReferenceTypeTree(uint64_t scriptClassHash, uint32_t options, const TypeTree& tree, uint64_t generation)
{
    const uint64_t key = CityHash64WithSeed(&scriptClassHash, sizeof(scriptClassHash), OptionsSeed(options));
    TypeTree copy(tree);
    return Store(key, options, copy, generation);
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

uint64_t GetScriptClassHash(ScriptingClassPtr klass, ScriptClassNamesFunction names)
{
    if (klass == nullptr || names == nullptr)
        return 0;
    const uint64_t key = ~static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass));
    uint64_t hash = 0;
    const uint64_t generation = GetTypeTreeCacheGeneration();
    if (GetScriptClassHashCache().Find(key, [&](const uint64_t& value) { hash = value; }) && hash != 0)
        return hash;
    const char* imageName = nullptr;
    const char* classNamespace = nullptr;
    const char* className = nullptr;
    names(klass, imageName, classNamespace, className);
    hash = GetScriptClassHash(imageName != nullptr ? imageName : "", classNamespace != nullptr ? classNamespace : "",
                              className != nullptr ? className : "");
    std::lock_guard<std::mutex> lock(s_StoreMutex);
    if (generation == s_FlushGeneration.load(std::memory_order_acquire))
        GetScriptClassHashCache().Insert(key, hash);
    return hash;
}

uint64_t GetTypeTreeCacheGeneration()
{
    return s_FlushGeneration.load(std::memory_order_acquire);
}

void FlushTypeTreeCaches()
{
    std::lock_guard<std::mutex> lock(s_StoreMutex);
    s_FlushGeneration.fetch_add(1, std::memory_order_acq_rel);
    GetCache().Flush([](CachedTypeTreeData& entry) { ReleaseSharedTypeTreeData(entry.data); });
    // Class addresses are reused once classes are unloaded: their hashes go too.
    GetScriptClassHashCache().Flush([](uint64_t&) {});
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
