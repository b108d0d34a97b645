// A camera's light culling through the whole cull: the fade band just outside the view, lights
// that project to nothing, the main light choice among directional lights, the group layout of
// the active lights, shadowed-light records per rendering path, unsupported types, the same
// lights and per-object lists with and without job workers, and the lights listeners offer.
#include <gtest/gtest.h>
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include <cmath>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingSetup.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/Lights/LightManager.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Testing/ScopedTestJobWorkers.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A camera at the origin looking down -z: near 0.5, far 100, 60 degrees.
CameraCullingInputs LightCullingCamera()
{
    // Both view matrices are the identity, so world and camera space coincide and a light's z is
    // its negated depth. The projection must be set before worldToClip, and that before
    // cullingMatrix, as each is computed from the one before.
    CameraCullingInputs camera;
    camera.nearClip = camera.projectionNear = 0.5f;
    camera.farClip = camera.projectionFar = 100.0f;
    camera.fieldOfView = 60.0f;
    camera.aspect = 1.0f;
    camera.cameraToWorld.SetIdentity();
    camera.worldToCamera.SetIdentity();
    camera.projection.SetPerspective(camera.fieldOfView, camera.aspect, camera.nearClip, camera.farClip);
    camera.worldToClip = camera.projection * camera.worldToCamera;
    camera.cullingMatrix = camera.worldToClip;
    camera.screenViewport = Rectf(0, 0, 256, 256);
    // All bits are set, so the scene mask excludes no object.
    camera.overrideSceneCullingMask = ~uint64_t(0);
    // Shadow tests rely on this distance: a light must come nearer than 50 to need shadows.
    camera.qualityShadowDistance = 50.0f;
    return camera;
}

// The defaults describe a point light 10 in front of the camera that is plainly in view, so a test
// sets only the values it is about.
struct CulledLightSpec
{
    int32_t type = kLightPoint;
    Vector3f position{0, 0, -10};
    float range = 10.0f;
    float intensity = 1.0f;
    int32_t renderMode = kLightRenderAuto;
    int32_t shadows = 0;
};

class LightCullingTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        ASSERT_NE(GetLightManager(), nullptr);
        // The tests check exact light counts and positions, so a light left over from elsewhere
        // would upset them; setup stops here instead.
        ASSERT_EQ(GetLightManager()->GetLightCount(), 0u);
    }

    Light& AddCulledLight(const CulledLightSpec& spec)
    {
        GameObject& go = MakeGameObject("Culled light");
        Light* light = static_cast<Light*>(AddComponent(go, TypeOf<Light>()));
        EXPECT_NE(light, nullptr);
        light->SetType(spec.type);
        light->SetRange(spec.range);
        light->SetIntensity(spec.intensity);
        light->SetRenderMode(spec.renderMode);
        light->QueryTransform()->SetPosition(spec.position);
        if (spec.shadows != 0)
        {
            // Light data can be shared between holders. The light takes its own copy before the
            // shadow type is written straight into it, so no other holder sees the change.
            light->UnshareLightData();
            light->GetSharedLightData()->m_Shadows.m_Type = spec.shadows;
        }
        return *light;
    }

    // Runs the cull and waits for its lights. The active lights are filled by jobs, so they must
    // not be read before the fence is synced. The caller owns the results, which hold references
    // to the light data for as long as they live.
    static void Cull(CullResults& results, int renderingPath = 1)
    {
        RunCameraCull(LightCullingCamera(), kCullFlagNeedsLighting, renderingPath, results);
        SyncFence(results.lightsReadyFence);
    }

    // Finds a light by its shared data, because the cull regroups the lights and their positions
    // no longer match the order of creation. Returns null for a light that was dropped; the
    // pointer is good only while the results live.
    static const ActiveLight* FindActive(const CullResults& results, const Light& light)
    {
        for (size_t i = 0; i < results.activeLights.count; ++i)
            if (results.activeLights.lights[i].data == light.GetSharedLightData())
                return &results.activeLights.lights[i];
        return nullptr;
    }
};
} // namespace

