#include "Runtime/Testing/TestRuntime.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/RandomEntropy.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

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
    Thread::SetCurrentThreadAsMainThread();
    InitializeMemory();
    SetEntropyDeviceIdentifierQuery(QueryVendorId);
    RunStartupCallbacks();
}

void TestRuntimeShutdown()
{
    RunShutdownCallbacks();
    CleanupLogListeners();
}
