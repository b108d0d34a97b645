#pragma once
// The engine-wide events: one callback list per event. Subsystems register on the member of
// the event they need; the owner of the event invokes it.
//
//   GlobalCallbacks::Get().logMessage.Register(&OnLogMessage);
//
// Members not named yet are events whose owners have not joined the engine; each takes its
// name and argument list when its owner arrives. The count and the place of every member stay.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CallbackArray.h"

class AwakeFromLoadQueue;
struct CullingVisibleLists;
struct ScriptAssetCache;
class TevraScene;
struct GarbageCollectorThreadState;
struct ActiveLight;
struct LightCullingListenerState;

struct GlobalCallbacks
{
    CallbackArray levelLoaded;                    // 0: a level finished loading
    CallbackArray loadingThreadTick;              // 1: the preload thread woke up (raised on that thread)
    CallbackArray1<bool> preloadingState;         // 2: whether loading is still going on (main thread)
    CallbackArray afterEngineGraphicsInit;        // 3: the engine's graphics half is up
    CallbackArray afterPlayerGraphicsInit;        // 4: the player's graphics launch step finished
    CallbackArray beforeFirstSceneLoad;           // 5: the player is about to load its first scene
    CallbackArray beforeDestroyAllObjects;        // 6: shutdown starts destroying every object
    CallbackArray objectsDestroyedBeforeManagers; // 7: shutdown destroyed every object but the managers
    CallbackArray1<GarbageCollectorThreadState&> unusedAssetRoots; // 8: mark roots for the unused-asset collection
    CallbackArray afterDestroyAllObjects;                          // 9: shutdown destroyed every object
    CallbackArray1<void*> flushSerializationCaches; // 10: drop the serialization caches (the raiser's context)
    CallbackArray afterSceneReplaced;               // 11: a load replaced the loaded scenes
    CallbackArray1<int> splashScreenStateChanged;   // 12: the start-up splash entered a state (0 to 3)
    CallbackArray graphicsCapsFinal; // 13: the graphics capability record is final (device made)
    // 14: a scene culling pass finished (its visible lists, the pass's per-list scene data)
    CallbackArray2<const CullingVisibleLists&, const void*> afterSceneCulled;
    CallbackArray beforeGfxDeviceCreated; // 15: the graphics device is about to be created
    // 16: a camera's light culling asks for extra lights of one type, 0 spot then 2 point (the
    // camera's state, the lights to append to, the count of those appended, the type)
    CallbackArrayN<const LightCullingListenerState&, dynamic_array<ActiveLight>&, uint64_t&, int32_t> lightCullingListeners;
    CallbackArray event17;
    CallbackArray event18;
    CallbackArray event19;
    CallbackArray event20;
    CallbackArray event21;
    CallbackArray event22;
    CallbackArray event23;
    CallbackArray event24;
    CallbackArray event25;
    CallbackArray event26;
    CallbackArray event27;
    CallbackArray beforeDomainUnload;                     // 28: the scripting domain is about to unload
    CallbackArray scriptingAssembliesLoaded;              // 29: the scripting domain loaded its assemblies
    CallbackArray1<ScriptAssetCache*> scriptCacheCreated; // 30: a script class's cache was built (the new record)
    CallbackArray event31;
    CallbackArray event32;
    CallbackArray event33;
    CallbackArray event34;
    CallbackArray event35;
    CallbackArray event36;
    CallbackArray event37;
    CallbackArray event38;
    CallbackArray event39;
    CallbackArray event40;
    CallbackArray event41;
    CallbackArray event42;
    CallbackArray event43;
    CallbackArray event44;
    CallbackArray event45;
    CallbackArray event46;
    CallbackArray event47;
    CallbackArray event48;
    CallbackArray event49;
    CallbackArray event50;
    CallbackArray event51;
    CallbackArray event52;
    CallbackArray event53;
    CallbackArray event54;
    CallbackArray event55;
    CallbackArray event56;
    CallbackArray event57;
    CallbackArray event58;
    CallbackArray event59;
    CallbackArray1<int32_t> sceneUnloaded;                       // 60: a scene was unloaded (its handle)
    CallbackArray2<TevraScene*, TevraScene*> activeSceneChanged; // 61: (previous or null, new)
    CallbackArray2<TevraScene*, TevraScene*> scenesMerged;       // 62: (source, destination)
    // 63: a loaded scene's objects are registered, not yet awake (handle, its objects, load mode)
    CallbackArray3<int32_t, AwakeFromLoadQueue&, int32_t> sceneLoadedBeforeAwake;
    // 64: a loaded scene's objects are awake (handle, its objects, load mode)
    CallbackArray3<int32_t, AwakeFromLoadQueue&, int32_t> sceneLoaded;
    CallbackArray event65;
    CallbackArray3<const LogEntryData&, LogType, bool> logMessage; // 66: every log entry (entry, type, on main thread)
    CallbackArray event67;
    CallbackArray event68;
    CallbackArray event69;
    CallbackArray event70;
    CallbackArray event71;
    CallbackArray event72;
    CallbackArray event73;

    static GlobalCallbacks& Get();
};

inline constexpr int kGlobalCallbacksEventCount = 74;
