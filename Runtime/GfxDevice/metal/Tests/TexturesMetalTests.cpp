// The Metal device's textures: mip counts, uploads into the layer's textures, handed-out native
// textures, default texture, samplers and the lazy binding of textures and samplers.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Platform/Metal/MTLStates.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalProgramBinding.h"
#include "Runtime/GfxDevice/metal/TextureCopyEndpoints.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Fixture for the tests below. A test takes IDs from NewId, fills them through the device, and
// then reads either the MTLTexture behind the ID or the journal of Metal calls. Everything taken
// from NewId is deleted in TearDown, whether or not the test ever gave the ID a texture.
class TexturesMetalTest : public MetalDeviceTest
{
protected:
    void TearDown() override
    {
        // The IDs go first because m_Device belongs to the base fixture, whose TearDown runs last.
        // Some IDs have no texture by now, such as the source of a replacement or a dropped
        // upload.
        for (TextureID id : m_Ids)
            m_Device->DeleteTexture(id);
        MetalDeviceTest::TearDown();
    }
    // Allocates only the ID and notes it for TearDown. TextureOf stays null until an upload or a
    // registration makes an entry.
    TextureID NewId()
    {
        m_Ids.push_back(m_Device->AllocTextureID());
        return m_Ids.back();
    }
    // Returns null both for an ID without an entry and for an entry without a texture, so tests
    // assert the result before they use it. The pointer is borrowed, and a later upload to the ID
    // can replace the texture behind it.
    MTLTexture* TextureOf(TextureID id)
    {
        TextureEntryMetal* entry = GetTextureEntryMetal(id);
        return entry != nullptr ? entry->texture : nullptr;
    }
    // Bytes 0, 1, 2, ... of the given length.
    static std::vector<uint8_t> Pattern(size_t length, uint8_t seed = 0)
    {
        std::vector<uint8_t> bytes(length);
        // Byte i is i * 7 + seed, cut to 8 bits: seed 0 gives 0, 7, 14 and so on, and i = 37 gives
        // 259, stored as 3. As 7 is odd, a value returns only after 256 bytes, so shifted data
        // shows up. Two seeds below 256 differ at every position.
        for (size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + seed);
        return bytes;
    }
    // A render encoder over a 4 x 4 target, on a buffer of the shell's queue.
    MTLRenderCommandEncoder* OpenTexturesTestEncoder()
    {
        MTLTextureDescriptor* descriptor =
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false);
        // A Metal texture can be a colour attachment only if its usage includes RenderTarget.
        descriptor->usage = MTLTextureUsageRenderTarget;
        MTLTexture* target = m_Shell.device->newTextureWithDescriptor(descriptor);
        MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
        pass->colorAttachments[0].setTexture(target);
        // The new... call handed over a reference of our own. The pass descriptor keeps another,
        // so the target outlives this release.
        target->release();
        // commandBuffer returns an autoreleased object, and m_Buffer keeps only the bare pointer.
        // The calling test therefore needs a pool that stays open until CloseTexturesTestEncoder.
        m_Buffer = m_Shell.queues[0]->commandBuffer();
        return m_Buffer->renderCommandEncoderWithDescriptor(pass);
    }
    // Ends the encoder before the commit, because Metal does not accept a command buffer whose
    // encoder is still open. It then waits, so no work on the buffer outlives the test.
    void CloseTexturesTestEncoder(MTLRenderCommandEncoder* encoder)
    {
        encoder->endEncoding();
        m_Buffer->commit();
        m_Buffer->waitUntilCompleted();
    }

    // Every ID handed out by NewId, in order of allocation.
    std::vector<TextureID> m_Ids;
    // Not owned. Set by OpenTexturesTestEncoder and used by CloseTexturesTestEncoder, so the two
    // must be called in that order.
    MTLCommandBuffer* m_Buffer = nullptr;
};

