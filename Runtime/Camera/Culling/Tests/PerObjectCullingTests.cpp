// Per-object light culling over hand-made active lights and render nodes: scores, the off-screen
// bit, spot cones, which nodes need lists on the deferred paths, and nothing scheduled without
// nodes or lights; per-object reflection-probe culling: fixed probes, usage, touching boxes and
// probe order.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/Culling/PerObjectReflectionProbeCulling.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The node is only translated, never rotated or scaled, so the world box is the local box moved to
// the centre. Extents are half sizes: centre 20 and extent 1 span 19 to 21.
RenderNode MakePerObjectNode(const Vector3f& center, const Vector3f& extent, int32_t layer = 0)
{
    RenderNode node{};
    node.transformInfo.worldMatrix.SetTranslate(center);
    node.transformInfo.worldAABB = AABB(center, extent);
    node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), extent);
    node.layer = layer;
    // 0xFFFF stands for a node without a lightmap; the layer test shows that such a node still
    // gets a baked light, while one with index 4 does not.
    node.rendererData.lightmapIndex = 0xFFFF;
    // -1 means no fixed probe, so the probe tests fall back to box overlap. The zero left by the
    // initialiser would instead read as an instance id.
    node.reflectionProbeIndices[0] = -1;
    node.reflectionProbeBounds = node.transformInfo.worldAABB;
    return node;
}

// Active lights built by hand in their groups, each with shared data of its own.
class PerObjectLightsFixture
{
public:
    // Appends a light to the end of its group and returns a reference into m_Lights. The next Add
    // may shift or reallocate that array, so finish writing through the reference before calling
    // Add again. The group must be below kActiveLightGroupCount, since it indexes m_Counts.
    ActiveLight& Add(int group, int32_t type, const Vector3f& position, float range, float importance,
                     int32_t renderMode = kLightRenderAuto, int32_t shadows = 0)
    {
        auto data = std::make_unique<SharedLightData>(kMemDefault);
        data->Reset();
        data->m_Type = type;
        data->m_Range = range;
        data->m_Shadows.m_Type = shadows;
        Matrix4x4f world;
        world.SetTranslate(position);
        Matrix4x4f inverse;
        // The inverse of a pure translation is the opposite translation, so no general matrix
        // inversion is needed here.
        inverse.SetTranslate(-position);
        data->SetTransform(world, inverse);
        // Comes after the type, range, shadows and transform are stored, so that whatever it
        // derives is based on them. The spot branch below reads the cotangent from the same data.
        data->UpdateRenderData();
        ActiveLight light;
        // A borrowed pointer. m_Data takes ownership below, and because it holds unique_ptrs the
        // address stays the same when that vector grows.
        light.data = data.get();
        light.type = type;
        light.position = position;
        light.range = range;
        light.importance = importance;
        light.renderMode = renderMode;
        // Relies on the off-screen groups being numbered from kActiveOffScreenSpot upward, with
        // the on-screen groups before them.
        light.offScreen = group >= kActiveOffScreenSpot;
        // A directional light reaches everywhere, so its box is huge. It stays finite, well under
        // the float maximum, so sums with node centres and extents do not overflow.
        if (type == kLightDirectional)
            light.bounds = AABB(Vector3f(0, 0, 0), Vector3f(1e30f, 1e30f, 1e30f));
        else if (type == kLightSpot)
        {
            // The box encloses the pyramid around the cone and is therefore looser than the cone
            // itself. The spot cone test depends on that gap.
            Vector3f p[5];
            CalculateSpotLightPyramid(world, p, range, data->GetSpotCotangent());
            MinMaxAABB box = MinMaxAABB::Empty();
            for (const Vector3f& point : p)
                box.Encapsulate(point);
            // Turns minimum and maximum into centre and half size: a spot at the origin with range
            // 10 along z runs from 0 to 10, giving centre 5 and extent 5 on that axis.
            light.bounds = AABB((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f);
        }
        else
            light.bounds = AABB(position, Vector3f(range, range, range));
        m_Data.push_back(std::move(data));
        // Keep the groups in array order.
        size_t at = 0;
        // Summing the counts up to and including this group gives the slot just past its last
        // light. Later groups move up by one, and lights within a group keep the order in which
        // they were added.
        for (int g = 0; g <= group; ++g)
            at += size_t(m_Counts[g]);
        m_Lights.insert(m_Lights.begin() + long(at), light);
        ++m_Counts[group];
        return m_Lights[at];
    }
    // The view borrows the light array and copies the counts. It is out of date after the next Add
    // and must not outlive the fixture, so take a new one for each culling call.
    ActiveLights View(bool hasMain = false) const
    {
        ActiveLights view;
        view.lights = m_Lights.data();
        view.count = m_Lights.size();
        view.hasMainLight = hasMain;
        for (int g = 0; g < kActiveLightGroupCount; ++g)
            view.counts[g] = m_Counts[g];
        return view;
    }

private:
    std::vector<std::unique_ptr<SharedLightData>> m_Data;
    std::vector<ActiveLight> m_Lights;
    uint64_t m_Counts[kActiveLightGroupCount] = {};
};

// Waits on the light fence before returning, so callers can read the results at once and no light
// job still uses the nodes or the borrowed lights when they go away.
void CullAndWait(int path, const std::vector<RenderNode>& nodes, const ActiveLights& lights,
                 PerObjectCullingResults& results)
{
    CullPerObjectLights(path, nodes.data(), uint32_t(nodes.size()), lights, results);
    SyncFence(results.lightFence);
}
} // namespace

