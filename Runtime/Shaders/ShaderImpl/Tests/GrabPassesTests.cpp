/*
 * Exercises passes that copy what is on the screen or in a render texture into a temporary texture
 * and bind it to a shader property. Applying such a pass asks the installed services for the
 * camera, the active render texture and a pooled buffer, has the device grab the pixels, and sets
 * the texture in the pass context. The services here keep each texture they make and the device
 * double records each grab, so the tests can check both afterwards. Services and graphics caps are
 * process-wide, so the fixture installs or saves them before each test and puts them back after
 * it.
 */
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderImpl/Tests/PassTestFixture.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A render texture of the test pool.
struct FakeRenderTexture
{
    // What Describe hands out, whereas descriptor keeps the request as it was made, so a test can
    // check what was asked of the pool.
    GrabRenderTextureInfo info;
    GrabTextureDescriptor descriptor;
    // The surface that a grab of this texture is recorded with; info points to it only once Create
    // has run.
    RenderSurfaceBase color{};
    std::string name;
    bool created = false;
    bool flipped = false;
    int filterMode = 0;
    bool released = false;
};

// The pointer changes its type just for the trip through the interface. No RenderTexture exists
// behind it, so its members may be reached only after AsFake.
RenderTexture* AsTexture(FakeRenderTexture* texture)
{
    return reinterpret_cast<RenderTexture*>(texture);
}
FakeRenderTexture* AsFake(RenderTexture* texture)
{
    return reinterpret_cast<FakeRenderTexture*>(texture);
}

// A camera over the screen or a render texture, and a pool that makes a new texture per request.
class TestGrabServices : public GrabPassServices
{
public:
    bool HasCurrentCamera() const override { return hasCamera; }
    Rectf GetCameraPixelRect() const override { return pixelRect; }
    bool GetCameraTargetTextureSize(int& width, int& height) const override
    {
        // A width of 0 means that the camera draws to the screen; the caller's width and height
        // are then left as they were.
        if (targetWidth == 0)
            return false;
        width = targetWidth;
        height = targetHeight;
        return true;
    }
    int32_t GetCameraDefaultColorFormat() const override { return cameraFormat; }
    // The same value that cameraFormat starts with, so a test has to change cameraFormat to get a
    // camera whose format is not the default one.
    int32_t GetDefaultLDRColorFormat() const override { return 8; }
    bool IsCameraSRGB() const override { return cameraSRGB; }
    RenderTexture* GetActiveRenderTexture() const override { return active != nullptr ? AsTexture(active) : nullptr; }
    GrabRenderTextureInfo Describe(RenderTexture* texture) const override { return AsFake(texture)->info; }
    RenderTexture* GetTempBuffer(const GrabTextureDescriptor& descriptor) override
    {
        if (poolEmpty)
            return nullptr;
        auto texture = std::make_unique<FakeRenderTexture>();
        texture->descriptor = descriptor;
        // The pool has not grown yet at this point, so the first texture gets ID 100 and the
        // second 101. None can be 0, which BoundTexture uses for "not bound".
        texture->info.textureID = TextureID(100 + pool.size());
        texture->info.width = descriptor.words[GrabTextureDescriptor::kWidth];
        texture->info.height = descriptor.words[GrabTextureDescriptor::kHeight];
        texture->info.colorFormat = descriptor.words[GrabTextureDescriptor::kColorFormat];
        // The pool owns its textures through pointers, so their addresses stay the same when the
        // vector grows and those given out earlier remain valid.
        pool.push_back(std::move(texture));
        return AsTexture(pool.back().get());
    }
    // Only marks the texture, which stays in the pool; a test can still look at it after its
    // release, and it is not handed out again.
    void ReleaseTempBuffer(RenderTexture* texture) override { AsFake(texture)->released = true; }
    void SetName(RenderTexture* texture, const char* name) override { AsFake(texture)->name = name; }
    void Create(RenderTexture* texture) override
    {
        FakeRenderTexture* fake = AsFake(texture);
        fake->created = true;
        fake->info.colorSurface = &fake->color;
    }
    void FlipTexelHeight(RenderTexture* texture) override { AsFake(texture)->flipped = true; }
    void SetFilterMode(RenderTexture* texture, int mode) override { AsFake(texture)->filterMode = mode; }

