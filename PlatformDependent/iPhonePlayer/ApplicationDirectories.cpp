#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"

// The folders come from the platform layer, which owns the shell's overrides and the XDG rules;
// this file only gives the engine its names for them.

const char* GetApplicationBundlePath()
{
    return NSBundle::mainBundle()->bundlePath();
}

const char* GetHomeDirectory()
{
    return NSHomeDirectory();
}

const char* GetDocumentsDirectory()
{
    return NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
}

const char* GetCachesDirectory()
{
    return NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true);
}

bool SetApplicationBundlePath(const char* path)
{
    return NSBundle::SetMainBundlePath(path);
}

bool SetHomeDirectory(const char* path)
{
    return foundation::SetHomeDirectory(path);
}