// Calls the scoring step directly, without jobs. The expected point scores follow 1 / (1 + 25 * d²
// / r²), plus 1000 for important and minus 1000 for not important lights. At d = 5 and r = 10 that
// is 1 / 7.25, about 0.138. Shadows raise only the directional score, from 1 to 16.
TEST(PerObjectLightCulling, ScoresByImportanceDistanceShadowsAndRenderMode)
{
    struct Case
    {
        const char* name;
        int32_t type;
        Vector3f position;
        float range;
        int32_t renderMode;
        int32_t shadows;
        float score;
    };
    const Case cases[] = {
        {"shadowed directional", kLightDirectional, Vector3f(0, 0, 0), 10.0f, kLightRenderAuto, 1, 16.0f},
        {"unshadowed directional", kLightDirectional, Vector3f(0, 0, 0), 10.0f, kLightRenderAuto, 0, 1.0f},
        {"important point at the centre", kLightPoint, Vector3f(0, 0, 0), 10.0f, kLightRenderImportant, 0, 1001.0f},
        {"not important point at the centre", kLightPoint, Vector3f(0, 0, 0), 10.0f, kLightRenderNotImportant, 0,
         -999.0f},
        {"point one range away", kLightPoint, Vector3f(0, 10, 0), 10.0f, kLightRenderAuto, 0, 1.0f / 26.0f},
        {"shadowed point is not boosted", kLightPoint, Vector3f(0, 5, 0), 10.0f, kLightRenderAuto, 2,
         1.0f / (1.0f + 25.0f * 0.25f)},
        // Stored data may hold any render mode: it counts as auto.
        {"unknown render mode", kLightPoint, Vector3f(0, 0, 0), 10.0f, 7, 0, 1.0f},
        {"negative render mode", kLightPoint, Vector3f(0, 0, 0), 10.0f, -3, 0, 1.0f},
    };
    for (const Case& c : cases)
    {
        // A new fixture for each case keeps the light at index 0, which the check below expects.
        PerObjectLightsFixture fixture;
        fixture.Add(c.type == kLightDirectional ? kActiveDirectional : kActivePoint, c.type, c.position, c.range, 1.0f,
                    c.renderMode, c.shadows);
        dynamic_array<PerObjectLightEntry> list(kMemTempAlloc);
        AddPerObjectLight(fixture.View(), Vector3f(0, 0, 0), 0, list);
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_EQ(list[0].lightIndex, 0u) << c.name;
        // Near 1000 neighbouring floats lie about 0.00006 apart, so the tolerance leaves room for
        // little more than one rounding step in the important and not important cases.
        EXPECT_NEAR(list[0].score, c.score, 1e-4f) << c.name;
    }
}

