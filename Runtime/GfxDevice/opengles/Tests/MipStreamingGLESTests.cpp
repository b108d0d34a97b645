// Mip streaming on the OpenGL ES device: a streamed texture read from its file uploads whole,
// then reloads from a later first level as mip streaming does, and the device texture holds
// exactly the file's levels from there on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/DeviceTextureReadGLES.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
// Halving 64 down to 1 gives 64, 32, 16, 8, 4, 2 and 1, so a full chain has seven levels. The two
// constants must change together, because the file writer, the mip count check and the stream size
// all rely on the pair.
constexpr int kStreamedSide = 64;
constexpr int kStreamedLevels = 7;

// Every byte of level L of the file is 10 + L.
uint8_t StreamedLevelValue(int level)
{
    return uint8_t(10 + level);
}

class MipStreamingGLES : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // Copied before the test creates a device, so that TearDown can put the global caps back
        // as they were.
        m_SavedCaps = GetGraphicsCaps();
        CreateAsyncReadManager();
        // The process ID keeps two runs at the same time from writing to, or deleting, each
        // other's file.
        m_Path = testing::TempDir() + "mipstreaming-gles-" + std::to_string(getpid()) + ".resS";
        std::ofstream file(m_Path, std::ios::binary);
        for (int level = 0; level < kStreamedLevels; ++level)
        {
            // The levels lie back to back, largest first, at four bytes a texel: 16384 bytes of
            // value 10, then 4096 of 11, down to the 4 bytes of 16 that make up level 6.
            const int side = kStreamedSide >> level;
            file << std::string(size_t(side) * side * 4, char(StreamedLevelValue(level)));
        }
    }
    void TearDown() override
    {
        // The texture goes before the device that holds its GL texture. Both checks are needed
        // because the test can stop before either one exists.
        if (m_Texture != nullptr)
            DestroySingleObject(m_Texture);
        if (IsGfxDevice())
            DestroyGfxDevice();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        GetGraphicsCaps() = m_SavedCaps;
        unlink(m_Path.c_str());
    }

    // Uploads from the first mip through the asynchronous upload and waits until it is done.
    bool UploadFrom(int firstMip)
    {
        if (!Texture::BeginAsyncUpload(*m_Texture, firstMip, false))
            return false;
        // Each poll first gives the device a time slice for upload work and only then asks whether
        // the handle is done, so the waiting loop itself drives the upload forward.
        return threadtests::WaitUntil(
            [&]
            {
                GetGfxDevice().AsyncUploadTimeSlicedUpdate(5, AsyncUploadSettings());
                return AsyncUploadManager::IsDone(m_Texture->GetAsyncUploadHandle());
            },
            20.0);
    }
    // The device texture's level, each byte checked against the file level it should hold.
    void ExpectDeviceLevel(int deviceLevel, int fileLevel)
    {
        // The side follows the file level, not the device level: after a reload from level 2,
        // device level 0 is 64 >> 2 = 16 texels wide.
        const int side = kStreamedSide >> fileLevel;
        const std::vector<uint8_t> pixels =
            ReadDeviceTextureLevelGLES(m_Texture->GetTextureID(), deviceLevel, side, side);
        // Checked first, since an empty or short read would otherwise give zero wrong bytes and
        // pass.
        ASSERT_EQ(size_t(side) * side * 4, pixels.size());
        size_t wrong = 0;
        for (uint8_t value : pixels)
            wrong += value != StreamedLevelValue(fileLevel);
        EXPECT_EQ(0u, wrong) << "device level " << deviceLevel << " should hold file level " << fileLevel;
    }

    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
    std::string m_Path;
    Texture2D* m_Texture = nullptr;
};

TEST_F(MipStreamingGLES, AReloadFromALaterLevelLeavesTheFilesLevelsFromThereOn)
{
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    InstallGfxDevice(*device);
    ASSERT_TRUE(GetGraphicsCaps().supportsMipStreaming);
    if (GetAsyncUploadManagerPtr() == nullptr)
        GTEST_SKIP() << "no upload manager in this runtime";

    m_Texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    ASSERT_TRUE(m_Texture->InitTexture(kStreamedSide, kStreamedSide, kTexFormatRGBA32, kTextureCreateMipChain, 1, -1));
    ASSERT_EQ(kStreamedLevels, m_Texture->GetMipmapCount());
    StreamingInfo& stream = m_Texture->GetStreamDataForWrite();
    stream.path = m_Path.c_str();
    // The seven levels hold 5461 texels, which at four bytes each makes 21844 bytes, the length of
    // the file SetUp wrote.
    stream.size = uint32_t(ComputeTextureMipChainSize(kStreamedSide, kStreamedSide, kTexFormatRGBA32, kStreamedLevels));
    m_Texture->SetStreamingMipmaps(true);
    m_Texture->SetIsReadable(false);

    ASSERT_TRUE(UploadFrom(0)) << m_Capture.Text();
    ExpectDeviceLevel(0, 0);
    ExpectDeviceLevel(1, 1);

    // From here device level n has to hold file level n + 2, so device level 4 is the single texel
    // of file level 6.
    ASSERT_TRUE(UploadFrom(2)) << m_Capture.Text();
    ExpectDeviceLevel(0, 2);
    ExpectDeviceLevel(1, 3);
    ExpectDeviceLevel(4, 6);
    EXPECT_FALSE(m_Capture.Contains("async texture load")) << m_Capture.Text();
}
} // namespace
