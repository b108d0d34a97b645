// A camera's depth and depth-normals textures: when screen-space shadows and the depth texture
// mode ask for them, soft particles, what each is cleared to and named, its camera events, and
// the textures going back to the pool after the render.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEvents.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraNullDeviceFixture.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// The event list of the running test. The executor is a plain function that gets no fixture
// pointer, so it reaches the list through this; it is null between tests.
std::vector<int>* s_CameraDepthEvents = nullptr;

void CameraDepthRecordEvent(Camera&, int event)
{
    // Keeps events up to the one after the depth-normals texture and drops the later ones of a
    // full render. What remains is 0 and 1 around the depth texture, 2 and 3 around the
    // depth-normals texture.
    if (s_CameraDepthEvents != nullptr && event <= kCameraEventAfterDepthNormalsTexture)
        s_CameraDepthEvents->push_back(event);
}

// Adds the settings managers, the shader pass context and the capabilities that the depth textures
// depend on, and records the camera events. What it changes globally is put back afterwards.
class CameraDepthTexturesTest : public CameraNullDeviceTest
{
protected:
    void SetUp() override
    {
        CameraNullDeviceTest::SetUp();
        // Saved before the two overrides below, so TearDown can restore the whole set.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasNativeDepthTexture = true;
        GetGraphicsCaps().hasShadowSamplers = true;
        m_Graphics.Install();
        m_Quality.Install();
        // A context may exist already. Just one made here is deleted in TearDown, so somebody
        // else's survives the test.
        m_OwnContext = GetGlobalShaderPassContextPtr() == nullptr;
        if (m_OwnContext)
        {
            ASSERT_TRUE(CreateGlobalShaderPassContext());
        }
        s_CameraDepthEvents = &m_Events;
        SetCameraEventExecutor(&CameraDepthRecordEvent);
    }
    void TearDown() override
    {
        // Unhooked first, so that nothing in the tear-down can write to the list of a test that is
        // ending.
        SetCameraEventExecutor(nullptr);
        s_CameraDepthEvents = nullptr;
        // Destroys the listed objects and the device while the context and both settings managers
        // are still installed.
        ReleaseMadeAndDevice();
        if (m_OwnContext)
            DeleteGlobalShaderPassContext();
        m_Quality.Remove();
        m_Graphics.Remove();
        GetGraphicsCaps() = m_SavedCaps;
        // Skips the direct base class on purpose: its TearDown would release the made objects and
        // the device again.
        CameraSceneTest::TearDown();
    }
    void SetQuality(int shadows, float distance, bool softParticles)
    {
        // Works on a copy of the current level, so the fields not named here keep their values,
        // and then stores it back.
        QualitySettings::QualitySetting level = m_Quality.Get()->GetCurrent();
        level.shadows = shadows;
        level.shadowDistance = distance;
        level.softParticles = softParticles;
        m_Quality.Get()->SetCurrent(level);
    }
    void SetScreenSpaceShadows(bool cascades, int mode)
    {
        // Cascades belong to the active tier and are copied, changed and stored back, while the
        // shader mode is changed in place through a reference. Both have to be on for screen-space
        // shadows.
        TierGraphicsSettings tier = m_Graphics.Get()->GetTierSettings(GetGraphicsCaps().activeTier);
        tier.useCascadedShadowMaps = cascades;
        m_Graphics.Get()->SetTierSettings(GetGraphicsCaps().activeTier, tier);
        m_Graphics.Get()->GetBuiltinShaderSettings(BuiltinShaderType::ScreenSpaceShadows).m_Mode = mode;
    }
    // The camera's depth textures for a forward cull whose lights do or do not cast shadows.
    void Update(Camera& camera, bool shadowedLight)
    {
        // Calls the update directly instead of through a render, so the current camera has to be
        // set here.
        GetRenderManager().SetCurrentCamera(&camera);
        CullResults results;
        // Set by hand, because no cull runs that could find a shadowed light.
        results.activeLights.directionalShadows = shadowedLight;
        SharedRenderData shared(kMemTempAlloc);
        camera.UpdateDepthTextures(results, shared, 0);
    }
    bool SoftParticles() const { return GetGlobalShaderPassContextPtr()->keywords.IsEnabled(22); }
    // The cast holds because the base SetUp made the null device.
    NullGfxDevice& Device() { return static_cast<NullGfxDevice&>(GetGfxDevice()); }

