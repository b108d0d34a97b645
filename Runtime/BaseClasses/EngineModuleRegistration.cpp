// The module-registration routine that the module registry runs once: every engine module of
// the build appends its requirement table to the registry, with a second-phase callback that
// does nothing and the callbacks that set and clear its initialised flag. This file defines
// nothing else, so that the routine is the only thing the registry pulls in from here.
#include "Runtime/BaseClasses/EngineModules.h"

void RegisterEngineModules()
{
    RegisterEngineModuleRecords();
}
