// The dispatch's items: the opaque/transparent split by queue, nodes that only cast shadows, the
// sort distance by mode and bias, the sub-mesh of a slot, replacement shaders, and the context's
// lifetime across holders.
#include <gtest/gtest.h>
#include <cmath>
#include <iterator>
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ReplacementSubShader.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// Adds nodes with chosen queues, flags, bounds and materials, lets BuildRenderLoopItems turn their
// material slots into items, and checks the fields of the items in the context's opaque and
// transparent lists. Items are expected in node order, then slot order, since no sorting has
// happened yet, and many checks index the lists on that basis. Some tests call the sort distance
// and sub-shader selection functions directly, and the last one follows reference counts through
// preparing, sharing and releasing a context.
class RenderLoopItemsTest : public RenderLoopTestScene
{
};

TEST_F(RenderLoopItemsTest, QueuesUpTo2500AreOpaqueAndAboveAreTransparent)
{
    Shader* geometry = MakeShader({{nullptr}});
    Shader* transparent = MakeShader({{nullptr}}, "Transparent");
    // A custom queue of -1 falls back to the shader's queue, 2000 or 3000 here, while 0 is a real
    // queue and moves even the transparent shader to the opaque side.
    struct Case
    {
        Shader* shader;
        int32_t customQueue;
        bool opaque;
        int16_t queue;
    } cases[] = {
        {geometry, 2500, true, 2500}, {geometry, 2501, false, 2501}, {geometry, -1, true, 2000},
        {transparent, -1, false, 3000}, {transparent, 0, true, 0},   {transparent, 2499, true, 2499},
    };
    int32_t id = 1;
    // One node with one material for each case, so the node index equals the case index.
    for (const Case& c : cases)
        AddNode({MakeMaterial(c.shader, id++)}, Vector3f(0, 0, -5), {c.customQueue});
    BuildRenderLoopItems(*m_Context, nullptr, 0);
    // One cursor for each list, as the cases are interleaved: cases 0, 2, 4 and 5 must appear in
    // that order among the opaque items, 1 and 3 among the transparent ones.
    size_t opaque = 0, transparentIndex = 0;
    for (uint32_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const dynamic_array<RenderLoopItem>& list = cases[i].opaque ? m_Context->opaqueItems : m_Context->transparentItems;
        size_t& next = cases[i].opaque ? opaque : transparentIndex;
        ASSERT_LT(next, list.size()) << "case " << i;
        EXPECT_EQ(i, list[next].nodeIndex) << "case " << i;
        EXPECT_EQ(cases[i].queue, list[next].renderQueue) << "case " << i;
        ++next;
    }
    // Both lists must be used up, at 4 and 2 items, so an extra item fails as well.
    EXPECT_EQ(opaque, m_Context->opaqueItems.size());
    EXPECT_EQ(transparentIndex, m_Context->transparentItems.size());
}

TEST_F(RenderLoopItemsTest, ANodeThatOnlyCastsShadowsMakesNoItem)
{
    Shader* shader = MakeShader({{nullptr}});
    SharedMaterialData* a = MakeMaterial(shader, 1);
    SharedMaterialData* b = MakeMaterial(shader, 2);
    for (uint32_t mode = 0; mode < 4; ++mode)
    {
        // The first slot keeps the shader's queue 2000 and the second takes 2600, so a node that
        // is drawn yields one item in each list.
        const uint32_t node = AddNode({a, b}, Vector3f(0, 0, -3), {-1, 2600});
        // The shadow casting mode sits in the flags from bit 6 up. Modes 0 to 2 still draw; mode
        // 3, flags 192, only casts shadows, so node 3 is missing from both lists.
        Node(node).rendererData.rendererFlags = mode << 6;
    }
    BuildRenderLoopItems(*m_Context, nullptr, 0);
    ASSERT_EQ(3u, m_Context->opaqueItems.size());
    ASSERT_EQ(3u, m_Context->transparentItems.size());
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(i, m_Context->opaqueItems[i].nodeIndex);
        EXPECT_EQ(i, m_Context->transparentItems[i].nodeIndex);
        EXPECT_EQ(0, m_Context->opaqueItems[i].GetMaterialSlot());
        EXPECT_EQ(1, m_Context->transparentItems[i].GetMaterialSlot());
    }
}

