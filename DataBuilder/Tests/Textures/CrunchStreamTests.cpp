// Crunch streams written by DataBuilder and unpacked by the engine: whole chains of every face,
// partial chains, the formats the codes give, streams the engine refuses and why, and the
// decompressor's own checks of sizes, pitches and destinations.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>
#include "DataBuilder/CrunchStreamInspector.h"
#include "DataBuilder/DataBuilderCommand.h"
#include "DataBuilder/CrunchStreamWriter.h"
#include "External/Crunch/CrunchDecompressor.h"
#include "External/Crunch/CrunchStreamFormat.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Textures/CrunchCompression.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Testing/LogCapture.h"

namespace crunch_stream_tests
{
// Builds seeded block data, writes it as a crunch stream and compares what the engine unpacks with
// the blocks that were kept. RandomStream makes the description, Write encodes it, and Unpack runs
// DecompressCrunch into an Unpacked that frees the result. The refusal tests start from a valid
// stream or description, change one thing and look for the message or reason that belongs to it.
// The last tests call the decompressor directly and run the inspector, both on its own and through
// the DataBuilder command.
const char* const kOlderVersion =
    "The texture could not be loaded because it has been encoded with an older version of Crunch. This can happen "
    "when loading AssetBundles containing Crunch-compressed textures built with Tevra version prior to 2017.3";
// Shared by the refusal table and the inspector test, which both search the captured log for this
// text.
const char* const kLevelFailed = "Failed unpacking crunch mip level.";

// A stream of random blocks (seeded), with the blocks kept to compare against.
CrunchStreamDescription RandomStream(uint32_t code, uint32_t width, uint32_t height, uint32_t levels, uint32_t faces,
                                     uint32_t seed)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    CrunchStreamDescription description;
    description.formatCode = code;
    description.width = width;
    description.height = height;
    description.levels = levels;
    description.faces = faces;
    // Blocks are stored level by level with the faces inside each level, so a level's face is
    // found at level * faces + face. The tests index the blocks by this rule, and with one face it
    // is simply the level.
    for (uint32_t level = 0; level < levels; ++level)
        for (uint32_t face = 0; face < faces; ++face)
        {
            std::vector<uint8_t> blocks(size_t(GetCrunchLevelSize(width, height, code, level)));
            // Runs of repeated bytes, so that LZ4 has something to shorten.
            for (size_t i = 0; i < blocks.size(); ++i)
                blocks[i] = uint8_t(i % 7 == 0 ? random() : i / 7);
            description.blocks.push_back(std::move(blocks));
        }
    return description;
}

// Encodes a description that is expected to be valid. A refusal is recorded as a test failure with
// the writer's reason, and the stream is returned all the same, since a function with a return
// value cannot use the fatal ASSERT form.
std::vector<uint8_t> Write(const CrunchStreamDescription& description)
{
    std::vector<uint8_t> stream;
    std::string error;
    EXPECT_TRUE(WriteCrunchStream(description, &stream, &error)) << error;
    return stream;
}

// Overwrites four bytes in little-endian order, so 13 becomes 0D 00 00 00. The length of the
// stream stays as it is, and nothing checks the range: offset + 4 must not exceed the stream's
// size.
void PutWord(std::vector<uint8_t>* stream, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*stream)[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

// The reverse of PutWord, used to find table entries before damaging them. Each byte is widened to
// uint32_t before the shift, so a top byte of 0x80 or more is not shifted into the sign bit of an
// int.
uint32_t GetWord(const std::vector<uint8_t>& stream, size_t offset)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(stream[offset + size_t(i)]) << (8 * i);
    return value;
}

// Owns the memory of one unpacked result and frees it at scope end, also when an ASSERT leaves the
// test early. The label must match the one Unpack hands to DecompressCrunch. Pass it by pointer: a
// copy would hold the same address and free it a second time.
struct Unpacked
{
    uint8_t* data = nullptr;
    size_t size = 0;
    TextureFormat format = kTexFormatNone;
    ~Unpacked()
    {
        if (data != nullptr)
            TEVRA_FREE(kMemTexture, data);
    }
};

