/*
 * Takes the application's folders from the bundle and the user's search paths, and turns file
 * flags into a path's backup exclusion. The folder queries ask the platform on each call and keep
 * nothing; a null answer becomes an empty string.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

namespace
{
core::string Text(const char* text)
{
    return core::string(text != nullptr ? text : "");
}

// The shell's folder answers: the bundle, and the first user-domain folder of a kind.
core::string GetBundlePath()
{
    return Text(NSBundle::mainBundle()->bundlePath());
}

core::string GetUserFolder(NSSearchPathDirectory kind)
{
    return Text(NSSearchPathForDirectoriesInDomains(kind, NSUserDomainMask, true));
}
} // namespace

bool ApplyBackupExclusionFlags(const char* path, uint32_t mask, uint32_t values)
{
    if ((mask & 9) == 0)
        return true;
    // Bit 0 in the mask can set the exclusion but not clear it: mask 1 with values 0 stops here
    // and leaves the path alone, while mask 8 with values 0 goes on and removes it.
    if ((mask & 8) == 0 && (values & 9) == 0)
        return true;
    return SetExcludedFromBackup(path, (values & 9) != 0);
}

LocalFileSystemiPhone::LocalFileSystemiPhone(const core::string& homeFolder) : LocalFileSystemPosix(homeFolder) {}

bool LocalFileSystemiPhone::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value)
{
    return ApplyBackupExclusionFlags(entry.GetPath(), mask, value);
}

core::string LocalFileSystemiPhone::GetApplicationContentsPath()
{
    return GetBundlePath();
}

core::string LocalFileSystemiPhone::GetApplicationPath()
{
    return GetApplicationContentsPath();
}

core::string LocalFileSystemiPhone::GetTemporaryCachePath()
{
    return GetUserFolder(NSCachesDirectory);
}

core::string LocalFileSystemiPhone::GetPersistentDataPath()
{
    return GetUserFolder(NSLibraryDirectory);
}