    bool hasCamera = true;
    Rectf pixelRect{0, 0, 320, 200};
    int targetWidth = 0, targetHeight = 0;
    int32_t cameraFormat = 8;
    bool cameraSRGB = false;
    bool poolEmpty = false;
    FakeRenderTexture* active = nullptr;
    std::vector<std::unique_ptr<FakeRenderTexture>> pool;
};

class GrabPassTest : public PassTest
{
protected:
    void SetUp() override
    {
        PassTest::SetUp();
        SetGrabPassServices(&m_Services);
        // A test below changes a capability in this global object, so a copy is kept for TearDown
        // to put back.
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        // The textures go back through the services, so this has to come before the services are
        // removed. The services are a member of the fixture and must not stay installed after it
        // is gone.
        ReleaseGrabTextures();
        SetGrabPassServices(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        PassTest::TearDown();
    }
    ShaderPass* GrabPass(const char* textureName)
    {
        // With no name given, m_GrabTextureName stays unset, which makes this a default pass that
        // binds _GrabTexture. Being listed in m_Passes, the pass is released by the base fixture.
        ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassGrab);
        if (textureName != nullptr)
            pass->m_GrabTextureName.Init(textureName);
        m_Passes.push_back(pass);
        return pass;
    }
    TextureID BoundTexture(const ShaderPassContext& context, const char* name) const
    {
        // Searches for the name as a texture property only; a name that is not in the sheet gives
        // a negative index and so the result 0.
        const int index = context.properties.FindPropertyIndex(FastPropertyName::FromName(name).index,
                                                               kShaderPropTexture);
        return index >= 0 ? context.properties.GetTextureAt(index)->textureID : 0;
    }

    TestGrabServices m_Services;
    GraphicsCaps m_SavedCaps;
};
} // namespace

// The second pass finds the texture already made for _Behind, so it neither asks the pool nor
// grabs. That lasts until ReleaseGrabTextures; then the same pass requests a second texture and
// grabs again.
TEST_F(GrabPassTest, PassesNamingOneTextureShareItAndGrabOnce)
{
    ShaderPass* first = GrabPass("_Behind");
    ShaderPass* second = GrabPass("_Behind");
    EXPECT_EQ(-1, Apply(*first));
    EXPECT_EQ(-1, Apply(*second));
    ASSERT_EQ(1u, m_Services.pool.size());
    EXPECT_EQ(1u, m_Device->grabs.size());
    EXPECT_EQ(m_Services.pool[0]->info.textureID, BoundTexture(*m_Context, "_Behind"));
    const FakeRenderTexture& texture = *m_Services.pool[0];
    EXPECT_EQ("GrabPass Temp", texture.name);
    EXPECT_TRUE(texture.created);
    EXPECT_EQ(1, texture.filterMode);
    EXPECT_TRUE(texture.flipped) << "texture coordinates start at the top";

    ReleaseGrabTextures();
    EXPECT_TRUE(m_Services.pool[0]->released);
    Apply(*first);
    EXPECT_EQ(2u, m_Services.pool.size()) << "a new camera loop grabs anew";
    EXPECT_EQ(2u, m_Device->grabs.size());
}

TEST_F(GrabPassTest, DefaultPassesGrabEachTimeIntoFreshTextures)
{
    ShaderPass* first = GrabPass(nullptr);
    ShaderPass* second = GrabPass(nullptr);
    Apply(*first);
    Apply(*second);
    ASSERT_EQ(2u, m_Services.pool.size());
    ASSERT_EQ(2u, m_Device->grabs.size());
    // The surfaces are compared by address, which shows that each grab went to its own texture and
    // not twice to the same one.
    EXPECT_EQ(&m_Services.pool[0]->color, m_Device->grabs[0].surface);
    EXPECT_EQ(&m_Services.pool[1]->color, m_Device->grabs[1].surface);
    EXPECT_TRUE(m_Services.pool[0]->released) << "the previous default texture goes back to the pool";
    EXPECT_FALSE(m_Services.pool[1]->released);
    EXPECT_EQ(m_Services.pool[1]->info.textureID, BoundTexture(*m_Context, "_GrabTexture"));
}

