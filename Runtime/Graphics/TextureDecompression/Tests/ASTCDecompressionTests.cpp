// The ASTC path of the software decoder against libastcenc's own decode of the same blocks:
// every footprint, LDR and HDR, sizes that end inside a block, decodes on several threads at
// once; and the float writer's shared-exponent and unknown targets.
#include <gtest/gtest.h>
#include <astcenc.h>
#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/TextureDecompression/ASTCDecompression.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Footprints are square, so one side serves for both block dimensions. The three fields are not
// derived from one another: side and hdr have to agree with format by hand, because the helpers
// configure libastcenc from side and hdr while the decoder under test sees only format.
struct ASTCFootprint
{
    TextureFormat format;
    int side;
    bool hdr;
};

// Linear congruential step, wrapping modulo 2^32. The low eight bits are dropped because they
// repeat with short periods; the lowest one merely alternates between 0 and 1. The caller owns the
// state, so an equal seed and picture size give the same blocks on every run.
uint32_t NextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Blocks of a width x height picture compressed by libastcenc (smooth gradients, HDR values up
// to 8 for HDR formats), with every fifth block replaced by random bytes (error blocks, void
// extents and other modes the compressor does not pick).
std::vector<uint8_t> MakeASTCBlocks(const ASTCFootprint& footprint, int width, int height, uint32_t seed)
{
    const astcenc_profile profile = footprint.hdr ? ASTCENC_PRF_HDR : ASTCENC_PRF_LDR;
    astcenc_config config;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not compile
    // in a function that returns a vector. A failure is recorded and the function carries on.
    EXPECT_EQ(ASTCENC_SUCCESS, astcenc_config_init(profile, footprint.side, footprint.side, 1, ASTCENC_PRE_FASTEST, 0,
                                                   &config));
    astcenc_context* context = nullptr;
    // A context for one thread, which is why the compress call below passes thread index 0. It
    // serves a single image and is then freed, so it needs no reset between images.
    EXPECT_EQ(ASTCENC_SUCCESS, astcenc_context_alloc(&config, 1, &context));
    std::vector<float> picture(static_cast<size_t>(width) * height * 4);
    uint32_t state = seed;
    const float scale = footprint.hdr ? 8.0f : 1.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float* p = &picture[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = scale * static_cast<float>(x) / width;
            p[1] = scale * static_cast<float>(y) / height;
            // Blue is noise in 256 steps, unlike the smooth red and green ramps, so neighbouring
            // blocks differ. It also advances the state that the random blocks below continue
            // from.
            p[2] = scale * static_cast<float>(NextRandom(state) % 256) / 255.0f;
            // Alpha is not multiplied by scale: it repeats 0, 1/6 ... 1 along the diagonals and so
            // stays within 0 to 1 for HDR pictures too.
            p[3] = static_cast<float>((x + y) % 7) / 6.0f;
        }
    void* slices[1] = {picture.data()};
    astcenc_image image = {static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_F32, slices};
    const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    // Rounded up, so a partly covered block counts as a whole one: width 13 with side 5 gives (13
    // + 4) / 5 = 3 blocks, the last holding 3 columns of the picture.
    const int blocksX = (width + footprint.side - 1) / footprint.side;
    const int blocksY = (height + footprint.side - 1) / footprint.side;
    // An ASTC block takes 16 bytes whatever its footprint.
    std::vector<uint8_t> blocks(static_cast<size_t>(blocksX) * blocksY * 16);
    EXPECT_EQ(ASTCENC_SUCCESS, astcenc_compress_image(context, &image, &swizzle, blocks.data(), blocks.size(), 0));
    astcenc_context_free(context);
    // Starting at block 0 gives even the smallest grid a random block: 3 x 30 with side 12 is 1 x
    // 3 blocks, and only the first is replaced. This has to follow the compression, which fills
    // the whole buffer.
    for (size_t block = 0; block < blocks.size() / 16; block += 5)
        for (int i = 0; i < 16; ++i)
            blocks[block * 16 + i] = static_cast<uint8_t>(NextRandom(state));
    return blocks;
}

// libastcenc's decode of the whole block grid into floats, cut to width x height.
std::vector<float> ReferenceDecode(const ASTCFootprint& footprint, astcenc_profile profile, int width, int height,
                                   const std::vector<uint8_t>& blocks)
{
    astcenc_config config;
    EXPECT_EQ(ASTCENC_SUCCESS, astcenc_config_init(profile, footprint.side, footprint.side, 1, ASTCENC_PRE_FASTEST,
                                                   ASTCENC_FLG_DECOMPRESS_ONLY, &config));
    astcenc_context* context = nullptr;
    EXPECT_EQ(ASTCENC_SUCCESS, astcenc_context_alloc(&config, 1, &context));
    // Size of the grid in texels, rounded up to whole blocks: width 13 with side 5 gives 15.
    // Decoding full blocks and cutting afterwards keeps the reference independent of how the
    // library treats an image that ends inside a block.
    const int gridWidth = (width + footprint.side - 1) / footprint.side * footprint.side;
    const int gridHeight = (height + footprint.side - 1) / footprint.side * footprint.side;
    std::vector<float> grid(static_cast<size_t>(gridWidth) * gridHeight * 4);
    void* slices[1] = {grid.data()};
    astcenc_image image = {static_cast<unsigned>(gridWidth), static_cast<unsigned>(gridHeight), 1, ASTCENC_TYPE_F32,
                           slices};
    const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    EXPECT_EQ(ASTCENC_SUCCESS,
              astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &swizzle, 0));
    astcenc_context_free(context);
    std::vector<float> cut(static_cast<size_t>(width) * height * 4);
    // The copy goes row by row because the two pictures have different strides: in the example
    // above, 52 floats are taken from rows that lie 60 floats apart.
    for (int y = 0; y < height; ++y)
        std::memcpy(&cut[static_cast<size_t>(y) * width * 4], &grid[static_cast<size_t>(y) * gridWidth * 4],
                    static_cast<size_t>(width) * 4 * sizeof(float));
    return cut;
}

