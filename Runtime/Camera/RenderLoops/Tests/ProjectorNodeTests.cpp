// Projector nodes: a projector of the render manager's set covers the queue nodes in its frustum
// outside its ignored layers, and the forward loop redraws them with each of its material's passes
// at the material's queue, the projection taken into each node's object space.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Places one node in the projector's frustum, one far to its side and one inside it on layer 3,
// then checks when a projector node is added and what the forward loop draws for it. SetUp fills
// the queue and configures the projector; each test adjusts layers, position, material or camera
// and calls AddProjector, which appends the node behind the filled ones. AddProjectorCustomNodes
// then turns such nodes into the context's custom nodes, which the loop draws beside the ordinary
// items.
class ProjectorNodeTest : public RenderLoopTestScene
{
protected:
    void SetUp() override
    {
        RenderLoopTestScene::SetUp();
        Shader* opaque = MakeShader({{nullptr}});
        SharedMaterialData* material = MakeMaterial(opaque, 1);
        // The projector stands at the origin and looks along +z. With 30 degrees of view its
        // frustum reaches about 4 * tan(15) = 1.07 from the axis at this depth, so x = 0 and x =
        // 0.5 lie inside and x = 20 outside.
        m_Covered = AddNode({material}, Vector3f(0, 0, 4), {2000});
        m_Outside = AddNode({material}, Vector3f(20, 0, 4), {2000});
        m_OtherLayer = AddNode({material}, Vector3f(0.5f, 0, 4), {2000});
        Node(m_OtherLayer).layer = 3;
        // Marks the end of the ordinary nodes; projector nodes are placed and counted from here.
        m_Queue.SetFilledNodeCount(int32_t(m_Queue.GetNodeCount()));

        // Two passes in one sub-shader, so a covered node is drawn twice by the projector.
        m_ProjectorShader = MakeShader({{nullptr, nullptr}});
        m_ProjectorMaterial = Material::CreateMaterial(m_ProjectorShader, 0);
        m_ProjectorMaterial->SetCustomRenderQueue(2450);
        m_ProjectorObject = CreateGameObject("Projector", "Transform", nullptr);
        m_Projector.settings.fieldOfView = 30.0f;
        m_Projector.settings.nearClip = 0.5f;
        m_Projector.settings.farClip = 10.0f;
        m_Projector.material = PPtr<Material>(m_ProjectorMaterial);
        m_Projector.gameObject = PPtr<GameObject>(m_ProjectorObject);
    }
    void TearDown() override
    {
        m_Queue.Clear(false);
        DestroyObjectHighLevel(m_ProjectorObject);
        DestroySingleObject(m_ProjectorMaterial);
        RenderLoopTestScene::TearDown();
    }

    // The projector's node after the filled ones; 1 when it was added.
    int AddProjector()
    {
        const uint32_t at = m_Queue.GetNodeCount();
        // AddProjectorNode writes into an existing slot, so the array grows by one first. When
        // nothing is added, the resize below drops the slot again and a test can call this
        // repeatedly: 3 nodes, 4 during the call, then 3 or 4.
        m_Queue.GetNodeArray().resize_initialized(at + 1, RenderNode{});
        PageAllocatorCursor cursor(m_Queue.GetPageAllocator());
        const int added = AddProjectorNode(GetProjectorRenderQueue(m_Projector), int32_t(at), m_Projector, m_Queue,
                                           cursor);
        m_Queue.SetProjectorNodeCount(added);
        m_Queue.GetNodeArray().resize_uninitialized(size_t(m_Queue.GetFilledNodeCount() + added));
        return added;
    }

    uint32_t m_Covered = 0;
    uint32_t m_Outside = 0;
    uint32_t m_OtherLayer = 0;
    Shader* m_ProjectorShader = nullptr;
    Material* m_ProjectorMaterial = nullptr;
    GameObject* m_ProjectorObject = nullptr;
    Projector m_Projector;
};

