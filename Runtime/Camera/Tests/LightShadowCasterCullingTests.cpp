// Shadow caster culling: the light's culling planes (never more than ten, a local light on a
// plane pushes it out, an orthographic camera's keep every caster of its view), which lights keep
// lightmapped casters, the per-node caster test, and the job culling of a generated scene giving
// the same lists as a plain loop with 0 and 4 workers.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/Shadows/ShadowCasterCullScheduling.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Tests/CullingTestScene.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Testing/ScopedTestJobWorkers.h"

namespace
{
// A perspective camera at the origin looking down -z (60 degrees, aspect 1.5, near 0.3).
ShadowCasterPlaneInput ShadowPlaneCamera(float far, float shadowDistance)
{
    // Builds the input in one space: the view is the identity, so clip space maps straight back to
    // world space. The light type and light vector are left for each test to fill in, since the
    // camera part does not depend on them.
    ShadowCasterPlaneInput input;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, far);
    const Matrix4x4f worldToClip = projection; // the view is the identity
    // Must come before the far plane is replaced below, because this call fills the frustum from
    // the full projection. The planes face inwards: with a shadow distance of 40 the replacement
    // keeps points where z + 40 >= 0, so z = -30 is inside and z = -50 is outside.
    ExtractProjectionPlanes(worldToClip, input.frustum);
    // The far plane cut to the shadow distance.
    input.frustum[5] = Plane(Vector3f(0, 0, 1), shadowDistance);
    // The inverse still belongs to the uncut projection, so a far corner taken through it lands at
    // the full far distance. farScale closes that gap: with far 100 and shadow distance 40 it is
    // 0.4, and a corner at z = -100 scales to z = -40.
    worldToClip.Invert_Full(input.clipToWorld);
    input.farScale = shadowDistance / far;
    return input;
}

// A xorshift step that advances the caller's state in place, so one seed replays the same sequence
// on each run. The state must not start at zero, because shifts and xors of zero stay zero.
uint32_t ShadowTestNext(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Keeps the low 24 bits, which a float holds exactly, and maps them to -1 to 1 with both ends
// included: 0 gives -1 and 0xFFFFFF gives 1.
float ShadowTestUnit(uint32_t& state)
{
    return float(ShadowTestNext(state) & 0xFFFFFF) / float(0xFFFFFF) * 2.0f - 1.0f;
}
} // namespace

// Sweeps 2000 lights from a fixed seed, even cases directional and odd cases point, so a failing
// case number can be reproduced.
TEST(ShadowCasterPlanes, NeverWriteMoreThanTenPlanes)
{
    uint32_t state = 12345u;
    int most = 0;
    for (int i = 0; i < 2000; ++i)
    {
        ShadowCasterPlaneInput input = ShadowPlaneCamera(100.0f, 40.0f);
        input.lightType = (i % 2) == 0 ? kLightDirectional : kLightPoint;
        Vector3f v(ShadowTestUnit(state), ShadowTestUnit(state), ShadowTestUnit(state));
        // A directional light needs a unit vector, and a draw very close to zero cannot be
        // normalized, so it falls back to straight down. A point light instead uses the draw as a
        // position in a cube of 80 units each way, which puts lights both inside and outside the
        // 40 unit deep view.
        if (input.lightType == kLightDirectional)
            input.light = SqrMagnitude(v) > 1e-6f ? Normalize(v) : Vector3f(0, -1, 0);
        else
            input.light = v * 80.0f;
        // The array is larger than the limit on purpose. An overrun of up to six planes lands in
        // these spare slots, where the value 7 shows it, rather than in other stack memory.
        Plane out[16];
        for (Plane& p : out)
            p = Plane(7, 7, 7, 7);
        const int count = CalculateShadowCasterCullingPlanes(input, out);
        ASSERT_LE(count, kMaxShadowCasterPlanes) << "case " << i;
        ASSERT_GE(count, 0);
        for (int k = kMaxShadowCasterPlanes; k < 16; ++k)
            ASSERT_EQ(out[k].distance, 7.0f) << "written past the tenth plane, case " << i;
        // The largest count is kept because an upper bound alone would also hold for a function
        // that returned nothing. The camera has six planes, so a count above six proves that extra
        // planes were built during the sweep.
        most = count > most ? count : most;
    }
    // The sweep reaches lights that need silhouette planes beyond the camera's own.
    EXPECT_GT(most, 6);
}

