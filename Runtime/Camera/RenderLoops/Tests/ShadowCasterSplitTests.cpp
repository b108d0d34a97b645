// One split of a shadow map drawn on the recording device: the casters of the split in key order
// with their caster passes, two-sided casters last and without face culling, and the device's
// depth bias, cull override and matrices as they were afterwards.
#include <gtest/gtest.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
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
    // its caster pass.
    uint32_t AddCaster(int32_t materialID, const Vector3f& position, uint32_t castShadows)
    {
        if (m_Shader == nullptr)
        {
            m_Shader = MakeShader({{"ShadowCaster"}});
            m_Shader->GetRuntimeShader()->GetSubShader(0).m_ShadowCasterPassIndex = 0;
        }
        const uint32_t node = AddNode({MakeMaterial(m_Shader, materialID)}, position);
        Node(node).rendererData.rendererFlags |= castShadows << 6;
        return node;
    }
    // A spot light's job over the scene's nodes, set up as the setup job does.
    ShadowMapJobHeader& MakeJob()
    {
        m_Header = TEVRA_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*m_Light);
        m_Header->lightType = kLightSpot;
        for (uint32_t n = 0; n < m_Queue.GetNodeCount(); ++n)
            m_Header->queue.GetNodeArray().push_back(m_Queue.GetNode(n));
        ShadowMapSetupJob(*m_Header);
        return *m_Header;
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
} // namespace
