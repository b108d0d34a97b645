// One split of a shadow map drawn on the recording device: the casters of the split in key order
// with their caster passes, two-sided casters last and without face culling, and the device's
// depth bias, cull override and matrices as they were afterwards.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/CommandBuffer/RenderEvents.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// The ids of the light's probe command buffers, in the order they ran, and the billboard camera
// position the device held when each ran.
std::vector<int> s_ShadowMapEventProbes;
std::vector<Vector3f> s_ShadowMapEventBillboardCameras;
void ShadowMapEventProbe(int id)
{
    s_ShadowMapEventProbes.push_back(id);
    const float* camera = GetGfxDevice().GetBuiltinShaderValues().vectors[GetBillboardBatchManager().GetCameraParamsSlot()];
    s_ShadowMapEventBillboardCameras.push_back(Vector3f(camera[0], camera[1], camera[2]));
}

class ShadowCasterSplitTest : public RenderLoopTestScene
{
protected:
    void SetUp() override
    {
        RenderLoopTestScene::SetUp();
        m_Light = TEVRA_NEW(SharedLightData, kMemDefault)(kMemDefault);
        m_Light->Reset();
        m_Light->m_Type = kLightSpot;
    }
    void TearDown() override
    {
        if (m_Header != nullptr)
        {
            // The nodes are the scene's: its queue drops their references.
            m_Header->queue.GetNodeArray().clear();
            ReleaseShadowMapJob(m_Header);
        }
        m_Light->Release();
        RenderLoopTestScene::TearDown();
    }
    // A caster node (its renderer's shadow casting bits as given) of a shader whose only pass is
    // its caster pass, with a material of its own or the one given.
    uint32_t AddCaster(int32_t materialID, const Vector3f& position, uint32_t castShadows,
                       SharedMaterialData* material = nullptr)
    {
        if (m_Shader == nullptr)
        {
            m_Shader = MakeShader({{"ShadowCaster"}});
            m_Shader->GetRuntimeShader()->GetSubShader(0).m_ShadowCasterPassIndex = 0;
        }
        const uint32_t node = AddNode({material != nullptr ? material : MakeMaterial(m_Shader, materialID)}, position);
        Node(node).rendererData.rendererFlags |= castShadows << 6;
        return node;
    }
    // A spot light's job (or another type's) over the scene's nodes, set up as the setup job does.
    ShadowMapJobHeader& MakeJob(int32_t lightType = kLightSpot)
    {
        m_Header = TEVRA_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*m_Light);
        m_Header->lightType = lightType;
        m_Header->cube = lightType == kLightPoint;
        m_Header->dimensions = GetShadowMapDimensions(lightType, 64, 1);
        for (uint32_t n = 0; n < m_Queue.GetNodeCount(); ++n)
            m_Header->queue.GetNodeArray().push_back(m_Queue.GetNode(n));
        ShadowMapSetupJob(*m_Header);
        return *m_Header;
    }

    // A command buffer of the light's event that reports id when it runs, for the passes named
    // by flags.
    void AddEventProbe(int event, uint32_t flags, int id)
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Probe");
        buffer->IssuePluginEvent(&ShadowMapEventProbe, id);
        EXPECT_TRUE(m_Light->GetLightEvents().AddCommandBuffer(event, buffer, flags));
        buffer->Release();
    }
    // Draws the job's map (a 64-texel map of the format given) and destroys it.
    void DrawMap(ShadowMapJobHeader& job, GraphicsFormat format)
    {
        job.format = format;
        job.dimensions = GetShadowMapDimensions(job.lightType, 64, 1);
        s_ShadowMapEventProbes.clear();
        s_ShadowMapEventBillboardCameras.clear();
        ShaderPassContext context;
        RenderTexture* map = RenderShadowMap(job, context);
        ASSERT_NE(nullptr, map);
        GetRenderBufferManagerPtr()->ReleaseTempBuffer(map);
        // The pool lets the texture go with the test.
        GetRenderBufferManagerPtr()->GarbageCollect(0);
    }

    // Draws a map of one caster below and ahead of a light of the type given, which sits at
    // position, and checks the billboard camera values: seen while the split (passes) draws,
    // the camera's own (7, 8, 9) after.
    void ExpectBillboardsFaceTheLight(int lightType, GraphicsFormat format, uint32_t passes, const Vector3f& seen)
    {
        m_Light->m_Type = lightType;
        AddCaster(1, Vector3f(0, -3, -2), 1);
        AddEventProbe(kLightEventBeforeShadowMapPass, passes, 40);
        ShaderKeywordSet cameraKeywords;
        BuiltinShaderValues& builtins = GetGfxDevice().GetBuiltinParamValues();
        SetBillboardShaderParams(cameraKeywords, builtins, false, Matrix4x4f::identity, Vector3f(7, 8, 9));
        ShadowMapJobHeader& job = MakeJob(lightType);
        job.lightPosition = seen;
        DrawMap(job, format);
        ASSERT_EQ(1u, s_ShadowMapEventBillboardCameras.size());
        EXPECT_EQ(seen, s_ShadowMapEventBillboardCameras[0]) << "the light's values while its split draws";
        const float* camera = builtins.vectors[GetBillboardBatchManager().GetCameraParamsSlot()];
        EXPECT_EQ(Vector3f(7, 8, 9), Vector3f(camera[0], camera[1], camera[2])) << "the camera's values again";
    }

    SharedLightData* m_Light = nullptr;
    Shader* m_Shader = nullptr;
    ShadowMapJobHeader* m_Header = nullptr;
};

