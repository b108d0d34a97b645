/*
 * Builds, wholly in memory, the bytes of each kind of GI data file from a description, then saves
 * them under a GI folder at paths derived from a hash and a tag. Every builder appends to one byte
 * buffer in the exact order of the file's fields, so the order of its calls is the file layout.
 * Kit-style files open with magic, version and GUID, then carry length-prefixed blocks; the others
 * are plain counts and arrays. The scene mapping is built separately from the same descriptions,
 * and its hashes lead back to the files only when both come from the same values.
 */
#include "DataBuilder/GIDataFileWriter.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GI/GIDataReaders.h"
#include "Runtime/GI/HashFile.h"

namespace
{
// An append-only buffer: nothing is aligned or padded between values, so each field's offset is
// the sum of the sizes put before it.
class GIFileBytes
{
public:
    // Copies the value's memory as it stands, in the host's byte order. Callers name T explicitly
    // where the width matters: Put<uint16_t>(1) adds two bytes, while a deduced int would add four
    // and shift everything after it.
    template <class T>
    void Put(const T& value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
    }
    void PutBytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }
    // The tag must have at least four readable characters; exactly four are stored, without a
    // terminator.
    void PutTag(const char* tag) { PutBytes(tag, 4); }
    void PutHash(const Hash128& hash) { PutBytes(hash.hashData.bytes, 16); }
    // A block: kept field, data format (the running platform), length, made-up bytes.
    void PutBlock(int32_t length, uint8_t fill, const void* prefix = nullptr, size_t prefixSize = 0)
    {
        Put<uint16_t>(1);
        Put<uint16_t>(uint16_t(kGIDataPlatformRunning));
        Put<int32_t>(length);
        // The length covers the data alone, not the eight header bytes before it. Resizing fills
        // only the new bytes, and the prefix then overwrites their start. A prefix longer than the
        // block is left out entirely, and length must not be negative, since it is converted to
        // size_t.
        const size_t start = m_Bytes.size();
        m_Bytes.resize(start + size_t(length), fill);
        if (prefix != nullptr && prefixSize <= size_t(length))
            memcpy(m_Bytes.data() + start, prefix, prefixSize);
    }
    void PutPreamble(uint32_t version)
    {
        Put<uint32_t>(kGIDataBlockMagic);
        Put<uint32_t>(version);
    }
    // Moves the buffer out and leaves this object empty, so it is the last call of a builder.
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};

// The short tag ("rsc") is turned into the platform's file tag before the path is built. An
// existing file is replaced.
bool GIWriterWriteFile(const std::string& giFolder, const Hash128& hash, const char* tag,
                       const std::vector<uint8_t>& bytes, std::string& error)
{
    const std::filesystem::path path =
        std::filesystem::path(giFolder) / BuildGIFileRelativePath(hash, BuildGIFileTag(tag, kGIDataPlatformCurrent).c_str()).c_str();
    std::error_code code;
    // The error code keeps this from throwing; if the folder is missing afterwards, the file
    // cannot open and the write below reports it.
    std::filesystem::create_directories(path.parent_path(), code);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The flush is part of the test because a small write may sit in the stream's buffer and fail
    // only when it reaches the disk.
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) || !file.flush())
    {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// The SplitMix64 mixing step. Each operation is reversible modulo 2^64, so different inputs give
// different outputs, and neighbouring seeds give unrelated-looking hashes.
uint64_t GIWriterMix(uint64_t value)
{
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}
} // namespace

// A placement is used only if it has one entry per input point; otherwise the main block is
// written as unplaced. Unplaced with 16 points, it is 16 + 16 * 16 = 272 bytes: the count in the
// first four, then 0x11.
std::vector<uint8_t> BuildGIInputWorkspaceFile(const GIDataSystemDescription& system)
{
    GIFileBytes bytes;
    bytes.PutPreamble(kInputWorkspaceVersion);
    bytes.PutHash(system.kitGuid);
    // The main block starts with the number of input sample points; a placed one lists them.
    if (!system.inputPlacement.empty() && int32_t(system.inputPlacement.size()) == system.inputPoints)
    {
        std::vector<uint8_t> main(Enlighten::CalcPlacedInputWorkspaceMainSize(system.inputPoints));
        Enlighten::WritePlacedInputWorkspaceMain(system.inputPlacement.data(), system.inputPoints, main.data());
        bytes.PutBlock(int32_t(main.size()), 0, main.data(), main.size());
    }
    else
        bytes.PutBlock(16 + system.inputPoints * 16, 0x11, &system.inputPoints, sizeof(system.inputPoints));
    bytes.PutBlock(32, 0x12);
    bytes.PutBlock(16, 0x13);
    bytes.PutBlock(8, 0x14);
    return bytes.Take();
}

