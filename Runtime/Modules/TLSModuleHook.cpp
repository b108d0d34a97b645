/*
 * Registers the TLS module through an installed function, or an empty record when none is
 * installed.
 */
#include "Runtime/Modules/TLSModuleHook.h"
#include "Runtime/Modules/ModuleRegistry.h"

namespace
{
// Constant-initialised, so a static initialiser in another file can set it without being
// overwritten later.
TLSModuleRegistrationFunction s_TLSModuleRegistration = nullptr;
const ModuleRegistrationInfo s_TLSModuleFallback = {nullptr, 0};
bool s_TLSModuleFallbackInitialized = false;
} // namespace

void SetTLSModuleRegistration(TLSModuleRegistrationFunction registration)
{
    s_TLSModuleRegistration = registration;
}

void RegisterTLSModule()
{
    if (s_TLSModuleRegistration != nullptr)
    {
        s_TLSModuleRegistration();
        return;
    }
    GetModuleRegistry().RegisterModule(&s_TLSModuleFallback, nullptr, &s_TLSModuleFallbackInitialized);
}