// Size and format go both ways through DecompressCrunch. They enter as the stream's length and the
// texture's crunched format, and after a success they hold the unpacked size and block format. The
// result should be a fresh one, because the data pointer is overwritten without freeing an earlier
// block.
void Unpack(const std::vector<uint8_t>& stream, TextureFormat format, int mipCount, int width, int height,
            int images, int firstMip, Unpacked* result)
{
    result->size = stream.size();
    result->format = format;
    result->data = static_cast<uint8_t*>(DecompressCrunch(stream.data(), &result->size, &result->format, mipCount,
                                                          width, height, images, kMemTexture, firstMip));
}

TEST(CrunchStream, CubeOfDXT5UnpacksIntoSixChains)
{
    const CrunchStreamDescription description = RandomStream(2, 64, 64, 7, 6, 1);
    Unpacked result;
    Unpack(Write(description), kTexFormatDXT5Crunched, 7, 64, 64, 6, 0, &result);
    ASSERT_NE(nullptr, result.data);
    EXPECT_EQ(kTexFormatDXT5, result.format);
    // One face takes 4096 + 1024 + 256 + 64 + 16 + 16 + 16 = 5488 bytes. The three smallest levels
    // cost the same because a 4 x 4 block is the least that can be stored.
    const size_t chain = size_t(ComputeTextureMipChainSize(64, 64, kTexFormatDXT5));
    EXPECT_EQ(5488u, chain);
    ASSERT_EQ(6 * chain, result.size);
    for (uint32_t face = 0; face < 6; ++face)
    {
        // The stream groups by level, the result by face. Face 1, level 2 is block entry 2 * 6 + 1
        // = 13 of the description and starts at 5488 + 4096 + 1024 = 10608 in the result.
        size_t offset = face * chain;
        for (uint32_t level = 0; level < 7; ++level)
        {
            const std::vector<uint8_t>& blocks = description.blocks[level * 6 + face];
            ASSERT_EQ(0, std::memcmp(blocks.data(), result.data + offset, blocks.size())) << face << " " << level;
            offset += blocks.size();
        }
    }
}

// One row of the table in FormatsAndPartialChains. The stored format is what the texture claims
// and the code is what the stream says; the DXT3 row makes them disagree on purpose. The stream's
// level count is separate from mipCount, so a stream can hold more levels than the texture uses.
struct FormatCase
{
    const char* name;
    uint32_t code;
    TextureFormat stored;
    TextureFormat unpacked;
    int width, height, mipCount, firstMip;
    uint32_t streamLevels;
};

// The code decides the unpacked format; a first mip above 0 unpacks from that level's size, and
// the result holds the whole chain from there (levels the texture lacks read as zero).
// A crunched texture on its way to the device: the upload preparation unpacks the stream into the
// block format it encodes, the blocks exactly as written, and gives the memory back.
TEST(CrunchStream, UploadPreparationUnpacksIntoTheBlockFormat)
{
    const CrunchStreamDescription description = RandomStream(2, 32, 16, 6, 1, 17);
    const std::vector<uint8_t> stream = Write(description);
    TextureUploadDesc desc;
    desc.data = stream.data();
    desc.dataSize = stream.size();
    desc.width = 32;
    desc.height = 16;
    desc.mipCount = 6;
    desc.format = kTexFormatDXT5Crunched;
    TextureUploadResult result;
    ASSERT_TRUE(DecompressUploadData(desc, result));
    EXPECT_EQ(kTexFormatDXT5, result.format);
    // With a single face the description's entries are already in mip order, so joining them gives
    // the expected chain: 512 + 128 + 32 + 16 + 16 + 16 = 720 bytes.
    std::vector<uint8_t> expected;
    for (const std::vector<uint8_t>& level : description.blocks)
        expected.insert(expected.end(), level.begin(), level.end());
    ASSERT_EQ(expected.size(), result.dataSize);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), result.data));
    // Freeing comes after the comparison, which still reads the unpacked data.
    FreeUploadData(result);
    EXPECT_EQ(nullptr, result.decompressed);
}

