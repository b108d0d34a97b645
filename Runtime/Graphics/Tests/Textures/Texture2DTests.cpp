// The 2D texture: creation from code, its stored form (and the stored forms it refuses), and the
// upload with its scaled and padded copies for devices that cannot sample its size.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The stored form of the first version: a mip flag where the mip count is now.
struct VersionOneTexture2D
{
    core::string m_Name = core::string("Old", kMemString);
    int32_t m_ForcedFallbackFormat = 4;
    bool m_DownscaleFallback = false;
    int32_t m_Width = 64, m_Height = 32, m_CompleteImageSize = 0, m_TextureFormat = kTexFormatAlpha8;
    bool m_MipMap = true, m_IsReadable = true, m_StreamingMipmaps = false;
    int32_t m_StreamingMipmapsPriority = 0, m_ImageCount = 1, m_TextureDimension = 2;
    TextureSettings m_TextureSettings;
    int32_t m_LightmapFormat = 0, m_ColorSpace = 3;
    std::vector<uint8_t> pixels;
    StreamingInfo m_StreamData;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_ForcedFallbackFormat, "m_ForcedFallbackFormat");
        transfer.Transfer(m_DownscaleFallback, "m_DownscaleFallback");
        transfer.Align();
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize");
        transfer.Transfer(m_TextureFormat, "m_TextureFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_StreamingMipmaps, "m_StreamingMipmaps");
        transfer.Align();
        transfer.Transfer(m_StreamingMipmapsPriority, "m_StreamingMipmapsPriority");
        transfer.Align();
        transfer.Transfer(m_ImageCount, "m_ImageCount");
        transfer.Transfer(m_TextureDimension, "m_TextureDimension");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        int32_t size = int32_t(pixels.size());
        transfer.TransferTypelessSize(size, "image data");
        transfer.TransferTypelessBytes(size, pixels.data());
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
};

class Texture2DTest : public TextureDeviceTest
{
protected:
    Texture2D* Make()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }

    // A texture whose every byte tells its offset.
    Texture2D* MakeFilled(int width, int height, TextureFormat format, uint8_t flags, int mips)
    {
        Texture2D* texture = Make();
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1, mips));
        SharedTextureData* data = texture->GetWritableTextureData();
        for (uint64_t i = 0; i < data->GetDataSize(); ++i)
            data->GetData()[i] = static_cast<uint8_t>(i * 13 + i / 256);
        return texture;
    }

    std::vector<uint8_t> Write(Texture2D& texture)
    {
        BinaryWrite writer;
        texture.VirtualTransfer(writer);
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
    }

    // Reads bytes written by Write into a new texture and wakes it as a loaded one.
    Texture2D* Read(const std::vector<uint8_t>& bytes, uint32_t options = 0)
    {
        Texture2D* texture = Make();
        BinaryRead reader(bytes.data(), bytes.size(), options);
        texture->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
        texture->AwakeFromLoad(kAwakeFromLoadFromFile);
        return texture;
    }

    // The offset of the stored description: width, height, image size and format in a row.
    static size_t FindDescription(const std::vector<uint8_t>& bytes, int32_t width, int32_t height)
    {
        for (size_t at = 0; at + 8 <= bytes.size(); at += 4)
        {
            int32_t w, h;
            std::memcpy(&w, &bytes[at], 4);
            std::memcpy(&h, &bytes[at + 4], 4);
            if (w == width && h == height)
                return at;
        }
        ADD_FAILURE() << "no description of " << width << " x " << height;
        return 0;
    }

    static void Patch(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

    std::vector<const char*> CallNames() const
    {
        std::vector<const char*> names;
        for (const NullGfxDevice::CallRecord& call : m_Device->GetCalls())
            names.push_back(call.name);
        return names;
    }
};
} // namespace

