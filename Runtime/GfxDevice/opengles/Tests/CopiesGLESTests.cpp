// Copies from the bound target into surfaces through the OpenGL ES device, and the blit program
// that draws one texture over a target.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/ReadbackGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Builds the blit shaders for several levels and looks for the fragments of text that must differ
// between them. Across the cases, variant 0 writes an alpha of 1 and variant 1 passes the source's
// alpha on; the conversion flag wraps the colour in LinearToSRGB without touching alpha.
TEST(BlitProgramSourceGLES, EachLevelGetsItsVersionDefinesAndOutput)
{
    // One combination of inputs and the text expected from it: how both shaders begin, what
    // FRAG_COLOR stands for and the line that writes the colour.
    struct Case
    {
        int level;
        int variant;
        bool convert;
        const char* version;
        const char* fragColor;
        const char* output;
    };
    const Case cases[] = {
        {kGLES20, 0, false, "", "#define FRAG_COLOR gl_FragColor", "FRAG_COLOR = vec4(c.rgb, 1.0);"},
        {kGLES30, 1, false, "#version 300 es\n", "#define FRAG_COLOR fragColor", "FRAG_COLOR = c;"},
        {kGLES32, 1, true, "#version 300 es\n", "#define FRAG_COLOR fragColor",
         "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"},
        {kGL45, 0, true, "#version 150\n", "#define FRAG_COLOR fragColor", "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), 1.0);"},
    };
    for (const Case& c : cases)
    {
        BlitProgramSourceGLES source;
        BuildBlitProgramSourceGLES(c.level, c.variant, c.convert, source);
        const std::string vertex = source.vertex, fragment = source.fragment;
        // The version has to be found at position 0, not just somewhere, because GLSL wants the
        // directive ahead of any other code.
        EXPECT_EQ(0u, vertex.find(c.version)) << "level " << c.level << ": " << vertex;
        EXPECT_EQ(0u, fragment.find(c.version)) << "level " << c.level;
        EXPECT_NE(std::string::npos, fragment.find(c.fragColor)) << "level " << c.level;
        EXPECT_NE(std::string::npos, fragment.find(c.output)) << "level " << c.level << ": " << fragment;
        // The helper function may be present only when conversion is asked for, so both a missing
        // and a needless one fail here.
        EXPECT_EQ(c.convert, fragment.find("vec3 LinearToSRGB(vec3 c)") != std::string::npos) << "level " << c.level;
        // The scale is in zw and the offset in xy, with the scale applied first. For instance, a
        // coordinate of 1 with scale 0.5 and offset 0.25 gives 0.75.
        EXPECT_NE(std::string::npos, vertex.find("texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;"));
    }
}

