#pragma once
// The handler of the device's own file system, with the operations that tell where the
// application, its data, its caches and the user's files live.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    // The application bundle's path.
    virtual core::string GetApplicationContentsPath() = 0;
    virtual core::string GetApplicationPath() = 0;
    // GetDataFolder joined with "Managed".
    virtual core::string GetScriptingFolder() = 0;
    // GetApplicationPath joined with "Data".
    virtual core::string GetDataFolder() = 0;
    virtual core::string GetApplicationContentsPath2() = 0;
    virtual core::string GetTemporaryCachePath() = 0;
    virtual core::string GetPersistentDataPath() = 0;
    // "$HOME/.config/tevra3d", created (mode 0700) when missing; empty without HOME.
    virtual core::string GetUserConfigFolder() = 0;
    virtual core::string ReservedLocalString() = 0;
    // The text of the last failure of a local file operation on the calling thread (empty when
    // none failed).
    virtual core::string GetLastErrorString() = 0;
    virtual int64_t ReservedLocalValue() = 0;
    // Bytes available to unprivileged users on the file system of the path.
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) = 0;

    // The core file helpers' name of GetLastErrorString.
    core::string GetLastErrorText() { return GetLastErrorString(); }
};

// The virtual file system's local handler.
LocalFileSystemHandler& GetLocalFileSystemHandler();
