// The depth pass draws opaque nodes with their shadow caster pass (the queue limit, the caster
// requirement and shadows-only nodes), the replacement pass draws every pass of the tag's
// replacement sub-shader on every node, their draw orders, and the job count.
#include <gtest/gtest.h>
#include <set>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/DepthReplacementPasses.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
class DepthReplacementPassTest : public RenderLoopTestScene
{
protected:
    void SetUp() override
    {
        RenderLoopTestScene::SetUp();
        m_Shared = TEVRA_NEW(SharedRenderData, kMemTempJobAlloc)(kMemTempJobAlloc);
        m_Shared->nodeQueue = &m_Queue;
    }
    void TearDown() override
    {
        // The scene owns the queue.
        m_Shared->nodeQueue = nullptr;
        m_Shared->Release();
        RenderLoopTestScene::TearDown();
    }
    void MakeShadowsOnly(uint32_t node) { Node(node).rendererData.rendererFlags |= 3u << 6; }
    // Every node drawn, batches counted by their first node.
    std::multiset<int> DrawnNodes() const
    {
        std::multiset<int> nodes;
        for (const RenderLoopTestDraw& draw : m_Drawn)
            nodes.insert(draw.node);
        return nodes;
    }
    NullGfxDevice& Device() { return static_cast<NullGfxDevice&>(GetGfxDevice()); }

    SharedRenderData* m_Shared = nullptr;
    ShaderPassContext m_Pass;
    Matrix4x4f m_View = Matrix4x4f::identity;
};

TEST_F(DepthReplacementPassTest, TheDepthPassDrawsOpaqueCastersOnly)
{
    Shader* caster = MakeShader({{"ForwardBase", "ShadowCaster"}});
    Shader* noCaster = MakeShader({{"ForwardBase"}});
    // The caster of a later sub-shader (a fallback's) serves the active one.
    Shader* fallbackCaster = MakeShader({{"ForwardBase"}, {"ShadowCaster"}});
    SharedMaterialData* casterMaterial = MakeMaterial(caster, 10);
    const uint32_t opaque = AddNode({casterMaterial}, Vector3f(0, 0, 5));
    const uint32_t lastOpaqueQueue = AddNode({MakeMaterial(caster, 12)}, Vector3f(1, 0, 5), {2500});
    AddNode({MakeMaterial(caster, 14)}, Vector3f(2, 0, 5), {2501});
    AddNode({MakeMaterial(noCaster, 16)}, Vector3f(3, 0, 5));
    const uint32_t byFallback = AddNode({MakeMaterial(fallbackCaster, 18)}, Vector3f(4, 0, 5));
    const uint32_t shadowsOnly = AddNode({MakeMaterial(caster, 20)}, Vector3f(5, 0, 5));
    MakeShadowsOnly(shadowsOnly);

    RenderDepthPassForAllNodes(*m_Shared, nullptr, 0, true, m_View, m_Pass);
    EXPECT_EQ(DrawnNodes(), (std::multiset<int>{int(opaque), int(lastOpaqueQueue), int(byFallback)}));

    // The item walk keeps the queue and caster rules.
    m_Drawn.clear();
    BuildRenderLoopItems(*m_Context, nullptr, 0);
    dynamic_array<RenderLoopItem> all(kMemTempAlloc);
    all.assign(m_Context->opaqueItems.begin(), m_Context->opaqueItems.end());
    all.insert(all.end(), m_Context->transparentItems.begin(), m_Context->transparentItems.end());
    RenderDepthPassForItems(all, *m_Shared, nullptr, 0, true, m_View, m_Pass);
    EXPECT_EQ(DrawnNodes(), (std::multiset<int>{int(opaque), int(lastOpaqueQueue), int(byFallback)}));
}

