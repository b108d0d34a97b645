// A display that renders off-screen on the Metal device: multisampled or with a rendering size of
// its own, the back buffer draws into the display's target (and depth) and reaches the drawable
// through the final blit at present, scaled where the sizes differ; a single-sampled display of
// the drawable's size still renders straight into the drawable.
#include <gtest/gtest.h>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Platform/Metal/MTLStates.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestPrograms.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class MetalOffscreenDisplayTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Programs.emplace();
        m_Shell.device->setDrawLogEnabled(true);
    }
    void TearDown() override
    {
        m_Shell.device->setDrawLogEnabled(false);
        MTLRelease(m_Drawable);
        m_Programs.reset();
        MetalDeviceTest::TearDown();
    }

    // Two quads over each other, the second nearer, with depth test and writes (as a scene draws).
    void DrawDepthTestedOverlap()
    {
        m_Programs->SetOn(*m_Device);
        GfxDepthState lessEqual;
        lessEqual.depthWrite = 1;
        lessEqual.depthFunc = 4;
        m_Device->SetDepthState(m_Device->CreateDepthState(lessEqual));
        m_Device->DrawNullGeometry(kPrimitiveTriangles, 6, 1);
        m_Device->DrawNullGeometry(kPrimitiveTriangles, 6, 1);
    }

    // One frame: the back buffer cleared to the colour, the overlap drawn when asked, presented.
    // Answers the back buffer's pass as begun (the caller releases it); the frame's drawable
    // texture is kept in m_Drawable (the shell lets the drawable go at the frame's end).
    MTLRenderPassDescriptor* ClearedFrame(const ColorRGBAf& clear, bool draw)
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        m_Device->Clear(7, &clear, 1.0f, 0);
        MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
        MTLRenderPassDescriptor* pass = encoder != nullptr ? encoder->passDescriptor().copy() : nullptr;
        if (draw)
            DrawDepthTestedOverlap();
        KeepDrawable();
        m_Device->EndFrame();
        m_Device->PresentFrame();
        m_Shell.device->waitUntilIdle();
        return pass;
    }
    void KeepDrawable()
    {
        MTLRelease(m_Drawable);
        m_Drawable = GetMetalShellServices().acquireMainDrawableTexture();
        if (m_Drawable != nullptr)
            m_Drawable->retain();
    }

    // The BGRA texels of a single-sampled texture, copied out on the GPU (the drawable's storage
    // is private).
    std::vector<uint8_t> Texels(MTLTexture* texture)
    {
        NSAutoreleasePool pool;
        const uint64_t width = texture->width(), height = texture->height();
        std::vector<uint8_t> texels(width * height * 4);
        MTLBuffer* buffer = m_Shell.device->newBufferWithLength(texels.size(), 0);
        MTLCommandBuffer* commands = m_Shell.queues[0]->commandBuffer();
        MTLBlitCommandEncoder* blit = commands->blitCommandEncoder();
        blit->copyFromTexture(texture, 0, 0, MTLOrigin{0, 0, 0}, MTLSize{width, height, 1}, buffer, 0, width * 4,
                              width * height * 4);
        blit->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        std::memcpy(texels.data(), buffer->contents(), texels.size());
        buffer->release();
        return texels;
    }

    // The draws of the log that went into the texture.
    std::vector<MTLDrawRecord> DrawsInto(const MTLTexture* texture) const
    {
        std::vector<MTLDrawRecord> draws;
        for (const MTLDrawRecord& record : m_Shell.device->drawLog())
            if (record.colorTexture == texture)
                draws.push_back(record);
        return draws;
    }

    // Made once the device exists, gone before it is.
    std::optional<MetalTestPrograms> m_Programs;
    MTLTexture* m_Drawable = nullptr;
};

