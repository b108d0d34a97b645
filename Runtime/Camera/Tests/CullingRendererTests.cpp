// The per-renderer culling tests: the cheap node checks in their order (layer, renderer, disabled,
// LOD), shadows-only nodes, layer distances in each mode, the plane kernels against a plain
// reference over many generated boxes for every plane count and mode, and the shadow-caster tests.
#include <gtest/gtest.h>
#include <cmath>
#include <numeric>
#include <vector>
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/Culling/RendererCulling.h"
#include "Runtime/Camera/Tests/CullingTestScene.h"

namespace
{
// Checks the culling functions on small hand-made node arrays and on one generated scene, with no
// renderer scene involved. The fixture fills the parameters with a six-plane frustum of depth 100
// and an LOD selection, and the tests adjust them. The list functions write to an index list over
// the caller's buffer: range culls start from an empty list and add the indices that pass, while
// filters shrink the list they are given in place, so a test refills the buffer before the next
// filter. ReferenceKeeps gives the expected answer for the large comparison of the kernels.
struct RendererCullingFixture : ::testing::Test
{
    // Shared by the nodes that Node() makes; a test that needs a lightmapped or rotated renderer
    // swaps its own into the node.
    CullingTestRenderer renderer{kRendererMesh};
    // Active level bits by LOD group index: group 1 has 0x1, group 2 has 0x6 and group 3 has none.
    // A node in group 0 passes whatever its mask.
    uint8_t lodMasks[4] = {0, 0x1, 0x6, 0x0};
    LODSelection selection{lodMasks, nullptr, 0};
    SceneCullingParameters parameters;

    void SetUp() override
    {
        Plane planes[6];
        CullingTestScene::MakeFrustum(planes, 100.0f);
        // The layer mask has every bit but 31, which gives the tests one layer that is always
        // hidden.
        SetSceneCullingParameters(parameters, LODParameters{}, 0x7FFFFFFFu, kDefaultSceneCullingMask, planes, 6);
        // Set after the parameters have been filled, so the fill cannot replace it. It points into
        // this fixture, which has to outlive any use of the parameters.
        parameters.lodSelection = &selection;
    }
    // The packed word carries the LOD group index in its low bits together with the disabled flag
    // and the shadow mode, so a plain 2 means group 2. Fields not set here are zero.
    SceneNode Node(int32_t layer, uint32_t packed = 0, uint8_t lodMask = 1)
    {
        SceneNode node{};
        node.renderer = &renderer;
        node.layer = layer;
        node.staticSlot = -1;
        node.lodMask = lodMask;
        node.packed = packed;
        return node;
    }
    std::vector<int32_t> Keep(const std::vector<int32_t>& in, void (*test)(RendererCullingFixture&, IndexList&))
    {
        std::vector<int32_t> buffer = in;
        IndexList list{buffer.data(), uint32_t(buffer.size()), int32_t(buffer.size())};
        test(*this, list);
        buffer.resize(list.size);
        return buffer;
    }
};

// The planes and layer distance of the parameters tested one by one, as plainly as it can be said.
bool ReferenceKeeps(const SceneCullingParameters& parameters, const SceneNode& node, const AABB& box)
{
    if (!IsSceneNodeVisible(node, parameters, parameters.lodSelection))
        return false;
    // A distance of 0 means the layer has no limit, which is why both modes below test for it
    // first.
    const float distance = parameters.layerCullDistances[node.layer];
    // Measured to the centre of the box, so its extent does not count. Comparing squares avoids a
    // square root.
    if (parameters.layerCullMode == kLayerCullSpherical && distance != 0.0f &&
        SqrMagnitude(box.m_Center - parameters.cullingPosition) > distance * distance)
        return false;
    if (parameters.layerCullMode == kLayerCullPlanar && distance != 0.0f)
    {
        // Takes the direction of plane 5 and puts the layer distance in place of its own. With
        // normal (0, 0, 1) and distance 50, a box at z = -60 with extent 1 gives -60 + 50 = -10,
        // below -1, and is dropped. Plane 5 is read even when cullingPlaneCount is below 6, so it
        // must always be filled in.
        const Plane far(parameters.cullingPlanes[5].normal, distance);
        if (!IntersectAABBPlanes(box, &far, 1))
            return false;
    }
    // One plane per call, so the reference does not rely on the grouping of planes that it is
    // meant to check.
    for (int i = 0; i < parameters.cullingPlaneCount; ++i)
        if (!IntersectAABBPlanes(box, &parameters.cullingPlanes[i], 1))
            return false;
    return true;
}
} // namespace