TEST_F(Texture2DTest, CreationChecksSizeFormatAndMipCount)
{
    const struct
    {
        int width, height;
        TextureFormat format;
        uint8_t flags;
        int mips;
        bool made;
        const char* message;
        int madeMips;
        TextureFormat madeFormat;
        uint64_t bytes;
    } cases[] = {
        {16384, 4, kTexFormatAlpha8, 0, 1, true, nullptr, 1, kTexFormatAlpha8, 16384 * 4},
        {16385, 4, kTexFormatAlpha8, 0, 1, false, "Texture has out of range width / height", 0, kTexFormatNone, 0},
        {4, 16385, kTexFormatAlpha8, 0, 1, false, "Texture has out of range width / height", 0, kTexFormatNone, 0},
        {4, 4, TextureFormat(35), 0, 1, false, "Invalid texture format (35) for Texture2D", 0, kTexFormatNone, 0},
        {256, 256, kTexFormatRGBA32, kTextureCreateMipChain, 12, true, nullptr, 1, kTexFormatRGBA32, 256 * 256 * 4},
        {256, 256, kTexFormatRGBA32, kTextureCreateMipChain, -1, true, nullptr, 9, kTexFormatRGBA32,
         ComputeTextureMipChainSize(256, 256, kTexFormatRGBA32, 9)},
        {256, 256, kTexFormatRGBA32, 0, -1, true, nullptr, 1, kTexFormatRGBA32, 256 * 256 * 4},
        {256, 256, kTexFormatRGBA32, 0, 3, true, nullptr, 3, kTexFormatRGBA32,
         ComputeTextureMipChainSize(256, 256, kTexFormatRGBA32, 3)},
        {64, 64, kTexFormatDXT5, kTextureCreateCrunched, 1, true, nullptr, 1, kTexFormatDXT5Crunched, 0},
        {64, 64, kTexFormatETC2_RGBA8, kTextureCreateCrunched, 1, true, nullptr, 1, kTexFormatETC2_RGBA8Crunched, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << int(c.format));
        Texture2D* texture = Make();
        LogCapture capture;
        EXPECT_EQ(c.made, texture->InitTexture(c.width, c.height, c.format, c.flags, 1, c.mips));
        if (c.message != nullptr)
        {
            EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        }
        if (!c.made)
        {
            EXPECT_FALSE(texture->HasTextureData());
            continue;
        }
        EXPECT_EQ(c.madeMips, texture->GetMipmapCount());
        EXPECT_EQ(c.madeFormat, texture->GetTextureFormat());
        ASSERT_TRUE(texture->HasTextureData());
        EXPECT_EQ(c.madeMips, texture->GetSharedTextureData()->GetMipCount());
        // Crunched textures hold no bytes until crunched data is given to them.
        EXPECT_EQ(c.bytes, texture->GetSharedTextureData()->GetDataSize());
    }
}