// Lights 0 and 1 share place and range, so importance alone puts 1 before 0. Node 1 spans 19 to 21
// on x, which meets light 2 (15 to 25) but not light 3 (35 to 45).
TEST(PerObjectLightCulling, ListsAreSortedAndFlagNodesWithOffScreenLights)
{
    PerObjectLightsFixture fixture;
    fixture.Add(kActivePoint, kLightPoint, Vector3f(0, 0, 0), 5.0f, 1.0f);               // index 0
    fixture.Add(kActivePoint, kLightPoint, Vector3f(0, 0, 0), 5.0f, 3.0f);               // index 1
    fixture.Add(kActiveOffScreenPoint, kLightPoint, Vector3f(20, 0, 0), 5.0f, 2.0f);     // index 2
    fixture.Add(kActiveOffScreenPoint, kLightPoint, Vector3f(40, 0, 0), 5.0f, 1.0f);     // index 3
    const std::vector<RenderNode> nodes = {
        MakePerObjectNode(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),    // both on-screen lights
        MakePerObjectNode(Vector3f(20, 0, 0), Vector3f(1, 1, 1)),   // only off-screen light 2
        MakePerObjectNode(Vector3f(100, 0, 0), Vector3f(1, 1, 1)),  // none
        MakePerObjectNode(Vector3f(3, 0, 0), Vector3f(1, 1, 1), 4), // both on-screen lights, another layer
    };
    PerObjectCullingResults results;
    CullAndWait(1, nodes, fixture.View(), results);
    // There is one offset per node plus a closing one, so that the last node's list has an end as
    // well.
    ASSERT_EQ(results.lightOffsets.size(), 5u);
    struct Expect
    {
        std::vector<uint32_t> lights;
        bool offScreen;
    };
    const Expect expected[] = {{{1, 0}, false}, {{2}, true}, {{}, false}, {{1, 0}, false}};
    for (uint32_t i = 0; i < nodes.size(); ++i)
    {
        uint32_t count;
        bool offScreen;
        const PerObjectLightEntry* entries = results.GetNodeLights(i, count, offScreen);
        std::vector<uint32_t> lights;
        for (uint32_t k = 0; k < count; ++k)
            lights.push_back(entries[k].lightIndex);
        EXPECT_EQ(lights, expected[i].lights) << "node " << i;
        EXPECT_EQ(offScreen, expected[i].offScreen) << "node " << i;
        // The flag is stored in the node's own offset entry, so code that reads lightOffsets
        // directly has to mask the bit out before using the value as a position.
        EXPECT_EQ((results.lightOffsets[i] & kPerObjectOffScreenLightsBit) != 0, expected[i].offScreen) << "node " << i;
    }
    // The lists hold 2, 1, 0 and 2 entries, 5 in total. The closing offset belongs to no node and
    // must carry no flag bit, or this comparison fails.
    EXPECT_EQ(results.lightOffsets[4], 5u);
}