TEST_F(RendererCullingFixture, NodeVisibilityChecks)
{
    struct Case
    {
        const char* what;
        SceneNode node;
        bool visible;
    };
    SceneNode nullRenderer = Node(0);
    nullRenderer.renderer = nullptr;
    // Group 2 has 0x6 active: a node mask of 0x4 shares a bit with it and passes, while 0x1 shares
    // none.
    SceneNode lodGroup2 = Node(0, 2, 0x4);
    SceneNode lodGroup2Miss = Node(0, 2, 0x1);
    // Even a full node mask meets nothing when the group's active mask is 0.
    SceneNode lodGroup3NoActive = Node(0, 3, 0xFF);
    const Case cases[] = {
        {"plain", Node(0), true},
        {"layer 31, mask bit 31 clear", Node(31), false},
        {"no renderer", nullRenderer, false},
        {"disabled", Node(0, kCullingNodeDisabled), false},
        {"LOD group 0, any mask", Node(0, 0, 0x00), true},
        {"LOD group 1, mask meets", Node(0, 1, 0x1), true},
        {"LOD group 2, mask meets", lodGroup2, true},
        {"LOD group 2, mask misses", lodGroup2Miss, false},
        {"LOD group with no active level", lodGroup3NoActive, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSceneNodeVisible(c.node, parameters, &selection), c.visible) << c.what;
}

TEST_F(RendererCullingFixture, LayerIsRejectedBeforeAnyGeometry)
{
    // A box full of NaNs would fail any geometric test in an unspecified way; the layer decides.
    SceneNode nodes[2] = {Node(31), Node(3)};
    const float nan = std::nanf("");
    AABB boxes[2] = {AABB(Vector3f(nan, nan, nan), Vector3f(nan, nan, nan)), AABB(Vector3f(0, 0, -10), Vector3f::one)};
    int32_t buffer[2];
    // Size 0 and room for 2: the range cull adds the indices that pass.
    IndexList list{buffer, 0, 2};
    CullNodeRangeByPlanes(list, parameters, &selection, nodes, boxes, 0, 2);
    ASSERT_EQ(list.size, 1u);
    EXPECT_EQ(buffer[0], 1);
}

TEST_F(RendererCullingFixture, ShadowsOnlyNodesLeaveCameraListsButStayShadowCandidates)
{
    // The shadow mode sits in the packed word above the shift, so these values leave the LOD group
    // at 0.
    const uint32_t shadowsOnly = kShadowCastingShadowsOnly << kCullingShadowModeShift;
    const uint32_t castsShadows = 1u << kCullingShadowModeShift;
    SceneNode nodes[3] = {Node(0, shadowsOnly), Node(1, castsShadows), Node(2)};
    AABB boxes[3] = {AABB(Vector3f(0, 0, -10), Vector3f::one), AABB(Vector3f(0, 0, -10), Vector3f::one),
                     AABB(Vector3f(0, 0, -10), Vector3f::one)};
    int32_t buffer[3];
    IndexList list{buffer, 0, 3};
    CullNodesBasic(parameters, nodes, 0, 3, list);
    // The first node is visible in every other respect, so its shadow mode alone removes it.
    EXPECT_EQ(std::vector<int32_t>(buffer, buffer + list.size), (std::vector<int32_t>{1, 2}));

    // The filters below overwrite the indices and the size, so both are restored before each call.
    std::iota(buffer, buffer + 3, 0);
    list.size = 3;
    CullNodesBasicAndLayerDistance(parameters, nodes, boxes, list);
    EXPECT_EQ(std::vector<int32_t>(buffer, buffer + list.size), (std::vector<int32_t>{1, 2}));

    std::iota(buffer, buffer + 3, 0);
    list.size = 3;
    // This variant applies the same tests but lets the shadows-only node through, so all three
    // remain.
    CullNodesBasicAndLayerDistanceKeepShadowsOnly(parameters, &selection, nodes, boxes, list);
    EXPECT_EQ(list.size, 3u);

    const ShadowCullingData shadowData{0, Vector3f::zero, Vector3f(0, 0, 1), 0.0f};
    // Zero distances put no limit on any layer, leaving the shadow mode to decide.
    float shadowDistances[32] = {};
    ShadowCasterCullRequest request{&shadowData, shadowDistances, 0xFFFFFFFFu, 0, Vector3f::zero, 0.0f, {}, 0};
    std::iota(buffer, buffer + 3, 0);
    list.size = 3;
    CullShadowCasterCandidates(request, nodes, boxes, list);
    // Shadow mode 0 (the third node) casts nothing; the shadows-only one is a caster.
    EXPECT_EQ(std::vector<int32_t>(buffer, buffer + list.size), (std::vector<int32_t>{0, 1}));

    // A lightmapped renderer is no caster when the request leaves lightmapped casters out.
    CullingTestRenderer lightmapped(kRendererMesh);
    lightmapped.SetLightmapIndex(2);
    // Replaces the renderer of the ordinary caster, which passed a moment ago, so the change in
    // the result comes from the lightmap and the exclude flag.
    nodes[1].renderer = &lightmapped;
    request.excludeLightmappedCasters = 1;
    std::iota(buffer, buffer + 3, 0);
    list.size = 3;
    CullShadowCasterCandidates(request, nodes, boxes, list);
    EXPECT_EQ(std::vector<int32_t>(buffer, buffer + list.size), (std::vector<int32_t>{0}));
}

TEST_F(RendererCullingFixture, LayerDistanceZeroDisablesLayerCullingInEveryMode)
{
    SceneNode nodes[2] = {Node(4), Node(5)};
    // Both 60 units out along -z: inside the 100-unit frustum, beyond layer 5's 50.
    const AABB boxes[2] = {AABB(Vector3f(0, 0, -60), Vector3f::one), AABB(Vector3f(0, 0, -60), Vector3f::one)};
    for (int mode : {kLayerCullPlanar, kLayerCullSpherical})
    {
        parameters.layerCullMode = mode;
        parameters.layerCullDistances[4] = 0.0f;
        parameters.layerCullDistances[5] = 50.0f;
        EXPECT_TRUE(IsWithinLayerCullDistance(nodes[0], boxes[0], parameters)) << mode;
        EXPECT_FALSE(IsWithinLayerCullDistance(nodes[1], boxes[1], parameters)) << mode;
        // The same box 60 units out is now within the layer's 70, so the rejection above came from
        // the distance and nothing else.
        parameters.layerCullDistances[5] = 70.0f;
        EXPECT_TRUE(IsWithinLayerCullDistance(nodes[1], boxes[1], parameters)) << mode;
        // Back to 50, so that the range cull has one node to keep and one to drop.
        parameters.layerCullDistances[5] = 50.0f;
        int32_t buffer[2];
        IndexList list{buffer, 0, 2};
        CullNodeRangeByPlanes(list, parameters, &selection, nodes, boxes, 0, 2);
        EXPECT_EQ(std::vector<int32_t>(buffer, buffer + list.size), (std::vector<int32_t>{0})) << mode;
    }
    // The distances are those left by the last pass of the loop: 0 for layer 4, which is never
    // beyond, and 50 for layer 5, with its box 60 away.
    EXPECT_FALSE(IsBeyondSphericalLayerDistance(4, boxes[0], parameters));
    EXPECT_TRUE(IsBeyondSphericalLayerDistance(5, boxes[1], parameters));
}

TEST_F(RendererCullingFixture, BoxTouchingAPlaneFromInsidePasses)
{
    SceneNode nodes[2] = {Node(0), Node(0)};
    parameters.cullingPlanes[4] = Plane(0, 0, -1, 0.0f); // z <= 0, exact in binary
    // A box whose near side lies exactly on the plane (n . c + d = -|n| . e), and one just past it.
    const AABB boxes[2] = {AABB(Vector3f(0, 0, 1.0f), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 1.01f), Vector3f(1, 1, 1))};
    int32_t buffer[2];
    IndexList list{buffer, 0, 2};
    CullNodeRangeByPlanes(list, parameters, &selection, nodes, boxes, 0, 2);
    // The first box gives n . c + d = -1 against -|n| . e = -1 and stays, so equality has to count
    // as inside. The second gives -1.01 and is dropped.
    EXPECT_EQ(std::vector<int32_t>(buffer, buffer + list.size), (std::vector<int32_t>{0}));
}