// LDR blocks show the format's error colour, opaque magenta, where the library's float decode
// leaves NaN.
std::vector<float> WithLDRErrorColour(std::vector<float> decoded)
{
    // The vector is taken by value, so the caller's reference keeps its NaNs. Only red is tested;
    // a NaN there makes all four channels of the texel be replaced.
    for (size_t i = 0; i < decoded.size(); i += 4)
        if (std::isnan(decoded[i]))
        {
            decoded[i] = 1.0f;
            decoded[i + 1] = 0.0f;
            decoded[i + 2] = 1.0f;
            decoded[i + 3] = 1.0f;
        }
    return decoded;
}

// Bit-exact comparison (NaN error colours included); the first difference is reported.
void ExpectSameFloats(const std::vector<float>& expected, const std::vector<float>& actual, int width)
{
    // A fatal failure here, or FAIL below, leaves only this function; the calling test goes on
    // with its next size. Equal sizes are needed before the loop, which indexes both vectors by
    // the length of expected.
    ASSERT_EQ(expected.size(), actual.size());
    // Comparing bytes instead of using == lets a NaN equal an identical NaN, and also tells 0.0
    // from -0.0.
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0)
        {
            // Four floats make a texel: with width 13, float 57 belongs to texel 14, which is (1,
            // 1), and is its channel 1.
            const size_t texel = i / 4;
            FAIL() << "texel (" << texel % width << ", " << texel / width << ") channel " << i % 4 << ": expected "
                   << expected[i] << ", decoded " << actual[i];
        }
}

// The first test runs each row at all of its sizes, so a footprint added here is covered without
// further code.
const ASTCFootprint kFootprints[] = {
    {kTexFormatASTC_4x4, 4, false},     {kTexFormatASTC_5x5, 5, false},      {kTexFormatASTC_6x6, 6, false},
    {kTexFormatASTC_8x8, 8, false},     {kTexFormatASTC_10x10, 10, false},   {kTexFormatASTC_12x12, 12, false},
    {kTexFormatASTC_HDR_4x4, 4, true},  {kTexFormatASTC_HDR_6x6, 6, true},   {kTexFormatASTC_HDR_12x12, 12, true},
};
} // namespace

