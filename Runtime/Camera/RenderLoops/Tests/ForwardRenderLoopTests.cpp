// The forward loop's pass entries (sub-shader choice, pass acceptance, entry bits), its orders,
// and what its render job draws: callback nodes at their place in queue order, batches of equal
// state, per-object vectors.
#include <gtest/gtest.h>
#include <random>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LightProbeSHState.h"
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/Tests/InstancingVariantFixture.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// Builds small scenes of nodes and materials and checks the forward loop at three depths: the pass
// entries straight from the builder, the same entries after sorting, and the draws recorded when
// the whole loop runs. The last tests drive the node batcher and the per-object states by hand,
// because how many draws are pending between two steps cannot be seen from outside the loop.
// BuildEntries and DrawOpaque both rebuild the context's items, so nodes, queues and keys have to
// be set before either is called, and m_Items and m_Drawn describe the latest run.
class ForwardRenderLoopTest : public RenderLoopTestScene
{
protected:
    // The pass entries of the context's opaque items, built (not sorted) as the loop builds them.
    std::vector<ForwardPassEntry> BuildEntries(bool vertexLit)
    {
        // The items are built from the nodes as they are now, so the same scene can be examined
        // for a vertex-lit and a forward camera in turn.
        BuildRenderLoopItems(*m_Context, nullptr, 0);
        ForwardShaderRenderLoop loop(*m_Context);
        loop.items.assign(m_Context->opaqueItems.begin(), m_Context->opaqueItems.end());
        // Set directly on the loop, which stands in for the camera's rendering path, and before
        // the entries are built because it decides which passes are accepted.
        loop.vertexLit = vertexLit;
        BuildForwardPassEntries(loop);
        // The loop object ends with this method, so its items are copied out. The itemIndex of a
        // returned entry refers to this copy, and the sub-shader choice made during the build can
        // be read from it.
        m_Items.assign(loop.items.begin(), loop.items.end());
        return std::vector<ForwardPassEntry>(loop.entries.begin(), loop.entries.end());
    }
    // The light modes of the entries of one item, in order.
    static std::vector<int> ModesOf(const std::vector<ForwardPassEntry>& entries, uint32_t item)
    {
        // The modes come out in entry order, which before sorting is the order of the passes in
        // the shader, so tests can check order and acceptance in one comparison.
        std::vector<int> modes;
        for (const ForwardPassEntry& entry : entries)
        {
            if (entry.itemIndex == item)
                modes.push_back(entry.GetLightMode());
        }
        return modes;
    }
    // Draws the opaque list through the loop on the null device with the camera path.
    void DrawOpaque(int renderingPath = kRenderPathForward)
    {
        BuildRenderLoopItems(*m_Context, nullptr, 0);
        CullResults results;
        results.sceneCullingParameters.renderingPath = renderingPath;
        // The first flag says that the list is the opaque one; the transparent tests pass false
        // with the transparent items.
        DoForwardShaderRenderLoop(*m_Context, m_Context->opaqueItems, results, true, false, false);
    }
    // The items of the last BuildEntries call, as the builder left them.
    std::vector<RenderLoopItem> m_Items;
};