TEST(CrunchStream, FormatsAndPartialChains)
{
    const FormatCase cases[] = {
        {"DXT1 from mip 2 of 256 x 128", 0, kTexFormatDXT1Crunched, kTexFormatDXT1, 256, 128, 9, 2, 9},
        {"DXT3", 1, kTexFormatDXT5Crunched, kTexFormatDXT3, 16, 16, 5, 0, 5},
        {"ETC1 with 8-byte blocks", 10, kTexFormatETC_RGB4Crunched, kTexFormatETC_RGB4, 32, 8, 6, 0, 6},
        {"ETC2 with alpha, odd size", 12, kTexFormatETC2_RGBA8Crunched, kTexFormatETC2_RGBA8, 13, 7, 4, 1, 4},
        {"fewer texture levels than the chain", 2, kTexFormatDXT5Crunched, kTexFormatDXT5, 64, 64, 2, 0, 3},
    };
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CrunchStreamDescription description = RandomStream(c.code, c.width, c.height, c.streamLevels, 1, 7);
        Unpacked result;
        Unpack(Write(description), c.stored, c.mipCount, c.width, c.height, 1, c.firstMip, &result);
        ASSERT_NE(nullptr, result.data);
        EXPECT_EQ(c.unpacked, result.format);
        // The result is sized from the first unpacked level. For 13 x 7 from mip 1 that is 6 x 3,
        // whose chain is 32 + 16 + 16 = 64 bytes. The clamp to 1 matters further down the chain,
        // where 7 >> 3 would give a height of 0.
        const int w0 = std::max(1, c.width >> c.firstMip), h0 = std::max(1, c.height >> c.firstMip);
        ASSERT_EQ(ComputeTextureMipChainSize(w0, h0, c.unpacked), result.size);
        size_t offset = 0;
        for (int level = c.firstMip; level < c.mipCount; ++level)
        {
            const std::vector<uint8_t>& blocks = description.blocks[size_t(level)];
            // Checks the writer's level size against the engine's own formula, and does so before
            // the memcmp, which trusts that size for both buffers.
            ASSERT_EQ(ComputeTextureImageSize(std::max(1, c.width >> level), std::max(1, c.height >> level), c.unpacked),
                      blocks.size());
            ASSERT_EQ(0, std::memcmp(blocks.data(), result.data + offset, blocks.size())) << "level " << level;
            offset += blocks.size();
        }
        // In the last row two levels fill 4096 + 1024 = 5120 of the 5488 bytes, so the remaining
        // 368 must be zero. In the other rows the levels reach the end of the chain and this loop
        // has nothing to visit.
        for (size_t i = offset; i < result.size; ++i)
            ASSERT_EQ(0, result.data[i]) << "byte " << i << " of the levels not unpacked";
    }
}

// With mipCount 3 and first mip 3 no level is in range, yet this counts as a success: the caller
// gets a zeroed block of three 16-byte levels (4 x 4, 2 x 2, 1 x 1) and the converted format.
TEST(CrunchStream, FirstMipPastTheLastUnpacksNothing)
{
    Unpacked result;
    Unpack(Write(RandomStream(2, 16, 16, 5, 1, 3)), kTexFormatDXT5Crunched, 3, 16, 16, 1, 3, &result);
    ASSERT_NE(nullptr, result.data);
    EXPECT_EQ(kTexFormatDXT5, result.format);
    // The chain from the last level's size (4 x 4), none of it written.
    ASSERT_EQ(ComputeTextureMipChainSize(4, 4, kTexFormatDXT5), result.size);
    for (size_t i = 0; i < result.size; ++i)
        ASSERT_EQ(0, result.data[i]);
}

// One way to make unpacking fail. The damage function edits a valid 16 x 16, three-level, one-face
// DXT5 stream, and the defaults describe the texture that matches it. Rows are filled by position,
// so a row that changes the width must also spell out the mip count, images and format before it,
// and reordering the fields would break the table.
struct RefusalCase
{
    const char* name;
    std::function<void(std::vector<uint8_t>*)> damage;
    const char* message;
    int mipCount = 3;
    int images = 1;
    TextureFormat format = kTexFormatDXT5Crunched;
    int width = 16;
    int firstMip = 0;
};

