#pragma once
// The per-class record that the script assets of one class share, reference-counted and kept in
// the scripting manager's registry under its key (the bitwise complement of the class pointer).
// This is the record's shared core: its reference count, class and key.
//
//   ScriptAssetCache* cache = ScriptAssetCache::Create(klass);   // one reference, the caller's
//   ScriptAssetCache::Retain(cache);                             // +1, registered with the manager
//   ScriptAssetCache::Release(cache);                            // -1; see Release
#include <atomic>
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptAssetCache
{
    std::atomic<int32_t> references{1};
    ScriptingClassPtr klass = nullptr;
    uintptr_t key = 0;

    static uintptr_t KeyOf(ScriptingClassPtr klass) { return ~reinterpret_cast<uintptr_t>(klass); }

    // A new record holding one reference.
    static ScriptAssetCache* Create(ScriptingClassPtr klass);
    // Adds one reference and registers the record with the scripting manager (when there is
    // one and the key is free).
    static void Retain(ScriptAssetCache* cache);
    // Drops one reference. When only one remains, the manager is asked to drop its registry
    // entry (which holds that last reference); at zero the record is freed.
    static void Release(ScriptAssetCache* cache);
};
