/*
 * Binds a path to the handler that serves it and forwards file operations there. Set stores the
 * path, asks the virtual file system for a handler and lets that handler attach to the entry;
 * Detach undoes this before an entry is reused or destroyed. Copies attach on their own and start
 * without open state, which LockEntry therefore moves by hand. The forwarding operations answer
 * false or 0 when no handler or accessor is bound.
 */
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

FileEntry::FileEntry() : m_Handler(nullptr), m_Accessor(nullptr), m_HandlerData(nullptr), m_Error(kFileSystemErrorNone)
{
    m_Path[0] = '\0';
}

FileEntry::FileEntry(const char* path) : FileEntry()
{
    Set(path);
}

FileEntry::FileEntry(const core::string& path) : FileEntry()
{
    Set(path.c_str());
}

FileEntry::FileEntry(const char* path, FileSystemHandler* handler) : FileEntry()
{
    // A refused path must stay without a handler, so attaching waits until the path is stored.
    if (StorePath(path, false) && handler != nullptr)
        handler->Attach(*this);
}

FileEntry::FileEntry(const FileEntry& other) : FileEntry()
{
    CopyFrom(other);
}

FileEntry& FileEntry::operator=(const FileEntry& other)
{
    // Without this test Detach would empty the path before CopyFrom could read it.
    if (this == &other)
        return *this;
    Detach();
    CopyFrom(other);
    return *this;
}

FileEntry::~FileEntry()
{
    Detach();
}

void FileEntry::CopyFrom(const FileEntry& other)
{
    memcpy(m_Path, other.m_Path, strlen(other.m_Path) + 1);
    m_Handler = other.m_Handler;
    m_Accessor = other.m_Accessor;
    // Open state is not shared: with the same pointer in both, two entries would refer to one open
    // file.
    m_HandlerData = nullptr;
    m_Error = kFileSystemErrorNone;
    // Called last, so the handler sees the path and the other fields already filled in.
    if (m_Handler != nullptr)
        m_Handler->Attach(*this);
}

void FileEntry::Detach()
{
    // The handler goes first, while the path and handlerData are still there for it to use.
    if (m_Handler != nullptr)
        m_Handler->Detach(*this);
    m_Path[0] = '\0';
    m_Handler = nullptr;
    m_Accessor = nullptr;
    m_HandlerData = nullptr;
    m_Error = kFileSystemErrorNone;
}

bool FileEntry::StorePath(const char* path, bool convertSeparators)
{
    if (path == nullptr)
        path = "";
    const size_t length = strlen(path);
    // The terminator needs a byte too: with 1040 bytes, a path of 1039 characters fits and one of
    // 1040 is refused.
    if (length >= sizeof(m_Path))
    {
        m_Path[0] = '\0';
        m_Error = kFileSystemErrorFailed;
        TEVRA_LOG_ERROR("File path is too long (%zu characters, at most %zu): %.128s...", length, sizeof(m_Path) - 1,
                        path);
        return false;
    }
    // Runs up to and including index length, so the terminator is copied as well.
    for (size_t i = 0; i <= length; ++i)
        m_Path[i] = convertSeparators && path[i] == '\\' ? '/' : path[i];
    return true;
}

bool FileEntry::Set(const char* path)
{
    // Detach empties m_Path, so path must not point into this entry's own buffer.
    Detach();
    if (!StorePath(path, true))
        return false;
    // Routing sees the path as it was passed, before the separators were converted.
    FileSystemHandler* handler = GetVirtualFileSystem().FindHandler(path != nullptr ? path : "");
    if (handler != nullptr)
        handler->Attach(*this);
    // Also true when no handler was found; it tells only that the path was stored.
    return true;
}

namespace
{
FileEntry& Mutable(const FileEntry& entry)
{
    // Handler operations record their error code in the entry; nothing else of it changes.
    return const_cast<FileEntry&>(entry);
}
} // namespace

bool FileEntry::Exists() const
{
    return m_Handler != nullptr && m_Handler->Exists(Mutable(*this));
}

bool FileEntry::Delete(bool recursive) const
{
    return m_Handler != nullptr && m_Handler->Delete(Mutable(*this), recursive);
}

bool FileEntry::CreateDirectory() const
{
    return m_Handler != nullptr && m_Handler->CreateDirectory(Mutable(*this));
}

bool FileEntry::IsDirectory() const
{
    return m_Handler != nullptr && m_Handler->IsDirectory(Mutable(*this));
}

bool FileEntry::IsExistingDirectory() const
{
    return IsDirectory() && Exists();
}

bool FileEntry::CreateAsFile() const
{
    return m_Handler != nullptr && m_Handler->CreateAsFile(Mutable(*this));
}

bool FileEntry::SetAttributes(uint32_t mask, uint32_t value) const
{
    return m_Handler != nullptr && m_Handler->SetAttributes(Mutable(*this), mask, value);
}

bool FileEntry::IsLocked() const
{
    return m_Handler != nullptr && m_Handler->IsLocked(Mutable(*this));
}

bool FileEntry::GetFileLocation(core::string& physicalPath, uint64_t& offset, uint64_t& size) const
{
    return m_Handler != nullptr && m_Handler->GetFileLocation(Mutable(*this), physicalPath, offset, size);
}

uint64_t FileEntry::Size() const
{
    return m_Accessor != nullptr ? m_Accessor->Size(Mutable(*this)) : 0;
}

bool FileEntry::LockEntry(FileEntry& entry, FileLockOperation operation, FileAccessor* accessor)
{
    if (entry.m_Handler == nullptr || !entry.m_Handler->Lock(entry, operation))
        return false;
    if (accessor != nullptr && operation != kFileLockRelease)
    {
        // The accessor's previous file is closed first, because the assignment below discards its
        // handlerData. A release skips this block and leaves the accessor alone.
        accessor->Close();
        accessor->m_Entry = entry;
        // The assignment leaves handlerData null, so the locked open state is moved explicitly;
        // clearing it in entry afterwards keeps a single holder.
        accessor->m_Entry.m_HandlerData = entry.m_HandlerData;
        accessor->m_IsOpen = true;
        entry.m_HandlerData = nullptr;
    }
    return true;
}
