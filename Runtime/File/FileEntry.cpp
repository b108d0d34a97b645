/*
 * Pairs a path with a handler pointer and passes each operation on with that path, after testing
 * the handler for null. The entry caches nothing about the file, so each answer reflects the
 * handler's view at the time of the call.
 */
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/LocalFileSystemHandler.h"

FileEntry::FileEntry(const char* path, LocalFileSystemHandler* handler)
    : m_Path(path != nullptr ? path : "", kMemResource), m_Handler(handler)
{
}

FileEntry::FileEntry(const core::string& path, LocalFileSystemHandler* handler)
    : m_Path(path.c_str(), path.size(), kMemResource), m_Handler(handler)
{
}

bool FileEntry::Exists() const
{
    return m_Handler != nullptr && m_Handler->Exists(m_Path.c_str());
}

bool FileEntry::IsDirectory() const
{
    return m_Handler != nullptr && m_Handler->IsDirectory(m_Path.c_str());
}

bool FileEntry::CreateAsDirectory()
{
    if (m_Handler == nullptr)
        return false;
    // The handler writes its outcome into m_Error, which is why this method is not const. The
    // other operations leave m_Error as it was, so GetLastError() speaks only of directory
    // creation.
    return m_Handler->CreateAsDirectory(m_Path.c_str(), m_Error);
}

bool FileEntry::CreateAsFile() const
{
    return m_Handler != nullptr && m_Handler->CreateAsFile(m_Path.c_str());
}

bool FileEntry::Delete(bool recursive) const
{
    return m_Handler != nullptr && m_Handler->Delete(m_Path.c_str(), recursive);
}

uint64_t FileEntry::Size() const
{
    return m_Handler != nullptr ? m_Handler->Size(m_Path.c_str()) : 0;
}

bool FileEntry::IsLocked() const
{
    return m_Handler != nullptr && m_Handler->IsLocked(m_Path.c_str());
}

bool FileEntry::SetFlags(uint32_t mask, uint32_t flags) const
{
    return m_Handler != nullptr && m_Handler->SetFlags(m_Path.c_str(), mask, flags);
}
