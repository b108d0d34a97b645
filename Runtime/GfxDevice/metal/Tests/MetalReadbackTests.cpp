// Pixel readback on the Metal device: rectangles of the active target read into CPU images after
// the frame's commands ran on the layer (its clears and stores are real).
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class MetalReadbackTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Surface = AsMetalSurface(m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), kWidth, kHeight, 1, 1,
                                                                      -1, 2, kFormatRGBA8_UNorm, 0));
        ASSERT_NE(m_Surface, nullptr);
        ASSERT_NE(m_Surface->mainTexture, nullptr);
        m_Device->BeginFrame();
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Surface;
        setup.colorCount = 1;
        m_Device->SetRenderTargets(setup);
    }
    void TearDown() override
    {
        m_Device->SetInvertProjectionMatrix(false);
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Device->GetBackBufferColorSurface();
        setup.depth = m_Device->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        m_Device->SetRenderTargets(setup);
        m_Device->PresentFrame();
        RenderSurfaceBase* surface = m_Surface;
        m_Device->DestroyRenderSurface(surface);
        MetalDeviceTest::TearDown();
    }
    // Row r from the top of the texture holds 10 x r in every channel.
    void FillRowsFromTheTop()
    {
        std::vector<uint8_t> texels(kWidth * kHeight * 4);
        for (int r = 0; r < kHeight; ++r)
            memset(texels.data() + r * kWidth * 4, 10 * r, kWidth * 4);
        ASSERT_TRUE(m_Surface->mainTexture->replaceRegion(MTLRegionMake2D(0, 0, kWidth, kHeight), 0, texels.data(),
                                                          kWidth * 4));
    }

    static constexpr int kWidth = 8;
    static constexpr int kHeight = 6;
    RenderSurfaceMetal* m_Surface = nullptr;
    NSAutoreleasePool m_FramePool;
};

TEST_F(MetalReadbackTest, AReadbackAfterAClearReturnsTheClearColour)
{
    const ColorRGBAf colour(1.0f, 0.0f, 0.2f, 1.0f);
    m_Device->Clear(1, &colour, 1.0f, 0);
    std::vector<uint8_t> pixels(kWidth * kHeight * 4, 0x11);
    ImageReference image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(m_Device->ReadbackImage(0, 0, kWidth, kHeight, image));
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        ASSERT_EQ(pixels[4 * i], 255) << i;
        ASSERT_EQ(pixels[4 * i + 1], 0) << i;
        ASSERT_NEAR(pixels[4 * i + 2], 51, 1) << i;
        ASSERT_EQ(pixels[4 * i + 3], 255) << i;
    }
}

TEST_F(MetalReadbackTest, RectanglesReachingOutsideTheTargetAreRefusedAndWriteNothing)
{
    struct Case
    {
        int left, bottom, right, top;
    };
    const Case cases[] = {
        {1, 0, kWidth + 1, 2}, // one past the right edge
        {0, 1, 2, kHeight + 1}, // one past the top
        {-1, 0, 2, 2},
        {0, -1, 2, 2},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> pixels(16 * 16 * 4, 0x11);
        ImageReference image(16, 16, 16 * 4, kTexFormatRGBA32, pixels.data());
        LogCapture capture;
        EXPECT_FALSE(m_Device->ReadbackImage(c.left, c.bottom, c.right, c.top, image)) << c.left << " " << c.bottom;
        EXPECT_TRUE(capture.Contains("Reading pixels out of bounds of the current active render texture"))
            << c.left << " " << c.bottom << ": " << capture.Text();
        EXPECT_EQ(pixels, std::vector<uint8_t>(16 * 16 * 4, 0x11));
    }
}

TEST_F(MetalReadbackTest, TheRectangleIsMeasuredFromTheBottomUnlessTheProjectionIsInverted)
{
    FillRowsFromTheTop();
    struct Case
    {
        bool inverted;
        // Texture rows (from the top) that image rows 0 and 1 receive.
        int row0, row1;
    };
    const Case cases[] = {
        {false, kHeight - 2, kHeight - 3}, // rows 1 and 2 from the bottom, the bottom one first
        {true, 2, 1},                      // rows 1 and 2 from the top, image row 0 the lower
    };
    for (const Case& c : cases)
    {
        m_Device->SetInvertProjectionMatrix(c.inverted);
        std::vector<uint8_t> pixels(3 * 2 * 4, 0xEE);
        ImageReference image(3, 2, 3 * 4, kTexFormatRGBA32, pixels.data());
        ASSERT_TRUE(m_Device->ReadbackImage(2, 1, 5, 3, image)) << c.inverted;
        EXPECT_EQ(pixels[0], 10 * c.row0) << c.inverted;
        EXPECT_EQ(pixels[3 * 4 - 1], 10 * c.row0) << c.inverted;
        EXPECT_EQ(pixels[3 * 4], 10 * c.row1) << c.inverted;
    }
}

TEST_F(MetalReadbackTest, ReadPixelsWritesAtTheDestinationOffsetOnly)
{
    FillRowsFromTheTop();
    // The destination is an RGBA image reaching just to the far corner of the rectangle placed at
    // (1, 2): 3 x 3 pixels here.
    std::vector<uint8_t> destination(3 * 3 * 4, 0xEE);
    ASSERT_TRUE(m_Device->ReadPixels(destination.data(), 0, 0, 2, 1, 1, 2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const uint8_t want = (y == 2 && x >= 1) ? uint8_t(10 * (kHeight - 1)) : uint8_t(0xEE);
            EXPECT_EQ(destination[(y * 3 + x) * 4], want) << x << " " << y;
        }
}
} // namespace