// Checks the clamp first as a plain function and then through a real upload, so that both the
// arithmetic and its use by the device are covered.
TEST_F(TexturesMetalTest, MipCountsStopAtTheFormatsMinimumSize)
{
    struct Case
    {
        int dimension;
        GraphicsFormat format;
        int size;
        int requested;
        // For a size of 64 the full chain has 7 levels. ETC2 stops at 4 (64, 32, 16, 8, 4: five
        // levels), PVRTC at 8 (four levels), and PVRTC with dimension 4 at 16 (three levels),
        // while ASTC keeps all seven. The last row expects 1 for a request of 2, so the result is
        // not simply the smaller of the request and 5.
        int expected;
    } cases[] = {
        {2, kFormatRGBA8_UNorm, 1, 10, 1},
        {2, kFormatRGB_ETC2_UNorm, 64, 7, 5},
        {2, kFormatRGBA_ASTC4X4_UNorm, 64, 7, 7},
        {2, kFormatRGB_PVRTC_4BPP_UNorm, 64, 7, 4},
        {4, kFormatRGB_PVRTC_4BPP_UNorm, 64, 7, 3},
        {2, kFormatRGB_ETC2_UNorm, 64, 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampMipCountMetal(c.dimension, c.format, c.size, c.size, 1, c.requested), c.expected)
            << "format " << c.format << " dimension " << c.dimension << " asking " << c.requested;

    // Through the device: the ETC2 texture's smallest level is 4 x 4.
    ASSERT_TRUE(GetGraphicsCaps().IsFormatSupported(kFormatRGB_ETC2_UNorm, kUsageSample, 0));
    const TextureID id = NewId();
    const std::vector<uint8_t> blocks(2736); // 64x64 .. 4x4 at 8 bytes a block
    m_Device->UploadTexture2D(id, 2, blocks.data(), static_cast<int>(blocks.size()), 64, 64, kFormatRGB_ETC2_UNorm, 7,
                              0);
    ASSERT_NE(TextureOf(id), nullptr);
    // Seven levels were asked for and five remain, as in the second row of the table. Level 4 is
    // 64 >> 4 = 4 texels wide.
    EXPECT_EQ(TextureOf(id)->mipmapLevelCount(), 5u);
    EXPECT_EQ(TextureOf(id)->levelWidth(4), 4u);
}

TEST_F(TexturesMetalTest, UploadedLevelsLandByteForByte)
{
    // 8 x 4 RGBA8 with 3 levels: 128 + 32 + 8 bytes.
    const TextureID id = NewId();
    const std::vector<uint8_t> data = Pattern(168);
    m_Device->UploadTexture2D(id, 2, data.data(), static_cast<int>(data.size()), 8, 4, kFormatRGBA8_UNorm, 3, 0);
    MTLTexture* texture = TextureOf(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mipmapLevelCount(), 3u);
    // Levels lie one after the other without padding: level 1 starts after 8 * 4 * 4 = 128 bytes,
    // level 2 after another 4 * 2 * 4 = 32.
    const size_t offsets[3] = {0, 128, 160};
    const uint64_t widths[3] = {8, 4, 2};
    const uint64_t heights[3] = {4, 2, 1};
    for (int level = 0; level < 3; ++level)
    {
        std::vector<uint8_t> back(widths[level] * heights[level] * 4);
        // The rows are read back tightly packed, 32, 16 and 8 bytes long, so the result can be
        // compared with the source in one go.
        ASSERT_TRUE(texture->getBytes(back.data(), widths[level] * 4, MTLRegionMake2D(0, 0, widths[level], heights[level]),
                                      static_cast<uint64_t>(level)));
        EXPECT_EQ(0, memcmp(back.data(), data.data() + offsets[level], back.size())) << "level " << level;
    }

    // A cube: each face from its own stride.
    const TextureID cube = NewId();
    // Six faces of 2 x 2 RGBA8, 16 bytes each, which is also the stride passed to the upload.
    const std::vector<uint8_t> faces = Pattern(6 * 16, 3);
    m_Device->UploadTextureCube(cube, faces.data(), static_cast<int>(faces.size()), 16, 2, kFormatRGBA8_UNorm, 1, 0);
    ASSERT_NE(TextureOf(cube), nullptr);
    EXPECT_EQ(TextureOf(cube)->textureType(), MTLTextureTypeCube);
    uint8_t face[16];
    // Reads slice 5, whose data starts at byte 80. The last face is the telling one, since an
    // error in the stride grows with each face.
    ASSERT_TRUE(TextureOf(cube)->getBytes(face, 8, 0, MTLRegionMake2D(0, 0, 2, 2), 0, 5));
    EXPECT_EQ(0, memcmp(face, faces.data() + 5 * 16, 16));
}

TEST_F(TexturesMetalTest, ThreeChannelDataIsPaddedAndShortDataRefused)
{
    const TextureID id = NewId();
    // Two texels of three bytes with no padding at the end of the row, so the row is 6 bytes in
    // the source and 8 in the texture.
    const uint8_t rgb[2 * 1 * 3] = {10, 20, 30, 40, 50, 60};
    m_Device->UploadTexture2D(id, 2, rgb, sizeof(rgb), 2, 1, kFormatRGB8_UNorm, 1, 0);
    ASSERT_NE(TextureOf(id), nullptr);
    uint8_t back[8] = {};
    ASSERT_TRUE(TextureOf(id)->getBytes(back, 8, MTLRegionMake2D(0, 0, 2, 1), 0));
    // The added fourth channel is 255, that is, opaque alpha, and the colour bytes keep their
    // order.
    const uint8_t expected[8] = {10, 20, 30, 255, 40, 50, 60, 255};
    EXPECT_EQ(0, memcmp(back, expected, 8));

    // Data for one level of the three asked: the first lands, the rest are refused with an error.
    const TextureID shortId = NewId();
    const std::vector<uint8_t> level0 = Pattern(64);
    // The capture has to exist before the upload, or the error would be logged unseen.
    LogCapture capture;
    // Three levels of 4 x 4 RGBA8 need 64 + 16 + 4 = 84 bytes and only 64 are given. The texture
    // must still be made, with level 0 intact.
    m_Device->UploadTexture2D(shortId, 2, level0.data(), static_cast<int>(level0.size()), 4, 4, kFormatRGBA8_UNorm, 3,
                              0);
    EXPECT_TRUE(capture.Contains("ends before level 1")) << capture.Text();
    ASSERT_NE(TextureOf(shortId), nullptr);
    uint8_t first[64];
    ASSERT_TRUE(TextureOf(shortId)->getBytes(first, 16, MTLRegionMake2D(0, 0, 4, 4), 0));
    EXPECT_EQ(0, memcmp(first, level0.data(), 64));
}

// Metal wants a row length of 0 for PVRTC, whose blocks are not stored in rows. The texture's
// content would not show which value was passed, so the test looks at the journal of calls.
TEST_F(TexturesMetalTest, PVRTCUploadsPassZeroBytesPerRow)
{
    if (!GetGraphicsCaps().IsFormatSupported(kFormatRGB_PVRTC_4BPP_UNorm, kUsageSample, 0))
        GTEST_SKIP() << "the profile cannot sample PVRTC";
    m_Shell.device->setJournalEnabled(true);
    const TextureID id = NewId();
    // Four bits a texel, so 8 x 8 texels take 32 bytes.
    const std::vector<uint8_t> data = Pattern(8 * 8 / 2);
    m_Device->UploadTexture2D(id, 2, data.data(), static_cast<int>(data.size()), 8, 8, kFormatRGB_PVRTC_4BPP_UNorm, 1,
                              0);
    bool found = false;
    // rfind with position 0 tests for a prefix, so this picks any selector that begins with
    // replaceRegion:. The last two arguments are the bytes per row and the bytes per image, hence
    // the check of the final four characters.
    for (const MTLCall& call : m_Shell.device->journal())
        if (call.receiver == "MTLTexture" && call.selector.rfind("replaceRegion:", 0) == 0)
        {
            found = true;
            EXPECT_EQ(call.arguments.substr(call.arguments.size() - 4), " 0 0") << call.arguments;
        }
    m_Shell.device->setJournalEnabled(false);
    // Without this the test would also pass if no replaceRegion call had been recorded, as the
    // loop would then check nothing.
    EXPECT_TRUE(found);
    ASSERT_NE(TextureOf(id), nullptr);
    std::vector<uint8_t> back(data.size());
    ASSERT_TRUE(TextureOf(id)->getBytes(back.data(), 0, 0, MTLRegionMake2D(0, 0, 8, 8), 0, 0));
    EXPECT_EQ(back, data);
}

// Runs only where DXT5 cannot be sampled, since the device has to decode the data itself there. An
// upload that fails to decode must log the format and still leave a texture with defined content.
TEST_F(TexturesMetalTest, UndecodableDataIsRefusedNamingItsFormat)
{
    if (GetGraphicsCaps().IsFormatSupported(kFormatRGBA_DXT5_UNorm, kUsageSample, 0))
        GTEST_SKIP() << "the profile samples DXT5";
    const TextureID id = NewId();
    // 16 bytes are exactly one 4 x 4 DXT5 block, so the length is right and cannot be the reason
    // for the refusal.
    const std::vector<uint8_t> blocks = Pattern(16, 99);
    LogCapture capture;
    m_Device->UploadTexture2D(id, 2, blocks.data(), static_cast<int>(blocks.size()), 4, 4, kFormatRGBA_DXT5_UNorm, 1, 0);
    EXPECT_TRUE(capture.Contains("cannot be decoded")) << capture.Text();
    EXPECT_TRUE(capture.Contains(GetFormatString(kFormatRGBA_DXT5_UNorm).c_str())) << capture.Text();
    // The texture exists (decompressed to RGBA8) and holds nothing but zeros: no stray memory.
    ASSERT_NE(TextureOf(id), nullptr);
    uint8_t back[64];
    ASSERT_TRUE(TextureOf(id)->getBytes(back, 16, MTLRegionMake2D(0, 0, 4, 4), 0));
    for (uint8_t b : back)
        ASSERT_EQ(b, 0);
}

// Follows one handed-out pointer through two kinds of upload. With the same size and format the
// old texture still receives the new content by a copy. With another size it is left behind, and
// the ID moves on to a new texture.
TEST_F(TexturesMetalTest, HandedOutTexturesFollowRecreationsOfTheSameShapeOnly)
{
    const TextureID id = NewId();
    const std::vector<uint8_t> first = Pattern(64, 1);
    m_Device->UploadTexture2D(id, 2, first.data(), 64, 4, 4, kFormatRGBA8_UNorm, 1, 0);
    MTLTexture* handed = static_cast<MTLTexture*>(m_Device->GetNativeTexturePointer(id));
    ASSERT_NE(handed, nullptr);
    // Asking again without an upload in between gives the same pointer.
    EXPECT_EQ(m_Device->GetNativeTexturePointer(id), handed);
    // A plug-in keeps its own reference to what it was handed.
    handed->retain();

    // Same shape: a new texture, copied into the handed-out one when the next render encoder ends.
    const std::vector<uint8_t> second = Pattern(64, 2);
    m_Device->UploadTexture2D(id, 2, second.data(), 64, 4, 4, kFormatRGBA8_UNorm, 1, 0);
    EXPECT_NE(TextureOf(id), handed);
    // The upload only queues the copy. The handed-out texture has to wait until an encoder has
    // ended.
    EXPECT_EQ(m_Device->GetTextures().GetPendingCopyCount(), 1u);
    {
        NSAutoreleasePool pool;
        MetalCommandContext& context = m_Device->GetCommandContext();
        MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
        pass->colorAttachments[0].setTexture(TextureOf(id));
        // Load keeps the texels just uploaded. A clear here would wipe the new texture before it
        // is copied into the handed-out one.
        pass->colorAttachments[0].loadAction = MTLLoadActionLoad;
        ASSERT_NE(context.BeginRenderEncoder(pass), nullptr);
        context.EndRenderEncoding();
        // The bytes are read right after this block, so the copy has to be complete once the
        // commit returns.
        context.Commit(2);
    }
    EXPECT_EQ(m_Device->GetTextures().GetPendingCopyCount(), 0u);
    uint8_t back[64];
    ASSERT_TRUE(handed->getBytes(back, 16, MTLRegionMake2D(0, 0, 4, 4), 0));
    EXPECT_EQ(0, memcmp(back, second.data(), 64));

    // Another size: the warning once, and the handed-out texture keeps what it had.
    const std::vector<uint8_t> larger = Pattern(256, 3);
    // Starts only now, so the text holds nothing from the earlier upload of the same shape.
    LogCapture capture;
    m_Device->UploadTexture2D(id, 2, larger.data(), 256, 8, 8, kFormatRGBA8_UNorm, 1, 0);
    // The second upload is there to show that the warning is not repeated.
    m_Device->UploadTexture2D(id, 2, larger.data(), 256, 8, 8, kFormatRGBA8_UNorm, 1, 0);
    const std::string warning = "You are reformatting texture, after you got pointer to it (through "
                                "GetNativeTexturePtr).\nThe texture will be updated by creating new Native Texture, and "
                                "texture returned to you before will never be updated.\n";
    const std::string text = capture.Text();
    ASSERT_NE(text.find(warning), std::string::npos) << text;
    // Searches again from one character past the first match. Finding nothing proves that there is
    // just one warning.
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << "logged once";
    EXPECT_EQ(m_Device->GetTextures().GetPendingCopyCount(), 0u);
    ASSERT_TRUE(handed->getBytes(back, 16, MTLRegionMake2D(0, 0, 4, 4), 0));
    EXPECT_EQ(0, memcmp(back, second.data(), 64));
    // After the change of shape, a new request gives the current texture and no longer the
    // abandoned one.
    EXPECT_EQ(m_Device->GetNativeTexturePointer(id), TextureOf(id)) << "handed out anew";
    // Balances the retain above. Until here the test's own reference kept the old texture
    // readable, whatever the device did with its own.
    handed->release();
}

// Tells two cases apart: ID 0 is refused and leaves the slot empty, while a nonzero ID without an
// entry gets the fallback, so the shader has something to sample.
TEST_F(TexturesMetalTest, IDsWithoutEntryBindTheTransparentDefault)
{
    TexturesMetal& textures = m_Device->GetTextures();
    EXPECT_FALSE(textures.SetTexture(2, 0, 0, -1, 0)) << "ID 0 binds nothing";
    EXPECT_EQ(textures.GetBoundTexture(2, 0), nullptr);

    const GfxTextureParam param = {1, 1, 0, 0x7ABCD};
    // The device takes the stage as kShaderFragment, whereas the queries on TexturesMetal below
    // use 2 for the fragment stage.
    m_Device->SetTextures(kShaderFragment, 1, &param);
    MTLTexture* fallback = textures.GetBoundTexture(2, 1);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->width(), 4u);
    EXPECT_EQ(fallback->height(), 4u);
    EXPECT_EQ(fallback->pixelFormat(), MTLPixelFormatRGBA8Unorm);
    uint8_t texels[64];
    // Filled with 0xFF first, so the zeros found below must come from the texture and not from the
    // buffer.
    memset(texels, 0xFF, sizeof(texels));
    ASSERT_TRUE(fallback->getBytes(texels, 16, MTLRegionMake2D(0, 0, 4, 4), 0));
    for (uint8_t b : texels)
        ASSERT_EQ(b, 0);
    MTLSamplerState* sampler = textures.GetBoundSampler(2, 1);
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->descriptor().minFilter, MTLSamplerMinMagFilterNearest);
    EXPECT_EQ(sampler->descriptor().sAddressMode, MTLSamplerAddressModeClampToEdge);
    EXPECT_EQ(sampler->descriptor().rAddressMode, MTLSamplerAddressModeClampToEdge);
}

