// Node preparation of mesh renderers in jobs: each job counts the references its nodes take on
// the shared mesh and material records while consecutive nodes name the same record, and adds
// them when it ends. Every node must still hold exactly one reference on each record it names
// (and name the right one) until the queue is cleared, which gives every reference back.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererSceneEntry.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// Runs node preparation over 600 renderers that share two meshes and two materials, and compares
// the reference counts of the shared records before the run, after it and after the queue is
// cleared. The test records which mesh and material each renderer was given and derives the
// expected counts from that. Objects and assets go into the fixture's lists as they are made, so
// TearDown can destroy them even when an ASSERT leaves the test early.
class NodePreparationReferenceTest : public RenderLoopTestScene
{
protected:
    void TearDown() override
    {
        // A failed ASSERT returns before the test's own Clear, so nodes may still hold references
        // here. They are given back while the meshes and materials still exist.
        m_Queue.Clear(false);
        // The objects go before the assets, since their components name the meshes and materials.
        for (GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        RenderLoopTestScene::TearDown();
    }
    template <class T>
    T* Add(GameObject& go)
    {
        return static_cast<T*>(AddComponent(go, TypeOf<T>()));
    }
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(NodePreparationReferenceTest, JobFilledNodesHoldOneReferencePerNodeUntilTheQueueIsCleared)
{
    Shader* shader = MakeShader({{"ForwardBase"}});
    Material* materials[2] = {Material::CreateMaterial(shader, 0), Material::CreateMaterial(shader, 0)};
    for (Material* material : materials)
    {
        m_Assets.push_back(material);
        // Acquiring makes the shared record available and Release gives the extra reference back
        // at once, so this step adds nothing lasting to the counts measured below.
        material->AcquireSharedMaterialData()->Release();
        ASSERT_TRUE(material->IsSharedMaterialDataReady()) << "job fills take built materials only";
    }
    Mesh* meshes[2] = {CreateObjectFromCode<Mesh>(), CreateObjectFromCode<Mesh>()};
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (Mesh* mesh : meshes)
    {
        m_Assets.push_back(mesh);
        mesh->SetVertices(positions, 3);
        mesh->CreateMesh();
        ASSERT_EQ(int(mesh->GetDirtyFlags()), 0) << "job fills take meshes without pending uploads";
    }
    // Enough renderers for several jobs; runs of one mesh and material broken by the others.
    constexpr int kRenderers = 600;
    std::vector<RendererSceneEntry> entries;
    std::vector<int> meshOf, materialOf;
    for (int i = 0; i < kRenderers; ++i)
    {
        GameObject* go = CreateGameObject("Box", "Transform", nullptr);
        m_Objects.push_back(go);
        // Up to 499, mesh 1 interrupts mesh 0 at 3, 10, 17 and so on, giving runs of six; from 500
        // on it is one long run. That makes 71 + 100 = 171 nodes for mesh 1 and 429 for mesh 0.
        const int mesh = (i % 7 == 3 || i >= 500) ? 1 : 0;
        // Material 1 comes at 49, 99 and so on up to 599, 12 nodes in all, so material runs break
        // at other places than mesh runs.
        const int material = i % 50 == 49 ? 1 : 0;
        Add<MeshFilter>(*go)->SetSharedMesh(PPtr<Mesh>(meshes[mesh]));
        MeshRenderer* renderer = Add<MeshRenderer>(*go);
        renderer->SetMaterialCount(1);
        renderer->SetMaterialID(materials[material]->GetInstanceID(), 0);
        RendererSceneEntry entry{};
        entry.renderer = renderer;
        entry.staticSlot = -1;
        entries.push_back(entry);
        meshOf.push_back(mesh);
        materialOf.push_back(material);
    }
    std::vector<int32_t> indices(entries.size());
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = int32_t(i);
    RenderNodeVisibleList list{indices.data(), int32_t(indices.size()), 0};
    RenderNodeListSceneData sceneData{nullptr, entries.data(), int32_t(entries.size())};
    RenderNodeCullResults results;
    results.lists = &list;
    results.sceneData = &sceneData;
    results.listCount = 1;

    // The base counts are read after the renderers are set up and before preparation, so
    // references held by the setup cancel out of the comparison.
    int32_t meshBase[2], materialBase[2], meshNodes[2] = {0, 0}, materialNodes[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
    {
        meshBase[k] = meshes[k]->GetSharedMeshData().GetRefCount();
        materialBase[k] = materials[k]->GetSharedMaterialData()->GetRefCount();
    }
    for (int i = 0; i < kRenderers; ++i)
    {
        ++meshNodes[meshOf[size_t(i)]];
        ++materialNodes[materialOf[size_t(i)]];
    }
    m_Queue.Clear(true);
    PrepareRenderNodes(results, 0, m_Queue);
    ASSERT_EQ(m_Queue.GetNodeCount(), uint32_t(kRenderers));
    for (uint32_t n = 0; n < m_Queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = m_Queue.GetNode(n);
        // Nodes are matched by their source renderer, not by index, so the test does not depend on
        // the order in which the nodes were written.
        const auto found =
            std::find_if(entries.begin(), entries.end(),
                         [&](const RendererSceneEntry& entry) { return entry.renderer == node.sourceRenderer; });
        ASSERT_NE(found, entries.end()) << "node " << n;
        const size_t renderer = size_t(found - entries.begin());
        const MeshRenderingData* data = GetMeshRenderingData(node);
        ASSERT_NE(data, nullptr) << "node " << n;
        // Comparing the record's address catches two nodes that swapped records, which the totals
        // below would not show.
        EXPECT_EQ(data->mesh, &meshes[meshOf[renderer]]->GetSharedMeshData()) << "node " << n;
        ASSERT_EQ(node.materialCount, 1);
        EXPECT_EQ(node.materials[0].sharedMaterialData, materials[materialOf[renderer]]->GetSharedMaterialData())
            << "node " << n;
    }
    for (int k = 0; k < 2; ++k)
    {
        // Mesh 1 must stand at its base plus 171 and material 1 at its base plus 12. A run left
        // uncounted where the record changes or where a job ends would make a total too low.
        EXPECT_EQ(meshes[k]->GetSharedMeshData().GetRefCount(), meshBase[k] + meshNodes[k]) << "mesh " << k;
        EXPECT_EQ(materials[k]->GetSharedMaterialData()->GetRefCount(), materialBase[k] + materialNodes[k])
            << "material " << k;
    }
    m_Queue.Clear(false);
    for (int k = 0; k < 2; ++k)
    {
        // Back at the base exactly: a higher count is a leaked reference, a lower one a reference
        // released twice.
        EXPECT_EQ(meshes[k]->GetSharedMeshData().GetRefCount(), meshBase[k]) << "mesh " << k;
        EXPECT_EQ(materials[k]->GetSharedMaterialData()->GetRefCount(), materialBase[k]) << "material " << k;
    }
}