TEST_F(ForwardRenderLoopTest, AVertexLitCameraDrawsVertexLMForLightmappedObjectsAndVertexForOthers)
{
    Shader* shader = MakeShader({{"Vertex", "VertexLM", "Always", "ForwardBase"}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    const uint32_t lightmapped = AddNode({material}, Vector3f(0, 0, -4));
    // An index other than 0xFFFF makes the object a lightmapped one; the second node keeps the
    // scene's default.
    Node(lightmapped).rendererData.lightmapIndex = 3;
    AddNode({material}, Vector3f(0, 0, -4));
    const std::vector<ForwardPassEntry> entries = BuildEntries(true);
    // The always pass goes with either vertex-lit mode, while the forward base pass of the same
    // shader gives no entry.
    EXPECT_EQ((std::vector<int>{kPassVertexLM, kPassAlways}), ModesOf(entries, 0));
    EXPECT_EQ((std::vector<int>{kPassVertex, kPassAlways}), ModesOf(entries, 1));
    // A forward camera draws the forward passes of the same shader.
    const std::vector<ForwardPassEntry> forward = BuildEntries(false);
    // The lightmap plays no part for a forward camera: both vertex modes drop out and the two
    // remaining passes keep their shader order.
    EXPECT_EQ((std::vector<int>{kPassAlways, kPassForwardBase}), ModesOf(forward, 0));
}

TEST_F(ForwardRenderLoopTest, ForwardAddGivesNoEntryWithoutAdditionalPixelLights)
{
    // The scene has no lights at all, so the additive pass has nothing to add and the item is left
    // with one entry.
    Shader* shader = MakeShader({{"ForwardBase", "ForwardAdd"}});
    AddNode({MakeMaterial(shader, 1)}, Vector3f(0, 0, -4));
    const std::vector<ForwardPassEntry> entries = BuildEntries(false);
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(kPassForwardBase, entries[0].GetLightMode());
    // The mask takes the top byte of the pass word, where the entry's flag bits are.
    EXPECT_EQ(kForwardPassFirstOfItem, entries[0].passWord & 0xFF000000u) << "one accepted pass: no second-pass bit";
}

TEST_F(ForwardRenderLoopTest, SubShaderFallbacksOnAForwardCamera)
{
    Shader* vertexOnly = MakeShader({{"Vertex"}});
    // A shadow caster pass is neither a forward nor a vertex-lit one, so this shader offers
    // nothing to fall back on.
    Shader* neither = MakeShader({{"ShadowCaster"}});
    AddNode({MakeMaterial(vertexOnly, 1)}, Vector3f(0, 0, -4));
    AddNode({MakeMaterial(neither, 2)}, Vector3f(0, 0, -4));
    const std::vector<ForwardPassEntry> entries = BuildEntries(false);
    EXPECT_EQ((std::vector<int>{kPassVertex}), ModesOf(entries, 0)) << "falls back to the vertex-lit sub-shader";
    EXPECT_TRUE(ModesOf(entries, 1).empty()) << "without either, the object is not drawn";
    // The choice of sub-shader is stored in the item, which is why the items are read here and not
    // the entries.
    EXPECT_EQ(0, m_Items[0].subShaderIndex);
}

TEST_F(ForwardRenderLoopTest, PassAcceptanceBySoftVegetationAndDisabledPassTypes)
{
    Shader* shader = MakeShader({{"Always", "ForwardBase"}});
    SharedMaterialData* disabling = MakeMaterial(shader, 1);
    // The disabled list belongs to the material, not the shader: the second node draws the same
    // shader through another material and keeps both passes.
    disabling->disabledPasses.push_back(ShaderTags::GetTagID("ForwardBase"));
    AddNode({disabling}, Vector3f(0, 0, -4));
    AddNode({MakeMaterial(shader, 2)}, Vector3f(0, 0, -4));
    const std::vector<ForwardPassEntry> entries = BuildEntries(false);
    EXPECT_EQ((std::vector<int>{kPassAlways}), ModesOf(entries, 0)) << "only the disabled pass type goes";
    EXPECT_EQ((std::vector<int>{kPassAlways, kPassForwardBase}), ModesOf(entries, 1));

    // One pass object serves the whole table. The light mode is handed to AcceptForwardPass as an
    // argument, so the pass's own mode does not matter for the outcome.
    ShaderPass& pass = *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    struct Case
    {
        int mode;
        // The additional flag says whether the object has extra pixel lights, and it matters for
        // the additive pass: the same mode is refused without it and accepted with it. The
        // lightmapped flag chooses between the two vertex modes of a vertex-lit camera.
        bool lightmapped, vertexLit, additional;
        bool accepted;
    } cases[] = {
        {kPassAlways, false, false, false, true},       {kPassForwardBase, false, false, false, true},
        {kPassForwardAdd, false, false, false, false},  {kPassForwardAdd, false, false, true, true},
        {kPassVertex, false, false, false, false},      {kPassVertex, false, true, false, true},
        {kPassVertex, true, true, false, false},        {kPassVertexLM, true, true, false, true},
        {kPassVertexLM, false, true, false, false},     {kPassForwardBase, false, true, false, false},
        {kPassShadowCaster, false, false, false, false}, {kPassSRPDefaultUnlit, false, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, AcceptForwardPass(pass, c.mode, c.lightmapped, c.vertexLit, c.additional, false, nullptr))
            << "mode " << c.mode << " lightmapped " << c.lightmapped << " vertex-lit " << c.vertexLit;
}

TEST_F(ForwardRenderLoopTest, TwoPassesMarkFirstAndSecondAndTheOpaqueSortKeepsFirstPassesAhead)
{
    Shader* shader = MakeShader({{"Always", "ForwardBase"}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    // The far object is added first, so the expected order differs from the order of creation and
    // cannot come out right by accident.
    AddNode({material}, Vector3f(0, 0, -9));
    AddNode({material}, Vector3f(0, 0, -2));
    BuildRenderLoopItems(*m_Context, nullptr, 0);
    ForwardShaderRenderLoop loop(*m_Context);
    loop.items.assign(m_Context->opaqueItems.begin(), m_Context->opaqueItems.end());
    BuildForwardPassEntries(loop);
    ASSERT_EQ(4u, loop.entries.size());
    // The first entry of an item with two passes carries both bits; its second entry carries only
    // the one that says there are two.
    EXPECT_EQ(kForwardPassFirstOfItem | kForwardPassItemHasTwo, loop.entries[0].passWord & 0xFF000000u);
    EXPECT_EQ(kForwardPassItemHasTwo, loop.entries[1].passWord & 0xFF000000u);
    SortForwardPassEntries(loop, true, true);
    // Both first passes, the nearer object first, then both second passes.
    const uint32_t items[4] = {1, 0, 1, 0};
    const int passes[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(items[i], loop.entries[size_t(i)].itemIndex) << i;
        EXPECT_EQ(passes[i], loop.entries[size_t(i)].GetPassIndex()) << i;
    }
}

TEST_F(ForwardRenderLoopTest, OpaqueAndTransparentOrders)
{
    Shader* shader = MakeShader({{nullptr}});
    SharedMaterialData* a = MakeMaterial(shader, 1);
    SharedMaterialData* b = MakeMaterial(shader, 2);
    // Distances 2, 300, 40 from the camera at the origin; node 1 has a smaller sorting key.
    AddNode({b}, Vector3f(0, 0, -2));
    // Three nodes are enough to separate the rules: node 1 has the lowest sorting key but the
    // greatest distance, and node 0 is the nearest but has the higher material.
    AddNode({a}, Vector3f(0, 0, -300));
    AddNode({a}, Vector3f(0, 0, -40));
    Node(1).rendererData.sortingKey = 0;
    Node(0).rendererData.sortingKey = 5;
    Node(2).rendererData.sortingKey = 5;
    // Camera position and sort mode are set before the items are built, so that the items'
    // distances are measured from the origin.
    m_Context->cameraPosition = Vector3f(0, 0, 0);
    m_Context->transparencySortMode = kTransparencySortPerspective;
    BuildRenderLoopItems(*m_Context, nullptr, 0);
    ForwardShaderRenderLoop loop(*m_Context);
    loop.items.assign(m_Context->opaqueItems.begin(), m_Context->opaqueItems.end());
    BuildForwardPassEntries(loop);
    struct Case
    {
        bool opaque, frontToBack;
        // Node indices in draw order. Node 1 leads each time through its key of 0 against 5. Nodes
        // 0 and 2 tie on the key, so their order shows the next rule: the coarse distance puts 2
        // before 40, the material key puts 1 before 2, and the transparent order puts 40 before 2.
        uint32_t order[3];
    } cases[] = {
        // Sorting key first; then, front to back, the coarse distance puts node 0 (2) before 2 (40).
        {true, true, {1, 0, 2}},
        // Without the coarse distance the material key (material 1 before 2) decides.
        {true, false, {1, 2, 0}},
        // Transparent: sorting key, then farther first.
        {false, false, {1, 2, 0}},
    };
    // The same entries are sorted again for each case. No two of them tie, so the order left by
    // the case before has no influence.
    for (const Case& c : cases)
    {
        SortForwardPassEntries(loop, c.opaque, c.frontToBack);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.order[i], loop.items[loop.entries[size_t(i)].itemIndex].nodeIndex)
                << "opaque " << c.opaque << " front-to-back " << c.frontToBack << " at " << i;
    }
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global to the process, so the flag is put back at the end for the tests
    // that follow.
    const bool saved = caps.hasHiddenSurfaceRemoval;
    caps.hasHiddenSurfaceRemoval = true;
    // Mode 0 leaves the choice to the device, mode 1 asks for the coarse distance and mode 2
    // refuses it.
    EXPECT_FALSE(UseFrontToBackSorting(0)) << "hidden-surface removal: no coarse distance by default";
    EXPECT_TRUE(UseFrontToBackSorting(1));
    caps.hasHiddenSurfaceRemoval = false;
    EXPECT_TRUE(UseFrontToBackSorting(0));
    EXPECT_FALSE(UseFrontToBackSorting(2));
    caps.hasHiddenSurfaceRemoval = saved;
}

// The camera's opaque sort mode reaches the loop: 1 draws the near object first, 2 leaves the
// coarse distance out so that the material key decides.
TEST_F(ForwardRenderLoopTest, TheCamerasOpaqueSortModeDecidesTheCoarseDistance)
{
    Shader* shader = MakeShader({{nullptr}});
    // The near object has the higher material key and the far one the lower, so the two sort modes
    // give opposite orders.
    AddNode({MakeMaterial(shader, 2)}, Vector3f(0, 0, -2));
    AddNode({MakeMaterial(shader, 1)}, Vector3f(0, 0, -300));
    GameObject* cameraObject = CreateGameObject("Sorting Camera", "Transform", "Camera", nullptr);
    ASSERT_NE(nullptr, cameraObject);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    // With a camera in the context the loop asks it for its sort mode.
    m_Context->camera = camera;
    const struct
    {
        int mode;
        std::vector<int> order;
    } cases[] = {{1, {0, 1}}, {2, {1, 0}}};
    for (const auto& c : cases)
    {
        camera->SetOpaqueSortMode(c.mode);
        m_Drawn.clear();
        DrawOpaque();
        std::vector<int> order;
        for (const RenderLoopTestDraw& draw : m_Drawn)
            order.push_back(draw.node);
        EXPECT_EQ(c.order, order) << "opaque sort mode " << c.mode;
    }
    // Taken out of the context before the object is destroyed, so that the context does not keep a
    // pointer to a deleted camera.
    m_Context->camera = nullptr;
    DestroyObjectHighLevel(cameraObject);
}

// Seeded scenes of mixed keys, signed queues and priorities, static batches, sorting groups and
// zero distances of both signs: the sorted entries follow each order pair by pair.
TEST_F(ForwardRenderLoopTest, SortedEntriesFollowTheOrdersOnMixedScenes)
{
    // The middle shader has two passes and the outer two have one, so entries with and without a
    // second pass meet in the same list.
    Shader* shaders[3] = {MakeShader({{nullptr}}), MakeShader({{"Always", "ForwardBase"}}), MakeShader({{nullptr}})};
    std::vector<SharedMaterialData*> materials;
    for (int i = 0; i < 6; ++i)
        materials.push_back(MakeMaterial(shaders[i % 3], 10 + i));
    // One material with instancing, on the two-pass shader since 4 % 3 is 1, so that the
    // instancing flag also takes part in the comparison.
    materials[4]->SetFlag(SharedMaterialData::kInstancingEnabled, true);
    // A fixed seed gives the same number sequence on each run, so a failing pair can be
    // reproduced.
    std::mt19937 random(115u);
    // Zero and negative zero compare equal as floats but differ in their sign bit, which matters
    // to an order that looks at the bits of a distance.
    const float places[5] = {0.0f, -0.0f, 3.0f, -3.0f, 7.5f};
    for (int n = 0; n < 300; ++n)
    {
        const Vector3f position(places[random() % 5], places[random() % 5], places[random() % 5]);
        // Four groups of queues, starting at -100, 600, 1300 and 2000, each spread over three
        // neighbouring values. The second material's queue is 2600 higher, so first queues end at
        // 2002 and second ones start at 2500, which fills both the opaque and the transparent
        // list.
        const int32_t queue = int32_t(random() % 4) * 700 - 100 + int32_t(random() % 3);
        const uint32_t node = AddNode({materials[random() % materials.size()], materials[random() % materials.size()]},
                                      position, {queue, queue + 2600});
        RenderNode& r = Node(node);
        // The keys are drawn from tiny ranges on purpose: with 300 nodes many pairs tie on the
        // early criteria and the later ones have to decide.
        r.rendererData.sortingKey = random() % 3;
        // Priorities run from -2 to 2, so an order that treated them as unsigned would put the
        // negative ones last.
        r.rendererData.rendererPriority = int32_t(random() % 5) - 2;
        r.rendererData.lightmapIndex = random() % 4 == 0 ? uint16_t(random() % 3) : uint16_t(0xFFFF);
        r.meshWord = int32_t(random() % 4) - 2;
        if (random() % 5 == 0)
            r.rendererData.staticBatchInfo = StaticBatchInfo{uint16_t(random() % 3), 2};
        // About a third of the nodes get a group of 0 or 1 in the bits above the lowest twelve; in
        // the others those upper bits are all set and just the low bits vary.
        r.rendererData.sortingGroupData = random() % 3 == 0 ? uint32_t(random() % 2) << 12 : 0xFFFFF000u + random() % 9;
    }
    m_Context->cameraPosition = Vector3f(0, 0, 0);
    m_Context->transparencySortMode = kTransparencySortOrthographic;
    BuildRenderLoopItems(*m_Context, nullptr, 0);
    for (int list = 0; list < 2; ++list)
    {
        for (bool frontToBack : {false, true})
        {
            // A fresh loop for each list and direction, so no sort starts from the result of
            // another.
            ForwardShaderRenderLoop loop(*m_Context);
            const dynamic_array<RenderLoopItem>& items = list == 0 ? m_Context->opaqueItems : m_Context->transparentItems;
            // Makes sure the walk over neighbouring pairs has plenty to look at; an empty list
            // would pass it without a check.
            ASSERT_GT(items.size(), 100u);
            loop.items.assign(items.begin(), items.end());
            BuildForwardPassEntries(loop);
            SortForwardPassEntries(loop, list == 0, frontToBack);
            for (size_t i = 1; i < loop.entries.size(); ++i)
            {
                const ForwardPassEntry& a = loop.entries[i - 1];
                const ForwardPassEntry& b = loop.entries[i];
                // Asks whether the later entry should have come before the earlier one. Entries
                // that compare equal are accepted in either order. The coarse distance does not
                // apply to the transparent comparison, which takes no such argument.
                const bool wrong = list == 0 ? ForwardOpaqueEntryLess(loop, b, a, frontToBack)
                                             : ForwardTransparentEntryLess(loop, b, a);
                ASSERT_FALSE(wrong) << (list == 0 ? "opaque" : "transparent") << " entries " << i - 1 << " and " << i
                                    << " are out of order";
            }
        }
    }
}

// A short list is sorted on the loop's own thread, a long one in a job: either way the loop draws
// its entries in the order SortForwardPassEntries gives them (each batch the next run of them).
TEST_F(ForwardRenderLoopTest, TheLoopDrawsTheSortedOrderWhetherItSortsInlineOrInAJob)
{
    Shader* shader = MakeShader({{nullptr}});
    std::vector<SharedMaterialData*> materials;
    for (int i = 0; i < 5; ++i)
        materials.push_back(MakeMaterial(shader, 40 + i));
    std::mt19937 random(2026u);
    std::uniform_real_distribution<float> place(-20.0f, 20.0f);
    uint32_t nodes = 0;
    // One list short enough to be sorted in place and one 300 entries above the limit for that, so
    // both routes run.
    for (const uint32_t count : {40u, kForwardInlineSortMaxEntries + 300u})
    {
        // The nodes of the first round stay: the counter carries on from 40, and the second round
        // adds just what is lacking up to the larger count.
        for (; nodes < count; ++nodes)
        {
            const uint32_t node =
                AddNode({materials[random() % materials.size()]}, Vector3f(place(random), place(random), place(random)));
            // Three mesh words over five materials let some neighbours batch and keep others
            // apart, so batches of different sizes can occur.
            Node(node).meshWord = int32_t(random() % 3);
        }
        BuildRenderLoopItems(*m_Context, nullptr, 0);
        ForwardShaderRenderLoop loop(*m_Context);
        loop.items.assign(m_Context->opaqueItems.begin(), m_Context->opaqueItems.end());
        BuildForwardPassEntries(loop);
        ASSERT_EQ(count, loop.entries.size());
        // The reference order. No camera is set in the context, so the default sort mode 0 is used
        // for it.
        SortForwardPassEntries(loop, true, UseFrontToBackSorting(0));
        m_Drawn.clear();
        DrawOpaque();
        // Position in the sorted entries of the next one that has not been drawn. A batch covers
        // as many consecutive entries as its size says, so after a batch of 3 starting at entry 4
        // the next draw has to begin with entry 7.
        size_t next = 0;
        for (const RenderLoopTestDraw& draw : m_Drawn)
        {
            // Checked before the entry is read, so that drawing too much stops the test and does
            // not read past the end.
            ASSERT_LT(next, loop.entries.size()) << count << " entries: more drawn than sorted";
            ASSERT_EQ(int(loop.items[loop.entries[next].itemIndex].nodeIndex), draw.node)
                << count << " entries: draw of sorted entry " << next;
            next += size_t(draw.batchSize);
        }
        // Catches entries left undrawn at the end, which the checks inside the loop cannot see.
        EXPECT_EQ(loop.entries.size(), next) << count << " entries";
    }
}

// Records a callback as a negative number so that it cannot be confused with a node index: custom
// index 0 becomes -1 and index 3 becomes -4. A plain function has no access to the running test,
// so it finds the scene through the static s_Current and does nothing if there is none.
void LogRenderLoopTestCustomNode(RenderLoopContext&, uint32_t customIndex, ShaderPassContext&)
{
    if (RenderLoopTestScene* scene = RenderLoopTestScene::s_Current)
        scene->m_Drawn.push_back(RenderLoopTestDraw{-1 - int(customIndex), 0});
}

TEST_F(ForwardRenderLoopTest, CallbackNodesDrawAtTheirPlaceInQueueOrder)
{
    Shader* shader = MakeShader({{nullptr}});
    // Queues 1000 and 2450 leave room for callbacks before, between and after the two draws.
    AddNode({MakeMaterial(shader, 1)}, Vector3f(0, 0, -4), {1000});
    AddNode({MakeMaterial(shader, 2)}, Vector3f(0, 0, -4), {2450});
    // Custom nodes in queue order: 500 before everything, 2000 between, 2500 after the last entry
    // (by the last job), 2600 belongs to the transparent list, and a kind that is not a callback.
    m_Context->customNodes.push_back(RenderLoopCustomNode{500, kRenderLoopCallbackNode, &LogRenderLoopTestCustomNode, nullptr});
    m_Context->customNodes.push_back(RenderLoopCustomNode{2000, kRenderLoopCallbackNode, &LogRenderLoopTestCustomNode, nullptr});
    m_Context->customNodes.push_back(RenderLoopCustomNode{2100, 1, &LogRenderLoopTestCustomNode, nullptr});
    m_Context->customNodes.push_back(RenderLoopCustomNode{2500, kRenderLoopCallbackNode, &LogRenderLoopTestCustomNode, nullptr});
    m_Context->customNodes.push_back(RenderLoopCustomNode{2600, kRenderLoopCallbackNode, &LogRenderLoopTestCustomNode, nullptr});
    DrawOpaque();
    std::vector<int> order;
    for (const RenderLoopTestDraw& draw : m_Drawn)
        order.push_back(draw.node);
    // Custom indices 0, 1 and 3 appear as -1, -2 and -4. Index 2 is missing because of its kind,
    // and index 4, at queue 2600, is left to the transparent list.
    EXPECT_EQ((std::vector<int>{-1, 0, -2, 1, -4}), order);

    m_Drawn.clear();
    CullResults results;
    // Neither node has a transparent item, so the loop gets an empty list and has to reach its
    // callbacks without any entry to walk.
    DoForwardShaderRenderLoop(*m_Context, m_Context->transparentItems, results, false, false, false);
    order.clear();
    for (const RenderLoopTestDraw& draw : m_Drawn)
        order.push_back(draw.node);
    EXPECT_EQ((std::vector<int>{-5}), order) << "an empty transparent list still draws its callback nodes";
}

// Jobs over consecutive ranges of the sorted entries each start at the custom node and queue where
// one job walking all entries before theirs would be.
TEST_F(ForwardRenderLoopTest, LaterJobsStartAtTheCustomNodeAndQueueTheEarlierOnesReached)
{
    Shader* shader = MakeShader({{nullptr}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    // The last two entries share queue 2450 and are split between two jobs, so one job starts in
    // the middle of a queue.
    for (int32_t queue : {1000, 2000, 2450, 2450})
        AddNode({material}, Vector3f(0, 0, -4), {queue});
    for (int32_t queue : {500, 2000, 2100, 2500})
        m_Context->customNodes.push_back(
            RenderLoopCustomNode{queue, kRenderLoopCallbackNode, &LogRenderLoopTestCustomNode, nullptr});
    BuildRenderLoopItems(*m_Context, nullptr, 0);
    ForwardShaderRenderLoop loop(*m_Context);
    loop.items.assign(m_Context->opaqueItems.begin(), m_Context->opaqueItems.end());
    BuildForwardPassEntries(loop);
    SortForwardPassEntries(loop, true, true);
    ASSERT_EQ(4u, loop.entries.size());
    // The scratches are filled in by hand and nothing is drawn; only the start values worked out
    // for each job are of interest.
    ForwardShaderRenderLoopScratch first(*m_Context), second(*m_Context), third(*m_Context);
    ForwardShaderRenderLoopScratch* jobs[] = {&first, &second, &third};
    // Half-open ranges that follow each other without a gap and together cover the four sorted
    // entries.
    const uint32_t ranges[][2] = {{0, 1}, {1, 3}, {3, 4}};
    for (int j = 0; j < 3; ++j)
    {
        jobs[j]->firstEntry = ranges[j][0];
        jobs[j]->endEntry = ranges[j][1];
        // A value that is no valid start here, so a job whose start was not assigned would be
        // noticed.
        jobs[j]->firstCustomNode = 99;
    }
    AssignForwardJobCustomNodes(loop, jobs, 3);
    // Job 1 drew node 500 before queue 1000; job 2 drew 2000 and passed 2100 before 2450.
    const uint32_t nodes[] = {0, 1, 3};
    const int32_t queues[] = {0, 1000, 2450};
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_EQ(nodes[j], jobs[j]->firstCustomNode) << "job " << j;
        EXPECT_EQ(queues[j], jobs[j]->queueReached) << "job " << j;
    }
}

TEST_F(ForwardRenderLoopTest, EqualStateAndMeshKeyMakeOneBatchDifferentMeshKeysTwoSetUps)
{
    Shader* shader = MakeShader({{nullptr}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    struct Case
    {
        bool sameMesh;
        bool batchable;
        std::vector<RenderLoopTestDraw> drawn;
        // How often a pass is set up, which is counted apart from the draws: two nodes may be
        // drawn one by one under a single set-up.
        int passes;
    } cases[] = {
        {true, true, {{0, 2}}, 1},
        {false, true, {{0, 1}, {1, 1}}, 2},
        // Nodes that never batch are drawn one by one, but the second needs no new set-up.
        {true, false, {{0, 1}, {1, 1}}, 1},
    };
    for (const Case& c : cases)
    {
        // Emptying the queue starts the node indices at 0 again, which the expected draws of each
        // case count on.
        m_Queue.Clear(true);
        m_Drawn.clear();
        for (int i = 0; i < 2; ++i)
        {
            const uint32_t node = AddNode({material}, Vector3f(0, 0, -4));
            Node(node).nodeFlags = c.batchable ? int32_t(kRenderNodeBatchable) : 0;
            // A mesh word of 7 for both nodes, or 7 and 8 when the meshes are to differ.
            Node(node).meshWord = c.sameMesh ? 7 : 7 + i;
        }
        GfxDevice& device = GetGfxDevice();
        // The counter keeps growing over the life of the device, so the difference around the draw
        // is what counts.
        const int before = device.GetFrameStats().state.setPassCalls;
        DrawOpaque();
        EXPECT_EQ(c.passes, device.GetFrameStats().state.setPassCalls - before)
            << "same mesh " << c.sameMesh << " batchable " << c.batchable;
        // Stops here if the sizes differ, because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(c.drawn.size(), m_Drawn.size()) << "same mesh " << c.sameMesh << " batchable " << c.batchable;
        for (size_t i = 0; i < m_Drawn.size(); ++i)
        {
            EXPECT_EQ(c.drawn[i].node, m_Drawn[i].node) << i;
            EXPECT_EQ(c.drawn[i].batchSize, m_Drawn[i].batchSize) << i;
        }
    }
}

// A draw joins the one before only with the same per-renderer values: other values, or none after
// a block (the device would keep the block's values), start a new set-up.
TEST_F(ForwardRenderLoopTest, DrawsOfOtherPropertyValuesOrNoneAfterABlockStartANewSetUp)
{
    Shader* shader = MakeShader({{nullptr}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    // Three separate sheets, so that equal values and the same sheet can be told apart: blocks 0
    // and 1 are different objects with equal hashes and still have to batch.
    ShaderPropertySheet* blocks[3] = {ShaderPropertySheet::Create(kMemShader), ShaderPropertySheet::Create(kMemShader),
                                      ShaderPropertySheet::Create(kMemShader)};
    // Value hashes: blocks 0 and 1 hold the same values, block 2 others.
    const uint32_t hashes[3] = {10, 10, 12};
    struct Case
    {
        const char* name;
        int first;
        int second; // block index, -1: none
        std::vector<RenderLoopTestDraw> drawn;
        int passes;
    } cases[] = {
        {"no blocks", -1, -1, {{0, 2}}, 1},
        {"blocks of the same values", 0, 1, {{0, 2}}, 1},
        {"blocks of other values", 0, 2, {{0, 1}, {1, 1}}, 2},
        {"a block after none", -1, 2, {{0, 1}, {1, 1}}, 2},
        {"none after a block", 0, -1, {{0, 1}, {1, 1}}, 2},
    };
    for (const Case& c : cases)
    {
        m_Queue.Clear(true);
        m_Drawn.clear();
        for (int i = 0; i < 2; ++i)
        {
            const uint32_t node = AddNode({material}, Vector3f(0, 0, -4));
            Node(node).nodeFlags = int32_t(kRenderNodeBatchable);
            Node(node).meshWord = 7;
            const int block = i == 0 ? c.first : c.second;
            Node(node).customProperties.sheet = block >= 0 ? blocks[block] : nullptr;
            // The hash is stored one bit up with the lowest bit left clear, so 10 becomes 20 and
            // 12 becomes 24. The second hash is the same for the three blocks, which leaves the
            // first one to tell them apart.
            Node(node).customProperties.hashWord = block >= 0 ? hashes[block] << 1 : 0u;
            Node(node).customProperties.secondHash = block >= 0 ? 3u : 0u;
        }
        GfxDevice& device = GetGfxDevice();
        const int before = device.GetFrameStats().state.setPassCalls;
        DrawOpaque();
        EXPECT_EQ(c.passes, device.GetFrameStats().state.setPassCalls - before) << c.name;
        ASSERT_EQ(c.drawn.size(), m_Drawn.size()) << c.name;
        for (size_t i = 0; i < m_Drawn.size(); ++i)
        {
            EXPECT_EQ(c.drawn[i].node, m_Drawn[i].node) << c.name << " " << i;
            EXPECT_EQ(c.drawn[i].batchSize, m_Drawn[i].batchSize) << c.name << " " << i;
        }
        // The nodes let go of the sheets before the next case and before the sheets are released
        // below.
        for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
            Node(i).customProperties = RenderNodePropertyEntry{};
    }
    // Gives back the references that Create returned, after the last node has dropped its pointer.
    for (ShaderPropertySheet* block : blocks)
        block->Release();
}

TEST_F(ForwardRenderLoopTest, TheBatcherDropsDrawsAfterAFailedPassAndKeepsCallbacksApart)
{
    Shader* shader = MakeShader({{nullptr}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t node = AddNode({material}, Vector3f(0, 0, -4));
        // The four nodes are equal in mesh, material and flags, so the changed callback of node 3
        // is the one reason it can be kept apart.
        Node(node).nodeFlags = kRenderNodeBatchable;
        Node(node).meshWord = 7;
    }
    // Node 3 draws with other callbacks: it cannot share a batch with the others.
    Node(3).batchDrawCallback = nullptr;
    ShaderPassContext context;
    ShaderPass& pass = *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    RenderNodeBatcher batcher(m_Queue, true, false, false);
    // A grab pass cannot be applied as a drawing pass, which makes it a simple way to get the -1
    // of a failed ApplyPass.
    ShaderPass grab(ShaderPass::kPassGrab);
    EXPECT_EQ(-1, batcher.ApplyPass(context, *material, shader, grab, 0, 1, false));
    // Accepted without complaint but not kept: the flush that follows has nothing to draw.
    batcher.Add(0, 0, 0);
    batcher.Flush();
    EXPECT_TRUE(m_Drawn.empty()) << "a pass that failed to apply drops the draws";
    EXPECT_NE(-1, batcher.ApplyPass(context, *material, shader, pass, 0, 1, false));
    batcher.Add(0, 0, 0);
    batcher.Add(1, 0, 0);
    // Asking whether a node fits changes nothing in the batch, so nodes 2 and 3 can still be added
    // afterwards.
    EXPECT_TRUE(batcher.FitsPendingBatch(2));
    EXPECT_FALSE(batcher.FitsPendingBatch(3));
    batcher.Add(2, 0, 0);
    // Node 3 does not fit, so adding it sends out the three pending nodes and starts a batch of
    // its own, which the explicit flush then draws.
    batcher.Add(3, 0, 0);
    batcher.Flush();
    ASSERT_EQ(2u, m_Drawn.size());
    EXPECT_EQ(3, m_Drawn[0].batchSize);
    EXPECT_EQ(3, m_Drawn[1].node);
    EXPECT_EQ(1, m_Drawn[1].batchSize);
}

// The transparent list of a camera drawn twice (two frames) with two objects whose shader has a
// grab pass before its drawing pass: the loop prepares the grab (the entry's grab bit) and the
// pass grabs at its draw; a named texture is grabbed once a frame and shared by both objects, the
// default one at each object; without a current camera nothing is prepared or grabbed.
TEST_F(ForwardRenderLoopTest, GrabPassesGrabOncePerFrameForANameAndAtEachDrawForTheDefault)
{
    struct Case
    {
        const char* texture;
        bool camera;
        // With two objects in the list, a named texture is grabbed once and then shared, while the
        // default one is grabbed again for the second object.
        size_t grabsPerFrame;
    } cases[] = {{"_Behind", true, 1}, {nullptr, true, 2}, {"_Behind", false, 0}};
    GameObject* cameraObject = CreateGameObject("Grab Camera", "Transform", "Camera", nullptr);
    ASSERT_NE(nullptr, cameraObject);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    // The camera draws into a small texture of its own, which gives the grabs a source of known
    // size.
    target->SetWidth(64);
    target->SetHeight(32);
    camera->SetTargetTexture(target);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.texture != nullptr ? c.texture : "default");
        // The grab depends on the current camera of the render manager, not on the context, so
        // this call alone switches it off for the last case.
        GetRenderManager().SetCurrentCamera(c.camera ? camera : nullptr);
        Shader* shader = MakeShader({{"Always"}}, "Transparent");
        ShaderPass* grab = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassGrab);
        // The name has to be set before ComputeTypeAndFlags runs on the pass. Without one the pass
        // grabs into the default texture.
        if (c.texture != nullptr)
            grab->m_GrabTextureName.Init(c.texture);
        grab->ComputeTypeAndFlags();
        shader->GetRuntimeShader()->GetSubShader(0).AddPass(grab);
        SharedMaterialData* material = MakeMaterial(shader, 1);
        m_Queue.Clear(true);
        AddNode({material}, Vector3f(0, 0, -4));
        AddNode({material}, Vector3f(0, 0, -6));
        BuildRenderLoopItems(*m_Context, nullptr, 0);
        ForwardShaderRenderLoop loop(*m_Context);
        loop.items.assign(m_Context->transparentItems.begin(), m_Context->transparentItems.end());
        BuildForwardPassEntries(loop);
        // Two objects with two passes each: the grab pass gets an entry of its own beside the
        // drawing pass.
        ASSERT_EQ(4u, loop.entries.size());
        EXPECT_EQ(c.camera, (loop.flags & kForwardLoopGrabPass) != 0);
        for (const ForwardPassEntry& entry : loop.entries)
        {
            // The bit is expected on the grab entries alone, and only when there is a camera to
            // grab from.
            const bool prepared = (entry.passWord & kForwardPassGrabDone) != 0;
            EXPECT_EQ(entry.pass == grab && c.camera, prepared) << "pass " << entry.GetPassIndex();
        }
        // As at the end of a camera's loop: the prepared texture goes back.
        ReleaseGrabTextures();
        // The cast relies on the tests running on the null device, which keeps a log of calls that
        // can be counted by name.
        NullGfxDevice& device = static_cast<NullGfxDevice&>(GetGfxDevice());
        // Two frames show that a named grab is shared within a frame and not beyond it: the count
        // has to be the same both times.
        for (int frame = 0; frame < 2; ++frame)
        {
            SCOPED_TRACE(frame);
            const size_t before = device.CountCalls("GrabIntoRenderTexture");
            BuildRenderLoopItems(*m_Context, nullptr, 0);
            ASSERT_EQ(2u, m_Context->transparentItems.size());
            CullResults results;
            DoForwardShaderRenderLoop(*m_Context, m_Context->transparentItems, results, false, false, false);
            EXPECT_EQ(c.grabsPerFrame, device.CountCalls("GrabIntoRenderTexture") - before);
        }
    }
    GetRenderManager().SetCurrentCamera(nullptr);
    // The camera lets go of its target, and is itself destroyed, before the texture is.
    camera->SetTargetTexture(nullptr);
    DestroyObjectHighLevel(cameraObject);
    DestroySingleObject(target);
    // The pooled grab textures go while the device that made them is there.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(0);
}

TEST_F(ForwardRenderLoopTest, LODFadingNodesBatchOnlyWhenTheShaderDisablesBatchingForFadingAlone)
{
    struct Case
    {
        // The value of the shader's DisableBatching tag. "True" separates the nodes even without a
        // fade and "False" joins them in spite of one; with "LODFading" the fade mode decides.
        const char* disableBatching;
        uint8_t fadeMode;
        int batches;
    } cases[] = {
        {"False", 2, 1}, {"LODFading", 0, 1}, {"LODFading", 2, 2}, {"True", 0, 2},
    };
    for (const Case& c : cases)
    {
        Shader* shader = MakeShader({{nullptr}}, nullptr, {{"DisableBatching", c.disableBatching}});
        SharedMaterialData* material = MakeMaterial(shader, 1);
        m_Queue.Clear(true);
        m_Drawn.clear();
        for (int i = 0; i < 2; ++i)
        {
            const uint32_t node = AddNode({material}, Vector3f(0, 0, -4));
            Node(node).nodeFlags = kRenderNodeBatchable;
            Node(node).meshWord = 7;
            // Both nodes get the same mode, so a split comes from the tag's rule and not from a
            // difference between them.
            Node(node).lodFadeMode = c.fadeMode;
        }
        ShaderPassContext context;
        // The batcher is used without a fade state, so nothing but its own batching rule can end a
        // batch here.
        RenderNodeBatcher batcher(m_Queue, true, false, false);
        batcher.ApplyPass(context, *material, shader, *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0), 0, 1, false);
        batcher.Add(0, 0, 0);
        batcher.Add(1, 0, 0);
        batcher.Flush();
        EXPECT_EQ(size_t(c.batches), m_Drawn.size()) << c.disableBatching << " fade mode " << int(c.fadeMode);
    }
}

TEST_F(ForwardRenderLoopTest, AProbeOcclusionChangeOfAtMost1e10SquaredIsNotSetAndDoesNotFlush)
{
    Shader* shader = MakeShader({{nullptr}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    for (int i = 0; i < 2; ++i)
    {
        const uint32_t node = AddNode({material}, Vector3f(0, 0, -4));
        Node(node).nodeFlags = kRenderNodeBatchable;
        Node(node).meshWord = 7;
    }
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext context;
    RenderNodeBatcher batcher(m_Queue, true, false, false);
    ProbeOcclusionPropertyCache cache;
    // Init leaves the cache at zero occlusion, which is what the first Set is compared with.
    cache.Init(device);
    batcher.ApplyPass(context, *material, shader, *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0), 0, 1, false);
    batcher.Add(0, 0, 0);
    // The difference of 1e-6 has a squared length of 1e-12, small enough to count as no change, so
    // the first draw stays pending.
    cache.Set(device, batcher, Vector4f(1e-6f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(1u, batcher.GetPendingCount()) << "no flush";
    batcher.Add(1, 0, 0);
    // Now the squared difference is about 0.25. Both nodes were added under the old value, so they
    // have to leave as one batch of two before the new value is written.
    cache.Set(device, batcher, Vector4f(0.5f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0u, batcher.GetPendingCount()) << "a real change flushes first";
    ASSERT_EQ(1u, m_Drawn.size());
    EXPECT_EQ(2, m_Drawn[0].batchSize);
}
// The SH state starts at the default coefficients with "LIGHTPROBE_SH" off, writes new ones with
// the keyword, and leaves pending draws alone when nothing changes.
TEST_F(ForwardRenderLoopTest, LightProbeSHStateWritesDefaultsThenOnlyChanges)
{
    Shader* shader = MakeShader({{nullptr}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    for (int i = 0; i < 2; ++i)
    {
        const uint32_t node = AddNode({material}, Vector3f(0, 0, -4));
        Node(node).nodeFlags = kRenderNodeBatchable;
        Node(node).meshWord = 7;
    }
    GfxDevice& device = GetGfxDevice();
    int32_t shc = -1, shar = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("tevra_SHC", &shc));
    ASSERT_TRUE(FindBuiltinVectorParam("tevra_SHAr", &shar));
    // Puts a wrong value in place first, so that the 1 read after Init can only come from Init
    // itself.
    device.GetBuiltinParamValues().vectors[shc][3] = 5.0f;
    ShaderPassContext context;
    // Switched on beforehand, so that Init is seen to switch it off.
    context.keywords.Enable(kLightProbeSHKeyword);
    RenderNodeBatcher batcher(m_Queue, true, false, false);
    LightProbeSHState sh;
    // The state keeps the batcher, since it has to flush pending draws before it overwrites
    // coefficients they depend on.
    sh.Init(device, &batcher, context);
    EXPECT_FALSE(context.keywords.IsEnabled(kLightProbeSHKeyword));
    EXPECT_EQ(1.0f, device.GetBuiltinShaderValues().vectors[shc][3]);
    EXPECT_EQ(0.0f, device.GetBuiltinShaderValues().vectors[shar][0]);

    batcher.ApplyPass(context, *material, shader, *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0), 0, 1, false);
    batcher.Add(0, 0, 0);
    // Asks for what is already on the device, so neither a write nor a flush is needed.
    sh.SetDefaults(context);
    EXPECT_EQ(1u, batcher.GetPendingCount()) << "the defaults are already written";
    // Everything but the first vector is zero, so after Set the last component of tevra_SHC drops
    // from its default of 1 to 0.
    Vector4f lit[kLightProbeSHVectorCount] = {};
    lit[0] = Vector4f(0.25f, 0.0f, 0.0f, 0.5f);
    sh.Set(context, lit, true);
    EXPECT_EQ(0u, batcher.GetPendingCount()) << "new coefficients flush the draws queued with the old ones";
    EXPECT_TRUE(context.keywords.IsEnabled(kLightProbeSHKeyword));
    EXPECT_EQ(0.5f, device.GetBuiltinShaderValues().vectors[shar][3]);
    EXPECT_EQ(0.0f, device.GetBuiltinShaderValues().vectors[shc][3]);
    // No new ApplyPass is needed: the flush sent out the draws but left the pass applied.
    batcher.Add(1, 0, 0);
    sh.Set(context, lit, true);
    EXPECT_EQ(1u, batcher.GetPendingCount());
    // Going back to the defaults turns the keyword off again and restores the 1 in tevra_SHC.
    sh.SetDefaults(context);
    EXPECT_FALSE(context.keywords.IsEnabled(kLightProbeSHKeyword));
    EXPECT_EQ(1.0f, device.GetBuiltinShaderValues().vectors[shc][3]);
}

// Equal-state nodes of an instancing material draw as one instanced batch, whatever their meshes;
// each condition of the instancing mode missing gives one draw per mesh.
TEST_F(ForwardRenderLoopTest, InstancingMaterialsDrawEqualStateNodesOfAnyMeshAsOneInstancedBatch)
{
    struct Case
    {
        const char* name;
        // The four conditions for instancing: device, material, node and pass. The first case
        // meets them all and each of the next four takes one away.
        bool supported;
        bool materialEnables;
        bool nodeAsks;
        bool passHasVariant;
        bool incompatibleMiddle;
        std::vector<int> batchSizes; // in draw order
        bool instanced;
    } cases[] = {
        {"all", true, true, true, true, false, {3}, true},
        {"device without instancing", false, true, true, true, false, {1, 1, 1}, false},
        {"material off", true, false, true, true, false, {1, 1, 1}, false},
        {"node does not ask", true, true, false, true, false, {1, 1, 1}, false},
        {"pass without variant", true, true, true, false, false, {1, 1, 1}, false},
        // A node whose own values cannot be packed per instance is drawn alone.
        {"unpackable values", true, true, true, true, true, {1, 1, 1}, true},
    };
    // A texture in the per-renderer values cannot differ from instance to instance, so a node with
    // this sheet cannot be packed with others.
    ShaderPropertySheet* unpackable = ShaderPropertySheet::Create(kMemShader);
    unpackable->SetTextureByID(FastPropertyName::FromName("_MainTex").index, TextureID{1}, 2, 0);
    for (const Case& c : cases)
    {
        // Sets the device's instancing support for this case; the scope ends with the loop body.
        InstancingSupportScope support(c.supported);
        // A new shader for each case, so that a variant given in one case is not still there in
        // the next.
        Shader* shader = MakeShader({{nullptr}});
        if (c.passHasVariant)
            GiveInstancingVariant(shader, false);
        SharedMaterialData* material = MakeMaterial(shader, 1);
        material->SetFlag(SharedMaterialData::kInstancingEnabled, c.materialEnables);
        m_Queue.Clear(true);
        m_Drawn.clear();
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t node = AddNode({material}, Vector3f(0, 0, -4));
            Node(node).nodeFlags = int32_t(kRenderNodeBatchable | (c.nodeAsks ? kRenderNodeWantsInstancing : 0u));
            // The mesh words 7, 8 and 9 rule out ordinary batching, so a draw of three nodes can
            // only be an instanced one.
            Node(node).meshWord = 7 + i;
            // The middle node splits the list: the first is sent out before it and the third
            // starts again after it. The draws still count as instanced, each with a single
            // instance.
            if (c.incompatibleMiddle && i == 1)
                Node(node).customProperties.sheet = unpackable;
        }
        DrawOpaque();
        ASSERT_EQ(c.batchSizes.size(), m_Drawn.size()) << c.name;
        for (size_t i = 0; i < m_Drawn.size(); ++i)
        {
            EXPECT_EQ(c.batchSizes[i], m_Drawn[i].batchSize) << c.name << " " << i;
            EXPECT_EQ(c.instanced, m_Drawn[i].instanced) << c.name << " " << i;
        }
        // The sheet is shared by the cases, so the nodes drop it here, before it is released at
        // the end.
        for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
            Node(i).customProperties.sheet = nullptr;
    }
    unpackable->Release();
}

// With SH packed per instance, new coefficients do not flush: each instance keeps the values in
// force when it was added.
TEST_F(ForwardRenderLoopTest, PerInstanceSHKeepsEachDrawsCoefficientsWithoutAFlush)
{
    InstancingSupportScope support(true);
    Shader* shader = MakeShader({{nullptr}});
    // The true asks for a variant with the SH values among its per-instance data; the other
    // instancing test passes false.
    GiveInstancingVariant(shader, true);
    SharedMaterialData* material = MakeMaterial(shader, 1);
    material->SetFlag(SharedMaterialData::kInstancingEnabled, true);
    for (int i = 0; i < 3; ++i)
    {
        const uint32_t node = AddNode({material}, Vector3f(0, 0, -4));
        Node(node).nodeFlags = int32_t(kRenderNodeBatchable | kRenderNodeWantsInstancing);
        Node(node).meshWord = 7;
    }
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext context;
    // The third argument is true here, unlike for the other batchers in these tests, so that the
    // coefficients can travel with the instances.
    RenderNodeBatcher batcher(m_Queue, true, true, false);
    LightProbeSHState sh;
    sh.Init(device, &batcher, context);
    // The node's real flags are passed on, because the wish for instancing is one of them and
    // decides whether the mode is switched on.
    ASSERT_NE(-1, batcher.ApplyPass(context, *material, shader, *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0),
                                    0, uint32_t(Node(0).nodeFlags), false));
    // Without instancing the state would flush at each new set of coefficients, so the rest of the
    // test would have no meaning.
    ASSERT_TRUE(batcher.IsInstancingActive());
    EXPECT_TRUE(context.keywords.IsEnabled(kInstancingOnKeyword));
    for (uint32_t i = 0; i < 3; ++i)
    {
        Vector4f lit[kLightProbeSHVectorCount] = {};
        // Three different values, 0.25, 0.5 and 0.75, chosen to be exact in binary so that the
        // list can be compared for equality at the end.
        lit[0] = Vector4f(0.25f * float(i + 1), 0.0f, 0.0f, 0.0f);
        sh.Set(context, lit, true);
        // Set comes before Add, since a node takes the coefficients that are in force at the
        // moment it is added.
        batcher.Add(i, 0, 0);
        EXPECT_EQ(i + 1, batcher.GetPendingCount()) << "no flush before draw " << i;
    }
    batcher.Flush();
    ASSERT_EQ(1u, m_Drawn.size());
    EXPECT_TRUE(m_Drawn[0].instanced);
    EXPECT_EQ(3, m_Drawn[0].batchSize);
    // The values arrive in the order the nodes were added. If they were read at the flush instead,
    // 0.75 would appear three times.
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f}), m_Drawn[0].instanceSHArX);
}
} // namespace