// Checks what each key turns into and that equal keys share one sampler object.
TEST_F(TexturesMetalTest, SamplersFollowTheirKeyAndAreMadeOncePerKey)
{
    TexturesMetal& textures = m_Device->GetTextures();
    struct Case
    {
        SamplerKeyMetal key;
        MTLSamplerMinMagFilter minMag;
        MTLSamplerMipFilter mip;
        uint64_t anisotropy;
        MTLSamplerAddressMode u;
        const char* label;
    } cases[] = {
        {{0, 0, 1, 2, 0, 0}, MTLSamplerMinMagFilterNearest, MTLSamplerMipFilterNearest, 1, MTLSamplerAddressModeRepeat,
         "Sampler_flt0_wrap012"},
        {{2, 3, 3, 3, 32, 1}, MTLSamplerMinMagFilterLinear, MTLSamplerMipFilterLinear, 16,
         MTLSamplerAddressModeMirrorRepeat, "Sampler_flt2_wrap333"},
        {{1, 1, 1, 1, 4, 0}, MTLSamplerMinMagFilterLinear, MTLSamplerMipFilterNearest, 4,
         MTLSamplerAddressModeClampToEdge, "Sampler_flt1_wrap111"},
    };
    // The device may already hold samplers, so only the growth is checked. Six requests for three
    // keys must add exactly three, which requires that none of these keys was used before.
    const size_t before = textures.GetSamplerCount();
    for (const Case& c : cases)
    {
        MTLSamplerState* sampler = textures.GetSampler(c.key);
        ASSERT_NE(sampler, nullptr);
        EXPECT_EQ(sampler->descriptor().minFilter, c.minMag) << c.label;
        EXPECT_EQ(sampler->descriptor().mipFilter, c.mip) << c.label;
        EXPECT_EQ(sampler->descriptor().maxAnisotropy, c.anisotropy) << c.label;
        EXPECT_EQ(sampler->descriptor().sAddressMode, c.u) << c.label;
        EXPECT_EQ(sampler->label(), c.label);
        EXPECT_EQ(textures.GetSampler(c.key), sampler) << "one sampler per key";
    }
    EXPECT_EQ(textures.GetSamplerCount(), before + 3);
}