TEST_F(ShadowCasterSplitTest, TwoSidedCastersDrawLastAndTheDeviceIsPutBack)
{
    // The two-sided caster is the nearest: its key still sorts it after the others.
    AddCaster(1, Vector3f(0, 0, -2), 2);
    AddCaster(1, Vector3f(0, 0, -6), 1);
    AddCaster(2, Vector3f(0, 0, -4), 1);
    ShadowMapJobHeader& job = MakeJob();
    ASSERT_EQ(3u, job.drawList.draws.size());
    GfxDevice& device = GetGfxDevice();
    device.SetDepthBias(0.5f, 0.25f);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    device.SetViewMatrix(view);
    ShaderPassContext context;

    EXPECT_EQ(3u, RenderShadowCasterSplit(job, 0, context));
    ASSERT_EQ(3u, m_Drawn.size());
    EXPECT_EQ(0, m_Drawn.back().node) << "the two-sided caster draws last";
    float bias = 0.0f;
    float slope = 0.0f;
    device.GetDepthBias(bias, slope);
    EXPECT_FLOAT_EQ(0.5f, bias);
    EXPECT_FLOAT_EQ(0.25f, slope);
    EXPECT_EQ(-1, device.GetForceCullMode()) << "the pass's own culling again";
    EXPECT_FLOAT_EQ(1.0f, device.GetViewMatrix().GetPosition().x);
}