// A light outside a camera plane can throw shadows inwards from casters behind that plane, so the
// plane may not cull. A light on the plane, within the tolerance, still lets it cull once the
// plane is moved out to pass through the light.
TEST(ShadowCasterPlanes, LocalLightOnAPlaneKeepsItPushedOut)
{
    // Lights just outside the left plane (within the 0.01 tolerance) and well outside it.
    struct Case
    {
        float outside;
        bool kept;
    };
    // Two cases lie within the tolerance, one exactly on the plane and one half way through it;
    // the last is fifty times the tolerance away.
    const Case cases[] = {{0.0f, true}, {0.005f, true}, {0.5f, false}};
    for (const Case& c : cases)
    {
        ShadowCasterPlaneInput input = ShadowPlaneCamera(100.0f, 40.0f);
        input.lightType = kLightSpot;
        const Plane left = input.frustum[0];
        // A point in front of the camera on the left plane, then moved out along its normal.
        const Vector3f onPlane(-5.0f * 1.5f * std::tan(30.0f * 3.14159265f / 180.0f), 0.0f, -5.0f);
        // The point is computed through a tangent and may miss the plane by a rounding error d.
        // Taking d out along with the wanted offset leaves the light at a signed distance of
        // -outside: for 0.005 it sits at -0.005.
        const float d = left.GetDistanceToPoint(onPlane);
        input.light = onPlane - left.normal * (d + c.outside);
        Plane out[kMaxShadowCasterPlanes];
        const int count = CalculateShadowCasterCullingPlanes(input, out);
        bool found = false;
        for (int k = 0; k < count; ++k)
        {
            // Pushing a plane out changes its distance and not its normal, so the normal
            // identifies the left plane in the output whatever its position there.
            if (SqrMagnitude(out[k].normal - left.normal) > 1e-8f)
                continue;
            found = true;
            // The moved plane must pass through the light. For the 0.005 case its distance grows
            // by 0.005, and since inside is the positive side, a larger distance means a larger
            // kept volume.
            EXPECT_NEAR(out[k].GetDistanceToPoint(input.light), 0.0f, 1e-4f) << "outside " << c.outside;
            EXPECT_GE(out[k].distance, left.distance - 1e-6f);
        }
        EXPECT_EQ(found, c.kept) << "outside " << c.outside;
    }
}

TEST(ShadowCasterPlanes, DirectionalLightKeepsOnlyPlanesFacingIt)
{
    // Light travelling straight down: casters above the view throw shadows into it, so the top
    // plane is dropped; nothing below the bottom plane can, so that plane culls.
    ShadowCasterPlaneInput input = ShadowPlaneCamera(100.0f, 40.0f);
    // The vector is the direction in which the light travels, not the direction towards it. The
    // light type is not set here, so the test relies on the default of the input.
    input.light = Vector3f(0, -1, 0);
    Plane out[kMaxShadowCasterPlanes];
    const int count = CalculateShadowCasterCullingPlanes(input, out);
    bool hasTop = false, hasBottom = false;
    for (int k = 0; k < count; ++k)
    {
        // Planes are matched by normal against frustum entries 3 (top) and 2 (bottom), because the
        // output does not promise to keep the camera's plane order.
        hasTop |= SqrMagnitude(out[k].normal - input.frustum[3].normal) < 1e-8f;
        hasBottom |= SqrMagnitude(out[k].normal - input.frustum[2].normal) < 1e-8f;
    }
    EXPECT_FALSE(hasTop);
    EXPECT_TRUE(hasBottom);
    // Every corner of the cut camera volume lies inside the planes: nothing that shadows the
    // view is culled.
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            for (float z : {-1.0f, 1.0f})
            {
                // The loops visit the eight corners of the clip cube, with z = -1 on the near
                // plane and z = 1 on the far plane.
                Vector3f clip(float(x), float(y), z);
                const Matrix4x4f& m = input.clipToWorld;
                float v[4];
                for (int r = 0; r < 4; ++r)
                    v[r] = m.Get(r, 0) * clip.x + m.Get(r, 1) * clip.y + m.Get(r, 2) * clip.z + m.Get(r, 3);
                // The divide by w is needed because the inverse of a perspective matrix gives
                // homogeneous points.
                Vector3f p(v[0] / v[3], v[1] / v[3], v[2] / v[3]);
                // Scaling the whole point moves it along its view ray to the shadow distance. This
                // holds because the camera sits at the origin; with another camera position the
                // scaling would have to start from there.
                if (z > 0)
                    p = p * input.farScale;
                // These corners lie on the camera planes themselves, so rounding can put them
                // slightly outside; the small negative bound allows for that.
                for (int k = 0; k < count; ++k)
                    EXPECT_GE(out[k].GetDistanceToPoint(p), -1e-3f) << "plane " << k;
            }
}

