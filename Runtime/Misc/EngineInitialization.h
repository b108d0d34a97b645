#pragma once
// The engine's own start-up and shutdown, beneath the player. The player, the test executables,
// the benchmark programs and the data tools all bring the engine up through these, so the
// object model is brought up in one order everywhere:
//
//   EngineInitializationOptions options;               // the player's defaults
//   if (!InitializeEngineNoGraphics(options))          // the failed step is in the log
//       return false;
//   ...
//   CleanupEngine();
//
// InitializeEngineNoGraphics runs its steps in order: main-thread identity, the job system, the
// batch-deletion thread, class registration and runtime type indices (with the awake-queue
// buckets), the class-ID remapping table, the persistent manager (and its type conversions),
// the asynchronous read thread, the message tables, the manager table's types, the caller's own
// steps, the engine modules and the classes' init callbacks. A step that fails is logged by name;
// the steps already taken are undone in reverse and the call reports false.
//
// CleanupEngine stops the preload manager when the caller has not (the player has), destroys
// every object (DestroyAllObjects), takes the graphics half down and undoes the no-graphics steps
// in reverse; the batch-deletion thread stops once the objects are gone and the classes' and
// modules' cleanups ran, before the persistent manager, the asynchronous reader and the jobs go.
#include <cstddef>
#include "Runtime/Containers/DynamicArray.h"

struct EngineInitializationOptions
{
    // Classes linked into the executable that are not engine classes (test or benchmark
    // classes) are registered under this module name; null registers engine classes only.
    const char* linkedClassModule = nullptr;
    // Start the batch-deletion thread. Test executables that check where and when destructors
    // run start it in the tests that want it.
    bool batchDeletionThread = true;
    // Job workers; -1 chooses from the processor count.
    int jobWorkerCount = -1;
    // Steps of the caller's own, run after the manager table's types and before the modules
    // (test executables add their messages and classes' support here); either may be null.
    bool (*callerSteps)() = nullptr;
    void (*callerCleanup)() = nullptr;
    // Run the modules' initialise phase after registering them (web requests, analytics, ...):
    // the player's start does; tools and test executables start the modules they use themselves.
    bool startModules = false;
};

// One step of an initialisation sequence: its name (for the log), what brings it up (false:
// failed) and what takes it down again (may be null).
struct EngineInitializationStep
{
    const char* name;
    bool (*initialize)();
    void (*cleanup)();
};

// Runs the steps in order. When one fails, logs "<what>: step '<name>' failed", runs the cleanups
// of that step (which releases what it took before failing) and of the steps before it, in
// reverse, and returns false. Otherwise returns true.
bool RunInitializationSteps(const char* what, const EngineInitializationStep* steps, size_t count);
// Runs the cleanups of the first count steps in reverse.
void RunCleanupSteps(const EngineInitializationStep* steps, size_t count);

// The no-graphics steps in order (for the log and the tests).
const EngineInitializationStep* GetEngineNoGraphicsSteps(size_t& count);

// False (logged) when a step fails, or when the engine is already initialised.
bool InitializeEngineNoGraphics(const EngineInitializationOptions& options = EngineInitializationOptions());
bool IsEngineInitialized();

// Once the graphics device exists: prints "Initialize engine version: <version>", builds the
// built-in resource table, loads the error shader, registers the graphics settings' warm-up of
// the preloaded shader variants (before the first scene load) and picks the device platform's
// shader defines, and raises afterEngineGraphicsInit. A second call does nothing.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
// Undoes InitializeEngineGraphics (the built-in shaders are forgotten before the built-in
// resources go); does nothing when it did not run. Always true.
bool CleanupEngineGraphics();
// The shader class's part of the two: loading the error shader once the built-in resources are
// listed, and forgetting the built-in shaders at the clean-up. Null: none (no shader class).
void SetErrorShaderCalls(void (*load)(), void (*release)());

// Destroys every engine object: the scene's root game objects with everything below them (as a
// scene unload does), the scripting host's step for behaviours that are not running, then under
// the object-table lock the ordinary objects, the managers of slots 23 down to 1 and whatever
// remains (slot 0's manager last), raising beforeDestroyAllObjects,
// objectsDestroyedBeforeManagers and afterDestroyAllObjects.
void DestroyAllObjects();
// The scripting host's step of DestroyAllObjects, after the scene's game objects are destroyed:
// script behaviours that are not running get their shutdown messages. Null: no such step.
void SetDestroyAllObjectsScriptPass(void (*pass)());

// Shuts the engine down; does nothing when it is not initialised.
void CleanupEngine();

// Appends, in the object table's order, the instance ID of every game object that is neither
// persistent nor carries hide flag 4: the game objects of the loaded scenes.
void CollectSceneGameObjectIDs(dynamic_array<int>& instanceIDs);

// After a scene load that replaced the loaded scenes (single and first-scene loads): raises
// afterSceneReplaced, destroys every free temporary render texture and buffer, makes the graphics
// device forget its cached state and empties the core's name cache, asks the scripting runtime
// for a collection, lets the renderers catch up with the scene, reapplies the physics manager's
// settings, runs the delayed calls that wait for a load to complete and reapplies the current
// quality level.
void CleanupAfterSceneLoad();
// The scripting host's full collection, asked for by CleanupAfterSceneLoad. Null: none.
void SetSceneLoadGarbageCollector(void (*collect)());
