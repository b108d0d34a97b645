// Texture copies and conversion: each grain's refusals, the readable pixels kept in step (all
// six faces of a cube, converted formats, volume levels and slices), what the device is asked,
// render textures created on first use (or refused when they cannot be), depth render textures
// copied whole, and the conversion's refusals.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Graphics/Textures/TextureCopy.h"
#include "Runtime/Testing/LogCapture.h"

namespace texture_copy_tests
{
// Drives CopyTexture in its whole, element and region forms, and ConvertTexture, and judges each
// call by its return value, the captured log, the readable bytes and the requests recorded in
// m_Device->copies. The fixture opens up the device caps before each test, builds textures with
// known contents, and afterwards puts back the global conversion blit. Render textures are only
// described here, so the copy under test has to create them. The list of device requests grows
// through a test unless it is cleared, so counts and indexes depend on the order of the calls.
class TextureCopyTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        GiveElementTextureSupport();
        GraphicsCaps& caps = GetGraphicsCaps();
        // Setting all the bits for each format means no copy is turned down for lack of format
        // support. A test that needs an unsupported format clears that one entry again, as the
        // RGBA16_SFloat fallback test does.
        for (uint32_t& usage : caps.formatUsage)
            usage = ~0u;
        caps.maxRenderTextureSize = 4096;
    }
    void TearDown() override
    {
        // The blit is global, and the last conversion test replaces it first with an empty one and
        // then with stubs. m_SavedBlit was read when the fixture was constructed, before the test
        // body could change it, so this puts back the earlier value and keeps the stubs out of
        // later tests.
        SetConvertTextureBlit(m_SavedBlit);
        TextureDeviceTest::TearDown();
    }
    // The blit the engine installed at start-up, given back after each test.
    ConvertTextureBlit m_SavedBlit = GetConvertTextureBlit();
    // The fill covers the whole data size, so all mip levels hold the same byte and a changed byte
    // later can be told apart. The mip chain flag is passed only for more than one level.
    Texture2D* Make2D(int width, int height, TextureFormat format, int mips, uint8_t fill)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
        m_Made.push_back(texture->GetInstanceID());
        // An EXPECT is used because gtest's ASSERT macros need a function that returns void, and
        // this one returns the texture.
        EXPECT_TRUE(texture->InitTexture(width, height, format, mips > 1 ? kTextureCreateMipChain : 0, 1, mips));
        SharedTextureData* data = texture->GetWritableTextureData();
        std::memset(data->GetData(), fill, static_cast<size_t>(data->GetDataSize()));
        return texture;
    }
    // Sets the description only and creates no surface, so IsCreated turning true later is the
    // work of the copy. Mips are off, which gives the single level that the plain textures in
    // these tests have. A width of 0 makes a texture whose creation fails.
    RenderTexture* MakeRender(int width, int height, GraphicsFormat format)
    {
        RenderTexture* texture = Make<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(format);
        texture->SetMipMap(false);
        return texture;
    }
    template <class T>
    T* Make()
    {
        // The texture comes back without size or pixels; the caller must run InitTexture or the
        // render texture setters before using it.
        T* texture = CreateObjectFromCode<T>(kMemTexture);
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }
};

