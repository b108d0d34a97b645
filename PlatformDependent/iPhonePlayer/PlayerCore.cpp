/*
 * Brings the base runtime up and down under one flag, which makes repeated calls harmless and lets
 * a start follow a shutdown.
 */
#include "PlatformDependent/iPhonePlayer/PlayerCore.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/RandomEntropy.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
bool s_Started = false;
}

void PlayerStartupCore()
{
    if (s_Started)
        return;
    // Set before the callbacks run, so a nested start returns at once; shutdown clears it first
    // likewise.
    s_Started = true;
    Thread::SetCurrentThreadAsMainThread();
    InitializeMemory();
    SetEntropyDeviceIdentifierQuery(QueryVendorId);
    RunStartupCallbacks();
}

bool IsPlayerCoreStarted()
{
    return s_Started;
}

void PlayerShutdownCore()
{
    if (!s_Started)
        return;
    s_Started = false;
    RunShutdownCallbacks();
    CleanupLogListeners();
}
