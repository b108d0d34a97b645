// Stand-in for the TLS module's registration until the TLS layer joins the engine: the module
// registers the usual way with an empty record.
#include "Runtime/Modules/ModuleRegistry.h"

static const ModuleRegistrationInfo s_TLSModule = {nullptr, 0};
static bool s_TLSModuleInitialized = false;

void RegisterTLSModule()
{
    GetModuleRegistry().RegisterModule(&s_TLSModule, nullptr, &s_TLSModuleInitialized);
}
