// Render textures over a recording null device: defaults, validation, creation, setters and
// memory; the temporary pool; the surface map; target activation and clears.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureMap.h"
#include "Runtime/Graphics/StereoDisplay.h"
#include "Runtime/Graphics/RenderTextures/StereoRenderTexture.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Drives render textures, the temporary pool, the surface map, camera targets, clears and stereo
// pairs against a device that writes down what it is asked to do. RenderTargetDevice notes the
// arguments of a call and then forwards it to its base; the tests read those notes back through
// m_Targets. The fixture installs the device first and starts an empty pool on it, and takes the
// pool down before the rest. The current camera, the stereo display and the surface map are shared
// by the whole process, so tests that change them put them back before their local objects go.
class RenderTargetDevice : public TextureRecordingDevice
{
public:
    struct Surface
    {
        int samples;
        uint32_t flags;
        TextureID id;
    };
    // The request is noted before it is forwarded, so an empty list proves that creation was
    // refused before reaching the device.
    RenderSurfaceBase* CreateRenderColorSurface(TextureID id, int width, int height, int samples, int depth,
                                                int mipLimit, int dimension, GraphicsFormat format,
                                                uint32_t flags) override
    {
        colors.push_back({samples, flags, id});
        return TextureRecordingDevice::CreateRenderColorSurface(id, width, height, samples, depth, mipLimit,
                                                                dimension, format, flags);
    }
    // Only the source is kept, as a pointer to compare with; the list does not own the surface.
    void ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override
    {
        resolves.push_back(src);
        TextureRecordingDevice::ResolveColorSurface(src, dst);
    }
    // Notes the scissor as it stands at the moment of the clear, since the caller may restore it
    // right afterwards. A rectangle of -1 values means the scissor was off.
    void Clear(uint32_t flags, const ColorRGBAf* color, float depth, uint32_t stencil) override
    {
        clearScissors.push_back(IsScissorEnabled() ? GetScissorRect() : Rectf(-1, -1, -1, -1));
        TextureRecordingDevice::Clear(flags, color, depth, stencil);
    }
    // Stores a copy of the whole setup, so the last entry describes the most recent binding even
    // after the caller's own setup is gone.
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        setups.push_back(setup);
        TextureRecordingDevice::SetRenderTargetsImpl(setup);
    }
    std::vector<Surface> colors;
    std::vector<RenderSurfaceBase*> resolves;
    std::vector<Rectf> clearScissors;
    std::vector<GfxRenderTargetSetup> setups;
};

class RenderTextureTest : public TextureDeviceTest
{
protected:
    // Installs its own device instead of calling the base set-up. The capabilities are saved
    // before any of them is changed, so the saved copy holds the values from before the test.
    void SetUp() override
    {
        StartObjectModelForTests();
        m_SavedCaps = GetGraphicsCaps();
        SetGfxThreadingMode(0);
        // Both pointers name the same object; the second has the derived type and gives access to
        // the recorded lists.
        m_Device = m_Targets = TEVRA_NEW(RenderTargetDevice, kMemGfxDevice)();
        InstallGfxDevice(*m_Device);
        GraphicsCaps& caps = GetGraphicsCaps();
        // Every format is reported as usable in every way, so no test fails over format support.
        for (uint32_t& usage : caps.formatUsage)
            usage = ~0u;
        caps.maxRenderTextureSize = 4096;
        caps.hasMultiSample = true;
        // A fresh pool for each test; the engine's own comes back afterwards.
        m_HadPool = GetRenderBufferManagerPtr() != nullptr;
        // An existing pool is removed first so that entry counts start from zero and names start
        // at "TempBuffer 1".
        CleanupRenderBufferManager();
        ASSERT_TRUE(InitializeRenderBufferManager());
    }
    // The pool goes before the base tears down, because deleting pooled buffers calls the device.
    // If the engine had a pool before the test, a new one is started in its place.
    void TearDown() override
    {
        CleanupRenderBufferManager();
        if (m_HadPool)
            InitializeRenderBufferManager();
        TextureDeviceTest::TearDown();
    }
    // Remembers the instance ID and not the pointer, so a test may destroy the texture itself
    // without leaving a dangling entry in m_Made.
    RenderTexture* Make()
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }
    // A camera drawing into a render texture of that size (its pixel size without a screen).
    Camera* MakeCameraInto(int width, int height)
    {
        RenderTexture* target = Make();
        target->SetWidth(width);
        target->SetHeight(height);
        Camera* camera = CreateObjectFromCode<Camera>();
        m_Made.push_back(camera->GetInstanceID());
        // The viewport covers the whole target, so the camera's pixel size equals width x height
        // until a test narrows it.
        camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
        camera->SetTargetTexture(target);
        return camera;
    }
    RenderTargetDevice* m_Targets = nullptr;
    bool m_HadPool = false;
    ShaderPassContext m_Context;
};

TEST_F(RenderTextureTest, NewTextureHasTheDefaultDescription)
{
    const RenderTextureDesc& desc = Make()->GetRenderTextureDesc();
    EXPECT_EQ(256, desc.width);
    EXPECT_EQ(256, desc.height);
    EXPECT_EQ(1, desc.antiAliasing);
    EXPECT_EQ(kFormatRGBA8_UNorm, desc.colorFormat);
    EXPECT_EQ(2u, desc.depthFormat);
    EXPECT_EQ(2u, desc.dimension);
    EXPECT_EQ(-1, desc.mipCount);
    // The flags are compared as a whole, so an additional default flag would fail here as well.
    EXPECT_EQ(uint32_t{kRTFlagAutoGenerateMips | kRTFlagFlipOnTopOrigin}, desc.flags);
}

