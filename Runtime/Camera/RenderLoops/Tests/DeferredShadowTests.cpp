// Shadows of the deferred paths' lights on the recording null device: a light's map drawn when the
// light is drawn (or taken from the camera's store), the keywords and texture it is sampled with,
// the map given back after the light or kept in the store for the forward loop, which then draws
// no map of its own.
#include <gtest/gtest.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/Shadows/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/RenderLoops/Tests/DeferredTestScene.h"
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
constexpr int32_t kDeferredShadowTestLightID = 4242;

class DeferredShadowTest : public DeferredTestScene
{
protected:
    void SetUp() override
    {
        DeferredTestScene::SetUp();
        QualitySettings::QualitySetting level;
        level.shadows = 2;
        level.shadowDistance = 50.0f;
        m_Quality.Install().SetQualityLevels({level});
        ASSERT_NE(nullptr, m_Camera->GetPersistentShadowMaps()) << "a camera makes its store when it is made";
        m_Context->worldToCamera = Matrix4x4f::identity;
        m_Context->pixelRect = Rectf(0, 0, 64, 48);
        m_Light = TEVRA_NEW(SharedLightData, kMemDefault)(kMemDefault);
        m_Light->Reset();
        m_Light->m_LightInstanceID = kDeferredShadowTestLightID;
        m_Shading = Material::CreateMaterial(MakeShader({{nullptr, nullptr}}), 0);
    }
    void TearDown() override
    {
        ReleaseJob();
        if (m_Shading != nullptr)
            DestroySingleObject(m_Shading);
        m_Light->Release();
        m_Quality.Remove();
        DeferredTestScene::TearDown();
    }
    // The light as the culling would list it, of the type given, casting hard shadows.
    void MakeLight(int32_t type)
    {
        m_Light->m_Type = type;
        m_Light->m_Range = 10.0f;
        m_Light->m_SpotAngle = 60.0f;
        m_Light->m_Shadows.m_Type = 1;
        m_Light->m_Shadows.m_Strength = 0.75f;
        m_Light->SetTransform(Matrix4x4f::identity, Matrix4x4f::identity);
        m_Light->UpdateRenderData();
        m_Active.data = m_Light;
        m_Active.type = type;
        m_Active.range = 10.0f;
        m_Active.screenRects[0] = Rectf(0, 0, 1, 1);
        m_Prepared.light = &m_Active;
    }
    // Two casters ahead of the light and its job over them, set up as the setup job does.
    void MakeJob()
    {
        Shader* caster = MakeShader({{"ShadowCaster"}});
        caster->GetRuntimeShader()->GetSubShader(0).m_ShadowCasterPassIndex = 0;
        SharedMaterialData* material = MakeMaterial(caster, 1);
        for (float z : {3.0f, 5.0f})
            Node(AddNode({material}, Vector3f(0, 0, z))).rendererData.rendererFlags |= 1u << 6;
        m_Job = TEVRA_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*m_Light);
        m_Job->lightType = m_Light->m_Type;
        m_Job->format = kFormatShadowAuto;
        m_Job->dimensions = GetShadowMapDimensions(m_Job->lightType, 64, 1);
        for (uint32_t n = 0; n < m_Queue.GetNodeCount(); ++n)
            m_Job->queue.GetNodeArray().push_back(m_Queue.GetNode(n));
        ShadowMapSetupJob(*m_Job);
        m_Prepared.shadowJob = m_Job;
    }
    void ReleaseJob()
    {
        if (m_Job == nullptr)
            return;
        // The nodes are the scene's: its queue drops their references.
        m_Job->queue.GetNodeArray().clear();
        ReleaseShadowMapJob(m_Job);
        m_Job = nullptr;
    }
    void DrawLight(int qualityShadows, bool forwardReceivers)
    {
        DeferredLightingState state;
        state.qualityShadows = qualityShadows;
        state.forwardReceivers = forwardReceivers;
        LightLayerTable table;
        RenderDeferredLight(*m_Context, *m_Shading, m_Prepared, table, false, 0, true, nullptr, state);
    }
    // A pool texture of the size given (the pool counts it in use until it is given back).
    RenderTexture* Temporary(int size, GraphicsFormat format)
    {
        RenderTexture* texture = GetRenderBufferManagerPtr()->GetTempBuffer(size, size, 0, format, 0, 1, 0);
        EXPECT_NE(nullptr, texture);
        return texture;
    }
    static int TexturesInUse()
    {
        const RenderBufferManager* pool = GetRenderBufferManagerPtr();
        return pool->GetTextureEntryCount() - pool->GetFreeTextureCount();
    }
    // The device ID of the material's "_ShadowMapTexture" (0 for none).
    uint32_t SampledShadowMap() const
    {
        const SharedMaterialData* data = m_Shading->GetSharedMaterialData();
        if (data == nullptr)
            return 0;
        const int index =
            data->properties.FindPropertyIndex(FastPropertyName::FromName("_ShadowMapTexture").index, kShaderPropTexture);
        return index >= 0 ? uint32_t(data->properties.GetTextureAt(index)->textureID) : 0u;
    }
    static uint32_t IDOf(const RenderTexture* texture) { return texture != nullptr ? uint32_t(texture->GetTextureID()) : 0u; }
    static const ShaderKeywordSet& Keywords() { return GetGlobalShaderPassContextPtr()->keywords; }
    PersistentShadowMaps& Store() const { return *m_Camera->GetPersistentShadowMaps(); }

    TestManagerSlot<QualitySettings> m_Quality{ManagerContext::kQualitySettings};
    SharedLightData* m_Light = nullptr;
    ActiveLight m_Active;
    PreparedLight m_Prepared;
    ShadowMapJobHeader* m_Job = nullptr;
    Material* m_Shading = nullptr;
};