TEST_F(TextureCopyTest, WholeCopyRefusals)
{
    Texture2D* nine = Make2D(256, 256, kTexFormatRGBA32, 9, 1);
    Texture2D* one = Make2D(256, 256, kTexFormatRGBA32, 1, 2);
    Texture2D* small = Make2D(128, 256, kTexFormatRGBA32, 1, 2);
    struct Case
    {
        Texture2D* source;
        Texture2D* destination;
        const char* message;
    };
    // Each pair breaks one rule and passes the others: the first has equal sizes but 9 levels
    // against 1, the second equal levels but widths 256 and 128, the third is one object on both
    // sides.
    const Case cases[] = {
        {nine, one, "Graphics.CopyTexture called with mismatching mip counts (src 9 dst 1)"},
        {one, small, "Graphics.CopyTexture called with mismatching texture sizes (src 256x256x1 dst 128x256x1)"},
        {one, one,
         "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture."},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps a message from an earlier refusal from satisfying
        // this one.
        LogCapture log;
        EXPECT_FALSE(CopyTexture(*c.source, *c.destination));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
    EXPECT_TRUE(m_Device->copies.empty());
}

TEST_F(TextureCopyTest, WholeCopyOfACubeCoversAllSixFaces)
{
    Cubemap* from = Make<Cubemap>();
    Cubemap* to = Make<Cubemap>();
    ASSERT_TRUE(from->InitTexture(4, 4, kFormatRGBA8_UNorm, 0, 1));
    ASSERT_TRUE(to->InitTexture(4, 4, kFormatRGBA8_UNorm, 0, 1));
    SharedTextureData* source = from->GetWritableTextureData();
    // Each face is one image of 4 x 4 x 4 = 64 bytes, and face n is filled with 30 + n, so face 5
    // holds 35 from byte 320 on.
    for (int face = 0; face < 6; ++face)
        std::memset(source->GetData() + face * source->GetImageSize(), 30 + face, source->GetImageSize());
    ASSERT_TRUE(CopyTexture(*from, *to));
    const SharedTextureData* copied = to->GetSharedTextureData();
    // Looks into the last face, which a copy of the first image alone would leave unfilled. Six
    // faces still make a single device request, checked next.
    EXPECT_EQ(copied->GetData()[5 * copied->GetImageSize() + 3], 35);
    ASSERT_EQ(m_Device->copies.size(), 1u);
    EXPECT_EQ(m_Device->copies[0].kind, "whole");
}

TEST_F(TextureCopyTest, ReadableCopiesConvertFormatsOrRefuseCompressedOnes)
{
    Texture2D* rgb = Make2D(8, 8, kTexFormatRGB24, 1, 0);
    Texture2D* rgba = Make2D(8, 8, kTexFormatRGBA32, 1, 0);
    // One red byte is the only non-zero value in either texture, so the 255 found later in the
    // alpha byte must come from the conversion.
    rgb->GetWritableTextureData()->GetData()[0] = 200;
    LogCapture log;
    // 8 x 8 pixels take 192 bytes at 3 bytes each and 256 at 4, and the whole form compares these
    // totals instead of converting.
    EXPECT_FALSE(CopyTexture(*rgb, *rgba)) << "the whole form compares data sizes";
    EXPECT_TRUE(log.Contains("mismatching texture data sizes, perhaps formats are incompatible? (srcsize=192 "
                             "dstsize=256)"))
        << log.Text();
    ASSERT_TRUE(CopyTexture(*rgb, 0, 0, *rgba, 0, 0));
    const uint8_t* converted = rgba->GetSharedTextureData()->GetData();
    EXPECT_EQ(converted[0], 200);
    EXPECT_EQ(converted[3], 255) << "alpha of an RGB source";

    Texture2D* dxt = Make2D(8, 8, kTexFormatDXT5, 1, 0);
    // The RGB to RGBA copy above may have been recorded, so the list is emptied before checking
    // that the refused copy asks nothing of the device.
    m_Device->copies.clear();
    log.Clear();
    EXPECT_FALSE(CopyTexture(*rgba, 0, 0, *dxt, 0, 0));
    EXPECT_TRUE(log.Contains("will not copy readable texture data for compressed formats (destination texture "
                             "format"))
        << log.Text();
    EXPECT_TRUE(m_Device->copies.empty());
    log.Clear();
    // The same message is logged here, yet the call succeeds and the device gets the rectangle.
    // Offset and size are multiples of 4, which keeps the region on DXT5's 4 x 4 blocks.
    EXPECT_TRUE(CopyTexture(*rgba, 0, 0, 0, 0, 4, 4, *dxt, 0, 0, 4, 4)) << "the region form still copies";
    EXPECT_TRUE(log.Contains("(destination texture format"));
    ASSERT_EQ(m_Device->copies.size(), 1u);
    EXPECT_EQ(m_Device->copies[0].kind, "rect");
}

TEST_F(TextureCopyTest, RegionValidation)
{
    Texture2D* from = Make2D(256, 256, kTexFormatRGBA32, 9, 1);
    Texture2D* to = Make2D(256, 256, kTexFormatRGBA32, 9, 2);
    struct Case
    {
        // One mip index serves both source and destination, so the two levels have the same size
        // in each case.
        int mip, x, y, width, height, dstX, dstY;
        const char* message; // null: accepted
    };
    // Level 1 is 128 wide: 120 + 8 = 128 just fits, while 124 + 8 = 132 does not. At level 0, 250
    // + 10 = 260 passes the width of 256. Nine levels make 8 the last valid mip. In the last case
    // x + width is 0xFFFFFFE0, which as a signed 32-bit sum would wrap to -32 and look as if it
    // fitted, so the check must not rely on that sum.
    const Case cases[] = {
        {0, 250, 0, 10, 10, 0, 0, "region not fitting in source element (srcX 250, srcY 0, srcWidth 10"},
        {1, 120, 0, 8, 8, 0, 0, nullptr},
        {1, 0, 0, 8, 8, 124, 0, "region not fitting in destination element (dstX 124"},
        {0, -1, 0, 8, 8, 0, 0, "negative region coordinate or size"},
        {0, 0, 0, 0, 0, 0, 0, nullptr},
        {9, 0, 0, 1, 1, 0, 0, "invalid source mip level (got 9, have 9 mips)"},
        {0, 0x7FFFFFF0, 0, 0x7FFFFFF0, 1, 0, 0, "region not fitting in source element"},
    };
    for (const Case& c : cases)
    {
        m_Device->copies.clear();
        LogCapture log;
        EXPECT_EQ(CopyTexture(*from, 0, c.mip, c.x, c.y, c.width, c.height, *to, 0, c.mip, c.dstX, c.dstY),
                  c.message == nullptr)
            << c.x << " " << c.width;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        }
        // An accepted region gives one request even when it is 0 x 0; a refused one gives none.
        EXPECT_EQ(m_Device->copies.size(), c.message == nullptr ? 1u : 0u);
    }
    // The readable rectangle lands where asked.
    from->GetWritableTextureData()->GetData()[(1 * 256 + 2) * 4] = 77;
    // One pixel goes from (2, 1) to (5, 6), from byte 1032 to byte 6164 of level 0. The target's x
    // and y differ, so swapped coordinates would miss the byte checked.
    ASSERT_TRUE(CopyTexture(*from, 0, 0, 2, 1, 1, 1, *to, 0, 0, 5, 6));
    EXPECT_EQ(to->GetSharedTextureData()->GetData()[(6 * 256 + 5) * 4], 77);
}

