// The ETC, ETC2 and EAC paths of the software decoder: where texels land, what the edge blocks
// write, the channel layout of each target, and the sources and targets that are refused.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Fill value for memory the decoder may not touch. None of the pixels expected in these tests
// contains this byte, so a pixel left unwritten cannot pass for a decoded one.
const uint8_t kUntouched = 0xCD;

// Eight block bytes of a big-endian word.
void AppendETCWord(std::vector<uint8_t>& bytes, uint64_t word)
{
    // The shift runs from 56 down to 0, so a word written in hexadecimal reads in the same order
    // as the bytes of the block.
    for (int i = 7; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(word >> (i * 8)));
}

// An individual-mode ETC block of one grey (4-bit level) with table 0 and all indices 0: every
// texel is the level widened, plus 2.
uint64_t SolidETCBlock(int level)
{
    // Individual mode keeps two four-bit levels per channel, one for each half of the block, so
    // the level is doubled up: 8 gives 0x88 in the red, green and blue bytes. The other bits stay
    // 0, which leaves the differential bit clear.
    const uint64_t nibbles = static_cast<uint64_t>(level) << 4 | static_cast<uint64_t>(level);
    return nibbles << 56 | nibbles << 48 | nibbles << 40;
}
// Level 8 widens to 0x88 = 136 and gives 138. Use levels 0 to 14: at 15 the sum is 257, which no
// longer fits a byte.
int SolidETCValue(int level)
{
    return (level << 4 | level) + 2;
}

// An EAC half of one value: base, multiplier 0.
uint64_t SolidEACBlock(int value)
{
    // The base is the top byte of the word, so value has to lie in 0 to 255; higher bits would be
    // shifted out.
    return static_cast<uint64_t>(value) << 56;
}

// The guard half follows directly after the pixels, so an overrun of up to used bytes stays inside
// the vector and is detected instead of damaging other memory.
struct Destination
{
    std::vector<uint8_t> bytes;
    size_t used;
    // used bytes of pixels, and as many again that must never be written.
    explicit Destination(size_t usedBytes) : bytes(usedBytes * 2, kUntouched), used(usedBytes) {}
    // For decodes that succeed: looks only behind the pixels, which the test compares on its own.
    bool TailUntouched() const
    {
        for (size_t i = used; i < bytes.size(); ++i)
            if (bytes[i] != kUntouched)
                return false;
        return true;
    }
    // For calls that have to write nothing: covers the pixels as well as the guard half.
    bool AllUntouched() const
    {
        for (uint8_t b : bytes)
            if (b != kUntouched)
                return false;
        return true;
    }
};
} // namespace

// A 2 x 2 image still occupies a full 4 x 4 block, of which only the top left texels are wanted.
// The four get different values so that a swap of x and y would show.
TEST(ETCDecompression, PartialBlockPutsEachTexelAtItsPosition)
{
    // Base grey 0x88 with table 0 (+2, +8, -2, -8); texel (1, 0) index 1, (0, 1) index 2,
    // (1, 1) index 3. Index bits: least significant at x * 4 + y, most significant 16 above.
    const uint64_t indices = (1u << 4) | (1u << 17) | (1u << 5) | (1u << 21);
    // The upper half of the word holds grey level 8 for both halves of the block, with a zero
    // control byte: individual mode, table 0.
    std::vector<uint8_t> block;
    AppendETCWord(block, 0x8888880000000000ull | indices);
    Destination out(2 * 2 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, kTexFormatRGBA32, 2, 2, block.data(), 2, 2,
                                              out.bytes.data()));
    // In row order: 136 + 2 = 138, 136 + 8 = 144, 136 - 2 = 134 and 136 - 8 = 128. Indices read
    // with x and y exchanged would swap 144 and 134.
    const uint8_t expected[16] = {138, 138, 138, 255, 144, 144, 144, 255, 134, 134, 134, 255, 128, 128, 128, 255};
    EXPECT_EQ(0, std::memcmp(expected, out.bytes.data(), sizeof(expected)));
    EXPECT_TRUE(out.TailUntouched());

    // The upload jobs' form, with its extra argument, decodes the same.
    Destination again(2 * 2 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, kTexFormatRGBA32, 2, 2, block.data(), 2, 2,
                                              again.bytes.data(), 7));
    EXPECT_EQ(out.bytes, again.bytes);
}