// Runs copies on a real device while counting GL calls. The recorder still passes the calls to the
// driver, so a test can check both the route a copy took and the pixels it left. Surfaces made by
// the helpers are kept in a list and destroyed in TearDown.
class CopiesGLESTest : public testing::Test
{
protected:
    CopiesGLESTest() : m_Recorder(GLCallRecorder::kRealDriver) {}
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        // The level is chosen before Create, which takes it into account when making the context.
        // It is process-wide state, so TearDown sets it again for the tests that follow.
        SetRenderingInterfaceGLES(4);
        m_Device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
        ASSERT_NE(nullptr, m_Device) << m_Capture.Text();
    }
    void TearDown() override
    {
        // Surfaces are destroyed through the device, so they have to go before it does.
        for (RenderSurfaceBase*& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        TEVRA_DELETE(m_Device, kMemGfxDevice);
        SetRenderingInterfaceGLES(3);
        GetGraphicsCaps() = m_SavedCaps;
    }
    RenderSurfaceBase* MakeTarget(int width, int height, int samples)
    {
        RenderSurfaceBase* surface = m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), width, height,
                                                                        samples, 1, -1, 2, kFormatRGBA8_UNorm, 0);
        // Entering the surface in the list hands its destruction to TearDown; tests don't destroy
        // it themselves.
        m_Surfaces.push_back(surface);
        return surface;
    }
    // Binds the surface and clears it to the colour.
    void Fill(RenderSurfaceBase* surface, const ColorRGBAf& color)
    {
        // Fill leaves its surface bound as the current target. Tests that copy from the current
        // target rely on this: they fill the destination first and the source last, and swapping
        // the two fills would make the copy read the destination.
        GfxRenderTargetSetup setup;
        FrameBufferGLES::InitSetup(setup, surface, nullptr);
        setup.flags = 0x10;
        m_Device->SetRenderTargets(setup);
        // The viewport is set to the full surface, so that one left from a surface of another size
        // does not carry over.
        m_Device->SetViewport(Rectf(0.0f, 0.0f, float(surface->width), float(surface->height)));
        m_Device->Clear(kGfxClearColor, &color, 1.0f, 0);
    }
    std::vector<uint8_t> Pixels(RenderSurfaceBase* surface)
    {
        const TextureRecordGLES* record = TextureIdMapGLES::Get(surface->textureID);
        // A fatal assertion can't be used in a function that returns a value, so a missing record
        // is reported here and an empty vector returned. CountColor then finds no pixels and the
        // caller's check fails too.
        EXPECT_NE(nullptr, record);
        if (record == nullptr)
            return {};
        return ReadTextureLevelGLES(m_Device->GetApi(), record->texture, GL_TEXTURE_2D, 0, surface->width,
                                    surface->height);
    }
    static int CountColor(const std::vector<uint8_t>& pixels, uint8_t r, uint8_t g, uint8_t b)
    {
        // Red, green and blue must match exactly and alpha is ignored. The bound i + 3 < size also
        // copes with an empty vector, giving 0.
        int count = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            count += pixels[i] == r && pixels[i + 1] == g && pixels[i + 2] == b ? 1 : 0;
        return count;
    }

    LogCapture m_Capture;
    GLCallRecorder m_Recorder;
    GraphicsCaps m_SavedCaps;
    GfxDeviceGLES* m_Device = nullptr;
    std::vector<RenderSurfaceBase*> m_Surfaces;
};