TEST_F(Texture2DTest, NewPixelsAreFilledUnlessAskedNotTo)
{
    Texture2D* filled = Make();
    ASSERT_TRUE(filled->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
    EXPECT_EQ(0xCD, filled->GetSharedTextureData()->GetData()[17]);
    EXPECT_EQ(4, filled->GetGPUWidth());
}

TEST_F(Texture2DTest, WritersCopySharedPixelsFirst)
{
    Texture2D* texture = MakeFilled(8, 8, kTexFormatRGBA32, 0, 1);
    const SharedTextureData* shared = texture->GetSharedTextureData();
    shared->AddRef();
    SharedTextureData* own = texture->GetWritableTextureData();
    EXPECT_NE(shared, own);
    EXPECT_EQ(1, own->GetRefCount());
    EXPECT_EQ(1, shared->GetRefCount());
    EXPECT_EQ(0, std::memcmp(shared->GetData(), own->GetData(), static_cast<size_t>(own->GetDataSize())));
    shared->Release();
}

TEST_F(Texture2DTest, TheStoredFormRoundTrips)
{
    Texture2D* texture = MakeFilled(16, 8, kTexFormatRGB24, kTextureCreateMipChain, -1);
    texture->SetName("Stripes");
    texture->GetSettingsForWrite().m_WrapU = 1;
    Texture2D* read = Read(Write(*texture));
    EXPECT_STREQ("Stripes", read->GetName());
    EXPECT_EQ(16, read->GetDataWidth());
    EXPECT_EQ(8, read->GetDataHeight());
    EXPECT_EQ(kTexFormatRGB24, read->GetTextureFormat());
    EXPECT_EQ(5, read->GetMipmapCount());
    EXPECT_EQ(1, read->GetSettings().m_WrapU);
    ASSERT_TRUE(read->HasTextureData());
    const SharedTextureData* a = texture->GetSharedTextureData();
    const SharedTextureData* b = read->GetSharedTextureData();
    ASSERT_EQ(a->GetDataSize(), b->GetDataSize());
    EXPECT_EQ(0, std::memcmp(a->GetData(), b->GetData(), static_cast<size_t>(a->GetDataSize())));
    // The awake uploaded the pixels to the texture's own ID.
    ASSERT_EQ(1u, Device().uploads.size());
    EXPECT_EQ(read->Texture::GetTextureID(), Device().uploads[0].id);
}

TEST_F(Texture2DTest, DeprecatedAstcValuesLoadAsTheirCurrentOnes)
{
    for (int stored = 54; stored <= 59; ++stored)
    {
        Texture2D* texture = MakeFilled(12, 12, TextureFormat(48 + stored - 54), 0, 1);
        std::vector<uint8_t> bytes = Write(*texture);
        Patch(bytes, FindDescription(bytes, 12, 12) + 12, stored);
        Texture2D* read = Read(bytes);
        EXPECT_EQ(TextureFormat(48 + stored - 54), read->GetTextureFormat()) << stored;
        EXPECT_TRUE(read->HasTextureData()) << stored;
    }
}

TEST_F(Texture2DTest, TheFirstVersionsMipFlagGivesTheFullChain)
{
    VersionOneTexture2D old;
    old.m_CompleteImageSize = int32_t(ComputeTextureMipChainSize(64, 32, kTexFormatAlpha8, 7));
    old.pixels.assign(size_t(old.m_CompleteImageSize), 0x42);
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.TransferRoot(old, TypeOf<Texture2D>());
    BinaryWrite writer;
    old.Transfer(writer);

    Texture2D* read = Make();
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    reader.TransferRoot(*read, TypeOf<Texture2D>());
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(7, read->GetMipmapCount());
    EXPECT_EQ(1, read->GetStoredColorSpace()) << "any positive colour space reads as 1";
    ASSERT_TRUE(read->HasTextureData());
    EXPECT_EQ(0x42, read->GetSharedTextureData()->GetImageData(0, 6)[0]);
}

// Descriptions that do not match their bytes are refused with an error; the texture loads
// without pixels and uploads nothing.
TEST_F(Texture2DTest, InconsistentStoredTexturesLoadWithoutPixels)
{
    const struct
    {
        int field; // 0 width, 1 height, 2 image size, 3 format, 4 mip count
        int32_t value;
        const char* message;
    } cases[] = {
        {3, 35, "Invalid texture format (35) for Texture2D"},
        {3, -7, "Invalid texture format"},
        {0, 20000, "out of range width / height"},
        {1, 0, "out of range width / height"},
        {1, -4, "out of range width / height"},
        {4, 0, "out of range mip count"},
        {4, 9, "out of range mip count"},
        {2, 100, "does not match"},
        {2, -1, "does not match"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " = " << c.value);
        Texture2D* texture = MakeFilled(32, 16, kTexFormatRGBA32, kTextureCreateMipChain, -1);
        std::vector<uint8_t> bytes = Write(*texture);
        Patch(bytes, FindDescription(bytes, 32, 16) + size_t(c.field) * 4, c.value);
        Device().uploads.clear();
        LogCapture capture;
        Texture2D* read = Read(bytes);
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        EXPECT_FALSE(read->HasTextureData());
        EXPECT_TRUE(Device().uploads.empty());
    }
}

TEST_F(Texture2DTest, ImageDataOfAnotherSizeThanTheImagesIsRefused)
{
    Texture2D* texture = MakeFilled(8, 8, kTexFormatRGBA32, 0, 1);
    std::vector<uint8_t> bytes = Write(*texture);
    // Two images claimed, one image's bytes stored.
    const size_t at = FindDescription(bytes, 8, 8);
    Patch(bytes, at + 4 * 4 + 4 + 4 + 4, 2);
    LogCapture capture;
    Texture2D* read = Read(bytes);
    EXPECT_TRUE(capture.Contains("image data holds 256 bytes instead of 512")) << capture.Text();
    EXPECT_FALSE(read->HasTextureData());
}

TEST_F(Texture2DTest, PixelsStayOutOnlyWhenAskedForANonReadableTexture)
{
    const struct
    {
        bool readable;
        uint32_t options;
        bool pixels;
    } cases[] = {
        {true, 0, true},
        {false, 0, true},
        {false, kTransferBuiltinResourceFile, true},
        {true, kTransferWithoutTexturePixels, true},
        {false, kTransferWithoutTexturePixels, false},
    };
    for (const auto& c : cases)
    {
        Texture2D* texture = MakeFilled(8, 8, kTexFormatRGBA32, 0, 1);
        texture->SetIsReadable(c.readable);
        Device().uploads.clear();
        Texture2D* read = Make();
        const std::vector<uint8_t> bytes = Write(*texture);
        BinaryRead reader(bytes.data(), bytes.size(), c.options);
        read->VirtualTransfer(reader);
        EXPECT_EQ(c.pixels, read->HasTextureData()) << c.readable << " " << c.options;
    }
}

TEST_F(Texture2DTest, SharedPixelBlocksSwapTheirMultiByteFormats)
{
    const struct
    {
        TextureFormat format;
        std::vector<uint8_t> before, after;
    } cases[] = {
        {kTexFormatRGB565, {1, 2, 3, 4}, {2, 1, 4, 3}},
        {kTexFormatARGB4444, {1, 2, 3, 4}, {2, 1, 4, 3}},
        {kTexFormatRGBA4444, {1, 2, 3, 4}, {2, 1, 4, 3}},
        {kTexFormatARGBFloat,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 16, 15, 14, 13}},
        {kTexFormatRGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        const int pixels = int(c.before.size() / GetBytesPerPixelForTextureFormat(c.format));
        SharedTextureData* data =
            SharedTextureData::Create(kMemTexture, pixels, 1, c.format, c.before.size(), 1, 1, true, false);
        std::memcpy(data->GetData(), c.before.data(), c.before.size());
        data->SwapByteOrder();
        EXPECT_EQ(c.after, std::vector<uint8_t>(data->GetData(), data->GetData() + c.after.size())) << c.format;
        data->Release();
    }
}

TEST_F(Texture2DTest, RestrictedNonPowerOfTwoUploadsAScaledAndAPaddedCopy)
{
    GetGraphicsCaps().npotSupport = 1;
    Texture2D* texture = MakeFilled(100, 60, kTexFormatRGBA32, kTextureCreateMipChain, -1);
    Device().uploads.clear();
    texture->UpdateImageData();

    ASSERT_EQ(2u, Device().uploads.size());
    const TextureRecordingDevice::Upload& scaled = Device().uploads[0];
    const TextureRecordingDevice::Upload& padded = Device().uploads[1];
    EXPECT_EQ(texture->Texture::GetTextureID(), scaled.id);
    EXPECT_EQ(texture->GetAlternateTextureID(), padded.id);
    for (const TextureRecordingDevice::Upload* upload : {&scaled, &padded})
    {
        EXPECT_EQ(128, upload->width);
        EXPECT_EQ(64, upload->height);
        EXPECT_EQ(8, upload->mipCount);
    }
    // Rendering uses the padded copy, addressing its used corner.
    EXPECT_EQ(texture->GetAlternateTextureID(), texture->GetTextureID());
    EXPECT_FLOAT_EQ(1.0f / 100.0f, texture->GetTexelSizeX());
    EXPECT_FLOAT_EQ(1.0f / 60.0f, texture->GetTexelSizeY());

    // The padded copy holds the pixels unscaled, its last used column repeated to the right.
    const SharedTextureData* data = texture->GetSharedTextureData();
    const uint8_t* source = data->GetData();
    for (int row : {0, 30, 59})
    {
        EXPECT_EQ(0, std::memcmp(&padded.bytes[size_t(row) * 128 * 4], source + size_t(row) * 100 * 4, 100 * 4));
        EXPECT_EQ(0,
                  std::memcmp(&padded.bytes[(size_t(row) * 128 + 110) * 4], source + (size_t(row) * 100 + 99) * 4, 4));
    }
    // The scaled copy spreads the whole picture over the larger size.
    EXPECT_NE(0, std::memcmp(&scaled.bytes[30 * 128 * 4], &padded.bytes[30 * 128 * 4], 128 * 4));
    EXPECT_EQ(0, std::memcmp(&scaled.bytes[0], source, 4));

    // Each copy is let go of after its upload, in the device's order.
    const std::vector<const char*> names = CallNames();
    std::vector<std::string> order;
    for (const char* name : names)
        if (std::strcmp(name, "UploadTexture2D") == 0 || std::strcmp(name, "ReleaseSharedTextureData") == 0)
            order.push_back(name);
    EXPECT_EQ((std::vector<std::string>{"UploadTexture2D", "ReleaseSharedTextureData", "UploadTexture2D",
                                        "ReleaseSharedTextureData"}),
              order);
}

TEST_F(Texture2DTest, SizesTheDeviceSamplesUploadOnce)
{
    const struct
    {
        int npotSupport;
        int width, height;
        uint8_t flags;
    } cases[] = {
        {1, 100, 60, 0},                      // no mips: the own size is fine
        {2, 100, 60, kTextureCreateMipChain}, // full support
        {1, 128, 64, kTextureCreateMipChain}, // powers of two
    };
    for (const auto& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.npotSupport;
        Texture2D* texture = MakeFilled(c.width, c.height, kTexFormatRGBA32, c.flags, -1);
        Device().uploads.clear();
        texture->UpdateImageData();
        ASSERT_EQ(1u, Device().uploads.size()) << c.width;
        EXPECT_EQ(c.width, Device().uploads[0].width);
        EXPECT_EQ(c.height, Device().uploads[0].height);
        EXPECT_EQ(texture->Texture::GetTextureID(), texture->GetTextureID());
        const SharedTextureData* data = texture->GetSharedTextureData();
        EXPECT_EQ(std::vector<uint8_t>(data->GetData(), data->GetData() + data->GetDataSize()),
                  Device().uploads[0].bytes);
    }
}

TEST_F(Texture2DTest, TexturesThatAreNotReadableGiveTheirPixelsUpAfterTheUpload)
{
    Texture2D* texture = MakeFilled(16, 16, kTexFormatRGBA32, 0, 1);
    texture->SetIsReadable(false);
    Device().uploads.clear();
    texture->UpdateImageData();
    EXPECT_EQ(1u, Device().uploads.size());
    EXPECT_FALSE(texture->HasTextureData());
    EXPECT_TRUE(texture->IsUploadedToGfxDevice());
    LogCapture capture;
    texture->UpdateImageData();
    EXPECT_TRUE(capture.Contains("No texture data available to upload"));
}

TEST_F(Texture2DTest, UploadFromMemoryTakesOnlyMatchingPixelsOfATextureWithoutItsOwn)
{
    std::vector<uint8_t> pixels(8 * 4 * 4, 0x5A);
    TextureMemoryUpload memory;
    memory.data = pixels.data();
    memory.width = 8;
    memory.height = 4;
    memory.rowPitch = 8 * 4;
    memory.format = kTexFormatRGBA32;

    Texture2D* keeps = MakeFilled(8, 4, kTexFormatRGBA32, 0, 1);
    EXPECT_FALSE(keeps->UploadFromMemory(memory, 1));

    Texture2D* texture = MakeFilled(8, 4, kTexFormatRGBA32, 0, 1);
    texture->SetIsReadable(false);
    texture->UpdateImageData();
    ASSERT_FALSE(texture->HasTextureData());
    TextureMemoryUpload other = memory;
    other.width = 4;
    EXPECT_FALSE(texture->UploadFromMemory(other, 1));
    other = memory;
    other.format = kTexFormatARGB32;
    EXPECT_FALSE(texture->UploadFromMemory(other, 1));

    Device().uploads.clear();
    GetGraphicsCaps().textureUploadFlag = true;
    EXPECT_TRUE(texture->UploadFromMemory(memory, 1));
    ASSERT_EQ(1u, Device().uploads.size());
    EXPECT_EQ(pixels, Device().uploads[0].bytes);
}

TEST_F(Texture2DTest, UnloadDropsBothDeviceTexturesAndUploadMakesThemAgain)
{
    GetGraphicsCaps().npotSupport = 1;
    Texture2D* texture = MakeFilled(100, 60, kTexFormatRGBA32, kTextureCreateMipChain, -1);
    texture->UpdateImageData();
    ASSERT_TRUE(texture->IsUsingAlternateID());
    texture->UnloadFromGfxDevice(false);
    EXPECT_FALSE(texture->IsUploadedToGfxDevice());
    EXPECT_FALSE(texture->IsUsingAlternateID());
    int deletes = 0;
    for (const char* name : CallNames())
        deletes += std::strcmp(name, "DeleteTexture") == 0;
    EXPECT_EQ(2, deletes);

    Device().uploads.clear();
    texture->UploadToGfxDevice();
    EXPECT_EQ(2u, Device().uploads.size());
    EXPECT_TRUE(texture->IsUsingAlternateID());

    // A texture kept on the device stays as it is unless forced.
    texture->SetKeepOnDevice(true);
    texture->UnloadFromGfxDevice(false);
    EXPECT_TRUE(texture->IsUploadedToGfxDevice());
    texture->UnloadFromGfxDevice(true);
    EXPECT_FALSE(texture->IsUploadedToGfxDevice());
}

TEST_F(Texture2DTest, RebuildingMipsAveragesEachLevelFromTheOneAbove)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatAlpha8, kTextureCreateMipChain, 1, -1));
    SharedTextureData* data = texture->GetWritableTextureData();
    const uint8_t top[16] = {0, 0, 100, 100, 0, 0, 100, 100, 200, 200, 40, 40, 200, 200, 40, 40};
    std::memcpy(data->GetData(), top, 16);
    texture->RebuildMipMap();
    const uint8_t* level1 = texture->GetSharedTextureData()->GetImageData(0, 1);
    EXPECT_EQ((std::vector<int>{0, 100, 200, 40}), (std::vector<int>{level1[0], level1[1], level1[2], level1[3]}));
    const uint8_t* level2 = texture->GetSharedTextureData()->GetImageData(0, 2);
    EXPECT_NEAR(85, level2[0], 1);

    Texture2D* compressed = Make();
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatETC2_RGB, kTextureCreateMipChain, 1, -1));
    LogCapture capture;
    compressed->RebuildMipMap();
    EXPECT_TRUE(capture.Contains("Rebuilding mipmaps of compressed textures is not supported"));
}

