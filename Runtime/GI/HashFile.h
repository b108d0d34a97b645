#pragma once
// The GI data files beside a scene: one file per system or probe set and kind, named after the
// 128-bit hash that identifies it ("<first two digits>/<32 digits>.<tag>"), opened under the
// scene's GI folder and read into the object the GI kit uses.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Utilities/Hash128.h"

class FileAccessor;
struct ChartMask;
struct ProbeSetPositions;
namespace Enlighten
{
struct InputWorkspace;
struct RadSystemCore;
struct RadProbeSetCore;
struct ClusterAlbedoWorkspaceMaterialData;
struct DataBlock;
} // namespace Enlighten
namespace Geo
{
class GeoRGBXTexture;
}

// The relative path of the file of a hash and a (suffixed) tag.
core::string BuildGIFileRelativePath(const Hash128& hash, const char* tag);
// The tag with its platform suffix where the kind carries one ("iws", "rsc", "rpc").
core::string BuildGIFileTag(const char* tag, int32_t platform);
// The absolute path of a relative path under the GI folder.
core::string BuildGIFileAbsolutePath(const core::string& folder, const core::string& relativePath);
// Opens the file for reading; a failure is logged unless silent.
bool OpenGIFile(FileAccessor& accessor, const core::string& folder, const core::string& relativePath, bool silent);

// Loaders per kind: the object read from the file of the hash under the folder, or null (false).
// A failure is logged unless silent; the output is null on failure.
bool LoadGIFile(Enlighten::InputWorkspace*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent);
bool LoadGIFile(Enlighten::DataBlock*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent);
bool LoadGIFile(Enlighten::RadSystemCore*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent);
bool LoadGIFile(Geo::GeoRGBXTexture*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent);
bool LoadGIFile(ChartMask*& out, const core::string& folder, const Hash128& hash, int32_t platform, bool silent);
bool LoadGIFile(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, const core::string& folder, const Hash128& hash,
                int32_t platform, bool silent);
bool LoadGIFile(Enlighten::RadProbeSetCore*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent);
bool LoadGIFile(ProbeSetPositions*& out, const core::string& folder, const Hash128& hash, int32_t platform,
                bool silent);
