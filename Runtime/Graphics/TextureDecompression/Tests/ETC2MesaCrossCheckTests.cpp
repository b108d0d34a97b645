// The ETC2 decoders against Mesa's: blocks of every colour mode (individual, differential, T, H
// and planar), punch-through blocks of both opacities and ETC2_RGBA8 alpha blocks are uploaded
// as compressed textures to an OpenGL ES context on llvmpipe, fetched texel by texel into a
// framebuffer, read back and compared with the software decode, byte for byte.
#include <gtest/gtest.h>
#include <GLES3/gl3.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Graphics/TextureDecompression/Tests/GLESTextureReadback.h"
#include "Runtime/Graphics/TextureDecompression/Tests/SurfacelessGLESContext.h"

namespace
{
// These are passed to OpenGL as the texture's format. Each has to name the same encoding as the
// TextureFormat beside it in the case table, or the two decoders would read the same bytes
// differently.
const GLenum kGLCompressedRGB8ETC2 = 0x9274;
const GLenum kGLCompressedRGB8PunchThroughAlpha1ETC2 = 0x9276;
const GLenum kGLCompressedRGBA8ETC2EAC = 0x9278;

// The state only moves by a fixed step; the shifts and multiplications, wrapping modulo 2^64, mix
// it into the result. Every bit of the word is therefore usable, which matters because single bits
// and small fields select a block's mode.
uint64_t NextWord(uint64_t& state)
{
    // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The mode a colour word selects (for punch-through blocks there is no individual mode).
std::string ModeOf(uint64_t word, bool punchThrough)
{
    // Bit 33 has two meanings: in ordinary blocks it separates differential from individual mode,
    // in punch-through blocks it marks the block as opaque.
    const bool differential = (word >> 33) & 1;
    if (!punchThrough && !differential)
        return "individual";
    // The delta is a three-bit two's complement number: 3 is +3, 4 is -4 and 7 is -1. Base 30 with
    // delta 3 gives 33, which does not fit five bits, and such an overflow is how ETC2 signals its
    // extra modes.
    auto inRange = [&](int base, int deltaBits)
    {
        const int delta = deltaBits >= 4 ? deltaBits - 8 : deltaBits;
        return base + delta >= 0 && base + delta <= 31;
    };
    const std::string opacity = punchThrough ? (differential ? " opaque" : " with transparency") : "";
    // The order of the three checks is part of the format: red is tested first, then green, then
    // blue. A word whose red and green both overflow is a T block, not an H block.
    if (!inRange(static_cast<int>((word >> 59) & 31), static_cast<int>((word >> 56) & 7)))
        return "T" + opacity;
    if (!inRange(static_cast<int>((word >> 51) & 31), static_cast<int>((word >> 48) & 7)))
        return "H" + opacity;
    if (!inRange(static_cast<int>((word >> 43) & 31), static_cast<int>((word >> 40) & 7)))
        return "planar" + opacity;
    return "differential" + opacity;
}

// Most significant byte first, independent of the host's byte order, so bits 63 to 56 of the word
// become the block's first byte.
void AppendCrossCheckWord(std::vector<uint8_t>& bytes, uint64_t word)
{
    for (int i = 7; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(word >> (i * 8)));
}

// A mode gets an entry in the map only once a block of it has been drawn, so the map's size is the
// number of modes seen.
struct BlockSet
{
    std::vector<uint8_t> bytes;
    std::map<std::string, int> modes;
};

// Random blocks until every mode has at least minimumPerMode of them, then up to a whole
// number of block rows of the texture.
BlockSet MakeBlocks(bool punchThrough, bool withAlpha, int blocksPerRow, int minimumPerMode, uint64_t seed)
{
    // Punch-through has T, H, planar and differential, each in two opacities; otherwise there are
    // those four and individual.
    const size_t modeCount = punchThrough ? 8 : 5;
    BlockSet set;
    uint64_t state = seed;
    size_t blocks = 0;
    auto done = [&]
    {
        // Without this check the loop would end before the first block: an empty map has no entry
        // below the minimum, and 0 blocks is a whole number of rows.
        if (set.modes.size() < modeCount)
            return false;
        for (const auto& entry : set.modes)
            if (entry.second < minimumPerMode)
                return false;
        return blocks % blocksPerRow == 0;
    };
    while (!done())
    {
        // The alpha word precedes the colour word, as ETC2_RGBA8 stores them. Only the colour word
        // counts towards a mode.
        if (withAlpha)
            AppendCrossCheckWord(set.bytes, NextWord(state));
        const uint64_t color = NextWord(state);
        AppendCrossCheckWord(set.bytes, color);
        ++set.modes[ModeOf(color, punchThrough)];
        ++blocks;
    }
    return set;
}

// punchThrough decides how ModeOf reads bit 33, and withAlpha doubles the block to 16 bytes; both
// have to suit the format.
struct CrossCheckCase
{
    const char* name;
    TextureFormat format;
    GLenum glFormat;
    bool punchThrough;
    bool withAlpha;
};

std::string Hex(const uint8_t* bytes, int count)
{
    std::string text;
    char digits[4];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(digits, sizeof(digits), "%02x", bytes[i]);
        text += digits;
    }
    return text;
}
} // namespace

