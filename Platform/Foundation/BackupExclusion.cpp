#include "Platform/Foundation/BackupExclusion.h"
#include <cerrno>
#include <sys/xattr.h>

namespace
{
const char kExcludedFromBackupAttribute[] = "user.com.apple.MobileBackup";
}

bool SetExcludedFromBackup(const char* path, bool excluded)
{
    if (path == nullptr)
    {
        errno = EINVAL;
        return false;
    }
    if (excluded)
    {
        const char value = 1;
        return setxattr(path, kExcludedFromBackupAttribute, &value, 1, 0) == 0;
    }
    return removexattr(path, kExcludedFromBackupAttribute) == 0;
}

bool IsExcludedFromBackup(const char* path)
{
    char value = 0;
    return path != nullptr && getxattr(path, kExcludedFromBackupAttribute, &value, 1) >= 0;
}
