#pragma once
// A path together with the handler that serves it. Each operation is forwarded to the handler;
// an entry without a handler answers false (or 0).
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Core/TriviallyRelocatable.h"
#include "Runtime/File/FileSystemTypes.h"

class LocalFileSystemHandler;

class FileEntry
{
public:
    FileEntry() : m_Path(kMemResource) {}
    FileEntry(const char* path, LocalFileSystemHandler* handler);
    FileEntry(const core::string& path, LocalFileSystemHandler* handler);

    const char* GetPath() const { return m_Path.c_str(); }
    const core::string& GetPathString() const { return m_Path; }
    LocalFileSystemHandler* GetHandler() const { return m_Handler; }
    // The error code of the last failed operation of this entry.
    FileSystemError GetLastError() const { return m_Error; }

    bool Exists() const;
    bool IsDirectory() const;
    bool CreateAsDirectory();
    bool CreateAsFile() const;
    bool Delete(bool recursive) const;
    uint64_t Size() const;
    bool IsLocked() const;
    bool SetFlags(uint32_t mask, uint32_t flags) const;

private:
    core::string m_Path;
    LocalFileSystemHandler* m_Handler = nullptr;
    FileSystemError m_Error = kFileSystemErrorNone;
};

namespace core
{
template<>
struct is_trivially_relocatable<FileEntry> : std::true_type {};
}
