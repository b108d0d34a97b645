/*
 * Turns a crunch stream into a report by way of the engine's own decompressor. InspectCrunchStream
 * loads the file and passes its bytes to InspectCrunchStreamBytes, which reads the header, unpacks
 * the whole stream once to decide whether it is accepted, then collects where each level of each
 * face lies. Only after that does it print, as JSON or as text, so a refused stream gives exit
 * code 1 and nothing on out. The two forms draw on the same header fields and level list, and a
 * new field needs adding to both.
 */
#include "DataBuilder/CrunchStreamInspector.h"
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include "External/Crunch/CrunchDecompressor.h"
#include "External/Crunch/CrunchStreamFormat.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Textures/CrunchCompression.h"

namespace
{
// The code is the index into the table, so the order of the names matters: 2 gives "DXT5", 12 the
// last name, and 13 or more "unknown".
const char* FormatName(uint32_t code)
{
    static const char* const kNames[] = {"DXT1",  "DXT3",  "DXT5",  "DXT5 swizzled CCxY", "DXT5 swizzled xGxR",
                                         "DXT5 swizzled xGBR", "DXT5 swizzled AGBR", "two-channel XY",
                                         "two-channel YX", "single-channel", "ETC1", "ETC2", "ETC2 with alpha"};
    return code < sizeof(kNames) / sizeof(kNames[0]) ? kNames[code] : "unknown";
}

// One line of the report, gathered while the unpack context is open so that printing can wait
// until it is closed.
struct LevelReport
{
    uint32_t level;
    uint32_t face;
    CrunchLevelInfo info;
};
} // namespace

// Codes 0, 10 and 12 have formats of their own; the default takes the rest, so 2 and an unknown 40
// both give kTexFormatDXT5Crunched.
TextureFormat CrunchedTextureFormatOfCode(uint32_t code)
{
    switch (code)
    {
        case 0: return kTexFormatDXT1Crunched;
        case 10: return kTexFormatETC_RGB4Crunched;
        case 12: return kTexFormatETC2_RGBA8Crunched;
        default: return kTexFormatDXT5Crunched;
    }
}

bool FileStartsWithCrunchSignature(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char signature[4] = {};
    // A file shorter than four bytes fails the read and so counts as no crunch stream; memcmp
    // never sees a partly filled signature.
    return file.read(signature, sizeof(signature)) &&
           std::memcmp(signature, kCrunchStreamSignature, sizeof(signature)) == 0;
}

int InspectCrunchStream(const std::string& path, bool json, std::ostream& out)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Stream buffer iterators leave the stream's state alone, so a file that could not be opened
    // shows here by its fail bit, not by the empty byte vector.
    if (!file.good() && !file.eof())
        return 1;
    return InspectCrunchStreamBytes(bytes.data(), bytes.size(), path, json, out);
}

int InspectCrunchStreamBytes(const uint8_t* bytes, size_t size, const std::string& shownName, bool json,
                             std::ostream& out)
{
    CrunchTextureInfo info;
    info.structSize = sizeof(info);
    // The engine's own unpacking decides: it logs why it refuses a stream.
    size_t unpackedSize = size;
    TextureFormat format = CrunchGetTextureInfo(bytes, size, &info) ? CrunchedTextureFormatOfCode(info.format) : kTexFormatNone;
    // The pointers carry values both ways: unpackedSize goes in as the stream's length and format
    // as the crunched format, and the report prints them afterwards as the unpacked size and
    // texture format.
    void* unpacked = DecompressCrunch(bytes, &unpackedSize, &format, int(info.levels), int(info.width),
                                      int(info.height), int(info.faces), kMemTempAlloc, 0);
    if (unpacked == nullptr)
        return 1;
    // The pixels themselves are not reported, only that unpacking worked. They go back under the
    // label they were allocated with.
    TEVRA_FREE(kMemTempAlloc, unpacked);

    std::vector<LevelReport> levels;
    CrunchUnpackContext* context = CrunchUnpackBegin(bytes, size);
    // Level-major order, the order in which both report forms list the blocks: with 6 faces, level
    // 1 face 0 is the seventh entry.
    for (uint32_t level = 0; level < info.levels; ++level)
        for (uint32_t face = 0; face < info.faces; ++face)
        {
            LevelReport report{level, face, {}};
            CrunchGetLevelInfo(context, level, face, &report.info);
            levels.push_back(report);
        }
    CrunchUnpackEnd(context);

    if (json)
    {
        // The document is built in memory and written to out in one piece once it is closed.
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("crunchStream");
        writer.String(shownName.c_str());
        writer.Key("bytes");
        writer.Uint64(size);
        writer.Key("userData");
        writer.StartArray();
        writer.Uint(info.userData0);
        writer.Uint(info.userData1);
        writer.EndArray();
        writer.Key("formatCode");
        writer.Uint(info.format);
        writer.Key("format");
        writer.String(FormatName(info.format));
        writer.Key("unpackedFormat");
        writer.Uint(format);
        writer.Key("bytesPerBlock");
        writer.Uint(info.bytesPerBlock);
        writer.Key("width");
        writer.Uint(info.width);
        writer.Key("height");
        writer.Uint(info.height);
        writer.Key("levels");
        writer.Uint(info.levels);
        writer.Key("faces");
        writer.Uint(info.faces);
        writer.Key("unpackedBytes");
        writer.Uint64(unpackedSize);
        writer.Key("blocks");
        writer.StartArray();
        for (const LevelReport& report : levels)
        {
            writer.StartObject();
            writer.Key("level");
            writer.Uint(report.level);
            writer.Key("face");
            writer.Uint(report.face);
            writer.Key("width");
            writer.Uint(report.info.width);
            writer.Key("height");
            writer.Uint(report.info.height);
            writer.Key("offset");
            writer.Uint(report.info.offset);
            writer.Key("compressedBytes");
            writer.Uint(report.info.compressedSize);
            writer.Key("unpackedBytes");
            writer.Uint64(report.info.decodedSize);
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
        out << buffer.GetString() << "\n";
        return 0;
    }

    out << "Crunch stream " << shownName << ": " << size << " bytes\n";
    out << "  user data " << info.userData0 << ", " << info.userData1 << "\n";
    out << "  format " << info.format << " (" << FormatName(info.format) << "), " << info.bytesPerBlock
        << " bytes per block, unpacks to texture format " << uint32_t(format) << "\n";
    out << "  " << info.width << " x " << info.height << ", " << info.levels << " levels, " << info.faces
        << (info.faces == 1 ? " face" : " faces") << ", " << unpackedSize << " bytes unpacked\n";
    for (const LevelReport& report : levels)
        out << "  level " << report.level << " face " << report.face << ": " << report.info.width << " x "
            << report.info.height << ", " << report.info.compressedSize << " bytes at " << report.info.offset
            << ", " << report.info.decodedSize << " unpacked\n";
    return 0;
}
