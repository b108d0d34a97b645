/*
 * Texture copies are issued on the device and judged by the Metal calls they leave in the shell's
 * journal. The fixture registers textures under fixed IDs and reduces the journal to the level and
 * size of each texture-to-texture blit. The tests cover block-compressed levels, mismatched mip
 * counts, PVRTC regions and copies between formats that a blit cannot convert. The journal has to
 * be enabled before the copy and keeps growing until it is cleared.
 */
#include <string>
#include <vector>
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Testing/LogCapture.h"
namespace
{
class MetalTextureCopyTest : public MetalDeviceTest
{
protected:
    // A texture registered under the ID (the entry keeps its own reference).
    MTLTexture* RegisterCopyTexture(TextureID id, MTLPixelFormat format, int size, int mips)
    {
        MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, size, size, false);
        // The descriptor is made without mipmaps, so the level count is set by hand, which also
        // allows chains shorter than the full one.
        descriptor->mipmapLevelCount = static_cast<uint64_t>(mips);
        MTLTexture* texture = m_Shell.device->newTextureWithDescriptor(descriptor);
        RegisterTextureEntry(id, texture);
        // Gives up the reference from creation. The returned pointer is then borrowed and lives
        // only as long as the entry holds the texture.
        texture->release();
        return texture;
    }
    // The sizes of the texture copies journalled, as "level WxHxD".
    std::vector<std::string> CopiedLevels() const
    {
        std::vector<std::string> copies;
        // Both ends of the selector are tested, so copies between a texture and a buffer are left
        // out.
        for (const MTLCall& call : m_Shell.device->journal())
            if (call.selector.rfind("copyFromTexture:", 0) == 0 && call.selector.find("toTexture:") != std::string::npos)
            {
                // arguments: source slice level size destination slice level
                std::vector<std::string> words;
                size_t start = 0;
                while (start <= call.arguments.size())
                {
                    const size_t end = call.arguments.find(' ', start);
                    // For the last word, end is npos and the length runs past the string, which
                    // substr cuts off at the end.
                    words.push_back(call.arguments.substr(start, end - start));
                    if (end == std::string::npos)
                        break;
                    start = end + 1;
                }
                // A call with fewer than seven words is kept whole, so it shows up in a failed
                // comparison instead of vanishing.
                copies.push_back(words.size() >= 7 ? words[2] + " " + words[3] : call.arguments);
            }
        return copies;
    }
};

TEST_F(MetalTextureCopyTest, BlockCompressedLevelsCopyAtLeastOneBlockAndWholeCopiesTakeTheCommonMips)
{
    NSAutoreleasePool pool;
    RegisterCopyTexture(901, MTLPixelFormatBC1_RGBA, 64, 7);
    RegisterCopyTexture(902, MTLPixelFormatBC1_RGBA, 64, 7);
    m_Shell.device->setJournalEnabled(true);
    m_Device->CopyTextureRegion(901, 0, 2, 1, 902, 0, 2);
    // Level 5 of a 64-pixel texture is 64 >> 5 = 2 pixels wide, less than a BC1 block, so the copy
    // size is raised to 4x4. Level 2 is 16 pixels and stays as it is.
    m_Device->CopyTextureRegion(901, 0, 5, 1, 902, 0, 5);
    EXPECT_EQ(CopiedLevels(), (std::vector<std::string>{"2 16x16x1", "5 4x4x1"})) << MTLFormatCalls(m_Shell.device->journal());

    RegisterCopyTexture(903, MTLPixelFormatRGBA8Unorm, 16, 3);
    RegisterCopyTexture(904, MTLPixelFormatRGBA8Unorm, 16, 5);
    m_Shell.device->clearJournal();
    // The source has 3 mips and the destination 5, so only levels 0 to 2 are copied.
    m_Device->CopyTexture(903, 904);
    EXPECT_EQ(CopiedLevels(), (std::vector<std::string>{"0 16x16x1", "1 8x8x1", "2 4x4x1"}));
}

TEST_F(MetalTextureCopyTest, PvrtcSubRegionsAreRefusedButWholeLevelsCopy)
{
    NSAutoreleasePool pool;
    RegisterCopyTexture(911, MTLPixelFormatPVRTC_RGB_2BPP, 32, 1);
    RegisterCopyTexture(912, MTLPixelFormatPVRTC_RGB_2BPP, 32, 1);
    m_Shell.device->setJournalEnabled(true);
    {
        LogCapture capture;
        // Asks for 16x16 pixels from position (8, 8) of a 32x32 level. The refusal must leave a
        // message and no blit, while the full 32x32 copy below goes through.
        m_Device->CopyTextureRect(911, 0, 0, 8, 8, 16, 16, 912, 0, 0, 0, 0);
        EXPECT_TRUE(capture.Contains(
            "Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n"))
            << capture.Text();
    }
    EXPECT_TRUE(CopiedLevels().empty());
    m_Device->CopyTextureRect(911, 0, 0, 0, 0, 32, 32, 912, 0, 0, 0, 0);
    EXPECT_EQ(CopiedLevels(), (std::vector<std::string>{"0 32x32x1"}));
}
} // namespace

namespace
{
TEST_F(MetalTextureCopyTest, CopiesIntoAnotherFormatClassAreDrawnPerMipIntoARenderTarget)
{
    NSAutoreleasePool pool;
    RegisterCopyTexture(911, MTLPixelFormatRGBA8Unorm, 16, 2);
    // A pixel takes 4 bytes in the source and 8 here, so a blit cannot convert between them and
    // the copy has to be drawn.
    MTLTexture* original = RegisterCopyTexture(912, MTLPixelFormatRGBA16Float, 16, 2);
    ASSERT_EQ(original->usage() & MTLTextureUsageRenderTarget, 0u);
    m_Shell.device->setJournalEnabled(true);
    LogCapture capture;
    m_Device->CopyTexture(911, 912);
    EXPECT_EQ(capture.Text(), "");
    // Looked up again because the entry now holds a different texture. The earlier pointer was
    // only borrowed and should not be used after the copy.
    MTLTexture* destination = GetTextureEntryMetal(912)->texture;
    ASSERT_NE(destination, nullptr);
    EXPECT_NE(destination->usage() & MTLTextureUsageRenderTarget, 0u) << "the entry switched to a render-target clone";
    int passes = 0, draws = 0;
    for (const MTLCall& call : m_Shell.device->journal())
    {
        // Each comparison adds 0 or 1. The prefix match on the next line counts every variant of
        // the indexed draw call.
        passes += call.selector == "renderCommandEncoderWithDescriptor:";
        draws += call.selector.rfind("drawIndexedPrimitives", 0) == 0;
    }
    EXPECT_EQ(passes, 2) << "one drawn copy per mip";
    EXPECT_EQ(draws, 2);
    // The only blits are the old contents moving into the clone, in the destination's own format.
    EXPECT_EQ(CopiedLevels(), (std::vector<std::string>{"0 16x16x1", "1 8x8x1"}));
}
} // namespace