// SetTexture only records a binding and ApplyBindings sends what has changed. The test counts the
// calls that reach the encoder after each step, so the steps build on one another and their order
// matters.
TEST_F(TexturesMetalTest, BindingsAreSentOnceAndContiguousSlotsInOneCall)
{
    NSAutoreleasePool pool;
    const TextureID a = NewId();
    const TextureID b = NewId();
    const std::vector<uint8_t> data = Pattern(64);
    m_Device->UploadTexture2D(a, 2, data.data(), 64, 4, 4, kFormatRGBA8_UNorm, 1, 0);
    m_Device->UploadTexture2D(b, 2, data.data(), 64, 4, 4, kFormatRGBA8_UNorm, 1, 0);
    TexturesMetal& textures = m_Device->GetTextures();
    MTLRenderCommandEncoder* encoder = OpenTexturesTestEncoder();
    ASSERT_NE(encoder, nullptr);

    ASSERT_TRUE(textures.SetTexture(2, 0, 0, -1, a));
    // Texture slot 1 is left out on purpose. The two changes still go out as one range of three
    // slots starting at 0, the (0, 3) checked below. The sampler slots 0 and 1 are adjacent.
    ASSERT_TRUE(textures.SetTexture(2, 2, 1, -1, b));
    textures.ApplyBindings(2, 2, encoder, false);
    EXPECT_EQ(encoder->calls().count("setFragmentTextures:withRange:"), 1u);
    EXPECT_EQ(encoder->calls().count("setFragmentTexture:atIndex:"), 0u);
    const long ranged = encoder->calls().find("setFragmentTextures:withRange:");
    ASSERT_GE(ranged, 0);
    EXPECT_NE(encoder->calls().calls()[ranged].arguments.find("(0, 3)"), std::string::npos);
    const bool nvidia = GetGraphicsCaps().metalCaps.isNVIDIA;
    // With isNVIDIA set, the ranged call for samplers is not used, so the count depends on the
    // device the test runs on.
    EXPECT_EQ(encoder->calls().count("setFragmentSamplerStates:withRange:"), nvidia ? 0u : 1u);

    // The same texture and sampler again: nothing dirty, nothing sent.
    const size_t sent = encoder->calls().calls().size();
    ASSERT_TRUE(textures.SetTexture(2, 0, 0, -1, a));
    textures.ApplyBindings(2, 2, encoder, false);
    EXPECT_EQ(encoder->calls().calls().size(), sent);

    // One changed slot: the single-object call. A whole apply resends both runs.
    ASSERT_TRUE(textures.SetTexture(2, 0, 0, -1, b));
    textures.ApplyBindings(2, 2, encoder, false);
    EXPECT_EQ(encoder->calls().count("setFragmentTexture:atIndex:"), 1u);
    // The last argument forces a full send even though nothing has changed, which raises the
    // ranged count from 1 to 2.
    textures.ApplyBindings(2, 2, encoder, true);
    EXPECT_EQ(encoder->calls().count("setFragmentTextures:withRange:"), 2u);

    // Slots past the tables are refused.
    LogCapture capture;
    // The highest slots are 63 for textures and 31 for samplers. Each call passes -1 for the other
    // kind, so only the slot under test can cause the refusal.
    EXPECT_FALSE(textures.SetTexture(2, 64, -1, -1, a));
    EXPECT_FALSE(textures.SetTexture(2, -1, 32, -1, a));
    EXPECT_TRUE(capture.Contains("texture slot 64")) << capture.Text();
    EXPECT_TRUE(capture.Contains("sampler slot 32")) << capture.Text();
    CloseTexturesTestEncoder(encoder);
}