    TestManagerSlot<GraphicsSettings> m_Graphics{ManagerContext::kGraphicsSettings};
    TestManagerSlot<QualitySettings> m_Quality{ManagerContext::kQualitySettings};
    GraphicsCaps m_SavedCaps;
    std::vector<int> m_Events;
    bool m_OwnContext = false;
};

TEST_F(CameraDepthTexturesTest, ScreenSpaceShadowsOfAForwardCameraNeedTheDepthTexture)
{
    // The first row meets all the conditions, and each later row takes away exactly one, so a
    // failing row names the condition that was ignored.
    const struct
    {
        const char* name;
        int shadows;
        float distance;
        bool cascades;
        int screenSpaceMode;
        bool shadowedLight;
        bool renders;
    } cases[] = {
        {"all on", 2, 40.0f, true, 1, true, true},
        {"quality shadows off", 0, 40.0f, true, 1, true, false},
        {"no shadow distance", 2, 0.0f, true, 1, true, false},
        {"no cascades", 2, 40.0f, false, 1, true, false},
        {"screen-space shadows off", 2, 40.0f, true, 0, true, false},
        {"no shadowed light", 2, 40.0f, true, 1, false, false},
    };
    Camera& camera = MakeCamera("Depth", 0.0f, false);
    // No depth texture mode is set in this test, which leaves the shadows as what asks for the
    // texture.
    camera.SetRenderingPath(1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetQuality(c.shadows, c.distance, false);
        SetScreenSpaceShadows(c.cascades, c.screenSpaceMode);
        m_Events.clear();
        Update(camera, c.shadowedLight);
        EXPECT_EQ(camera.GetDepthTexture() != nullptr, c.renders);
        EXPECT_EQ(m_Events, c.renders ? (std::vector<int>{0, 1}) : std::vector<int>{});
        // Gives the texture back, so a row that should render none can't find the one of the row
        // before.
        camera.ReleaseCameraTextures();
    }
}

TEST_F(CameraDepthTexturesTest, TheDepthTextureIsClearedToFarWhiteNamedPublishedAndGivenBack)
{
    Camera& camera = MakeCamera("Depth", 0.0f, false);
    // Asks for the texture through the mode alone; the update below has no shadowed light.
    camera.SetDepthTextureMode(1);
    Update(camera, false);
    RenderTexture* depth = camera.GetDepthTexture();
    ASSERT_NE(depth, nullptr);
    EXPECT_STREQ(depth->GetName(), "Camera DepthTexture");
    EXPECT_EQ(depth->GetRenderTextureDesc().colorFormat, kFormatDepthAuto);
    EXPECT_EQ(depth->GetRenderTextureDesc().width, 640) << "the camera's pixel size";
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(Device().GetClears().empty());
    const NullGfxDevice::ClearRecord& clear = Device().GetClears().back();
    EXPECT_EQ(clear.flags, 7u);
    EXPECT_EQ(clear.color.r, 1.0f);
    EXPECT_EQ(clear.color.a, 1.0f);
    EXPECT_EQ(clear.depth, 1.0f);
    const ShaderPropertySheet& globals = GetGlobalShaderPassContextPtr()->properties;
    // An index of 0 or more means the property was found among the global textures.
    for (const char* name : {"_CameraDepthTexture", "_LastCameraDepthTexture"})
        EXPECT_GE(globals.FindPropertyIndex(FastPropertyName::FromName(name).index, kShaderPropTexture), 0) << name;
    EXPECT_EQ(camera.GetCameraTexture(3), depth);
    // One more free texture after the release shows that it went back to the pool for reuse and
    // was not destroyed.
    const int freeBefore = GetRenderBufferManagerPtr()->GetFreeTextureCount();
    camera.ReleaseCameraTextures();
    EXPECT_EQ(camera.GetDepthTexture(), nullptr);
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetFreeTextureCount(), freeBefore + 1);
}