TEST_F(RenderLoopItemsTest, SortDistanceByModeAndBias)
{
    // The camera sits at (0, 0, 10) looking down -z.
    Matrix4x4f worldToCamera;
    worldToCamera.SetIdentity();
    // A point at z = 10 gets view z 0 and one at z = 4 gets -6; the view depth is the negated
    // value, 0 and 6.
    worldToCamera.SetPosition(Vector3f(0, 0, -10));
    m_Context->worldToCamera = worldToCamera;
    m_Context->cameraPosition = Vector3f(0, 0, 10);
    m_Context->transparencySortAxis = Vector3f(0, 1, 0);
    const Vector3f p(3, 4, 10); // distance 5, beside the camera
    const Vector3f q(0, 2, 4);  // 6 in front
    // Perspective adds the bias to the distance, squares it keeping its sign, and negates: p gives
    // -(5 + 1)^2 = -36, and with bias -7 the sum -2 gives +4. For q the square is 4 + 36 = 40.
    // Orthographic negates depth plus bias, -(6 + 2) = -8, and the custom axis negates the
    // position along y plus bias, -(2 + 0.5) = -2.5.
    struct Case
    {
        int mode;
        Vector3f position;
        float bias;
        float distance;
        float viewDepth;
    } cases[] = {
        {kTransparencySortPerspective, p, 0.0f, -25.0f, 0.0f},
        {kTransparencySortPerspective, p, 1.0f, -36.0f, 0.0f},
        {kTransparencySortPerspective, p, -7.0f, 4.0f, 0.0f},
        {kTransparencySortPerspective, q, 0.0f, -40.0f, 6.0f},
        {kTransparencySortOrthographic, q, 0.0f, -6.0f, 6.0f},
        {kTransparencySortOrthographic, q, 2.0f, -8.0f, 6.0f},
        {kTransparencySortCustomAxis, q, 0.0f, -2.0f, 6.0f},
        {kTransparencySortCustomAxis, q, 0.5f, -2.5f, 6.0f},
    };
    for (const Case& c : cases)
    {
        m_Context->transparencySortMode = c.mode;
        // No case expects -1, so a depth that was never written fails the check below.
        float depth = -1.0f;
        EXPECT_FLOAT_EQ(c.distance, ComputeItemSortDistance(*m_Context, c.position, c.bias, depth))
            << "mode " << c.mode << " bias " << c.bias;
        EXPECT_FLOAT_EQ(c.viewDepth, depth) << "mode " << c.mode;
    }
    // With bias 0 the perspective distance is the plain negated square: no square root round trip.
    m_Context->transparencySortMode = kTransparencySortPerspective;
    float depth = 0.0f;
    // The square here is about 0.59, whose root is not exact, so taking the root and squaring it
    // again could change the last bits.
    const Vector3f odd(0.1f, 0.7f, 10.3f);
    const float d2 = 0.1f * 0.1f + 0.7f * 0.7f + 0.3f * 0.3f;
    // Compared exactly, with 10.3f - 10.0f computed as the function sees it. That difference is
    // not quite 0.3f, so the value built from 0.3f is only checked to a tolerance.
    EXPECT_EQ(-(0.1f * 0.1f + 0.7f * 0.7f + (10.3f - 10.0f) * (10.3f - 10.0f)),
              ComputeItemSortDistance(*m_Context, odd, 0.0f, depth));
    EXPECT_NEAR(-d2, ComputeItemSortDistance(*m_Context, odd, 0.0f, depth), 1e-5f);
}