// A 6 x 6 image has 2 x 2 blocks that reach beyond its edge. Into 6 x 6 they have to be clipped;
// into 8 x 8 they are written whole, so even the texels outside the image carry their block's
// colour.
TEST(ETCDecompression, EdgeBlocksWriteOnlyInsideTheDestination)
{
    // Four blocks of levels 1, 5, 9, 13 (top left, top right, bottom left, bottom right).
    std::vector<uint8_t> blocks;
    const int levels[4] = {1, 5, 9, 13};
    for (int level : levels)
        AppendETCWord(blocks, SolidETCBlock(level));
    struct Case
    {
        int destinationSide;
    };
    for (const Case& c : {Case{6}, Case{8}})
    {
        SCOPED_TRACE(c.destinationSide);
        const int side = c.destinationSide;
        Destination out(static_cast<size_t>(side) * side * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC_RGB4, kTexFormatRGBA32, 6, 6, blocks.data(), side,
                                                  side, out.bytes.data()));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const uint8_t* pixel = &out.bytes[(static_cast<size_t>(y) * side + x) * 4];
                // The level comes from the block the texel lies in: (5, 1) is in column 1 of row
                // 0, so level 5, expected 0x55 + 2 = 87.
                const int expected = SolidETCValue(levels[(y / 4) * 2 + x / 4]);
                ASSERT_EQ(expected, pixel[0]) << x << ", " << y;
                ASSERT_EQ(255, pixel[3]) << x << ", " << y;
            }
        EXPECT_TRUE(out.TailUntouched());
    }
}

// Each case decodes one block in which all texels are equal, so a single expected pixel describes
// the whole output.
TEST(ETCDecompression, TargetsPackTheirChannels)
{
    struct Case
    {
        TextureFormat source;
        TextureFormat target;
        std::vector<uint64_t> words;
        std::vector<uint8_t> pixel;
    };
    // Grey level 8 gives 138; as RGB565 (138 >> 3) << 11 | (138 >> 2) << 5 | 138 >> 3.
    const uint16_t grey565 = static_cast<uint16_t>((138 >> 3) << 11 | (138 >> 2) << 5 | (138 >> 3));
    // Alpha 0x60 over grey 138: RGBA4444 0x8886.
    const uint16_t grey4444 = 0x8886;
    // The words are in storage order: alpha before colour, red before green. 16-bit pixels are
    // listed low byte first: grey 138 as RGB565 is 17 << 11 | 34 << 5 | 17 = 0x8C51, hence 0x51,
    // 0x8C. The two cases with a multiplier expect 100 + 2 * 14 = 128 and 250 + 15 * 14 = 460,
    // limited to 255.
    const Case cases[] = {
        {kTexFormatETC2_RGB, kTexFormatRGB565, {SolidETCBlock(8)}, {uint8_t(grey565), uint8_t(grey565 >> 8)}},
        {kTexFormatETC_RGB4, kTexFormatRGBA32, {SolidETCBlock(8)}, {138, 138, 138, 255}},
        {kTexFormatETC2_RGBA8, kTexFormatRGBA32, {SolidEACBlock(0x60), SolidETCBlock(8)}, {138, 138, 138, 0x60}},
        {kTexFormatETC2_RGBA8,
         kTexFormatRGBA4444,
         {SolidEACBlock(0x60), SolidETCBlock(8)},
         {uint8_t(grey4444), uint8_t(grey4444 >> 8)}},
        {kTexFormatEAC_R, kTexFormatR8, {SolidEACBlock(77)}, {77}},
        {kTexFormatEAC_R, kTexFormatRGBA32, {SolidEACBlock(77)}, {77, 0, 0, 255}},
        {kTexFormatEAC_RG, kTexFormatRGBA32, {SolidEACBlock(77), SolidEACBlock(200)}, {77, 200, 0, 255}},
        {kTexFormatEAC_RG, kTexFormatRG16, {SolidEACBlock(77), SolidEACBlock(200)}, {77, 200}},
        // Base 100, multiplier 2, table 0, every index 7 (+14): 128.
        {kTexFormatEAC_R, kTexFormatR8, {100ull << 56 | 2ull << 52 | 0xFFFFFFFFFFFFull}, {128}},
        // Base 250, multiplier 15, table 0, every index 7 (+14): clamped to 255.
        {kTexFormatEAC_R, kTexFormatR8, {250ull << 56 | 15ull << 52 | 0xFFFFFFFFFFFFull}, {255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.target);
        std::vector<uint8_t> blocks;
        for (uint64_t word : c.words)
            AppendETCWord(blocks, word);
        // The expected bytes also set the pixel size of the target, and with it the length of the
        // destination and the step between pixels.
        const size_t pixelBytes = c.pixel.size();
        Destination out(4 * 4 * pixelBytes);
        ASSERT_TRUE(
            DecompressNativeTextureFormat(c.source, c.target, 4, 4, blocks.data(), 4, 4, out.bytes.data()));
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(0, std::memcmp(&out.bytes[i * pixelBytes], c.pixel.data(), pixelBytes)) << "pixel " << i;
        EXPECT_TRUE(out.TailUntouched());
    }
}

// Here the source is decodable but the target does not fit it: the call returns true all the same
// and leaves the destination alone.
TEST(ETCDecompression, TargetsTheDecoderDoesNotWriteAreLeftUntouched)
{
    struct Case
    {
        TextureFormat source;
        TextureFormat target;
        // Whether the message about small pixels is expected. Both outcomes are checked, so a
        // message from a pair that should be silent fails too.
        bool logged;
    };
    // Four-byte EAC pixels never go into a destination of smaller pixels.
    const Case cases[] = {
        {kTexFormatETC2_RGBA8, kTexFormatRGB565, false},
        {kTexFormatETC2_RGB, kTexFormatRGBA4444, false},
        {kTexFormatETC2_RGBA1, kTexFormatRGB565, false},
        {kTexFormatEAC_R, kTexFormatRGB565, true},
        {kTexFormatEAC_RG, kTexFormatR8, true},
        {kTexFormatPVRTC_RGBA4, kTexFormatAlpha8, true},
    };
    const std::vector<uint8_t> blocks(64, 0x5A);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.target);
        // Sized for four-byte pixels although the targets have smaller ones, so pixels wrongly
        // written at four bytes would land in the buffer and be noticed.
        Destination out(8 * 8 * 4);
        LogCapture capture;
        EXPECT_TRUE(DecompressNativeTextureFormat(c.source, c.target, 8, 8, blocks.data(), 8, 8, out.bytes.data()));
        EXPECT_TRUE(out.AllUntouched());
        EXPECT_EQ(c.logged, capture.Contains("its pixels are smaller than four bytes"));
    }
}

