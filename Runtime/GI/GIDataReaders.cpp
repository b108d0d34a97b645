/*
 * Turns a stream of length-prefixed blocks into heap objects that the caller owns and gives back
 * through the matching Free function. The block file readers share one path: check the preamble,
 * allocate the object, read a fixed header, then read or skip each block in file order. Block
 * lengths are held against the bytes left before memory is requested. A failure at any step frees
 * what was built so far and returns null. Visibility data takes a shorter path, with a bare length
 * in place of preamble and block header.
 */
#include "Runtime/GI/GIDataReaders.h"
#include <new>
#include "Platform/GIKit/GeoMemory.h"
#include "Platform/GIKit/GeoStream.h"

namespace
{
// Bytes the stream has left, 0 when it is already past its end.
uint64_t GIReaderBytesLeft(Geo::IGeoInputStream& stream, uint64_t streamLength)
{
    // The sign is tested before the cast, since a negative position would turn into a huge
    // unsigned one.
    const int64_t position = stream.Tell();
    return position < 0 || uint64_t(position) > streamLength ? 0 : streamLength - uint64_t(position);
}

// Read from the stream as raw bytes, so field order and size are part of the file format. The
// assert below catches padding or a changed field.
struct GIReaderBlockHeader
{
    uint16_t blockType;
    uint16_t dataFormat;
    int32_t length;
};
static_assert(sizeof(GIReaderBlockHeader) == 8);

bool GIReaderReadBlockHeader(Geo::IGeoInputStream& stream, uint64_t streamLength, GIReaderBlockHeader& header)
{
    // The length is compared only after this read, so the bytes left no longer include the header
    // itself.
    if (stream.Read(&header, sizeof(header), 1) != 1)
        return false;
    // A negative length or one past the end of the file is damage, read or skipped.
    return header.length >= 0 && uint64_t(header.length) <= GIReaderBytesLeft(stream, streamLength);
}

// On failure the block may already own memory, which the caller releases by freeing the whole
// object. A zero length is valid: type and format are set, and m_Data is left as it was.
bool GIReaderReadBlock(Geo::IGeoInputStream& stream, uint64_t streamLength, Enlighten::DataBlock& block)
{
    GIReaderBlockHeader header;
    if (!GIReaderReadBlockHeader(stream, streamLength, header))
        return false;
    block.m_BlockType = header.blockType;
    block.m_DataFormat = header.dataFormat;
    if (header.length < 1)
        return true;
    block.m_Data = GEO_ALIGNED_MALLOC(size_t(header.length), 16, "GI data block");
    if (block.m_Data == nullptr)
        return false;
    // Set only once the memory exists, so a failed allocation never leaves a length without data.
    block.m_Length = header.length;
    return stream.Read(block.m_Data, size_t(header.length), 1) == 1;
}

// Leaves the stream at the next block header without allocating. The length is still checked, so
// damage in an unwanted block fails the read too.
bool GIReaderSkipBlock(Geo::IGeoInputStream& stream, uint64_t streamLength)
{
    GIReaderBlockHeader header;
    if (!GIReaderReadBlockHeader(stream, streamLength, header))
        return false;
    // Tell already stands behind the header here, so adding the payload length is enough.
    return stream.Seek(stream.Tell() + header.length);
}

// A section that is not asked for must still be stepped over, or the next header would be read
// from the middle of its payload. Its DataBlock stays as constructed.
bool GIReaderSection(Geo::IGeoInputStream& stream, uint64_t streamLength, uint32_t sectionMask, uint32_t bit,
                     Enlighten::DataBlock& block)
{
    return (sectionMask & bit) != 0 ? GIReaderReadBlock(stream, streamLength, block)
                                    : GIReaderSkipBlock(stream, streamLength);
}

// Releases only the payload. The DataBlock itself is a member of a larger object or, for
// visibility data, is deleted separately.
void GIReaderFreeBlock(Enlighten::DataBlock& block)
{
    GEO_ALIGNED_FREE(block.m_Data);
    block.m_Data = nullptr;
    block.m_Length = 0;
    block.m_BlockType = 0;
}

// Magic and version: false with the invalid-format report for a foreign file, false silently for
// another version.
bool GIReaderCheckPreamble(Geo::IGeoInputStream& stream, uint32_t version, const char* readerName)
{
    uint32_t preamble[2] = {0, 0};
    if (stream.Read(preamble, sizeof(preamble), 1) != 1 || preamble[0] != kGIDataBlockMagic)
    {
        Geo::GeoReport(Geo::kGeoSeverityError, "%s failed : invalid data format", readerName);
        return false;
    }
    return preamble[1] == version;
}

// Builds the object in memory from the kit's allocator, so it has to go back through
// GIReaderDeleteObject and not through delete. Gives null when the allocation fails.
template <class T>
T* GIReaderNewObject(const char* text)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(T), 16, text);
    return memory != nullptr ? new (memory) T() : nullptr;
}