// Without a forward receiver the map serves the light alone: drawn once (each caster once),
// sampled as a depth map, and back in the pool when the light is done.
TEST_F(DeferredShadowTest, AShadowedLightDrawsItsMapOnceSamplesItAndGivesItBack)
{
    MakeLight(kLightSpot);
    MakeJob();
    DrawLight(2, false);
    EXPECT_EQ(2u, m_Drawn.size()) << "each caster drawn once into the light's map";
    EXPECT_TRUE(Keywords().IsEnabled(kShadowKeywordDepth));
    EXPECT_FALSE(Keywords().IsEnabled(kShadowKeywordCube));
    EXPECT_FALSE(Keywords().IsEnabled(kShadowKeywordScreen));
    ASSERT_NE(0u, SampledShadowMap()) << "the material samples the light's map";
    EXPECT_EQ(0, TexturesInUse()) << "the map went back to the pool after the light";
    EXPECT_EQ(0u, GetPersistentShadowMapCount(Store()));
    EXPECT_EQ(m_Job, m_Prepared.shadowJob) << "the prepared list still owns the job";
}

// A map samples raw depths while in use; given back, it must be found by the next frame's request
// of the same size instead of the pool making (and later collecting) a new map every frame.
TEST_F(DeferredShadowTest, TheNextFramesMapIsThePoolsSameTexture)
{
    MakeLight(kLightSpot);
    MakeJob();
    DrawLight(2, false);
    const uint32_t first = SampledShadowMap();
    const int made = GetRenderBufferManagerPtr()->GetTextureEntryCount();
    ASSERT_NE(0u, first);
    DrawLight(2, false);
    EXPECT_EQ(made, GetRenderBufferManagerPtr()->GetTextureEntryCount()) << "no second map was made";
    EXPECT_EQ(first, SampledShadowMap()) << "the second frame samples the first frame's map";
    EXPECT_EQ(0, TexturesInUse());
}

// A forward object receiving shadows: the map is stored under the light, and the forward loop
// finds it there instead of preparing a job, keeps it through its release, and the store gives
// it back when it is cleared.
TEST_F(DeferredShadowTest, WithAForwardReceiverTheMapIsStoredAndTheForwardLoopReusesIt)
{
    MakeLight(kLightSpot);
    MakeJob();
    DrawLight(2, true);
    EXPECT_EQ(2u, m_Drawn.size());
    const PersistentShadowMapData* stored = FindPersistentShadowMap(Store(), kDeferredShadowTestLightID);
    ASSERT_NE(nullptr, stored);
    ASSERT_NE(nullptr, stored->shadowMap);
    EXPECT_STREQ("Shadowmap", stored->shadowMap->GetName());
    EXPECT_EQ(IDOf(stored->shadowMap), SampledShadowMap()) << "the material samples the stored map";
    EXPECT_EQ(1, TexturesInUse()) << "the store holds the map";

    // The forward loop's record of the light: a shadowed-light record exists, so only the store
    // keeps it from preparing a job of its own.
    m_Active.shadowedLightIndex = 0;
    CullResults results;
    results.shadowedLights.resize_initialized(1);
    ForwardShaderRenderLoop loop(*m_Context);
    ForwardShadowedLight record;
    record.light = &m_Active;
    loop.additionalShadows.push_back(record);
    const size_t drawn = m_Drawn.size();
    StartForwardShadowJobs(loop, results);
    RenderForwardShadowMaps(loop);
    EXPECT_EQ(drawn, m_Drawn.size()) << "no second map is drawn";
    const ForwardShadowedLight* found = FindForwardShadow(loop, &m_Active);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(nullptr, found->job);
    EXPECT_TRUE(found->hasCachedData);
    EXPECT_EQ(IDOf(stored->shadowMap), uint32_t(found->shadowTexture.id));
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(stored->worldToShadow[k].m_Data[i], found->worldToShadow[k].m_Data[i]) << k << " " << i;
    ReleaseForwardShadowMaps(loop);
    EXPECT_EQ(1, TexturesInUse()) << "the forward loop gives back no map of the store";
    ClearPersistentShadowMaps(Store());
    EXPECT_EQ(0, TexturesInUse());
}