TEST_F(RendererCullingFixture, KernelsAgreeWithTestingEachPlaneForEveryCountAndMode)
{
    CullingTestScene scene(7, 3000, 300.0f);
    SceneCullingParameters p;
    scene.FillParameters(p, 120.0f);
    // Ten planes: the frustum plus four slanted extra cuts.
    p.cullingPlanes[6] = Plane(Normalize(Vector3f(1, 1, 0)), 40.0f);
    p.cullingPlanes[7] = Plane(Normalize(Vector3f(-1, 1, 0.2f)), 35.0f);
    p.cullingPlanes[8] = Plane(Normalize(Vector3f(0, -1, 1)), 60.0f);
    p.cullingPlanes[9] = Plane(Normalize(Vector3f(0.3f, 0, -1)), 50.0f);
    p.cullingPosition = Vector3f(0, 0, 0);
    // Every third layer has no limit; the others run from 23 for layer 1 to 113 for layer 31, so
    // both kinds occur in the same cull.
    for (int layer = 0; layer < 32; ++layer)
        p.layerCullDistances[layer] = (layer % 3 == 0) ? 0.0f : 20.0f + 3.0f * float(layer);
    const uint32_t count = uint32_t(scene.nodes.size());
    // Room for every node, as the lists write to it directly. Three lists share it in turn, so
    // each result must be compared before the next cull overwrites it.
    std::vector<int32_t> buffer(count);
    // Starts at 1 so that counts which do not fill a group of four planes are covered too.
    for (int planeCount = 1; planeCount <= kMaxCullingPlanes; ++planeCount)
    {
        for (int mode : {kLayerCullNone, kLayerCullPlanar, kLayerCullSpherical})
        {
            p.cullingPlaneCount = planeCount;
            p.layerCullMode = mode;
            IndexList list{buffer.data(), 0, int32_t(count)};
            CullNodeRangeByPlanes(list, p, &scene.selection, scene.nodes.data(), scene.boxes.data(), 0, count);
            std::vector<int32_t> expected;
            for (uint32_t i = 0; i < count; ++i)
                if (ReferenceKeeps(p, scene.nodes[i], scene.boxes[i]))
                    expected.push_back(int32_t(i));
            ASSERT_EQ(std::vector<int32_t>(buffer.begin(), buffer.begin() + list.size), expected)
                << planeCount << " planes, mode " << mode;
            // Two empty lists would agree without proving anything.
            ASSERT_FALSE(expected.empty());

            // The separate list tests give the same result.
            IndexList staged{buffer.data(), 0, int32_t(count)};
            // The basic test has to run first because it fills the list that the other two then
            // narrow.
            CullNodesBasic(p, scene.nodes.data(), 0, count, staged);
            CullNodesByPlanes(p, scene.boxes.data(), staged);
            CullNodesByLayerDistance(p, scene.nodes.data(), scene.boxes.data(), staged);
            // The basic test drops shadows-only nodes while the range cull by planes keeps them,
            // so they are taken out of the expected list before comparing.
            std::vector<int32_t> withoutShadowsOnly;
            for (int32_t index : expected)
                if (GetShadowCastingMode(scene.nodes[size_t(index)]) != kShadowCastingShadowsOnly)
                    withoutShadowsOnly.push_back(index);
            ASSERT_EQ(std::vector<int32_t>(buffer.begin(), buffer.begin() + staged.size), withoutShadowsOnly);
            IndexList camera{buffer.data(), 0, int32_t(count)};
            // The combined camera cull must give the same list as the three separate stages.
            CullSceneNodeRange(camera, p, scene.nodes.data(), scene.boxes.data(), 0, count);
            ASSERT_EQ(std::vector<int32_t>(buffer.begin(), buffer.begin() + camera.size), withoutShadowsOnly);
        }
    }
}

