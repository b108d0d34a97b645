// PNG and JPEG files loaded into a texture: its size and format follow the picture, rows land
// bottom-up, a texture with mips keeps them, and data that cannot be decoded becomes the error
// picture.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/TextureImageLoading.h"
#include "Runtime/Testing/ImageEncoding.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Encodes small pictures in memory, loads them with LoadImageIntoTexture and compares the
// texture's size, format, level bytes and recorded uploads with worked-out values. A load takes
// its size and format from the picture, whatever the texture held before. Data that cannot be
// decoded still returns true and leaves a fixed 8 x 8 RGB24 picture, so the return value alone
// does not tell a caller that decoding failed.
typedef std::vector<uint8_t> Bytes;

class TextureImageLoading : public TextureDeviceTest
{
protected:
    // The texture has no size yet; a test that needs earlier contents calls InitTexture itself.
    Texture2D* Make()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }

    // Returns a copy, so it stays valid after another load. The size is width * height * bytes per
    // pixel, which suits only uncompressed formats with tightly packed rows.
    static Bytes Level(const Texture2D& texture, int mip)
    {
        const SharedTextureData* data = texture.GetSharedTextureData();
        const uint8_t* level = data->GetImageData(0, mip);
        const size_t size = size_t(data->GetMipWidth(mip)) * data->GetMipHeight(mip) *
                            GetBytesPerPixelForTextureFormat(data->GetFormat());
        return Bytes(level, level + size);
    }
};

PngImageDescription TwoByTwoRgb()
{
    PngImageDescription png;
    png.width = 2;
    png.height = 2;
    png.colorType = kPngColorRGB;
    // Rows are listed from the top, as PNG stores them: 10 to 60 is the upper row and 70 to 120
    // the lower.
    png.rows = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    return png;
}
} // namespace

TEST_F(TextureImageLoading, TwoByTwoRgbPngBecomesOpaqueArgbWithItsTopRowInMemoryRowOne)
{
    const Bytes file = EncodePng(TwoByTwoRgb());
    Texture2D* texture = Make();
    ASSERT_TRUE(LoadImageIntoTexture(*texture, file.data(), file.size()));
    EXPECT_EQ(2, texture->GetDataWidth());
    EXPECT_EQ(2, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    // The lower row comes first in memory, and each pixel gains a leading alpha of 255, so 70, 80,
    // 90 becomes 255, 70, 80, 90.
    EXPECT_EQ((Bytes{255, 70, 80, 90, 255, 100, 110, 120, 255, 10, 20, 30, 255, 40, 50, 60}), Level(*texture, 0));
    ASSERT_EQ(1u, Device().uploads.size());
    EXPECT_EQ(Level(*texture, 0), Device().uploads[0].bytes);
}

// A JPEG cut after its header holds no picture: the load finishes with the error picture.
TEST_F(TextureImageLoading, AJpegCutAfterItsHeaderBecomesTheErrorPicture)
{
    const std::vector<uint8_t> pattern = MakeTestPattern(16, 16, 3);
    Bytes file = EncodeJpeg(pattern.data(), 16, 16, 3, 90);
    size_t cut = 0;
    // FF DA is JPEG's start-of-scan marker, and the two bytes after it hold the big-endian segment
    // length, which counts itself. A length of 12 puts the cut at at + 14, the first byte of
    // compressed picture data. The search starts at 2 to skip the start-of-image marker, and the
    // loop bound keeps at + 3 readable.
    for (size_t at = 2; at + 4 <= file.size(); ++at)
        if (file[at] == 0xFF && file[at + 1] == 0xDA)
        {
            cut = at + 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
            break;
        }
    // 0 means that no marker was found, and resizing to it would test an empty file instead.
    ASSERT_NE(0u, cut);
    file.resize(cut);
    LogCapture capture;
    Texture2D* texture = Make();
    ASSERT_TRUE(LoadImageIntoTexture(*texture, file.data(), file.size()));
    EXPECT_EQ(8, texture->GetDataWidth());
    EXPECT_EQ(8, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    EXPECT_EQ(1u, Device().uploads.size());
    EXPECT_TRUE(capture.Contains("Could not decode JPEG data")) << capture.Text();
}

TEST_F(TextureImageLoading, UndecodableDataBecomesTheErrorPictureAndTheLoadSucceeds)
{
    // The fixed seed gives the same noise in each run.
    std::mt19937 random(11);
    Bytes noise(600);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    // 0x89 is the first byte of the PNG signature, so the noise starts like a PNG and goes wrong
    // after that.
    noise[0] = 0x89;
    const Bytes other = {'G', 'I', 'F', '8'};
    const struct
    {
        const uint8_t* data;
        size_t size;
    } cases[] = {{noise.data(), noise.size()}, {other.data(), other.size()}, {nullptr, 0}};
    for (const auto& c : cases)
    {
        LogCapture capture;
        Texture2D* texture = Make();
        // Starts larger, in another format and with mips, so the checks below show that the error
        // picture replaces all three and leaves one level.
        ASSERT_TRUE(texture->InitTexture(32, 32, kTexFormatRGBA32, kTextureCreateMipChain, 1, -1));
        ASSERT_TRUE(LoadImageIntoTexture(*texture, c.data, c.size));
        EXPECT_EQ(8, texture->GetDataWidth());
        EXPECT_EQ(8, texture->GetDataHeight());
        EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
        EXPECT_EQ(1, texture->GetMipmapCount());
        const Bytes pixels = Level(*texture, 0);
        // White, with the red question mark's dot in columns 3 and 4 of the bottom row.
        EXPECT_EQ((Bytes{255, 255, 255}), Bytes(pixels.begin(), pixels.begin() + 3));
        // At 3 bytes per pixel, bytes 9 to 11 are column 3 of the first row in memory, which is
        // the bottom row.
        EXPECT_EQ((Bytes{255, 0, 0}), Bytes(pixels.begin() + 9, pixels.begin() + 12));
    }
}

TEST_F(TextureImageLoading, ATextureWithMipsKeepsThemAndRebuildsThem)
{
    PngImageDescription png;
    png.width = 4;
    png.height = 4;
    png.colorType = kPngColorRGBA;
    // With all 64 bytes equal, averaging gives 200 at each level, so the 1 x 1 level can be
    // checked exactly.
    png.rows.assign(4 * 4 * 4, 200);
    const Bytes file = EncodePng(png);
    Texture2D* texture = Make();
    // The chain is kept but resized: a 4 x 4 picture has levels of 4, 2 and 1, hence 3.
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatARGB32, kTextureCreateMipChain, 1, -1));
    ASSERT_TRUE(LoadImageIntoTexture(*texture, file.data(), file.size()));
    EXPECT_EQ(3, texture->GetMipmapCount());
    EXPECT_EQ((Bytes{200, 200, 200, 200}), Level(*texture, 2));

    // Pixels of the picture's size and format are decoded into as they are.
    const SharedTextureData* before = texture->GetSharedTextureData();
    // The second load matches the current size and format, so the same pixel object must be reused
    // and not replaced.
    ASSERT_TRUE(LoadImageIntoTexture(*texture, file.data(), file.size()));
    EXPECT_EQ(before, texture->GetSharedTextureData());
}