TEST_F(Texture2DTest, ATextureMadeNoLongerReadableHasNoPixelsAndSaysSoOnce)
{
    Texture2D* texture = MakeFilled(8, 8, kTexFormatRGBA32, 0, 1);
    texture->SetName("Sign");
    texture->Apply(false, true);
    EXPECT_FALSE(texture->HasTextureData());
    EXPECT_FALSE(texture->IsReadable());
    LogCapture capture;
    std::vector<ColorRGBAf> colors(4);
    EXPECT_FALSE(texture->GetPixels(0, 0, 2, 2, 0, colors.data(), 0));
    EXPECT_FALSE(texture->GetPixels(0, 0, 2, 2, 0, colors.data(), 0));
    const std::string text = capture.Text();
    const std::string message = "Texture 'Sign' is not readable, the texture memory can not be accessed from scripts.";
    ASSERT_NE(std::string::npos, text.find(message)) << text;
    EXPECT_EQ(std::string::npos, text.find(message, text.find(message) + 1)) << "logged once";
    // Kept on the device: a reload of all textures leaves it alone.
    texture->UnloadFromGfxDevice(false);
    EXPECT_TRUE(texture->IsUploadedToGfxDevice());
}

TEST_F(Texture2DTest, PixelWritesCheckFormatLevelImageAndCount)
{
    Texture2D* half = Make();
    GetGraphicsCaps().formatUsage[kFormatRGBA16_SFloat] = ~0u;
    ASSERT_TRUE(half->InitTexture(4, 4, kTexFormatRGBAHalf, 0, 1, 1));
    std::vector<ColorRGBA32> pixels(16);
    {
        LogCapture capture;
        EXPECT_FALSE(half->SetPixels32(0, pixels.data(), 16));
        EXPECT_TRUE(capture.Contains("SetPixels32 can only be called on a RGBA32 or BGRA32 texture but is being called "
                                     "on GraphicsFormat RGBA16 SFloat (48)"))
            << capture.Text();
    }
    Texture2D* texture = MakeFilled(4, 4, kTexFormatRGBA32, kTextureCreateMipChain, -1);
    const int before = texture->GetUpdateCount();
    const struct
    {
        int mip, image;
        int64_t count;
        const char* message;
    } cases[] = {
        {0, 0, 15, "SetPixels32 called with invalid number of pixels in the array"},
        {3, 0, 1, "Invalid texture format (4) for Texture2D::SetPixels32"},
    };
    for (const auto& c : cases)
    {
        LogCapture capture;
        EXPECT_FALSE(texture->SetPixels32(c.mip, pixels.data(), c.count));
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
    }
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(1, 0, 0, 1));
    {
        LogCapture capture;
        EXPECT_FALSE(texture->SetPixels(0, 0, 1, 1, colors.data(), 16, 3, 0));
        EXPECT_TRUE(capture.Contains("Invalid mip level"));
        EXPECT_FALSE(texture->SetPixels(0, 0, 1, 1, colors.data(), 16, 0, 1));
        EXPECT_TRUE(capture.Contains("SetPixels called on an undefined image (valid values are 0 - 0"));
    }
    EXPECT_TRUE(texture->GetPixels(0, 0, 0, 4, 0, nullptr, 0)) << "nothing to read";
    ASSERT_TRUE(texture->SetPixels(1, 1, 2, 2, colors.data(), 4, 0, 0));
    EXPECT_EQ(255, texture->GetSharedTextureData()->GetData()[(1 * 4 + 1) * 4]);
    EXPECT_LT(before, texture->GetUpdateCount());
}