TEST_F(RenderTextureTest, ValidationOfSizes)
{
    struct Case
    {
        int width, height, dimension, maxSize;
        bool valid;
        int outWidth, outHeight;
        const char* message;
    };
    // 8192 x 2048 is over the limit of 4096 and is halved on both sides to 4096 x 1024, which
    // keeps its shape; 5000 x 5000 is refused instead. The last two cube cases differ in cause: 64
    // x 32 is not square, and 48 x 48 is square but no power of two.
    const Case cases[] = {
        {5000, 5000, 2, 4096, false, 0, 0, "RenderTexture.Create failed: requested size is too large."},
        {8192, 2048, 2, 4096, true, 4096, 1024, nullptr},
        {8, 8, 2, 2, false, 0, 0, "RenderTexture.Create failed: maxRenderTextureSize(2) is too small"},
        {64, 32, 4, 4096, false, 0, 0, "cube maps must be power of two and width must match height"},
        {48, 48, 4, 4096, false, 0, 0, "cube maps must be power of two and width must match height"},
        {0, 16, 2, 4096, false, 0, 0, "width & height must be larger than 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " max " << c.maxSize);
        // This is a copy, so a case's limit does not reach the next case or the device's own
        // capabilities.
        GraphicsCaps caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = c.maxSize;
        RenderTextureDesc desc;
        desc.width = c.width;
        desc.height = c.height;
        desc.dimension = static_cast<uint32_t>(c.dimension);
        LogCapture capture;
        // ValidateDesc works on the description in place: the reduced size is read back from desc.
        EXPECT_EQ(c.valid, RenderTexture::ValidateDesc(desc, nullptr, caps));
        if (c.valid)
        {
            EXPECT_EQ(c.outWidth, desc.width);
            EXPECT_EQ(c.outHeight, desc.height);
        }
        else
            EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
    }
}

// Out-of-range depth and colour formats are refused before any table is indexed with them,
// whether validated or created with validation skipped.
TEST_F(RenderTextureTest, InvalidDepthOrColorFormatIsRefusedBeforeUse)
{
    // One round spoils the depth format and the other the colour format. The rest of the
    // description keeps its defaults, so the message can be tied to the one bad value.
    for (bool depth : {true, false})
    {
        RenderTextureDesc desc;
        if (depth)
            desc.depthFormat = 3;
        else
            desc.colorFormat = static_cast<GraphicsFormat>(151);
        const char* message = depth ? "Invalid DepthBufferFormat!" : "Invalid format used to a RenderTexture object";
        {
            LogCapture capture;
            EXPECT_FALSE(RenderTexture::ValidateDesc(desc, nullptr, GetGraphicsCaps()));
            EXPECT_TRUE(capture.Contains(message)) << capture.Text();
        }
        RenderTexture* texture = Make();
        LogCapture capture;
        // The setter already logs the problem, yet the texture may still be asked to create
        // itself, so the refusal is checked again there.
        texture->SetRenderTextureDesc(desc);
        EXPECT_TRUE(capture.Contains(message));
        // Emptied just before the call, so a surface in the list could only come from this
        // creation.
        m_Targets->colors.clear();
        EXPECT_FALSE(texture->Create(kRTCreateSkipValidation));
        EXPECT_FALSE(texture->IsCreated());
        EXPECT_TRUE(m_Targets->colors.empty()) << "the device never sees the bad value";
        EXPECT_EQ(0u, texture->GetRuntimeMemorySize());
    }
}

TEST_F(RenderTextureTest, CreationCountsItsBytesOnTheDevice)
{
    RenderTexture* texture = Make();
    ASSERT_TRUE(texture->Create());
    // 256 * 256 pixels at 4 bytes are 262144 bytes for colour, and the depth buffer counts the
    // same again, 524288 in all.
    EXPECT_EQ(262144u + 262144u, texture->GetRuntimeMemorySize());
    EXPECT_EQ(int64_t{524288}, Device().GetRenderTextureBytes());
    // Creation enters the colour surface in the map, which leads from a surface back to its
    // texture.
    EXPECT_EQ(texture, RenderTextureMap::Query(texture->GetColorSurface()));
    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(0, Device().GetRenderTextureBytes());
    // A null surface is a valid question and has no owner.
    EXPECT_EQ(nullptr, RenderTextureMap::Query(nullptr));
}

TEST_F(RenderTextureTest, SamplesWithoutDepthBufferAreCappedAt32)
{
    RenderTexture* texture = Make();
    texture->SetDepthFormat(0);
    texture->SetAntiAliasing(64);
    // Validation is skipped, so the limit of 32 seen below is applied by the creation itself and
    // does not depend on the description having been checked.
    ASSERT_TRUE(texture->Create(kRTCreateSkipValidation));
    ASSERT_FALSE(m_Targets->colors.empty());
    EXPECT_EQ(32, m_Targets->colors[0].samples);
}

// Runs through both depth settings with and without a native failure. A missing depth buffer must
// not be mistaken for a failed one, so the depthless texture is created without an error in the
// log.
TEST_F(RenderTextureTest, ADepthlessTextureIsMadeAndAFailedNativeSurfaceRefused)
{
    const struct
    {
        uint32_t depthFormat;
        bool failNative, created;
    } cases[] = {{0, false, true}, {2, false, true}, {0, true, false}, {2, true, false}};
    for (const auto& c : cases)
    {
        RenderTexture* texture = Make();
        texture->SetDepthFormat(c.depthFormat);
        m_Targets->SetFailSurfaceCreation(c.failNative);
        LogCapture capture;
        EXPECT_EQ(c.created, texture->Create()) << c.depthFormat << " " << c.failNative;
        EXPECT_EQ(!c.created, capture.Contains("RenderTexture.Create failed")) << c.depthFormat;
        EXPECT_EQ(c.created, texture->IsCreated());
        // The device's total equals this one texture's size because each round releases its
        // texture before the next. A failed creation must leave nothing counted.
        EXPECT_EQ(c.created ? int64_t(texture->GetRuntimeMemorySize()) : 0, Device().GetRenderTextureBytes());
        // The failure switch stays on the device until it is turned off. Release is then called on
        // textures that were never created too.
        m_Targets->SetFailSurfaceCreation(false);
        texture->Release();
    }
}

TEST_F(RenderTextureTest, SettersOnACreatedTextureAreRefused)
{
    RenderTexture* texture = Make();
    ASSERT_TRUE(texture->Create());
    LogCapture capture;
    // 256 is the width the texture already has. It is refused all the same, so the refusal depends
    // on the texture being created and not on the value changing.
    texture->SetWidth(256);
    EXPECT_TRUE(capture.Contains("Setting width of already created render texture is not supported!"));
    texture->SetHeight(128);
    EXPECT_TRUE(capture.Contains("Setting height of already created render texture is not supported!"));
    // The refused height of 128 left the old value in place.
    EXPECT_EQ(256, texture->GetRenderTextureDesc().height);
}

TEST_F(RenderTextureTest, ReleaseAllDestroysEverySurface)
{
    RenderTexture* a = Make();
    RenderTexture* b = Make();
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(b->Create());
    // Only the surfaces go; both texture objects stay alive and can still be asked about their
    // state.
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
}

TEST_F(RenderTextureTest, PoolNamesTexturesAndReusesThem)
{
    RenderBufferManager& pool = *GetRenderBufferManagerPtr();
    RenderTexture* a = pool.GetTempBuffer(64, 32, 2, kFormatRGBA8_UNorm, 0, 1, 0);
    RenderTexture* b = pool.GetTempBuffer(64, 32, 2, kFormatRGBA8_UNorm, 0, 1, 0);
    ASSERT_NE(nullptr, a);
    // The first texture is still in use, so an identical request has to make a second one.
    ASSERT_NE(a, b);
    EXPECT_STREQ("TempBuffer 1 64x32", a->GetName());
    EXPECT_STREQ("TempBuffer 2 64x32", b->GetName());
    // These settings are changed to show that a texture coming back out of the pool does not carry
    // over what its last user set.
    a->SetAnisoLevel(4);
    a->SetWrapMode(kTexWrapRepeat);
    pool.ReleaseTempBuffer(a);
    // If the second release added another entry, the same texture could later be handed to two
    // users at once.
    pool.ReleaseTempBuffer(a);
    EXPECT_EQ(1, pool.GetFreeTextureCount()) << "a double release keeps one entry";
    RenderTexture* again = pool.GetTempBuffer(64, 32, 2, kFormatRGBA8_UNorm, 0, 1, 0);
    EXPECT_EQ(a, again);
    // Sampler settings are back to no anisotropy and clamping, while the surfaces are kept: the
    // reused texture is still created.
    EXPECT_EQ(0, again->GetSettings().m_Aniso);
    EXPECT_EQ(kTexWrapClamp, again->GetSettings().m_WrapU);
    EXPECT_TRUE(again->IsCreated());
}

TEST_F(RenderTextureTest, FreeTextureSurvivesFifteenCollections)
{
    RenderBufferManager& pool = *GetRenderBufferManagerPtr();
    RenderTexture* texture = pool.GetTempBuffer(16, 16, 0, kFormatRGBA8_UNorm, 0, 1, 0);
    // The ID is taken while the texture lives, since the pointer must not be used once the pool
    // has destroyed it.
    const int32_t id = texture->GetInstanceID();
    pool.ReleaseTempBuffer(texture);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(0, pool.GarbageCollect(15));
    EXPECT_NE(nullptr, Object::IDToPointer(id));
    // Passes 1 to 15 return 0, and the sixteenth exceeds the limit of 15 and destroys one texture.
    EXPECT_EQ(1, pool.GarbageCollect(15));
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(0, pool.GetTextureEntryCount());
}

TEST_F(RenderTextureTest, PoolRefusesOrdinaryTexturesAndUnservableSizes)
{
    RenderBufferManager& pool = *GetRenderBufferManagerPtr();
    RenderTexture* ordinary = Make();
    LogCapture capture;
    // The texture was made outside the pool, so the release is logged and the free list stays
    // empty. Accepting it would let the pool hand out a texture it does not own.
    pool.ReleaseTempBuffer(ordinary);
    EXPECT_TRUE(capture.Contains("Attempting to release a non-temporary RenderTexture as a temporary texture."));
    EXPECT_EQ(0, pool.GetFreeTextureCount());
    // A cube needs equal sides, so 64 x 32 is refused. The next request is square but passes 0
    // where the other requests pass 1, and gets null as well.
    EXPECT_EQ(nullptr, pool.GetTempBuffer(64, 32, 2, kFormatRGBA8_UNorm, kTempFlagCube, 1, 0));
    EXPECT_EQ(nullptr, pool.GetTempBuffer(64, 64, 2, kFormatRGBA8_UNorm, 0, 0, 0));
    EXPECT_EQ(nullptr, pool.GetTempBuffer(-2, -2, 2, kFormatRGBA8_UNorm, 0, 1, 0)) << "no camera";
}

// Follows one buffer through release, search, reuse and ageing. The counts of free buffers are
// exact, so they depend on the empty pool from the set-up.
TEST_F(RenderTextureTest, PooledBuffersAreFoundByTheirDescriptionAndCollectedLikeTextures)
{
    RenderBufferManager& pool = *GetRenderBufferManagerPtr();
    GfxBuffer* a = pool.GetTempGfxBuffer(256, kGfxBufferTargetVertex, kGfxBufferUsageDynamic, 16);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(256u, a->GetSize());
    EXPECT_EQ(1u, m_Targets->CountCalls("CreateBuffer"));
    EXPECT_EQ(1u, m_Targets->CountCalls("UpdateBuffer")) << "a new buffer is given storage";
    pool.ReleaseTempGfxBuffer(a);
    // Releasing null adds nothing: the count below stays at one.
    pool.ReleaseTempGfxBuffer(nullptr);
    EXPECT_EQ(1, pool.GetFreeBufferCount());

    // Another size, stride, target or usage is another buffer; the same description the pooled one.
    const struct
    {
        uint64_t size;
        int32_t target, usage;
        uint32_t stride;
        bool reused;
    } cases[] = {
        {512, kGfxBufferTargetVertex, kGfxBufferUsageDynamic, 16, false},
        {256, kGfxBufferTargetVertex, kGfxBufferUsageDynamic, 8, false},
        {256, kGfxBufferTargetIndex, kGfxBufferUsageDynamic, 16, false},
        {256, kGfxBufferTargetVertex, kGfxBufferUsageStatic, 16, false},
        {256, kGfxBufferTargetVertex, kGfxBufferUsageDynamic, 16, true},
    };
    std::vector<GfxBuffer*> taken;
    for (const auto& c : cases)
    {
        GfxBuffer* buffer = pool.GetTempGfxBuffer(c.size, c.target, c.usage, c.stride);
        ASSERT_NE(nullptr, buffer);
        // Address equality is what tells a reused buffer from a new one with the same description.
        EXPECT_EQ(c.reused, buffer == a) << c.size << " " << c.stride;
        taken.push_back(buffer);
    }
    // The only free buffer was taken by the last row, and the four new ones went straight to their
    // user.
    EXPECT_EQ(0, pool.GetFreeBufferCount());
    for (GfxBuffer* buffer : taken)
        pool.ReleaseTempGfxBuffer(buffer);
    // Four new buffers and the reused one make five.
    EXPECT_EQ(5, pool.GetFreeBufferCount());

    for (int i = 0; i < 15; ++i)
        pool.GarbageCollect(15);
    EXPECT_EQ(5, pool.GetFreeBufferCount()) << "unused for 15 frames";
    EXPECT_EQ(0u, m_Targets->CountCalls("DeleteBuffer"));
    // As with textures, the sixteenth pass is the one that deletes, and all five go together since
    // they were released together.
    pool.GarbageCollect(15);
    EXPECT_EQ(0, pool.GetFreeBufferCount());
    EXPECT_EQ(5u, m_Targets->CountCalls("DeleteBuffer"));

    // Free buffers go with the device, while it can still delete them.
    pool.ReleaseTempGfxBuffer(pool.GetTempGfxBuffer(64, kGfxBufferTargetVertex, kGfxBufferUsageStatic, 4));
    EXPECT_EQ(1, pool.GetFreeBufferCount());
    // This call does not wait for buffers to age: the one just released is deleted at once, which
    // brings the count from 5 to 6.
    pool.DeleteFreeGfxBuffers();
    EXPECT_EQ(0, pool.GetFreeBufferCount());
    EXPECT_EQ(6u, m_Targets->CountCalls("DeleteBuffer"));
}

// Sizes that are not positive are worked out from the current camera, so without one there is
// nothing to compute and the request returns null.
TEST_F(RenderTextureTest, CameraRelativeSizesComeFromTheCurrentCamera)
{
    RenderBufferManager& pool = *GetRenderBufferManagerPtr();
    EXPECT_EQ(nullptr, pool.GetTempBuffer(-2, -2, 2, kFormatRGBA8_UNorm, 0, 1, 0)) << "no current camera";
    Camera* camera = MakeCameraInto(1280, 720);
    GetRenderManager().SetCurrentCamera(camera);
    // -2 asks for half the camera's size: 1280 / 2 = 640 by 720 / 2 = 360.
    RenderTexture* half = pool.GetTempBuffer(-2, -2, 2, kFormatRGBA8_UNorm, 0, 1, 0);
    // One size of 0 is enough to get the camera's full size: the width of 512 is ignored and the
    // texture is 1280 x 720.
    RenderTexture* full = pool.GetTempBuffer(512, 0, 2, kFormatRGBA8_UNorm, 0, 1, 0);
    ASSERT_NE(nullptr, half);
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(640, half->GetDataWidth());
    EXPECT_EQ(360, half->GetDataHeight());
    EXPECT_EQ(1280, full->GetDataWidth());
    EXPECT_EQ(720, full->GetDataHeight());

    // A destroyed camera is current no more.
    DestroySingleObject(camera);
    EXPECT_EQ(nullptr, GetRenderManager().GetCurrentCamera());
    EXPECT_EQ(nullptr, pool.GetTempBuffer(-1, -1, 2, kFormatRGBA8_UNorm, 0, 1, 0));
}

// Tries camera, rendering flag, stereo mode and target in combination. The texture, the camera's
// target and the back buffer all have different sizes, so the resulting viewport shows which of
// them it was computed from.
TEST_F(RenderTextureTest, ViewportFollowsTheRenderingCameraAndTheStereoMode)
{
    RenderSurfaceBase* backColor = Device().CreateRenderColorSurface(0, 1024, 768, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    RenderSurfaceBase* backDepth = Device().CreateRenderDepthSurface(0, 1024, 768, 1, 1, 2, 2, 0);
    Device().SetBackBufferColorDepthSurface(backColor, backDepth);
    RenderTexture* texture = Make();
    texture->SetWidth(400);
    texture->SetHeight(200);
    Camera* camera = MakeCameraInto(1000, 500);
    // Over the 400 x 200 texture this rectangle is (100, 0, 200, 100). Over the camera's own 1000
    // x 500 pixels it is (250, 0, 500, 250); the 1024 x 768 of the back buffer does not enter into
    // it.
    camera->SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 0.5f));
    RenderBufferManager& pool = *GetRenderBufferManagerPtr();
    RenderManager& manager = GetRenderManager();
    const struct
    {
        bool current, rendering;
        int stereoMode;
        bool backBuffer;
        Rectf viewport;
    } cases[] = {
        // A texture outside stereo is bound whole, whatever camera renders.
        {true, true, 0, false, Rectf(0, 0, 400, 200)},
        // In stereo: the rendering camera's normalised rectangle over the texture.
        {true, true, 1, false, Rectf(100, 0, 200, 100)},
        // A current camera that does not render yet does not count.
        {true, false, 1, false, Rectf(0, 0, 400, 200)},
        {false, false, 1, false, Rectf(0, 0, 400, 200)},
        // The back buffer: the rendering camera's pixel viewport.
        {true, true, 0, true, Rectf(250, 0, 500, 250)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.current << c.rendering << " stereo " << c.stereoMode << " back "
                                        << c.backBuffer);
        manager.SetCurrentCamera(c.current ? camera : nullptr);
        manager.SetCurrentCameraRendering(c.rendering);
        pool.SetCameraStereoMode(c.stereoMode);
        // A null texture selects the back buffer. The viewport is worked out at this call, so the
        // camera and the stereo mode have to be set before it.
        RenderTexture::SetActive(c.backBuffer ? nullptr : texture);
        EXPECT_EQ(c.viewport, Device().GetViewport());
    }
    // The stereo mode and the current camera outlive this function's variables, so they are reset
    // before the surfaces go.
    pool.SetCameraStereoMode(0);
    manager.SetCurrentCamera(nullptr);
    Device().DestroyRenderSurface(backColor);
    Device().DestroyRenderSurface(backDepth);
}