// False without any message tells a format that is not handled here from an impossible size, which
// is logged. The list includes signed EAC, crunched and uncompressed formats, and a number cast to
// the enum.
TEST(ETCDecompression, FormatsNotDecodedHereReturnFalseAndWriteNothing)
{
    const TextureFormat formats[] = {kTexFormatDXT1,           kTexFormatDXT5,         kTexFormatBC7,
                                     kTexFormatBC6H,           kTexFormatEAC_R_SIGNED, kTexFormatEAC_RG_SIGNED,
                                     kTexFormatETC_RGB4Crunched, kTexFormatDXT5Crunched, kTexFormatRGBA32,
                                     kTexFormatETC_RGB4_Alt,   static_cast<TextureFormat>(200)};
    const std::vector<uint8_t> blocks(256, 0x5A);
    for (TextureFormat format : formats)
    {
        SCOPED_TRACE(format);
        Destination out(8 * 8 * 4);
        LogCapture capture;
        EXPECT_FALSE(
            DecompressNativeTextureFormat(format, kTexFormatRGBA32, 8, 8, blocks.data(), 8, 8, out.bytes.data()));
        EXPECT_TRUE(out.AllUntouched());
        EXPECT_EQ("", capture.Text());
    }
}

// Zero and negative sides are tried for the image and for the destination. 2^30 x 2^30 is 2^60
// pixels, far beyond a 32-bit count, so the size has to be refused before any product of that
// width is relied on.
TEST(ETCDecompression, ImpossibleSizesAreRefused)
{
    struct Case
    {
        int width, height, destinationWidth, destinationHeight;
    };
    const Case cases[] = {{0, 4, 4, 4},  {4, -4, 4, 4}, {4, 4, 0, 4}, {4, 4, 4, -1},
                          {1 << 30, 1 << 30, 4, 4}, {4, 4, 1 << 30, 1 << 30}};
    const std::vector<uint8_t> blocks(64, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " into " << c.destinationWidth << "x"
                                        << c.destinationHeight);
        // Far smaller than the largest sizes claimed, so refusal has to come before the first
        // write.
        Destination out(4 * 4 * 4);
        LogCapture capture;
        EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, kTexFormatRGBA32, c.width, c.height,
                                                   blocks.data(), c.destinationWidth, c.destinationHeight,
                                                   out.bytes.data()));
        EXPECT_TRUE(out.AllUntouched());
        EXPECT_TRUE(capture.Contains("Cannot decompress"));
    }
    Destination out(4 * 4 * 4);
    LogCapture capture;
    // The sizes are valid here, so the null pointer alone is the reason for refusal; source and
    // destination are each tried in turn.
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, kTexFormatRGBA32, 4, 4, nullptr, 4, 4,
                                               out.bytes.data()));
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC2_RGB, kTexFormatRGBA32, 4, 4, blocks.data(), 4, 4,
                                               nullptr));
    EXPECT_TRUE(out.AllUntouched());
    EXPECT_TRUE(capture.Contains("without source or destination"));
}