// Runs the destructor by hand, as the memory did not come from new. Free the blocks first: their
// pointers are lost with the object.
template <class T>
void GIReaderDeleteObject(T* object)
{
    object->~T();
    GEO_ALIGNED_FREE(object);
}
} // namespace

const char* GetDataPlatformName(int32_t index)
{
    // Replaced before the switch, so -1 becomes 5 and gives "neo".
    if (index == kGIDataPlatformCurrent)
        index = kGIDataPlatformRunning;
    switch (index)
    {
        case 0: return "ref";
        case 1: return "sse";
        case 5: return "neo";
        default: return "nil";
    }
}

const char* GetDataPlatformName(const Enlighten::InputWorkspace* workspace)
{
    return workspace != nullptr ? GetDataPlatformName(int32_t(workspace->m_Main.m_DataFormat)) : "ref";
}

const char* GetDataPlatformName(const Enlighten::RadSystemCore* core)
{
    return core != nullptr ? GetDataPlatformName(int32_t(core->m_Main.m_DataFormat)) : "ref";
}

// There is no main block in this type, so the format comes from section 0. That section is read
// only when the mask has bit 1.
const char* GetDataPlatformName(const Enlighten::RadProbeSetCore* core)
{
    return core != nullptr ? GetDataPlatformName(int32_t(core->m_Sections[0].m_DataFormat)) : "ref";
}

// The main block is read whatever the mask says, and only the three sections are optional. The
// caller owns the result and releases it with FreeInputWorkspace.
Enlighten::InputWorkspace* ReadInputWorkspace(Geo::IGeoInputStream& stream, uint32_t sectionMask, uint64_t streamLength)
{
    if (!GIReaderCheckPreamble(stream, kInputWorkspaceVersion, "ReadInputWorkspace"))
        return nullptr;
    Enlighten::InputWorkspace* workspace = GIReaderNewObject<Enlighten::InputWorkspace>("InputWorkspace");
    if (workspace == nullptr)
        return nullptr;
    // Position i is both the place in the file and the index in m_Sections, so the order must not
    // change. A mask of 10 (2 + 8) reads sections 0 and 1 and skips section 2.
    const uint32_t bits[3] = {2, 8, 16};
    bool ok = stream.Read(&workspace->m_Guid, sizeof(workspace->m_Guid), 1) == 1 &&
              GIReaderReadBlock(stream, streamLength, workspace->m_Main);
    // ok ends the loop at the first failure, since the stream position means nothing after that.
    for (int i = 0; ok && i < 3; ++i)
        ok = GIReaderSection(stream, streamLength, sectionMask, bits[i], workspace->m_Sections[i]);
    if (ok && stream.IsOk())
        return workspace;
    Geo::GeoReport(Geo::kGeoSeverityError, "ReadInputWorkspace failed : corrupt data");
    // Blocks read before the failure are released along with the object.
    FreeInputWorkspace(workspace);
    return nullptr;
}

Enlighten::RadSystemCore* ReadRadSystemCore(Geo::IGeoInputStream& stream, uint32_t sectionMask, uint64_t streamLength)
{
    if (!GIReaderCheckPreamble(stream, kRadSystemCoreVersion, "ReadRadSystemCore"))
        return nullptr;
    Enlighten::RadSystemCore* core = GIReaderNewObject<Enlighten::RadSystemCore>("RadSystemCore");
    if (core == nullptr)
        return nullptr;
    // The bits follow the file's section order, not their numeric order: a mask of 4 reads section
    // 1 alone.
    const uint32_t bits[3] = {8, 4, 1};
    bool ok = stream.Read(&core->m_Header, sizeof(core->m_Header), 1) == 1 &&
              GIReaderReadBlock(stream, streamLength, core->m_Main);
    for (int i = 0; ok && i < 3; ++i)
        ok = GIReaderSection(stream, streamLength, sectionMask, bits[i], core->m_Sections[i]);
    if (ok && stream.IsOk())
        return core;
    Geo::GeoReport(Geo::kGeoSeverityError, "ReadRadSystemCore failed : corrupt data");
    FreeRadSystemCore(core);
    return nullptr;
}

