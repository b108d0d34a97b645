#pragma once
// The unused-asset collection: every object in the instance-ID table is a candidate; roots and
// everything reachable from them through object references (and, when asked, from live script
// objects) survive; every other candidate is destroyed through the batch delete thread.
//
// Roots: objects with hide flag 32, objects of the manager context's project-wide slots,
// non-persistent components (and script behaviours on game objects), every object created at
// run time when the keep-runtime-objects flag is set, and whatever the callbacks of the
// unused-asset roots list (GlobalCallbacks::unusedAssetRoots) mark with MarkObjectAsLive.
// Runtime-created game objects and transforms are never candidates. Objects of classes with
// the NoObjectReferences attribute are marked when reached but their references are not
// followed.
//
//   UnloadUnusedAssets(false, false);     // main thread, loading held back
#include <cstddef>
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

struct GarbageCollectorThreadState;

// The collection (main thread; one at a time).
void UnloadUnusedAssets(bool includeScriptObjects, bool keepRuntimeObjects);

// Marks an instance ID as reached while the collection traces; 0, unknown and already marked
// IDs are ignored. Root callbacks and per-class tracing call it.
void MarkObjectAsLive(int32_t instanceID, GarbageCollectorThreadState& collector);

// The scripting runtime's side of the walk: it reports the script objects that are alive, in
// batches, through the callback given at creation. Installed by the scripting host; without it
// the collection finds no live script objects.
struct ScriptLivenessInterface
{
    typedef void (*LiveObjectsCallback)(void* userData, ScriptingObjectPtr const* objects, size_t count);

    void* (*create)(size_t capacity, LiveObjectsCallback callback, void* userData);
    void (*startFromRoots)(void* state);
    void (*registerObject)(void* state, ScriptingObjectPtr object);
    void (*finishAndFree)(void* state);
    // The instance ID of the engine object behind a script object (0 for none).
    int32_t (*instanceIDFromWrapper)(ScriptingObjectPtr object);
};
void SetScriptLivenessInterface(const ScriptLivenessInterface* liveness);
