// Stand-in for the engine's module registration until class and module registration joins the
// engine: no engine module registers yet.
#include "Runtime/Modules/ModuleRegistry.h"

void RegisterEngineModules()
{
}