TEST_F(Texture2DTest, ReadPixelsLeftOfTheTargetReadsTheColumnsInside)
{
    Texture2D* texture = MakeFilled(128, 4, kTexFormatRGBA32, 0, 1);
    Device().BeginFrame();
    ASSERT_TRUE(texture->ReadPixels(0, -10, 0, 100, 2, 0, 0, 0));
    Device().EndFrame();
    // The device was asked for 90 columns from column 0.
    bool asked = false;
    for (const NullGfxDevice::CallRecord& call : Device().GetCalls())
        asked |= std::strcmp(call.name, "ReadbackImage") == 0;
    EXPECT_TRUE(asked);
    EXPECT_EQ(90, Device().lastReadWidth);
    EXPECT_EQ(0, Device().lastReadLeft);
    LogCapture capture;
    EXPECT_FALSE(texture->ReadPixels(0, 0, 0, 4, 4, 128, 0, 0));
    EXPECT_TRUE(capture.Contains("Trying to read pixels out of bounds"));
    EXPECT_FALSE(texture->ReadPixels(0, 0, 0, -4, 4, 0, 0, 0));
    EXPECT_TRUE(capture.Contains("Negative read pixels rectangle width"));
}

TEST_F(Texture2DTest, ReadPixelsWritesTheTargetIntoTheDestinationRectangleInTheTexturesFormat)
{
    // A 3-byte texture: the device's RGBA pixels land converted at (2, 1), 3 x 2 of them, and
    // nothing around them moves.
    Texture2D* texture = MakeFilled(8, 4, kTexFormatRGB24, 0, 1);
    const std::vector<uint8_t> before(texture->GetSharedTextureData()->GetData(),
                                      texture->GetSharedTextureData()->GetData() + 8 * 4 * 3);
    const ColorRGBAf orange(1.0f, 0.5f, 0.0f, 1.0f);
    Device().BeginFrame();
    Device().Clear(kGfxClearColor, &orange, 1.0f, 0);
    ASSERT_TRUE(texture->ReadPixels(0, 0, 0, 3, 2, 2, 1, 0));
    Device().EndFrame();
    const uint8_t* after = texture->GetSharedTextureData()->GetData();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const int at = (y * 8 + x) * 3;
            if (x >= 2 && x < 5 && y >= 1 && y < 3)
            {
                EXPECT_EQ(255, after[at]) << x << "," << y;
                EXPECT_EQ(128, after[at + 1]) << x << "," << y;
                EXPECT_EQ(0, after[at + 2]) << x << "," << y;
            }
            else
                EXPECT_EQ(0, std::memcmp(after + at, before.data() + at, 3)) << x << "," << y;
        }
}

