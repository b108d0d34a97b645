// Arbitrary bytes as a crunched texture's data, unpacked as the engine unpacks it, then read by
// the decompressor at a wide pitch and by `DataBuilder inspect`. The first byte picks how the
// texture differs from what the stream's header says: bits 0-2 the first mip level, bit 3 six
// images instead of the stream's faces, bits 4-5 the texture's mip count minus the stream's
// plus 1, bit 6 twice the stream's width, bit 7 the ETC crunched format instead of the one of
// the stream's code. The rest is the stream. Nothing may crash, leak, or read or write past the
// stream or the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/CrunchStreamInspector.h"
#include "DataBuilder/CrunchStreamWriter.h"
#include "External/Crunch/CrunchDecompressor.h"
#include "External/Crunch/CrunchStreamFormat.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Textures/CrunchCompression.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

namespace
{
void WriteSeed(const std::string& folder, const std::string& name, uint8_t mode, uint32_t code, uint32_t width,
               uint32_t height, uint32_t levels, uint32_t faces)
{
    CrunchStreamDescription description;
    description.formatCode = code;
    description.width = width;
    description.height = height;
    description.levels = levels;
    description.faces = faces;
    for (uint32_t level = 0; level < levels; ++level)
        for (uint32_t face = 0; face < faces; ++face)
        {
            std::vector<uint8_t> blocks(size_t(GetCrunchLevelSize(width, height, code, level)));
            for (size_t i = 0; i < blocks.size(); ++i)
                blocks[i] = uint8_t(i * 31 + level * 7 + face);
            description.blocks.push_back(blocks);
        }
    std::vector<uint8_t> seed;
    if (!WriteCrunchStream(description, &seed, nullptr))
        return;
    seed.insert(seed.begin(), mode);
    std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(seed.data()),
                                                               std::streamsize(seed.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    if (const char* folder = std::getenv("TEVRA_FUZZ_SEED_DIR"))
    {
        WriteSeed(folder, "dxt5-cube", 0x10, 2, 64, 64, 7, 6);
        WriteSeed(folder, "dxt1-from-mip-2", 0x12, 0, 256, 128, 9, 1);
        WriteSeed(folder, "etc2a-odd", 0x11, 12, 13, 7, 4, 1);
        WriteSeed(folder, "etc1-wide", 0x10, 10, 32, 8, 3, 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t mode = data[0];
    // An allocation of exactly the stream, so that any read past it is caught.
    const size_t streamSize = size - 1;
    uint8_t* stream = static_cast<uint8_t*>(TEVRA_MALLOC(kMemTempAlloc, streamSize == 0 ? 1 : streamSize));
    std::copy(data + 1, data + size, stream);

    CrunchTextureInfo info;
    info.structSize = sizeof(info);
    int width = 4, height = 4, levels = 1, faces = 1;
    TextureFormat format = kTexFormatDXT5Crunched;
    if (CrunchGetTextureInfo(stream, streamSize, &info))
    {
        width = int(info.width & 0x7FFF);
        height = int(info.height & 0x7FFF);
        levels = int(info.levels & 0x1F);
        faces = int(info.faces & 7);
        format = CrunchedTextureFormatOfCode(info.format);
    }
    if ((mode & 0x08) != 0)
        faces = 6;
    levels += int((mode >> 4) & 3) - 1;
    if ((mode & 0x40) != 0)
        width *= 2;
    if ((mode & 0x80) != 0)
        format = kTexFormatETC_RGB4Crunched;

    size_t unpackedSize = streamSize;
    void* unpacked =
        DecompressCrunch(stream, &unpackedSize, &format, levels, width, height, faces, kMemTexture, int(mode & 7));
    if (unpacked != nullptr)
    {
        // The whole result is there to read.
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < unpackedSize; ++i)
            sum = uint8_t(sum + static_cast<const uint8_t*>(unpacked)[i]);
        TEVRA_FREE(kMemTexture, unpacked);
    }

    // Level 0 at a pitch wider than its rows, into destinations of exactly the room it needs.
    if (CrunchUnpackContext* context = CrunchUnpackBegin(stream, streamSize))
    {
        CrunchLevelInfo level;
        if (CrunchGetLevelInfo(context, 0, 0, &level) && info.faces <= 6)
        {
            const uint32_t rowBytes = ((level.width + 3) / 4) * info.bytesPerBlock;
            const uint32_t pitch = rowBytes + 8;
            const uint64_t room = uint64_t((level.height + 3) / 4 - 1) * pitch + rowBytes;
            std::vector<std::vector<uint8_t>> destinations(info.faces, std::vector<uint8_t>(size_t(room)));
            std::vector<void*> pointers;
            for (std::vector<uint8_t>& destination : destinations)
                pointers.push_back(destination.data());
            CrunchUnpackLevel(context, pointers.data(), info.faces, room, pitch, 0);
        }
        CrunchUnpackEnd(context);
    }

    std::ostringstream report;
    InspectCrunchStreamBytes(stream, streamSize, "fuzz", (mode & 1) != 0, report);
    TEVRA_FREE(kMemTempAlloc, stream);
    return 0;
}
