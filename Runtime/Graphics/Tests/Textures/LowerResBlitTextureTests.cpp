// The blit texture of a lower-resolution frame: its size, and its texture ID bound to a display
// surface's native texture until it is unbound or destroyed.
#include <gtest/gtest.h>
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"

namespace
{
class LowerResBlitTextureTest : public TextureDeviceTest
{
};

TEST_F(LowerResBlitTextureTest, TheIDIsBoundToTheNativeTextureUntilUnboundOrDestroyed)
{
    LowerResBlitTexture* blit = CreateObjectFromCode<LowerResBlitTexture>(kMemTexture);
    m_Made.push_back(blit->GetInstanceID());
    EXPECT_EQ(0, blit->GetDataWidth());
    blit->SetSize(960, 540);
    EXPECT_EQ(960, blit->GetDataWidth());
    EXPECT_EQ(540, blit->GetDataHeight());
    blit->SetSize(-4, 2);
    EXPECT_EQ(0, blit->GetDataWidth());

    int first = 0, second = 0;
    blit->BindNativeTexture(Device(), &first, 1);
    EXPECT_TRUE(blit->IsBoundToNativeTexture());
    EXPECT_EQ(1u, Device().CountCalls("RegisterNativeTexture"));
    // Binding another native texture replaces the first binding.
    blit->BindNativeTexture(Device(), &second, 1);
    EXPECT_EQ(1u, Device().CountCalls("UnregisterNativeTexture"));
    EXPECT_EQ(2u, Device().CountCalls("RegisterNativeTexture"));
    blit->BindNativeTexture(Device(), nullptr, 1);
    EXPECT_FALSE(blit->IsBoundToNativeTexture());
    EXPECT_EQ(2u, Device().CountCalls("UnregisterNativeTexture"));

    blit->BindNativeTexture(Device(), &first, 1);
    DestroySingleObject(blit);
    EXPECT_EQ(3u, Device().CountCalls("UnregisterNativeTexture")) << "destruction clears the binding";
}
} // namespace