// No block is mandatory here, so a mask of 0 gives an object with just its header filled, and 31
// reads all five sections.
Enlighten::RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoInputStream& stream, uint32_t sectionMask,
                                                uint64_t streamLength)
{
    if (!GIReaderCheckPreamble(stream, kRadProbeSetCoreVersion, "ReadRadProbeSetCore"))
        return nullptr;
    Enlighten::RadProbeSetCore* core = GIReaderNewObject<Enlighten::RadProbeSetCore>("RadProbeSetCore");
    if (core == nullptr)
        return nullptr;
    const uint32_t bits[5] = {1, 8, 2, 4, 16};
    bool ok = stream.Read(&core->m_Header, sizeof(core->m_Header), 1) == 1;
    for (int i = 0; ok && i < 5; ++i)
        ok = GIReaderSection(stream, streamLength, sectionMask, bits[i], core->m_Sections[i]);
    if (ok && stream.IsOk())
        return core;
    Geo::GeoReport(Geo::kGeoSeverityError, "ReadRadProbeSetCore failed : corrupt data");
    FreeRadProbeSetCore(core);
    return nullptr;
}

// Takes no mask: both blocks are required.
Enlighten::ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoInputStream& stream,
                                                                                      uint64_t streamLength)
{
    if (!GIReaderCheckPreamble(stream, kClusterAlbedoWorkspaceMaterialDataVersion,
                               "ReadClusterAlbedoWorkspaceMaterialData"))
        return nullptr;
    auto* materialData =
        GIReaderNewObject<Enlighten::ClusterAlbedoWorkspaceMaterialData>("ClusterAlbedoWorkspaceMaterialData");
    if (materialData == nullptr)
        return nullptr;
    // Tested like the other block files: a short file is damage, not an object with empty blocks.
    const bool ok = stream.Read(&materialData->m_Guid, sizeof(materialData->m_Guid), 1) == 1 &&
                    GIReaderReadBlock(stream, streamLength, materialData->m_Blocks[0]) &&
                    GIReaderReadBlock(stream, streamLength, materialData->m_Blocks[1]);
    if (ok && stream.IsOk())
        return materialData;
    Geo::GeoReport(Geo::kGeoSeverityError, "ReadClusterAlbedoWorkspaceMaterialData failed : corrupt data");
    FreeClusterAlbedoWorkspaceMaterialData(materialData);
    return nullptr;
}

// Returns null without a report on failure. A length of 0 is valid and gives a block object
// without allocating a payload.
Enlighten::DataBlock* ReadVisibilityData(Geo::IGeoInputStream& stream, uint64_t streamLength)
{
    int32_t length = 0;
    // The four length bytes are already consumed at this point: a 100-byte stream read from its
    // start accepts a length of 96 at most.
    if (stream.Read(&length, 4, 1) != 1 || length < 0 || uint64_t(length) > GIReaderBytesLeft(stream, streamLength))
        return nullptr;
    Enlighten::DataBlock* block = GIReaderNewObject<Enlighten::DataBlock>("VisibilityData");
    if (block == nullptr)
        return nullptr;
    if (length > 0)
    {
        block->m_Data = GEO_ALIGNED_MALLOC(size_t(length), 16, "VisibilityData");
        // Keeps length and pointer in step, so a failed allocation is freed as an empty block.
        block->m_Length = block->m_Data != nullptr ? length : 0;
        if (block->m_Data == nullptr || stream.Read(block->m_Data, size_t(length), 1) != 1)
        {
            FreeVisibilityData(block);
            return nullptr;
        }
    }
    if (stream.IsOk())
        return block;
    FreeVisibilityData(block);
    return nullptr;
}

// Accepts null. The payloads go before the object that holds their pointers, an order which the
// other Free functions share.
void FreeInputWorkspace(Enlighten::InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return;
    GIReaderFreeBlock(workspace->m_Main);
    for (Enlighten::DataBlock& block : workspace->m_Sections)
        GIReaderFreeBlock(block);
    GIReaderDeleteObject(workspace);
}

void FreeRadSystemCore(Enlighten::RadSystemCore* core)
{
    if (core == nullptr)
        return;
    GIReaderFreeBlock(core->m_Main);
    for (Enlighten::DataBlock& block : core->m_Sections)
        GIReaderFreeBlock(block);
    GIReaderDeleteObject(core);
}

void FreeRadProbeSetCore(Enlighten::RadProbeSetCore* core)
{
    if (core == nullptr)
        return;
    for (Enlighten::DataBlock& block : core->m_Sections)
        GIReaderFreeBlock(block);
    GIReaderDeleteObject(core);
}

void FreeClusterAlbedoWorkspaceMaterialData(Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData)
{
    if (materialData == nullptr)
        return;
    for (Enlighten::DataBlock& block : materialData->m_Blocks)
        GIReaderFreeBlock(block);
    GIReaderDeleteObject(materialData);
}

void FreeVisibilityData(Enlighten::DataBlock* visibility)
{
    if (visibility == nullptr)
        return;
    GIReaderFreeBlock(*visibility);
    GIReaderDeleteObject(visibility);
}