// Each refusal logs its message, returns null, leaves nothing allocated (the leak check at exit)
// and touches no byte outside the stream (the address sanitizer).
TEST(CrunchStream, RefusedStreams)
{
    const RefusalCase cases[] = {
        {"older encoder", [](std::vector<uint8_t>* s) { PutWord(s, kCrunchFieldUserData0, 0); }, kOlderVersion},
        {"no stream at all", [](std::vector<uint8_t>* s) { s->assign(20, 0); }, "Failed getting crunch texture info."},
        {"wrong signature", [](std::vector<uint8_t>* s) { (*s)[0] = 'X'; }, "Failed getting crunch texture info."},
        {"claims more bytes than it holds", [](std::vector<uint8_t>* s) { s->resize(s->size() - 5); }, kLevelFailed},
        {"header's size past the end",
         [](std::vector<uint8_t>* s) { PutWord(s, kCrunchFieldStreamSize, uint32_t(s->size() + 1)); }, kLevelFailed},
        {"block past the end",
         [](std::vector<uint8_t>* s) {
             // A table entry is an offset word followed by a size word. This is the size word of
             // the first entry, level 0 of face 0; its offset stays correct, so only the block's
             // end is out of range.
             const size_t entry = kCrunchStreamHeaderSize + 4;
             PutWord(s, entry, GetWord(*s, entry) + 1000);
         },
         kLevelFailed},
        {"block offset into the header",
         [](std::vector<uint8_t>* s) { PutWord(s, kCrunchStreamHeaderSize, 8); }, kLevelFailed},
        {"block decoding short",
         [](std::vector<uint8_t>* s) {
             // The entry itself is left intact and only the block's contents are wiped, so the
             // refusal has to come from decoding rather than from the range of the block.
             const size_t offset = GetWord(*s, kCrunchStreamHeaderSize);
             const size_t size = GetWord(*s, kCrunchStreamHeaderSize + 4);
             std::memset(s->data() + offset, 0, size); // literal-only sequences of nothing
         },
         kLevelFailed},
        {"texture has more levels than the stream", [](std::vector<uint8_t>*) {}, kLevelFailed, 4},
        {"cube over a one-face stream", [](std::vector<uint8_t>*) {}, kLevelFailed, 3, 6},
        {"other texture size", [](std::vector<uint8_t>*) {}, kLevelFailed, 3, 1, kTexFormatDXT5Crunched, 32},
        {"level count past the chain", [](std::vector<uint8_t>* s) { PutWord(s, kCrunchFieldLevels, 6); }, kLevelFailed},
        {"17 levels", [](std::vector<uint8_t>* s) { PutWord(s, kCrunchFieldLevels, 17); }, kLevelFailed},
        {"seven faces", [](std::vector<uint8_t>* s) { PutWord(s, kCrunchFieldFaces, 7); }, kLevelFailed},
        {"format code 13", [](std::vector<uint8_t>* s) { PutWord(s, kCrunchFieldFormat, 13); }, kLevelFailed},
        // Code 9 keeps the texture's crunched format, which has no block size: its blocks find no
        // room and are never written past the result.
        {"code without a texture format", [](std::vector<uint8_t>* s) { *s = Write(RandomStream(9, 16, 16, 3, 1, 5)); },
         kLevelFailed},
        {"width 0", [](std::vector<uint8_t>* s) { PutWord(s, kCrunchFieldWidth, 0); }, kLevelFailed},
        // With no level to unpack, a stream that cannot be unpacked fails at the end.
        {"nothing to unpack of a cut stream", [](std::vector<uint8_t>* s) { s->pop_back(); }, "Failed crunch end.", 3, 1,
         kTexFormatDXT5Crunched, 16, 3},
        {"nothing to unpack of another texture's stream", [](std::vector<uint8_t>*) {}, kLevelFailed, 3, 1,
         kTexFormatDXT5Crunched, 8192, 3},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that one row's damage cannot carry over into the next.
        std::vector<uint8_t> stream = Write(RandomStream(2, 16, 16, 3, 1, 5));
        c.damage(&stream);
        // A copy of exactly the stream's bytes, so that any read past them is caught.
        std::vector<uint8_t> exact(stream);
        // Shortening a vector with resize or pop_back keeps its capacity, so an overread of the
        // damaged vector itself could land in memory it still owns and go unnoticed.
        exact.shrink_to_fit();
        // Opened before the call and closed with each pass of the loop, so a message logged by an
        // earlier row cannot satisfy this one.
        LogCapture capture;
        Unpacked result;
        Unpack(exact, c.format, c.mipCount, c.width, 16, c.images, c.firstMip, &result);
        EXPECT_EQ(nullptr, result.data);
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
    }
}