TEST_F(RenderTextureTest, ViewportRoundsTheCamerasRectangleToWholePixels)
{
    // Odd sizes make half of each side fall between two pixels, which is the case that needs
    // rounding.
    Camera* camera = MakeCameraInto(101, 51);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    GetRenderManager().SetCurrentCamera(camera);
    GetRenderManager().SetCurrentCameraRendering(true);
    RenderSurfaceBase* backColor = Device().CreateRenderColorSurface(0, 64, 64, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    // The back buffer may be set without a depth surface.
    Device().SetBackBufferColorDepthSurface(backColor, nullptr);
    RenderTexture::SetActive(nullptr);
    // 50.5 x 25.5 pixels become 51 x 26.
    EXPECT_EQ(Rectf(0, 0, 51, 26), Device().GetViewport());
    GetRenderManager().SetCurrentCamera(nullptr);
    Device().DestroyRenderSurface(backColor);
}

// The current target texture is remembered by instance ID. Destroying an unrelated texture leaves
// the ID alone, and destroying the target itself sets it to 0.
TEST_F(RenderTextureTest, ReleasingTheCurrentTargetTextureDropsItFromTheCurrentCameraState)
{
    RenderTexture* target = Make();
    RenderTexture* other = Make();
    Camera* camera = MakeCameraInto(64, 64);
    GetRenderManager().SetCurrentCamera(camera);
    GetRenderManager().SetCurrentTargetTextureInstanceID(target->GetInstanceID());
    DestroySingleObject(other);
    EXPECT_EQ(target->GetInstanceID(), GetRenderManager().GetCurrentTargetTextureInstanceID());
    DestroySingleObject(target);
    EXPECT_EQ(0, GetRenderManager().GetCurrentTargetTextureInstanceID());
    GetRenderManager().SetCurrentCamera(nullptr);
}

// The map starts with 64 buckets and doubles once it is more than two thirds full: 42 entries
// still fit under 42.67, and the 43rd takes it to 128.
TEST_F(RenderTextureTest, MapGrowsAtThe43rdSurface)
{
    // The vector gets its full size at once, so the addresses used as keys do not move while they
    // are in the map.
    std::vector<RenderSurfaceBase> surfaces(50);
    RenderTexture* owner = Make();
    for (int i = 0; i < 42; ++i)
        RenderTextureMap::Update(&surfaces[i], owner);
    EXPECT_EQ(64, RenderTextureMap::GetBucketCount());
    RenderTextureMap::Update(&surfaces[42], owner);
    EXPECT_EQ(128, RenderTextureMap::GetBucketCount());
    // A key that is already present keeps its one entry even when its owner becomes null, so the
    // size stays at 43 and does not drop.
    RenderTextureMap::Update(&surfaces[3], nullptr);
    EXPECT_EQ(43, RenderTextureMap::GetSize()) << "an update replaces";
    RenderTextureMap::Remove(&surfaces[5]);
    EXPECT_EQ(nullptr, RenderTextureMap::Query(&surfaces[5]));
    EXPECT_EQ(owner, RenderTextureMap::Query(&surfaces[6]));
    // The map outlives this test, so entries for these local surfaces must not stay behind. The
    // sixth was removed above, and removing it again does nothing.
    for (int i = 0; i < 43; ++i)
        RenderTextureMap::Remove(&surfaces[i]);
}

TEST_F(RenderTextureTest, ActivationClampsTheMip)
{
    RenderTexture* texture = Make();
    texture->SetMipMap(true);
    // Five mips have the levels 0 to 4, so a request for 9 binds 4, and -1 binds 0.
    texture->SetMipCount(5);
    const struct
    {
        int requested, bound;
    } cases[] = {{9, 4}, {-1, 0}, {2, 2}};
    for (const auto& c : cases)
    {
        RenderTexture::SetActive(texture, c.requested);
        ASSERT_FALSE(m_Targets->setups.empty());
        EXPECT_EQ(c.bound, m_Targets->setups.back().mipLevel) << c.requested;
    }
    EXPECT_EQ(texture, RenderTexture::GetActive(0));
}

// Only leaving a multisampled target makes its samples worth resolving. Binding the same texture
// again must not cost a resolve, and moving to another must cause exactly one.
TEST_F(RenderTextureTest, SwitchingTargetsResolvesTheMultisampledOne)
{
    RenderTexture* a = Make();
    a->SetDepthFormat(0);
    a->SetAntiAliasing(4);
    RenderTexture* b = Make();
    RenderTexture::SetActive(a);
    // The texture was never created explicitly; activating it made its surfaces, including the one
    // the samples are resolved into.
    ASSERT_NE(nullptr, a->GetResolvedColorSurface());
    RenderTexture::SetActive(a);
    EXPECT_TRUE(m_Targets->resolves.empty()) << "staying bound does not resolve";
    // The resolve runs inside its profiler marker; the other two markers are only registered.
    const auto findStatic = [](const char* name) -> ProfilerMarker*
    {
        for (ProfilerMarker* marker = GetStaticMarkerList(); marker != nullptr; marker = marker->GetNext())
            if (std::string(marker->GetName()) == name)
                return marker;
        return nullptr;
    };
    ASSERT_NE(nullptr, findStatic("RenderTexture.SetActive"));
    ASSERT_NE(nullptr, findStatic("RenderTexture.GrabPixels"));
    ProfilerMarker* resolveMarker = findStatic("RenderTexture.ResolveAA");
    ASSERT_NE(nullptr, resolveMarker);
    ProfilerManager profiler(kMemProfiler);
    struct Events
    {
        std::vector<uint32_t> types;
    } events;
    // The lambda captures nothing and reaches the local events through the user pointer, so events
    // must live until the callback is removed.
    ProfilerMarkerCallback listener{[](const ProfilerMarker*, uint32_t type, uint32_t, const void*, void* user)
                                    { static_cast<Events*>(user)->types.push_back(type); },
                                    &events, nullptr};
    // Attached to the resolve marker alone and only around the switch, so the recorded types
    // belong to this one resolve.
    profiler.AddMarkerCallback(&listener, resolveMarker);
    RenderTexture::SetActive(b);
    profiler.RemoveMarkerCallback(&listener, resolveMarker);
    ASSERT_EQ(1u, m_Targets->resolves.size());
    // The source of the resolve is the multisampled surface of the texture being left, not that of
    // the new target.
    EXPECT_EQ(a->GetColorSurface(), m_Targets->resolves[0]);
    // Exactly one begin followed by one end: the marker is closed again and is not entered twice.
    EXPECT_EQ((std::vector<uint32_t>{kProfilerMarkerEventBegin, kProfilerMarkerEventEnd}), events.types);
}

TEST_F(RenderTextureTest, PartialClearGoesThroughTheScissorAndRestoresIt)
{
    RenderTexture* texture = Make();
    RenderTexture::SetActive(texture);
    const ColorRGBAf black(0, 0, 0, 1);
    // Activation set the viewport to the whole texture, so the clear needs no scissor and is
    // recorded with the -1 rectangle.
    GraphicsHelper::Clear(3, black, 1.0f, 0, m_Context);
    ASSERT_EQ(1u, m_Targets->clearScissors.size());
    EXPECT_EQ(-1.0f, m_Targets->clearScissors[0].x) << "a covering viewport clears directly";
    GetGraphicsCaps().hasScissoredClear = true;
    // The viewport now covers only part of the 256 x 256 target. A direct clear would wipe the
    // pixels outside it, so the clear is limited by a scissor equal to the viewport.
    Device().SetViewport(Rectf(10, 10, 100, 100));
    GraphicsHelper::Clear(3, black, 1.0f, 0, m_Context);
    ASSERT_EQ(2u, m_Targets->clearScissors.size());
    EXPECT_EQ(10.0f, m_Targets->clearScissors[1].x);
    EXPECT_EQ(100.0f, m_Targets->clearScissors[1].width);
    // The scissor was off before the clear and has to be off again, or later drawing would be cut
    // to this rectangle.
    EXPECT_FALSE(Device().IsScissorEnabled());
    // The depth of a clearing quad is not the clear depth itself: a clear depth of 1 gives -100
    // and a clear depth of 0 gives 1.
    EXPECT_EQ(-100.0f, GraphicsHelper::ClearQuadDepth(1.0f));
    EXPECT_EQ(1.0f, GraphicsHelper::ClearQuadDepth(0.0f));
}
} // namespace

