// The particle system module joins the engine at the static start-up walk: its script calls and
// its phases are registered there; the initialise phase installs the module's interface and the
// cleanup phase removes it.
#include "Modules/ParticleSystem/Modules/WindModuleZones.h"
#include "Modules/ParticleSystem/ParticleSystemBindings.h"
#include "Modules/ParticleSystem/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Modules/ParticleSystem/ParticleTransformInterest.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// Guards both phase callbacks: a second initialise or a cleanup without one returns at once.
bool s_Initialized = false;
// Owned here from initialise to cleanup. The particle interface is given the same pointer, which
// cleanup compares before it clears the interface.
ParticlesModule* s_Module = nullptr;

void ParticlesSecondPhase() {}

// Creates nothing yet: it hands the phase callbacks to the registry, which runs them later, and
// registers the script calls.
void StartParticleSystemModule(void*)
{
    ModuleRegistry& registry = GetModuleRegistry();
    registry.GetInitializePhase().Register(&InitializeParticlesModule);
    registry.GetSecondPhase().Register(&ParticlesSecondPhase);
    registry.GetCleanupPhase().Register(&CleanupParticlesModule);
    RegisterParticleSystemBindings();
}
StaticCallbackNode s_StartNode(&StartParticleSystemModule, nullptr, kStaticCallbackOrderDefault);
} // namespace

void ParticlesModule::SyncAllSystems()
{
    // The manager exists only between the initialise and cleanup phases, so outside them the call
    // does nothing.
    if (ParticleUpdateManager* manager = GetParticleUpdateManagerPtr())
        manager->SyncAllSystems();
}

namespace
{
// Looks the manager up on each call, so the player-loop slot never holds a pointer that outlives
// it.
void BeginUpdateAll()
{
    if (ParticleUpdateManager* manager = GetParticleUpdateManagerPtr())
        manager->BeginUpdateAll();
}

void EndUpdateAll()
{
    if (ParticleUpdateManager* manager = GetParticleUpdateManagerPtr())
        manager->EndUpdateAll();
}

// A scene that finished loading has its playing systems stepped once at once, so that they show
// their first particles in the frame that follows.
void UpdateAllAfterSceneLoad()
{
    if (ParticleUpdateManager* manager = GetParticleUpdateManagerPtr())
        manager->UpdateAllImmediate();
}

// Install and cleanup share these paths, so cleanup empties the same slots that were filled.
const char* const kBeginSystem = "PreLateUpdate/ParticleSystemBeginUpdateAll";
const char* const kEndSystem = "PostLateUpdate/ParticleSystemEndUpdateAll";
} // namespace

void InitializeParticlesModule()
{
    if (s_Initialized)
        return;
    // Set before the work below, so that a nested call returns early.
    s_Initialized = true;
    // The simulation speed was stored as "speed" before.
    RegisterRenamedField("ParticleSystem", "speed", "simulationSpeed");
    // Allocated under kMemParticles, the label the delete in cleanup has to name too.
    s_Module = TEVRA_NEW_ALIGNED(ParticlesModule, kMemParticles, 16)();
    SetParticlesInterface(s_Module);
    CreateParticleUpdateManager();
    CreateParticleSystemForceFieldManager();
    SetParticleWindZoneSource(&ListWindModuleZones);
    RegisterParticleSystemAnimationBinding();
    RegisterParticleTransformInterests();
    InstallParticlePlayerLoopSystems();
    // The Contains check keeps a callback that is already there from being added twice, which
    // would step the systems twice per loaded scene.
    CallbackArray& loaded = GlobalCallbacks::Get().levelLoaded;
    if (!loaded.Contains(&UpdateAllAfterSceneLoad))
        loaded.Register(&UpdateAllAfterSceneLoad);
}

void CleanupParticlesModule()
{
    if (!s_Initialized)
        return;
    s_Initialized = false;
    // The loop slots and the load callback are detached first, so nothing calls into the manager
    // while it is torn down.
    SetPlayerLoopSystemFunction(kBeginSystem, nullptr);
    SetPlayerLoopSystemFunction(kEndSystem, nullptr);
    GlobalCallbacks::Get().levelLoaded.Unregister(&UpdateAllAfterSceneLoad);
    UnregisterParticleTransformInterests();
    UnregisterParticleSystemAnimationBinding();
    DestroyParticleUpdateManager();
    DestroyParticleSystemForceFieldManager();
    // Cleared only while it is still this module's function; a source set by other code in the
    // meantime stays in place.
    if (GetParticleWindZoneSource() == &ListWindModuleZones)
        SetParticleWindZoneSource(nullptr);
    // Must come before the delete, or the interface would be left pointing at freed memory.
    if (GetParticlesInterface() == s_Module)
        SetParticlesInterface(nullptr);
    TEVRA_DELETE(s_Module, kMemParticles);
    s_Module = nullptr;
}

// Does not check s_Initialized, because the two callbacks cope with a missing manager themselves.
void InstallParticlePlayerLoopSystems()
{
    SetPlayerLoopSystemFunction(kBeginSystem, &BeginUpdateAll);
    SetPlayerLoopSystemFunction(kEndSystem, &EndUpdateAll);
}

bool IsParticlesModuleInitialized()
{
    return s_Initialized;
}