// The fade stays 1 up to one radius outside the view and then falls in a line to 0 at two, as 2 -
// distance / radius. At z -103 the light is 3 beyond the far plane with radius 2, so 2 - 1.5 =
// 0.5; at -103.9 it is 2 - 1.95 = 0.05.
TEST_F(LightCullingTest, PointLightsOutsideTheViewFadeInOverOneRadiusAndAreDroppedAtTwo)
{
    // The far plane lies at z = -100; the lights beyond it have radius 2.
    struct Case
    {
        float z;
        bool kept;
        bool offScreen;
        float fade;
        float range = 2.0f;
    };
    // The first light reaches from z 2 to 2 - 2.4 = -0.4, short of the near plane at -0.5. The
    // side planes run through the origin at 30 degrees to the axis, so its centre is 2 * sin 30 =
    // 1 outside them, less than its radius, and the fade stays 1.
    const Case cases[] = {
        // Behind the camera: the side planes are violated by less than the radius, but nothing of
        // it lies beyond the near plane, so it projects to nothing and only lights from outside.
        {2.0f, true, true, 1.0f, 2.4f},
        {-50.0f, true, false, 1.0f},   // inside
        {-101.0f, true, false, 1.0f},  // half a radius out: still touching the view
        {-102.0f, true, true, 1.0f},   // exactly r outside
        {-103.0f, true, true, 0.5f},   // 1.5 r outside
        {-103.9f, true, true, 0.05f},  // just inside 2 r
        {-104.0f, false, false, 0.0f}, // exactly 2 r outside
    };
    std::vector<Light*> lights;
    for (const Case& c : cases)
    {
        CulledLightSpec spec;
        spec.position = Vector3f(0, 0, c.z);
        spec.range = c.range;
        lights.push_back(&AddCulledLight(spec));
    }
    CullResults results;
    Cull(results);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        const ActiveLight* active = FindActive(results, *lights[i]);
        // This must stop the test on a mismatch: a light that should have been kept but is missing
        // would otherwise be skipped by the next check without a word.
        ASSERT_EQ(active != nullptr, c.kept) << "z " << c.z;
        if (active == nullptr)
            continue;
        EXPECT_EQ(active->offScreen, c.offScreen) << "z " << c.z;
        EXPECT_NEAR(active->fade, c.fade, 1e-4f) << "z " << c.z;
        EXPECT_EQ(active->visible, !c.offScreen) << "z " << c.z;
    }
    // Rows two and three are on screen, and four others are kept off screen. The light at exactly
    // two radii is in neither group.
    EXPECT_EQ(results.activeLights.counts[kActivePoint], 2u);
    EXPECT_EQ(results.activeLights.counts[kActiveOffScreenPoint], 4u);
}