namespace
{
// A stereo display whose answers a test sets.
class FakeStereoDisplay : public StereoDisplay
{
public:
    bool IsRenderingStereo() const override { return rendering; }
    // Gives two answers: the return value says whether the display decides at all, and covers
    // holds its decision. covers is written in both cases, so a caller that ignored the return
    // value would pick up the wrong answer.
    bool DecidesViewportCoverage(bool& covers) const override
    {
        covers = coverage;
        return decides;
    }
    // Notes the width it was asked about, which proves that the question was put and with which
    // description.
    bool CanRenderBothEyesInto(const RenderTextureDesc& desc) const override
    {
        askedWidth = desc.width;
        return bothEyes;
    }
    bool rendering = true;
    bool decides = false;
    bool coverage = false;
    bool bothEyes = true;
    // Mutable because the question is a const method and still has to leave its trace here.
    mutable int askedWidth = 0;
};

// The usage decides how many pool textures a pair takes. With a single texture both eyes get the
// same pointer, so comparing the two eyes tells the cases apart.
TEST_F(RenderTextureTest, StereoPairTakesOneOrTwoTexturesByUsage)
{
    RenderTextureDesc desc;
    desc.width = 128;
    desc.height = 64;
    FakeStereoDisplay display;
    const struct
    {
        int usage;
        bool withDisplay, bothEyes;
        bool twoTextures;
    } cases[] = {
        {kStereoUsageOneEye, false, true, true},
        {kStereoUsageNone, false, true, false},
        {kStereoUsageTwoEyes, false, true, false},
        // Device-specific: without a display one texture; a display that cannot take both eyes
        // asks for a second.
        {kStereoUsageDeviceSpecific, false, false, false},
        {kStereoUsageDeviceSpecific, true, true, false},
        {kStereoUsageDeviceSpecific, true, false, true},
    };
    RenderBufferManager& pool = *GetRenderBufferManagerPtr();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "usage " << c.usage << " display " << c.withDisplay);
        display.bothEyes = c.bothEyes;
        // Reset for each case, so a width left from an earlier one cannot satisfy the check.
        display.askedWidth = 0;
        SetStereoDisplay(c.withDisplay ? &display : nullptr);
        StereoRenderTexture pair;
        EXPECT_TRUE(pair.IsEmpty());
        pair.Allocate(desc, c.usage);
        // The display is a local object and the installed pointer is global. It is withdrawn
        // before the next assertion, which could leave the function early.
        SetStereoDisplay(nullptr);
        ASSERT_FALSE(pair.IsEmpty());
        RenderTexture* left = pair.GetEyeTexture(0);
        RenderTexture* right = pair.GetEyeTexture(1);
        EXPECT_EQ(128, left->GetDataWidth());
        EXPECT_EQ(c.twoTextures, left != right);
        // Textures from earlier cases stay in the pool as free entries, so the number in use is
        // the total less the free ones.
        EXPECT_EQ(c.twoTextures ? 2 : 1, pool.GetTextureEntryCount() - pool.GetFreeTextureCount());
        if (c.withDisplay)
        {
            EXPECT_EQ(128, display.askedWidth) << "the display is asked about the description";
        }
        pair.Release();
        EXPECT_TRUE(pair.IsEmpty());
        EXPECT_EQ(pool.GetTextureEntryCount(), pool.GetFreeTextureCount()) << "both went back to the pool";
    }
}

