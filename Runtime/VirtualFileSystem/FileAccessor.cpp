/*
 * Passes file operations to the accessor handler found in m_Entry, which also carries that
 * handler's open state in its handlerData. Open replaces m_Entry with its own copy of the given
 * entry, and later calls work on that copy. Reads, writes and seeks depend on the accessor pointer
 * alone; m_IsOpen only decides whether Open, Close and the destructor have something to close.
 * Without an accessor, transfers and seeks fail, and Position and Size answer 0.
 */
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileAccessorHandler.h"

FileAccessor::FileAccessor() : m_IsOpen(false) {}

FileAccessor::~FileAccessor()
{
    // Runs before m_Entry is destroyed, while its accessor and handlerData are still in place.
    if (m_IsOpen && m_Entry.GetAccessor() != nullptr)
        m_Entry.GetAccessor()->Close(m_Entry);
}

bool FileAccessor::Open(const FileEntry& entry, FileOpenMode mode, uint32_t flags)
{
    // Must precede the assignment, which drops the handlerData needed to close the old file.
    if (m_IsOpen)
        Close();
    m_Entry = entry;
    // Assigning an entry to itself returns early and keeps the old handlerData, so it is cleared
    // here.
    m_Entry.SetHandlerData(nullptr);
    m_IsOpen = true;
    // Read after the assignment, since attaching the copy can change its accessor.
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Open(m_Entry, mode, flags);
}

bool FileAccessor::Open(const char* path, FileOpenMode mode, uint32_t flags)
{
    return Open(FileEntry(path), mode, flags);
}

bool FileAccessor::Close()
{
    if (!m_IsOpen)
        return true;
    // The entry stays marked open: every handler's Close is harmless on a closed entry, so the
    // destructor may close again.
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    // False as well when Open found no accessor, because m_IsOpen is set regardless.
    return accessor != nullptr && accessor->Close(m_Entry);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* count)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->Read(m_Entry, size, buffer, count) : NothingTransferred(count);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->ReadAt(m_Entry, position, size, buffer, count) : NothingTransferred(count);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* count)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->Write(m_Entry, size, data, count) : NothingTransferred(count);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* count)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->WriteAt(m_Entry, position, size, data, count) : NothingTransferred(count);
}

bool FileAccessor::Seek(int64_t offset, FileOrigin origin)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Position()
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->Position(m_Entry) : 0;
}

bool FileAccessor::SetLength(uint64_t length)
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr && accessor->SetLength(m_Entry, length);
}

uint64_t FileAccessor::Size()
{
    FileAccessorHandler* accessor = m_Entry.GetAccessor();
    return accessor != nullptr ? accessor->Size(m_Entry) : 0;
}
