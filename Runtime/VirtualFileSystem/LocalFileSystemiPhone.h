#pragma once
// The local handler of this system: POSIX file access, with the application's folders taken from
// the platform's bundle and user folders, and the backup-exclusion attribute behind
// SetAttributes.
#include <cstdint>
#include "Platform/Foundation/BackupExclusion.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    explicit LocalFileSystemiPhone(const core::string& homeFolder = core::string());

    // The backup exclusion of the entry's path (ApplyBackupExclusionFlags).
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;

    // The application bundle.
    core::string GetApplicationContentsPath() override;
    core::string GetApplicationPath() override;
    // The user's caches folder.
    core::string GetTemporaryCachePath() override;
    // The user's Library folder.
    core::string GetPersistentDataPath() override;
};

// Applies the engine's file flags to the path's backup exclusion: only bits 0 and 3 matter. A mask
// with neither does nothing; a mask without bit 3 whose values have neither does nothing;
// otherwise the path is excluded when the values have bit 0 or 3 and returned to backups when
// not. True when nothing was to do or the attribute was set or removed; false when the path is
// missing or the attribute to remove was never there.
bool ApplyBackupExclusionFlags(const char* path, uint32_t mask, uint32_t values);
