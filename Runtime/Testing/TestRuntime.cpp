#include "Runtime/Testing/TestRuntime.h"
#include "PlatformDependent/iPhonePlayer/PlayerCore.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Utilities/CommandLine.h"

// The player's start-up order: the script collector before any thread starts (executables that
// need it in another mode start it first themselves), boot options and switches from the
// arguments (test executables have no bundle, so no boot.config), then the one-time runtime
// initialisation: main thread, memory manager, static start-up callbacks.
void TestRuntimeStartup(int argc, char** argv)
{
    osk::StartCollector();
    const char* const* arguments = argv;
    BootConfig::InitFromCommandLine(argc > 1 ? arguments + 1 : nullptr, argc > 1 ? argc - 1 : 0);
    SetupArgv(argc, arguments);
    PlayerStartupCore();
}

void TestRuntimeShutdown()
{
    PlayerShutdownCore();
}
