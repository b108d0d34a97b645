// The PNG writer round-trips through the engine's decoder byte for byte, refuses what it cannot
// write, and the golden-image comparison built on it reports and pictures its mismatches.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include "Runtime/Graphics/ImageCodecs/PngDecoder.h"
#include "Runtime/Graphics/ImageCodecs/PngEncoder.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/ImageEncoding.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Checks the PNG writer by reading its output back through PngDecoder, first in memory, then
// through files, then through the golden-image comparison. Decode is the shared return path: it
// yields RGBA bytes and the size, or an empty vector when the decoder failed, so a comparison with
// a real pattern fails instead of passing on half-read pixels. PngFileTest and GoldenImageTest
// work in a temporary folder. GoldenImageTest also points the comparison's output there through an
// environment variable, which has to be set before a comparison runs and is removed afterwards.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height)
{
    PngDecoder decoder;
    decoder.SetMemorySource(file.data(), file.size());
    width = decoder.GetWidth();
    height = decoder.GetHeight();
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    decoder.Decode(pixels.data(), size_t(width) * 4, false, kTexFormatRGBA32);
    return decoder.HasFailed() ? std::vector<uint8_t>() : pixels;
}

TEST(PngEncoder, RoundTripsRowsTopFirstWithTheirAlpha)
{
    struct Case
    {
        uint32_t width, height;
        size_t padding; // bytes after each row of the source
    };
    // The 5 x 9 case has 5 * 4 + 12 = 32 bytes per row, so its source takes 288 bytes while the
    // pattern takes 180.
    const Case cases[] = {{1, 1, 0}, {7, 3, 0}, {64, 32, 0}, {5, 9, 12}, {1136, 4, 0}};
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> pattern = MakeTestPattern(c.width, c.height, 4);
        const size_t rowBytes = size_t(c.width) * 4 + c.padding;
        // The padding keeps the value 0xEE, so an encoder that ignored rowBytes would carry those
        // bytes into the picture and the comparison with the tightly packed pattern would fail.
        std::vector<uint8_t> source(rowBytes * c.height, 0xEE);
        for (uint32_t y = 0; y < c.height; ++y)
            std::copy_n(&pattern[size_t(y) * c.width * 4], size_t(c.width) * 4, &source[y * rowBytes]);
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodePngRGBA32(source.data(), c.width, c.height, rowBytes, file)) << c.width << "x" << c.height;
        uint32_t width = 0, height = 0;
        EXPECT_EQ(pattern, Decode(file, width, height)) << c.width << "x" << c.height << " padding " << c.padding;
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
    }
}

TEST(PngEncoder, RefusesWhatItCannotWrite)
{
    // This is 1024 bytes, far less than the "too wide" case claims with its 262144-byte row, so
    // that refusal has to come before the pixels are read.
    const std::vector<uint8_t> pixels(16 * 16 * 4, 0x80);
    struct Case
    {
        const char* what;
        const uint8_t* data;
        uint32_t width, height;
        size_t rowBytes;
    };
    // Each case breaks one condition. Four RGBA pixels need 16 bytes, so a row of 15 is one byte
    // short.
    const Case cases[] = {
        {"no pixels", nullptr, 4, 4, 16},
        {"no width", pixels.data(), 0, 4, 16},
        {"no height", pixels.data(), 4, 0, 16},
        {"too wide", pixels.data(), 65536, 1, 65536u * 4},
        {"short rows", pixels.data(), 4, 4, 15},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // The output starts with three bytes in it, so finding it empty shows that a refusal
        // clears the caller's vector and does not merely leave it alone.
        std::vector<uint8_t> file = {1, 2, 3};
        EXPECT_FALSE(EncodePngRGBA32(c.data, c.width, c.height, c.rowBytes, file)) << c.what;
        EXPECT_TRUE(file.empty()) << c.what;
        EXPECT_TRUE(log.Contains("PNG encoding")) << c.what << ": " << log.Text();
    }
}

class PngFileTest : public TemporaryFolderTest
{
};