TEST_F(GrabPassTest, ViewportLeftOfTheScreenGrabsFromColumnZero)
{
    // The rectangle covers columns -10 to 89. The ten columns left of the screen are cut off and
    // the width shrinks with them, 100 - 10 = 90, while the rows stay as they are.
    m_Services.pixelRect = Rectf(-10, 0, 100, 50);
    Apply(*GrabPass(nullptr));
    ASSERT_EQ(1u, m_Device->grabs.size());
    const ProgramDeviceDouble::GrabRecord& grab = m_Device->grabs[0];
    EXPECT_EQ(0, grab.x);
    EXPECT_EQ(90, grab.width) << "columns 0 to 89";
    EXPECT_EQ(0, grab.y);
    EXPECT_EQ(50, grab.height);
}

TEST_F(GrabPassTest, ActiveRenderTextureGivesTheGrabTextureItsSizeAndFormat)
{
    FakeRenderTexture target;
    target.info.width = 640;
    target.info.height = 360;
    target.info.colorFormat = 74;
    target.info.dimension = 2;
    target.info.descriptorFourth = 4;
    target.info.sRGB = true;
    // From here on size, format and sRGB come from this texture and not from the camera, whose
    // rectangle is still 320 by 200.
    m_Services.active = &target;
    Apply(*GrabPass("_Scene"));
    ASSERT_EQ(1u, m_Services.pool.size());
    const GrabTextureDescriptor& made = m_Services.pool[0]->descriptor;
    EXPECT_EQ(640, made.words[GrabTextureDescriptor::kWidth]);
    EXPECT_EQ(360, made.words[GrabTextureDescriptor::kHeight]);
    EXPECT_EQ(74, made.words[GrabTextureDescriptor::kColorFormat]);
    EXPECT_EQ(4, made.words[GrabTextureDescriptor::kFourth]);
    EXPECT_EQ(0x482 | 0x4, made.words[GrabTextureDescriptor::kFlags]) << "sRGB, and not the default format";
    ASSERT_EQ(1u, m_Device->grabs.size());
    EXPECT_EQ(640, m_Device->grabs[0].width) << "the whole render texture";
    EXPECT_EQ(360, m_Device->grabs[0].height);
}

TEST_F(GrabPassTest, ScreenDescriptorTakesTheCamerasFormatAndSRGBOnlyWithTheCapability)
{
    struct Case
    {
        int32_t format;
        bool cameraSRGB, capability;
        int32_t flags;
    };
    // The flags start from 0x82. An sRGB camera adds 0x400 only when the capability is present
    // too, and a format other than the default 8 adds 0x4, so 74 without sRGB gives 0x86.
    const Case cases[] = {
        {8, false, false, 0x82},
        {8, true, false, 0x82},
        {8, true, true, 0x482},
        {74, false, false, 0x86},
    };
    for (const Case& c : cases)
    {
        m_Services.cameraFormat = c.format;
        m_Services.cameraSRGB = c.cameraSRGB;
        GetGraphicsCaps().hasSRGBReadWrite = c.capability;
        // Computes the descriptor directly, without applying a pass, so the cases share no
        // textures or grabs. The capability set in this loop is put back by TearDown.
        const GrabTextureDescriptor descriptor = ComputeGrabTextureDescriptor(m_Services);
        EXPECT_EQ(c.flags, descriptor.words[GrabTextureDescriptor::kFlags]) << c.format << c.cameraSRGB;
        EXPECT_EQ(320, descriptor.words[GrabTextureDescriptor::kWidth]);
        EXPECT_EQ(c.format, descriptor.words[GrabTextureDescriptor::kColorFormat]);
    }
}