// The second case spans 2.1 to 2.5 on x near z = 1, where the cone is only about 0.27 wide, so it
// must be missed. The rim case starts at x = 2.2 near z = 9.5, where the cone is about 2.5 wide,
// so it is lit.
TEST(PerObjectLightCulling, SpotConeMissesANodeItsBoxOverlaps)
{
    PerObjectLightsFixture fixture;
    // From the origin along +z, range 10, 30 degrees: the cone is 0.27 wide at z = 1.
    ActiveLight& spot = fixture.Add(kActiveSpot, kLightSpot, Vector3f(0, 0, 0), 10.0f, 1.0f);
    struct Case
    {
        const char* name;
        Vector3f center;
        bool lit;
    };
    const Case cases[] = {
        {"on the axis", Vector3f(0, 0, 5), true},
        {"inside the box but outside the cone", Vector3f(2.3f, 0, 1), false},
        {"behind the light", Vector3f(0, 0, -2), false},
        {"beyond the range", Vector3f(0, 0, 11), false},
        {"at the rim far away", Vector3f(2.4f, 0, 9.5f), true},
    };
    std::vector<RenderNode> nodes;
    for (const Case& c : cases)
        nodes.push_back(MakePerObjectNode(c.center, Vector3f(0.2f, 0.2f, 0.2f)));
    // Reads as an implication: a node expected to be lit must at least overlap the light's box.
    // Unlit nodes pass whether they overlap it or not.
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_TRUE(IntersectAABBAABB(spot.bounds, nodes[i].transformInfo.worldAABB) || !cases[i].lit) << cases[i].name;
    PerObjectCullingResults results;
    CullAndWait(1, nodes, fixture.View(), results);
    for (uint32_t i = 0; i < nodes.size(); ++i)
    {
        uint32_t count;
        bool offScreen;
        results.GetNodeLights(i, count, offScreen);
        EXPECT_EQ(count, cases[i].lit ? 1u : 0u) << cases[i].name;
    }
}

TEST(PerObjectLightCulling, LayersAndBakedLightsAreSkippedForLightmappedNodes)
{
    PerObjectLightsFixture fixture;
    ActiveLight& layered = fixture.Add(kActiveDirectional, kLightDirectional, Vector3f(0, 0, 0), 1.0f, 1.0f);
    // Set before the second Add, which may move the lights and leave this reference dangling. Only
    // layer 3 passes this mask.
    layered.cullingMask = 1u << 3;
    ActiveLight& mixed = fixture.Add(kActivePoint, kLightPoint, Vector3f(0, 0, 0), 5.0f, 1.0f);
    mixed.bakedLightingClass = 1;
    std::vector<RenderNode> nodes = {MakePerObjectNode(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 3),
                                     MakePerObjectNode(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 2),
                                     MakePerObjectNode(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 3),
                                     MakePerObjectNode(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 3)};
    nodes[2].rendererData.lightmapIndex = 4;
    // Reserved, not lightmapped for the baked-light skip.
    nodes[3].rendererData.lightmapIndex = 0xFFFE;
    PerObjectCullingResults results;
    CullAndWait(1, nodes, fixture.View(), results);
    // Node 0 gets both lights. Node 1 is on layer 2 and loses the directional light, node 2 has a
    // lightmap and loses the baked point light, and node 3 keeps both because 0xFFFE does not
    // count as a lightmap.
    const uint32_t expected[] = {2, 1, 1, 2};
    for (uint32_t i = 0; i < nodes.size(); ++i)
    {
        uint32_t count;
        bool offScreen;
        results.GetNodeLights(i, count, offScreen);
        EXPECT_EQ(count, expected[i]) << "node " << i;
    }
}