TEST(ShadowCasterPlanes, OrthographicCameraKeepsEveryCasterOfItsView)
{
    // A battle camera: orthographic, 30 up looking straight down at 56.8 x 32 units, far 100,
    // shadows to 40; the sun travels down, towards -x and +z.
    ShadowCullData camera;
    // From a height of 30, a shadow distance of 40 reaches down to y = -10, so casters standing on
    // the ground at y = 0 are within the shadowed depth.
    camera.cameraPosition = Vector3f(0, 30, 0);
    camera.viewDirection = Vector3f(0, -1, 0);
    camera.farClip = 100.0f;
    camera.shadowDistance = 40.0f;
    camera.orthographic = true;
    Matrix4x4f projection;
    projection.SetOrtho(-28.4f, 28.4f, -16.0f, 16.0f, 0.3f, 100.0f);
    // Camera space: x along x, y along z, looking down its -z.
    Matrix4x4f view = Matrix4x4f::identity;
    // These entries swap y and z, and the -30 moves the camera height out: a ground point at y = 0
    // gets view z = -30, which is in front of a camera looking down its -z.
    view.Get(1, 1) = 0.0f;
    view.Get(1, 2) = 1.0f;
    view.Get(2, 1) = 1.0f;
    view.Get(2, 2) = 0.0f;
    view.Get(2, 3) = -30.0f;
    camera.worldToClip = projection * view;
    SharedLightData sun(kMemDefault);
    sun.m_Type = kLightDirectional;
    Matrix4x4f world = Matrix4x4f::identity;
    const Vector3f travel = Normalize(Vector3f(-0.321f, -0.766f, 0.557f));
    // Two cross products complete an orthogonal basis around the travel direction. The side vector
    // is normalized because world up and the travel direction are not perpendicular; the second
    // product then has unit length already.
    const Vector3f side = Normalize(Cross(Vector3f(0, 1, 0), travel));
    const Vector3f up = Cross(travel, side);
    for (int r = 0; r < 3; ++r)
    {
        // The axes go into the columns, so the light's local +z maps to the direction of travel.
        world.Get(r, 0) = side[r];
        world.Get(r, 1) = up[r];
        world.Get(r, 2) = travel[r];
    }
    Matrix4x4f inverse;
    world.Invert_Full(inverse);
    sun.SetTransform(world, inverse);
    ActiveLight light;
    light.data = &sun;
    light.type = kLightDirectional;
    SceneCullingParameters scene;
    ShadowCasterCullInput input;
    // The planes come from the camera data and the light's transform here, not from a hand-made
    // plane input, so the test also covers how an orthographic camera is turned into culling
    // planes.
    ASSERT_TRUE(FillShadowCasterCullInput(camera, scene, light, false, input));
    // Structures near every edge of the view, on the ground: each shadows the view.
    for (const Vector3f centre : {Vector3f(20, 1.5f, -3), Vector3f(-20, 1.5f, 3), Vector3f(26, 1, 14),
                                  Vector3f(-26, 1, -14), Vector3f(0, 2, 15), Vector3f(0, 2, -15)})
        EXPECT_TRUE(IntersectAABBPlanes(AABB(centre, Vector3f(2, 1.5f, 2)), input.planes, input.planeCount))
            << "caster at " << centre.x << ", " << centre.z;
    // Left of the view the sun throws shadows further left: nothing of the view.
    EXPECT_FALSE(IntersectAABBPlanes(AABB(Vector3f(-40, 1, 0), Vector3f(2, 1, 2)), input.planes, input.planeCount));
}