TEST_F(TextureCopyTest, ElementCopiesWithinOneArrayAndIdenticalElements)
{
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(4, 4, 2, kFormatRGBA8_UNorm, 0, 1));
    // Fills slice 0 only, since a slice is 4 x 4 x 4 = 64 bytes; the 9 found at byte 69 has to
    // come from the copy.
    std::memset(array->GetImageDataPointer(), 9, 64);
    // Having one texture on both sides is allowed here because the elements differ; the whole form
    // refuses it outright.
    EXPECT_TRUE(CopyTexture(*array, 0, *array, 1));
    EXPECT_EQ(array->GetImageDataPointer()[64 + 5], 9);
    ASSERT_EQ(m_Device->copies.size(), 1u);
    EXPECT_EQ(m_Device->copies[0].kind, "element");
    EXPECT_EQ(m_Device->copies[0].dstElement, 1);
    LogCapture log;
    EXPECT_FALSE(CopyTexture(*array, 1, *array, 1));
    EXPECT_TRUE(log.Contains("identical source and destination element (srcElement 1, srcMip 0, dstElement 1, "
                             "dstMip 0)."))
        << log.Text();
    // With 2 slices the valid indexes are 0 and 1. Source 2 and destination 1 differ, so the
    // identical-element rule does not answer first.
    EXPECT_FALSE(CopyTexture(*array, 2, *array, 1));
    EXPECT_TRUE(log.Contains("invalid source element index (got 2, have 2 elements/layers)"));
}

TEST_F(TextureCopyTest, VolumeLevelsCopyEverySliceAndRegionsTheirSlice)
{
    Texture3D* from = Make<Texture3D>();
    Texture3D* to = Make<Texture3D>();
    // At one byte per texel the full chain is 64 + 8 + 1 = 73 bytes, with the levels stored one
    // after another.
    ASSERT_TRUE(from->InitTexture(4, 4, 4, kFormatR8_UNorm, 1, -1));
    ASSERT_TRUE(to->InitTexture(4, 4, 4, kFormatR8_UNorm, 1, -1));
    // Source bytes run from 1 to 73 and are never 0, so a zero left in the destination marks a
    // byte that was not copied.
    std::memset(to->GetImageDataPointer(), 0, to->GetImageDataSize());
    for (uint32_t i = 0; i < from->GetImageDataSize(); ++i)
        from->GetImageDataPointer()[i] = uint8_t(i + 1);
    // Level 1 is 2 x 2 x 2 at byte 64 of the 3D chain; all its slices travel.
    ASSERT_TRUE(CopyTexture(*from, 0, 1, *to, 0, 1));
    // A slice of level 1 is 4 bytes, so a copy of the first slice alone would stop at byte 67.
    for (int i = 64; i < 72; ++i)
        EXPECT_EQ(to->GetImageDataPointer()[i], uint8_t(i + 1)) << i;
    EXPECT_EQ(to->GetImageDataPointer()[72], 0) << "level 2 untouched";
    ASSERT_EQ(m_Device->copies.size(), 1u);
    EXPECT_EQ(m_Device->copies[0].srcElement, 0);

    // A rectangle in slice 2 of level 0 lands in slice 3 and travels as the element.
    ASSERT_TRUE(CopyTexture(*from, 2, 0, 1, 1, 2, 1, *to, 3, 0, 0, 0));
    // Slices of level 0 are 16 bytes, so slice 2 starts at 32 and slice 3 at 48. Texel (1, 1) is 1
    // * 4 + 1 = 5 bytes in, so bytes 37 and 38 arrive at 48 and 49.
    EXPECT_EQ(to->GetImageDataPointer()[48], from->GetImageDataPointer()[32 + 5]);
    EXPECT_EQ(to->GetImageDataPointer()[49], from->GetImageDataPointer()[32 + 6]);
    ASSERT_EQ(m_Device->copies.size(), 2u);
    EXPECT_EQ(m_Device->copies[1].srcElement, 2);
    EXPECT_EQ(m_Device->copies[1].dstElement, 3);
}