// The same nodes are culled on path 3 with 4 and then 8 render targets. The lightmapped node needs
// a list only with 4, the node with blended light probes needs one both times, and the plain node
// never does.
TEST(PerObjectLightCulling, DeferredPathsListOnlyNodesThatDrawForward)
{
    PerObjectLightsFixture fixture;
    fixture.Add(kActivePoint, kLightPoint, Vector3f(0, 0, 0), 5.0f, 1.0f);
    // Nodes without materials draw nothing deferred, so give them probes or lightmaps to decide.
    std::vector<RenderNode> nodes = {MakePerObjectNode(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                     MakePerObjectNode(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                     MakePerObjectNode(Vector3f(0, 0, 0), Vector3f(1, 1, 1))};
    nodes[0].rendererData.lightmapIndex = 2;
    nodes[1].rendererData.rendererFlags = 1u << 15; // light probes blended
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global and shared with other tests, so the old value is put back after the
    // loop. Keep ASSERT macros out of the loop: they return from the test at once and would skip
    // the restore.
    const int savedTargets = caps.maxRenderTargets;
    struct Case
    {
        int renderTargets;
        uint32_t counts[3];
    };
    for (const Case& c : {Case{4, {1, 1, 0}}, Case{8, {0, 1, 0}}})
    {
        caps.maxRenderTargets = c.renderTargets;
        PerObjectCullingResults results;
        CullAndWait(3, nodes, fixture.View(), results);
        for (uint32_t i = 0; i < nodes.size(); ++i)
        {
            uint32_t count;
            bool offScreen;
            results.GetNodeLights(i, count, offScreen);
            EXPECT_EQ(count, c.counts[i]) << c.renderTargets << " targets, node " << i;
        }
    }
    caps.maxRenderTargets = savedTargets;
}

// Covers both early exits: one node with no lights, then one light with a node count of zero. A
// fence without a group means no job was started, so nothing has to be waited for.
TEST(PerObjectLightCulling, NothingIsScheduledWithoutNodesOrLights)
{
    PerObjectLightsFixture fixture;
    const std::vector<RenderNode> nodes = {MakePerObjectNode(Vector3f(0, 0, 0), Vector3f(1, 1, 1))};
    PerObjectCullingResults results;
    CullPerObjectLights(1, nodes.data(), 1, fixture.View(), results);
    EXPECT_FALSE(results.lightFence.HasGroup());
    fixture.Add(kActivePoint, kLightPoint, Vector3f(0, 0, 0), 5.0f, 1.0f);
    CullPerObjectLights(1, nodes.data(), 0, fixture.View(), results);
    EXPECT_FALSE(results.lightFence.HasGroup());
    EXPECT_TRUE(results.lightOffsets.empty());
    // Starts at a wrong value on purpose, so the check fails unless GetNodeLights writes the count
    // even when there are no offsets.
    uint32_t count = 7;
    bool offScreen = true;
    EXPECT_EQ(results.GetNodeLights(0, count, offScreen), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(PerObjectReflectionProbeCulling, FixedProbesUsageAndOverlapInProbeOrder)
{
    // The second member is the instance id that a fixed probe is matched against. The result lists
    // hold positions in this array instead, so id 11 comes back as 1.
    const VisibleReflectionProbe probes[] = {
        {AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)), 10},
        {AABB(Vector3f(20, 0, 0), Vector3f(5, 5, 5)), 11},
        {AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), 12},
    };
    struct Case
    {
        const char* name;
        Vector3f center;
        uint32_t usage;
        int16_t fixedProbe;
        std::vector<int32_t> expected;
    };
    // Nodes reach 1.5 each way. At x = 13.5 the node ends exactly at 15, where probe 1 begins, and
    // touching counts. A visible fixed probe is taken without an overlap test, while id 40 is not
    // among the probes, so overlap decides.
    const Case cases[] = {
        {"overlapping two, in probe order", Vector3f(2, 0, 0), 1, -1, {0, 2}},
        {"usage off lists nothing", Vector3f(2, 0, 0), 0, -1, {}},
        {"a visible fixed probe alone", Vector3f(2, 0, 0), 1, 11, {1}},
        {"a fixed probe it does not touch", Vector3f(100, 0, 0), 2, 12, {2}},
        {"an invisible fixed probe falls back", Vector3f(2, 0, 0), 1, 40, {0, 2}},
        {"touching along a face", Vector3f(13.5f, 0, 0), 1, -1, {1}},
        {"nothing near", Vector3f(100, 0, 0), 1, -1, {}},
    };
    std::vector<RenderNode> nodes;
    for (const Case& c : cases)
    {
        RenderNode node = MakePerObjectNode(c.center, Vector3f(1.5f, 1.5f, 1.5f));
        // The usage sits from bit 13 up and has to stay below 4: a value of 4 would land on bit
        // 15, the light-probe flag used in the deferred test.
        node.rendererData.rendererFlags = c.usage << 13;
        node.reflectionProbeIndices[0] = c.fixedProbe;
        nodes.push_back(node);
    }
    PerObjectCullingResults results;
    CullPerObjectReflectionProbes(nodes.data(), uint32_t(nodes.size()), probes, 3, results);
    SyncFence(results.probeFence);
    ASSERT_EQ(results.probeOffsets.size(), nodes.size() + 1);
    for (uint32_t i = 0; i < nodes.size(); ++i)
    {
        uint32_t count;
        const int32_t* indices = results.GetNodeProbes(i, count);
        EXPECT_EQ(std::vector<int32_t>(indices, indices + count), cases[i].expected) << cases[i].name;
    }

    // Fresh results are used so that the fence and offsets of the run above cannot affect the
    // checks for zero probes.
    PerObjectCullingResults none;
    CullPerObjectReflectionProbes(nodes.data(), uint32_t(nodes.size()), probes, 0, none);
    EXPECT_FALSE(none.probeFence.HasGroup());
    EXPECT_TRUE(none.probeOffsets.empty());
}

// With the second box at x = 1 the overlap is 1 * 2 * 2 = 4. Boxes that only touch give a tiny
// positive volume instead of zero, so a test for a positive volume accepts them, and separated
// boxes give -1.
TEST(PerObjectReflectionProbeCulling, BoxIntersectionVolume)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(GetBoxIntersectionVolume(unit, AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1))), 4.0f);
    EXPECT_FLOAT_EQ(GetBoxIntersectionVolume(unit, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1))), 0.00001f);
    EXPECT_FLOAT_EQ(GetBoxIntersectionVolume(unit, AABB(Vector3f(2.01f, 0, 0), Vector3f(1, 1, 1))), -1.0f);
}

