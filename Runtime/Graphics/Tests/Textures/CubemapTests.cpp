// Cubemaps: the square and power-of-two rules of their creation, the cube upload of six faces
// with clamp addressing after it, the refusal to upload anything but six faces, the per-face mip
// rebuild, and the stored form with its source textures.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"

namespace cubemap_tests
{
// Adds cube creation and a filter for cube uploads to the shared recording-device fixture.
class CubemapTest : public TextureDeviceTest
{
protected:
    Cubemap* MakeCube()
    {
        Cubemap* cube = CreateObjectFromCode<Cubemap>(kMemTexture);
        m_Made.push_back(cube->GetInstanceID());
        return cube;
    }
    // Returns copies of all cube uploads since the device was made, in order, so a test that
    // uploads twice sees both.
    std::vector<TextureRecordingDevice::KindUpload> CubeUploads() const
    {
        std::vector<TextureRecordingDevice::KindUpload> cubes;
        for (const auto& upload : m_Device->kindUploads)
            if (upload.kind == "cube")
                cubes.push_back(upload);
        return cubes;
    }
};

TEST_F(CubemapTest, CreationRefusesFacesThatAreNotSquareOrNotPowersOfTwoWithMips)
{
    struct Case
    {
        int width, height, mips, npotSupport;
        const char* message; // null: accepted
    };
    // With npotSupport 1 a 100 pixel face is accepted only without mips; with 2 it may have its
    // full chain of 7 levels: 100, 50, 25, 12, 6, 3, 1.
    const Case cases[] = {
        {64, 32, 1, 2, "Cubemap faces must be square"},
        {100, 100, 8, 1, "NPOT Cubemaps are not supported"},
        {100, 100, 1, 1, nullptr},
        {100, 100, 7, 2, nullptr},
        {64, 64, 7, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        // Must be set before InitTexture, whose verdict depends on it.
        GetGraphicsCaps().npotSupport = c.npotSupport;
        Cubemap* cube = MakeCube();
        LogCapture log;
        const bool made = cube->InitTexture(c.width, c.height, kFormatRGBA8_UNorm, 0, c.mips);
        EXPECT_EQ(made, c.message == nullptr) << c.width << "x" << c.height;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
            // A refused creation leaves no pixel data behind.
            EXPECT_EQ(cube->GetSharedTextureData(), nullptr);
        }
        else
        {
            ASSERT_NE(cube->GetSharedTextureData(), nullptr);
            EXPECT_EQ(cube->GetSharedTextureData()->GetImageCount(), 6);
            EXPECT_EQ(cube->GetDimension(), kTexDimCube);
            EXPECT_EQ(cube->GetDataDepth(), 6);
        }
    }
}

TEST_F(CubemapTest, UploadSendsSixFacesAndClampsEveryAxis)
{
    Cubemap* cube = MakeCube();
    ASSERT_TRUE(cube->InitTexture(4, 4, kFormatRGBA8_UNorm, 0, 1));
    SharedTextureData* data = cube->GetWritableTextureData();
    // Each face gets its own byte value, 10 to 15, so a missing or misplaced face would show in
    // the uploaded bytes.
    for (int face = 0; face < 6; ++face)
        std::memset(data->GetData() + face * data->GetImageSize(), 10 + face, data->GetImageSize());
    // Repeat is set on all three axes first, so the clamp found later can only come from
    // UpdateImageData.
    cube->GetSettingsForWrite().m_WrapU = kTexWrapRepeat;
    cube->GetSettingsForWrite().m_WrapV = kTexWrapRepeat;
    cube->GetSettingsForWrite().m_WrapW = kTexWrapRepeat;
    cube->UpdateImageData();

    const auto cubes = CubeUploads();
    ASSERT_EQ(cubes.size(), 1u);
    // A face is 4 x 4 texels of 4 bytes, 64 bytes, and the faces lie one after the other; face 5
    // therefore starts at byte 320.
    EXPECT_EQ(cubes[0].dataSize, 6 * 64);
    EXPECT_EQ(cubes[0].elementSize, 64);
    EXPECT_EQ(cubes[0].width, 4);
    EXPECT_EQ(cubes[0].flags, 1u);
    EXPECT_EQ(cubes[0].bytes[5 * 64], 15) << "the last face travels too";
    EXPECT_EQ(cube->GetSettings().m_WrapU, kTexWrapClamp);
    EXPECT_EQ(cube->GetSettings().m_WrapV, kTexWrapClamp);
    EXPECT_EQ(cube->GetSettings().m_WrapW, kTexWrapClamp);
    EXPECT_TRUE(cube->IsUploadedToGfxDevice());
    // The texture ID has to lead back to this object once the upload is done.
    EXPECT_EQ(Texture::FindTextureByID(cube->GetTextureID()), cube);
    EXPECT_NE(cube->GetSharedTextureData(), nullptr) << "readable cubes keep their pixels";

    // Once the cube is not readable, the next upload releases the pixels, so the data pointer
    // taken above must not be used after it.
    cube->SetIsReadable(false);
    cube->UpdateImageData();
    EXPECT_EQ(cube->GetSharedTextureData(), nullptr);
}

TEST_F(CubemapTest, AnUploadWithoutSixFacesStopsAfterItsError)
{
    Cubemap* cube = MakeCube();
    // One image only, as a damaged file or a wrong creation would leave it.
    ASSERT_TRUE(cube->Texture2D::InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    LogCapture log;
    cube->UpdateImageData();
    EXPECT_TRUE(log.Contains("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6")) << log.Text();
    // The error ends the upload before the device is reached, and the cube stays marked as not
    // uploaded.
    EXPECT_TRUE(CubeUploads().empty());
    EXPECT_FALSE(cube->IsUploadedToGfxDevice());
}

TEST_F(CubemapTest, MipRebuildWorksPerFaceAndRefusesCompressedFaces)
{
    Cubemap* cube = MakeCube();
    // One face holds a 2 x 2 level of 16 bytes and a 1 x 1 level of 4, so the second level starts
    // at offset 16 of each image.
    ASSERT_TRUE(cube->InitTexture(2, 2, kFormatRGBA8_UNorm, kTextureCreateMipChain, 2));
    SharedTextureData* data = cube->GetWritableTextureData();
    ASSERT_EQ(data->GetMipCount(), 2);
    // Only the first level is filled, with 0, 20, up to 100; the values in the second level must
    // come from the rebuild.
    for (int face = 0; face < 6; ++face)
        std::memset(data->GetData() + face * data->GetImageSize(), 20 * face, 16);
    cube->RebuildMipMap();
    // Averaging four equal texels gives the same value back. A rebuild that mixed faces would give
    // another number: face 3 must hold 60 at its offset 16.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(data->GetData()[face * data->GetImageSize() + 16], 20 * face) << face;

    Cubemap* compressed = MakeCube();
    ASSERT_TRUE(compressed->InitTexture(8, 8, kFormatRGBA_ETC2_UNorm, kTextureCreateMipChain, 2));
    LogCapture log;
    compressed->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported")) << log.Text();
}

TEST_F(CubemapTest, StoredFormKeepsSourceTexturesAndLoadsWithClampAddressing)
{
    Cubemap* cube = MakeCube();
    ASSERT_TRUE(cube->InitTexture(4, 4, kFormatRGBA8_UNorm, 0, 1));
    cube->GetSettingsForWrite().m_WrapU = kTexWrapRepeat;
    // Only this ID is compared after loading, so no texture has to exist for it.
    cube->GetSourceTextures()[2] = PPtr<Texture2D>::FromInstanceID(1234);
    BinaryWrite writer;
    cube->VirtualTransfer(writer);

    // The tree is generated by the same VirtualTransfer that wrote the data, and SafeBinaryRead
    // uses it as the description of the stored layout.
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    cube->VirtualTransfer(generate);
    Cubemap* loaded = MakeCube();
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    loaded->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    ASSERT_EQ(loaded->GetSourceTextures().size(), 6u);
    EXPECT_EQ(loaded->GetSourceTextures()[2].GetInstanceID(), 1234);
    ASSERT_NE(loaded->GetSharedTextureData(), nullptr);
    // Reading keeps the stored repeat mode. The clamp is applied by AwakeFromLoad, which also
    // makes the upload counted below.
    EXPECT_EQ(loaded->GetSettings().m_WrapU, kTexWrapRepeat);
    loaded->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(loaded->GetSettings().m_WrapU, kTexWrapClamp);
    EXPECT_EQ(loaded->GetSettings().m_WrapV, kTexWrapClamp);
    EXPECT_EQ(loaded->GetSettings().m_WrapW, kTexWrapClamp);
    // The first cube was never uploaded, so the single upload belongs to the loaded one.
    EXPECT_EQ(CubeUploads().size(), 1u);
}
} // namespace cubemap_tests
