/*
 * Presents the contents of mounted archives as a read-only file system. MountArchive reads an
 * archive's node list and records each node in m_Files under its mount prefix plus path; later
 * calls turn a path into such a key and look it up through FindNode. Open pairs the node with a
 * referenced reader in an ArchiveReadFile, kept as the entry's handler data, which serves reads
 * until Close deletes it. m_Mutex guards the archive list and the maps. Methods holding it call
 * others that take it again, so it must be lockable repeatedly by one thread.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace
{
const uint32_t kArchivePathSeed = 0x8f37154b;

// Null for an entry that isn't open here; callers test for that before use.
ArchiveReadFile* FileOf(FileEntry& entry)
{
    return static_cast<ArchiveReadFile*>(entry.GetHandlerData());
}

FileSystemHandler* CreateArchiveFileSystem(MemLabelId label, const char* mountFolder)
{
    return TEVRA_NEW(ArchiveFileSystem, label)(label, mountFolder);
}

// The cast is valid just for handlers made by the matching create function, and the label must be
// the one given there.
void DestroyArchiveFileSystem(FileSystemHandler* handler, MemLabelId label)
{
    TEVRA_DELETE(static_cast<ArchiveFileSystem*>(handler), label);
}

bool MountArchiveInto(FileSystemHandler* handler, const char* archivePath)
{
    return static_cast<ArchiveFileSystem*>(handler)->MountArchive(archivePath, nullptr);
}

} // namespace

// A const object at namespace scope is local to its source file by default; extern makes it
// visible to others.
extern const ArchiveFileSystemFactory kArchiveFileSystemFactory = {&CreateArchiveFileSystem, &DestroyArchiveFileSystem,
                                                                   &MountArchiveInto};

// Hashes the raw bytes, without folding case or unifying slashes.
uint32_t ArchiveFileSystem::ArchivePathHash::operator()(const core::string& path) const
{
    return XXH32(path.data(), path.size(), kArchivePathSeed);
}

// Orders by unsigned bytes, with a shorter key before its extensions. Enumerate depends on this:
// keys that share a folder's prefix lie next to each other, after the folder itself.
bool ArchiveFileSystem::KeyLess::operator()(const core::string& a, const core::string& b) const
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const int order = common > 0 ? memcmp(a.data(), b.data(), common) : 0;
    return order != 0 ? order < 0 : a.size() < b.size();
}

ArchiveFileSystem::ArchiveFileSystem(MemLabelId label, const char* mountFolder)
    : m_Label(label),
      m_MountFolder(mountFolder != nullptr ? mountFolder : "", label),
      m_Archives(label),
      m_ArchivesByPath(label)
{
    // Dropping the slash lets the bare folder name match too: "arc:/" is kept as "arc:", which
    // claims both "arc:" and "arc:/a".
    if (!m_MountFolder.empty() && m_MountFolder[m_MountFolder.size() - 1] == '/')
        m_MountFolder.resize(m_MountFolder.size() - 1);
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // The map holds the one reference per archive; m_Archives lists the same readers without a
    // reference of its own.
    for (auto& archive : m_ArchivesByPath)
        archive.second->Release();
}

// Reads the archive before taking the lock, then registers it. Mounting a path that is already
// mounted returns false and drops the new reader, leaving the first one in place.
bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountPrefix)
{
    if (archivePath == nullptr)
        return false;
    ArchiveStorageReader* reader = TEVRA_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    FileEntry entry(archivePath);
    if (reader->ReadArchiveInfo(entry, 0, true, true) != kArchiveReadOk)
    {
        reader->Release();
        return false;
    }
    reader->SetMountPrefix(mountPrefix);

    bool mounted;
    {
        Mutex::AutoLock lock(m_Mutex);
        const core::string path(archivePath, m_Label);
        // On success the reference from creation passes to the map; otherwise it is released at
        // the end.
        mounted = m_ArchivesByPath.insert(path, reader).second;
        if (mounted)
        {
            // Set under the lock because the path lookups read this folder under it.
            reader->SetArchiveFolder(DeleteLastPathNameComponent(path));
            m_Archives.push_back(reader);
            for (const ArchiveNode& node : reader->GetNodes())
            {
                core::string key(reader->GetMountPrefix(), m_Label);
                key += node.path;
                // When two archives contain the same key, the one mounted last wins. The record
                // points into the reader's node list, which must therefore not move or change
                // while the archive is mounted.
                m_Files[key] = FileRecord(reader, &node);
            }
        }
    }
    // A reader's file lock is never taken under this handler's lock: opening an archive's file
    // goes through the file system, which may come back here (the player data archive is
    // searched before loose files), so the only order is reader, then handler.
    reader->ReleaseFile();
    if (!mounted)
        reader->Release();
    return mounted;
}

dynamic_array<ArchiveStorageReader*> ArchiveFileSystem::GetArchives()
{
    Mutex::AutoLock lock(m_Mutex);
    // Returns a copy of the list, so the caller can walk it without the lock; no references are
    // added for the pointers in it.
    return m_Archives;
}

bool ArchiveFileSystem::BeginsWithFolder(const char* path, const core::string& folder) const
{
    // An empty folder claims nothing, and a folder claims only itself and what lies inside it.
    if (folder.empty() || strncmp(path, folder.c_str(), folder.size()) != 0)
        return false;
    const char next = path[folder.size()];
    // The character after the match separates a folder from a longer name: "data" claims "data/x"
    // but not "database". A folder that itself ends in a slash needs no further one.
    return next == '\0' || next == '/' || folder[folder.size() - 1] == '/';
}

// Strips the mount folder, or else the first matching archive folder in mount order, and then one
// slash: with the mount folder "arc:", "arc:/a/b" becomes "a/b". A path that matches neither is
// taken as already relative to the archives. The result points into the caller's path, so it lives
// no longer than that.
const char* ArchiveFileSystem::GetPathInArchive(const char* path)
{
    if (path == nullptr)
        return "";
    const char* rest = path;
    Mutex::AutoLock lock(m_Mutex);
    if (BeginsWithFolder(path, m_MountFolder))
        rest = path + m_MountFolder.size();
    else
    {
        for (ArchiveStorageReader* reader : m_Archives)
        {
            if (BeginsWithFolder(path, reader->GetArchiveFolder()))
            {
                rest = path + reader->GetArchiveFolder().size();
                break;
            }
        }
    }
    if (*rest == '/')
        ++rest;
    return rest;
}

core::string ArchiveFileSystem::KeyOf(const char* path)
{
    return core::string(GetPathInArchive(path), m_Label);
}

// Returns the record by value, or two nulls when the key is unknown. It adds no reference to the
// reader; a caller that needs one must hold the lock around both steps, as Open does.
std::pair<ArchiveStorageReader*, const ArchiveNode*> ArchiveFileSystem::FindNode(const FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    FileMap::const_iterator found = m_Files.find(KeyOf(entry.GetPath()));
    if (found == m_Files.end())
        return FileRecord(nullptr, nullptr);
    return found->second;
}

bool ArchiveFileSystem::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    FileRecord record;
    {
        Mutex::AutoLock lock(m_Mutex);
        record = FindNode(entry);
        if (record.first == nullptr)
            return false;
        // The reference keeps the reader (and its nodes) alive once the lock is released.
        record.first->AddRef();
    }
    // Outside the handler's lock: acquiring the archive's file may open it through the file
    // system, which may ask this handler again.
    if (!record.first->AcquireFile(true))
    {
        // The file is given back before the reference, because the release may be the last one and
        // end the reader.
        record.first->ReleaseFile();
        record.first->Release();
        entry.SetError(kFileSystemErrorFailed);
        return false;
    }
    // From here on the file object stands for the reference and the acquired file; Close does
    // nothing more about them than delete it.
    ArchiveReadFile* file = TEVRA_NEW(ArchiveReadFile, kMemFile)(record.first, record.second);
    entry.SetHandler(this, this);
    entry.SetHandlerData(file);
    return true;
}

bool ArchiveFileSystem::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    ArchiveReadFile* file = FileOf(entry);
    return file != nullptr ? file->ReadAt(position, size, buffer, count) : NothingTransferred(count);
}

bool ArchiveFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* count)
{
    ArchiveReadFile* file = FileOf(entry);
    return file != nullptr ? file->Read(size, buffer, count) : NothingTransferred(count);
}

// Both write calls end in NothingTransferred, whatever the entry.
bool ArchiveFileSystem::WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t* count)
{
    return NothingTransferred(count);
}

bool ArchiveFileSystem::Write(FileEntry&, uint64_t, const void*, uint64_t* count)
{
    return NothingTransferred(count);
}

bool ArchiveFileSystem::Close(FileEntry& entry)
{
    ArchiveReadFile* file = FileOf(entry);
    // Clearing the handler data below makes a second Close end here instead of deleting the file
    // twice.
    if (file == nullptr)
        return false;
    TEVRA_DELETE(file, kMemFile);
    entry.SetError(kFileSystemErrorNone);
    entry.SetHandlerData(nullptr);
    return true;
}

bool ArchiveFileSystem::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    ArchiveReadFile* file = FileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t ArchiveFileSystem::Position(FileEntry& entry)
{
    ArchiveReadFile* file = FileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

bool ArchiveFileSystem::SetLength(FileEntry&, uint64_t)
{
    return false;
}

uint64_t ArchiveFileSystem::Size(FileEntry& entry)
{
    if (ArchiveReadFile* file = FileOf(entry))
        return file->Size();
    // An entry that isn't open is answered from the node table; an unknown path gives 0, the same
    // as an empty file.
    const FileRecord record = FindNode(entry);
    return record.second != nullptr ? static_cast<uint64_t>(record.second->size) : 0;
}

// Decides by the path alone: a path inside a claimed folder is accepted even if no archive has
// such a node. Exists answers that question.
bool ArchiveFileSystem::CanHandle(const char* path)
{
    if (path == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    if (BeginsWithFolder(path, m_MountFolder))
        return true;
    for (ArchiveStorageReader* reader : m_Archives)
    {
        if (BeginsWithFolder(path, reader->GetArchiveFolder()))
            return true;
    }
    return false;
}

core::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    return AppendPathName(m_MountFolder, path != nullptr ? path : "");
}

bool ArchiveFileSystem::IsAbsolutePath(const char* path)
{
    return CanHandle(path);
}

void ArchiveFileSystem::Attach(FileEntry& entry)
{
    entry.SetHandler(this, this);
}

void ArchiveFileSystem::Detach(FileEntry&) {}

bool ArchiveFileSystem::GetParentDirectory(FileEntry& entry, core::string& parent)
{
    // The parent is written in any case; the result tells whether that folder is itself a recorded
    // node.
    parent = DeleteLastPathNameComponent(entry.GetPath());
    Mutex::AutoLock lock(m_Mutex);
    return m_Files.find(KeyOf(parent.c_str())) != m_Files.end();
}

bool ArchiveFileSystem::IsDirectory(FileEntry& entry)
{
    const FileRecord record = FindNode(entry);
    return record.second != nullptr && (record.second->flags & kNodeDirectory) != 0;
}

bool ArchiveFileSystem::QueryAttribute(FileEntry&)
{
    return false;
}

bool ArchiveFileSystem::IsSymLink(FileEntry&)
{
    return false;
}

// Gives 0 for every entry, whether or not it exists.
int64_t ArchiveFileSystem::GetLastModified(FileEntry&)
{
    return 0;
}

bool ArchiveFileSystem::IsLocked(FileEntry&)
{
    return false;
}

// This and the other changing operations below refuse without setting an error on the entry.
bool ArchiveFileSystem::SetAttributes(FileEntry&, uint32_t, uint32_t)
{
    return false;
}

bool ArchiveFileSystem::CreateAsFile(FileEntry&)
{
    return false;
}

bool ArchiveFileSystem::CreateDirectory(FileEntry&)
{
    return false;
}

bool ArchiveFileSystem::Delete(FileEntry&, bool)
{
    return false;
}

bool ArchiveFileSystem::DeleteRecursive(FileEntry&)
{
    return false;
}

bool ArchiveFileSystem::GetRealPath(FileEntry&, FileEntry&)
{
    return false;
}

bool ArchiveFileSystem::Lock(FileEntry&, FileLockOperation)
{
    return false;
}

bool ArchiveFileSystem::Copy(FileEntry&, FileEntry&)
{
    return false;
}

bool ArchiveFileSystem::IsAvailable(FileEntry&, uint32_t)
{
    return false;
}

bool ArchiveFileSystem::Touch(FileEntry&)
{
    return false;
}

// When the path is unknown, the three outputs are left as they were.
bool ArchiveFileSystem::GetFileLocation(FileEntry& entry, core::string& physicalPath, uint64_t& offset, uint64_t& size)
{
    const FileRecord record = FindNode(entry);
    if (record.second == nullptr)
        return false;
    return record.first->GetFileLocation(*record.second, physicalPath, offset, size);
}

bool ArchiveFileSystem::Exists(FileEntry& entry)
{
    return FindNode(entry).second != nullptr;
}

// Lists a folder by walking the sorted keys from its own position. The folder must be a recorded
// node, except for the root, which fails just when nothing is recorded. A folder whose entries are
// all filtered out still returns true. The lock is held throughout, since the iterator and node
// pointers depend on the map.
bool ArchiveFileSystem::Enumerate(FileEntry& entry, FileSystemEntryList& list, bool recursive, uint64_t&,
                                  uint32_t flags)
{
    Mutex::AutoLock lock(m_Mutex);
    core::string folder = KeyOf(entry.GetPath());
    if (!folder.empty() && folder[folder.size() - 1] == '/')
        folder.resize(folder.size() - 1);
    // A path inside a claimed folder gets its results with the archive's folder in front; any
    // other gets bare keys.
    const bool qualified = IsAbsolutePath(entry.GetPath());

    FileMap::const_iterator it;
    size_t skip = 0;
    if (folder.empty())
    {
        if (m_Files.empty())
            return false;
        it = m_Files.begin();
    }
    else
    {
        it = m_Files.find(folder);
        if (it == m_Files.end())
            return false;
        ++it;
        // Length of the folder name and its slash, so that the depth test below sees just the part
        // inside the folder.
        skip = folder.size() + 1;
    }

    for (; it != m_Files.end(); ++it)
    {
        const core::string& key = it->first;
        if (!folder.empty())
        {
            // Because of the key order, the first key without the prefix ends the folder's range.
            if (key.size() < folder.size() || memcmp(key.data(), folder.data(), folder.size()) != 0)
                break;
            // Names that merely extend the folder's name can sort in between: "data-old" comes
            // after "data" and before "data/x", as '-' is below '/'. They are skipped, not taken
            // as the end.
            if (key.size() == folder.size() || key[folder.size()] != '/')
                continue;
        }
        // A further slash means a deeper level: for "data", "data/sub" is listed but "data/sub/x"
        // isn't. The size test keeps the length given to memchr from wrapping.
        if (!recursive && key.size() > skip && memchr(key.data() + skip, '/', key.size() - skip) != nullptr)
            continue;
        const ArchiveNode* node = it->second.second;
        const bool isFolder = (node->flags & kNodeDirectory) != 0;
        if (isFolder && (flags & kEnumerateSkipVisibleFolders))
            continue;
        if (!isFolder && (flags & kEnumerateSkipVisibleFiles))
            continue;
        core::string listed =
            qualified ? AppendPathName(it->second.first->GetArchiveFolder(), key) : core::string(key, m_Label);
        const core::string name = GetLastPathNameComponent(listed);
        if ((flags & kEnumerateSkipIgnoredNames) && IsIgnoredFileName(name.c_str()))
            continue;
        if ((flags & kEnumerateSkipTempFiles) && !isFolder && IsTempFileName(name.c_str()))
            continue;
        // Cut to leave room for a terminating zero. The name filters above have already seen the
        // full name.
        if (listed.size() >= kFileSystemMaxPath)
            listed.resize(kFileSystemMaxPath - 1);
        FileSystemEntry record;
        if (record.Set(listed.c_str(), 0, isFolder, false, false))
            list.push_back(record);
    }
    return true;
}
