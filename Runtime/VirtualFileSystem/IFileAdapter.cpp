/*
 * Bridges an entry's open-file calls to a single IFile object. CreateEntryForFile hangs a new
 * adapter on an entry, Open stores the file in the entry's handler data, and the other operations
 * fetch it from there. Close ends the adapter's life, so it must be the last call made through it.
 */
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/IFile.h"

namespace
{
IFile* OpenFile(FileEntry& entry)
{
    // Null before a successful Open, in which case the callers answer with failure or zero.
    return static_cast<IFile*>(entry.GetHandlerData());
}
} // namespace

IFileAdapter::IFileAdapter(MemLabelId label, IFile* file, bool ownsFile)
    : m_File(file), m_Label(label), m_OwnsFile(ownsFile ? 1 : 0)
{
}

IFileAdapter::~IFileAdapter() = default;

bool IFileAdapter::Open(FileEntry& entry, FileOpenMode, uint32_t)
{
    // Mode and flags are ignored; the file object decides itself what it allows. After a failure
    // the adapter still exists, and Close is what frees it.
    if (m_File == nullptr || !m_File->Open())
    {
        entry.SetError(kFileSystemErrorFailed);
        return false;
    }
    entry.SetHandlerData(m_File);
    entry.SetError(kFileSystemErrorNone);
    return true;
}

bool IFileAdapter::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    IFile* file = OpenFile(entry);
    return file != nullptr ? file->ReadAt(position, size, buffer, count) : NothingTransferred(count);
}

bool IFileAdapter::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* count)
{
    IFile* file = OpenFile(entry);
    return file != nullptr ? file->Read(size, buffer, count) : NothingTransferred(count);
}

bool IFileAdapter::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* count)
{
    IFile* file = OpenFile(entry);
    return file != nullptr ? file->WriteAt(position, size, data, count) : NothingTransferred(count);
}

bool IFileAdapter::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* count)
{
    IFile* file = OpenFile(entry);
    return file != nullptr ? file->Write(size, data, count) : NothingTransferred(count);
}

bool IFileAdapter::Close(FileEntry& entry)
{
    bool result = true;
    // A file that is not owned is neither closed nor deleted here; that stays with its owner.
    if (m_OwnsFile != 0 && m_File != nullptr)
    {
        result = m_File->Close();
        TEVRA_DELETE(m_File, m_Label);
    }
    m_File = nullptr;
    entry.SetHandlerData(nullptr);
    // The entry must drop its pointer before the adapter deletes itself. After that deletion only
    // the local result may be touched.
    entry.SetAccessor(nullptr);
    TEVRA_DELETE(this, m_Label);
    return result;
}

bool IFileAdapter::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t IFileAdapter::Position(FileEntry& entry)
{
    IFile* file = OpenFile(entry);
    return file != nullptr ? file->Position() : 0;
}

bool IFileAdapter::SetLength(FileEntry& entry, uint64_t length)
{
    IFile* file = OpenFile(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t IFileAdapter::Size(FileEntry& entry)
{
    IFile* file = OpenFile(entry);
    return file != nullptr ? file->Size() : 0;
}

FileEntry CreateEntryForFile(MemLabelId label, IFile* file, bool ownsFile)
{
    FileEntry entry;
    IFileAdapter* adapter = TEVRA_NEW(IFileAdapter, label)(label, file, ownsFile);
    // Only the accessor is set: the file is not opened yet.
    entry.SetAccessor(adapter);
    return entry;
}
