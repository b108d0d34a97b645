// The script-facing read-back lists: a request finishes at the first update after the device is
// done with it (here at once: the null device refuses read-back), its data stays one more frame,
// then the node is reused under a new version so that the old request reads as stale.
#include <gtest/gtest.h>
#include "Runtime/Graphics/AsyncGPUReadbackData.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class ReadbackManagerTest : public TextureDeviceTest
{
protected:
    Texture2D* Texture(int width, int height)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, kTextureCreateMipChain, 1, -1));
        return texture;
    }
    static uint32_t RGBA8() { return uint32_t(GetGraphicsFormat(kTexFormatRGBA32, false)); }
};

TEST_F(ReadbackManagerTest, ARequestFinishesAtTheNextUpdateAndKeepsItsDataOneFrame)
{
    AsyncGPUReadbackManager manager;
    Texture2D* texture = Texture(16, 16);
    LogCapture capture;
    // A 4 x 4 region of the 16 x 16 top level, 4 bytes a pixel: 4 * 4 * 4 = 64 bytes, which is
    // just small enough to stay inline.
    const AsyncGPUReadbackRequest request = manager.RequestTexture(texture, 0, 0, 4, 0, 4, 0, 1, RGBA8());
    ASSERT_NE(nullptr, request.node) << capture.Text();
    EXPECT_EQ(1, manager.GetActiveCount()) << "active even though the device refused it";
    ASSERT_NE(nullptr, AsyncGPUReadbackManager::GetData(request));
    EXPECT_EQ(64u, AsyncGPUReadbackManager::GetData(request)->GetSize());
    EXPECT_TRUE(AsyncGPUReadbackManager::GetData(request)->IsInline());

    // The first update moves the request from the active list to the finished one. Its node and
    // version are untouched, so the data can still be fetched.
    manager.Update();
    EXPECT_EQ(0, manager.GetActiveCount());
    EXPECT_EQ(1, manager.GetFinishedCount());
    EXPECT_FALSE(AsyncGPUReadbackManager::IsStale(request)) << "readable until the next update";

    // The second update takes the node off the finished list, and from here GetData answers null
    // for the old request.
    manager.Update();
    EXPECT_EQ(0, manager.GetFinishedCount());
    EXPECT_TRUE(AsyncGPUReadbackManager::IsStale(request));
    EXPECT_EQ(nullptr, AsyncGPUReadbackManager::GetData(request));

    const AsyncGPUReadbackRequest again = manager.RequestTexture(texture, 0, 0, 2, 0, 2, 0, 1, RGBA8());
    EXPECT_EQ(request.node, again.node) << "the node is reused";
    // Both requests now point at the same node, so the version is the only thing that tells them
    // apart. Without the step of one, the old request would read the data of the new one.
    EXPECT_EQ(request.version + 1, again.version);
    EXPECT_TRUE(AsyncGPUReadbackManager::IsStale(request));
    EXPECT_FALSE(AsyncGPUReadbackManager::IsStale(again));
}

TEST_F(ReadbackManagerTest, ARefusedRequestIsNullAndListsNothing)
{
    AsyncGPUReadbackManager manager;
    GetGraphicsCaps().npotSupport = 2; // a mipmapped 100 x 40 stays 100 x 40 on the device
    Texture2D* texture = Texture(100, 40);
    LogCapture capture;
    // Mip 3 of 100 x 40 is 12 x 5, so a width of 13 is one too many. Validation fails before a
    // node is taken.
    const AsyncGPUReadbackRequest refused = manager.RequestTexture(texture, 3, 0, 13, 0, 1, 0, 1, RGBA8());
    EXPECT_EQ(nullptr, refused.node);
    EXPECT_TRUE(capture.Contains("AsyncGPUReadback - Out of bounds arguments - src offset:(0,0,0) dst dim:(13,1,1) "
                                 "src dim:(12,5,1)"))
        << capture.Text();
    EXPECT_EQ(0, manager.GetActiveCount());
    EXPECT_TRUE(AsyncGPUReadbackManager::IsStale(refused));
    // A refused request has no node, so setting a callback on it has to do nothing rather than
    // follow the null pointer.
    manager.SetCallback(refused, SCRIPTING_NULL);
}

TEST_F(ReadbackManagerTest, ReleaseAllGivesEveryRequestBack)
{
    AsyncGPUReadbackManager manager;
    Texture2D* texture = Texture(16, 16);
    LogCapture capture;
    // 16 * 16 * 4 = 1024 bytes, well above the inline size, so ReleaseAll also has heap memory to
    // give back.
    const AsyncGPUReadbackRequest first = manager.RequestTexture(texture, 0, 0, 16, 0, 16, 0, 1, RGBA8());
    // One update between the two requests leaves the first finished and the second active, so
    // ReleaseAll meets an entry in both lists.
    manager.Update();
    const AsyncGPUReadbackRequest second = manager.RequestTexture(texture, 0, 0, 8, 0, 8, 0, 1, RGBA8());
    ASSERT_EQ(1, manager.GetFinishedCount());
    ASSERT_EQ(1, manager.GetActiveCount());
    EXPECT_FALSE(AsyncGPUReadbackManager::GetData(first)->IsInline()) << "1024 bytes live on the heap";
    manager.ReleaseAll();
    EXPECT_EQ(0, manager.GetFinishedCount());
    EXPECT_EQ(0, manager.GetActiveCount());
    EXPECT_TRUE(AsyncGPUReadbackManager::IsStale(first));
    EXPECT_TRUE(AsyncGPUReadbackManager::IsStale(second));
    // The count is static and covers every live read-back, so 0 shows that neither list kept an
    // entry behind.
    EXPECT_EQ(0, AsyncGPUReadbackData::CountLiveRequests());
}
} // namespace
