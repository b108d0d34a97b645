#pragma once
// A path together with the handler that serves it: a fixed-size value that lives on the stack.
// Between construction and destruction an entry is attached to at most one handler; the
// handler's state of an open file (handlerData) travels with it.
//
// A path that does not fit the 1040-byte buffer is refused: the entry is left empty, without a
// handler, with kFileSystemErrorFailed, and the refusal is logged. Cutting it short could name a
// different file.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Core/TriviallyRelocatable.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemHandler;
class FileAccessorHandler;
class FileAccessor;

class FileEntry
{
public:
    FileEntry();
    // Routes the path through the virtual file system and attaches the entry to its handler.
    explicit FileEntry(const char* path);
    explicit FileEntry(const core::string& path);
    // Attaches the entry to the given handler (none for null) without routing; the path is
    // stored as given, separators unconverted.
    FileEntry(const char* path, FileSystemHandler* handler);
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Detaches, stores the path with '\' turned into '/', then attaches to the handler the
    // virtual file system routes the path to. False when the path was refused.
    bool Set(const char* path);

    const char* GetPath() const { return m_Path; }
    FileSystemHandler* GetHandler() const { return m_Handler; }
    FileAccessorHandler* GetAccessor() const { return m_Accessor; }
    void* GetHandlerData() const { return m_HandlerData; }
    FileSystemError GetError() const { return m_Error; }
    // The error of the last operation on this entry (the core file helpers' name).
    FileSystemError GetLastError() const { return m_Error; }

    // For handlers: bind the entry, keep per-open state and report errors.
    void SetHandler(FileSystemHandler* handler, FileAccessorHandler* accessor)
    {
        m_Handler = handler;
        m_Accessor = accessor;
    }
    void SetAccessor(FileAccessorHandler* accessor) { m_Accessor = accessor; }
    void SetHandlerData(void* data) { m_HandlerData = data; }
    void SetError(FileSystemError error) const { m_Error = error; }

    // Forwarded to the owning handler; false (or 0) for an entry without one. They change only
    // the entry's error code, hence const.
    bool Exists() const;
    bool Delete(bool recursive) const;
    bool CreateDirectory() const;
    bool IsDirectory() const;
    // IsDirectory and Exists.
    bool IsExistingDirectory() const;
    bool CreateAsFile() const;
    bool SetAttributes(uint32_t mask, uint32_t value) const;
    bool IsLocked() const;
    bool GetFileLocation(core::string& physicalPath, uint64_t& offset, uint64_t& size) const;
    // The size through the accessor handler (0 without one).
    uint64_t Size() const;

    // The core file helpers' names of CreateDirectory and SetAttributes.
    bool CreateAsDirectory() const { return CreateDirectory(); }
    bool SetFlags(uint32_t mask, uint32_t value) const { return SetAttributes(mask, value); }

    // Locks the entry's file through its handler. On success with an accessor given, the
    // accessor takes over the locked open file (and this entry no longer holds it), so it can
    // read and write the file it locked.
    static bool LockEntry(FileEntry& entry, FileLockOperation operation, FileAccessor* accessor);

private:
    friend class FileAccessor;
    void CopyFrom(const FileEntry& other);
    bool StorePath(const char* path, bool convertSeparators);
    void Detach();

    char m_Path[kFileSystemMaxPath];
    FileSystemHandler* m_Handler;
    FileAccessorHandler* m_Accessor;
    void* m_HandlerData;
    mutable FileSystemError m_Error;
};

namespace core
{
template <>
struct is_trivially_relocatable<FileEntry> : std::true_type
{
};
} // namespace core