TEST_F(CameraDepthTexturesTest, SoftParticlesNeedAPerspectiveCameraWithADepthTexture)
{
    const struct
    {
        const char* name;
        bool orthographic;
        bool softParticles;
        int depthMode;
        bool keyword;
    } cases[] = {
        {"perspective with depth", false, true, 1, true},
        {"orthographic", true, true, 1, false},
        {"quality level without soft particles", false, false, 1, false},
        {"no depth texture", false, true, 0, false},
    };
    Camera& camera = MakeCamera("Depth", 0.0f, false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Shadows are off, so the depth texture depends on the row's depth mode alone.
        SetQuality(0, 40.0f, c.softParticles);
        camera.SetOrthographic(c.orthographic);
        camera.SetDepthTextureMode(c.depthMode);
        // Switched on before each update, so the rows that expect it off prove that the update
        // turns it off. The first row shows that it stays on.
        GetGlobalShaderPassContextPtr()->keywords.Enable(22);
        Update(camera, false);
        EXPECT_EQ(SoftParticles(), c.keyword);
        camera.ReleaseCameraTextures();
    }
}

// Goes through three states in turn: no shader, a shader with its mode at 0, and a shader with its
// mode at 1. Only the last gives a texture.
TEST_F(CameraDepthTexturesTest, TheDepthNormalsTextureNeedsItsShaderAndIsClearedToAFacingNormal)
{
    Camera& camera = MakeCamera("Depth", 0.0f, false);
    camera.SetDepthTextureMode(2);
    Update(camera, false);
    EXPECT_EQ(camera.GetDepthNormalsTexture(), nullptr) << "no depth-normals shader set";
    EXPECT_TRUE(m_Events.empty());

    Shader* shader = CreateObjectFromCode<Shader>();
    m_Made.push_back(shader);
    // A reference into the settings, so the changes below take effect without storing anything
    // back.
    BuiltinShaderSettings& entry = m_Graphics.Get()->GetBuiltinShaderSettings(BuiltinShaderType::DepthNormals);
    entry.m_Shader = shader;
    entry.m_Mode = 0;
    Update(camera, false);
    EXPECT_EQ(camera.GetDepthNormalsTexture(), nullptr) << "turned off";

    entry.m_Mode = 1;
    Update(camera, false);
    RenderTexture* normals = camera.GetDepthNormalsTexture();
    ASSERT_NE(normals, nullptr);
    EXPECT_STREQ(normals->GetName(), "Camera DepthNormalsTexture");
    EXPECT_EQ(camera.GetDepthTexture(), nullptr) << "mode 2 alone";
    // The list was not cleared since the start, so a single pair also shows that the two earlier
    // updates raised no events.
    EXPECT_EQ(m_Events, (std::vector<int>{2, 3}));
    const NullGfxDevice::ClearRecord& clear = Device().GetClears().back();
    EXPECT_EQ(clear.color.r, 0.5f);
    EXPECT_EQ(clear.color.g, 0.5f);
    EXPECT_EQ(clear.color.b, 1.0f);
    camera.ReleaseCameraTextures();
    // The shader is in m_Made and is destroyed before the graphics settings are removed, so the
    // settings must not keep pointing to it.
    entry.m_Shader = nullptr;
}

