// Render-surface storage on a real context: samples clamped to the device, a separate stencil
// renderbuffer where the device has no packed depth-stencil, shared surfaces freeing their GL
// objects with the last reference, and platform surfaces taking their format from the table.
#include <gtest/gtest.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Describes a surface with one mip and one slice, and creates no GL objects; the create calls in
// the tests do that. An ID of 0 asks for a renderbuffer, while any other ID used here gives a
// texture with a record in the ID map.
RenderSurfaceGLES NewSurface(TextureID id, int width, int height, bool color, int samples = 1)
{
    RenderSurfaceGLES surface = {};
    surface.textureID = id;
    surface.width = surface.scaledWidth = uint16_t(width);
    surface.height = surface.scaledHeight = uint16_t(height);
    surface.depth = 1;
    surface.samples = uint8_t(samples);
    surface.mipCount = 1;
    surface.dimension = 2;
    surface.colorSurface = color ? 1 : 0;
    return surface;
}

class RenderSurfacesGLESTest : public testing::Test
{
protected:
    RenderSurfacesGLESTest() : m_Recorder(GLCallRecorder::kRealDriver), m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES32) {}
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // context without checking it again.
        ASSERT_TRUE(m_GLES.ok) << m_Capture.Text();
        m_State = std::make_unique<DeviceStateGLES>(m_GLES.api);
        m_State->Invalidate();
        // Drops the calls made while setting up, so each test counts only its own.
        m_Recorder.Reset();
    }

    LogCapture m_Capture;
    GLCallRecorder m_Recorder;
    RealContextGLES m_GLES;
    // Refers into m_GLES and so has to be declared after it. The device state below is built on
    // the same call layer and is destroyed before the context.
    ApiGLES& api = m_GLES.api;
    std::unique_ptr<DeviceStateGLES> m_State;
};

TEST_F(RenderSurfacesGLESTest, SamplesAreClampedToTheDevicesMaximum)
{
    // The call layer was set up with a pointer to these caps, so a change here is meant to reach
    // the create call without a new context. With a maximum of 2, the requested 4 samples become
    // 2, and the surface itself is updated.
    m_GLES.caps.glesCaps.maxSamples = 2;
    RenderSurfaceGLES surface = NewSurface(0, 16, 16, true, 4);
    CreateColorSurfaceGLES(api, surface, kFormatRGBA8_UNorm);
    EXPECT_EQ(2, surface.samples);
    ASSERT_NE(0u, surface.renderbuffer) << "no texture ID: a renderbuffer";
    GLint samples = 0;
    api.gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.renderbuffer);
    api.gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    api.gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (m_GLES.caps.hasMultiSample)
    {
        // GL may allocate more samples than were asked for, so the driver's count is only checked
        // from below.
        EXPECT_GE(samples, 2);
    }
    EXPECT_TRUE(DestroyRenderSurfaceGLES(api, *m_State, surface));
}

TEST_F(RenderSurfacesGLESTest, ADepthRenderbufferGetsItsOwnStencilWithoutPackedDepthStencil)
{
    struct Case
    {
        GraphicsFormat format;
        bool packed;
        bool stencil;
    };
    // Without packed depth-stencil even the D24 format that has no stencil gets a stencil
    // renderbuffer, as the second row expects. With it, one renderbuffer is enough.
    const Case cases[] = {
        {kFormatD24_UNorm_S8_UInt, false, true},
        {kFormatD24_UNorm, false, true},
        {kFormatD24_UNorm_S8_UInt, true, false},
        {kFormatD16_UNorm, true, false},
    };
    for (const Case& c : cases)
    {
        m_GLES.caps.glesCaps.hasPackedDepthStencil = c.packed;
        RenderSurfaceGLES surface = NewSurface(0, 32, 32, false);
        m_Recorder.Reset();
        CreateDepthSurfaceGLES(api, surface, c.format);
        EXPECT_NE(0u, surface.renderbuffer) << int(c.format);
        EXPECT_EQ(c.stencil, surface.stencilRenderbuffer != 0) << int(c.format) << " packed " << c.packed;
        // Storage may come from either the plain or the multisample call, so the two are added up:
        // one allocation for depth, and a second where the stencil is separate.
        EXPECT_EQ(c.stencil ? 2 : 1, m_Recorder.Count("glRenderbufferStorage") +
                                         m_Recorder.Count("glRenderbufferStorageMultisample"));
        DestroyRenderSurfaceGLES(api, *m_State, surface);
    }
}