// Four bytes per input point after the length, counting up and wrapping at 256: 16 points give a
// length of 64 and the bytes 0 to 63.
std::vector<uint8_t> BuildGIVisibilityFile(const GIDataSystemDescription& system)
{
    GIFileBytes bytes;
    const int32_t length = 4 * system.inputPoints;
    bytes.Put<int32_t>(length);
    for (int32_t i = 0; i < length; ++i)
        bytes.Put<uint8_t>(uint8_t(i));
    return bytes.Take();
}

std::vector<uint8_t> BuildGIRadSystemCoreFile(const GIDataSystemDescription& system)
{
    GIFileBytes bytes;
    bytes.PutPreamble(kRadSystemCoreVersion);
    bytes.PutHash(system.kitGuid);
    bytes.Put<int32_t>(system.outputWidth);
    bytes.Put<int32_t>(system.outputHeight);
    for (int i = 0; i < 24; ++i)
        bytes.Put<uint8_t>(0);
    bytes.PutBlock(64, 0x21);
    bytes.PutBlock(16, 0x22);
    // One byte per output texel, so this block's length must follow the width and height written
    // above: 8 by 8 gives 64.
    bytes.PutBlock(system.outputWidth * system.outputHeight, 0x23);
    bytes.PutBlock(8, 0x24);
    return bytes.Take();
}

std::vector<uint8_t> BuildGIAlbedoTextureFile(const GIDataSystemDescription& system)
{
    GIFileBytes bytes;
    const uint32_t texels = uint32_t(system.albedoWidth * system.albedoHeight);
    const uint32_t bodyLength = 16 + texels * 4;
    bytes.PutTag("FORM");
    // Counts what follows this field: the RTEX tag (4), the whole VERS chunk (12), the BODY tag
    // and length (8) and the body. For 4 by 4 texels the body is 16 + 64 = 80, this field 104 and
    // the file 112 bytes.
    bytes.Put<uint32_t>(4 + 12 + 8 + bodyLength);
    bytes.PutTag("RTEX");
    bytes.PutTag("VERS");
    bytes.Put<uint32_t>(4);
    bytes.Put<uint32_t>(1);
    bytes.PutTag("BODY");
    bytes.Put<uint32_t>(bodyLength);
    bytes.Put<int32_t>(system.albedoWidth);
    bytes.Put<int32_t>(system.albedoHeight);
    bytes.Put<uint32_t>(0);
    bytes.Put<uint32_t>(0);
    for (uint32_t i = 0; i < texels; ++i)
        bytes.PutBytes(system.albedo.data(), 4);
    return bytes.Take();
}

// Sets every output texel's 32-bit mask to 1; an 8 by 8 output takes 8 + 256 = 264 bytes.
std::vector<uint8_t> BuildGIChartMaskFile(const GIDataSystemDescription& system)
{
    GIFileBytes bytes;
    bytes.Put<int32_t>(system.outputWidth);
    bytes.Put<int32_t>(system.outputHeight);
    for (int32_t i = 0; i < system.outputWidth * system.outputHeight; ++i)
        bytes.Put<uint32_t>(1);
    return bytes.Take();
}

std::vector<uint8_t> BuildGIMaterialDataFile(const GIDataSystemDescription& system)
{
    GIFileBytes bytes;
    bytes.PutPreamble(kClusterAlbedoWorkspaceMaterialDataVersion);
    bytes.PutHash(system.kitGuid);
    bytes.PutBlock(32, 0x31);
    bytes.PutBlock(16, 0x32);
    return bytes.Take();
}

std::vector<uint8_t> BuildGIRadProbeSetCoreFile(const GIDataProbeSetDescription& probeSet)
{
    GIFileBytes bytes;
    bytes.PutPreamble(kRadProbeSetCoreVersion);
    bytes.PutHash(probeSet.kitGuid);
    bytes.Put<int32_t>(int32_t(probeSet.positions.size()));
    // Fixed-size header space between the probe count and the first block; changing its length
    // would move all five blocks.
    for (int i = 0; i < 172; ++i)
        bytes.Put<uint8_t>(0);
    for (int section = 0; section < 5; ++section)
        bytes.PutBlock(16, uint8_t(0x41 + section));
    return bytes.Take();
}

std::vector<uint8_t> BuildGIProbePositionsFile(const GIDataProbeSetDescription& probeSet)
{
    GIFileBytes bytes;
    bytes.Put<int32_t>(int32_t(probeSet.positions.size()));
    for (const auto& position : probeSet.positions)
        bytes.PutBytes(position.data(), 16);
    return bytes.Take();
}

