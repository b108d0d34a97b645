/*
 * Maps prefixed paths to regular files in the assets folder and reads them through POSIX
 * descriptors. A path first loses its prefix, then its name is checked and joined to the folder,
 * and only then is the file opened or measured. Open stores an OpenAsset record as the entry's
 * handler data; reading, seeking and closing find it there, and a null record means the entry is
 * not open. Close releases the descriptor and the record, and Detach runs the same release for an
 * entry that was left open.
 */
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

// Owned by the entry between Open and Close. The length is the file's size at opening and is not
// refreshed; the position is kept here and not in the descriptor, and a ReadAt beyond the end may
// leave it past the length.
struct AssetCatalogFileSystemHandler::OpenAsset
{
    int descriptor;
    uint64_t length;
    uint64_t position;
};

namespace
{
// True when a component of the name is "..".
bool HasParentComponent(const char* name)
{
    const char* start = name;
    while (true)
    {
        const char* end = strchr(start, '/');
        const size_t length = end != nullptr ? size_t(end - start) : strlen(start);
        // Compares whole components: "a/../b" and "a/.." are caught, while "..a" and "a..b" are
        // ordinary names. The test comes before the end check so that the last component is
        // examined too.
        if (length == 2 && start[0] == '.' && start[1] == '.')
            return true;
        if (end == nullptr)
            return false;
        start = end + 1;
    }
}

// Opens a regular file for reading without waiting on it (a pipe or device is refused).
int OpenRegularFile(const char* path, uint64_t& length)
{
    // Without O_NONBLOCK, opening a pipe that has no writer would block here, before its type
    // could be checked.
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return -1;
    struct stat status;
    // Checks the descriptor and not the path, so the type and length belong to the very file that
    // was opened.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(descriptor);
        return -1;
    }
    length = uint64_t(status.st_size);
    return descriptor;
}
} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix, const char* assetsFolder)
    : m_Prefix(prefix != nullptr ? prefix : "", kMemFile),
      m_AssetsFolder(assetsFolder != nullptr ? assetsFolder : "", kMemFile)
{
}

AssetCatalogFileSystemHandler::~AssetCatalogFileSystemHandler() = default;

// With the prefix "res:", the path "res:/icons/a.png" first becomes "/icons/a.png" and then
// "icons/a.png". The result points into the given path and lives only as long as it does.
const char* AssetCatalogFileSystemHandler::StripHandlerPrefix(const char* path) const
{
    const char* prefix = m_Prefix.c_str();
    while (*path != '\0' && *prefix != '\0' && *path == *prefix)
    {
        ++path;
        ++prefix;
    }
    while (*path == '/')
        ++path;
    return path;
}

// The name must not be null, as its first character is read at once. Both checks run before the
// join, and filePath is left untouched when one of them fails.
bool AssetCatalogFileSystemHandler::AssetFilePath(const char* name, core::string& filePath) const
{
    FAIL_IF_V(*name == '\0', false, "Asset catalog: an empty asset name is refused");
    FAIL_IF_V(HasParentComponent(name), false, "Asset catalog: the asset name \"%s\" leaves the assets folder", name);
    filePath = AppendPathName(m_AssetsFolder, name);
    return true;
}