// Items take the node's sort bias; a node in a sorting group sorts by the group's record (its
// centre, bias 0, its key), and a group word naming no record leaves the node on its own.
TEST_F(RenderLoopItemsTest, NodesSortWithTheirBiasOrAsTheirSortingGroup)
{
    m_Context->cameraPosition = Vector3f(0, 0, 10);
    m_Context->transparencySortMode = kTransparencySortPerspective;
    SharedRenderData shared(kMemTempJobAlloc);
    SortingGroupSortRecord record{Vector3f(0, 0, 7), Vector3f(1, 1, 1), 77u};
    // Record 0 is a filler with its own key 5, so a lookup that ignores the group index would show
    // up as a wrong key.
    shared.sortingGroupRecords.push_back(SortingGroupSortRecord{Vector3f(0, 0, 0), Vector3f(0, 0, 0), 5u});
    shared.sortingGroupRecords.push_back(record);
    m_Context->sharedRenderData = &shared;
    Shader* shader = MakeShader({{nullptr}}, "Transparent");
    SharedMaterialData* material = MakeMaterial(shader, 1);
    // The group index is the word shifted right by 12. 1u << 12 picks record 1, 3 units from the
    // camera, giving -9 and key 77; the node's bias of 1 is left out, or it would be -16. Index 2
    // is past the two records and 0xFFFFF far past them, so those nodes use their own distance 5,
    // bias and key 11.
    struct Case
    {
        const char* name;
        float bias;
        uint32_t groupWord;
        float distance;
        uint32_t sortingKey;
    } cases[] = {
        {"own bounds", 0.0f, 0xFFFFF000u, -25.0f, 11u},
        {"own bias", 1.0f, 0xFFFFF000u, -36.0f, 11u},
        {"group 1", 1.0f, 1u << 12, -9.0f, 77u},
        {"group beyond the records", 1.0f, 2u << 12, -36.0f, 11u},
    };
    for (const Case& c : cases)
    {
        const uint32_t node = AddNode({material}, Vector3f(3, 4, 10));
        Node(node).sortBias = c.bias;
        Node(node).rendererData.sortingGroupData = c.groupWord;
        Node(node).rendererData.sortingKey = 11u;
    }
    BuildRenderLoopItems(*m_Context, nullptr, 0);
    // The shared data is a local while the context belongs to the fixture, so the pointer is
    // cleared before an ASSERT can leave the test.
    m_Context->sharedRenderData = nullptr;
    // Each node has a single transparent slot, so item i belongs to case i.
    ASSERT_EQ(std::size(cases), m_Context->transparentItems.size());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_FLOAT_EQ(cases[i].distance, m_Context->transparentItems[i].sortDistance) << cases[i].name;
        EXPECT_EQ(cases[i].sortingKey, m_Context->transparentItems[i].sortingKey) << cases[i].name;
    }
}

TEST_F(RenderLoopItemsTest, SlotsOfAStaticallyBatchedNodeDrawItsSubMeshesAndTheLastOneBeyondThem)
{
    Shader* shader = MakeShader({{nullptr}});
    SharedMaterialData* m = MakeMaterial(shader, 1);
    const uint32_t batched = AddNode({m, m, m}, Vector3f(0, 0, -2));
    // First sub-mesh 4, two sub-meshes: slots 0, 1 and 2 give 4, 5 and again 5, as the third slot
    // is held at the last sub-mesh. The plain node below uses the slot number itself, 0 and 1.
    Node(batched).rendererData.staticBatchInfo = StaticBatchInfo{4, 2};
    const uint32_t plain = AddNode({m, m}, Vector3f(0, 0, -2));
    BuildRenderLoopItems(*m_Context, nullptr, 0);
    ASSERT_EQ(5u, m_Context->opaqueItems.size());
    const uint16_t expected[5] = {4, 5, 5, 0, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], m_Context->opaqueItems[i].subMeshIndex) << i;
    EXPECT_EQ(plain, m_Context->opaqueItems[4].nodeIndex);
}