TEST_F(CameraDepthTexturesTest, ARenderGivesItsDepthTextureBackAndKeepsTheLastOne)
{
    Camera& camera = MakeCamera("Depth", 0.0f, false);
    camera.SetDepthTextureMode(1);
    // A full render this time, not just the update: it makes the texture, draws and releases it by
    // itself.
    camera.StandaloneRenderDefault();
    EXPECT_EQ(camera.GetDepthTexture(), nullptr);
    EXPECT_EQ(m_Events, (std::vector<int>{0, 1})) << "rendered before the camera drew";
    const ShaderPropertySheet& globals = GetGlobalShaderPassContextPtr()->properties;
    // The camera has let go of its texture, but the global property for the last depth texture is
    // still set.
    EXPECT_GE(globals.FindPropertyIndex(FastPropertyName::FromName("_LastCameraDepthTexture").index, kShaderPropTexture),
              0);
}
// The eyes of an omni-directional stereo cube render each face's world texture; a missing world
// shader is reported once per camera, and a plain cube renders none.
TEST_F(CameraDepthTexturesTest, StereoCubeEyesRenderTheWorldTextureOfEachFace)
{
    RenderTexture* cube = CreateObjectFromCode<RenderTexture>();
    m_Made.push_back(cube);
    cube->SetWidth(16);
    cube->SetHeight(16);
    cube->SetDimension(4);
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    // One bit for each face to render, here faces 0 and 4.
    const int twoFaces = (1 << 0) | (1 << 4);
    {
        LogCapture capture;
        // The last argument picks the eye: 0 and 1 are the two stereo eyes, 2 is a plain cube.
        ASSERT_TRUE(camera.RenderToCubemap(cube, twoFaces, nullptr, nullptr, 1.0f, 2));
        EXPECT_TRUE(m_Events.empty()) << "a plain cube";
        ASSERT_TRUE(camera.RenderToCubemap(cube, twoFaces, nullptr, nullptr, 1.0f, 0));
        ASSERT_TRUE(camera.RenderToCubemap(cube, twoFaces, nullptr, nullptr, 1.0f, 1));
        int reports = 0;
        for (const LogCapture::Print& print : capture.Prints())
            reports += print.text.find("Unable to find ODSWorldTexture shader") != std::string::npos ? 1 : 0;
        // Two eyes with two faces each make four face renders without the shader, yet just one
        // report.
        EXPECT_EQ(reports, 1) << capture.Text();
        EXPECT_TRUE(m_Events.empty()) << "no shader, no texture";
        EXPECT_FALSE(GetGlobalShaderPassContextPtr()->keywords.IsEnabled(31)) << "off again after each face";
    }

    // Installed only now, so that the renders above ran without this shader being registered.
    TestManagerSlot<ScriptMapper> mapper{ManagerContext::kScriptMapper};
    mapper.Install();
    Shader* world = CreateObjectFromCode<Shader>();
    m_Made.push_back(world);
    // Named before it is added to the mapper, since the texture's shader is looked for by name.
    world->SetName("Hidden/Internal-ODSWorldTexture");
    mapper.Get()->AddShader(world);
    // A new camera, because the first one has already met the missing shader and made its report.
    Camera& other = MakeCamera("OtherEye", 0.0f, false);
    ASSERT_TRUE(other.RenderToCubemap(cube, twoFaces, nullptr, nullptr, 1.0f, 1));
    EXPECT_EQ(m_Events, (std::vector<int>{2, 3, 2, 3})) << "one world texture per face";
    EXPECT_EQ(other.GetODSWorldTexture(), nullptr) << "given back after each face";
    // Removed while the shader still exists; TearDown destroys it later through m_Made.
    mapper.Remove();
}
// A replacement render's cull carries the replacement tag by its ID, which picks the sub-shaders
// the depth-normals and world textures draw with; no tag or no shader carries none.
TEST_F(CameraDepthTexturesTest, AReplacementCullCarriesItsTagByName)
{
    Camera& camera = MakeCamera("Replace", 0.0f, false);
    Shader* replacement = CreateObjectFromCode<Shader>();
    m_Made.push_back(replacement);
    // A tag is carried only when both a shader and a non-empty tag are given; if either is missing
    // the ID is 0.
    const struct
    {
        Shader* shader;
        const char* tag;
        int32_t expected;
    } cases[] = {
        {replacement, "RenderType", ShaderTags::GetTagID("RenderType")},
        {replacement, "", 0},
        {nullptr, "RenderType", 0},
    };
    for (const auto& c : cases)
    {
        // New results for each row, so the tag of the first row can't show up in the next ones.
        CullResults results;
        camera.CullWithReplacement(c.shader, c.tag, results);
        EXPECT_EQ(results.replacementTag, c.expected) << c.tag;
    }
}
} // namespace
