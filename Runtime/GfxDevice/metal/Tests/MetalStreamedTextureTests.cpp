// Streamed textures on the Metal device, which makes 2D textures on any thread: the pixels'
// worker makes the texture and the time slice hands it over, directly and through the render
// thread.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestShell.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
// The Metal device makes 2D textures on any thread: the worker that prepared the pixels makes
// the texture even while the render thread waits for this very upload, and the texture is the
// device's once the upload is done, directly and through the render thread.
TEST(MetalStreamedTexture, ATextureMadeOffTheRenderThreadIsTheDevicesInEveryMode)
{
    NSAutoreleasePool pool;
    MetalDeviceTestShell shell;
    StartObjectModelForTests();
    CreateAsyncReadManager();
    if (GetAsyncUploadManagerPtr() == nullptr)
        GTEST_SKIP() << "no engine upload manager in this runtime";
    const GraphicsCaps saved = GetGraphicsCaps();
    ASSERT_FALSE(IsGfxDevice());
    const std::string folder = testing::TempDir() + "metalstreamedtexture-" + std::to_string(getpid()) + "/";
    mkdir(folder.c_str(), 0777);
    const std::string path = folder + "made.resS";
    std::ofstream(path, std::ios::binary) << std::string(16 * 16 * 4, 'q');
    for (int mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        SetGfxThreadingMode(mode);
        GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererMetal, 0);
        ASSERT_NE(nullptr, device);
        InstallGfxDevice(*device);
        ASSERT_TRUE(GetGraphicsCaps().createsTexturesOffRenderThread);
        ASSERT_TRUE(GetRealGfxDevice().AsyncUploadBegin(1, kTexDim2D, 16, 16, 1, nullptr));
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
        ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1));
        StreamingInfo& stream = texture->GetStreamDataForWrite();
        stream.path = path.c_str();
        stream.size = 16 * 16 * 4;
        LogCapture capture;
        ASSERT_TRUE(Texture::BeginAsyncUpload(*texture, 0, true));
        EXPECT_TRUE(texture->FinishAsyncUpload());
        EXPECT_TRUE(threadtests::WaitUntil(
            [&]
            {
                device->AsyncUploadTimeSlicedUpdate(5, AsyncUploadSettings());
                device->FinishRendering();
                return AsyncUploadManager::IsDone(texture->GetAsyncUploadHandle());
            },
            20.0));
        device->FinishRendering();
        EXPECT_NE(nullptr, device->GetNativeTexturePointer(texture->GetTextureID()));
        EXPECT_FALSE(capture.Contains("AsyncResourceUpload failed.")) << capture.Text();
        DestroySingleObject(texture);
        threadtests::WaitUntil(
            [&]
            {
                device->AsyncUploadTimeSlicedUpdate(5, AsyncUploadSettings());
                device->FinishRendering();
                return GetAsyncUploadManager().GetPendingCount() == 0;
            },
            20.0);
        DestroyGfxDevice();
        GetGraphicsCaps() = saved;
    }
    SetGfxThreadingMode(0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
} // namespace