TEST_F(ProjectorNodeTest, TheLoopRedrawsTheCoveredNodesWithEachPassAtTheMaterialsQueue)
{
    // Keeps out m_OtherLayer, which lies inside the frustum and would otherwise be covered too.
    m_Projector.settings.ignoreLayers = 1u << 3;
    ASSERT_EQ(1, AddProjector());
    const RenderNode& node = Node(m_Queue.GetFilledNodeCount());
    EXPECT_EQ(int32_t(kRenderNodeProjector), node.kind);
    EXPECT_EQ(2450, node.layer) << "the key goes into the layer field";
    EXPECT_EQ(0, node.materialCount) << "a projector node makes no item of its own";

    BuildRenderLoopItems(*m_Context, nullptr, 0);
    // One item for each filled node; the projector's node is in the queue by now but has no
    // materials.
    ASSERT_EQ(3u, m_Context->opaqueItems.size());
    AddProjectorCustomNodes(*m_Context);
    ASSERT_EQ(1u, m_Context->customNodes.size());
    EXPECT_EQ(2450, m_Context->customNodes[0].renderQueue);

    CullResults results;
    // The projector's queue 2450 comes after the nodes' 2000, so its draws are expected at the end
    // of the list.
    DoForwardShaderRenderLoop(*m_Context, m_Context->opaqueItems, results, true, false, false);
    // The three nodes' own draws first, then the covered one once per projector pass.
    ASSERT_GE(m_Drawn.size(), 3u);
    std::vector<int> projected;
    for (size_t i = m_Drawn.size() - 2; i < m_Drawn.size(); ++i)
        projected.push_back(m_Drawn[i].node);
    EXPECT_EQ((std::vector<int>{int(m_Covered), int(m_Covered)}), projected);
    int ownDraws = 0;
    // Batch sizes are summed because the three nodes may be drawn together: one batch of 3 plus
    // two projector draws gives only three entries, which is also why the check above asks for no
    // more than that.
    for (size_t i = 0; i + 2 < m_Drawn.size(); ++i)
        ownDraws += m_Drawn[i].batchSize;
    EXPECT_EQ(3, ownDraws);
    // The covered node sits on the projector's axis: its origin lands mid-texture.
    EXPECT_NEAR(0.5f, m_Drawn.back().projectorOrigin.x, 1e-4f);
    EXPECT_NEAR(0.5f, m_Drawn.back().projectorOrigin.y, 1e-4f);
}

TEST_F(ProjectorNodeTest, AProjectorThatCoversNothingOrCannotDrawAddsNoNode)
{
    // Each row breaks one condition and leaves the others met. In the last, the projector moves to
    // y = 40 while the nodes stay at y = 0, far outside its frustum.
    struct Case
    {
        const char* what;
        bool material;
        uint32_t ignoreLayers;
        Vector3f position;
    } cases[] = {
        {"no material", false, 0, Vector3f(0, 0, 0)},
        {"every covered layer ignored", true, 0xFFFFFFFFu, Vector3f(0, 0, 0)},
        {"looking past every node", true, 0, Vector3f(0, 40, 0)},
    };
    for (const Case& c : cases)
    {
        // Material, layers and position are all set in every round, so no case inherits a setting
        // from the one before.
        m_Projector.material = PPtr<Material>(c.material ? m_ProjectorMaterial : nullptr);
        m_Projector.settings.ignoreLayers = c.ignoreLayers;
        m_ProjectorObject->QueryComponent<Transform>()->SetPosition(c.position);
        EXPECT_EQ(0, AddProjector()) << c.what;
        AddProjectorCustomNodes(*m_Context);
        EXPECT_TRUE(m_Context->customNodes.empty()) << c.what;
    }
}

TEST_F(ProjectorNodeTest, TheCurrentCameraMustSeeTheProjectorsLayer)
{
    GameObject* cameraObject = CreateGameObject("Projector Camera", "Transform", "Camera", nullptr);
    ASSERT_NE(nullptr, cameraObject);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(camera);
    m_ProjectorObject->SetLayer(4);
    // The mask holds all layers but 4, the projector's own, so no node is added; the mask below
    // holds layer 4 alone and the node appears.
    camera->SetCullingMask(~(1u << 4));
    EXPECT_EQ(0, AddProjector());
    camera->SetCullingMask(1u << 4);
    EXPECT_EQ(1, AddProjector());
    // The render manager outlives this test, so it must let go of the camera before the camera's
    // object is destroyed.
    manager.SetCurrentCamera(nullptr);
    DestroyObjectHighLevel(cameraObject);
}

TEST_F(ProjectorNodeTest, TheSetKeepsOrderAndTakesEachProjectorOnce)
{
    RenderManager& manager = GetRenderManager();
    Projector second;
    manager.AddProjector(&m_Projector);
    manager.AddProjector(&second);
    // Adding the same projector again neither duplicates nor moves it, so a single removal is
    // enough to take it out.
    manager.AddProjector(&m_Projector);
    ASSERT_EQ(2u, manager.GetProjectors().size());
    EXPECT_EQ(&m_Projector, manager.GetProjectors()[0]);
    EXPECT_EQ(&second, manager.GetProjectors()[1]);
    // The set holds addresses, and second is a local, so both must be removed before the test
    // ends.
    manager.RemoveProjector(&m_Projector);
    manager.RemoveProjector(&second);
    EXPECT_TRUE(manager.GetProjectors().empty());
}

// Nodes added by the set during preparation: a replacement-shader render lists none of them.
TEST_F(ProjectorNodeTest, AReplacementRenderDrawsNoProjectorNodes)
{
    // The node does exist in the queue, so the empty list below comes from the replacement flag
    // and not from a projector that covered nothing.
    ASSERT_EQ(1, AddProjector());
    m_Context->replacementShader = true;
    AddProjectorCustomNodes(*m_Context);
    EXPECT_TRUE(m_Context->customNodes.empty());
}
} // namespace
