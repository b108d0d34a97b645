/*
 * Opens an entry or a path through a heap-held accessor and reads from it, either at a given
 * offset or sequentially. Both Open overloads end in the one taking an entry, which closes the
 * previous file, copies the entry and tries the accessor until it succeeds or the attempts run
 * out. m_Entry and m_Accessor are created and freed together, and both are null while closed. The
 * wait between attempts is one function pointer shared by all File objects.
 */
#include "Runtime/File/File.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

namespace
{
File::SleepFunction s_RetrySleep = &Thread::Sleep;
}

void File::SetRetrySleepFunction(SleepFunction sleep)
{
    // Null restores Thread::Sleep, so Open can call the pointer without testing it.
    s_RetrySleep = sleep != nullptr ? sleep : &Thread::Sleep;
}

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0), m_Name(kMemString) {}

File::~File()
{
    Close();
}

bool File::Open(const FileEntry& entry, FileOpenMode mode, uint32_t flags)
{
    Close();
    m_Position = 0;
    // The File keeps its own copy because the caller's entry may be a temporary, as it can be in
    // the path overload.
    m_Entry = TEVRA_NEW(FileEntry, kMemResource)(entry);
    m_Accessor = TEVRA_NEW(FileAccessor, kMemResource)();

    // With the retry flag, 5 attempts have 4 waits of 0.2 seconds between them, so a hopeless open
    // sleeps about 0.8 seconds.
    const int attempts = (flags & kOpenFlagsRetry) != 0 ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            s_RetrySleep(kRetryInterval);
        if (m_Accessor->Open(*m_Entry, mode, flags))
            return true;
    }
    Close();
    return false;
}

bool File::Open(const core::string& path, FileOpenMode mode, uint32_t flags)
{
    VirtualFileSystem& fileSystem = GetVirtualFileSystem();
    const core::string absolute = fileSystem.ToAbsolutePath(path.c_str());
    return Open(fileSystem.GetEntry(absolute.c_str()), mode, flags);
}

size_t File::Read(uint64_t position, void* buffer, size_t size)
{
    m_Position = position;
    if (m_Accessor == nullptr)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t total = 0;
    while (total < size)
    {
        uint64_t count = 0;
        // A successful read of 0 bytes means the end of the file; without the count test the loop
        // would never finish there.
        if (!m_Accessor->ReadAt(m_Position, size - total, out + total, &count) || count == 0)
            break;
        m_Position += count;
        total += static_cast<size_t>(count);
    }
    return total;
}

size_t File::Read(void* buffer, size_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t count = 0;
    // The result is not needed: count stays 0 on failure, so callers get 0 both for an error and
    // at the end of the file.
    m_Accessor->Read(size, buffer, &count);
    m_Position += count;
    return static_cast<size_t>(count);
}

uint64_t File::GetFileLength() const
{
    return m_Entry != nullptr ? m_Entry->Size() : 0;
}

bool File::Seek(int64_t offset, FileOrigin origin)
{
    if (m_Accessor == nullptr || !m_Accessor->Seek(offset, origin))
        return false;
    m_Position = m_Accessor->GetPosition();
    return true;
}

bool File::IsOpen() const
{
    return m_Entry != nullptr && m_Accessor != nullptr;
}

bool File::UsesHandler(const FileSystemHandler* handler) const
{
    if (handler == nullptr || !IsOpen())
        return false;
    // Converted to the base type first, so that the comparisons with GetAccessor() use the
    // matching pointer.
    const FileAccessorHandler* accessor = handler;
    const FileEntry& opened = m_Accessor->GetEntry();
    return m_Entry->GetHandler() == handler || m_Entry->GetAccessor() == accessor || opened.GetHandler() == handler ||
           opened.GetAccessor() == accessor;
}

bool File::Close()
{
    bool ok = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        // Logged before the deletes below, since the path text belongs to m_Entry.
        TEVRA_LOG_ERROR("Closing file %s", m_Entry != nullptr ? m_Entry->GetPath() : "");
        ok = false;
    }
    TEVRA_DELETE(m_Entry, kMemResource);
    TEVRA_DELETE(m_Accessor, kMemResource);
    m_Entry = nullptr;
    m_Accessor = nullptr;
    return ok;
}