TEST_F(RenderSurfacesGLESTest, ASharedSurfaceFreesItsGLObjectsAtTheLastDestroy)
{
    RenderSurfaceGLES first = NewSurface(300, 16, 16, true);
    CreateColorSurfaceGLES(api, first, kFormatRGBA8_UNorm);
    // This pointer leads to the record of ID 300, which goes with the first surface, so it is not
    // used after that surface is destroyed.
    const TextureRecordGLES* record = TextureIdMapGLES::Get(300);
    ASSERT_NE(nullptr, record);
    EXPECT_NE(0u, record->texture);
    EXPECT_EQ(GLenum(GL_TEXTURE_2D), record->target);
    EXPECT_EQ(1, record->mipCount);
    RenderSurfaceGLES second = NewSurface(301, 16, 16, true);
    // The second surface gets its own record under 301 but shares the first one's GL texture,
    // which now has two users.
    AliasRenderSurfaceGLES(second, first);
    ASSERT_NE(nullptr, TextureIdMapGLES::Get(301));
    EXPECT_EQ(record->texture, TextureIdMapGLES::Get(301)->texture);
    m_Recorder.Reset();
    // False means the GL objects are still in use by another surface; only the last destroy
    // returns true and deletes the texture.
    EXPECT_FALSE(DestroyRenderSurfaceGLES(api, *m_State, first));
    EXPECT_EQ(0, m_Recorder.Count("glDeleteTextures"));
    EXPECT_EQ(nullptr, TextureIdMapGLES::Get(300)) << "the first one's record went";
    EXPECT_TRUE(DestroyRenderSurfaceGLES(api, *m_State, second));
    EXPECT_EQ(1, m_Recorder.Count("glDeleteTextures"));
    EXPECT_EQ(nullptr, TextureIdMapGLES::Get(301));
}

TEST_F(RenderSurfacesGLESTest, AMipmappedTextureSurfaceHasItsFullChain)
{
    RenderSurfaceGLES surface = NewSurface(302, 64, 16, true);
    surface.flags = kSurfaceGLESMipmap;
    CreateColorSurfaceGLES(api, surface, kFormatRGBA8_UNorm);
    const TextureRecordGLES* record = TextureIdMapGLES::Get(302);
    ASSERT_NE(nullptr, record);
    // The longer side sets the length of the chain: 64 takes six halvings to reach 1, which makes
    // seven levels. The 16 side gets there at level 4 and stays at 1.
    EXPECT_EQ(7, record->mipCount);
    EXPECT_EQ(64, record->width);
    DestroyRenderSurfaceGLES(api, *m_State, surface);
}

TEST_F(RenderSurfacesGLESTest, PlatformSurfacesTakeTheFormatTheTableGivesTheirInternalFormat)
{
    const GLenum rgba8 = api.GetFormatTable().GetFormatDesc(kFormatRGBA8_UNorm).internalFormat;
    struct Case
    {
        GLenum internal;
        int format;
    };
    // The second row takes its internal format from the table itself, so looking it up in reverse
    // must lead back to the same entry.
    const Case cases[] = {{0x1234, 8}, {rgba8, kFormatRGBA8_UNorm}, {GL_ETC1_RGB8_OES, 120}};
    for (const Case& c : cases)
    {
        SurfaceSizeGLES size;
        size.width = 40;
        size.height = 30;
        size.backBuffer = true;
        // Given no surface, the call allocates one, which the test has to free at the end of the
        // pass.
        RenderSurfaceGLES* surface =
            RegisterPlatformSurfaceGLES(api, nullptr, true, 2, 303, 0, c.internal, kSurfaceGLESTransient, &size);
        ASSERT_NE(nullptr, surface);
        // The ETC1 row can be compared only where the table's entry 120 really uses that internal
        // format; on a device where it does not, the format check is passed over and the rest
        // still runs.
        if (c.internal != GL_ETC1_RGB8_OES || api.GetFormatTable().GetFormatDesc(120).internalFormat != GL_ETC1_RGB8_OES)
        {
            EXPECT_EQ(c.format, surface->format) << std::hex << c.internal;
        }
        EXPECT_EQ(40, surface->width);
        EXPECT_EQ(1, surface->backBuffer);
        // The transient flag means the contents need not survive between passes, hence no load and
        // no store.
        EXPECT_EQ(kLoadActionDontCare, surface->loadAction);
        EXPECT_EQ(kStoreActionDontCare, surface->storeAction);
        const TextureRecordGLES* record = TextureIdMapGLES::Get(303);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(surface->format, record->format);
        EXPECT_EQ(30, record->height);
        // Releases the surface's record but not the structure, which is deleted separately. Both
        // have to happen in each pass, because the next one registers ID 303 again.
        DestroyRenderSurfaceGLES(api, *m_State, *surface);
        TEVRA_DELETE(surface, kMemGfxDevice);
    }
    // A proxy keeps no storage of its own.
    RenderSurfaceGLES proxy = NewSurface(0, 1, 1, true);
    SurfaceSizeGLES size;
    size.width = 320;
    size.height = 200;
    // Here an existing surface is passed and filled in place: its 1 x 1 size becomes 320 x 200. It
    // lives on the stack, so it is destroyed below but not deleted.
    RegisterPlatformSurfaceGLES(api, &proxy, true, 2, 0, 0, 0, kSurfaceGLESProxy, &size);
    EXPECT_EQ(uint32_t(kSurfaceGLESProxy), proxy.flags);
    EXPECT_EQ(320, proxy.width);
    EXPECT_EQ(0u, proxy.renderbuffer);
    DestroyRenderSurfaceGLES(api, *m_State, proxy);
}
} // namespace
