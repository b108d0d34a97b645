// The Metal device's final blit: the letterbox rectangle, the pass it encodes (a clear to opaque
// black only when letterboxing; the layer runs load-action clears), sources it cannot draw, and
// one pipeline per destination pixel format.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLStates.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Checks FitFinalBlitRect on its own, without a device: the source is scaled until one side fills
// the destination, and the leftover on the other side is split evenly.
TEST(FinalBlitRectMetal, TheSourceKeepsItsAspectCentredInTheDestination)
{
    struct Case
    {
        int sourceWidth, sourceHeight, destinationWidth, destinationHeight;
        int x, y, width, height;
    };
    // In the first row 1280x720 goes into 1024x1024: the width fills, the height becomes 720 x
    // 1024 / 1280 = 576, and (1024 - 576) / 2 = 224 is the top margin. The second row is the same
    // case turned on its side. A source with a zero side gives an empty rectangle at the origin.
    const Case cases[] = {
        {1280, 720, 1024, 1024, 0, 224, 1024, 576},
        {720, 1280, 1024, 1024, 224, 0, 576, 1024},
        {1280, 720, 1280, 720, 0, 0, 1280, 720},
        {100, 30, 64, 64, 0, 22, 64, 19}, // 30 x 64 / 100 = 19.2 gives 19; the leftover 45 halves to 22
        {0, 720, 1024, 1024, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const FinalBlitRect r = FitFinalBlitRect(c.sourceWidth, c.sourceHeight, c.destinationWidth, c.destinationHeight);
        EXPECT_EQ(r.x, c.x) << c.sourceWidth << "x" << c.sourceHeight;
        EXPECT_EQ(r.y, c.y) << c.sourceWidth << "x" << c.sourceHeight;
        EXPECT_EQ(r.width, c.width) << c.sourceWidth << "x" << c.sourceHeight;
        EXPECT_EQ(r.height, c.height) << c.sourceWidth << "x" << c.sourceHeight;
    }
}

class MetalFinalBlitTest : public MetalDeviceTest
{
protected:
    // Makes a texture with every byte set to fill. The upload assumes 4 bytes per texel, so pass
    // only formats of that size. The reference is kept in m_Textures and released by TearDown, so
    // callers must not release it themselves.
    MTLTexture* MakeTexture(MTLPixelFormat format, int width, int height, uint8_t fill)
    {
        MTLTextureDescriptor* descriptor =
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, uint64_t(width), uint64_t(height), false);
        descriptor->usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;
        MTLTexture* texture = m_Shell.device->newTextureWithDescriptor(descriptor);
        std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4, fill);
        texture->replaceRegion(MTLRegionMake2D(0, 0, uint64_t(width), uint64_t(height)), 0, bytes.data(),
                               uint64_t(width) * 4);
        m_Textures.push_back(texture);
        return texture;
    }
    void TearDown() override
    {
        // Done before the base class deletes the graphics device; the MTLDevice that made the
        // textures belongs to the shell and outlives both steps.
        for (MTLTexture* texture : m_Textures)
            texture->release();
        MetalDeviceTest::TearDown();
    }
    // Reduces the journal to the opening of render passes and the calls made on render encoders,
    // each as its selector followed by its arguments, if it has some. It sees only what was
    // recorded while the journal was enabled.
    std::vector<std::string> RenderCalls() const
    {
        std::vector<std::string> calls;
        for (const MTLCall& call : m_Shell.device->journal())
            if (call.receiver == "MTLRenderCommandEncoder" || call.selector == "renderCommandEncoderWithDescriptor:")
                calls.push_back(call.selector + (call.arguments.empty() ? "" : " " + call.arguments));
        return calls;
    }
    // The frame's commands run on the layer.
    void RunCommands()
    {
        m_Device->FlushCommands();
        m_Shell.device->waitUntilIdle();
    }

    std::vector<MTLTexture*> m_Textures;
};