TEST(CrunchStream, WriterRefusesWhatAStreamCannotHold)
{
    // Each change starts from a valid 8 x 8 DXT5 description with 4 levels, the full chain.
    // Raising the levels to 5 or the faces to 7 also makes the block list too short, so the
    // expected reason checks that the header value is what gets reported.
    const struct
    {
        const char* name;
        std::function<void(CrunchStreamDescription*)> change;
        const char* reason;
    } cases[] = {
        {"format code 13", [](CrunchStreamDescription* d) { d->formatCode = 13; }, "format code 13"},
        {"width 0", [](CrunchStreamDescription* d) { d->width = 0; }, "size 0 x 8"},
        {"too many levels", [](CrunchStreamDescription* d) { d->levels = 5; }, "level count 5"},
        {"seven faces", [](CrunchStreamDescription* d) { d->faces = 7; }, "face count 7"},
        {"missing level", [](CrunchStreamDescription* d) { d->blocks.pop_back(); }, "block data for 3 levels"},
        {"short level", [](CrunchStreamDescription* d) { d->blocks[1].pop_back(); }, "level 1 face 0 has 15 bytes"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CrunchStreamDescription description = RandomStream(2, 8, 8, 4, 1, 9);
        c.change(&description);
        std::vector<uint8_t> stream;
        std::string error;
        EXPECT_FALSE(WriteCrunchStream(description, &stream, &error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        // A refusal must not leave a partly written stream behind.
        EXPECT_TRUE(stream.empty());
    }
}

// The decompressor's calls on their own: the header read back as written, the blocks at a wide
// pitch with the padding left alone, and the destinations it refuses to write.
TEST(CrunchStream, DecompressorRoundTripAndRefusedDestinations)
{
    CrunchStreamDescription description = RandomStream(10, 24, 12, 3, 2, 11);
    description.userData0 = 1;
    description.userData1 = 0xABCD;
    const std::vector<uint8_t> stream = Write(description);
    CrunchTextureInfo info;
    EXPECT_FALSE(CrunchGetTextureInfo(stream.data(), stream.size(), &info)) << "record size not set";
    // The caller states the size of its record before the call. The same stream is refused above
    // and accepted once this is set.
    info.structSize = 40;
    ASSERT_TRUE(CrunchGetTextureInfo(stream.data(), stream.size(), &info));
    EXPECT_EQ(24u, info.width);
    EXPECT_EQ(12u, info.height);
    EXPECT_EQ(3u, info.levels);
    EXPECT_EQ(2u, info.faces);
    EXPECT_EQ(10u, info.format);
    EXPECT_EQ(8u, info.bytesPerBlock);
    EXPECT_EQ(0xABCDu, info.userData1);
    EXPECT_EQ(stream.size(), info.streamSize);

    CrunchUnpackContext* context = CrunchUnpackBegin(stream.data(), stream.size());
    ASSERT_NE(nullptr, context);
    // Level 0: 6 x 3 blocks of 8 bytes, rows 48 bytes, written 64 bytes apart.
    std::vector<uint8_t> faces[2] = {std::vector<uint8_t>(3 * 64, 0xEE), std::vector<uint8_t>(3 * 64, 0xEE)};
    void* destinations[2] = {faces[0].data(), faces[1].data()};
    // Room is counted per destination: 3 rows at a pitch of 64 make 192 bytes for each face.
    ASSERT_TRUE(CrunchUnpackLevel(context, destinations, 2, faces[0].size(), 64, 0));
    for (int face = 0; face < 2; ++face)
        for (int row = 0; row < 3; ++row)
        {
            EXPECT_EQ(0, std::memcmp(description.blocks[size_t(face)].data() + row * 48, faces[face].data() + row * 64, 48));
            // Bytes 48 to 63 of each row are padding and must keep the 0xEE they were filled with.
            EXPECT_EQ(std::vector<uint8_t>(16, 0xEE),
                      std::vector<uint8_t>(faces[face].begin() + row * 64 + 48, faces[face].begin() + row * 64 + 64));
        }
    // Level 0 has rows of 48 bytes, so a pitch of 40 would make them overlap. The last row needs
    // no padding, so at a pitch of 64 the least room is 2 * 64 + 48 = 176 bytes, and the third row
    // offers 175. Levels run from 0 to 2, which puts level 3 just outside.
    const struct
    {
        const char* name;
        uint32_t count;
        uint64_t room;
        uint32_t pitch;
        uint32_t level;
    } refusals[] = {
        {"one destination for two faces", 1, 192, 64, 0},
        {"pitch under a row", 2, 192, 40, 0},
        {"rows past the room", 2, 64 * 2 + 47, 64, 0},
        {"level past the stream's", 2, 192, 64, 3},
    };
    for (const auto& r : refusals)
    {
        SCOPED_TRACE(r.name);
        std::vector<uint8_t> before[2] = {faces[0], faces[1]};
        // Replaces the blocks of the successful unpack, since a refused call that wrote the same
        // blocks again would otherwise go unseen. Filling in place keeps the destination pointers
        // valid.
        std::fill(faces[0].begin(), faces[0].end(), 0x42);
        std::fill(faces[1].begin(), faces[1].end(), 0x42);
        EXPECT_FALSE(CrunchUnpackLevel(context, destinations, r.count, r.room, r.pitch, r.level));
        EXPECT_EQ(std::vector<uint8_t>(192, 0x42), faces[0]);
        EXPECT_EQ(std::vector<uint8_t>(192, 0x42), faces[1]);
    }
    CrunchLevelInfo level;
    // Level 2 of 24 x 12 is 6 x 3, which takes 2 x 1 blocks of 8 bytes, hence 16.
    ASSERT_TRUE(CrunchGetLevelInfo(context, 2, 1, &level));
    EXPECT_EQ(6u, level.width);
    EXPECT_EQ(3u, level.height);
    EXPECT_EQ(16u, level.decodedSize);
    EXPECT_FALSE(CrunchGetLevelInfo(context, 3, 0, &level));
    // The refused calls above must not have spoiled the context, so ending it still reports
    // success. From here on only null contexts are passed.
    EXPECT_TRUE(CrunchUnpackEnd(context));
    EXPECT_FALSE(CrunchUnpackEnd(nullptr));
    void* none[1] = {faces[0].data()};
    EXPECT_FALSE(CrunchUnpackLevel(nullptr, none, 1, 192, 64, 0));
}

TEST(CrunchStream, InspectShowsHeaderLevelsAndFaces)
{
    const std::vector<uint8_t> stream = Write(RandomStream(12, 8, 4, 2, 6, 13));
    std::ostringstream text;
    ASSERT_EQ(0, InspectCrunchStreamBytes(stream.data(), stream.size(), "cube.crn", false, text));
    const std::string report = text.str();
    // The 480 bytes count each face's chain down to 1 x 1, although the stream holds only two
    // levels: 32 + 16 + 16 + 16 = 80 bytes, times 6 faces.
    for (const char* line : {"Crunch stream cube.crn: ", "  user data 1, 0\n",
                             "  format 12 (ETC2 with alpha), 16 bytes per block, unpacks to texture format 47\n",
                             "  8 x 4, 2 levels, 6 faces, 480 bytes unpacked\n", "  level 1 face 5: 4 x 2, "})
        EXPECT_NE(std::string::npos, report.find(line)) << line << "\nin\n" << report;
    std::ostringstream json;
    ASSERT_EQ(0, InspectCrunchStreamBytes(stream.data(), stream.size(), "cube.crn", true, json));
    EXPECT_NE(std::string::npos, json.str().find("\"faces\": 6"));

    // The command tells a crunch stream from the other files by its first bytes.
    char path[] = "/tmp/tevra-crunch-inspect-XXXXXX";
    // mkstemp writes the chosen name over the X characters, so the path has to be a writable
    // array. It also creates and opens the file; the descriptor is closed at once because the
    // content goes in through a stream.
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    std::ostringstream out, err;
    EXPECT_EQ(0, RunDataBuilder({"inspect", path}, out, err)) << err.str();
    EXPECT_NE(std::string::npos, out.str().find("  level 1 face 5: 4 x 2, ")) << out.str();
    std::remove(path);

    // One byte short, so the size in the header no longer fits the data. The inspector must return
    // 1 and log the engine's own message.
    std::vector<uint8_t> cut(stream.begin(), stream.end() - 1);
    LogCapture capture;
    std::ostringstream refused;
    EXPECT_EQ(1, InspectCrunchStreamBytes(cut.data(), cut.size(), "cut.crn", false, refused));
    EXPECT_TRUE(capture.Contains(kLevelFailed));
}
} // namespace crunch_stream_tests