// Runs each footprint through compression, the library's decode and DecompressNativeTextureFormat,
// and requires identical bits. The reference is adjusted for LDR only, because there the decoder
// gives magenta where the library gives NaN.
TEST(ASTCDecompression, FloatOutputEqualsTheLibrarysOwnDecode)
{
    struct Size
    {
        int width, height;
    };
    // 24 x 24 is a whole number of blocks for sides 4, 6, 8 and 12 but not for 5 and 10. 13
    // columns end inside a block for every side in the table, and 3 columns are narrower than any
    // block.
    for (const ASTCFootprint& footprint : kFootprints)
        for (const Size size : {Size{24, 24}, Size{13, 9}, Size{3, 30}})
        {
            SCOPED_TRACE(testing::Message() << footprint.format << " " << size.width << "x" << size.height);
            const std::vector<uint8_t> blocks = MakeASTCBlocks(footprint, size.width, size.height, 7);
            // A float target has alpha: HDR blocks decode with HDR alpha.
            // HDR error blocks stay NaN in a float target.
            const std::vector<float> reference = ReferenceDecode(
                footprint, footprint.hdr ? ASTCENC_PRF_HDR : ASTCENC_PRF_LDR, size.width, size.height, blocks);
            const std::vector<float> expected = footprint.hdr ? reference : WithLDRErrorColour(reference);
            // The 64 extra floats stay at -1 unless the decoder writes beyond width * height
            // texels.
            std::vector<float> decoded(static_cast<size_t>(size.width) * size.height * 4 + 64, -1.0f);
            ASSERT_TRUE(DecompressNativeTextureFormat(footprint.format, kTexFormatRGBAFloat, size.width, size.height,
                                                      blocks.data(), size.width, size.height, decoded.data()));
            // The tail has to be checked before the resize below cuts it off to make the sizes
            // equal for the comparison.
            for (size_t i = expected.size(); i < decoded.size(); ++i)
                ASSERT_EQ(-1.0f, decoded[i]) << "written past the destination";
            decoded.resize(expected.size());
            ExpectSameFloats(expected, decoded, size.width);
        }
}

// The blocks are still compressed with the full HDR profile; only the reference decode changes its
// profile, which is possible because the profile is a setting of the decoding context and is not
// stored in the blocks.
TEST(ASTCDecompression, HDRIntoTargetsWithoutAlphaUsesLDRAlpha)
{
    // RGBFloat has no alpha: the blocks decode with the HDR-colour, LDR-alpha profile.
    const ASTCFootprint footprint = {kTexFormatASTC_HDR_4x4, 4, true};
    const int width = 16, height = 12;
    const std::vector<uint8_t> blocks = MakeASTCBlocks(footprint, width, height, 11);
    const std::vector<float> expected = ReferenceDecode(footprint, ASTCENC_PRF_HDR_RGB_LDR_A, width, height, blocks);
    std::vector<float> decoded(static_cast<size_t>(width) * height * 3);
    ASSERT_TRUE(DecompressNativeTextureFormat(footprint.format, kTexFormatRGBFloat, width, height, blocks.data(),
                                              width, height, decoded.data()));
    std::vector<float> expectedRGB;
    // The reference has four floats per texel and the target three, so alpha is dropped: floats 4,
    // 5, 6 of the reference become floats 3, 4, 5.
    for (size_t i = 0; i < expected.size(); i += 4)
        expectedRGB.insert(expectedRGB.end(), {expected[i], expected[i + 1], expected[i + 2]});
    // Compared as bytes because random blocks may decode to NaN, which == would report as
    // different. The grid has 4 x 3 blocks, of which 0, 5 and 10 are random.
    for (size_t i = 0; i < expectedRGB.size(); ++i)
        ASSERT_EQ(0, std::memcmp(&expectedRGB[i], &decoded[i], sizeof(float))) << "float " << i;
}

TEST(ASTCDecompression, ByteTargetsRoundTheLibrarysFloats)
{
    const ASTCFootprint footprint = {kTexFormatASTC_8x8, 8, false};
    // 20 texels with side 8 need 3 blocks each way, and the last one contributes only 4 columns or
    // rows.
    const int width = 20, height = 20;
    const std::vector<uint8_t> blocks = MakeASTCBlocks(footprint, width, height, 3);
    const std::vector<float> expected =
        WithLDRErrorColour(ReferenceDecode(footprint, ASTCENC_PRF_LDR, width, height, blocks));
    std::vector<uint8_t> decoded(static_cast<size_t>(width) * height * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(footprint.format, kTexFormatBGRA32, width, height, blocks.data(), width,
                                              height, decoded.data()));
    // Clamps to 0 to 1, then rounds to the nearest byte by adding a half before the cast
    // truncates: 0.5 gives 127.5 + 0.5 = 128.
    auto q = [](float v) { return static_cast<int>(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f + 0.5f); };
    for (size_t texel = 0; texel < decoded.size() / 4; ++texel)
    {
        const float* e = &expected[texel * 4];
        const uint8_t* d = &decoded[texel * 4];
        // The target stores blue first, so bytes 0 and 2 are compared with reference channels 2
        // and 0, while green and alpha keep their places.
        ASSERT_EQ(q(e[2]), d[0]) << texel;
        ASSERT_EQ(q(e[1]), d[1]) << texel;
        ASSERT_EQ(q(e[0]), d[2]) << texel;
        ASSERT_EQ(q(e[3]), d[3]) << texel;
    }
}