bool AssetCatalogFileSystemHandler::AssetSize(const char* path, uint64_t& size) const
{
    core::string filePath(kMemFile);
    if (!AssetFilePath(StripHandlerPrefix(path), filePath))
        return false;
    struct stat status;
    // A directory or other special file counts as missing, matching what Open accepts; size is
    // written only on success.
    if (stat(filePath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    size = uint64_t(status.st_size);
    return true;
}

AssetCatalogFileSystemHandler::OpenAsset* AssetCatalogFileSystemHandler::OpenAssetOf(FileEntry& entry)
{
    return static_cast<OpenAsset*>(entry.GetHandlerData());
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    // An entry that is already open is refused, since a second record would replace the first and
    // leak its descriptor.
    if (mode != kFileOpenRead || OpenAssetOf(entry) != nullptr)
        return false;
    core::string filePath(kMemFile);
    if (!AssetFilePath(StripHandlerPrefix(entry.GetPath()), filePath))
        return false;
    uint64_t length = 0;
    const int descriptor = OpenRegularFile(filePath.c_str(), length);
    if (descriptor < 0)
        return false;
    // Allocated only once the file is open, so the failing exits above have nothing to release.
    OpenAsset* asset = TEVRA_NEW(OpenAsset, kMemFile)();
    asset->descriptor = descriptor;
    asset->length = length;
    asset->position = 0;
    entry.SetHandler(this, this);
    entry.SetHandlerData(asset);
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                           uint64_t* count)
{
    OpenAsset* asset = OpenAssetOf(entry);
    if (asset == nullptr)
        return NothingTransferred(count);
    uint64_t wanted = 0;
    // The position is compared first because the subtraction is unsigned. With a length of 100, a
    // read of 20 at 90 wants 10, and a read at 150 wants 0. Comparing against the remainder also
    // avoids adding position and size, which could overflow.
    if (position <= asset->length)
        wanted = size < asset->length - position ? size : asset->length - position;
    uint64_t done = 0;
    while (done < wanted)
    {
        // pread takes an explicit offset and may return fewer bytes than asked for, so the loop
        // continues from what is done; a signal that interrupts it just causes a retry.
        const ssize_t got =
            pread(asset->descriptor, static_cast<char*>(buffer) + done, size_t(wanted - done), off_t(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            // The file shrank or failed under us: report what was read.
            entry.SetError(kFileSystemErrorFailed);
            break;
        }
        done += uint64_t(got);
    }
    if (count != nullptr)
        *count = done;
    // Moves the position even after a partial read, so the next Read continues behind the bytes
    // delivered.
    asset->position = position + done;
    // Compared with the clamped amount and not with size: a read cut short by the end of the file
    // still succeeds, and callers learn the real amount from count.
    return done == wanted;
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* count)
{
    OpenAsset* asset = OpenAssetOf(entry);
    if (asset == nullptr)
        return NothingTransferred(count);
    return ReadAt(entry, asset->position, size, buffer, count);
}

bool AssetCatalogFileSystemHandler::WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t* count)
{
    return NothingTransferred(count);
}

bool AssetCatalogFileSystemHandler::Write(FileEntry&, uint64_t, const void*, uint64_t* count)
{
    return NothingTransferred(count);
}

bool AssetCatalogFileSystemHandler::Close(FileEntry& entry)
{
    OpenAsset* asset = OpenAssetOf(entry);
    if (asset == nullptr)
        return false;
    close(asset->descriptor);
    TEVRA_DELETE(asset, kMemFile);
    // Marks the entry as not open, so a second Close returns false and does not touch the released
    // record. The handler itself stays set on the entry.
    entry.SetHandlerData(nullptr);
    entry.SetError(kFileSystemErrorNone);
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    OpenAsset* asset = OpenAssetOf(entry);
    if (asset == nullptr)
        return false;
    uint64_t target = 0;
    switch (origin)
    {
        case kFileOriginBegin: target = uint64_t(offset); break;
        // A negative offset works through modular arithmetic: position 10 with offset -4 gives 6.
        case kFileOriginCurrent: target = asset->position + uint64_t(offset); break;
        // With a length of 100, offset 10 gives 90, while offset -5 gives 105 and is refused
        // below. A target equal to the length is allowed.
        case kFileOriginEnd: target = asset->length - uint64_t(offset); break;
        default: asset->position = 0; return true;
    }
    // Unsigned: a target before the start wraps around and is past the length too.
    if (target > asset->length)
        return false;
    asset->position = target;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Position(FileEntry& entry)
{
    OpenAsset* asset = OpenAssetOf(entry);
    return asset != nullptr ? asset->position : 0;
}

bool AssetCatalogFileSystemHandler::SetLength(FileEntry&, uint64_t)
{
    return false;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileEntry& entry)
{
    // An open entry reports the length taken at opening; a closed one is measured afresh from its
    // path.
    if (OpenAsset* asset = OpenAssetOf(entry))
        return asset->length;
    uint64_t size = 0;
    return AssetSize(entry.GetPath(), size) ? size : 0;
}

bool AssetCatalogFileSystemHandler::CanHandle(const char* path)
{
    // The empty prefix is ruled out because a comparison of zero characters would match every
    // path.
    return path != nullptr && !m_Prefix.empty() && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

core::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    return AppendPathName(m_Prefix, path != nullptr ? path : "");
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path)
{
    return CanHandle(path);
}

void AssetCatalogFileSystemHandler::Attach(FileEntry& entry)
{
    entry.SetHandler(this, this);
}

void AssetCatalogFileSystemHandler::Detach(FileEntry& entry)
{
    // An entry that goes while still open does not keep its file.
    Close(entry);
}

const char* AssetCatalogFileSystemHandler::GetName() const
{
    return "AssetCatalog";
}

bool AssetCatalogFileSystemHandler::IsDirectory(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateDirectory(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Delete(FileEntry&, bool)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Lock(FileEntry&, FileLockOperation)
{
    return true;
}

bool AssetCatalogFileSystemHandler::Enumerate(FileEntry&, FileSystemEntryList&, bool, uint64_t&, uint32_t)
{
    return false;
}

// A refused name and a directory both count as not existing.
bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry)
{
    uint64_t size = 0;
    return AssetSize(entry.GetPath(), size);
}