TEST_F(MetalOffscreenDisplayTest, FourSamplesDrawDepthTestedThenResolveAndBlitOncePerFrame)
{
    m_Shell.GiveDisplayTarget(64, 32, 4);
    m_Shell.GiveDisplayDepth(64, 32, 4);
    MTLTexture* multisampled = m_Shell.color.mainTexture;
    MTLTexture* target = m_Shell.Target();
    ASSERT_EQ(multisampled->sampleCount(), 4u);
    LogCapture log;
    const ColorRGBAf colors[2] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1)};
    for (int frame = 0; frame < 2; ++frame)
    {
        m_Shell.device->clearDrawLog();
        MTLRenderPassDescriptor* pass = ClearedFrame(colors[frame], true);
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(pass->colorAttachments[0].texture(), multisampled) << "the frame renders into the multisampled target";
        EXPECT_EQ(pass->colorAttachments[0].resolveTexture(), target);
        ASSERT_EQ(pass->depthAttachment.texture(), m_Shell.depth.mainTexture) << "with the display's depth";
        EXPECT_EQ(pass->depthAttachment.texture()->sampleCount(), 4u);
        pass->release();

        // Both quads in the one pass on the multisampled target, depth-tested with writes: the
        // nearer one wins (reversed depth: greater or equal).
        const std::vector<MTLDrawRecord> scene = DrawsInto(multisampled);
        ASSERT_EQ(scene.size(), 2u);
        EXPECT_EQ(scene[0].pass, scene[1].pass);
        for (const MTLDrawRecord& draw : scene)
        {
            ASSERT_NE(draw.depthStencil, nullptr);
            EXPECT_EQ(draw.depthStencil->descriptor().depthCompareFunction, MTLCompareFunctionGreaterEqual);
            EXPECT_TRUE(draw.depthStencil->descriptor().depthWriteEnabled);
        }
        // One final blit of the resolved target onto the drawable, and nothing else drawn.
        const std::vector<MTLDrawRecord> all = m_Shell.device->drawLog();
        ASSERT_EQ(all.size(), 3u);
        const MTLDrawRecord& blit = all.back();
        ASSERT_NE(m_Drawable, nullptr);
        EXPECT_EQ(blit.colorTexture, m_Drawable);
        EXPECT_EQ(blit.fragmentTextures[0], target);
        EXPECT_GT(blit.pass, scene[0].pass);

        // The clear reached the drawable through the resolve and the blit.
        for (MTLTexture* texture : {target, m_Drawable})
        {
            const std::vector<uint8_t> texels = Texels(texture);
            EXPECT_EQ(texels[0], frame == 0 ? 0 : 255) << "blue";
            EXPECT_EQ(texels[2], frame == 0 ? 255 : 0) << "red";
            EXPECT_EQ(texels[texels.size() - 2], frame == 0 ? 255 : 0) << "red in the last texel";
        }
        EXPECT_EQ(m_Shell.layer->presentedCount(), uint64_t(frame + 1));
    }
    EXPECT_EQ(log.Text().find("does not match its drawable"), std::string::npos) << log.Text();
}

TEST_F(MetalOffscreenDisplayTest, HalfTheDrawablesSizeIsBlitScaledOntoIt)
{
    m_Shell.GiveDisplayTarget(32, 16, 1);
    m_Shell.GiveDisplayDepth(32, 16, 1);
    MTLTexture* target = m_Shell.Target();
    // The frame before: quadrants of four colours in the 32 x 16 target, which the frame loads.
    const uint8_t quadrant[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> pattern(32 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            std::memcpy(&pattern[size_t(y * 32 + x) * 4], quadrant[(y >= 8 ? 2 : 0) + (x >= 16 ? 1 : 0)], 4);
    target->replaceRegion(MTLRegionMake2D(0, 0, 32, 16), 0, pattern.data(), 32 * 4);
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Device->GetBackBufferColorSurface();
        setup.depth = m_Device->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        setup.cubeFace = -1;
        setup.colorLoadAction[0] = kLoadActionLoad; // the same targets as the frame's, loading
        m_Device->SetRenderTargets(setup);
        MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
        ASSERT_NE(encoder, nullptr);
        EXPECT_EQ(encoder->passDescriptor().colorAttachments[0].texture(), target);
        EXPECT_EQ(encoder->passDescriptor().colorAttachments[0].loadAction, MTLLoadActionLoad);
        EXPECT_EQ(encoder->passDescriptor().depthAttachment.texture(), m_Shell.depth.mainTexture);
        int width = 0, height = 0;
        m_Device->TargetSize(width, height);
        EXPECT_EQ(width, 32) << "the frame renders at the display's own size";
        EXPECT_EQ(height, 16);
        KeepDrawable();
        m_Device->EndFrame();
        m_Device->PresentFrame();
    }
    m_Shell.device->waitUntilIdle();
    const std::vector<MTLDrawRecord> all = m_Shell.device->drawLog();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].fragmentTextures[0], target);
    ASSERT_NE(m_Drawable, nullptr);
    EXPECT_EQ(all[0].colorTexture, m_Drawable);
    ASSERT_EQ(m_Drawable->width(), 64u);
    ASSERT_EQ(m_Drawable->height(), 32u);
    const std::vector<uint8_t> texels = Texels(m_Drawable);
    // Each quadrant fills a 32 x 16 block of the drawable; its inner pixels are the colour alone.
    for (int q = 0; q < 4; ++q)
    {
        const int left = (q & 1) != 0 ? 32 : 0, top = (q & 2) != 0 ? 16 : 0;
        for (int y = top + 1; y < top + 15; ++y)
            for (int x = left + 1; x < left + 31; ++x)
            {
                const uint8_t* texel = &texels[size_t(y * 64 + x) * 4];
                ASSERT_EQ(std::memcmp(texel, quadrant[q], 4), 0) << "quadrant " << q << " at " << x << ", " << y;
            }
    }
    // Across the middle column the samples are filtered: pixel 31 lies a quarter of the way from
    // source texel 15 to 16 (red to green).
    const uint8_t* edge = &texels[size_t(4 * 64 + 31) * 4];
    EXPECT_NEAR(edge[0], 191, 1) << "mostly red";
    EXPECT_NEAR(edge[1], 64, 1) << "some green";
}