TEST_F(TextureCopyTest, RenderTexturesAreCreatedForTheCopyOrRefused)
{
    struct Case
    {
        const char* name;
        bool renderSource;
        int renderWidth;
        const char* refusal; // null: the copy goes through
    };
    const Case cases[] = {
        {"source made on first use", true, 16, nullptr},
        {"destination made on first use", false, 16, nullptr},
        {"source that cannot be made", true, 0, "Graphics.CopyTexture source render texture could not be created."},
        {"destination that cannot be made", false, 0,
         "Graphics.CopyTexture destination render texture could not be created."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device->copies.clear();
        RenderTexture* render = MakeRender(c.renderWidth, 16, kFormatRGBA8_UNorm);
        Texture2D* plain = Make2D(16, 16, kTexFormatRGBA32, 1, 7);
        // The cast gives both arms of the conditional the common base type; RenderTexture and
        // Texture2D have none to settle on by themselves.
        Texture& source = c.renderSource ? static_cast<Texture&>(*render) : *plain;
        Texture& destination = c.renderSource ? static_cast<Texture&>(*plain) : *render;
        LogCapture log;
        const bool copied = CopyTexture(source, 0, 0, destination, 0, 0);
        if (c.refusal != nullptr)
        {
            EXPECT_FALSE(copied);
            EXPECT_TRUE(log.Contains(c.refusal)) << log.Text();
            EXPECT_TRUE(m_Device->copies.empty());
            continue;
        }
        ASSERT_TRUE(copied) << log.Text();
        // Nothing before the copy created the surface, so this shows that CopyTexture did,
        // whichever side the render texture was on.
        EXPECT_TRUE(render->IsCreated());
        ASSERT_EQ(m_Device->copies.size(), 1u);
        EXPECT_EQ(m_Device->copies[0].src, source.GetTextureID());
        EXPECT_EQ(m_Device->copies[0].dst, destination.GetTextureID());
    }
}

TEST_F(TextureCopyTest, RenderTexturesAnswerTheirActualColorFormat)
{
    RenderTexture* color = MakeRender(8, 8, kFormatRGBA16_SFloat);
    EXPECT_EQ(GetTextureGraphicsFormat(*color), color->GetActualColorFormat());
    EXPECT_EQ(GetTextureGraphicsFormat(*color), kFormatRGBA16_SFloat);
    // Without render support the texture falls back to a format the device renders into, and
    // the copies use that one.
    GetGraphicsCaps().formatUsage[kFormatRGBA16_SFloat] = 0;
    // The same texture gives a new answer once the caps change, so the format is worked out at the
    // time of the call and not kept from the earlier one.
    EXPECT_EQ(GetTextureGraphicsFormat(*color), color->GetActualColorFormat());
    EXPECT_NE(GetTextureGraphicsFormat(*color), kFormatRGBA16_SFloat);
}

TEST_F(TextureCopyTest, DepthRenderTexturesCopyOnlyWholeLevels)
{
    RenderTexture* source = MakeRender(16, 16, kFormatDepthAuto);
    RenderTexture* destination = MakeRender(16, 16, kFormatDepthAuto);
    LogCapture log;
    // An 8 x 8 corner of a 16 x 16 level is refused for depth, although both rectangles lie inside
    // their textures.
    EXPECT_FALSE(CopyTexture(*source, 0, 0, 0, 0, 8, 8, *destination, 0, 0, 0, 0));
    EXPECT_TRUE(log.Contains("Graphics.CopyTexture called with depth resource with region not fitting whole "
                             "subresource"))
        << log.Text();
    EXPECT_TRUE(m_Device->copies.empty());

    // The region covers the whole level from (0, 0), so the region form is accepted and reaches
    // the device as an element copy, not as a rectangle.
    ASSERT_TRUE(CopyTexture(*source, 0, 0, 0, 0, 16, 16, *destination, 0, 0, 0, 0)) << log.Text();
    ASSERT_EQ(m_Device->copies.size(), 1u);
    EXPECT_EQ(m_Device->copies[0].kind, "element") << "depth surfaces are copied as whole levels";
}

TEST_F(TextureCopyTest, ConversionRefusals)
{
    Texture2D* source = Make2D(8, 8, kTexFormatRGBA32, 1, 0);
    RenderTexture* renderTarget = MakeRender(8, 8, kFormatRGBA8_UNorm);
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(8, 8, 2, kFormatRGBA8_UNorm, 0, 1));

    GetGraphicsCaps().copyTextureSupport = 0;
    LogCapture log;
    EXPECT_FALSE(ConvertTexture(*source, 0, *renderTarget, 0));
    EXPECT_TRUE(log.Contains("Graphics.ConvertTexture is not supported on the target device.")) << log.Text();

    // The arguments are those of the call above, which stopped at the support check; with support
    // reported, the refusal moves on to the kind of destination.
    GetGraphicsCaps().copyTextureSupport = 31;
    log.Clear();
    EXPECT_FALSE(ConvertTexture(*source, 0, *renderTarget, 0));
    EXPECT_TRUE(log.Contains(
        "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit instead."))
        << log.Text();

    log.Clear();
    // Element 1 exists in a volume of depth 2, so what is refused is the pair of texture types,
    // printed as 3 and 2.
    EXPECT_FALSE(ConvertTexture(*volume, 1, *source, 0));
    EXPECT_TRUE(log.Contains("Graphics.ConvertTexture called with unsupported source and destination texture types "
                             "(src=3 dst=2)"))
        << log.Text();
    EXPECT_TRUE(m_Device->copies.empty());
}