TEST_F(CopiesGLESTest, WholeMultisampledTargetResolvesStraightIntoTheSurface)
{
    // With a limit of one sample the source would not be multisampled and the test would say
    // nothing about resolving.
    ASSERT_GT(m_Device->GetApi().GetCaps().glesCaps.maxSamples, 1);
    RenderSurfaceBase* source = MakeTarget(32, 32, 4);
    RenderSurfaceBase* destination = MakeTarget(32, 32, 1);
    // Blue marks texels the copy did not reach; the source's green must replace all of them.
    Fill(destination, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    Fill(source, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // The counts are reset after the fills, so they cover the copy alone.
    m_Recorder.Reset();
    // Source and destination have the same size and the whole area is copied, so one framebuffer
    // blit can resolve directly.
    m_Device->CopyCurrentTargetToSurface(destination, 0, 0, 32, 32);
    EXPECT_EQ(0, m_Recorder.Count("glGenTextures")) << "no temporary surface";
    EXPECT_EQ(1, m_Recorder.Count("glBlitFramebuffer"));
    EXPECT_EQ(32 * 32, CountColor(Pixels(destination), 0, 255, 0));
}

TEST_F(CopiesGLESTest, PartOfAMultisampledTargetGoesThroughATemporarySurface)
{
    RenderSurfaceBase* source = MakeTarget(32, 32, 4);
    RenderSurfaceBase* destination = MakeTarget(16, 16, 1);
    Fill(destination, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    Fill(source, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    m_Recorder.Reset();
    m_Capture.Clear();
    // The region starts at (8, 8) in the source but lands at (0, 0). OpenGL ES allows a
    // multisampled blit only between identical rectangles, so the target is resolved into a
    // temporary surface first and the part is copied from there.
    m_Device->CopyCurrentTargetToSurface(destination, 8, 8, 8, 8);
    EXPECT_EQ("", m_Capture.Text()) << "copied without complaint";
    EXPECT_EQ(1, m_Recorder.Count("glGenTextures")) << "one temporary surface";
    // The temporary texture must be deleted within the same call, or each partial copy would leave
    // one behind.
    EXPECT_EQ(1, m_Recorder.Count("glDeleteTextures")) << "and it is gone afterwards";
    const std::vector<uint8_t> pixels = Pixels(destination);
    EXPECT_EQ(8 * 8, CountColor(pixels, 255, 0, 0)) << "the copied 8 x 8 corner";
    // 256 texels less the 64 copied leaves 192 that must still be blue.
    EXPECT_EQ(16 * 16 - 8 * 8, CountColor(pixels, 0, 0, 255)) << "the rest untouched";
    // Byte 0 is the red channel of the first texel: 255 if the copy landed there, 0 if it is still
    // blue.
    EXPECT_EQ(255, pixels[0]) << "the copy lands at (0, 0)";
}

TEST_F(CopiesGLESTest, MultisampledSurfaceResolvesIntoATexture)
{
    RenderSurfaceBase* source = MakeTarget(16, 16, 4);
    RenderSurfaceBase* destination = MakeTarget(16, 16, 1);
    Fill(destination, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    Fill(source, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // Clearing the log here means the empty text below speaks for the resolve alone, not for
    // making or filling the surfaces.
    m_Capture.Clear();
    m_Device->ResolveColorSurface(source, destination);
    EXPECT_EQ("", m_Capture.Text());
    // White differs from the blue fill in red and green, so all 256 texels matching shows that the
    // resolve replaced every one.
    EXPECT_EQ(16 * 16, CountColor(Pixels(destination), 255, 255, 255));
}

// A texture a kernel wrote as an image must see those writes before a resolve or a copy lands in
// it: one framebuffer barrier at once, and none again until it is written once more.
TEST_F(CopiesGLESTest, ADestinationWrittenAsAnImageGetsOneFramebufferBarrierFirst)
{
    // Memory barriers arrived with OpenGL ES 3.1; without the entry point there would be no calls
    // to count.
    ASSERT_NE(nullptr, m_Device->GetApi().gl.glMemoryBarrier);
    MemoryBarriersGLES& barriers = m_Device->GetMemoryBarriers();
    const char* const operations[] = {"resolve", "copy"};
    // Resolve and copy reach the destination by different device calls, so both are run through
    // the same steps with new surfaces each time.
    for (const char* operation : operations)
    {
        SCOPED_TRACE(operation);
        RenderSurfaceBase* source = MakeTarget(16, 16, 4);
        RenderSurfaceBase* destination = MakeTarget(16, 16, 1);
        Fill(destination, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        Fill(source, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        TextureRecordGLES* record = TextureIdMapGLES::Get(destination->textureID);
        ASSERT_NE(nullptr, record);
        // The operation is told apart by comparing pointers, which works because the loop variable
        // holds the very pointers stored in the array.
        auto run = [&]
        {
            if (operation == operations[0])
                m_Device->ResolveColorSurface(source, destination);
            else
                m_Device->CopyCurrentTargetToSurface(destination, 0, 0, 16, 16);
        };
        // Stamped as an image write of a dispatch is, the dispatch's own barrier point passed.
        record->imageWriteTime = barriers.GetWriteTime();
        // Pending barriers are issued before the recorder is reset, so the single barrier counted
        // below is one that the resolve or copy asked for itself.
        barriers.FlushPending(m_Device->GetApi());
        m_Recorder.Reset();
        run();
        EXPECT_EQ(1, m_Recorder.Count("glMemoryBarrier"));
        // Once the barrier has been issued, the stamped write time no longer calls for one. That
        // is what lets the second run go without.
        EXPECT_FALSE(barriers.NeedsBarrier(record->imageWriteTime, GL_FRAMEBUFFER_BARRIER_BIT));
        m_Recorder.Reset();
        run();
        EXPECT_EQ(0, m_Recorder.Count("glMemoryBarrier")) << "no writes since the barrier";
        EXPECT_EQ(16 * 16, CountColor(Pixels(destination), 255, 255, 255));
    }
}

// The same rule for a depth texture the bound target's depth is resolved into.
TEST_F(CopiesGLESTest, ADepthTextureWrittenAsAnImageGetsOneFramebufferBarrierBeforeTheDepthResolve)
{
    ASSERT_NE(nullptr, m_Device->GetApi().gl.glMemoryBarrier);
    ASSERT_TRUE(m_Device->GetApi().GetCaps().glesCaps.hasBlitFramebuffer);
    MemoryBarriersGLES& barriers = m_Device->GetMemoryBarriers();
    RenderSurfaceBase* depth = m_Device->CreateRenderDepthSurface(m_Device->AllocTextureID(), 16, 16, 1, 1, 2, 2, 0);
    ASSERT_NE(nullptr, depth);
    // This surface is not made by MakeTarget, so it has to be added to the list by hand to be
    // destroyed in TearDown.
    m_Surfaces.push_back(depth);
    TextureRecordGLES* record = TextureIdMapGLES::Get(depth->textureID);
    ASSERT_NE(nullptr, record);
    // Fill binds a target for the resolve to read from. The test counts barriers and does not look
    // at depth values.
    Fill(MakeTarget(16, 16, 1), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    record->imageWriteTime = barriers.GetWriteTime();
    // As with colour, the stamp comes first, then the flush, then the reset, so only a barrier
    // issued by the resolve is counted.
    barriers.FlushPending(m_Device->GetApi());
    m_Recorder.Reset();
    // A null source stands for the depth of the target that is bound now.
    m_Device->ResolveDepthSurface(nullptr, depth);
    EXPECT_EQ(1, m_Recorder.Count("glMemoryBarrier"));
    m_Recorder.Reset();
    m_Device->ResolveDepthSurface(nullptr, depth);
    EXPECT_EQ(0, m_Recorder.Count("glMemoryBarrier")) << "no writes since the barrier";
}

// The platform's present of an off-screen target: the target drawn over the whole view, scaled
// to it, opaque unless the view keeps alpha; the copies' own blit program is left as it was.
TEST_F(CopiesGLESTest, AnOffscreenTargetIsDrawnOverTheWholeViewWithOrWithoutItsAlpha)
{
    RenderSurfaceBase* view = MakeTarget(32, 32, 1);
    RenderSurfaceBase* viewDepth = m_Device->CreateRenderDepthSurface(0, 32, 32, 1, 1, 2, 0, 0);
    ASSERT_NE(nullptr, viewDepth);
    m_Surfaces.push_back(viewDepth);
    RenderSurfaceBase* target = MakeTarget(16, 16, 1);
    // An alpha of 0.5 tells the two modes apart: it is stored as about 128 of 255, while an opaque
    // present must give 255.
    Fill(target, ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f));
    for (bool keepAlpha : {false, true})
    {
        SCOPED_TRACE(keepAlpha ? "keeping alpha" : "opaque");
        // The view is made blue again on every pass, so red found afterwards comes from this
        // pass's blit and not from the one before.
        Fill(view, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        m_Device->SetPlatformViewGLES(static_cast<RenderSurfaceGLES*>(view), static_cast<RenderSurfaceGLES*>(viewDepth),
                                      keepAlpha);
        m_Capture.Clear();
        // The target is 16 x 16 and the view 32 x 32, so each source texel has to cover four
        // pixels of the view.
        ASSERT_TRUE(m_Device->BlitIntoPlatformViewGLES(*static_cast<RenderSurfaceGLES*>(target))) << m_Capture.Text();
        const std::vector<uint8_t> pixels = Pixels(view);
        EXPECT_EQ(32 * 32, CountColor(pixels, 255, 0, 0)) << "every pixel of the view";
        // Starting at 3 and stepping by 4 visits the alpha bytes only; i / 4 turns the byte offset
        // back into a pixel number for the message.
        for (size_t i = 3; i < pixels.size(); i += 4)
        {
            if (keepAlpha)
                ASSERT_NEAR(128, int(pixels[i]), 1) << "pixel " << i / 4;
            else
                ASSERT_EQ(255, int(pixels[i])) << "pixel " << i / 4;
        }
    }
    // A copy through the copies' program still carries the source's alpha.
    RenderSurfaceBase* copy = MakeTarget(16, 16, 1);
    // The copy reads the current target, and the presents above bound other surfaces, so the
    // target is filled again to make it current.
    Fill(target, ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f));
    m_Device->CopyCurrentTargetToSurface(copy, 0, 0, 16, 16);
    const std::vector<uint8_t> copied = Pixels(copy);
    ASSERT_EQ(size_t(16 * 16 * 4), copied.size());
    EXPECT_NEAR(128, int(copied[3]), 1);
    // The view is taken away before TearDown destroys its surfaces. With none set, the blit draws
    // nothing and returns false.
    m_Device->SetPlatformViewGLES(nullptr, nullptr, false);
    EXPECT_FALSE(m_Device->BlitIntoPlatformViewGLES(*static_cast<RenderSurfaceGLES*>(target))) << "no view";
}

TEST_F(CopiesGLESTest, BackBufferCopiesIntoATextureWithoutABlit)
{
    RenderSurfaceBase* destination = MakeTarget(16, 16, 1);
    Fill(destination, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    FrameBufferGLES& framebuffers = m_Device->GetFramebuffers();
    // Filling the default colour surface also makes it the current target, which is what the grab
    // reads.
    Fill(&framebuffers.GetDefaultColorSurface(), ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f));
    m_Recorder.Reset();
    // The grab starts at (4, 4) and takes 16 x 16 pixels, so it covers pixels 4 to 19 in both
    // directions and fills the whole destination.
    m_Device->GrabIntoRenderTexture(destination, nullptr, 4, 4, 16, 16);
    EXPECT_EQ(1, m_Recorder.Count("glCopyTexSubImage2D")) << "the same format copies straight from the target";
    EXPECT_EQ(0, m_Recorder.Count("glGenTextures"));
    EXPECT_EQ(16 * 16, CountColor(Pixels(destination), 255, 0, 255));
}

TEST_F(CopiesGLESTest, DeviceTextureOperationsReachTheTextureCode)
{
    const TextureID source = m_Device->AllocTextureID(), copy = m_Device->AllocTextureID();
    std::vector<uint8_t> pixels(8 * 8 * 4);
    // The 256 bytes take the multiples of 7 modulo 256. As 7 is odd, no value repeats, so a texel
    // or channel that ends up in the wrong place shows in the comparison.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    m_Device->UploadTexture2D(source, 2, pixels.data(), int(pixels.size()), 8, 8, kFormatRGBA8_UNorm, 1, 0);
    // The copy's storage is created with null data, so matching pixels can only come from
    // CopyTexture.
    m_Device->UploadTexture2D(copy, 2, nullptr, 0, 8, 8, kFormatRGBA8_UNorm, 1, 0);
    // The native pointer is the GL texture name cast to a pointer, not an address, and must never
    // be dereferenced.
    const GLuint name = GLuint(reinterpret_cast<uintptr_t>(m_Device->GetNativeTexturePointer(source)));
    ASSERT_NE(0u, name);
    m_Device->CopyTexture(source, copy);
    const TextureRecordGLES* record = TextureIdMapGLES::Get(copy);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(pixels, ReadTextureLevelGLES(m_Device->GetApi(), record->texture, GL_TEXTURE_2D, 0, 8, 8));
    m_Device->SetTextureName(source, "Source");
    char label[16] = {};
    GLsizei length = 0;
    // The label is compared only when the context can return one; otherwise setting the name just
    // has to do no harm.
    if (m_Device->GetApi().GetObjectLabel(7, name, sizeof(label), &length, label))
    {
        EXPECT_STREQ("Source", label);
    }
    // Deleting the texture and freeing its ID are separate steps. Between them the ID is still
    // allocated but has no GL texture, so its native pointer is null.
    m_Device->DeleteTexture(source);
    m_Device->DeleteTexture(copy);
    EXPECT_EQ(nullptr, m_Device->GetNativeTexturePointer(source));
    m_Device->FreeTextureID(source);
    m_Device->FreeTextureID(copy);
}

TEST_F(CopiesGLESTest, ArraySurfacesResolveSliceBySlice)
{
    // MakeTarget makes plain 2D surfaces, so the two-slice arrays are created here and entered in
    // the list for TearDown.
    auto makeArray = [this]()
    {
        RenderSurfaceBase* surface = m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), 8, 8, 1, 2, -1, 5,
                                                                        kFormatRGBA8_UNorm, 0);
        m_Surfaces.push_back(surface);
        return surface;
    };
    RenderSurfaceBase* source = makeArray();
    RenderSurfaceBase* destination = makeArray();
    const ColorRGBAf colors[2] = {ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)};
    for (int slice = 0; slice < 2; ++slice)
    {
        GfxRenderTargetSetup setup;
        FrameBufferGLES::InitSetup(setup, source, nullptr);
        // The slices are cleared one at a time, which Fill can't do because it never sets a slice.
        setup.depthSlice = slice;
        setup.flags = 0x10;
        m_Device->SetRenderTargets(setup);
        m_Device->SetViewport(Rectf(0.0f, 0.0f, 8.0f, 8.0f));
        m_Device->Clear(kGfxClearColor, &colors[slice], 1.0f, 0);
    }
    m_Device->ResolveColorSurface(source, destination);
    const TextureRecordGLES* record = TextureIdMapGLES::Get(destination->textureID);
    ASSERT_NE(nullptr, record);
    ApiGLES& api = m_Device->GetApi();
    // Slice 0 must be all red and slice 1 all green. The different colours would expose a resolve
    // that handled only the first slice or mixed up the two.
    EXPECT_EQ(64, CountColor(ReadTextureLevelGLES(api, record->texture, GL_TEXTURE_2D_ARRAY, 0, 8, 8, 0), 255, 0, 0));
    EXPECT_EQ(64, CountColor(ReadTextureLevelGLES(api, record->texture, GL_TEXTURE_2D_ARRAY, 0, 8, 8, 1), 0, 255, 0));
}

TEST_F(CopiesGLESTest, CopyOutOfTheTargetIsRefused)
{
    RenderSurfaceBase* source = MakeTarget(16, 16, 1);
    RenderSurfaceBase* destination = MakeTarget(16, 16, 1);
    Fill(destination, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    Fill(source, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Starting at 8 and taking 16 ends at 24, past the target's 16. The copy is refused as a whole
    // rather than cut down to the part that fits, so the destination stays blue.
    m_Device->CopyCurrentTargetToSurface(destination, 8, 8, 16, 16);
    EXPECT_TRUE(m_Capture.Contains("out of bounds")) << m_Capture.Text();
    EXPECT_EQ(16 * 16, CountColor(Pixels(destination), 0, 0, 255));
}

TEST_F(CopiesGLESTest, HalfFloatTargetReadsIntoFloatAndEightBitImages)
{
    RenderSurfaceBase* target = m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), 8, 8, 1, 1, -1, 2,
                                                                   kFormatRGBA16_SFloat, 0);
    m_Surfaces.push_back(target);
    // 0.5, 1 and 0.25 are exact in half precision, so the float readback can be compared without a
    // rounding margin.
    Fill(target, ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f));
    m_Capture.Clear();
    // The floats start at -1, a value the clear never produces, so pixels that were not written
    // stand out.
    std::vector<float> floats(8 * 8 * 4, -1.0f);
    // A row takes 8 pixels of 16 bytes, four 32-bit floats each.
    ImageReference floatImage{8, 8, 8 * 16, kTexFormatRGBAFloat, floats.data()};
    ASSERT_TRUE(m_Device->ReadPixelsIntoImage(floatImage, 0, 0, 8, 8, 0, 0));
    EXPECT_FLOAT_EQ(0.5f, floats[0]);
    EXPECT_FLOAT_EQ(1.0f, floats[1]);
    EXPECT_FLOAT_EQ(0.25f, floats[2]);
    // Index 254 of 256 is the blue channel of the last pixel, which shows that the readback
    // reached the end of the image.
    EXPECT_FLOAT_EQ(0.25f, floats[8 * 8 * 4 - 2]);
    std::vector<uint8_t> bytes(8 * 8 * 4, 0);
    ImageReference byteImage{8, 8, 8 * 4, kTexFormatRGBA32, bytes.data()};
    ASSERT_TRUE(m_Device->ReadPixelsIntoImage(byteImage, 0, 0, 8, 8, 0, 0));
    // 0.5 becomes 127.5 and 0.25 becomes 63.75 on the 0 to 255 scale. The margin of 1 allows for
    // either rounding.
    EXPECT_NEAR(128, bytes[0], 1);
    EXPECT_EQ(255, bytes[1]);
    EXPECT_NEAR(64, bytes[2], 1);
    EXPECT_FALSE(m_Capture.Contains("GL_INVALID")) << m_Capture.Text();
}

TEST_F(CopiesGLESTest, BlitOfATextureIdOutOfRangeIsSkipped)
{
    BlitProgramGLES& blit = m_Device->GetBlitProgram();
    // Draw is called directly below instead of through a copy, so the test initialises the program
    // itself.
    ASSERT_TRUE(blit.Init(m_Device->GetApi(), m_Device->GetState(), 1, false)) << m_Capture.Text();
    m_Recorder.Reset();
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // 0x100000 is the 1048576 of the message. The ID is rejected before any draw call is made, and
    // Draw returns false.
    EXPECT_FALSE(blit.Draw(m_Device->GetApi(), m_Device->GetState(), 0x100000, uv));
    EXPECT_TRUE(m_Capture.Contains("Resource ID out of range in GetResource: 1048576")) << m_Capture.Text();
    EXPECT_EQ(0, m_Recorder.Count("glDrawElements")) << "nothing is drawn";

    // A texture in range is drawn over the bound target.
    RenderSurfaceBase* source = MakeTarget(16, 16, 1);
    RenderSurfaceBase* destination = MakeTarget(16, 16, 1);
    Fill(source, ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
    // The destination is filled last so that it is the bound target when the blit draws.
    Fill(destination, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    // The blit does not go through the device's own draw calls, so their preparation step is run
    // by hand first.
    m_Device->BeforeDrawCall();
    m_Recorder.Reset();
    EXPECT_TRUE(blit.Draw(m_Device->GetApi(), m_Device->GetState(), source->textureID, uv));
    EXPECT_EQ(1, m_Recorder.Count("glDrawElements"));
    // The pixels are read from the bound framebuffer, which also shows that the blit left its
    // target bound.
    EXPECT_EQ(16 * 16, CountColor(ReadBoundColorGLES(m_Device->GetApi(), 0, 0, 16, 16), 255, 255, 0));
}
} // namespace