TEST_F(MetalOffscreenDisplayTest, ANewTargetAfterAResizeIsTheNextFramesBackBuffer)
{
    m_Shell.GiveDisplayTarget(32, 16, 4);
    m_Shell.GiveDisplayDepth(32, 16, 4);
    MTLTexture* first = m_Shell.color.mainTexture;
    first->retain();
    MTLRenderPassDescriptor* pass = ClearedFrame(ColorRGBAf(0, 0, 0, 1), false);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->colorAttachments[0].texture(), first);
    pass->release();
    const uint32_t heldBefore = first->retainCount();

    // The shell re-makes its target and depth for a new rendering size and sample count.
    m_Shell.GiveDisplayTarget(48, 24, 2);
    m_Shell.GiveDisplayDepth(48, 24, 2);
    m_Shell.device->clearDrawLog();
    pass = ClearedFrame(ColorRGBAf(0, 0, 0, 1), false);
    ASSERT_NE(pass, nullptr);
    MTLTexture* color = pass->colorAttachments[0].texture();
    EXPECT_EQ(color, m_Shell.color.mainTexture);
    EXPECT_EQ(color->width(), 48u);
    EXPECT_EQ(color->sampleCount(), 2u);
    EXPECT_EQ(pass->colorAttachments[0].resolveTexture(), m_Shell.Target());
    EXPECT_EQ(pass->depthAttachment.texture(), m_Shell.depth.mainTexture);
    EXPECT_EQ(m_Device->GetBackBufferColorSurface()->width, 48);
    pass->release();
    const std::vector<MTLDrawRecord> all = m_Shell.device->drawLog();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].fragmentTextures[0], m_Shell.Target()) << "the new target is blitted";
    EXPECT_LT(first->retainCount(), heldBefore) << "the device lets the old target go";
    first->release();
}

TEST_F(MetalOffscreenDisplayTest, OneSampleAtTheDrawablesSizeRendersStraightIntoTheDrawable)
{
    m_Shell.GiveDisplayDepth(64, 32, 1);
    m_Shell.device->setJournalEnabled(true);
    MTLRenderPassDescriptor* pass = ClearedFrame(ColorRGBAf(1, 1, 0, 1), true);
    ASSERT_NE(pass, nullptr);
    const MTLTexture* drawable = pass->colorAttachments[0].texture();
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable, m_Drawable);
    EXPECT_EQ(drawable->sampleCount(), 1u);
    EXPECT_EQ(pass->colorAttachments[0].resolveTexture(), nullptr);
    EXPECT_EQ(pass->depthAttachment.texture(), m_Shell.depth.mainTexture);
    pass->release();
    const std::vector<MTLDrawRecord> all = m_Shell.device->drawLog();
    ASSERT_EQ(all.size(), 2u) << "the scene's draws, no final blit";
    for (const MTLDrawRecord& draw : all)
        EXPECT_EQ(draw.colorTexture, drawable);
    int encoders = 0;
    for (const MTLCall& call : m_Shell.device->journal())
        encoders += call.selector == "renderCommandEncoderWithDescriptor:" ? 1 : 0;
    EXPECT_EQ(encoders, 1) << MTLFormatCalls(m_Shell.device->journal());
    EXPECT_EQ(m_Shell.layer->presentedCount(), 1u);
}
} // namespace