TEST_F(PngFileTest, AFileIsWrittenWholeOrNotAtAll)
{
    const std::vector<uint8_t> pixels = MakeTestPattern(6, 5, 4);
    const std::string path = PathOf("picture.png");
    ASSERT_TRUE(WritePngFileRGBA32(path.c_str(), pixels.data(), 6, 5, 24));
    // A non-zero result from access means the path does not exist: the ".part" file was renamed
    // into place and not copied.
    EXPECT_NE(0, access((path + ".part").c_str(), F_OK));
    EXPECT_TRUE(MatchesGoldenImage(path, pixels.data(), 6, 5, 0));

    LogCapture log;
    const std::string missingFolder = PathOf("no/such/folder/picture.png");
    EXPECT_FALSE(WritePngFileRGBA32(missingFolder.c_str(), pixels.data(), 6, 5, 24));
    EXPECT_TRUE(log.Contains("PNG writing: cannot create")) << log.Text();
    // A folder in the file's place: the temporary file is written, the rename fails, and the
    // temporary file goes.
    ASSERT_EQ(0, mkdir(PathOf("taken.png").c_str(), 0755));
    // The inner folder keeps "taken.png" from being empty, so it could not be replaced even as an
    // empty folder.
    ASSERT_EQ(0, mkdir(PathOf("taken.png/inside").c_str(), 0755));
    EXPECT_FALSE(WritePngFileRGBA32(PathOf("taken.png").c_str(), pixels.data(), 6, 5, 24));
    EXPECT_NE(0, access(PathOf("taken.png.part").c_str(), F_OK)) << "no temporary file is left";
    // Null pixels are refused before the existing picture is touched, which the exact comparison
    // after it (tolerance 0) confirms.
    EXPECT_FALSE(WritePngFileRGBA32(path.c_str(), nullptr, 6, 5, 24));
    EXPECT_TRUE(MatchesGoldenImage(path, pixels.data(), 6, 5, 0)) << "a refused write leaves the old file";
}

class GoldenImageTest : public TemporaryFolderTest
{
protected:
    // The base set-up comes first because PathOf needs its folder. The golden picture is 8 x 4, so
    // its rows are 32 bytes.
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        setenv("TEVRA_TEST_OUTPUT_DIR", PathOf("out").c_str(), 1);
        ASSERT_EQ(0, mkdir(PathOf("out").c_str(), 0755));
        m_Golden = MakeTestPattern(8, 4, 4);
        ASSERT_TRUE(WritePngFileRGBA32(PathOf("golden.png").c_str(), m_Golden.data(), 8, 4, 32));
    }
    // The variable belongs to the whole process. Left set, it would send the pictures of later
    // tests to this test's folder.
    void TearDown() override
    {
        unsetenv("TEVRA_TEST_OUTPUT_DIR");
        TemporaryFolderTest::TearDown();
    }
    // Rebuilds the name the comparison gives its pictures, suite, test and kind joined by dots,
    // for example "GoldenImageTest.ChannelsWithinTheToleranceMatch.actual.png". It depends on the
    // running test, so it works only inside one.
    std::string OutputOf(const char* kind) const
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return PathOf("out") + "/" + test->test_suite_name() + "." + test->name() + "." + kind + ".png";
    }
    std::vector<uint8_t> m_Golden;
};

TEST_F(GoldenImageTest, ChannelsWithinTheToleranceMatch)
{
    std::vector<uint8_t> actual = m_Golden;
    // The change goes down instead of up near 255, so it cannot wrap: 254 becomes 252, not 0. The
    // difference is exactly the tolerance of 2, which therefore still counts as a match.
    actual[0] = uint8_t(actual[0] < 253 ? actual[0] + 2 : actual[0] - 2);
    // Byte 31 is the alpha of pixel (7, 0), the last byte of the first row.
    actual[31] = uint8_t(actual[31] > 1 ? actual[31] - 2 : actual[31] + 2);
    EXPECT_TRUE(MatchesGoldenImage(PathOf("golden.png"), actual.data(), 8, 4, 2));
    EXPECT_NE(0, access(OutputOf("actual").c_str(), F_OK)) << "a match writes nothing";
}

