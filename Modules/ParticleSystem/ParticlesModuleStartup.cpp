// The particle system module joins the engine at the static start-up walk: its script calls and
// its phases are registered there; the initialise phase installs the module's interface and the
// cleanup phase removes it.
#include "Modules/ParticleSystem/ParticleSystemBindings.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
bool s_Initialized = false;
ParticlesModule* s_Module = nullptr;

void ParticlesSecondPhase() {}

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
    // No system runs an update job yet (particles only come from Emit), so nothing can be running.
}

void InitializeParticlesModule()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    s_Module = TEVRA_NEW_ALIGNED(ParticlesModule, kMemParticles, 16)();
    SetParticlesInterface(s_Module);
}

void CleanupParticlesModule()
{
    if (!s_Initialized)
        return;
    s_Initialized = false;
    if (GetParticlesInterface() == s_Module)
        SetParticlesInterface(nullptr);
    TEVRA_DELETE(s_Module, kMemParticles);
    s_Module = nullptr;
}

bool IsParticlesModuleInitialized()
{
    return s_Initialized;
}
