/*
 * Answers questions about the system, mostly by asking the shell accessors or the operating system
 * on each call. Only the version number is kept between calls, in a static without a lock. Facts
 * that can't be had come back as 0, "UNKNOWN" or the caller's own input instead of an error.
 */
#include "PlatformDependent/iPhonePlayer/PlatformHooks.h"
#include <sys/utsname.h>
#include <cstdio>
#include "PlatformDependent/iPhonePlayer/ProcessImages.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

namespace
{
int s_OperatingSystemVersion = 0;
} // namespace

core::string GetOperatingSystemText()
{
    const char* name = GetSystemName();
    const char* version = GetSystemVersion();
    core::string text(name != nullptr ? name : "", kMemString);
    text += " ";
    text += version != nullptr ? version : "";
    return text;
}

int ParseOperatingSystemVersion(const char* version)
{
    if (version == nullptr)
        return 0;
    int major = 0, minor = 0, patch = 0;
    // sscanf answers how many parts it read: "13.4" gives 2 and leaves patch at 0, while "beta"
    // gives 0 and an empty text a negative number.
    if (std::sscanf(version, "%d.%d.%d", &major, &minor, &patch) < 1)
        return 0;
    // Parts beyond two digits would spill into the next: each is kept to its own range.
    if (major < 0 || major > 9999 || minor < 0 || minor > 99 || patch < 0 || patch > 99)
        return 0;
    // "13.4.1" gives 130401. Two digits for each lower part keep the numbers in version order.
    return major * 10000 + minor * 100 + patch;
}

int GetOperatingSystemVersionNumber()
{
    // Zero stands for not known yet, so a failed parse is never kept as an answer.
    if (s_OperatingSystemVersion == 0)
        s_OperatingSystemVersion = ParseOperatingSystemVersion(GetSystemVersion());
    return s_OperatingSystemVersion;
}

void ResetOperatingSystemVersionNumber()
{
    s_OperatingSystemVersion = 0;
}

bool UsesARFramework()
{
    for (const core::string& image : GetLoadedImageNames())
    {
        if (image.find("ARKit") != core::string::npos)
            return true;
    }
    return false;
}

core::string GetProcessorArchitectureName()
{
    struct utsname names;
    if (uname(&names) != 0 || names.machine[0] == '\0')
        return core::string("UNKNOWN", kMemString);
    return core::string(names.machine, kMemString);
}

int GraphicsMemoryEstimateForMB(int physicalMemoryMB)
{
    if (physicalMemoryMB <= 0)
        return 0;
    // 64 bits wide, because a size above 2^30 needs 2^31, which an int can't hold. For 3000 the
    // loop stops at 4096 and the result is 1024; sizes of 1 and 2 give 0.
    int64_t power = 1;
    while (power < physicalMemoryMB)
        power <<= 1;
    return int(power / 4);
}

int GetGraphicsMemoryEstimateMB()
{
    return GraphicsMemoryEstimateForMB(GetPhysicalMemoryMB());
}

core::string GetFrameworkBundlePath(const core::string& name)
{
    core::string path = AppendPathName(GetLocalFileSystemHandler().GetApplicationPath(), core::string("Frameworks"));
    path = AppendPathNameExtension(AppendPathName(path, name), core::string("bundle"));
    if (IsFileCreated(path) && !IsDirectoryCreated(path))
        return path;
    return name;
}

void HandleNativeUnhandledException(const char* name, const char* message, const char* stackTrace)
{
    if (!Thread::IsMainThread())
        return;
    // The texts must be stored first, as nothing after the trap runs.
    StoreUnhandledExceptionTexts(name, message, stackTrace);
    __builtin_trap();
}