// A 160x90 source in a 64x64 destination is 90 x 64 / 160 = 36 high and starts at (64 - 36) / 2 =
// 14, which gives the viewport expected below.
TEST_F(MetalFinalBlitTest, ALetterboxedBlitClearsToOpaqueBlackAndDrawsInItsRectangle)
{
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    MTLTexture* source = MakeTexture(MTLPixelFormatRGBA8Unorm, 160, 90, 0x80);
    MTLTexture* destination = MakeTexture(MTLPixelFormatRGBA8Unorm, 64, 64, 0x55);
    FinalBlitMetal& blit = m_Device->GetFinalBlit();
    ASSERT_TRUE(blit.Prepare(*m_Device, destination));
    // Enabled after Prepare, so that the journal holds the calls of the blit alone.
    m_Shell.device->setJournalEnabled(true);
    blit.Blit(*m_Device, source, 0, 0, 0, 0, true);
    const std::vector<std::string> calls = RenderCalls();
    std::string all;
    for (const std::string& call : calls)
        all += call + "\n";
    EXPECT_NE(all.find("setViewport: 0 14 64 36 0 1"), std::string::npos) << all;
    EXPECT_NE(all.find("drawIndexedPrimitives"), std::string::npos) << all;
    RunCommands();
    uint8_t texel[4] = {};
    // Row 60 lies in the lower bar, since the picture ends at 14 + 36 = 50. The texel was filled
    // with 0x55, so a zero here can only come from the clear.
    ASSERT_TRUE(destination->getBytes(texel, 4, MTLRegionMake2D(5, 60, 1, 1), 0));
    EXPECT_EQ(texel[0], 0);
    EXPECT_EQ(texel[3], 255) << "cleared to opaque black";
    m_Device->PresentFrame();
}

// 32x18 and 64x36 have the same aspect, so the picture fills the destination: no bars, no viewport
// call and no clear.
TEST_F(MetalFinalBlitTest, AWholeDestinationIsNotClearedAndA3DSourceDrawsNothing)
{
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    MTLTexture* source = MakeTexture(MTLPixelFormatRGBA8Unorm, 32, 18, 0x80);
    MTLTexture* destination = MakeTexture(MTLPixelFormatRGBA8Unorm, 64, 36, 0x55);
    FinalBlitMetal& blit = m_Device->GetFinalBlit();
    ASSERT_TRUE(blit.Prepare(*m_Device, destination));
    m_Shell.device->setJournalEnabled(true);
    blit.Blit(*m_Device, source, 0, 0, 0, 0, true);
    std::vector<std::string> calls = RenderCalls();
    // Without this the loop below would pass on an empty journal.
    ASSERT_FALSE(calls.empty());
    for (const std::string& call : calls)
        EXPECT_EQ(call.find("setViewport"), std::string::npos) << call;
    RunCommands();
    uint8_t texel[4] = {};
    ASSERT_TRUE(destination->getBytes(texel, 4, MTLRegionMake2D(3, 3, 1, 1), 0));
    EXPECT_EQ(texel[0], 0x80) << "the source drawn over the whole destination (load action don't care: no clear)";

    MTLTextureDescriptor* volume = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false);
    volume->textureType = MTLTextureType3D;
    volume->depth = 4;
    MTLTexture* volumeTexture = m_Shell.device->newTextureWithDescriptor(volume);
    m_Textures.push_back(volumeTexture);
    // Drops the calls of the first blit, so that an empty result means the 3D source did not even
    // open a render pass.
    m_Shell.device->clearJournal();
    blit.Blit(*m_Device, volumeTexture, 0, 0, 0, 0, false);
    EXPECT_TRUE(RenderCalls().empty());
    m_Device->PresentFrame();
}

// The first two destinations differ in size but not in format, so the pipeline must depend on the
// format alone. Prepare is called here outside a frame.
TEST_F(MetalFinalBlitTest, DestinationsOfOneFormatShareOnePipeline)
{
    MTLTexture* first = MakeTexture(MTLPixelFormatBGRA8Unorm, 8, 8, 0);
    MTLTexture* second = MakeTexture(MTLPixelFormatBGRA8Unorm, 16, 4, 0);
    MTLTexture* other = MakeTexture(MTLPixelFormatRGBA8Unorm, 8, 8, 0);
    FinalBlitMetal& blit = m_Device->GetFinalBlit();
    // Spans all the Prepare calls; the last check demands that none of them logged anything.
    LogCapture capture;
    ASSERT_TRUE(blit.Prepare(*m_Device, first));
    MTLRenderPipelineState* pipeline = blit.GetPipeline();
    ASSERT_NE(pipeline, nullptr);
    // Held here, so that a new pipeline can never be made at the address of a freed first one.
    pipeline->retain();
    ASSERT_TRUE(blit.Prepare(*m_Device, second));
    EXPECT_EQ(blit.GetPipeline(), pipeline);
    ASSERT_TRUE(blit.Prepare(*m_Device, other));
    EXPECT_NE(blit.GetPipeline(), nullptr);
    EXPECT_NE(blit.GetPipeline(), pipeline) << "another pixel format builds a new pipeline";
    pipeline->release();
    EXPECT_EQ(capture.Text(), "");
}
} // namespace