TEST_F(RendererCullingFixture, SixPlanesInTwoGroupsRepeatTheSixth)
{
    PlaneGroup groups[2];
    // Six planes are rounded up to two full groups of four, hence 8.
    EXPECT_EQ(TransposePlanesToGroupsOfFour(parameters.cullingPlanes, 6, groups), 8);
    // Lanes 0 and 1 of the second group hold planes 4 and 5; lanes 2 and 3 must repeat plane 5.
    // Testing a plane twice cannot change a result, whereas leftover values in those lanes could.
    for (int lane = 2; lane < 4; ++lane)
    {
        EXPECT_EQ(groups[1].nx[lane], parameters.cullingPlanes[5].normal.x);
        EXPECT_EQ(groups[1].nz[lane], parameters.cullingPlanes[5].normal.z);
        EXPECT_EQ(groups[1].d[lane], parameters.cullingPlanes[5].distance);
    }
}

TEST_F(RendererCullingFixture, IndexListBoundsAndOcclusionSplit)
{
    const AABB boxes[3] = {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(10, 0, 0), Vector3f(1, 2, 1)),
                           AABB(Vector3f(-5, 3, 0), Vector3f(1, 1, 4))};
    IndexList empty{nullptr, 0, 0};
    // With no indices the result is an inverted box, min at plus infinity and max at minus
    // infinity, so growing it by any box yields that box.
    const MinMaxAABB none = CalculateIndexListBounds(boxes, empty);
    EXPECT_EQ(none.min, Vector3f::infinityVec);
    EXPECT_EQ(none.max, -Vector3f::infinityVec);
    int32_t indices[2] = {1, 2};
    // In x the boxes span 10 + 1 = 11 down to -5 - 1 = -6, in y 3 + 1 = 4 down to 0 - 2 = -2, and
    // in z 4 down to -4.
    const MinMaxAABB two = CalculateIndexListBounds(boxes, IndexList{indices, 2, 2});
    EXPECT_EQ(two.min, Vector3f(-6, -2, -4));
    EXPECT_EQ(two.max, Vector3f(11, 4, 4));

    SceneNode nodes[5];
    for (int i = 0; i < 5; ++i)
    {
        nodes[i] = Node(0);
        // Nodes 1 and 3 get the flag; 0, 2 and 4 do not.
        nodes[i].occludee = uint8_t(i % 2);
    }
    int32_t listBuffer[5] = {0, 1, 2, 3, 4};
    int32_t secondBuffer[5];
    IndexList list{listBuffer, 5, 5};
    // As large as the first list, since all nodes could lack the flag and end up here.
    IndexList second{secondBuffer, 0, 5};
    // Flagged nodes stay in the first list, closed up in place, and the rest move to the second;
    // both keep their order.
    SplitNodesByOcclusionFlag(nodes, list, second);
    EXPECT_EQ(std::vector<int32_t>(listBuffer, listBuffer + list.size), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(std::vector<int32_t>(secondBuffer, secondBuffer + second.size), (std::vector<int32_t>{0, 2, 4}));
}