// The software decode is only compared if a context is current; otherwise the test is skipped, not
// failed.
TEST(ETC2MesaCrossCheck, EveryModeEqualsMesasDecode)
{
    SurfacelessGLESContext context;
    if (!context.IsCurrent())
        GTEST_SKIP() << "no OpenGL ES context to cross-check with: " << context.Failure();
    const CrossCheckCase cases[] = {
        {"ETC2_RGB", kTexFormatETC2_RGB, kGLCompressedRGB8ETC2, false, false},
        {"ETC2_RGBA1", kTexFormatETC2_RGBA1, kGLCompressedRGB8PunchThroughAlpha1ETC2, true, false},
        {"ETC2_RGBA8", kTexFormatETC2_RGBA8, kGLCompressedRGBA8ETC2EAC, false, true},
    };
    const int blocksPerRow = 16;
    for (const CrossCheckCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The seed is fixed for each format, so a failure repeats with the same blocks.
        const BlockSet set = MakeBlocks(c.punchThrough, c.withAlpha, blocksPerRow, 24, 0x5EED0000u + c.format);
        const int blockBytes = c.withAlpha ? 16 : 8;
        const int width = blocksPerRow * 4;
        // Exact, because MakeBlocks stops only at full rows: 2560 bytes of 8-byte blocks are 320
        // blocks, 20 rows of 16, so 80 texels high.
        const int height = static_cast<int>(set.bytes.size() / blockBytes / blocksPerRow) * 4;
        std::vector<uint8_t> mesa;
        std::string failure;
        ASSERT_TRUE(ReadBackCompressedTexture(c.glFormat, width, height, set.bytes, mesa, failure)) << failure;
        std::vector<uint8_t> decoded(static_cast<size_t>(width) * height * 4, 0xCD);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, kTexFormatRGBA32, width, height, set.bytes.data(), width,
                                                  height, decoded.data()));
        int mismatches = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const size_t offset = (static_cast<size_t>(y) * width + x) * 4;
                if (std::equal(&mesa[offset], &mesa[offset] + 4, &decoded[offset]))
                    continue;
                // Every mismatch is counted, but only the first eight are described, so a broken
                // mode does not flood the log.
                if (++mismatches > 8)
                    continue;
                // Texel (9, 5) lies in block column 2 of block row 1: 1 * 16 + 2 = 18.
                const size_t block = static_cast<size_t>(y / 4) * blocksPerRow + x / 4;
                const uint8_t* blockBytesAt = &set.bytes[block * blockBytes];
                // Rebuilds the colour word from the block's last eight bytes, undoing
                // AppendCrossCheckWord: they start at byte 8 with alpha and at byte 0 without.
                uint64_t color = 0;
                for (int i = 0; i < 8; ++i)
                    color = color << 8 | blockBytesAt[blockBytes - 8 + i];
                ADD_FAILURE() << "texel (" << x << ", " << y << ") of a " << ModeOf(color, c.punchThrough)
                              << " block " << Hex(blockBytesAt, blockBytes) << ": Mesa " << Hex(&mesa[offset], 4)
                              << ", decoded " << Hex(&decoded[offset], 4);
            }
        EXPECT_EQ(0, mismatches);
        // Puts the number of blocks tested per mode into the test report, also when the comparison
        // found mismatches.
        for (const auto& entry : set.modes)
            RecordProperty(std::string(c.name) + " " + entry.first, entry.second);
    }
}