// Four threads decode the same blocks 20 times each. They share the blocks and the reference, both
// finished before the first thread starts and only read afterwards; each thread has its own output
// buffer.
TEST(ASTCDecompression, ConcurrentDecodesGiveTheSameResult)
{
    const ASTCFootprint footprint = {kTexFormatASTC_6x6, 6, false};
    const int width = 48, height = 48;
    const std::vector<uint8_t> blocks = MakeASTCBlocks(footprint, width, height, 5);
    const std::vector<float> expected =
        WithLDRErrorColour(ReferenceDecode(footprint, ASTCENC_PRF_LDR, width, height, blocks));
    const int threadCount = 4;
    // One counter per thread: the elements are separate objects, so the threads can increment them
    // without a lock. Results are collected here and asserted on the main thread.
    std::vector<int> mismatches(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(
            [&, t]
            {
                std::vector<float> decoded(expected.size());
                for (int round = 0; round < 20; ++round)
                {
                    DecompressNativeTextureFormat(footprint.format, kTexFormatRGBAFloat, width, height, blocks.data(),
                                                  width, height, decoded.data());
                    if (std::memcmp(decoded.data(), expected.data(), expected.size() * sizeof(float)) != 0)
                        ++mismatches[t];
                }
            });
    // All threads have to be joined before the counters are read, and before the locals they
    // captured by reference go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(0, mismatches[t]) << "thread " << t;
}

// The target packs three nine-bit mantissas and a five-bit exponent and has no room for alpha. A
// channel is mantissa * 2^(exponent - 24), so the red of 2 is 256 * 2^(17 - 24) = 256 / 128.
TEST(ASTCDecompression, HDRConstantBlockIntoSharedExponent)
{
    // An HDR void-extent block of half-float colour (2, 0.5, 0.25) and alpha 1.
    const uint8_t block[16] = {0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0x00, 0x40, 0x00, 0x38, 0x00, 0x34, 0x00, 0x3C};
    // One block fills 16 pixels; the four after them are guards that have to keep their fill
    // value.
    uint32_t pixels[16 + 4];
    std::fill(std::begin(pixels), std::end(pixels), 0xCDCDCDCDu);
    ASSERT_TRUE(
        DecompressNativeTextureFormat(kTexFormatASTC_HDR_4x4, kTexFormatRGB9e5Float, 4, 4, block, 4, 4, pixels));
    // Largest channel 2: exponent 1, scale 2^-7; mantissas 256, 64, 32; stored exponent 17.
    const uint32_t expected = 256u | 64u << 9 | 32u << 18 | 17u << 27;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected, pixels[i]) << i;
    for (int i = 16; i < 20; ++i)
        EXPECT_EQ(0xCDCDCDCDu, pixels[i]);
}

// The call still returns true for a target it cannot write: the message comes from the writing of
// each texel, and the destination keeps its fill.
TEST(ASTCDecompression, UnknownTargetLogsOncePerTexelInsideTheDestination)
{
    const uint8_t block[16] = {0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0x00, 0x40, 0x00, 0x38, 0x00, 0x34, 0x00, 0x3C};
    // An 8 x 4 image takes two 4 x 4 blocks. With a 6 x 3 destination the first contributes 4 x 3
    // = 12 texels and the second 2 x 3 = 6, so clipped texels must not log.
    std::vector<uint8_t> twoBlocks(block, block + 16);
    twoBlocks.insert(twoBlocks.end(), block, block + 16);
    std::vector<uint8_t> destination(64, 0xCD);
    LogCapture capture;
    // 6 x 3 of an 8 x 4 image: 18 texels.
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatASTC_HDR_4x4, kTexFormatYUY2, 8, 4, twoBlocks.data(), 6, 3,
                                              destination.data()));
    int messages = 0;
    // Counts only prints with this exact text, so other messages do not disturb the total. The
    // number in it is what is expected to be printed for kTexFormatYUY2.
    for (const LogCapture::Print& print : capture.Prints())
        if (print.text.find("Unsupported TextureFormat(21) for SetPixel operations.") != std::string::npos)
            ++messages;
    EXPECT_EQ(18, messages);
    for (uint8_t b : destination)
        ASSERT_EQ(0xCD, b);
}

TEST(ASTCDecompression, InternalErrorsPrintTheirFileAndLine)
{
    LogCapture capture;
    ASTCInternalError("astcenc_decompress.cpp", 42);
    // The whole captured text is compared, so the final newline is required and any additional
    // output fails the test.
    EXPECT_EQ("ASTCenc: Internal error: File=astcenc_decompress.cpp Line=42\n", capture.Text());
}