TEST(ShadowCasterLights, WhichLightsDropLightmappedCasters)
{
    struct Case
    {
        int bakeType;
        int mixedMode;
        int channel;
        int casterMode;
        bool sceneShadowmask;
        int qualityMode;
        bool excludes;
    };
    // In the last three rows caster mode 0 drops lightmapped casters when the scene has shadow
    // masks and the quality mode is 0. Changing either one alone, as the final two rows do, keeps
    // them.
    const Case cases[] = {
        {kLightBakeRealtime, 2, -1, 0, true, 0, false}, // real-time, no channel: keeps them
        {kLightBakeBaked, 2, -1, 2, false, 1, true},    // fully baked: always drops them
        {kLightBakeMixed, 1, 0, 2, false, 1, true},     // mixed with shadow mask
        {kLightBakeMixed, 0, 2, 1, false, 1, true},     // occlusion channel, caster mode 1
        {kLightBakeMixed, 0, 2, 2, true, 0, false},     // occlusion channel, caster mode 2
        {kLightBakeMixed, 0, 2, 0, true, 0, true},      // mode 0 with scene shadow masks, quality 0
        {kLightBakeMixed, 0, 2, 0, true, 1, false},     // ... quality 1
        {kLightBakeMixed, 0, 2, 0, false, 0, false},    // ... scene without shadow masks
    };
    for (const Case& c : cases)
    {
        SharedLightData light(kMemDefault);
        light.m_Type = kLightDirectional;
        // Set for every row, the real-time one included, so the differing results come from the
        // row's fields and not from this flag.
        light.m_BakingOutput.isBaked = true;
        light.m_BakingOutput.lightmapBakeType = c.bakeType;
        light.m_BakingOutput.mixedLightingMode = c.mixedMode;
        light.m_BakingOutput.occlusionMaskChannel = c.channel;
        light.m_LightShadowCasterMode = c.casterMode;
        EXPECT_EQ(LightExcludesLightmappedCasters(light, c.sceneShadowmask, c.qualityMode), c.excludes)
            << "bake " << c.bakeType << " channel " << c.channel << " caster mode " << c.casterMode;
    }
}

