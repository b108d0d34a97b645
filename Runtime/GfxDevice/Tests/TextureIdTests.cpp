// Texture IDs: the process-wide allocator's base and reuse delay, IDs a device keeps for itself,
// replacing a texture after an upload, and the device's texture operations on the ID map.
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/ReloadGraphicsResources.h"
#include "Runtime/GfxDevice/TextureIdAllocator.h"
#include "Runtime/GfxDevice/Tests/MinimalGfxDevice.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

TEST(TextureIdAllocator, IdsStartAtElevenAndZeroIsNoTexture)
{
    TextureIdAllocator::Cleanup();
    const TextureID first = TextureIdAllocator::Alloc();
    EXPECT_EQ(11u, first) << "11 plus the first handle";
    EXPECT_EQ(12u, TextureIdAllocator::Alloc());
    LogCapture capture;
    TextureIdAllocator::Free(0);
    EXPECT_EQ("", capture.Text()) << "0 is ignored";
    TextureIdAllocator::Free(first);
    TextureIdAllocator::Free(first);
    TextureIdAllocator::Free(5);
    EXPECT_TRUE(capture.Contains("Texture ID 11 is not in use and cannot be freed")) << capture.Text();
    EXPECT_TRUE(capture.Contains("Texture ID 5 is not in use and cannot be freed")) << capture.Text();
    TextureIdAllocator::Cleanup();
}

TEST(TextureIdAllocator, AFreedIdWaitsForMoreThan1024OthersBeforeReuse)
{
    TextureIdAllocator::Cleanup();
    const TextureID freed = TextureIdAllocator::Alloc();
    TextureIdAllocator::Free(freed);
    // 1024 more frees queue behind it; until then every allocation is a new ID.
    std::vector<TextureID> held;
    for (int i = 0; i < TextureIdAllocator::kReuseDelay; ++i)
    {
        const TextureID id = TextureIdAllocator::Alloc();
        EXPECT_NE(freed, id) << "allocation " << i;
        held.push_back(id);
    }
    for (TextureID id : held)
        TextureIdAllocator::Free(id);
    // Now 1025 wait: the oldest comes back; with 1024 left waiting the next one is new again.
    EXPECT_EQ(freed, TextureIdAllocator::Alloc());
    EXPECT_EQ(held.back() + 1, TextureIdAllocator::Alloc());
    TextureIdAllocator::Cleanup();
}

TEST(TextureIdAllocator, ThreadsGetDistinctIds)
{
    TextureIdAllocator::Cleanup();
    std::vector<std::vector<TextureID>> ids(4);
    std::vector<std::thread> threads;
    for (auto& mine : ids)
        threads.emplace_back(
            [&mine]
            {
                for (int i = 0; i < 500; ++i)
                {
                    mine.push_back(TextureIdAllocator::Alloc());
                    if (i % 3 == 0)
                    {
                        TextureIdAllocator::Free(mine.back());
                        mine.pop_back();
                    }
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    std::set<TextureID> all;
    for (const auto& mine : ids)
        all.insert(mine.begin(), mine.end());
    EXPECT_EQ(4u * 333u, all.size()) << "no live ID handed out twice";
    TextureIdAllocator::Cleanup();
}

TEST(GfxDeviceTextures, DeviceIdsGoBackWhenTheDeviceGoes)
{
    TextureIdAllocator::Cleanup();
    TextureID a, b;
    {
        MinimalGfxDevice device;
        a = device.CreateDeviceTextureID();
        b = device.CreateDeviceTextureID();
        EXPECT_NE(a, b);
    }
    // Both were freed: freeing them again is refused.
    LogCapture capture;
    TextureIdAllocator::Free(a);
    TextureIdAllocator::Free(b);
    EXPECT_TRUE(capture.Contains("is not in use")) << capture.Text();
    TextureIdAllocator::Cleanup();
}

TEST(GfxDeviceTextures, ReplaceTextureMovesTheUploadUnderTheOldId)
{
    MinimalGfxDevice device;
    const TextureID dst = device.AllocTextureID();
    const TextureID src = device.AllocTextureID();
    int oldTexture = 0, newTexture = 0;
    device.RegisterNativeTexture(dst, &oldTexture, 0);
    device.RegisterNativeTexture(src, &newTexture, 0);
    device.ReplaceTexture(nullptr, dst, src);
    EXPECT_EQ(&newTexture, GetTextureIdMap().GetResource(dst));
    EXPECT_EQ(&oldTexture, GetTextureIdMap().GetResource(src)) << "the minimal device deletes nothing itself";
    ASSERT_FALSE(device.calls.empty());
    EXPECT_EQ("DeleteTexture " + std::to_string(src), device.calls.back()) << "the old texture, now under src";
    LogCapture capture;
    device.FreeTextureID(src);
    EXPECT_TRUE(capture.Contains("is not in use")) << "src was freed";
    device.UnregisterNativeTexture(dst);
    device.UnregisterNativeTexture(src);
    device.FreeTextureID(dst);
}

TEST(GfxDeviceTextures, NativeRegistrationOutOfRangeIsReportedAndChangesNothing)
{
    NullGfxDevice device;
    int native = 0;
    LogCapture capture;
    device.RegisterNativeTexture(1048576, &native, 0);
    device.UnregisterNativeTexture(1048576);
    EXPECT_TRUE(capture.Contains("Resource ID out of range in SetResource: 1048576 (max is 1048575)"))
        << capture.Text();
    capture.Clear();
    EXPECT_EQ(nullptr, GetTextureIdMap().GetResource(1048576));
    EXPECT_EQ(0u, device.CountCalls("DeleteTexture"));
}

TEST(GfxDeviceTextures, TheNullDeviceRecordsTextureOperations)
{
    NullGfxDevice device;
    const TextureID id = device.AllocTextureID();
    const uint8_t pixels[16] = {1, 2, 3, 4};
    const uint8_t other[16] = {4, 3, 2, 1};
    device.UploadTexture2D(id, 2, pixels, 16, 2, 2, kFormatRGBA8_UNorm, 1, 0);
    device.UploadTexture2D(id, 2, other, 16, 2, 2, kFormatRGBA8_UNorm, 1, 0);
    int native = 0;
    device.RegisterNativeTexture(id, &native, 0);
    device.DeleteTexture(id);
    EXPECT_EQ(nullptr, GetTextureIdMap().GetResource(id)) << "deleting clears the map entry";
    device.FreeTextureID(id);
    const auto& calls = device.GetCalls();
    ASSERT_GE(calls.size(), 6u);
    EXPECT_STREQ("UploadTexture2D", calls[calls.size() - 5].name);
    EXPECT_NE(calls[calls.size() - 5].digest, calls[calls.size() - 4].digest) << "the pixels are in the digest";
    EXPECT_STREQ("DeleteTexture", calls[calls.size() - 2].name);
    EXPECT_STREQ("FreeTextureID", calls.back().name);
}

TEST(ReloadGraphicsResources, ReportsTheShaderStepEveryTime)
{
    StartObjectModelForTests();
    for (uint32_t flags : {7u, 2u, 7u})
    {
        LogCapture capture;
        ReloadGraphicsResources(flags);
        EXPECT_TRUE(capture.Contains("Cannot reload shaders on this platform")) << flags;
    }
    LogCapture capture;
    ReloadGraphicsResources(5);
    EXPECT_EQ("", capture.Text());
}