// Builds by hand the byte stream that goes with a program's parameters, and checks that the
// declared slots end up bound. The second half feeds in a stream that contradicts the parameters.
TEST_F(TexturesMetalTest, ProgramTextureAndBufferParametersAreBound)
{
    NSAutoreleasePool pool;
    const TextureID id = NewId();
    const std::vector<uint8_t> data = Pattern(64);
    m_Device->UploadTexture2D(id, 2, data.data(), 64, 4, 4, kFormatRGBA8_UNorm, 1, 0);
    GfxBufferDesc desc;
    desc.size = 64;
    desc.target = kGfxBufferTargetCompute;
    GfxBuffer* buffer = m_Device->CreateBuffer(desc);
    ASSERT_NE(buffer, nullptr);
    m_Device->UpdateBuffer(buffer, nullptr, 0);
    ASSERT_NE(m_Device->FindMTLBufferByHandle(buffer->GetComputeBufferID()), nullptr);

    GpuProgramParameters params;
    // Texture slot 3 and sampler slot 2 differ on purpose, so that mixing them up would fail the
    // checks below.
    params.AddTextureParam("_TexturesMetalMain", 3, 2, false, 2, nullptr);
    params.AddUAVParam("_TexturesMetalData", 5, nullptr, 5, 0);
    params.MakeReady();
    // The prepared stream: empty global section, one texture, one buffer, no samplers, no bound buffers.
    std::vector<uint8_t> stream;
    // Appends the four bytes of the value in the machine's own order, without padding.
    auto word = [&](uint32_t value) {
        stream.insert(stream.end(), reinterpret_cast<uint8_t*>(&value), reinterpret_cast<uint8_t*>(&value) + 4);
    };
    word(GpuProgramParameters::kSectionEnd);
    // The texture list starts with its count, while the buffer list further down ends with
    // kUAVListEnd. Nothing in the stream names a section, so a word too many or too few shifts
    // everything after it.
    word(1);
    const GfxTextureBinding binding = {3, 2, 0, id};
    stream.insert(stream.end(), reinterpret_cast<const uint8_t*>(&binding),
                  reinterpret_cast<const uint8_t*>(&binding) + sizeof(binding));
    word(0);
    word(buffer->GetComputeBufferID());
    word(GpuProgramParameters::kUAVListEnd);
    word(0);
    word(0);

    GpuProgramDummyMetal vertex;
    GpuProgramDummyMetal fragment;
    // Index 0 is the vertex stage and 1 the fragment stage, and the remaining entries are null.
    // The vertex stage has neither parameters nor values, which the device has to accept.
    const GpuProgram* programs[kShaderTypeCount] = {&vertex, &fragment};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &params};
    const uint8_t* values[kShaderTypeCount] = {nullptr, stream.data()};
    m_Device->SetShadersThreadable(programs, parameters, values);
    EXPECT_EQ(m_Device->GetTextures().GetBoundTexture(2, 3), TextureOf(id));
    EXPECT_NE(m_Device->GetTextures().GetBoundSampler(2, 2), nullptr);
    EXPECT_EQ(m_Device->GetCommandContext().Bindings().GetBoundBuffer(kMetalStageFragment, 5),
              m_Device->FindMTLBufferByHandle(buffer->GetComputeBufferID()));

    // A texture list longer than the parameters declare is refused.
    std::vector<uint8_t> bad = {0xFF, 0xFF, 0, 0, 9, 0, 0, 0};
    LogCapture capture;
    ApplyGpuProgram(m_Device->GetCommandContext().Bindings(), kShaderFragment, params, bad.data(), nullptr);
    MetalParameterResources resources;
    resources.textures = &m_Device->GetTextures();
    // The same stream, now with the texture tables at hand. The log is checked after both calls,
    // so the message may come from either.
    ApplyGpuProgram(m_Device->GetCommandContext().Bindings(), kShaderFragment, params, bad.data(), &resources);
    EXPECT_TRUE(capture.Contains("list 9 textures of 1")) << capture.Text();
    // Copied beforehand, because the buffer must not be touched after DeleteBuffer.
    const uint32_t handle = buffer->GetComputeBufferID();
    m_Device->DeleteBuffer(buffer);
    EXPECT_EQ(m_Device->FindMTLBufferByHandle(handle), nullptr);
}
} // namespace