// Casters that differ only in depth share a batch unless exactly one of them cross-fades between
// levels of detail: that one draws with "LOD_FADE_CROSSFADE" (left as the last batch had it) and
// its own "tevra_LODFade", which the other kinds of fade leave at the node's value too.
TEST_F(ShadowCasterSplitTest, ACrossFadeChangeEndsTheBatchAndSetsTheKeyword)
{
    constexpr int kCrossFadeKeywordIndex = 24;
    struct Case
    {
        uint8_t nearMode;
        uint8_t farMode;
        size_t batches;
        bool keywordAfter;
    } cases[] = {
        {0, 0, 1, false},
        {0, 2, 2, true},
        {3, 0, 2, false},
        {2, 2, 1, true},
        {1, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        if (m_Header != nullptr)
        {
            m_Header->queue.GetNodeArray().clear();
            ReleaseShadowMapJob(m_Header);
            m_Header = nullptr;
        }
        m_Queue.Clear(true);
        m_Drawn.clear();
        SharedMaterialData* material = nullptr;
        for (const uint8_t mode : {c.nearMode, c.farMode})
        {
            const uint32_t node = AddCaster(1, Vector3f(0, 0, -2), 1, material);
            material = Node(node).materials[0].sharedMaterialData;
            Node(node).nodeFlags = kRenderNodeBatchable;
            Node(node).meshWord = 7;
            Node(node).lodFadeMode = mode;
            Node(node).lodFade = mode != 0 ? 0x8000 : 0;
        }
        ShadowMapJobHeader& job = MakeJob();
        ASSERT_EQ(2u, job.nodeInfos.size());
        // The near one first, whatever depth the view gives them.
        for (uint16_t n = 0; n < 2; ++n)
        {
            job.nodeInfos[n].sortOverride = 1;
            job.nodeInfos[n].sortValue = n;
        }
        ShaderPassContext context;
        context.keywords.Enable(kCrossFadeKeywordIndex);
        EXPECT_EQ(2u, RenderShadowCasterSplit(job, 0, context));
        const std::string label = "modes " + std::to_string(c.nearMode) + ", " + std::to_string(c.farMode);
        ASSERT_EQ(c.batches, m_Drawn.size()) << label;
        EXPECT_EQ(c.keywordAfter, context.keywords.IsEnabled(kCrossFadeKeywordIndex)) << label;
        const float nearFade = c.nearMode == 0 ? 0.0f : (c.nearMode == 3 ? -1.0f : 1.0f) * 32768.0f / 65535.0f;
        EXPECT_FLOAT_EQ(nearFade, m_Drawn[0].lodFade.x) << label;
        if (c.batches == 2)
        {
            const float farFade = c.farMode == 0 ? 0.0f : 32768.0f / 65535.0f;
            EXPECT_FLOAT_EQ(farFade, m_Drawn[1].lodFade.x) << label;
        }
    }
}

// A split none of whose casters has its bit issues no draw and counts no shadow caster.
TEST_F(ShadowCasterSplitTest, ASplitWithoutCastersDrawsNothing)
{
    AddCaster(1, Vector3f(0, 0, -2), 1);
    ShadowMapJobHeader& job = MakeJob();
    ASSERT_EQ(1u, job.splitMasks.size());
    ShaderPassContext context;
    GfxDevice& device = GetGfxDevice();
    const uint32_t casters = device.GetFrameStats().state.shadowCasters;
    EXPECT_EQ(0u, RenderShadowCasterSplit(job, 1, context));
    EXPECT_TRUE(m_Drawn.empty());
    EXPECT_EQ(casters, device.GetFrameStats().state.shadowCasters) << "the statistics stay";
    EXPECT_EQ(1u, RenderShadowCasterSplit(job, 0, context));
    EXPECT_EQ(casters + 1, device.GetFrameStats().state.shadowCasters);
}
// The light's command buffers run around the map and around each split whose pass their flags
// name: a spot light's view is pass 10, a point light's faces passes 0 to 5; a buffer of another
// light type's pass never runs.
TEST_F(ShadowCasterSplitTest, TheLightsCommandBuffersRunAroundTheMapAndTheSplitsTheyName)
{
    AddCaster(1, Vector3f(0, 0, -2), 1);
    AddEventProbe(kLightEventBeforeShadowMap, 1024, 10);
    AddEventProbe(kLightEventBeforeShadowMapPass, 1024, 40);
    AddEventProbe(kLightEventBeforeShadowMapPass, 1, 41);
    AddEventProbe(kLightEventAfterShadowMapPass, 1024 | 4, 50);
    AddEventProbe(kLightEventAfterShadowMap, 1024, 20);
    ShadowMapJobHeader& job = MakeJob();
    DrawMap(job, kFormatShadowAuto);
    EXPECT_EQ((std::vector<int>{10, 40, 50, 20}), s_ShadowMapEventProbes);
    EXPECT_EQ(1u, m_Drawn.size()) << "the caster drew between the split's events";
}

TEST_F(ShadowCasterSplitTest, APointLightsBuffersRunForTheCubeFacesTheyName)
{
    m_Light->m_Type = kLightPoint;
    // Below the light: only the -Y face sees the caster.
    AddCaster(1, Vector3f(0, -3, 0), 1);
    AddEventProbe(kLightEventBeforeShadowMap, 1024 | 1, 10);
    AddEventProbe(kLightEventBeforeShadowMapPass, 1u << 3, 43);
    AddEventProbe(kLightEventBeforeShadowMapPass, 1024, 44);
    AddEventProbe(kLightEventAfterShadowMapPass, 1u << 0 | 1u << 5, 50);
    AddEventProbe(kLightEventAfterShadowMap, 63, 20);
    ShadowMapJobHeader& job = MakeJob(kLightPoint);
    ASSERT_EQ(1u, job.splitMasks.size());
    EXPECT_EQ(1u << 3, job.splitMasks[0]) << "the caster lies in the -Y face only";
    DrawMap(job, kFormatR32_SFloat);
    EXPECT_EQ((std::vector<int>{10, 50, 43, 50, 20}), s_ShadowMapEventProbes);
    EXPECT_EQ(1u, m_Drawn.size()) << "drawn into its one face";
}
// While a map is drawn, billboard casters turn to the light: a spot light's view from the origin,
// a point light's position; after it, the camera's values are back.
TEST_F(ShadowCasterSplitTest, BillboardsFaceASpotLightWhileItsMapIsDrawnAndTheCameraAfter)
{
    ExpectBillboardsFaceTheLight(kLightSpot, kFormatShadowAuto, 1024u, Vector3f(0, 0, 0));
}

TEST_F(ShadowCasterSplitTest, BillboardsFaceAPointLightsPositionWhileItsCubeIsDrawn)
{
    ExpectBillboardsFaceTheLight(kLightPoint, kFormatR32_SFloat, 1u << 3, Vector3f(1, 2, 3));
}

// A directional light's caster box holds the casters in the camera's view (here the clip cube of
// an identity world-to-clip); those outside it count only when none is in view.
TEST_F(ShadowCasterSplitTest, ADirectionalCasterBoxKeepsToTheCastersInView)
{
    for (const float z : {-20.0f, -30.0f})
        Node(AddCaster(1, Vector3f(0, 0, z), 1)).transformInfo.worldAABB = AABB(Vector3f(0, 0, z), Vector3f(1, 1, 1));
    {
        ShadowMapJobHeader& outside = MakeJob(kLightDirectional);
        EXPECT_FLOAT_EQ(-31.0f, outside.casterBounds.min.z) << "no caster in view: all of them";
        EXPECT_FLOAT_EQ(-19.0f, outside.casterBounds.max.z);
        m_Header->queue.GetNodeArray().clear();
        ReleaseShadowMapJob(m_Header);
        m_Header = nullptr;
    }
    Node(AddCaster(1, Vector3f(0, 0, 0), 1)).transformInfo.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    ShadowMapJobHeader& job = MakeJob(kLightDirectional);
    EXPECT_FLOAT_EQ(-1.0f, job.casterBounds.min.z) << "the caster in view alone";
    EXPECT_FLOAT_EQ(1.0f, job.casterBounds.max.z);
    EXPECT_EQ(3u, job.drawList.ranges.size()) << "every caster still draws";
}
} // namespace
