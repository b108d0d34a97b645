#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include <cerrno>
#include "Platform/Foundation/BackupExclusion.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"

// The folders come from the platform layer, which owns the shell's overrides, the XDG rules and
// the kept texts; this file gives the engine its names for them.

const char* ShellBundleFolder()
{
    return NSBundle::mainBundle()->bundlePath();
}

const char* ShellDocumentsFolder()
{
    return NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
}

const char* ShellLibraryFolder()
{
    return NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
}

const char* ShellCachesFolder()
{
    return NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true);
}

const char* GetHomeDirectory()
{
    return NSHomeDirectory();
}

bool ShellSetNoBackup(const char* path, bool flag)
{
    return SetExcludedFromBackup(path, flag);
}

bool SetApplicationBundlePath(const char* path)
{
    return NSBundle::SetMainBundlePath(path);
}

bool SetHomeDirectory(const char* path)
{
    return foundation::SetHomeDirectory(path);
}