// Both misuses must leave the pool as it was: an empty release adds no entry, and a second
// allocation takes no further textures.
TEST_F(RenderTextureTest, StereoPairRefusesASecondAllocationAndAnEmptyRelease)
{
    RenderBufferManager& pool = *GetRenderBufferManagerPtr();
    RenderTextureDesc desc;
    {
        StereoRenderTexture pair;
        LogCapture capture;
        pair.Release();
        EXPECT_TRUE(capture.Contains("Can't release a temp StereoRenderTexture that is not allocated."));
        EXPECT_EQ(0, pool.GetTextureEntryCount());

        pair.Allocate(desc, kStereoUsageOneEye);
        RenderTexture* left = pair.GetEyeTexture(0);
        RenderTexture* right = pair.GetEyeTexture(1);
        // The second request differs in width and in usage, so if it were carried out the eye
        // textures would not stay the same.
        desc.width = 32;
        pair.Allocate(desc, kStereoUsageNone);
        // Counts the messages instead of only looking for one, so a refusal logged once for each
        // eye would fail.
        int logged = 0;
        for (const LogCapture::Print& print : capture.Prints())
            logged += print.text.find("StereoRenderTexture already allocated.") != std::string::npos ? 1 : 0;
        EXPECT_EQ(1, logged);
        EXPECT_EQ(left, pair.GetEyeTexture(0)) << "the first pair stays";
        EXPECT_EQ(right, pair.GetEyeTexture(1));
        EXPECT_EQ(2, pool.GetTextureEntryCount());
        EXPECT_EQ(0, pool.GetFreeTextureCount());
    }
    // The destructor gave the allocated pair back.
    EXPECT_EQ(2, pool.GetFreeTextureCount());
}

