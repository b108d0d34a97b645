/*
 * Supplies the answers for operations a handler does not implement itself. Most go through
 * NotSupported, which fails and records the reason in the entry; a few answer false, null or an
 * empty value and leave the entry's error code as it was. DeleteRecursive is the exception that
 * does real work, by way of Delete.
 */
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

namespace
{
bool NotSupported(FileEntry& entry)
{
    entry.SetError(kFileSystemErrorNotSupported);
    return false;
}
} // namespace

bool FileSystemHandler::GetParentDirectory(FileEntry&, core::string&)
{
    return false;
}

// Callers have to expect null here, not an empty string.
const char* FileSystemHandler::LastPathComponent(const char*)
{
    return nullptr;
}

bool FileSystemHandler::QueryAttribute(FileEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsSymLink(FileEntry& entry)
{
    return NotSupported(entry);
}

// False can mean "writable" or "cannot tell"; the error code in the entry separates the two.
bool FileSystemHandler::IsReadOnly(FileEntry& entry)
{
    return NotSupported(entry);
}

int64_t FileSystemHandler::GetLastModified(FileEntry& entry)
{
    // Called for the error code alone; the 0 returned below is the value FileSystemEntry uses for
    // an unknown time.
    NotSupported(entry);
    return 0;
}

bool FileSystemHandler::IsLocked(FileEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::ReservedQuery(FileEntry&, uint32_t)
{
    return false;
}

// Sets no error code, so the entry may still show the one from an earlier operation.
bool FileSystemHandler::SetAttributes(FileEntry&, uint32_t, uint32_t)
{
    return false;
}

bool FileSystemHandler::CreateAsFile(FileEntry&)
{
    return false;
}

bool FileSystemHandler::DeleteRecursive(FileEntry& entry)
{
    // The deletion's own answer: a tree that could not be removed whole is a failure.
    return Delete(entry, true);
}

bool FileSystemHandler::GetRealPath(FileEntry& entry, FileEntry&)
{
    return NotSupported(entry);
}

bool FileSystemHandler::SetReadOnly(FileEntry& entry, bool)
{
    return NotSupported(entry);
}

// The error goes into the source entry; the destination is left untouched, so callers must look at
// the source for the reason.
bool FileSystemHandler::Copy(FileEntry& source, FileEntry&)
{
    return NotSupported(source);
}

bool FileSystemHandler::Move(FileEntry& source, FileEntry&)
{
    return NotSupported(source);
}

FileSystemReservedValue FileSystemHandler::ReservedValue(FileEntry&)
{
    return FileSystemReservedValue{{0, 0, 0, 0}};
}

bool FileSystemHandler::IsAvailable(FileEntry& entry, uint32_t)
{
    return NotSupported(entry);
}

// The path, offset and size are not written, so they mean nothing unless the result is true.
bool FileSystemHandler::GetFileLocation(FileEntry& entry, core::string&, uint64_t&, uint64_t&)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Touch(FileEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::SetLastModified(FileEntry& entry, int64_t)
{
    return NotSupported(entry);
}

bool FileSystemHandler::ReservedOperation(FileEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::ResolvesRelativePaths(const char*)
{
    return false;
}

core::string FileSystemHandler::ReservedString1(const char*)
{
    return core::string();
}

core::string FileSystemHandler::ReservedString2(const char*)
{
    return core::string();
}
