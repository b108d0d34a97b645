#pragma once
// The process-wide registry of engine modules. Each module appends its registration record (a
// table of its own: type entries, component requirements or internal calls, as the module's
// consumers read it) and registers its phase callbacks; the engine's start-up and shutdown run
// the phases.
//
//   static ModuleRegistrationInfo s_PhysicsModule = {s_PhysicsRequirements, 4};
//   static bool s_PhysicsInitialized = false;
//   GetModuleRegistry().RegisterModule(&s_PhysicsModule, &PhysicsSecondPhase, &s_PhysicsInitialized);
#include <cstddef>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Utilities/CallbackArray.h"

struct ModuleRegistrationInfo
{
    const void* table; // the module's table, or null for a module that has none
    size_t entryCount;
};

class ModuleRegistry
{
public:
    typedef CallbackArray PhaseCallbacks;
    typedef CallbackArray1<ModuleRegistry&> EarlyPhaseCallbacks;

    ModuleRegistry();
    ModuleRegistry(const ModuleRegistry&) = delete;
    ModuleRegistry& operator=(const ModuleRegistry&) = delete;

    // Registers every module once: the TLS module, the job system, then the engine's modules
    // through registerEngineModules (the object layer's RegisterEngineModules; the registry sits
    // below it and cannot name it); then the static start-up callbacks and the early phase (with
    // this registry) run. Later calls do nothing.
    typedef void (*EngineModuleRegistration)();
    void InitializeModules(EngineModuleRegistration registerEngineModules);
    bool AreModulesInitialized() const { return m_ModulesInitialized; }

    // Adds a module the usual way: its record, secondPhase to the second phase (a null one
    // registers a callback that does nothing), and to the initialise and cleanup phases the
    // callbacks that set and clear *initializedFlag.
    void RegisterModule(const ModuleRegistrationInfo* info, PhaseCallbacks::FunctionType secondPhase,
                        bool* initializedFlag);
    // Appends a record to the module list; a record is listed once.
    void AddModuleRecord(const ModuleRegistrationInfo* info);

    bool ContainsModule(const ModuleRegistrationInfo* info) const;
    const dynamic_array<const ModuleRegistrationInfo*>& GetModules() const { return m_Modules; }

    PhaseCallbacks& GetInitializePhase() { return m_InitializePhase; }
    PhaseCallbacks& GetSecondPhase() { return m_SecondPhase; }
    PhaseCallbacks& GetCleanupPhase() { return m_CleanupPhase; }
    EarlyPhaseCallbacks& GetEarlyPhase() { return m_EarlyPhase; }

    void RunInitializePhase() { m_InitializePhase.Invoke(); }
    void RunSecondPhase() { m_SecondPhase.Invoke(); }
    void RunCleanupPhase() { m_CleanupPhase.Invoke(); }

private:
    PhaseCallbacks m_InitializePhase;
    PhaseCallbacks m_SecondPhase;
    PhaseCallbacks m_CleanupPhase;
    EarlyPhaseCallbacks m_EarlyPhase;
    dynamic_array<const ModuleRegistrationInfo*> m_Modules;
    bool m_ModulesInitialized;
};

// The registry, created on first call.
ModuleRegistry& GetModuleRegistry();

// Module registrations that InitializeModules runs, in this order.
void RegisterTLSModule();
void RegisterJobSystemModule();
