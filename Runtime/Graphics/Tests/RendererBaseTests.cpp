// The renderer base: sorting keys, the flag word's defaults, material slots and the static batch
// range, material instances beyond the count, and the identity transform of a statically batched
// renderer whose root is not loaded.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/Transform.h"

// The key is unsigned, yet it must order signed values, so each 16-bit value is biased by 0x8000,
// with the layer in the high half and the order in the low half. Layer 1 with order 5 gives 0x8001
// and 0x8005, so 0x80018005. Layer -1 gives 0x7FFF, which sorts below layer 0 at 0x8000 whatever
// the order in layer is.
TEST(RendererSortingKey, OrdersByLayerValueThenByOrderInLayer)
{
    struct Case
    {
        int16_t layer;
        int16_t order;
        uint32_t key;
    };
    const Case cases[] = {
        {0, 0, 0x80008000u},           {-1, -32768, 0x7FFF0000u},   {1, 5, 0x80018005u},
        {-32768, -32768, 0x00000000u}, {32767, 32767, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseRenderer::ComputeSortingKey(c.layer, c.order), c.key) << c.layer << " " << c.order;
}

namespace
{
class RendererBaseTest : public UnloadTestFixture
{
protected:
    MeshRenderer& AddMeshRenderer(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        return *static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>()));
    }
};
} // namespace

TEST_F(RendererBaseTest, ANewRendererHasTheDefaultFlagsAndSortingData)
{
    MeshRenderer& renderer = AddMeshRenderer("Defaults");
    EXPECT_EQ(renderer.GetRendererType(), kRendererMesh);
    EXPECT_EQ(renderer.GetCastShadows(), 1);
    EXPECT_EQ(renderer.GetReceiveShadows(), 1);
    EXPECT_EQ(renderer.GetMotionVectors(), 1);
    EXPECT_EQ(renderer.GetReflectionProbeUsage(), 1);
    EXPECT_EQ(renderer.GetLightProbeUsage(), 1);
    EXPECT_EQ(renderer.GetDynamicOccludee(), 1);
    EXPECT_FALSE(renderer.IsVisibleInSceneFlag());
    EXPECT_EQ(renderer.GetSortingKey(), 0x80008000u);
    EXPECT_EQ(renderer.GetSortingGroupID(0), kNoSortingGroup);
    EXPECT_EQ(renderer.GetSortingGroupOrder(0), 0u);
    EXPECT_EQ(renderer.GetLightmapIndex(), 0xFFFF);
    EXPECT_EQ(renderer.GetRenderingLayerMask(), 1u);

    // The order is set before the layer to show that each setter replaces only its own half of the
    // key: 5 must still be in the low half after the layer changes.
    renderer.SetSortingOrder(5);
    renderer.SetSortingLayer(1);
    EXPECT_EQ(renderer.GetSortingKey(), 0x80018005u);
    renderer.SetSortingGroupOrder(0x1234, 0); // kept to 12 bits
    EXPECT_EQ(renderer.GetSortingGroupOrder(0), 0x234u);
    EXPECT_EQ(renderer.GetSortingGroupID(0), kNoSortingGroup);
    // The sorting key fills the low 32 bits. The high word holds the group order 0x234 in its low
    // 12 bits, and the 20 one bits above it come from the absent group.
    EXPECT_EQ(renderer.GetSortingData(), uint64_t(0x80018005u) | (uint64_t(0xFFFFF234u) << 32));
}

TEST_F(RendererBaseTest, TheStaticBatchRangeNeverPassesTheMaterialCount)
{
    MeshRenderer& renderer = AddMeshRenderer("Batched");
    renderer.SetMaterialCount(4);
    // The first submesh is not added in: 2 + 3 is more than the 4 materials, yet the count stays 3
    // because only the count is compared with the material count.
    renderer.SetStaticBatchInfo(2, 3);
    renderer.CheckConsistency();
    EXPECT_EQ(renderer.GetStaticBatchSubMeshCount(), 3);
    // Shrinking the list lowers the batch count at once, from 3 to 2, without a call to
    // CheckConsistency.
    renderer.SetMaterialCount(2);
    EXPECT_EQ(renderer.GetStaticBatchSubMeshCount(), 2);
    renderer.SetStaticBatchInfo(0, 9);
    renderer.CheckConsistency();
    EXPECT_EQ(renderer.GetStaticBatchSubMeshCount(), 2) << "lowered to the material count";
    renderer.SetMaterialCount(0);
    EXPECT_EQ(renderer.GetStaticBatchSubMeshCount(), 0);
    EXPECT_EQ(renderer.GetMaterialCount(), 0);
}

TEST_F(RendererBaseTest, AMaterialInstanceBeyondTheCountGrowsTheListLeavingTheSlotsBetweenEmpty)
{
    MeshRenderer& renderer = AddMeshRenderer("Instances");
    renderer.SetMaterialCount(1);
    // Index 3 on a list of one slot needs four slots. Slots 1 and 2 are new and hold instance ID
    // 0, and the new instance goes into slot 3.
    Material* instance = renderer.GetMaterialInstance(3);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(renderer.GetMaterialCount(), 4);
    EXPECT_EQ(renderer.GetMaterialID(1), 0);
    EXPECT_EQ(renderer.GetMaterialID(2), 0);
    EXPECT_EQ(renderer.GetMaterialID(3), instance->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialInstance(3), instance) << "the renderer's own instance is handed out again";
}

TEST_F(RendererBaseTest, AStaticallyBatchedRendererWithoutItsRootUsesTheIdentityTransform)
{
    MeshRenderer& renderer = AddMeshRenderer("Batched");
    ASSERT_NE(GetInternalIdentityTransform(), nullptr);
    EXPECT_EQ(renderer.GetTransformForRendering(), renderer.QueryComponent<Transform>()) << "not batched";
    renderer.SetMaterialCount(1);
    // A range of one submesh is enough to make the renderer count as batched, so from here on its
    // own transform is no longer the one returned.
    renderer.SetStaticBatchInfo(0, 1);
    renderer.m_StaticBatchRoot = PPtr<Transform>::FromInstanceID(123456789); // not loaded
    Transform* identity = renderer.GetTransformForRendering();
    ASSERT_EQ(identity, GetInternalIdentityTransform());
    EXPECT_STREQ(identity->GetGameObject().GetName(), "InternalIdentityTransform");
    EXPECT_EQ(identity->GetGameObject().GetHideFlags(), 0x7Du);
    GameObject& root = MakeGameObject("Root");
    // The root is looked up on each call, so a loaded root replaces the identity transform without
    // any further step.
    renderer.m_StaticBatchRoot = root.QueryComponent<Transform>();
    EXPECT_EQ(renderer.GetTransformForRendering(), root.QueryComponent<Transform>());
}
