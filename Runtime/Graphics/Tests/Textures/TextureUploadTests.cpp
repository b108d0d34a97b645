// Pixels on their way to the device: mip levels skipped, crunched data that cannot be used,
// data shorter than its chain, the stand-in for a texture the device cannot hold, and creation
// off the device's thread on a device that does not do it.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Gives each test a pixel chain and a matching upload description, which the test then bends in
// the one point it is about.
class TextureUpload : public TextureDeviceTest
{
protected:
    // A chain whose every byte tells its offset, so that the uploaded part shows where it began.
    static std::vector<uint8_t> Chain(int width, int height, TextureFormat format, int mips)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(ComputeTextureMipChainSize(width, height, format, mips)));
        // Multiplying by 7 alone would repeat every 256 bytes. The added i / 251 shifts the
        // pattern: byte 0 is 0, while byte 256 is 1792 + 1, which is 1 in a byte.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
        return bytes;
    }

    static TextureUploadDesc Desc(const std::vector<uint8_t>& data, int width, int height, TextureFormat format,
                                  int mips)
    {
        TextureUploadDesc desc;
        desc.textureID = 4321;
        // The description points into the vector without copying it, so the vector must live, and
        // keep its size, until the upload is done. Fields not set here keep their defaults.
        desc.data = data.data();
        desc.dataSize = data.size();
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.mipCount = mips;
        return desc;
    }
};
} // namespace

TEST_F(TextureUpload, SkippedLevelsLeaveTheRestOfTheChain)
{
    // Larger than every size in the table, so only the requested skip decides which levels go.
    GetGraphicsCaps().maxTextureSize = 4096;
    // A skip of n halves the size n times and drops n levels: 256 with 9 levels and skip 2 gives
    // 64 with 7. With keepSmaller the same request drops only one level, giving 128 with 8. In the
    // 64 x 16 row the skip stops after one step at 32 x 8, because the next level would be 4 high.
    const struct
    {
        int width, height, mips, skip;
        bool keepSmaller;
        TextureFormat format;
        int uploadedWidth, uploadedHeight, uploadedMips;
    } cases[] = {
        {256, 256, 9, 2, false, kTexFormatRGBA32, 64, 64, 7},
        {256, 256, 9, 2, true, kTexFormatRGBA32, 128, 128, 8},
        {256, 128, 8, 0, false, kTexFormatRGB24, 256, 128, 8},
        {64, 16, 7, 3, false, kTexFormatRGBA32, 32, 8, 6}, // no level below 8 texels
        {128, 128, 8, 2, false, kTexFormatDXT5, 32, 32, 6},
        {256, 256, 1, 3, false, kTexFormatRGBA32, 256, 256, 1}, // a single level stays
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " skip " << c.skip);
        const std::vector<uint8_t> data = Chain(c.width, c.height, c.format, c.mips);
        TextureUploadDesc desc = Desc(data, c.width, c.height, c.format, c.mips);
        desc.mipsToSkip = c.skip;
        desc.keepSmallerMips = c.keepSmaller;
        // The device is shared by all rows, and the checks below look at the first record.
        Device().uploads.clear();
        ASSERT_TRUE(UploadTexture2DRequest(Device(), desc));
        ASSERT_EQ(1u, Device().uploads.size());
        // A reference into the vector, good only until the next upload or clear.
        const TextureRecordingDevice::Upload& upload = Device().uploads[0];
        EXPECT_EQ(4321u, upload.id);
        EXPECT_EQ(c.uploadedWidth, upload.width);
        EXPECT_EQ(c.uploadedHeight, upload.height);
        EXPECT_EQ(c.uploadedMips, upload.mipCount);
        EXPECT_EQ(GetGraphicsFormat(c.format, false), upload.format);
        // The bytes missing at the front must be exactly the dropped levels. In the first row
        // these are 256 x 256 and 128 x 128 at 4 bytes, 262144 + 65536 = 327680. Rows that drop
        // nothing ask for a chain of 0 levels, which must be 0 bytes.
        const size_t skippedBytes = data.size() - upload.bytes.size();
        EXPECT_EQ(ComputeTextureMipChainSize(c.width, c.height, c.format, c.mips - c.uploadedMips), skippedBytes);
        EXPECT_TRUE(std::equal(upload.bytes.begin(), upload.bytes.end(), data.begin() + skippedBytes));
    }
}

