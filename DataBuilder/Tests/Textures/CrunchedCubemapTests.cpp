// Crunched cube faces on their way to the device: the stream is unpacked for six faces, the
// device receives the unpacked blocks with flag 4 (crunched) and without flag 1, each face a
// sixth of the unpacked size; a stream that does not unpack reaches no device.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include "DataBuilder/CrunchStreamWriter.h"
#include "External/Crunch/CrunchStreamFormat.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Tests/Textures/StoredTextureRecordRead.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"

namespace crunched_cubemap_tests
{
class CrunchedCubemapTest : public TextureDeviceTest
{
};

std::vector<uint8_t> CubeStream(uint32_t width, uint32_t levels)
{
    std::mt19937 random(7);
    CrunchStreamDescription description;
    description.formatCode = 2; // DXT5
    description.width = description.height = width;
    description.levels = levels;
    description.faces = 6;
    for (uint32_t level = 0; level < levels; ++level)
        for (uint32_t face = 0; face < 6; ++face)
        {
            std::vector<uint8_t> blocks(size_t(GetCrunchLevelSize(width, width, 2, level)));
            for (uint8_t& b : blocks)
                b = uint8_t(random());
            description.blocks.push_back(std::move(blocks));
        }
    std::vector<uint8_t> stream;
    std::string error;
    EXPECT_TRUE(WriteCrunchStream(description, &stream, &error)) << error;
    return stream;
}

TEST_F(CrunchedCubemapTest, TheDeviceGetsUnpackedFacesWithFlag4)
{
    const std::vector<uint8_t> stream = CubeStream(16, 5);
    ASSERT_TRUE(UploadCubemapFaces(77, stream.data(), stream.size(), stream.size(), 16, 16, 5, kFormatRGBA_DXT5_UNorm,
                                   5, Device()));
    ASSERT_EQ(Device().kindUploads.size(), 1u);
    const auto& upload = Device().kindUploads[0];
    EXPECT_EQ(upload.flags, 4u);
    // Five levels of 16 x 16 DXT5 (256 + 64 + 16 + 16 + 16 bytes) per face.
    EXPECT_EQ(upload.dataSize, 6 * 368);
    EXPECT_EQ(upload.elementSize, upload.dataSize / 6);
    EXPECT_EQ(upload.format, kFormatRGBA_DXT5_UNorm);
}

TEST_F(CrunchedCubemapTest, ALoadedCrunchedCubeUploadsItsUnpackedFaces)
{
    const std::vector<uint8_t> stream = CubeStream(16, 5);
    // A loaded cube whose six faces are one crunch stream, as the 2D stored form holds it: the
    // stream stands at the start of the six images.
    StoredTexture2DRecord stored;
    stored.name = core::string("Crunched");
    stored.width = stored.height = 16;
    stored.format = kTexFormatDXT5Crunched;
    stored.mipCount = 5;
    stored.imageCount = 6;
    stored.dimension = 4;
    stored.readable = true;
    stored.imageSize = static_cast<int32_t>(stream.size());
    stored.images.assign(stream.size() * 6, 0);
    std::copy(stream.begin(), stream.end(), stored.images.begin());

    Cubemap* cube = CreateObjectFromCode<Cubemap>(kMemTexture);
    m_Made.push_back(cube->GetInstanceID());
    LogCapture log;
    ReadStoredTextureRecord(stored, TypeOf<Cubemap>(), *cube);
    ASSERT_NE(cube->GetSharedTextureData(), nullptr) << log.Text();
    cube->AwakeFromLoad(kAwakeFromLoadFromFile);
    ASSERT_EQ(Device().kindUploads.size(), 1u) << log.Text();
    const auto& upload = Device().kindUploads[0];
    EXPECT_EQ(upload.flags, 4u) << "sent as crunched (5), unpacked before the device";
    EXPECT_EQ(upload.dataSize, 6 * 368);
    EXPECT_EQ(upload.elementSize, 368);
    EXPECT_TRUE(cube->IsUploadedToGfxDevice());
}
} // namespace crunched_cubemap_tests