// Brightness is the intensity, times 16 for a light with shadows. A shadowed light of 1 therefore
// beats a plain one of 10 (16 against 10) but loses to one of 17. On a tie the earlier light
// stays, and lights with render mode 2 are passed over.
TEST_F(LightCullingTest, MainLightIsTheFirstStrictlyBrightestDirectionalLightThatMayBeImportant)
{
    struct DirectionalLightSpec
    {
        float intensity;
        int32_t renderMode;
        int32_t shadows;
    };
    struct Case
    {
        const char* name;
        std::vector<DirectionalLightSpec> lights;
        int mainLight; // index in `lights`, -1 for none
    };
    const Case cases[] = {
        {"equal brightness: the first", {{1.0f, 0, 0}, {1.0f, 0, 0}}, 0},
        {"brighter later light", {{1.0f, 0, 0}, {1.5f, 0, 0}}, 1},
        {"a shadowed light counts 16 times", {{10.0f, 0, 0}, {1.0f, 0, 1}}, 1},
        {"16 times still loses to more", {{17.0f, 0, 0}, {1.0f, 0, 1}}, 0},
        {"not important is never main", {{1.0f, 0, 0}, {50.0f, 2, 0}}, 0},
        {"only not important lights", {{1.0f, 2, 0}, {3.0f, 2, 0}}, -1},
        {"important counts like auto", {{1.0f, 1, 0}, {2.0f, 0, 0}}, 1},
    };
    for (const Case& c : cases)
    {
        std::vector<Light*> lights;
        for (const DirectionalLightSpec& d : c.lights)
        {
            CulledLightSpec spec;
            spec.type = kLightDirectional;
            spec.intensity = d.intensity;
            spec.renderMode = d.renderMode;
            spec.shadows = d.shadows;
            lights.push_back(&AddCulledLight(spec));
        }
        {
            // The results have a scope of their own, so their references to the light data are
            // gone before the lights are destroyed below.
            CullResults results;
            Cull(results);
            const ActiveLights& active = results.activeLights;
            ASSERT_EQ(active.counts[kActiveDirectional], c.lights.size()) << c.name;
            ASSERT_EQ(active.count, c.lights.size()) << c.name;
            EXPECT_EQ(active.hasMainLight, c.mainLight >= 0) << c.name;
            // The main light first, the others in the light manager's order.
            std::vector<SharedLightData*> expected;
            if (c.mainLight >= 0)
                expected.push_back(lights[size_t(c.mainLight)]->GetSharedLightData());
            // The remaining lights keep their order behind the main one: with two lights and main
            // light 1 the expected order is 1, 0; with no main light it is 0, 1.
            for (size_t i = 0; i < lights.size(); ++i)
                if (int(i) != c.mainLight)
                    expected.push_back(lights[i]->GetSharedLightData());
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(active.lights[i].data, expected[i]) << c.name << " position " << i;
            // A directional light reaches everything, so its rectangle spans the full viewport
            // width and its bounds are infinite.
            EXPECT_EQ(active.lights[0].screenRects[0].width, 1.0f) << c.name;
            EXPECT_TRUE(std::isinf(active.lights[0].bounds.m_Extent.x)) << c.name;
        }
        // The next case expects exactly its own lights, so these go now, and the fixture's list is
        // emptied so that it holds no pointers to destroyed objects.
        for (Light* light : lights)
            DestroyObjectHighLevel(&light->GetGameObject());
        m_GameObjects.clear();
    }
}

// The lights are created as point, spot, directional and a point out of view, but must come out as
// directional, spot, point and off-screen point. The order therefore comes from the groups, not
// from creation.
TEST_F(LightCullingTest, ActiveLightsHoldTheGroupsInOrderWithReferencesUntilTheResultsGo)
{
    CulledLightSpec point;
    point.position = Vector3f(1, 0, -20);
    Light& pointLight = AddCulledLight(point);
    CulledLightSpec spot;
    spot.type = kLightSpot;
    spot.position = Vector3f(-1, 0, -20);
    Light& spotLight = AddCulledLight(spot);
    CulledLightSpec directional;
    directional.type = kLightDirectional;
    Light& directionalLight = AddCulledLight(directional);
    CulledLightSpec outside = point;
    // The light lies 15 beyond the far plane with a range of 10, which is 1.5 radii: far enough to
    // be off screen, near enough to be kept.
    outside.position = Vector3f(0, 0, -115);
    Light& outsideLight = AddCulledLight(outside);

    // Counts are compared with this starting value, because the light itself and perhaps others
    // already hold references.
    const int32_t before = pointLight.GetSharedLightData()->GetRefCount();
    {
        CullResults results;
        Cull(results);
        const ActiveLights& active = results.activeLights;
        ASSERT_EQ(active.count, 4u);
        EXPECT_EQ(active.lights[0].data, directionalLight.GetSharedLightData());
        EXPECT_EQ(active.lights[1].data, spotLight.GetSharedLightData());
        EXPECT_EQ(active.lights[2].data, pointLight.GetSharedLightData());
        EXPECT_EQ(active.lights[3].data, outsideLight.GetSharedLightData());
        const uint64_t counts[kActiveLightGroupCount] = {1, 1, 1, 0, 0, 1, 0};
        for (int g = 0; g < kActiveLightGroupCount; ++g)
            EXPECT_EQ(active.counts[g], counts[g]) << "group " << g;
        // A group starts at the sum of the counts before it: 1 + 1 + 1 + 0 + 0 = 3, which is where
        // the outside light was found.
        EXPECT_EQ(active.GroupStart(kActiveOffScreenPoint), 3u);
        EXPECT_EQ(results.lightIndexList.size(), 4u);
        // A point light on screen: a rectangle inside the viewport around its projected centre.
        const Rectf& rect = active.lights[2].screenRects[0];
        // At x 1 and depth 20 the centre projects to about 0.5 + 0.5 / (20 * 0.577) = 0.543 of the
        // width. The left edge must lie left of it and the right edge beyond the middle; y is 0,
        // so the rectangle is centred vertically.
        EXPECT_GT(rect.width, 0.0f);
        EXPECT_LT(rect.x, 0.5f + 1.0f / 40.0f + 0.01f);
        EXPECT_GT(rect.x + rect.width, 0.5f);
        EXPECT_NEAR(rect.y + rect.height * 0.5f, 0.5f, 1e-3f);
        EXPECT_NEAR(active.lights[2].importance, 1.0f, 1e-6f);
        EXPECT_EQ(pointLight.GetSharedLightData()->GetRefCount(), before + 1);

        SharedRenderData& shared = results.GetOrCreateSharedRenderData();
        ASSERT_EQ(shared.activeLights.count, 4u);
        // The shared data has its own array of active lights, with one more reference to each
        // light's data. The count is thus up by 2 while both exist, and back at its start once the
        // results are destroyed.
        EXPECT_NE(shared.activeLights.lights, active.lights);
        EXPECT_EQ(pointLight.GetSharedLightData()->GetRefCount(), before + 2);
    }
    EXPECT_EQ(pointLight.GetSharedLightData()->GetRefCount(), before);
}