namespace
{
TEST_F(TexturesMetalTest, ReplacingATextureMovesTheSourceUnderTheDestinationAndDeletesTheOldOne)
{
    const TextureID destination = NewId();
    const TextureID source = NewId();
    // The sizes differ (2 x 2 and 4 x 4), so the replacement cannot be a copy of texels into the
    // old texture.
    const std::vector<uint8_t> old = Pattern(16, 1), fresh = Pattern(64, 9);
    m_Device->UploadTexture2D(destination, 2, old.data(), int(old.size()), 2, 2, kFormatRGBA8_UNorm, 1, 0);
    m_Device->UploadTexture2D(source, 2, fresh.data(), int(fresh.size()), 4, 4, kFormatRGBA8_UNorm, 1, 0);
    MTLTexture* oldTexture = TextureOf(destination);
    MTLTexture* freshTexture = TextureOf(source);
    ASSERT_NE(oldTexture, nullptr);
    ASSERT_NE(freshTexture, nullptr);
    // Keeps the old texture alive past the replacement, so that its count can still be read. The
    // count is taken after this retain and therefore includes it.
    oldTexture->retain();
    const uint32_t oldReferences = oldTexture->retainCount();

    GfxDevice& device = *m_Device;
    device.ReplaceTexture(nullptr, destination, source);
    EXPECT_EQ(TextureOf(destination), freshTexture);
    // The source ID gives up its texture, so two IDs never share it.
    EXPECT_EQ(TextureOf(source), nullptr);
    EXPECT_LT(oldTexture->retainCount(), oldReferences) << "the device let go of the texture it replaced";
    uint8_t texels[64];
    ASSERT_TRUE(TextureOf(destination)->getBytes(texels, 16, MTLRegionMake2D(0, 0, 4, 4), 0));
    EXPECT_EQ(0, memcmp(texels, fresh.data(), 64));
    oldTexture->release();
}

// Walks through an upload in its required order: begin, create, fill the staging memory, commit,
// finish. The entry appears only with the last step.
TEST_F(TexturesMetalTest, AsynchronousUploadsMakeTheEntryAtTheirFinish)
{
    // A non-null dummy that is never dereferenced. It shows that a refused begin sets the record
    // to null.
    void* record = reinterpret_cast<void*>(1);
    EXPECT_FALSE(m_Device->AsyncUploadBegin(NewId(), 4, 8, 8, 1, &record)) << "cubes upload at once";
    EXPECT_EQ(record, nullptr);
    const TextureID id = NewId();
    ASSERT_TRUE(m_Device->AsyncUploadBegin(id, 2, 4, 4, 2, &record));
    void* upload = m_Device->AsyncUploadCreate(id, kFormatRGBA8_UNorm, 4, 4, 2, 0);
    ASSERT_NE(upload, nullptr);
    void* staging = nullptr;
    // 4 x 4 and 2 x 2 texels at 4 bytes, 64 + 16 bytes, with both levels in one buffer.
    ASSERT_EQ(m_Device->AsyncUploadGetBuffer(upload, &staging), 64 + 16);
    ASSERT_NE(staging, nullptr);
    const std::vector<uint8_t> data = Pattern(80, 5);
    memcpy(staging, data.data(), data.size());
    m_Device->AsyncUploadCommit(upload);
    EXPECT_EQ(TextureOf(id), nullptr) << "no entry before the finish";
    // Takes the address of the handle and sets it to null, so the upload cannot be finished twice
    // by mistake.
    m_Device->AsyncUploadFinish(&upload);
    EXPECT_EQ(upload, nullptr);
    ASSERT_NE(TextureOf(id), nullptr);
    uint8_t level1[16];
    ASSERT_TRUE(TextureOf(id)->getBytes(level1, 8, MTLRegionMake2D(0, 0, 2, 2), 1));
    // Level 1 starts at byte 64 of the staging data, right behind level 0.
    EXPECT_EQ(0, memcmp(level1, data.data() + 64, 16));

    // A released upload leaves no entry behind.
    const TextureID dropped = NewId();
    void* abandoned = m_Device->AsyncUploadCreate(dropped, kFormatRGBA8_UNorm, 4, 4, 1, 0);
    ASSERT_NE(abandoned, nullptr);
    m_Device->AsyncUploadRelease(abandoned);
    EXPECT_EQ(TextureOf(dropped), nullptr);
}
} // namespace

