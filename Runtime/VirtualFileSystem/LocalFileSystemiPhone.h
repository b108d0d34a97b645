#pragma once
// The local handler of this system: POSIX file access, with the application's folders taken from
// the platform's bundle and user folders, and the backup-exclusion attribute behind
// SetAttributes.
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    explicit LocalFileSystemiPhone(const core::string& homeFolder = core::string());

    // Mask bit 0 or 3 selects the backup exclusion: set when the value has bit 0 or 3, removed
    // otherwise (answer: whether the attribute call succeeded). Every other mask: true.
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;

    // The application bundle.
    core::string GetApplicationContentsPath() override;
    core::string GetApplicationPath() override;
    // The user's caches folder.
    core::string GetTemporaryCachePath() override;
    // The user's Library folder.
    core::string GetPersistentDataPath() override;
};

// Sets (flag true) or removes the extended attribute that excludes the path from device backups;
// true when the system call succeeded.
bool SetExcludedFromBackup(const char* path, bool excluded);