TEST_F(TextureUpload, ATextureTooLargeAtEveryLevelBecomesOneTexel)
{
    // The two levels are 1024 and 512 wide, both above this limit, so no level can be used.
    GetGraphicsCaps().maxTextureSize = 256;
    const std::vector<uint8_t> data = Chain(1024, 1024, kTexFormatRGBA32, 2);
    ASSERT_TRUE(UploadTexture2DRequest(Device(), Desc(data, 1024, 1024, kTexFormatRGBA32, 2)));
    ASSERT_EQ(1u, Device().uploads.size());
    const TextureRecordingDevice::Upload& upload = Device().uploads[0];
    EXPECT_EQ(1, upload.width);
    EXPECT_EQ(1, upload.height);
    EXPECT_EQ(1, upload.mipCount);
    EXPECT_EQ(GetGraphicsFormat(kTexFormatARGB32, false), upload.format);
    // In the order alpha, red, green, blue this is one opaque mid-grey texel.
    EXPECT_EQ((std::vector<uint8_t>{255, 128, 128, 255}), upload.bytes);

    // One level fewer than needed is no different; skipping into range is.
    const std::vector<uint8_t> chain = Chain(1024, 1024, kTexFormatRGBA32, 3);
    // With three levels the last is 256 wide and just fits, so it is uploaded alone as a chain of
    // one.
    Device().uploads.clear();
    ASSERT_TRUE(UploadTexture2DRequest(Device(), Desc(chain, 1024, 1024, kTexFormatRGBA32, 3)));
    EXPECT_EQ(256, Device().uploads[0].width);
    EXPECT_EQ(1, Device().uploads[0].mipCount);
}

