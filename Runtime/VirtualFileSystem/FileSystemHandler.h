#pragma once
// The interface of one file system: the open-file operations, then the file-system operations.
// Operations a handler does not implement keep the default bodies here, which answer false and,
// where noted, leave kFileSystemErrorNotSupported in the entry.
//
// Handlers are asked for paths by the virtual file system while it holds its routing lock
// shared: CanHandle, IsAbsolutePath, ResolvesRelativePaths and ToAbsolutePath must not mount or
// unmount handlers.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

struct FileSystemReservedValue
{
    uint32_t words[4];
};

class FileSystemHandler : public FileAccessorHandler
{
public:
    // True when this handler serves the path.
    virtual bool CanHandle(const char* path) = 0;
    virtual core::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    // Binds the entry to this handler (handler and accessor); Detach releases what it bound.
    virtual void Attach(FileEntry& entry) = 0;
    virtual void Detach(FileEntry& entry) = 0;
    // "Local", "Chain", "Memory", "Archive", ...
    virtual const char* GetName() const = 0;

    // Default: false.
    virtual bool GetParentDirectory(FileEntry& entry, core::string& parent);
    // Pointer into the path after its last separator. Default: null.
    virtual const char* LastPathComponent(const char* path);
    virtual bool IsDirectory(FileEntry& entry) = 0;
    // Default: not supported.
    virtual bool QueryAttribute(FileEntry& entry);
    virtual bool IsSymLink(FileEntry& entry);
    virtual bool IsReadOnly(FileEntry& entry);
    // Engine date-time ticks. Default: not supported, 0 (the cleared date-time).
    virtual int64_t GetLastModified(FileEntry& entry);
    virtual bool IsLocked(FileEntry& entry);
    // Default: false; no handler answers true.
    virtual bool ReservedQuery(FileEntry& entry, uint32_t argument);
    // Default: false.
    virtual bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value);
    // Creates an empty file. Default: false.
    virtual bool CreateAsFile(FileEntry& entry);
    virtual bool CreateDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    // Default: Delete(entry, true), with its answer.
    virtual bool DeleteRecursive(FileEntry& entry);
    // Default: not supported.
    virtual bool GetRealPath(FileEntry& entry, FileEntry& realPath);
    virtual bool Lock(FileEntry& entry, FileLockOperation operation) = 0;
    // Default: not supported.
    virtual bool SetReadOnly(FileEntry& entry, bool readOnly);
    virtual bool Copy(FileEntry& source, FileEntry& target);
    virtual bool Move(FileEntry& source, FileEntry& target);
    // Default: all zero.
    virtual FileSystemReservedValue ReservedValue(FileEntry& entry);
    // Default: not supported.
    virtual bool IsAvailable(FileEntry& entry, uint32_t flags);
    // Where the file's bytes lie in a real file. Default: not supported.
    virtual bool GetFileLocation(FileEntry& entry, core::string& physicalPath, uint64_t& offset, uint64_t& size);
    // Appends the folder's contents to the list (with their full paths; never "." and "..").
    virtual bool Enumerate(FileEntry& entry, FileSystemEntryList& list, bool recursive, uint64_t& totalSize,
                           uint32_t flags) = 0;
    // Sets access and modification time to now. Default: not supported.
    virtual bool Touch(FileEntry& entry);
    virtual bool SetLastModified(FileEntry& entry, int64_t ticks);
    virtual bool Exists(FileEntry& entry) = 0;
    // Default: not supported; no handler overrides it.
    virtual bool ReservedOperation(FileEntry& entry);
    // True when the handler turns the relative path into an absolute one of its own. Default:
    // false.
    virtual bool ResolvesRelativePaths(const char* path);
    // Default: empty; no handler overrides them.
    virtual core::string ReservedString1(const char* argument);
    virtual core::string ReservedString2(const char* argument);
};
