/*
 * Returns the shell's documents and caches folders as engine strings, checking on each call that
 * the directory exists and creating it when it does not, so a folder removed meanwhile is made
 * again.
 */
#include "PlatformDependent/iPhonePlayer/DataPaths.h"
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
core::string EnsureDirectory(const char* directory)
{
    if (directory == nullptr || directory[0] == '\0')
        return core::string();
    core::string path(directory);
    if (IsDirectoryCreated(path) || CreateDirectoryRecursive(path))
        return path;
    return core::string();
}
} // namespace

core::string GetPersistentDataPath()
{
    return EnsureDirectory(ShellDocumentsFolder());
}

core::string GetTemporaryCachePath()
{
    return EnsureDirectory(ShellCachesFolder());
}