TEST_F(RenderTextureTest, StereoPairOutlivedByItsPoolHandsOutNoFreedTexture)
{
    StereoRenderTexture pair;
    pair.Allocate(RenderTextureDesc(), kStereoUsageOneEye);
    ASSERT_NE(nullptr, pair.GetEyeTexture(1));
    // The pool's clean-up destroys textures in use too.
    CleanupRenderBufferManager();
    ASSERT_TRUE(InitializeRenderBufferManager());
    EXPECT_EQ(nullptr, pair.GetEyeTexture(0));
    EXPECT_EQ(nullptr, pair.GetEyeTexture(1));
    LogCapture capture;
    pair.Release();
    // The release must not pass the old textures to the new pool, which would refuse them with
    // this message. The entry count of 0 confirms that nothing arrived.
    EXPECT_FALSE(capture.Contains("non-temporary")) << capture.Text();
    EXPECT_EQ(0, GetRenderBufferManagerPtr()->GetTextureEntryCount());
}

// A camera with explicit target buffers holds bare surface pointers, so releasing a texture has to
// remove its surfaces from each camera that uses them. The second camera uses another surface and
// shows that the removal is selective.
TEST_F(RenderTextureTest, DestroyedSurfacesLeaveTheCamerasTargetBuffers)
{
    RenderTexture* texture = Make();
    ASSERT_TRUE(texture->Create());
    Camera* camera = CreateObjectFromCode<Camera>();
    m_Made.push_back(camera->GetInstanceID());
    Camera* untouched = CreateObjectFromCode<Camera>();
    m_Made.push_back(untouched->GetInstanceID());
    RenderSurfaceBase* colors[] = {texture->GetColorSurface()};
    camera->SetTargetBuffers(1, colors, texture->GetDepthSurface());
    RenderSurfaceBase* otherColor = Device().CreateRenderColorSurface(0, 8, 8, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    RenderSurfaceBase* otherColors[] = {otherColor};
    untouched->SetTargetBuffers(1, otherColors, nullptr);
    ASSERT_TRUE(camera->HasExplicitTargetBuffers());
    EXPECT_EQ(texture->GetColorSurface(), camera->GetTargetColorBuffer(0));

    texture->Release();
    EXPECT_FALSE(camera->HasExplicitTargetBuffers());
    EXPECT_EQ(nullptr, camera->GetTargetColorBuffer(0));
    EXPECT_EQ(nullptr, camera->GetTargetDepthBuffer());
    // The slot remains and only its pointer is cleared, so the count alone does not tell whether a
    // buffer is set.
    EXPECT_EQ(1, camera->GetTargetColorBufferCount());
    EXPECT_TRUE(untouched->HasExplicitTargetBuffers()) << "other surfaces stay";
    EXPECT_EQ(otherColor, untouched->GetTargetColorBuffer(0));

    // A camera whose target texture it is drops its explicit buffers too.
    ASSERT_TRUE(texture->Create());
    // This camera's explicit buffer is a surface of its own, not one of the texture's. It is
    // dropped because the released texture is the camera's target.
    untouched->SetTargetTexture(texture);
    texture->Release();
    EXPECT_FALSE(untouched->HasExplicitTargetBuffers());
    // By now neither camera refers to this surface, so destroying it leaves no pointer behind.
    Device().DestroyRenderSurface(otherColor);

    LogCapture capture;
    // At least one colour buffer is required. A count of 0 is logged and the camera stays without
    // explicit buffers.
    camera->SetTargetBuffers(0, colors, nullptr);
    EXPECT_TRUE(capture.Contains("Camera.SetTargetBuffers: 0 colour buffers"));
    EXPECT_FALSE(camera->HasExplicitTargetBuffers());
}

TEST_F(RenderTextureTest, BackBufferProxiesResolveToTheSurfacesTheyStandFor)
{
    RenderSurfaceBase* color = Device().CreateRenderColorSurface(0, 64, 32, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    RenderSurfaceBase* depth = Device().CreateRenderDepthSurface(0, 64, 32, 1, 1, 2, 2, 0);
    RenderSurfaceBase* plain = Device().CreateRenderColorSurface(0, 8, 8, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    Device().SetBackBufferColorDepthSurface(color, depth);
    RenderSurfaceBase* colorProxy = Device().GetBackBufferColorSurface();
    RenderSurfaceBase* depthProxy = Device().GetBackBufferDepthSurface();
    ASSERT_NE(color, colorProxy);
    EXPECT_EQ(color, ResolveRenderSurface(colorProxy));
    EXPECT_EQ(depth, ResolveRenderSurface(depthProxy));
    EXPECT_EQ(plain, ResolveRenderSurface(plain));
    EXPECT_EQ(nullptr, ResolveRenderSurface(nullptr));
    // A proxy whose surface is gone stands for itself, never for freed memory.
    Device().DestroyRenderSurface(color);
    EXPECT_EQ(colorProxy, ResolveRenderSurface(colorProxy));
    EXPECT_EQ(depth, ResolveRenderSurface(depthProxy));
    Device().DestroyRenderSurface(depth);
    Device().DestroyRenderSurface(plain);
}

// Sets coverage against directness. A viewport that does not cover the target excludes a direct
// clear, but in stereo a covering one is not enough either.
TEST_F(RenderTextureTest, StereoDisplayDecidesCoverageAndBlocksDirectClears)
{
    RenderTexture* texture = Make();
    RenderTexture::SetActive(texture);
    FakeStereoDisplay display;
    const ColorRGBAf black(0, 0, 0, 1);
    const struct
    {
        bool installed, rendering, decides, coverage;
        int singlePassStereo;
        // The second row has a display that would deny coverage, but it is not rendering stereo,
        // so its answer is not used and the clear stays direct.
        bool covered, directClear;
    } cases[] = {
        // Single-pass modes alone (no stereo rendering) leave the clear direct.
        {false, false, false, false, 1, true, true},
        {true, false, true, false, 2, true, true},
        // Rendering stereo: only multiview clears directly.
        {true, true, false, false, 0, true, false},
        {true, true, false, false, 2, true, false},
        {true, true, false, false, 3, true, true},
        // The display's own answer on coverage wins over the viewport's.
        {true, true, true, false, 3, false, false},
        {true, true, true, true, 3, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.installed << c.rendering << c.decides << " mode " << c.singlePassStereo);
        display.rendering = c.rendering;
        display.decides = c.decides;
        display.coverage = c.coverage;
        SetStereoDisplay(c.installed ? &display : nullptr);
        Device().SetSinglePassStereo(c.singlePassStereo);
        // The viewport equals the default 256 x 256 texture, so it covers the target by itself and
        // a false result can only come from the display.
        Device().SetViewport(Rectf(0, 0, 256, 256));
        m_Targets->clearScissors.clear();
        EXPECT_EQ(c.covered, GraphicsHelper::ViewportCoversTarget());
        GraphicsHelper::Clear(1, black, 1.0f, 0, m_Context);
        // A direct clear reaches the device's Clear once. The other path does not call it at all,
        // so the list stays empty.
        EXPECT_EQ(c.directClear ? 1u : 0u, m_Targets->clearScissors.size());
    }
    // The display is about to go out of scope, and a pointer left installed would dangle. The
    // single-pass mode is reset with it.
    SetStereoDisplay(nullptr);
    Device().SetSinglePassStereo(0);
}
} // namespace
