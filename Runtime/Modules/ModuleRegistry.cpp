/*
 * Keeps the list of module records and the callbacks of each phase, and drives the one-time
 * registration of all modules. RegisterModule feeds the list and three phases together. A module's
 * flag changes when the initialise or cleanup phase runs, not at registration.
 */
#include "Runtime/Modules/ModuleRegistry.h"
#include <algorithm>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

static RuntimeStatic<ModuleRegistry> s_ModuleRegistry(kMemManager, 16, "Modules", "ModuleRegistry");

ModuleRegistry& GetModuleRegistry()
{
    return *s_ModuleRegistry;
}

ModuleRegistry::ModuleRegistry() : m_Modules(kMemDynamicArray), m_ModulesInitialized(false) {}

static void SetModuleFlag(void* flag)
{
    *static_cast<bool*>(flag) = true;
}
static void ClearModuleFlag(void* flag)
{
    *static_cast<bool*>(flag) = false;
}
static void NoModuleSecondPhase() {}

void ModuleRegistry::AddModuleRecord(const ModuleRegistrationInfo* info)
{
    FAIL_IF(info == nullptr, "Module registration without a record");
    // Duplicates are judged by the record's address, so two modules whose records both hold
    // {nullptr, 0} are accepted side by side.
    FAIL_IF(ContainsModule(info), "Module record registered twice");
    m_Modules.push_back(info);
}

void ModuleRegistry::RegisterModule(const ModuleRegistrationInfo* info, PhaseCallbacks::FunctionType secondPhase,
                                    bool* initializedFlag)
{
    // The checks come before the first append, so a refused module leaves neither a record nor a
    // callback behind.
    FAIL_IF(info == nullptr || initializedFlag == nullptr,
            "Module registration needs a record and an initialised flag");
    FAIL_IF(ContainsModule(info), "Module record registered twice");
    m_Modules.push_back(info);
    m_SecondPhase.Register(secondPhase != nullptr ? secondPhase : &NoModuleSecondPhase);
    m_InitializePhase.Register(&SetModuleFlag, initializedFlag);
    m_CleanupPhase.Register(&ClearModuleFlag, initializedFlag);
}

bool ModuleRegistry::ContainsModule(const ModuleRegistrationInfo* info) const
{
    return std::find(m_Modules.begin(), m_Modules.end(), info) != m_Modules.end();
}

void ModuleRegistry::InitializeModules(EngineModuleRegistration registerEngineModules)
{
    if (m_ModulesInitialized)
        return;
    // Marked first: a registration or start-up callback that reaches back here must not
    // register the modules a second time.
    m_ModulesInitialized = true;
    RegisterTLSModule();
    RegisterJobSystemModule();
    // With null, just the TLS module and the job system are registered here.
    if (registerEngineModules != nullptr)
        registerEngineModules();
    // Runs after the registrations, so start-up and early callbacks find the modules listed.
    RunStartupCallbacks();
    m_EarlyPhase.Invoke(*this);
}
