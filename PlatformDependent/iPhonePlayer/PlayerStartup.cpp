#include "PlatformDependent/iPhonePlayer/PlayerStartup.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "PlatformDependent/iPhonePlayer/PlayerCore.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/SettingsBundle.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/BuildInfo.h"
#include "Runtime/Utilities/CommandLine.h"

// Set by the build (Classes/CMakeLists.txt); the version is the engine's own (BuildInfo.h).
#ifndef TEVRA_BUILD_BRANCH
#define TEVRA_BUILD_BRANCH "unknown"
#endif
#ifndef TEVRA_BUILD_TYPE
#define TEVRA_BUILD_TYPE "unknown"
#endif
#ifndef TEVRA_SCRIPTING_BACKEND
#define TEVRA_SCRIPTING_BACKEND "oskrel"
#endif

void TevraPreInit(int argc, const char* const* argv, const char* bundleFolder)
{
    ConsolePrintf("Built from '%s' branch, Version '%s', Build type '%s', Scripting Backend '%s'\n", TEVRA_BUILD_BRANCH,
                  kEngineVersionText, TEVRA_BUILD_TYPE, TEVRA_SCRIPTING_BACKEND);
    RegisterSettingsDefaults();

    const char* const* arguments = argc >= 2 ? argv + 1 : nullptr;
    const int argumentCount = argc >= 2 ? argc - 1 : 0;
    if (!BootConfig::InitFromFile(arguments, argumentCount, "%s/%s/%s", bundleFolder != nullptr ? bundleFolder : ".",
                                  "Data", "boot.config"))
    {
        DebugStringToFile("no boot config - using default values", "PlatformDependent/iPhonePlayer/LibEntryPoint", 167,
                          kLogModeWarning);
        BootConfig::InitFromCommandLine(arguments, argumentCount);
    }

    SetupArgv(argc, argv);
    PlayerStartupCore();
}

void TevraPlayerShutdown()
{
    // The engine itself is shut down by PlayerCleanup (CleanupEngine), which also stops the
    // loading and batch-deletion threads.
    // Preferences are written through as they change; this stores any change whose write failed.
    PlayerPrefs::Sync();
    PlayerShutdownCore();
    // Last: tears down the allocators; later frees go through their owners' lookup.
    GetMemoryManager().ThreadCleanup();
}