TEST_F(RenderLoopItemsTest, MaterialMeshAndInstancingKeys)
{
    Shader* shader = MakeShader({{nullptr}});
    // Both material ids are wider than 12 bits, and the mesh word below is wider than 20, so the
    // test shows which bits the keys keep.
    SharedMaterialData* plain = MakeMaterial(shader, 0x12345);
    SharedMaterialData* instanced = MakeMaterial(shader, 0x6789A);
    instanced->SetFlag(SharedMaterialData::kInstancingEnabled, true);
    const uint32_t node = AddNode({plain, instanced}, Vector3f(0, 0, -2));
    Node(node).meshWord = 0x7ABCDE;
    BuildRenderLoopItems(*m_Context, nullptr, 0);
    ASSERT_EQ(2u, m_Context->opaqueItems.size());
    // The low 12 bits of the material id go on top and the low 20 bits of the mesh word below
    // them: 0x345 and 0xABCDE make 0x345ABCDE. This first check masks out bits 16 to 19; the next
    // compares the whole key.
    EXPECT_EQ((0x345u << 20) | 0xBCDEu, m_Context->opaqueItems[0].materialMeshKey & 0xFFF0FFFFu);
    EXPECT_EQ((0x345u << 20) | 0xABCDEu, m_Context->opaqueItems[0].materialMeshKey);
    EXPECT_EQ(0u, m_Context->opaqueItems[0].instancingKey);
    // With instancing enabled the mesh part of this key stays zero, giving 0x89A00000, and the
    // mesh moves to the instancing key, which is 0 for the plain material.
    EXPECT_EQ(0x89Au << 20, m_Context->opaqueItems[1].materialMeshKey);
    // The shift is done in 32 bits, so only the low 16 bits of the mesh word survive: the key is
    // 0xBCDE0001.
    EXPECT_EQ((0x7ABCDEu << 16) | 1u, m_Context->opaqueItems[1].instancingKey);
}

TEST_F(RenderLoopItemsTest, AReplacementShaderDrawsOnlyMaterialsWhoseTagItMatches)
{
    const int32_t renderType = ShaderTags::GetTagID("RenderType");
    Shader* opaqueShader = MakeShader({{nullptr}}, nullptr, {{"RenderType", "Opaque"}});
    Shader* cutoutShader = MakeShader({{nullptr}}, nullptr, {{"RenderType", "TransparentCutout"}});
    Shader* untagged = MakeShader({{nullptr}});
    // Sub-shader 0 replaces "TransparentCutout" at queue 2450, sub-shader 1 "Opaque" at 3000.
    ShaderImpl* replacementRuntime = nullptr;
    Shader* replacement = MakeShader({{nullptr}, {nullptr}});
    replacementRuntime = replacement->GetRuntimeShader();
    replacementRuntime->GetSubShader(0).m_Tags[renderType] = ShaderTags::GetTagID("TransparentCutout");
    replacementRuntime->GetSubShader(0).m_RenderQueue = 2450;
    replacementRuntime->GetSubShader(1).m_Tags[renderType] = ShaderTags::GetTagID("Opaque");
    replacementRuntime->GetSubShader(1).m_RenderQueue = 3000;

    SharedMaterialData* overridden = MakeMaterial(opaqueShader, 4);
    // The material's own tag value takes precedence over the shader's "Opaque", so this node is
    // matched with sub-shader 0.
    overridden->tagOverrides.push_back(SharedMaterialData::TagOverride{renderType, ShaderTags::GetTagID("TransparentCutout")});
    AddNode({MakeMaterial(opaqueShader, 1)}, Vector3f(0, 0, -2));
    AddNode({MakeMaterial(cutoutShader, 2)}, Vector3f(0, 0, -2));
    AddNode({MakeMaterial(untagged, 3)}, Vector3f(0, 0, -2));
    AddNode({overridden}, Vector3f(0, 0, -2));
    // A custom queue also wins over the replacement's queue: sub-shader 1 is chosen, but the item
    // goes to 1000 instead of 3000 and so into the opaque list.
    AddNode({MakeMaterial(opaqueShader, 5)}, Vector3f(0, 0, -2), {1000});

    BuildRenderLoopItems(*m_Context, replacement, renderType);
    // The untagged shader's node makes no item; the override picks the cutout sub-shader.
    ASSERT_EQ(3u, m_Context->opaqueItems.size());
    ASSERT_EQ(1u, m_Context->transparentItems.size());
    // Node 0 has no custom queue and takes 3000 from sub-shader 1, which makes it transparent
    // although its own shader is opaque.
    EXPECT_EQ(0u, m_Context->transparentItems[0].nodeIndex);
    EXPECT_EQ(1, m_Context->transparentItems[0].subShaderIndex);
    EXPECT_EQ(replacement, m_Context->transparentItems[0].shader);
    // Node 1 matches by its shader's tag, node 3 by its material's override and node 4 keeps its
    // custom queue; node 2 is absent.
    const uint32_t nodes[3] = {1, 3, 4};
    const int16_t subShaders[3] = {0, 0, 1};
    const int16_t queues[3] = {2450, 2450, 1000};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(nodes[i], m_Context->opaqueItems[i].nodeIndex) << i;
        EXPECT_EQ(subShaders[i], m_Context->opaqueItems[i].subShaderIndex) << i;
        EXPECT_EQ(queues[i], m_Context->opaqueItems[i].renderQueue) << i;
    }
}