TEST_F(LightCullingTest, ShadowedLightsGetRecordsLocalOnesOnlyOutsideTheVertexLitPath)
{
    CulledLightSpec directional;
    directional.type = kLightDirectional;
    directional.shadows = 1;
    AddCulledLight(directional);
    CulledLightSpec point;
    point.position = Vector3f(0, 0, -10);
    // This light is 10 away, well within the shadow distance. The copy at z -90 reaches no nearer
    // than 80, so it casts no shadows although its settings ask for them.
    point.shadows = 2;
    Light& shadowedPoint = AddCulledLight(point);
    CulledLightSpec far = point;
    far.position = Vector3f(0, 0, -90); // beyond the 50 shadow distance
    Light& farPoint = AddCulledLight(far);
    struct Case
    {
        int renderingPath;
        size_t records;
    };
    // Path 1 gives two records, for the directional light and the near point light. Path 0 gives
    // only the directional one.
    for (const Case& c : {Case{1, 2}, Case{0, 1}})
    {
        CullResults results;
        Cull(results, c.renderingPath);
        EXPECT_TRUE(results.activeLights.directionalShadows);
        ASSERT_EQ(results.shadowedLights.size(), c.records) << "path " << c.renderingPath;
        EXPECT_EQ(results.activeLights.lights[0].shadowedLightIndex, 0);
        const ActiveLight* nearRecord = FindActive(results, shadowedPoint);
        const ActiveLight* farRecord = FindActive(results, farPoint);
        ASSERT_NE(nearRecord, nullptr);
        ASSERT_NE(farRecord, nullptr);
        EXPECT_TRUE(nearRecord->needsShadows);
        EXPECT_FALSE(farRecord->needsShadows);
        // In path 0 the near light still has needsShadows set but no record. Code that wants the
        // record must therefore test the index for -1 and not rely on the flag.
        EXPECT_EQ(nearRecord->shadowedLightIndex, c.renderingPath != 0 ? 1 : -1);
        EXPECT_EQ(farRecord->shadowedLightIndex, -1);
    }
}

// The shadow culling data fits the cascades as the camera's quality level says.
TEST_F(LightCullingTest, TheShadowCullingDataTakesTheQualityLevelsShadowProjection)
{
    CulledLightSpec directional;
    directional.type = kLightDirectional;
    directional.shadows = 1;
    AddCulledLight(directional);
    // Both values are run, so a cull that ignored the camera's setting and used a fixed one would
    // fail in one of the two passes.
    for (const int32_t projection : {0, 1})
    {
        CameraCullingInputs camera = LightCullingCamera();
        camera.qualityShadowProjection = projection;
        CullResults results;
        RunCameraCull(camera, kCullFlagNeedsLighting, 1, results);
        SyncFence(results.lightsReadyFence);
        ASSERT_NE(nullptr, results.shadowCullData);
        EXPECT_EQ(projection, results.shadowCullData->shadowProjection);
    }
}

