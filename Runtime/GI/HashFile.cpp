/*
 * Finds, opens and reads GI data files named by hash. Each public loader picks a file tag and a
 * reader and hands both to one shared template, which builds the path, opens the file, wraps it in
 * a stream, runs the reader and closes the file. The readers differ in how they create and free
 * their object, but they share one contract: return a complete object, or null with nothing left
 * allocated. The caller owns what a successful load returns.
 */
#include "Runtime/GI/HashFile.h"
#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/GI/ChartMask.h"
#include "Runtime/GI/Enlighten/TevraGeoStream.h"
#include "Runtime/GI/GIDataReaders.h"
#include "Runtime/GI/ProbeSetPositions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

namespace
{
// Section masks the loaders read with: everything, except the system core, of which only the
// section the runtime uses.
constexpr uint32_t kHashFileAllSections = 0xFFFFFFFFu;
constexpr uint32_t kHashFileSystemCoreSections = 4;
constexpr uint32_t kHashFileOpenFlags = 3;

// Opens, reads with the reader and closes; logs a null result unless silent.
template <class T, class TRead>
bool HashFileLoad(T*& out, const core::string& folder, const Hash128& hash, const char* tag, int32_t platform,
                  bool silent, TRead read)
{
    // Cleared before anything can fail, so a failed load never leaves an old pointer behind. The
    // previous object is not freed; a caller that still owns one must release it first.
    out = nullptr;
    const core::string relativePath = BuildGIFileRelativePath(hash, BuildGIFileTag(tag, platform).c_str());
    FileAccessor accessor;
    if (!OpenGIFile(accessor, folder, relativePath, silent))
    {
        accessor.Close();
        return false;
    }
    {
        // The stream works on the accessor, so this inner block ends its life before the accessor
        // is closed.
        TevraGeoStream stream(accessor);
        out = read(stream, accessor.Size());
    }
    accessor.Close();
    // Reached only when the file did open; a failed open was already reported by OpenGIFile, so
    // each failure gives one message.
    if (out == nullptr && !silent)
        TEVRA_LOG_ERROR("Failed reading from: '%s'.\n", relativePath.c_str());
    return out != nullptr;
}

// Fills a new object of an engine type through its own Read; frees it on failure.
template <class T>
T* HashFileReadInto(TevraGeoStream& stream, uint64_t length)
{
    // T has to offer Create, Read and Free. A Read that fails halfway may leave a partly filled
    // object, which is freed here and never handed out.
    T* object = T::Create();
    if (object != nullptr && !object->Read(stream, length))
    {
        T::Free(object);
        return nullptr;
    }
    return object;
}
} // namespace

core::string BuildGIFileTag(const char* tag, int32_t platform)
{
    core::string result = tag;
    // These three kinds have a separate file per platform: "rsc" becomes "rsc." plus the platform
    // name, while "vis" stays "vis". For the unsuffixed tags the platform argument has no effect
    // on which file is loaded.
    if (result == "iws" || result == "rsc" || result == "rpc")
    {
        result += ".";
        result += GetDataPlatformName(platform);
    }
    return result;
}

core::string BuildGIFileRelativePath(const Hash128& hash, const char* tag)
{
    const core::string digits = Hash128ToString(hash);
    // The first two digits name the folder and are repeated in the file name: a hash starting with
    // 3f and tag "vis" gives "3f/3f....vis", with all 32 digits in the name.
    return AppendPathNameExtension(AppendPathName(digits.substr(0, 2), digits), tag);
}

core::string BuildGIFileAbsolutePath(const core::string& folder, const core::string& relativePath)
{
    const core::string joined = AppendPathName(folder, relativePath);
    // A relative GI folder is joined first and the whole path is then made absolute.
    return IsAbsoluteFilePath(folder) ? joined : ToAbsolutePath(joined);
}

bool OpenGIFile(FileAccessor& accessor, const core::string& folder, const core::string& relativePath, bool silent)
{
    const core::string absolutePath = BuildGIFileAbsolutePath(folder, relativePath);
    // A missing file is looked for first, so that a silent miss leaves no trace in the log.
    if (IsFileCreated(absolutePath) && accessor.Open(FileEntry(absolutePath), kFileOpenRead, kHashFileOpenFlags))
        return true;
    if (!silent)
        TEVRA_LOG_ERROR("Failed opening GI file at relative path: '%s'. Absolute path: '%s'.\n",
                        relativePath.c_str(), absolutePath.c_str());
    return false;
}

bool LoadGIFile(Enlighten::InputWorkspace*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent)
{
    return HashFileLoad(out, folder, hash, "iws", platform, silent, [](TevraGeoStream& stream, uint64_t length) {
        return ReadInputWorkspace(stream, kHashFileAllSections, length);
    });
}

bool LoadGIFile(Enlighten::DataBlock*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent)
{
    return HashFileLoad(out, folder, hash, "vis", platform, silent, [](TevraGeoStream& stream, uint64_t length) {
        return ReadVisibilityData(stream, length);
    });
}

bool LoadGIFile(Enlighten::RadSystemCore*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent)
{
    return HashFileLoad(out, folder, hash, "rsc", platform, silent, [](TevraGeoStream& stream, uint64_t length) {
        // Only the sections in this mask are requested, so code that needs another part of the
        // system core must widen the mask first.
        return ReadRadSystemCore(stream, kHashFileSystemCoreSections, length);
    });
}

bool LoadGIFile(Geo::GeoRGBXTexture*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent)
{
    // This reader takes no length; the texture's own Load works from the stream alone.
    return HashFileLoad(out, folder, hash, "rgb", platform, silent, [](TevraGeoStream& stream, uint64_t) {
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        if (texture != nullptr && !texture->Load(stream))
        {
            // The shared loader sees only the null, so a texture that failed to load must be
            // released here.
            texture->Release();
            texture = nullptr;
        }
        return texture;
    });
}

bool LoadGIFile(ChartMask*& out, const core::string& folder, const Hash128& hash, int32_t platform, bool silent)
{
    // The file length goes on to ChartMask's own Read.
    return HashFileLoad(out, folder, hash, "ecm", platform, silent, &HashFileReadInto<ChartMask>);
}

bool LoadGIFile(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, const core::string& folder, const Hash128& hash,
                int32_t platform, bool silent)
{
    return HashFileLoad(out, folder, hash, "caw", platform, silent, [](TevraGeoStream& stream, uint64_t length) {
        return ReadClusterAlbedoWorkspaceMaterialData(stream, length);
    });
}

bool LoadGIFile(Enlighten::RadProbeSetCore*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent)
{
    return HashFileLoad(out, folder, hash, "rpc", platform, silent, [](TevraGeoStream& stream, uint64_t length) {
        return ReadRadProbeSetCore(stream, kHashFileAllSections, length);
    });
}

bool LoadGIFile(ProbeSetPositions*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent)
{
    // Here the length matters: ProbeSetPositions checks its stored count against it before
    // allocating.
    return HashFileLoad(out, folder, hash, "pos", platform, silent, &HashFileReadInto<ProbeSetPositions>);
}