TEST_F(GoldenImageTest, AMismatchIsReportedAndPicturedBesideTheLog)
{
    std::vector<uint8_t> actual = m_Golden;
    // Pixel (3, 2): red off by 40; alpha of pixel (0, 0) off by 3.
    const size_t pixel = (2 * 8 + 3) * 4;
    actual[pixel] = uint8_t(actual[pixel] >= 40 ? actual[pixel] - 40 : actual[pixel] + 40);
    // A difference of 3 is just above the tolerance of 2. This byte comes before the changed red
    // at byte 76, so pixel (0, 0) is reported as the first although its difference is the smaller
    // one.
    actual[3] = uint8_t(actual[3] >= 3 ? actual[3] - 3 : actual[3] + 3);
    const ::testing::AssertionResult result = MatchesGoldenImage(PathOf("golden.png"), actual.data(), 8, 4, 2);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(std::string::npos, message.find("2 channel values differ")) << message;
    EXPECT_NE(std::string::npos, message.find("(largest 40)")) << message;
    EXPECT_NE(std::string::npos, message.find("the first at pixel (0, 0)")) << message;

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> file;
    FILE* stream = fopen(OutputOf("actual").c_str(), "rb");
    ASSERT_NE(nullptr, stream) << OutputOf("actual");
    uint8_t block[4096];
    size_t count = 0;
    while ((count = fread(block, 1, sizeof(block), stream)) > 0)
        file.insert(file.end(), block, block + count);
    fclose(stream);
    EXPECT_EQ(actual, Decode(file, width, height)) << "the actual picture as it came";

    // The vector is reused and the loop below only appends, so without this the second picture
    // would follow the bytes of the first.
    file.clear();
    stream = fopen(OutputOf("diff").c_str(), "rb");
    ASSERT_NE(nullptr, stream) << OutputOf("diff");
    while ((count = fread(block, 1, sizeof(block), stream)) > 0)
        file.insert(file.end(), block, block + count);
    fclose(stream);
    const std::vector<uint8_t> difference = Decode(file, width, height);
    ASSERT_EQ(size_t(8 * 4 * 4), difference.size());
    // The difference picture holds absolute differences, so this is 40 whichever way the red was
    // moved.
    EXPECT_EQ(40, difference[pixel]);
    EXPECT_EQ(0, difference[pixel + 1]);
    EXPECT_EQ(3, difference[2]) << "an alpha difference shows in blue";
    EXPECT_EQ(255, difference[3]) << "opaque";
    // Byte 16 is the red of pixel (4, 0), which was not changed and stays black.
    EXPECT_EQ(0, difference[4 * 4]);
}

TEST_F(GoldenImageTest, AMissingGoldenOrAnotherSizeFailsAndKeepsTheActualPicture)
{
    // A tolerance of 255 accepts every channel value, so the failures in this test can only come
    // from the file or the size.
    const ::testing::AssertionResult missing =
        MatchesGoldenImage(PathOf("nothing.png"), m_Golden.data(), 8, 4, 255);
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string::npos, std::string(missing.message()).find("cannot be read")) << missing.message();
    EXPECT_EQ(0, access(OutputOf("actual").c_str(), F_OK));

    // 4 x 8 and 8 x 4 both take 128 bytes, so a check of the byte count alone would miss this
    // mismatch.
    const ::testing::AssertionResult otherSize = MatchesGoldenImage(PathOf("golden.png"), m_Golden.data(), 4, 8, 255);
    EXPECT_FALSE(otherSize);
    EXPECT_NE(std::string::npos, std::string(otherSize.message()).find("is 8 x 4")) << otherSize.message();

    // The text starts with the eight-byte PNG signature, so the file passes for a PNG until its
    // contents are parsed.
    WriteFile("broken.png", "\x89PNG\r\n\x1a\n-not-really");
    const ::testing::AssertionResult broken = MatchesGoldenImage(PathOf("broken.png"), m_Golden.data(), 8, 4, 255);
    EXPECT_FALSE(broken);
    EXPECT_NE(std::string::npos, std::string(broken.message()).find("not a readable PNG")) << broken.message();
}
} // namespace