// Stops at the first file that fails, leaving those already written on disk; later files are not
// even built. All six share the system's hash and differ only by tag.
bool WriteGISystemFiles(const std::string& giFolder, const GIDataSystemDescription& system, std::string& error)
{
    const Hash128& hash = system.systemHash;
    return GIWriterWriteFile(giFolder, hash, "iws", BuildGIInputWorkspaceFile(system), error) &&
           GIWriterWriteFile(giFolder, hash, "vis", BuildGIVisibilityFile(system), error) &&
           GIWriterWriteFile(giFolder, hash, "rsc", BuildGIRadSystemCoreFile(system), error) &&
           GIWriterWriteFile(giFolder, hash, "rgb", BuildGIAlbedoTextureFile(system), error) &&
           GIWriterWriteFile(giFolder, hash, "ecm", BuildGIChartMaskFile(system), error) &&
           GIWriterWriteFile(giFolder, hash, "caw", BuildGIMaterialDataFile(system), error);
}

bool WriteGIProbeSetFiles(const std::string& giFolder, const GIDataProbeSetDescription& probeSet, std::string& error)
{
    return GIWriterWriteFile(giFolder, probeSet.probeSetHash, "rpc", BuildGIRadProbeSetCoreFile(probeSet), error) &&
           GIWriterWriteFile(giFolder, probeSet.probeSetHash, "pos", BuildGIProbePositionsFile(probeSet), error);
}

void BuildGISceneMapping(const std::vector<GIDataSystemDescription>& systems,
                         const std::vector<GIDataAtlasDescription>& atlases,
                         const std::vector<GIDataProbeSetDescription>& probeSets, EnlightenSceneMapping& mapping)
{
    mapping.Clear();
    // An atlas belongs to the systems that name it, and the mapping's check refuses one that
    // starts at a system of another: an atlas no system names is left out, and the systems name
    // their atlases by where these end up.
    std::vector<int32_t> atlasIndices(atlases.size(), -1);
    // Atlases go first because the systems need their final places. With three atlases of which
    // systems name 0 and 2, atlasIndices becomes {0, -1, 1}, and a system naming atlas 2 is stored
    // with index 1.
    for (size_t i = 0; i < atlases.size(); ++i)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = atlases[i].atlasSize;
        atlas.atlasHash = atlases[i].atlasHash;
        atlas.firstSystemId = -1;
        // Keeps the lowest system that names the atlas. The position s is valid as an ID because
        // the systems are appended below in the same order, none skipped.
        for (size_t s = 0; s < systems.size(); ++s)
            if (systems[s].atlasIndex == int32_t(i) && atlas.firstSystemId < 0)
                atlas.firstSystemId = int32_t(s);
        if (atlas.firstSystemId < 0)
            continue;
        atlasIndices[i] = int32_t(mapping.m_SystemAtlases.size());
        mapping.m_SystemAtlases.push_back(atlas);
    }
    for (const GIDataSystemDescription& description : systems)
    {
        EnlightenSystemInformation system;
        // An index outside the atlas list, such as -1, is passed on unchanged instead of being
        // looked up.
        const bool listedAtlas = description.atlasIndex >= 0 && size_t(description.atlasIndex) < atlases.size();
        system.atlasIndex = listedAtlas ? atlasIndices[size_t(description.atlasIndex)] : description.atlasIndex;
        system.atlasOffsetX = description.atlasOffsetX;
        system.atlasOffsetY = description.atlasOffsetY;
        system.inputSystemHash = description.kitGuid;
        system.radiositySystemHash = description.systemHash;
        mapping.m_Systems.push_back(system);
    }
    for (const GIDataProbeSetDescription& probeSet : probeSets)
        mapping.m_Probesets.push_back(probeSet.probeSetHash);
    // Comes last, once the systems, atlases and probe sets are all in place.
    mapping.BuildRendererIdMap();
}

// Each seed takes four consecutive inputs, 1 to 4 for seed 0 and 5 to 8 for seed 1, so no two
// seeds share one until the multiplication wraps.
GIDataSystemDescription MakeGIDataSystem(uint64_t seed)
{
    GIDataSystemDescription system;
    system.systemHash = Hash128(GIWriterMix(seed * 4 + 1), GIWriterMix(seed * 4 + 2));
    system.kitGuid = Hash128(GIWriterMix(seed * 4 + 3), GIWriterMix(seed * 4 + 4));
    return system;
}

// The offset of 100 keeps the hashes apart from those of a system with the same seed. Probes lie
// on a diagonal at height 1, probe 2 at (2, 1, -2); a count of zero or less gives none.
GIDataProbeSetDescription MakeGIDataProbeSet(uint64_t seed, int32_t probeCount)
{
    GIDataProbeSetDescription probeSet;
    probeSet.probeSetHash = Hash128(GIWriterMix(seed * 4 + 101), GIWriterMix(seed * 4 + 102));
    probeSet.kitGuid = Hash128(GIWriterMix(seed * 4 + 103), GIWriterMix(seed * 4 + 104));
    for (int32_t i = 0; i < probeCount; ++i)
        probeSet.positions.push_back({float(i), 1.0f, float(-i), 1.0f});
    return probeSet;
}