TEST_F(RenderLoopItemsTest, SelectReplacementSubShaderCases)
{
    const int32_t tag = ShaderTags::GetTagID("RenderType");
    Shader* shader = MakeShader({{nullptr}, {nullptr}}, nullptr, {{"RenderType", "Opaque"}});
    Shader* replacement = MakeShader({{nullptr}, {nullptr}});
    // Sub-shader 0 stays untagged, so a match has to come from comparing tags and not from taking
    // the first sub-shader.
    replacement->GetRuntimeShader()->GetSubShader(1).m_Tags[tag] = ShaderTags::GetTagID("Opaque");
    SharedMaterialData* material = MakeMaterial(shader, 1);
    // Without a replacement shader the result is the shader's own active sub-shader.
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), SelectReplacementSubShader(*shader, nullptr, tag, *material));
    EXPECT_EQ(1, SelectReplacementSubShader(*shader, replacement, tag, *material));
    EXPECT_EQ(0, FindReplacementSubShader(*shader, replacement, 0, 0)) << "no tag: the first sub-shader";
    // Neither shader carries the tag "Other", so there is no value to match and the result is -1,
    // unlike the case without a tag above.
    EXPECT_EQ(-1, FindReplacementSubShader(*shader, replacement, ShaderTags::GetTagID("Other"), 0));
    // The last argument stands in for the shader's own value "Opaque"; no sub-shader has
    // "Transparent", so nothing matches.
    EXPECT_EQ(-1, FindReplacementSubShader(*shader, replacement, tag, ShaderTags::GetTagID("Transparent")));
}

TEST_F(RenderLoopItemsTest, TheContextOutlivesTheLoopWhileAnotherHolderKeepsIt)
{
    CullResults results;
    SharedRenderData& shared = results.GetOrCreateSharedRenderData();
    ASSERT_NE(nullptr, shared.nodeQueue);
    RenderLoop* loop = CreateRenderLoop();
    PrepareRenderLoopContext(nullptr, shared, *loop);
    RenderLoopContext* context = loop->context;
    ASSERT_NE(nullptr, context);
    // One reference is held by the cull results and one by the context; the loop itself takes none
    // on the shared data.
    EXPECT_EQ(2, shared.referenceCount.load());
    EXPECT_EQ(shared.nodeQueue, context->nodeQueue);
    EXPECT_EQ(loop, context->owner);
    context->AddReference();
    // The loop drops its reference and forgets the context, which stays alive through the
    // reference added above.
    ReleaseRenderLoopContext(*loop);
    EXPECT_EQ(nullptr, loop->context);
    EXPECT_EQ(2, shared.referenceCount.load()) << "the other holder keeps the context and its shared data";
    // The last reference goes, the context ends and gives its reference on the shared data back,
    // leaving that of the cull results.
    context->Release();
    EXPECT_EQ(1, shared.referenceCount.load());
    // A second prepare without a release in between does not leak the first context.
    PrepareRenderLoopContext(nullptr, shared, *loop);
    PrepareRenderLoopContext(nullptr, shared, *loop);
    // The second prepare released the first context; had it been kept, the count would be 3.
    EXPECT_EQ(2, shared.referenceCount.load());
    // Destroying the loop releases the context it still holds, so no separate release is needed
    // first.
    DestroyRenderLoop(loop);
    EXPECT_EQ(1, shared.referenceCount.load());
}
} // namespace