TEST_F(GrabPassTest, NothingHappensWithoutCameraOrTexture)
{
    // Two causes are tried in turn: no camera, then a camera with a pool that returns null.
    // Neither may reach the device or leave a texture bound.
    m_Services.hasCamera = false;
    Apply(*GrabPass(nullptr));
    m_Services.hasCamera = true;
    m_Services.poolEmpty = true;
    Apply(*GrabPass(nullptr));
    EXPECT_TRUE(m_Device->grabs.empty());
    EXPECT_EQ(0u, BoundTexture(*m_Context, "_GrabTexture"));
}

TEST_F(GrabPassTest, MemorylessTextureIsRefused)
{
    // Changes nothing but the one flag in the description, so the refusal can only come from that
    // flag.
    struct MemorylessServices : TestGrabServices
    {
        GrabRenderTextureInfo Describe(RenderTexture* texture) const override
        {
            GrabRenderTextureInfo info = TestGrabServices::Describe(texture);
            info.memoryless = true;
            return info;
        }
    } services;
    SetGrabPassServices(&services);
    LogCapture capture;
    Apply(*GrabPass(nullptr));
    EXPECT_TRUE(m_Device->grabs.empty());
    EXPECT_TRUE(capture.Contains("Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless "
                                 "flag from Texture."));
    // These services are local to the test. What was taken from them is released and the fixture's
    // own are installed again before they go out of scope, or TearDown would call through a
    // dangling pointer.
    ReleaseGrabTextures();
    SetGrabPassServices(&m_Services);
}

TEST_F(GrabPassTest, PreparedNamedGrabHappensAtTheFirstDrawOnlyAndDefaultAtEach)
{
    // Preparing a pass binds its texture in the global context, which therefore has to exist
    // first.
    ASSERT_TRUE(CreateGlobalShaderPassContext());
    GrabTextureTable* table = CreateGrabTextureTable(kMemShader);
    ShaderPass* named = GrabPass("_Water");
    ShaderPass* unnamed = GrabPass(nullptr);
    m_Services.pixelRect = Rectf(-4, 0, 64, 32);
    EXPECT_TRUE(PrepareGrabPass(*table, *named));
    EXPECT_TRUE(PrepareGrabPass(*table, *named)) << "present already";
    EXPECT_TRUE(PrepareGrabPass(*table, *unnamed));
    EXPECT_TRUE(m_Device->grabs.empty()) << "preparing grabs nothing";
    EXPECT_NE(0u, BoundTexture(*GetGlobalShaderPassContextPtr(), "_Water"));

    // The table is passed along with each draw. The named pass grabs at the first of the three
    // draws only and the unnamed one at all of them, which makes 1 + 3 = 4 grabs.
    for (int draw = 0; draw < 3; ++draw)
    {
        named->ApplyPass(0, nullptr, *m_Context, nullptr, 0, table, nullptr);
        unnamed->ApplyPass(0, nullptr, *m_Context, nullptr, 0, table, nullptr);
    }
    EXPECT_EQ(1u + 3u, m_Device->grabs.size());
    // The named pass is applied first, so its grab is record 0. Its rectangle starts at -4, which
    // leaves 64 - 4 = 60 columns from column 0.
    EXPECT_EQ(0, m_Device->grabs[0].x);
    EXPECT_EQ(60, m_Device->grabs[0].width);
    EXPECT_NE(0u, BoundTexture(*m_Context, "_Water"));
    EXPECT_NE(0u, BoundTexture(*m_Context, "_GrabTexture"));

    m_Services.poolEmpty = true;
    // A name that the table does not hold yet, so a texture has to be requested and the empty pool
    // makes preparing fail.
    EXPECT_FALSE(PrepareGrabPass(*table, *GrabPass("_Other")));
    DestroyGrabTextureTable(table);
    DeleteGlobalShaderPassContext();
}
