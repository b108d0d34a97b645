#pragma once
// The per-class record that every script asset, behaviour and scriptable object of one script
// class shares: the class's kind (usable as a behaviour, as a scriptable object, or why not), its
// execution order, and its method array — for each fixed message of the behaviour message table
// and each engine message that scripts may receive, the class's method of that name when its
// signature is acceptable, else null. Signature problems are logged once, when the record is
// built. Records are reference-counted and kept in the scripting manager's registry under their
// key (the bitwise complement of the class pointer).
//
//   ScriptAssetCache* cache = ScriptAssetCache::GetOrCreate(klass, script, order);
//   ScriptAssetCache::Retain(cache);                      // the holder's reference
//   ScriptingMethodPtr update = cache->GetMethod(kUpdateMessageIndex);
//   ScriptAssetCache::Release(cache);
//
// Built where the script asset awakes (the main thread, or the loading thread for a threaded
// awake); the reference count is atomic and the method array never changes after the build.
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptAsset;

// What a script class can be used as. Usable kinds are 0 and up.
enum ScriptCacheKind : int32_t
{
    kScriptKindBehaviour = 0,
    kScriptKindScriptableObject = 1,
    kScriptKindScriptableObjectAlternative = 2, // accepted wherever 1 is; never built
    kScriptKindNotInitialized = -1,
    kScriptKindNotDerived = -2,
    kScriptKindDoesNotExist = -3, // never built
    kScriptKindAbstract = -4,
    kScriptKindInterface = -5, // never built
    kScriptKindGeneric = -6,
    kScriptKindNoClass = -7,
};

struct ScriptAssetCache
{
    // Entries of the fixed message table (ScriptBehaviourMessages.h); the engine messages
    // follow, by message ID.
    static constexpr int kFixedMessageCount = 28;

    std::atomic<int32_t> references{1};
    ScriptingClassPtr klass = nullptr;
    dynamic_array<ScriptingMethodPtr> methods;
    int32_t kind = kScriptKindNotInitialized;
    uintptr_t key = 0;
    // Set by the animation module's cache-created callback.
    bool isStateMachineBehaviour = false;
    bool isSharedBetweenAnimators = false;
    int32_t executionOrder = 0;

    ScriptAssetCache();
    ScriptAssetCache(const ScriptAssetCache&) = delete;
    ScriptAssetCache& operator=(const ScriptAssetCache&) = delete;

    static uintptr_t KeyOf(ScriptingClassPtr klass) { return ~reinterpret_cast<uintptr_t>(klass); }

    // The kind of a class: -7 without one, then abstract, generic, behaviour, scriptable object,
    // or not derived from either.
    static int32_t DecideKind(ScriptingClassPtr klass);
    // A new, unbuilt record (kind -1, no methods) holding one reference, the caller's.
    static ScriptAssetCache* Create(ScriptingClassPtr klass);
    // A new record for the class, built: kind, method array (signature errors logged with the
    // script as the object concerned), execution order (the given one, else the class's
    // DefaultExecutionOrder attribute), then the cache-created callbacks. One reference, the
    // caller's. A null class gives kind -7.
    static ScriptAssetCache* Build(ScriptingClassPtr klass, const ScriptAsset* script, int32_t executionOrder);
    // The scripting manager's registered record of the class (its execution order replaced by a
    // non-zero given one), else a newly built record, registered. The caller takes its own
    // reference with Retain: the returned record holds only the registry's (none without a
    // scripting manager).
    static ScriptAssetCache* GetOrCreate(ScriptingClassPtr klass, const ScriptAsset* script, int32_t executionOrder);
    // Adds one reference and registers the record with the scripting manager (when there is
    // one and the key is free).
    static void Retain(ScriptAssetCache* cache);
    // Drops one reference. When only one remains, the manager is asked to drop its registry
    // entry (which holds that last reference); at zero the record is freed.
    static void Release(ScriptAssetCache* cache);

    ScriptingClassPtr GetClass() const { return klass; }
    int32_t GetKind() const { return kind; }
    bool IsUsable() const { return kind >= 0; }
    int32_t GetExecutionOrder() const { return executionOrder; }

    // The method of a fixed message (index 0 to 27), null when the class has none that fits or
    // the index is out of range.
    ScriptingMethodPtr GetMethod(int messageIndex) const;
    // The method of an engine message by its message ID, null as above.
    ScriptingMethodPtr GetEngineMessageMethod(int messageID) const;
    // The whole array: the fixed messages, then the engine messages; empty for unusable kinds.
    const ScriptingMethodPtr* GetMethods() const { return methods.data(); }
    size_t GetMethodCount() const { return methods.size(); }
};