TEST_F(DepthReplacementPassTest, TheReplacementPassDrawsEveryPassOfTheTaggedSubShaderOnEveryNode)
{
    Shader* opaque = MakeShader({{"ForwardBase"}}, nullptr, {{"RenderType", "Opaque"}});
    Shader* transparent = MakeShader({{"ForwardBase"}}, "Transparent", {{"RenderType", "Transparent"}});
    Shader* untagged = MakeShader({{"ForwardBase"}});
    Shader* replacement =
        MakeShader({{"Always", "Always"}, {"Always"}}, nullptr, {{"RenderType", "Opaque"}});
    // The first of the replacement's sub-shaders tagged "Opaque" draws.
    const uint32_t a = AddNode({MakeMaterial(opaque, 10)}, Vector3f(0, 0, 5));
    const uint32_t shadowsOnly = AddNode({MakeMaterial(opaque, 12)}, Vector3f(1, 0, 5));
    MakeShadowsOnly(shadowsOnly);
    AddNode({MakeMaterial(transparent, 14)}, Vector3f(2, 0, 5));
    AddNode({MakeMaterial(untagged, 16)}, Vector3f(3, 0, 5));
    const uint32_t highQueue = AddNode({MakeMaterial(opaque, 18)}, Vector3f(4, 0, 5), {3000});

    RenderReplacementPassForAllNodes(*m_Shared, *replacement, "RenderType", m_View, m_Pass);
    EXPECT_EQ(DrawnNodes(), (std::multiset<int>{int(a), int(a), int(shadowsOnly), int(shadowsOnly), int(highQueue),
                                                int(highQueue)}))
        << "two passes each; shadows-only nodes and any queue included";

    // The depth texture leaves the shadows-only node out.
    m_Drawn.clear();
    Shader* caster = MakeShader({{"ShadowCaster"}});
    const uint32_t casterNode = AddNode({MakeMaterial(caster, 30)}, Vector3f(0, 1, 5));
    MakeShadowsOnly(casterNode);
    RenderDepthPassForAllNodes(*m_Shared, nullptr, 0, true, m_View, m_Pass);
    EXPECT_EQ(DrawnNodes().count(int(casterNode)), 0u);
}

TEST_F(DepthReplacementPassTest, NothingToDrawMakesNoDeviceCommand)
{
    Shader* caster = MakeShader({{"ShadowCaster"}});
    dynamic_array<RenderLoopItem> none(kMemTempAlloc);
    RenderDepthPassForItems(none, *m_Shared, nullptr, 0, false, m_View, m_Pass);
    RenderReplacementPassForItems(none, *m_Shared, *caster, "RenderType", m_View, m_Pass);
    RenderDepthPassForAllNodes(*m_Shared, nullptr, 0, false, m_View, m_Pass);
    EXPECT_EQ(Device().CountCalls("ExecuteAsync"), 0u) << "empty lists and an empty queue";
    AddNode({MakeMaterial(caster, 10)}, Vector3f(0, 0, 5), {3000});
    RenderDepthPassForAllNodes(*m_Shared, nullptr, 0, false, m_View, m_Pass);
    EXPECT_EQ(Device().CountCalls("ExecuteAsync"), 0u) << "no draw survives the queue limit";
    AddNode({MakeMaterial(caster, 12)}, Vector3f(0, 0, 5));
    RenderDepthPassForAllNodes(*m_Shared, nullptr, 0, false, m_View, m_Pass);
    EXPECT_EQ(Device().CountCalls("ExecuteAsync"), 1u);
}

// Draws of one material and mesh in one depth bucket share one set-up and batch; a node drawn
// with a mirroring transform needs its own, and so does the draw after it.
TEST_F(DepthReplacementPassTest, EqualStatesBatchAndAMirroredNodeStartsItsOwnDraw)
{
    Shader* caster = MakeShader({{"ShadowCaster"}});
    SharedMaterialData* material = MakeMaterial(caster, 10);
    const uint32_t a = AddNode({material}, Vector3f(0, 0, 5.0f));
    const uint32_t b = AddNode({material}, Vector3f(0, 0, 5.1f));
    const uint32_t mirrored = AddNode({material}, Vector3f(0, 0, 50.0f));
    const uint32_t d = AddNode({material}, Vector3f(0, 0, 50.5f));
    for (uint32_t n : {a, b, mirrored, d})
    {
        Node(n).meshWord = Node(a).meshWord;
        Node(n).nodeFlags |= int32_t(kRenderNodeBatchable);
    }
    Node(mirrored).transformInfo.transformType |= kTransformOddNegativeScale;

    RenderDepthPassForAllNodes(*m_Shared, nullptr, 0, true, m_View, m_Pass);
    std::multiset<int> sizes;
    for (const RenderLoopTestDraw& draw : m_Drawn)
        sizes.insert(draw.batchSize);
    EXPECT_EQ(sizes, (std::multiset<int>{2, 1, 1})) << "the near pair batched, the far pair apart";
    ASSERT_FALSE(m_Drawn.empty());
    EXPECT_TRUE(m_Drawn[0].node == int(a) || m_Drawn[0].node == int(b)) << "the near bucket first";
}

