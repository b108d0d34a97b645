#include "Runtime/Modules/ModuleRegistry.h"

// The job system lists no types of its own.
static const ModuleRegistrationInfo s_JobSystemModule = {nullptr, 0};
static bool s_JobSystemModuleInitialized = false;

void RegisterJobSystemModule()
{
    GetModuleRegistry().RegisterModule(&s_JobSystemModule, nullptr, &s_JobSystemModuleInitialized);
}