TEST_F(LightCullingTest, UnsupportedLightTypeIsReportedAndLeftOut)
{
    CulledLightSpec odd;
    Light& light = AddCulledLight(odd);
    light.UnshareLightData();
    // The type is written straight into the light's own data, so the unknown value reaches the
    // cull without going through SetType.
    light.GetSharedLightData()->m_Type = 7;
    // An ordinary light beside the odd one shows that the cull goes on after the report: one
    // active light is left, and it isn't the odd one.
    AddCulledLight(CulledLightSpec());
    // The light's own refresh reports the type too: only the cull's report is listened for.
    GetLightManager()->HandleTransformChanges();
    LogCapture capture;
    CullResults results;
    Cull(results);
    EXPECT_TRUE(capture.Contains("Unsupported light type"));
    EXPECT_EQ(results.activeLights.count, 1u);
    EXPECT_EQ(FindActive(results, light), nullptr);
}

TEST_F(LightCullingTest, NoLightsLeaveTheActiveLightsEmptyAndNothingScheduled)
{
    CullResults results;
    // The cull is called directly because the Cull helper would sync the fence first, and the
    // point here is that no job group was attached to it.
    RunCameraCull(LightCullingCamera(), kCullFlagNeedsLighting, 1, results);
    EXPECT_FALSE(results.lightsReadyFence.HasGroup());
    EXPECT_FALSE(results.activeLights.hasMainLight);
    EXPECT_EQ(results.activeLights.count, 0u);
}

namespace
{
// Plain copies of what a cull produced. They outlive the results and can be compared with ==;
// lights are recorded by instance ID and field values, not by address.
struct LightCullingSnapshot
{
    std::vector<std::vector<float>> lights;
    std::vector<uint32_t> offsets;
    std::vector<std::pair<uint32_t, float>> entries;
};

// 1,000 nodes scattered in front of the camera, each a box of its own size on its own layer.
std::vector<RenderNode> MakeLightCullingNodes(uint32_t seed)
{
    // The generator only shifts and xors, so a state of zero would stay zero for good. Seed 3
    // wraps to 3668339994.
    uint32_t state = seed * 2654435761u + 7u;
    const auto unit = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 24 bits fit a float exactly, so the value runs from 0 to 1 with both ends
        // possible.
        return float(state & 0xFFFFFF) / float(0xFFFFFF);
    };
    std::vector<RenderNode> nodes(1000);
    for (RenderNode& node : nodes)
    {
        node = RenderNode{};
        // Depths run from 5 to 95, between the clip planes, while x and y spread over 40 to each
        // side, so near the camera many nodes lie outside the view's sides.
        const Vector3f center((unit() - 0.5f) * 80.0f, (unit() - 0.5f) * 80.0f, -5.0f - unit() * 90.0f);
        const Vector3f extent(0.2f + unit() * 2.0f, 0.2f + unit() * 2.0f, 0.2f + unit() * 2.0f);
        node.transformInfo.worldMatrix.SetTranslate(center);
        node.transformInfo.worldAABB = AABB(center, extent);
        node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), extent);
        node.transformInfo.transformType = 0;
        // Gives layers 0 to 30, and 31 only when the random value is exactly 1, so the layer stays
        // within the 32 that exist.
        node.layer = int32_t(unit() * 31.0f);
        node.rendererData.lightmapIndex = 0xFFFF;
    }
    return nodes;
}
} // namespace