TEST_F(Texture2DTest, ExtractionReadsTheMatchingLevelAndLeavesUndecodableOnesAlone)
{
    // ETC2 with alpha: the 16 x 16 view of a 64 x 64 chain reads level 2, decoded.
    Texture2D* etc = MakeFilled(64, 64, kTexFormatETC2_RGBA8, kTextureCreateMipChain, -1);
    EXPECT_EQ(2, GetMatchingMipLevel(64, 64, 16, 16));
    EXPECT_EQ(0, GetMatchingMipLevel(100, 100, 128, 128));
    std::vector<uint8_t> matched(16 * 16 * 4, 0x11), expected(16 * 16 * 4, 0x22);
    ASSERT_TRUE(
        etc->ExtractImage(ImageReference(16, 16, 64, kTexFormatRGBA32, matched.data()), kBlitModeCopy, true, 0));
    const SharedTextureData* data = etc->GetSharedTextureData();
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA32, 16, 16, data->GetImageData(0, 2),
                                              16, 16, expected.data()));
    EXPECT_EQ(expected, matched);

    // DXT is not decoded here: nothing is written.
    Texture2D* dxt = MakeFilled(32, 32, kTexFormatDXT5, 0, 1);
    std::vector<uint8_t> untouched(32 * 32 * 4, 0x5A);
    EXPECT_FALSE(
        dxt->ExtractImage(ImageReference(32, 32, 128, kTexFormatRGBA32, untouched.data()), kBlitModeCopy, false, 0));
    EXPECT_EQ(std::vector<uint8_t>(32 * 32 * 4, 0x5A), untouched);

    // Copying into a larger view repeats the level's edges.
    Texture2D* plain = MakeFilled(10, 6, kTexFormatRGBA32, 0, 1);
    std::vector<uint8_t> padded(16 * 8 * 4, 0);
    ASSERT_TRUE(
        plain->ExtractImage(ImageReference(16, 8, 64, kTexFormatRGBA32, padded.data()), kBlitModeCopy, false, 0));
    const uint8_t* source = plain->GetSharedTextureData()->GetData();
    EXPECT_EQ(0, std::memcmp(&padded[(2 * 16 + 15) * 4], source + (2 * 10 + 9) * 4, 4)) << "last column repeated";
    EXPECT_EQ(0, std::memcmp(&padded[(7 * 16 + 3) * 4], source + (5 * 10 + 3) * 4, 4)) << "last row repeated";

    Texture2D* empty = Make();
    LogCapture capture;
    EXPECT_FALSE(
        empty->ExtractImage(ImageReference(4, 4, 16, kTexFormatRGBA32, padded.data()), kBlitModeCopy, false, 0));
    EXPECT_TRUE(capture.Contains("Texture is not accessible."));
}