TEST_F(RendererCullingFixture, ShadowCastersBySphereAndByOrientedBox)
{
    const uint32_t casts = 1u << kCullingShadowModeShift;
    CullingTestRenderer rotated(kRendererMesh);
    // A thin local box (x extent 5, y and z 0.1) turned 90 degrees about z: it lies along y.
    TransformInfo& info = rotated.GetWritableTransformInfo();
    info.worldMatrix.SetIdentity();
    // These four entries send local x to world y and local y to world -x, so the box reaches 5
    // along y but only 0.1 along x.
    info.worldMatrix.Get(0, 0) = 0.0f;
    info.worldMatrix.Get(1, 0) = 1.0f;
    info.worldMatrix.Get(0, 1) = -1.0f;
    info.worldMatrix.Get(1, 1) = 0.0f;
    info.localAABB = AABB(Vector3f::zero, Vector3f(5, 0.1f, 0.1f));
    SceneNode nodes[2] = {Node(0, casts), Node(0, casts)};
    nodes[0].renderer = &rotated;
    nodes[1].renderer = &rotated;
    // World boxes as loose as an axis box around a diagonal would be.
    const AABB boxes[2] = {AABB(Vector3f::zero, Vector3f(5, 5, 0.1f)), AABB(Vector3f(20, 0, 0), Vector3f(1, 1, 1))};
    const ShadowCullingData shadowData{1, Vector3f::zero, Vector3f(0, 0, 1), 0.0f};
    float shadowDistances[32] = {};
    ShadowCasterCullRequest request{&shadowData, shadowDistances, 0xFFFFFFFFu, 0, Vector3f(0, 0, 0), 3.0f, {}, 6};
    int32_t buffer[2] = {0, 1};
    IndexList list{buffer, 2, 2};
    CullShadowCastersBySphere(request, nodes, boxes, list);
    // The sphere has radius 3 around the origin. The second box starts at x = 20 - 1 = 19, well
    // outside it, while the first one contains its centre.
    EXPECT_EQ(std::vector<int32_t>(buffer, buffer + list.size), (std::vector<int32_t>{0}));

    // Planes keeping x >= 2: the world box reaches x = 5, the oriented box only x = 0.1.
    for (Plane& plane : request.planes)
        plane = Plane(0, 0, 0, 1);
    // The other planes have a zero normal and distance 1, which gives 1 for every point, so this
    // plane alone can reject. The world box would pass with -2 against -5; the oriented box
    // reaches 0.1 and fails with -2 against -0.1.
    request.planes[0] = Plane(1, 0, 0, -2);
    buffer[0] = 0;
    // Just the first node is tested from here on.
    list.size = 1;
    CullShadowCastersByPlanes(request, nodes, boxes, list);
    EXPECT_EQ(list.size, 0u);
    request.planes[0] = Plane(0, 1, 0, -2); // y >= 2: the turned box reaches y = 5
    // The previous call emptied the list, so the node is put back before the second plane is
    // tried.
    buffer[0] = 0;
    list.size = 1;
    CullShadowCastersByPlanes(request, nodes, boxes, list);
    // Kept this time, which shows that the drop above came from the way the box is turned and not
    // from its being too small in every direction.
    EXPECT_EQ(list.size, 1u);
}