TEST_F(TextureUpload, CrunchedDataThatCannotBeUsedNeverReachesTheDevice)
{
    // One byte repeated, used only in the rows that say withData; it has to fail as a crunched
    // stream.
    const std::vector<uint8_t> stream(200, 0x5A);
    // The first two rows reach the same message by different ways: a crunched format, and a plain
    // format with the crunched flag. The other messages quote the size, the format's number and
    // the mip count of the description, so they change with the arguments of Desc below.
    const struct
    {
        const char* what;
        TextureFormat format;
        uint32_t flags;
        bool withData;
        const char* message;
    } cases[] = {
        {"missing DXT1 stream", kTexFormatDXT1Crunched, 0, false, "Crunched texture data is missing"},
        {"missing stream flagged crunched", kTexFormatDXT1, kTextureUploadCrunched, false,
         "Crunched texture data is missing"},
        {"ETC2 stream", kTexFormatETC2_RGBA8Crunched, 0, true,
         "Failed to decompress Crunch texture data (size 64x32 format 65 mips 7)"},
        {"DXT5 stream", kTexFormatDXT5Crunched, 0, true,
         "Failed to decompress Crunch texture data (size 64x32 format 29 mips 7)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TextureUploadDesc desc = Desc(stream, 64, 32, c.format, 7);
        desc.uploadFlags = c.flags;
        if (!c.withData)
        {
            desc.data = nullptr;
            desc.dataSize = 0;
        }
        // A new capture for each row, so a message from an earlier row cannot satisfy the check.
        LogCapture capture;
        EXPECT_FALSE(UploadTexture2DRequest(Device(), desc));
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        // The same description must also fail on the path that creates textures off the device's
        // thread, and leave no kept result behind.
        TextureUploadResult* kept = nullptr;
        EXPECT_EQ(nullptr, CreateTextureForUpload(Device(), desc, &kept));
        EXPECT_EQ(nullptr, kept);
    }
    // Counted over all rows, so one upload in any of them fails here. The second check shows that
    // the refusal comes before the device is asked to create anything.
    EXPECT_EQ(0u, Device().CountCalls("UploadTexture2D"));
    EXPECT_EQ(0, Device().asyncCreates);
}

TEST_F(TextureUpload, DataShorterThanItsChainIsRefused)
{
    // The size change is added to the exact chain size. Seven levels from 64 x 64 hold 5461
    // texels, or 21844 bytes, so taking away 4 bytes loses the last level. Taking away 16384 / 3 =
    // 5461 bytes leaves 16383, one byte less than the first level alone.
    const struct
    {
        int width, height, mips;
        TextureFormat format;
        int64_t sizeChange;
        bool uploads;
    } cases[] = {
        {64, 64, 1, kTexFormatRGBA32, 0, true},
        {64, 64, 1, kTexFormatRGBA32, -1, false},
        {64, 64, 7, kTexFormatRGBA32, 0, true},
        {64, 64, 7, kTexFormatRGBA32, -4, false}, // the 1 x 1 level is missing
        {64, 64, 7, kTexFormatRGBA32, -int64_t(64 * 64 * 4 / 3), false},
        {30, 30, 5, kTexFormatDXT1, -1, false},
        {30, 30, 5, kTexFormatDXT1, 100, true}, // more is fine
        {17, 9, 1, kTexFormatPVRTC_RGB2, -8, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mips " << c.mips << " format " << c.format
                                        << " change " << c.sizeChange);
        const std::vector<uint8_t> full = Chain(c.width, c.height, c.format, c.mips);
        std::vector<uint8_t> data(full);
        // The sum is made in signed numbers because the change can be negative. Growing the vector
        // adds zeros at the end; shrinking it cuts the last levels.
        data.resize(static_cast<size_t>(static_cast<int64_t>(full.size()) + c.sizeChange));
        Device().uploads.clear();
        LogCapture capture;
        TextureUploadDesc desc = Desc(data, c.width, c.height, c.format, c.mips);
        // Asking to skip a level must not excuse a chain that is too short.
        desc.mipsToSkip = 1;
        // The return value, the number of uploads and the log have to agree in each row.
        EXPECT_EQ(c.uploads, UploadTexture2DRequest(Device(), desc));
        EXPECT_EQ(c.uploads ? 1u : 0u, Device().uploads.size());
        EXPECT_EQ(!c.uploads, capture.Contains("Texture upload refused")) << capture.Text();
    }
}

TEST_F(TextureUpload, SizesAndFormatsNoDeviceCanTakeAreRefused)
{
    // A 16 x 16 level at 4 bytes per texel needs 1024 bytes, so the one-level rows with that
    // format are not refused for lack of data.
    const std::vector<uint8_t> data(4096, 1);
    // The rows cover a zero and a negative side, no levels and too many, and formats that have a
    // name or only a number but cannot be uploaded.
    const struct
    {
        int width, height, mips;
        TextureFormat format;
    } cases[] = {
        {0, 16, 1, kTexFormatRGBA32},  {16, -1, 1, kTexFormatRGBA32},
        {16, 16, 0, kTexFormatRGBA32}, {16, 16, 33, kTexFormatRGBA32},
        {16, 16, 1, kTexFormatNone},   {16, 16, 1, static_cast<TextureFormat>(37)},
        {8, 8, 1, kTexFormatABGR32},   {8, 8, 1, static_cast<TextureFormat>(5000)},
    };
    for (const auto& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(UploadTexture2DRequest(Device(), Desc(data, c.width, c.height, c.format, c.mips)))
            << c.width << "x" << c.height << " mips " << c.mips << " format " << c.format;
        EXPECT_TRUE(capture.Contains("Texture upload refused")) << capture.Text();
    }
    EXPECT_EQ(0u, Device().CountCalls("UploadTexture2D"));
}

TEST_F(TextureUpload, ADeviceWithoutOffThreadCreationCreatesNothingAndKeepsNothing)
{
    const std::vector<uint8_t> data = Chain(32, 32, kTexFormatRGBA32, 6);
    TextureUploadDesc desc = Desc(data, 32, 32, kTexFormatRGBA32, 6);
    // Asks for the result to be kept, so a null in kept below comes from the failed creation and
    // not from a request that never wanted it.
    desc.keepResult = true;
    // A non-null start value that is never followed; the check for null proves that the call
    // overwrites it.
    TextureUploadResult* kept = reinterpret_cast<TextureUploadResult*>(&desc);
    EXPECT_EQ(nullptr, CreateTextureForUpload(Device(), desc, &kept));
    EXPECT_EQ(nullptr, kept);
    // Unlike the crunched refusals, this request gets as far as the device, which is asked once
    // and gives nothing.
    EXPECT_EQ(1, Device().asyncCreates);
    // The finishing steps ignore a missing upload.
    EXPECT_FALSE(BeginTextureUpload(Device(), nullptr));
    void* none = nullptr;
    EndTextureUpload(Device(), &none);
    ReleaseTextureUpload(Device(), nullptr);
    // The sum is zero only if none of the three steps reached the device.
    EXPECT_EQ(0u, Device().CountCalls("AsyncUploadCommit") + Device().CountCalls("AsyncUploadFinish") +
                      Device().CountCalls("AsyncUploadRelease"));
}

TEST_F(TextureUpload, SRGBPixelsUploadInTheirSRGBFormatOnlyInLinearSpace)
{
    const std::vector<uint8_t> data = Chain(16, 16, kTexFormatRGBA32, 1);
    TextureUploadDesc desc = Desc(data, 16, 16, kTexFormatRGBA32, 1);
    // Marks the pixels as sRGB; the description is otherwise the same for both uploads, so only
    // the query's answer can change the format.
    desc.colorSpace = 1;
    // This fixture does not look after the colour-space query, so the test saves it and puts it
    // back itself.
    const ActiveColorSpaceQuery saved = GetActiveColorSpaceQuery();
    SetActiveColorSpaceQuery([] { return 1; });
    ASSERT_TRUE(UploadTexture2DRequest(Device(), desc));
    SetActiveColorSpaceQuery([] { return 0; });
    ASSERT_TRUE(UploadTexture2DRequest(Device(), desc));
    SetActiveColorSpaceQuery(saved);
    // The records are not cleared between the calls: entry 0 was made in linear space and entry 1
    // in gamma space.
    ASSERT_EQ(2u, Device().uploads.size());
    EXPECT_EQ(kFormatRGBA8_SRGB, Device().uploads[0].format);
    EXPECT_EQ(kFormatRGBA8_UNorm, Device().uploads[1].format);
}
