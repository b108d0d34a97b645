#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"
#include <cerrno>
#include <sys/xattr.h>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

namespace
{
// The backup-exclusion attribute; Linux keeps attributes of ordinary users in the "user."
// namespace.
const char kExcludedFromBackupAttribute[] = "user.com.apple.MobileBackup";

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

bool SetExcludedFromBackup(const char* path, bool excluded)
{
    if (path == nullptr)
        return false;
    if (excluded)
    {
        const char value = 1;
        return setxattr(path, kExcludedFromBackupAttribute, &value, 1, 0) == 0;
    }
    // Removing an attribute the file does not have leaves it as asked.
    return removexattr(path, kExcludedFromBackupAttribute) == 0 || errno == ENODATA;
}

LocalFileSystemiPhone::LocalFileSystemiPhone(const core::string& homeFolder) : LocalFileSystemPosix(homeFolder) {}

bool LocalFileSystemiPhone::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value)
{
    if ((mask & 9) != 0 && ((value & 9) != 0 || (mask & 8) != 0))
        return SetExcludedFromBackup(entry.GetPath(), (value & 9) != 0);
    return true;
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