TEST_F(LightCullingTest, FortyLightsAndAThousandNodesCullTheSameWithAndWithoutWorkers)
{
    uint32_t state = 99u;
    const auto unit = [&state] {
        // The state wraps at 32 bits by design. Dropping its low 8 bits leaves 24, so the result
        // is below 1 and the render mode further down can only be 0, 1 or 2.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 40; ++i)
    {
        CulledLightSpec spec;
        // Of the 40 lights, 4 are directional (0, 10, 20, 30), 12 are spots (the other multiples
        // of 3) and 24 are points.
        spec.type = i % 10 == 0 ? kLightDirectional : i % 3 == 0 ? kLightSpot : kLightPoint;
        // Depths run from 20 behind the camera to 120 in front, past the far plane at 100, so
        // lights can fall inside the view, in the fade band or out of reach.
        spec.position = Vector3f((unit() - 0.5f) * 120.0f, (unit() - 0.5f) * 120.0f, 20.0f - unit() * 140.0f);
        spec.range = 3.0f + unit() * 20.0f;
        spec.intensity = 0.5f + unit() * 2.0f;
        spec.renderMode = int32_t(unit() * 3.0f);
        spec.shadows = unit() < 0.3f ? 1 : 0;
        AddCulledLight(spec);
    }
    const std::vector<RenderNode> nodes = MakeLightCullingNodes(3);
    const auto run = [&](int workers) {
        // The worker count lasts for this scope. The results are declared after it and so are
        // destroyed first, while the same workers are still in place.
        ScopedTestJobWorkers scope(workers);
        LightCullingSnapshot snapshot;
        CullResults results;
        Cull(results);
        SharedRenderData& shared = results.GetOrCreateSharedRenderData();
        // The jobs get a bare pointer to the nodes, which must stay alive and unchanged until the
        // fence below is synced. Both runs use the same vector.
        results.SchedulePerObjectCulling(nodes.data(), uint32_t(nodes.size()));
        SyncFence(shared.perObjectResults.lightFence);
        for (size_t i = 0; i < shared.activeLights.count; ++i)
        {
            const ActiveLight& a = shared.activeLights.lights[i];
            snapshot.lights.push_back({float(a.data->m_LightInstanceID), float(a.type), a.fade, float(a.offScreen),
                                       float(a.visible), a.screenRects[0].x, a.screenRects[0].width, a.bounds.m_Extent.y,
                                       float(a.needsShadows), float(a.shadowedLightIndex)});
        }
        // There is one offset per node and one more to close the last range, which is why the size
        // is checked below as nodes plus one.
        snapshot.offsets.assign(shared.perObjectResults.lightOffsets.begin(), shared.perObjectResults.lightOffsets.end());
        for (const PerObjectLightEntry& entry : shared.perObjectResults.lightEntries)
            snapshot.entries.emplace_back(entry.lightIndex, entry.score);
        return snapshot;
    };
    const LightCullingSnapshot serial = run(0);
    const LightCullingSnapshot parallel = run(4);
    // Two empty results would compare equal, so these checks first make sure that there is
    // something to compare: more than 10 lights, and on average more than one light per node.
    ASSERT_GT(serial.lights.size(), 10u);
    ASSERT_EQ(serial.offsets.size(), nodes.size() + 1);
    ASSERT_GT(serial.entries.size(), nodes.size());
    // The comparisons are exact, floats included. Neither the values nor the order of lights and
    // entries may depend on how the work was split among jobs.
    EXPECT_EQ(serial.lights, parallel.lights);
    EXPECT_EQ(serial.offsets, parallel.offsets);
    EXPECT_EQ(serial.entries, parallel.entries);
}

TEST_F(LightCullingTest, TheRealtimeGIRuntimeIsHandedTheGatheredLights)
{
    EnlightenRuntimeManager* gi = GetEnlightenRuntimeManager();
    ASSERT_NE(gi, nullptr);
    CulledLightSpec sun;
    sun.type = kLightDirectional;
    AddCulledLight(sun);
    CulledLightSpec lamp;
    lamp.position = Vector3f(3, 0, -20);
    AddCulledLight(lamp);
    CullResults results;
    // The cull itself hands its lights to the runtime; nothing in the test does so directly. Both
    // lights must arrive, the directional and the point one.
    Cull(results);
    EXPECT_EQ(gi->GetLights().GetExplicitCount(), 2u);
    // The manager isn't owned by this test, so its light list is emptied to keep these lights from
    // staying there afterwards.
    gi->SetLights(nullptr, 0);
}

namespace
{
// A light-culling listener offering lights of its own: one spot light, two point lights (one
// far outside the view), as particle systems offer theirs.
struct OfferedLights
{
    OfferedLights()
    {
        const Vector3f places[3] = {Vector3f(0, 1, -15), Vector3f(2, 0, -12), Vector3f(0, 0, 400)};
        const int32_t types[3] = {kLightSpot, kLightPoint, kLightPoint};
        for (int i = 0; i < 3; ++i)
        {
            // New light data starts with one reference, which belongs to this object until its
            // destructor releases it.
            SharedLightData* light = TEVRA_NEW(SharedLightData, kMemDefault)(kMemDefault);
            light->m_Type = types[i];
            light->m_Range = 5.0f;
            Matrix4x4f world, inverse;
            world.SetTranslate(places[i]);
            InvertAffineMatrix(world, inverse);
            light->SetTransform(world, inverse);
            // This comes last, once type, range and transform are in place.
            light->UpdateRenderData();
            lights[i] = light;
        }
        GlobalCallbacks::Get().lightCullingListeners.Register(&Offer, this);
    }
    ~OfferedLights()
    {
        // Unregistering comes first, with the same function and pointer as at registration, so no
        // cull can call Offer on lights that are being released.
        GlobalCallbacks::Get().lightCullingListeners.Unregister(&Offer, this);
        for (SharedLightData* light : lights)
            light->Release();
    }
    // Called with one light type at a time, and offers only lights of that type so that they land
    // in the right group. The counter rises only when AppendListenerLight accepted the light,
    // which keeps it in step with what was added to the array.
    static void Offer(void* self, const LightCullingListenerState& state, dynamic_array<ActiveLight>& out,
                      uint64_t& counter, int32_t type)
    {
        for (SharedLightData* light : static_cast<OfferedLights*>(self)->lights)
            if (light->m_Type == type && AppendListenerLight(state, *light, out))
                ++counter;
    }
    SharedLightData* lights[3] = {};
};
} // namespace

TEST_F(LightCullingTest, ListenersLightsJoinTheOnScreenGroupsOfTheirTypes)
{
    // Without a scene light the listener is the only source, so the cull must ask it even when the
    // scene has no lights of its own.
    for (bool withSceneLight : {false, true})
    {
        // Declared outside the results' scope, so the offered lights can still be examined after
        // the results have dropped their references.
        OfferedLights offered;
        Light* scene = nullptr;
        if (withSceneLight)
        {
            CulledLightSpec point;
            point.position = Vector3f(-2, 0, -20);
            scene = &AddCulledLight(point);
        }
        {
            CullResults results;
            Cull(results);
            const ActiveLights& active = results.activeLights;
            // The scene's point light, if there is one, plus the offered point light at z -12. The
            // other offered one is 400 behind the camera with a range of 5, far past two radii,
            // and is turned down.
            const size_t points = withSceneLight ? 2 : 1;
            ASSERT_EQ(active.count, 1 + points) << withSceneLight;
            EXPECT_EQ(active.counts[kActiveSpot], 1u);
            EXPECT_EQ(active.counts[kActivePoint], points);
            EXPECT_EQ(active.lights[0].data, offered.lights[0]);
            // The gathered lights of a type come first, the listener's after them.
            if (withSceneLight)
            {
                EXPECT_EQ(active.lights[1].data, scene->GetSharedLightData());
            }
            // The spot takes position 0, so the last point light sits at index points: 1 without
            // the scene light, 2 with it.
            EXPECT_EQ(active.lights[points].data, offered.lights[1]);
            EXPECT_TRUE(active.lights[points].visible);
            EXPECT_EQ(results.lightIndexList.size(), active.count);
            // Each record the results keep holds a reference; the light out of view got none.
            EXPECT_EQ(offered.lights[1]->GetRefCount(), 2);
            EXPECT_EQ(offered.lights[2]->GetRefCount(), 1);
        }
        // With the results gone, only this test's own reference to each light is left.
        EXPECT_EQ(offered.lights[0]->GetRefCount(), 1);
        EXPECT_EQ(offered.lights[1]->GetRefCount(), 1);
        if (scene != nullptr)
            DestroyObjectHighLevel(scene->GetGameObjectPtr());
    }
}
