#pragma once
// Start-up shared by the fuzz targets: the runtime's memory and start-up callbacks, and a quiet
// console (refusals of bad input are logged on every run).
#include <cstdarg>
#include "PlatformDependent/iPhonePlayer/PlayerCore.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Misc/EngineInitialization.h"

inline int FuzzQuietConsole(int, const char*, va_list)
{
    return 0;
}

inline void FuzzStartRuntime()
{
    PlayerStartupCore();
    SetConsolePrintHook(&FuzzQuietConsole);
}

// The runtime and the engine without graphics, with the fuzz targets' class module linked.
inline bool FuzzStartEngine()
{
    FuzzStartRuntime();
    EngineInitializationOptions options;
    options.linkedClassModule = "Fuzz";
    return InitializeEngineNoGraphics(options);
}