// Each row changes one or two conditions around a caster that passes, so a failure points at a
// single rule. The input is shared, and the loop sets just the two flags that vary per row.
TEST(ShadowCasterLights, CasterTest)
{
    CullingTestRenderer plain(kRendererMesh);
    CullingTestRenderer lightmapped(kRendererMesh);
    lightmapped.SetLightmapIndex(3);
    ShadowCasterCullInput input;
    input.cameraPosition = Vector3f(0, 0, 0);
    input.viewDirection = Vector3f(0, 0, -1);
    // Leaves out layer 4 alone; the row on that layer would pass with a full mask.
    input.lightCullingMask = ~(1u << 4);
    // Layers 2 and 3 get the same limit, so the planar and spherical rows differ in how distance
    // is measured and not in the limit itself.
    input.layerCullDistances[2] = 10.0f;
    input.layerCullDistances[3] = 10.0f;
    // Makes a node with the given caster mode in its packed bits. The rest is zeroed, so no other
    // packed flag can influence the test.
    const auto node = [](BaseRenderer* r, int layer, uint32_t shadowMode) {
        SceneNode n{};
        n.renderer = r;
        n.layer = layer;
        n.staticSlot = -1;
        n.packed = shadowMode << kCullingShadowModeShift;
        return n;
    };
    struct Case
    {
        SceneNode node;
        Vector3f centre;
        bool spherical;
        bool excludeLightmapped;
        bool passes;
        const char* what;
    };
    // Planar distance is depth along the view direction; spherical distance is measured from the
    // camera position. A box at (9, 0, -5) is 5 deep but about 10.3 away, so it passes a planar
    // limit of 10 and fails a spherical one. Its nearest point is about 9.6 away, so that point is
    // not what is compared.
    const Case cases[] = {
        {node(&plain, 0, 0), Vector3f(0, 0, -5), false, false, false, "casts no shadows"},
        {node(&plain, 0, 1), Vector3f(0, 0, -5), false, false, true, "casts shadows"},
        {node(&plain, 0, 3), Vector3f(0, 0, -5), false, false, true, "shadows only"},
        {node(&lightmapped, 0, 1), Vector3f(0, 0, -5), false, true, false, "lightmapped, excluded"},
        {node(&lightmapped, 0, 1), Vector3f(0, 0, -5), false, false, true, "lightmapped, kept"},
        {node(&plain, 4, 1), Vector3f(0, 0, -5), false, false, false, "outside the light's mask"},
        {node(&plain, 1, 1), Vector3f(0, 0, -500), false, false, true, "no layer distance"},
        {node(&plain, 2, 1), Vector3f(0, 0, -9), false, false, true, "planar, inside"},
        {node(&plain, 2, 1), Vector3f(0, 0, -12), false, false, false, "planar, beyond"},
        {node(&plain, 3, 1), Vector3f(9, 0, -5), true, false, false, "spherical, beyond"},
        {node(&plain, 3, 1), Vector3f(6, 0, -1), true, false, true, "spherical, inside"},
    };
    for (const Case& c : cases)
    {
        input.sphericalLayerCulling = c.spherical;
        input.excludeLightmapped = c.excludeLightmapped;
        const AABB box(c.centre, Vector3f(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(PassesShadowCasterTest(c.node, box, input), c.passes) << c.what;
    }
    // Zero stands for no limit, which is why a plain minimum would be wrong: for 0 and 5 it would
    // give 0 and lift the limit. When both are set, the tighter one wins.
    EXPECT_EQ(CombineShadowLayerCullDistance(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(CombineShadowLayerCullDistance(0.0f, 5.0f), 5.0f);
    EXPECT_EQ(CombineShadowLayerCullDistance(7.0f, 0.0f), 7.0f);
    EXPECT_EQ(CombineShadowLayerCullDistance(7.0f, 5.0f), 5.0f);
}

namespace
{
// One result per group, in group order, so a job run and the plain loop can be compared index by
// index.
struct ShadowCullRun
{
    std::vector<std::vector<int32_t>> lists;
    std::vector<MinMaxAABB> bounds;
};

// The returned input points into the caller's groups vector, and the groups point into the scenes.
// Both must outlive the input and any job scheduled from it, and the vector must not grow in
// between.
ShadowCasterCullInput ShadowCullSceneInput(const std::vector<CullingTestScene*>& scenes,
                                           std::vector<ShadowCasterCullGroup>& groups)
{
    ShadowCasterCullInput input;
    ShadowCasterPlaneInput planes = ShadowPlaneCamera(150.0f, 60.0f);
    planes.light = Normalize(Vector3f(0.3f, -1.0f, -0.2f));
    input.planeCount = CalculateShadowCasterCullingPlanes(planes, input.planes);
    input.lightCullingMask = 0x7FFFFFFFu;
    // Half the shadow distance of 60, so casters of this layer can lie inside the planes and still
    // be dropped by the per-node test.
    input.layerCullDistances[5] = 30.0f;
    input.viewDirection = Vector3f(0, 0, -1);
    groups.clear();
    for (CullingTestScene* scene : scenes)
        groups.push_back({scene->nodes.data(), scene->boxes.data(), uint32_t(scene->nodes.size())});
    // Taken after the last push_back, because a growing vector moves its elements and would leave
    // an earlier pointer dangling.
    input.groups = groups.data();
    input.groupCount = int(groups.size());
    return input;
}

ShadowCullRun RunShadowCull(const ShadowCasterCullInput& input)
{
    ShadowCasterCullJob job;
    job.Schedule(input);
    // The lists are read after this wait, since until then the jobs may still be writing them.
    job.Complete();
    ShadowCullRun run;
    for (int g = 0; g < job.GetGroupCount(); ++g)
    {
        uint32_t count = 0;
        const int32_t* casters = job.GetCasters(g, count);
        // Copies the indices out, because the job is local and the returned run has to outlive it.
        run.lists.emplace_back(casters, casters + count);
        run.bounds.push_back(job.GetCasterBounds(g));
    }
    return run;
}
} // namespace

TEST(ShadowCasterCullJobs, SameListsWithZeroAndFourWorkersAndAsAPlainLoop)
{
    CullingTestScene big(7u, 10000);
    // The empty group sits between two filled ones, so a mistake in assigning results to groups
    // would shift the third list.
    CullingTestScene empty(8u, 0);
    CullingTestScene small(9u, 300);
    std::vector<ShadowCasterCullGroup> groups;
    const ShadowCasterCullInput input = ShadowCullSceneInput({&big, &empty, &small}, groups);

    // The plain loop over the same planes and test.
    ShadowCullRun expected;
    for (const ShadowCasterCullGroup& group : groups)
    {
        std::vector<int32_t> list;
        MinMaxAABB bounds = MinMaxAABB::Empty();
        for (uint32_t i = 0; i < group.nodeCount; ++i)
        {
            const AABB& box = group.bounds[i];
            if (IntersectAABBPlanes(box, input.planes, input.planeCount) &&
                PassesShadowCasterTest(group.nodes[i], box, input))
            {
                // Indices are added in rising node order. The lists are compared element by
                // element, so the jobs must deliver that order too, however the work is split.
                list.push_back(int32_t(i));
                bounds.Encapsulate(box.m_Center - box.m_Extent);
                bounds.Encapsulate(box.m_Center + box.m_Extent);
            }
        }
        expected.lists.push_back(list);
        expected.bounds.push_back(bounds);
    }
    // Guards the comparison itself: if the planes kept nothing or nearly all of the 10000 nodes,
    // equal lists would say little about the culling.
    ASSERT_GT(expected.lists[0].size(), 100u);
    ASSERT_LT(expected.lists[0].size(), 9000u);

    for (int workers : {0, 4})
    {
        ScopedTestJobWorkers scope(workers);
        const ShadowCullRun run = RunShadowCull(input);
        ASSERT_EQ(run.lists.size(), 3u);
        for (size_t g = 0; g < 3; ++g)
        {
            EXPECT_EQ(run.lists[g], expected.lists[g]) << "group " << g << ", " << workers << " workers";
            for (int a = 0; a < 3; ++a)
            {
                // Exact equality is right for these floats: a minimum or maximum of the same
                // values does not depend on the order in which they are combined, unlike a sum.
                EXPECT_EQ(run.bounds[g].min[a], expected.bounds[g].min[a]) << "group " << g;
                EXPECT_EQ(run.bounds[g].max[a], expected.bounds[g].max[a]) << "group " << g;
            }
        }
        EXPECT_TRUE(run.lists[1].empty());
        EXPECT_GT(run.bounds[1].min.x, run.bounds[1].max.x) << "an empty group's bounds stay empty";
    }
}

TEST(ShadowCasterCullJobs, LightWithOnlyEmptyGroupsGetsEmptyLists)
{
    CullingTestScene empty(3u, 0);
    std::vector<ShadowCasterCullGroup> groups;
    const ShadowCasterCullInput input = ShadowCullSceneInput({&empty, &empty}, groups);
    ShadowCasterCullJob job;
    job.Schedule(input);
    // Checked before Complete, so a finished fence cannot be the result of waiting.
    EXPECT_TRUE(IsFenceDone(job.GetFence())) << "no jobs are scheduled";
    job.Complete();
    // Starts at a value that is not an expected answer, so the zero below shows that GetCasters
    // wrote the count itself.
    uint32_t count = 99;
    job.GetCasters(0, count);
    EXPECT_EQ(count, 0u);
    job.GetCasters(5, count);
    EXPECT_EQ(count, 0u) << "a group index out of range reads as empty";
}

TEST(ShadowCasterSplits, PointLightFacesAndSplitLists)
{
    // A point light at the origin; boxes on the +X axis, the -Y axis, and one straddling +Z and
    // +X.
    Matrix4x4f projection;
    // A square 90 degree view covers one face of a cube, so six of them meet at their edges
    // without gaps around the light.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 20.0f);
    // Each row holds a face's side, up and backward axes. The view looks along -z, so the third
    // axis is the opposite of the face direction: (-1, 0, 0) for +X. The order is +X, -X, +Y, -Y,
    // +Z, -Z, and the row number is also the bit in the masks.
    const Vector3f axes[6][3] = {
        {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)}, {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},   {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},  {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
    };
    Matrix4x4f faces[6];
    for (int f = 0; f < 6; ++f)
    {
        Matrix4x4f view;
        // The axes become the rows of the rotation, which takes world space to view space. No
        // translation is needed because the light is at the origin. A point at (5, 0, 0) gets view
        // z = -5 in the +X face, so it is in front.
        view.SetBasisTransposed(axes[f][0], axes[f][1], axes[f][2]);
        faces[f] = projection * view;
    }
    const AABB boxes[3] = {AABB(Vector3f(5, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)),
                           AABB(Vector3f(0, -5, 0), Vector3f(0.5f, 0.5f, 0.5f)),
                           AABB(Vector3f(4, 0, 4), Vector3f(0.5f, 0.5f, 0.5f))};
    uint8_t masks[3];
    CullPointLightFaces(boxes, 3, faces, masks);
    EXPECT_EQ(masks[0], 0x01) << "+X only";
    EXPECT_EQ(masks[1], 0x08) << "-Y only";
    // The box spans 3.5 to 4.5 in both x and z, so the diagonal x = z between the two faces cuts
    // through it. It sets bit 0 and bit 4, which is 0x11.
    EXPECT_EQ(masks[2], 0x11) << "on the edge of +X and +Z";

    const int32_t casters[3] = {10, 20, 30};
    dynamic_array<int32_t> lists[6] = {
        dynamic_array<int32_t>(kMemTempAlloc), dynamic_array<int32_t>(kMemTempAlloc), dynamic_array<int32_t>(kMemTempAlloc),
        dynamic_array<int32_t>(kMemTempAlloc), dynamic_array<int32_t>(kMemTempAlloc), dynamic_array<int32_t>(kMemTempAlloc)};
    // Entry i of the masks belongs to entry i of the casters, and the lists receive the caster's
    // value, not its position. The third mask has two bits, so 30 goes into lists 0 and 4, after
    // 10 in list 0.
    BuildSplitCasterLists(masks, casters, 3, 6, lists);
    ASSERT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[0][0], 10);
    EXPECT_EQ(lists[0][1], 30);
    ASSERT_EQ(lists[3].size(), 1u);
    EXPECT_EQ(lists[3][0], 20);
    EXPECT_EQ(lists[4].size(), 1u);
    EXPECT_TRUE(lists[1].empty());
}

TEST(ShadowCasterSplits, DirectionalCascadeMasks)
{
    const Vector3f down(0, -1, 0);
    // The light leaves the shadowed volume through the ground at y = -1 (inside above it).
    const Plane ground(Vector3f(0, 1, 0), 1.0f);
    // Cascade 1 overlaps cascade 0.
    const Vector4f spheres[4] = {Vector4f(0, 0, 5, 4), Vector4f(0, 0, 8, 9), Vector4f(0, 0, 35, 20),
                                 Vector4f(0, 0, 70, 40)};
    const AABB boxes[4] = {
        AABB(Vector3f(0, 2, 5), Vector3f(0.5f, 0.5f, 0.5f)),   // in cascade 0, its swept shadow too
        AABB(Vector3f(0, 30, 5), Vector3f(0.5f, 0.5f, 0.5f)),  // high above cascade 0: shadows into it
        AABB(Vector3f(0, -15, 5), Vector3f(0.5f, 0.5f, 0.5f)), // below every sphere: its shadow falls away
        AABB(Vector3f(300, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), // far to the side
    };
    uint8_t masks[4];
    // Close fit: a single cascade takes every caster, and more cascades take them all.
    CullDirectionalCascades(boxes, 4, 1, spheres, down, &ground, 1, 0, masks);
    // The result ignores position here: even the box 300 units to the side gets its bit. With four
    // cascades the same mode sets the four low bits, 0xF.
    EXPECT_EQ(masks[0], 1);
    EXPECT_EQ(masks[3], 1);
    CullDirectionalCascades(boxes, 4, 4, spheres, down, &ground, 1, 0, masks);
    EXPECT_EQ(masks[2], 0xF);

    CullDirectionalCascades(boxes, 4, 4, spheres, down, &ground, 1, 1, masks);
    // Swept down to the ground, this box runs from y = 2.5 to about -1.5, inside the sphere of
    // radius 4. Sphere 1 holds it as well, so a result of 1 shows that the first cascade
    // containing the whole sweep ends the search.
    EXPECT_EQ(masks[0], 1) << "contained in cascade 0 once swept: cascade 1 is not tested";
    // The box starts at y = 30, outside both spheres, and reaches them just by its sweep. It is
    // not contained in cascade 0, so the search goes on to cascade 1. The mask limits the check to
    // these two bits.
    EXPECT_EQ(masks[1] & 3, 3) << "a caster high above both spheres shadows into both";
    EXPECT_EQ(masks[2], 0);
    EXPECT_EQ(masks[3], 0);

    // From the origin straight down to the plane at y = -1 is one unit, so the sweep length is 1.
    // Travelling up never meets that plane, and the length is then 0 instead of a negative or
    // infinite value.
    EXPECT_FLOAT_EQ(CalculateCasterExtrusion(Vector3f(0, 0, 0), 0.0f, down, &ground, 1), 1.0f);
    EXPECT_EQ(CalculateCasterExtrusion(Vector3f(0, 0, 0), 1.0f, Vector3f(0, 1, 0), &ground, 1), 0.0f)
        << "travelling away from every plane";
}
