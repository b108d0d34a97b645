/*
 * Passes settings, events and device facts between the shell and the engine through plain
 * functions. The settings getters fetch the player settings on each call and keep no copy, so they
 * can be called before loading and follow later changes. The exception record and the fatal flag
 * are the only state kept here.
 */
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"
#include <atomic>
#include <cstdlib>
#include <cstring>
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// Returns the masked bit itself, not 1: with a mode of 10 (binary 1010), bit 1 gives 2, bit 3
// gives 8, and bits 0 and 2 give 0. Compare the result with zero, not with 1.
int DeferModeBit(int bit)
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->deferSystemGesturesMode & (1 << bit) : 0;
}

struct UnhandledExceptionRecord
{
    bool made = false;
    char* name = nullptr;
    char* message = nullptr;
    char* stackTrace = nullptr;
};
UnhandledExceptionRecord s_UnhandledException;
// Atomic so that any thread may read or change it. Relaxed order is enough because the flag stands
// alone and publishes no other data.
std::atomic<bool> s_ScriptExceptionsAreFatal{true};

// A null text becomes an empty copy, so a recorded exception without a message reads as an empty
// string, while null from a getter means that nothing was recorded.
char* CopyText(const char* text)
{
    // Plain malloc: the record outlives the engine's allocators, right to the end of the process.
    return strdup(text != nullptr ? text : "");
}
} // namespace

bool GetUseOSAutorotation()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->useOSAutorotation;
}

int GetAccelerometerFrequency()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

bool GetUseCustomAppBackgroundBehavior()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->iosUseCustomAppBackgroundBehavior;
}

int DeferSystemGesturesTopEdge()
{
    return DeferModeBit(0);
}

int DeferSystemGesturesLeftEdge()
{
    return DeferModeBit(1);
}

int DeferSystemGesturesBottomEdge()
{
    return DeferModeBit(2);
}

int DeferSystemGesturesRightEdge()
{
    return DeferModeBit(3);
}

bool GetHideHomeButton()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->hideHomeButton;
}

void SetDeepLinkURL(const char* url)
{
    PlayerSettings* settings = GetPlayerSettings();
    // This check has to stay ahead of the use of settings below. A link that arrives too early is
    // not kept for later delivery.
    FAIL_IF(settings == nullptr, "The deep link \"%s\" arrived before the player settings were loaded; it is dropped",
            url != nullptr ? url : "");
    // A null URL is stored as an empty string.
    settings->SetDeepLinkURL(core::string(url != nullptr ? url : ""));
}

const char* GetDeviceModel()
{
    return QueryModelIdentifier();
}

const char* GetDeviceName()
{
    return QueryDeviceName();
}

const char* GetSystemName()
{
    return QuerySystemName();
}

const char* GetSystemVersion()
{
    return QuerySystemVersion();
}

const char* GetVendorIdentifier()
{
    return QueryVendorId();
}

const char* GetDocumentsFolder()
{
    return ShellDocumentsFolder();
}

const char* GetCachesFolder()
{
    return ShellCachesFolder();
}

void StoreUnhandledExceptionTexts(const char* name, const char* message, const char* stackTrace)
{
    // Keeping the first record also keeps the getters' pointers valid: the copies are neither
    // replaced nor freed, so a caller may hold them until the process ends.
    if (s_UnhandledException.made)
        return;
    s_UnhandledException.made = true;
    s_UnhandledException.name = CopyText(name);
    s_UnhandledException.message = CopyText(message);
    s_UnhandledException.stackTrace = CopyText(stackTrace);
}

bool HasUnhandledExceptionTexts()
{
    return s_UnhandledException.made;
}

const char* GetUnhandledExceptionName()
{
    return s_UnhandledException.name;
}

const char* GetUnhandledExceptionMessage()
{
    return s_UnhandledException.message;
}

const char* GetUnhandledExceptionStackTrace()
{
    return s_UnhandledException.stackTrace;
}

bool GetScriptExceptionsAreFatal()
{
    return s_ScriptExceptionsAreFatal.load(std::memory_order_relaxed);
}

void SetScriptExceptionsAreFatal(bool fatal)
{
    s_ScriptExceptionsAreFatal.store(fatal, std::memory_order_relaxed);
}