TEST(DepthPassSortKey, GroupsBySubShaderStaticBatchAndCoarseDepthThenMaterialAndMesh)
{
    // Low word: material >> 1 in bits 24-31 (overlapping the sub-mesh), sub-mesh from bit 16,
    // mesh key's low 16 bits.
    EXPECT_EQ(ComputeDepthPassSortKey(6, 0x12345, 2, true, 0.0f, 0) & 0xFFFFFFFFu, 0x03022345u);
    // High word of a node that is not statically batched: the batch field is all ones.
    EXPECT_EQ(ComputeDepthPassSortKey(0, 0x12345, 0, false, 0.0f, 0) >> 32, 0xFFFC00u);
    EXPECT_EQ(ComputeDepthPassSortKey(0, 0x3, 0, true, 0.0f, 0) >> 32, 0xC00u);
    // 1.0f is 0x3F800000: its top ten bits are 0xFE; the sub-shader goes from bit 24.
    EXPECT_EQ(ComputeDepthPassSortKey(0, 0, 0, true, 1.0f, 2) >> 32, 0x020000FEu);
    // The sub-shader outranks depth, depth outranks material.
    EXPECT_LT(ComputeDepthPassSortKey(0, 0, 0, true, 1000.0f, 0), ComputeDepthPassSortKey(0, 0, 0, true, 1.0f, 1));
    EXPECT_LT(ComputeDepthPassSortKey(500, 0, 0, true, 1.0f, 0), ComputeDepthPassSortKey(2, 0, 0, true, 4.0f, 0));
}

TEST(DepthPassSortKey, DrawOrders)
{
    dynamic_array<DepthPassDraw> depth(kMemTempAlloc);
    depth.push_back(DepthPassDraw{5, 0, 0, nullptr, 1});
    depth.push_back(DepthPassDraw{5, 1, 0, nullptr, 0});
    depth.push_back(DepthPassDraw{~uint64_t(0), 2, 0, nullptr, 0});
    depth.push_back(DepthPassDraw{1, 3, 0, nullptr, 0});
    SortDepthPassDraws(depth);
    std::vector<uint32_t> order;
    for (const DepthPassDraw& draw : depth)
        order.push_back(draw.nodeIndex);
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 1, 0, 2})) << "key unsigned, then slot";

    dynamic_array<ReplacementPassDraw> replacement(kMemTempAlloc);
    replacement.push_back(ReplacementPassDraw{1, 0, 0, nullptr, 0, 2, 0, 0});
    replacement.push_back(ReplacementPassDraw{9, 1, 0, nullptr, 0, 1, 0, 0});
    replacement.push_back(ReplacementPassDraw{1, 2, 0, nullptr, 0, 1, 0, 3});
    replacement.push_back(ReplacementPassDraw{1, 3, 0, nullptr, 0, 1, 0, 7});
    SortReplacementPassDraws(replacement);
    order.clear();
    for (const ReplacementPassDraw& draw : replacement)
        order.push_back(draw.nodeIndex);
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 2, 1, 0})) << "sorting key, key, then higher priority first";
}

TEST(DepthPassSortKey, JobCountFollowsTheDrawsAndTheDevice)
{
    const struct
    {
        uint32_t draws;
        int deviceJobs;
        int jobs;
    } cases[] = {{0, 4, 1}, {255, 4, 1}, {256, 4, 2}, {2000, 4, 4}, {2000, 0, 1}, {512, 8, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(CountDepthPassJobs(c.draws, c.deviceJobs), c.jobs) << c.draws << " draws, " << c.deviceJobs;
}
} // namespace
