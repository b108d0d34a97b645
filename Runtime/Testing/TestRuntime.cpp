#include "Runtime/Testing/TestRuntime.h"
#include "PlatformDependent/iPhonePlayer/PlayerCore.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Utilities/CommandLine.h"
#include <cstdlib>
#include <vector>

// The player's start-up order: the script collector before any thread starts (executables that
// need it in another mode start it first themselves), boot options and switches from the
// arguments (test executables have no bundle, so no boot.config), then the one-time runtime
// initialisation: main thread, memory manager, static start-up callbacks. A test executable is a
// native test run, not an interactive session: the engine chooses what it chooses for one (the
// graphics client without a render thread, so that tests read the null device on their own
// thread).
void TestRuntimeStartup(int argc, char** argv)
{
    // Mesa's software rasteriser draws in the calling thread instead of starting a thread per
    // core that lives until the process ends: LeakSanitizer's check at exit stops every thread,
    // and under load its tracer crashes on those. Before any thread, as setenv must be; a value
    // the caller set stays.
    setenv("LP_NUM_THREADS", "0", 0);
    osk::StartCollector();
    const char* const* arguments = argv;
    BootConfig::InitFromCommandLine(argc > 1 ? arguments + 1 : nullptr, argc > 1 ? argc - 1 : 0);
    // The command line keeps the array: it lives as long as the process.
    static std::vector<const char*> s_Arguments;
    s_Arguments.assign(arguments, arguments + (argc > 0 ? argc : 0));
    s_Arguments.push_back("-runNativeTests");
    SetupArgv(static_cast<int>(s_Arguments.size()), s_Arguments.data());
    PlayerStartupCore();
}

void TestRuntimeShutdown()
{
    PlayerShutdownCore();
}