namespace
{
// The CPU cannot write to a texture in private storage, so the device has to put the rectangle
// into another texture and let the GPU copy it. The content cannot be read back directly either,
// so the journal serves as evidence.
TEST_F(TexturesMetalTest, RectanglesOfPrivateTexturesArriveThroughAStagingBlit)
{
    MTLTextureDescriptor* descriptor =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 16, 16, false);
    // Levels of 16, 8 and 4 texels. The 2 x 2 rectangle at (1, 1) of level 2 lies wholly inside
    // its 4 x 4.
    descriptor->mipmapLevelCount = 3;
    descriptor->storageMode = MTLStorageModePrivate;
    MTLTexture* gpuOnly = m_Shell.device->newTextureWithDescriptor(descriptor);
    ASSERT_NE(gpuOnly, nullptr);
    const TextureID id = NewId();
    m_Device->RegisterNativeTexture(id, gpuOnly, 0);
    // The device must hold a reference of its own from here on, as the test gives up its only one.
    gpuOnly->release();

    m_Shell.device->setJournalEnabled(true);
    const std::vector<uint8_t> data = Pattern(2 * 2 * 4);
    m_Device->UploadTextureSubData2D(id, data.data(), static_cast<int>(data.size()), 2, 1, 1, 2, 2, kFormatRGBA8_UNorm, 0);
    std::string copy;
    for (const MTLCall& call : m_Shell.device->journal())
        if (call.receiver == "MTLBlitCommandEncoder" && call.selector.rfind("copyFromTexture:", 0) == 0)
            copy = call.arguments;
    m_Shell.device->setJournalEnabled(false);
    ASSERT_FALSE(copy.empty()) << "the rectangle goes through a blit";
    // source, its slice 0 and level 0, then the texture, its slice 0 and level 2
    EXPECT_NE(copy.find(" 0 0 "), std::string::npos) << copy;
    EXPECT_EQ(copy.substr(copy.size() - 4), " 0 2") << copy;
    m_Device->GetCommandContext().Commit(2);
}
} // namespace

namespace
{
// A property sheet is applied to whichever program is current, so the program is set first and
// without any values. What is found afterwards can only come from the sheet.
TEST_F(TexturesMetalTest, PropertySheetsReachTheCurrentProgramsValuesAndTextures)
{
    const TextureID id = NewId();
    const std::vector<uint8_t> data = Pattern(64);
    m_Device->UploadTexture2D(id, 2, data.data(), 64, 4, 4, kFormatRGBA8_UNorm, 1, 0);
    GpuProgramParameters params;
    const int cb = params.AddConstantBuffer("SheetMetalValues", 16, 0, nullptr);
    params.AddVectorParam("_SheetMetalTint", 0, 0, kMetalValueFloat, 4, cb, -1, nullptr);
    params.AddTextureParam("_SheetMetalMain", 1, 1, false, 2, nullptr);
    params.MakeReady();
    GpuProgramDummyMetal vertex;
    GpuProgramDummyMetal fragment;
    const GpuProgram* programs[kShaderTypeCount] = {&vertex, &fragment};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &params};
    const uint8_t* values[kShaderTypeCount] = {};
    m_Device->SetShadersThreadable(programs, parameters, values);

    ShaderPropertySheet sheet(kMemTempAlloc);
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The sheet and the parameters meet only through the index of the property's name, so both
    // must use the same string.
    sheet.SetVector(FastPropertyName::FromName("_SheetMetalTint").index, tint, 0);
    sheet.SetTextureByID(FastPropertyName::FromName("_SheetMetalMain").index, id, 2, 0);
    m_Device->SetShaderPropertiesCopied(sheet);
    EXPECT_EQ(m_Device->GetTextures().GetBoundTexture(2, 1), TextureOf(id));
    BufferBindingsMetal& bindings = m_Device->GetCommandContext().Bindings();
    // Constant buffers are looked up by name index and size together, so the 16 has to match the
    // size declared above.
    const int entry = bindings.FindConstantBuffer(MakeConstantBufferKey(params.GetConstantBuffers()[0].m_NameIndex, 16));
    ASSERT_GE(entry, 0);
    float written[4];
    memcpy(written, bindings.GetEntryBytes(entry), 16);
    // 0.5 and 1.0 have exact float values, so comparing for equality is sound.
    EXPECT_EQ(written[1], 0.5f);
    EXPECT_EQ(written[3], 1.0f);
}
} // namespace

namespace
{
// Makes an 8 x 8 texture of the given kind, which allows at most 4 levels (8, 4, 2, 1). For cube
// types, slices counts whole cubes and not faces. The caller owns the result and has to release
// it.
MTLTexture* CopyEndpointsTestTexture(MTLDevice* device, MTLTextureType type, MTLPixelFormat format, uint64_t slices,
                                     uint64_t levels)
{
    MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, 8, 8, false);
    descriptor->textureType = type;
    descriptor->arrayLength = slices;
    descriptor->mipmapLevelCount = levels;
    return device->newTextureWithDescriptor(descriptor);
}