// Quality level shadows 0: no map is drawn and the light draws without shadow keywords.
TEST_F(DeferredShadowTest, QualityShadowsOffDrawsNoMap)
{
    MakeLight(kLightSpot);
    MakeJob();
    GetGlobalShaderPassContextPtr()->keywords.Enable(kShadowKeywordDepth);
    DrawLight(0, true);
    EXPECT_TRUE(m_Drawn.empty());
    for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSingleCascade; ++bit)
        EXPECT_FALSE(Keywords().IsEnabled(bit)) << bit;
    EXPECT_EQ(0u, GetPersistentShadowMapCount(Store()));
    EXPECT_EQ(0, TexturesInUse());
}

// A directional light whose mask the store holds draws no map: it samples the stored mask, which
// stays with the store after the light.
TEST_F(DeferredShadowTest, AStoredDirectionalMaskIsSampledWithoutDrawingAMap)
{
    MakeLight(kLightDirectional);
    PersistentShadowMapData data;
    data.shadowMap = Temporary(64, kFormatRGBA8_UNorm);
    ASSERT_TRUE(StorePersistentShadowMap(Store(), data, kDeferredShadowTestLightID));
    m_Prepared.cachedShadow = FindPersistentShadowMap(Store(), kDeferredShadowTestLightID);
    DrawLight(2, true);
    EXPECT_TRUE(m_Drawn.empty());
    EXPECT_TRUE(Keywords().IsEnabled(kShadowKeywordScreen));
    EXPECT_FALSE(Keywords().IsEnabled(kShadowKeywordDepth));
    EXPECT_EQ(IDOf(data.shadowMap), SampledShadowMap());
    EXPECT_EQ(1, TexturesInUse()) << "the store's mask is not given back by the light";
    EXPECT_EQ(1u, GetPersistentShadowMapCount(Store()));
}

// The store refuses a second map of the light (it keeps the first): the refused map goes back to
// the pool instead of being lost.
TEST_F(DeferredShadowTest, AMapTheStoreRefusesGoesBackToThePool)
{
    MakeLight(kLightSpot);
    MakeJob();
    PersistentShadowMapData first;
    first.shadowMap = Temporary(32, kFormatRGBA8_UNorm);
    ASSERT_TRUE(StorePersistentShadowMap(Store(), first, kDeferredShadowTestLightID));
    DrawLight(2, true);
    EXPECT_EQ(2u, m_Drawn.size());
    EXPECT_NE(0u, SampledShadowMap());
    EXPECT_NE(IDOf(first.shadowMap), SampledShadowMap()) << "the light drew with its own map";
    EXPECT_EQ(first.shadowMap, FindPersistentShadowMap(Store(), kDeferredShadowTestLightID)->shadowMap);
    EXPECT_EQ(1, TexturesInUse()) << "only the first map is still in use";
}

// The prepared lights: a light the store holds takes its stored map, and the main light comes
// apart from the others.
TEST_F(DeferredShadowTest, PreparedLightsTakeTheStoredMapAndTheMainLightApart)
{
    MakeLight(kLightDirectional);
    ActiveLight lights[2] = {m_Active, m_Active};
    lights[0].shadowedLightIndex = 0;
    ActiveLights view;
    view.lights = lights;
    view.count = 2;
    view.counts[kActiveDirectional] = 2;
    view.hasMainLight = true;
    PersistentShadowMapData data;
    ASSERT_TRUE(StorePersistentShadowMap(Store(), data, kDeferredShadowTestLightID));
    CullResults results;
    results.shadowedLights.resize_initialized(1);
    PreparedLightList list;
    PrepareLights(list, view, results, &Store(), MinMaxAABB::Empty(), 64, 48);
    EXPECT_EQ(&lights[0], list.mainLight.light);
    ASSERT_EQ(1u, list.lights.size());
    EXPECT_EQ(&lights[1], list.lights[0].light);
    EXPECT_NE(nullptr, list.mainLight.cachedShadow);
    EXPECT_EQ(nullptr, list.mainLight.shadowJob);
    ReleasePreparedLights(list);
    EXPECT_EQ(nullptr, list.mainLight.light);
    EXPECT_TRUE(list.lights.empty());
}
} // namespace

namespace
{
// A camera destroyed with maps in its store gives them back to the pool on its way out.
TEST_F(DeferredShadowTest, ADestroyedCameraGivesItsStoredMapsBack)
{
    PersistentShadowMapData data;
    data.shadowMap = Temporary(32, kFormatRGBA8_UNorm);
    ASSERT_TRUE(StorePersistentShadowMap(Store(), data, kDeferredShadowTestLightID));
    ASSERT_EQ(1, TexturesInUse());
    m_Context->camera = nullptr;
    DestroyObjectHighLevel(m_CameraObject);
    m_CameraObject = nullptr;
    EXPECT_EQ(0, TexturesInUse());
}
} // namespace