TEST(PerObjectLightCulling, ShadowReceiverRegionIsAPlaneOrASphere)
{
    ShadowCullData data;
    // Receivers lie within 10 units in front of the camera at the origin looking down -z.
    data.receiverPlane = Plane(Vector3f(0, 0, 1), 10.0f);
    const AABB nearBox(Vector3f(0, 0, -5), Vector3f(1, 1, 1));
    const AABB farBox(Vector3f(0, 0, -15), Vector3f(1, 1, 1));
    const AABB straddling(Vector3f(0, 0, -10.5f), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectsShadowCullingRegion(data, nearBox));
    EXPECT_FALSE(IntersectsShadowCullingRegion(data, farBox));
    EXPECT_TRUE(IntersectsShadowCullingRegion(data, straddling));

    // From here the sphere replaces the plane, which swaps the two results: the near box ends 6
    // units from the sphere's centre, outside radius 3, and the far box sits on the centre.
    data.useReceiverSphere = true;
    data.receiverSphereCenter = Vector3f(0, 0, -15);
    data.receiverSphereRadius = 3.0f;
    // This is a squared distance, so 4 means an inner radius of 2. The big box below has its
    // centre 1 unit away, and 1 is less than 4.
    data.receiverInnerRadiusSquared = 4.0f;
    EXPECT_FALSE(IntersectsShadowCullingRegion(data, nearBox));
    EXPECT_TRUE(IntersectsShadowCullingRegion(data, farBox));
    // A big box whose centre is inside the inner radius counts without the box test.
    EXPECT_TRUE(IntersectsShadowCullingRegion(data, AABB(Vector3f(0, 1, -15), Vector3f(50, 50, 50))));
    EXPECT_FALSE(IntersectsShadowCullingRegion(data, AABB(Vector3f(0, 0, -22), Vector3f(1, 1, 1))));
}