TEST_F(TexturesMetalTest, CopyEndpointsTakeTheSharedSlicesLevelsAndBlitability)
{
    MTLDevice* device = m_Shell.device;
    MTLTexture* cube = CopyEndpointsTestTexture(device, MTLTextureTypeCube, MTLPixelFormatRGBA8Unorm, 1, 4);
    MTLTexture* array4 = CopyEndpointsTestTexture(device, MTLTextureType2DArray, MTLPixelFormatRGBA8Unorm, 4, 2);
    MTLTexture* cubeArray = CopyEndpointsTestTexture(device, MTLTextureTypeCubeArray, MTLPixelFormatRGBA8Unorm, 2, 1);
    MTLTexture* bgra = CopyEndpointsTestTexture(device, MTLTextureType2D, MTLPixelFormatBGRA8Unorm, 1, 1);
    {
        // Six faces against four slices, and four levels against two: the smaller number counts in
        // each case.
        TextureCopyEndpoints cubeToArray(cube, array4, 0);
        EXPECT_EQ(cubeToArray.sliceCount, 4u);
        EXPECT_EQ(cubeToArray.mipCount, 2);
        EXPECT_TRUE(cubeToArray.compatible);
        TextureCopyEndpoints cubeArrayToCube(cubeArray, cube, 0);
        EXPECT_EQ(cubeArrayToCube.sliceCount, 1u);
        // The last argument is 0 for a whole copy and 1 for a region. RGBA8 and BGRA8 have texels
        // of equal size, but a blit moves raw bytes and would swap red and blue.
        TextureCopyEndpoints drawn(array4, bgra, 0);
        EXPECT_FALSE(drawn.compatible) << "another format that can be drawn into converts by drawing";
        TextureCopyEndpoints region(array4, bgra, 1);
        EXPECT_TRUE(region.compatible) << "a region copy never draws";
        EXPECT_EQ(region.minimumCopySize, 1u);
    }

    // By IDs: the source's resolved texture, the destination's texture, nothing without entries.
    const TextureID from = NewId();
    const TextureID to = NewId();
    RegisterTextureEntry(from, cube);
    // With a secondary texture set, the source resolves to array4 instead of cube.
    SetEntrySecondaryTexture(from, array4);
    RegisterTextureEntry(to, bgra);
    {
        TextureCopyEndpoints byIds(from, to, 0);
        EXPECT_EQ(byIds.source, array4);
        EXPECT_EQ(byIds.destination, bgra);
        EXPECT_EQ(byIds.destinationID, to);
        // The source has an entry, but without one for the destination both ends stay empty.
        TextureCopyEndpoints missing(from, NewId(), 0);
        EXPECT_EQ(missing.source, nullptr);
        EXPECT_EQ(missing.destinationID, 0u);
    }
    // Gives back the references from the helper. The endpoints above are out of scope by now,
    // while the two IDs stay registered until TearDown.
    for (MTLTexture* texture : {cube, array4, cubeArray, bgra})
        texture->release();
}
} // namespace

namespace
{
TEST_F(TexturesMetalTest, ClonesTakeExtraUsageAndCopiesMoveEverySliceAndLevel)
{
    MTLTexture* cube = CopyEndpointsTestTexture(m_Shell.device, MTLTextureTypeCube, MTLPixelFormatRGBA8Unorm, 1, 3);
    // Asks for one extra usage flag. Type, level count and storage mode must come out as in the
    // original.
    MTLTexture* clone = CloneTextureWithUsage(m_Shell.device, cube, MTLTextureUsageShaderWrite, -1);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->textureType(), MTLTextureTypeCube);
    EXPECT_EQ(clone->mipmapLevelCount(), 3u);
    EXPECT_EQ(clone->usage(), cube->usage() | MTLTextureUsageShaderWrite);
    EXPECT_EQ(clone->storageMode(), cube->storageMode());

    // Face 4, level 1 carries a pattern; the copy brings it over with every other face and level.
    const std::vector<uint8_t> texels = Pattern(4 * 4 * 4, 9);
    // Level 1 of an 8 x 8 texture is 4 x 4, so a row has 16 bytes and the face 64.
    ASSERT_TRUE(cube->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 1, 4, texels.data(), 16, 0));
    m_Shell.device->setJournalEnabled(true);
    MetalCommandContext& context = m_Device->GetCommandContext();
    CopyTextureAllSlicesAndLevels(context.GetBlitEncoder(), cube, clone);
    // The blit encoder has to end before the commit, and only after the commit can the clone be
    // read.
    context.EndBlitEncoder();
    context.Commit(2);
    size_t copies = 0;
    // Adds 1 for each blit copy, which comes to 6 * 3 = 18 when every face and level has its own
    // call.
    for (const MTLCall& call : m_Shell.device->journal())
        copies += call.selector.rfind("copyFromTexture:", 0) == 0 ? 1 : 0;
    m_Shell.device->setJournalEnabled(false);
    EXPECT_EQ(copies, 18u) << "6 faces of 3 levels";
    std::vector<uint8_t> back(texels.size());
    ASSERT_TRUE(clone->getBytes(back.data(), 16, 0, MTLRegionMake2D(0, 0, 4, 4), 1, 4));
    EXPECT_EQ(back, texels);
    clone->release();
    cube->release();
}
} // namespace