uint32_t s_Temporary = 0;
// Stands in for the drawing half of a conversion: it draws nothing, reports one level and hands
// back the ID chosen by the test.
uint32_t RenderIntoTemporary(Texture&, int, Texture&, GraphicsFormat, int* mipCount)
{
    *mipCount = 1;
    return s_Temporary;
}
int s_Released = 0;
// Counts releases whatever ID it is given; the test resets the counter before converting.
void ReleaseTemporary(uint32_t)
{
    ++s_Released;
}

TEST_F(TextureCopyTest, ConversionCopiesTheDrawnTemporaryIntoTheElement)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(8, 8, kFormatRGBA8_UNorm, 0, 1));
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(8, 8, 4, kFormatRGBA8_UNorm, 0, 1));
    Texture2D* source = Make2D(8, 8, kTexFormatRGBA32, 1, 0);
    GetGraphicsCaps().copyTextureSupport = 31;
    LogCapture log;
    // A default-constructed blit has no functions set, so the conversion has to fail with a
    // message instead of calling through it.
    SetConvertTextureBlit(ConvertTextureBlit());
    EXPECT_FALSE(ConvertTexture(*source, 0, *array, 2)) << "nothing draws without the blit";
    EXPECT_TRUE(log.Contains("cannot draw without the image-effect blit")) << log.Text();

    ConvertTextureBlit blit;
    blit.renderIntoTemporary = &RenderIntoTemporary;
    blit.releaseTemporary = &ReleaseTemporary;
    SetConvertTextureBlit(blit);
    s_Temporary = 4242;
    s_Released = 0;
    ASSERT_TRUE(ConvertTexture(*source, 0, *array, 2));
    // The list was not cleared, so a count of 1 also shows that the failed conversion above
    // recorded nothing. The source is the temporary's ID, not that of the texture being converted.
    ASSERT_EQ(m_Device->copies.size(), 1u);
    EXPECT_EQ(m_Device->copies[0].src, 4242u);
    EXPECT_EQ(m_Device->copies[0].dstElement, 2);
    // The temporary must be released once after the copy; a count of 0 would be a leak and 2 a
    // double release.
    EXPECT_EQ(s_Released, 1);

    // The stub blit is still installed, so this refusal comes from the texture types and not from
    // a missing blit.
    EXPECT_FALSE(ConvertTexture(*cube, 3, *array, 0)) << "a cube face converts only into cubes";
}
} // namespace texture_copy_tests
