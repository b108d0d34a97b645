#pragma once
// The player loop: the ordered tree of per-frame steps that one engine frame runs. The default
// tree has a root, 7 phases and 110 systems, stored flat in depth-first order (each node knows
// how many nodes follow below it). A system calls the native function that its owning module
// put in the system's slot; an empty slot does nothing. The FixedUpdate phase repeats while the
// time manager says a fixed step is due.
//
//   SetPlayerLoopSystemFunction("EarlyUpdate/UpdatePreloading", &UpdatePreloadingSystem);
//   PlayerLoop();                                 // one frame, from the frame entry
//   uint64_t passes = GetPlayerLoopPhaseRunCount(kPlayerLoopFixedUpdate);
//
// Main thread only. A system that calls PlayerLoop again is refused with an error; the outer
// frame carries on. A replacement tree set during a frame becomes current at the next frame.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

typedef void (*PlayerLoopNativeFunction)();
typedef bool (*PlayerLoopCondition)();

struct PlayerLoopSystem
{
    PlayerLoopSystem() = default;
    // A copy takes its own handle on the update delegate; each node releases its own.
    PlayerLoopSystem(const PlayerLoopSystem& other);
    PlayerLoopSystem& operator=(const PlayerLoopSystem& other);
    ~PlayerLoopSystem();

    core::string name;
    // Nodes below this one: 0 for a system, the systems of a phase, every node for the root.
    uint64_t numSubSystems = 0;
    // The script class that names the node (the phases and systems of the default tree, once
    // the scripting runtime runs); null for none.
    ScriptingClassPtr type = nullptr;
    // A script delegate that a node without a native slot runs: the delegate (strong handle) and
    // the method invoked on it, in a marshalling scope of its own.
    ScriptingGCHandle updateDelegate;
    ScriptingMethodPtr updateMethod = nullptr;
    // The slot that holds the native function, or null.
    PlayerLoopNativeFunction* updateFunction = nullptr;
    // Repeats the node while it answers true; null runs the node once.
    PlayerLoopCondition loopCondition = nullptr;
};

enum PlayerLoopPhase
{
    kPlayerLoopInitialization,
    kPlayerLoopEarlyUpdate,
    kPlayerLoopFixedUpdate,
    kPlayerLoopPreUpdate,
    kPlayerLoopUpdate,
    kPlayerLoopPreLateUpdate,
    kPlayerLoopPostLateUpdate,
    kPlayerLoopPhaseCount
};

constexpr size_t kPlayerLoopSystemCount = 110;
constexpr size_t kPlayerLoopDefaultNodeCount = 118;

// The name of a phase ("FixedUpdate") and of a system as the phase name, a slash and the system
// name ("EarlyUpdate/UpdatePreloading"), by position in the slot table.
const char* GetPlayerLoopPhaseName(PlayerLoopPhase phase);
const char* GetPlayerLoopSystemName(size_t slot);
// The slot of a system by its qualified name, or -1.
int FindPlayerLoopSystemSlot(const char* qualifiedName);
// Fills a system's slot (null empties it). False, with an error, for an unknown name.
bool SetPlayerLoopSystemFunction(const char* qualifiedName, PlayerLoopNativeFunction function);
PlayerLoopNativeFunction GetPlayerLoopSystemFunction(size_t slot);
// Empties every slot (and the frame-started hook below).
void ClearPlayerLoopSystemFunctions();

// Runs one frame of the current tree (building the default tree on first use).
void PlayerLoop();

// The default tree; built on first use.
const dynamic_array<PlayerLoopSystem>& GetDefaultPlayerLoop();
// Installs a replacement tree (copied) that becomes current at the start of the next frame.
// The tree must be well formed: each node's count of nodes below it stays inside the tree.
bool SetPlayerLoop(const dynamic_array<PlayerLoopSystem>& tree);
// Makes the default tree current again from the next frame (player cleanup).
void ResetToDefaultLoop();
// Frees every tree and clears the counters (core shutdown).
void FreePlayerLoops();

// Counters since the last FreePlayerLoops: frames run, passes of each phase of the default tree
// (FixedUpdate counts every pass), and recursive calls refused.
uint64_t GetPlayerLoopFrameCount();
uint64_t GetPlayerLoopPhaseRunCount(PlayerLoopPhase phase);
uint64_t GetPlayerLoopRecursionCount();
void ResetPlayerLoopCounters();

// Whether the world plays this frame (sampled at the frame's start; always true in the player).
bool IsWorldPlayingThisFrame();

// The player's frame-started hooks, run by PostLateUpdate/PlayerSendFrameStarted before the
// scripts' before-render callbacks. Null (the default): none.
void SetPlayerFrameStartedHook(PlayerLoopNativeFunction hook);

// Run by Initialization/PlayerUpdateTime before the time manager's frame update: the cameras
// install the step that moves their motion-vector matrices on. Null: none.
void SetPlayerBeforeTimeUpdateHook(PlayerLoopNativeFunction hook);
PlayerLoopNativeFunction GetPlayerBeforeTimeUpdateHook();

// What the scripting runtime provides to the loop while it runs: the script class of a phase or
// system by its qualified name ("EarlyUpdate/UpdatePreloading"), and the call of a method on a
// delegate (its exceptions handled by the call). Installing fills the class handles of the
// default tree; null functions remove them.
struct PlayerLoopScripting
{
    ScriptingClassPtr (*findSystemClass)(const char* qualifiedName);
    void (*invokeDelegate)(ScriptingObjectPtr target, ScriptingMethodPtr method);
};
void SetPlayerLoopScripting(const PlayerLoopScripting& scripting);
// The script class of a system by its position in the slot table; null before the scripting
// runtime ran.
ScriptingClassPtr GetPlayerLoopSystemClass(size_t slot);

// Puts the systems this layer owns in their slots: time update, preloading, the legacy input
// steps, the behaviour and delayed-call passes and the fixed-step condition's time manager. Called once the engine is initialised, before the first frame.
void InstallPlayerLoopCoreSystems();
