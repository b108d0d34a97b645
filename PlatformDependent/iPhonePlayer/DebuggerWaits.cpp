/*
 * Offers two start-up pauses, one per kind of debugger, each enabled by its own boot option and
 * remembered by its own flag. The flags are plain variables without a lock.
 */
#include "PlatformDependent/iPhonePlayer/DebuggerWaits.h"
#include <cstdlib>
#include "PlatformDependent/iPhonePlayer/DebugAlert.h"
#include "Runtime/Bootstrap/BootConfigParameter.h"

namespace
{
BootConfigBoolOption s_WaitForNativeDebuggerOption("wait-for-native-debugger", false);
BootConfigBoolOption s_WaitForManagedDebuggerOption("wait-for-managed-debugger", false);

bool s_NativeDebuggerWaitShown = false;
bool s_ManagedDebuggerWaitShown = false;
} // namespace

bool WaitForNativeDebugger()
{
    // A disabled option leaves the flag clear, so a later call checks the option again.
    if (s_NativeDebuggerWaitShown || !s_WaitForNativeDebuggerOption.Get(0))
        return false;
    ShowDebugAlert("You can attach a native debugger now if you want", nullptr);
    s_NativeDebuggerWaitShown = true;
    return true;
}

bool WaitForManagedDebugger()
{
    if (s_ManagedDebuggerWaitShown)
        return false;
    // The variable's mere presence enables the wait; its value is not looked at.
    if (getenv("TEVRA_GIVE_CHANCE_TO_ATTACH_DEBUGGER") == nullptr && !s_WaitForManagedDebuggerOption.Get(0))
        return false;
    ShowDebugAlert("You can attach a managed debugger now if you want", nullptr);
    s_ManagedDebuggerWaitShown = true;
    return true;
}

void ResetDebuggerWaits()
{
    s_NativeDebuggerWaitShown = false;
    s_ManagedDebuggerWaitShown = false;
}
