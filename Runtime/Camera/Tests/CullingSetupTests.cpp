// The culling set-up from a camera's values: planes with the near and far planes rebuilt from the
// view direction, layer distances in each mode, the scene mask fallbacks, the fixed node list
// count, and the camera culling data (oblique projections, shadow options, axes).
#include <gtest/gtest.h>
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingSetup.h"
#include "Runtime/Camera/RendererVisibilityListeners.h"

namespace
{
// A perspective camera at `position` looking down -z with identity rotation.
CameraCullingInputs SetupCamera(const Vector3f& position = Vector3f(0, 0, 0))
{
    CameraCullingInputs camera;
    camera.position = position;
    camera.cameraToWorld.SetTranslate(position);
    // With identity rotation the inverse transform is just the opposite translation.
    camera.worldToCamera.SetTranslate(-position);
    camera.nearClip = camera.projectionNear = 0.5f;
    camera.farClip = camera.projectionFar = 100.0f;
    camera.fieldOfView = 60.0f;
    camera.aspect = 1.5f;
    camera.projection.SetPerspective(camera.fieldOfView, camera.aspect, camera.nearClip, camera.farClip);
    // This and the culling matrix are computed values, so a test that changes the projection
    // afterwards has to compute both again.
    camera.worldToClip = camera.projection * camera.worldToCamera;
    camera.cullingMatrix = camera.worldToClip;
    // The fractional height shows the rounding rule: 480.7 must become 480 pixels, not 481.
    camera.screenViewport = Rectf(0, 0, 640, 480.7f);
    return camera;
}
} // namespace

TEST(CullingSetup, PlanesFromTheCameraWithNearAndFarFromTheViewDirection)
{
    const CameraCullingInputs camera = SetupCamera(Vector3f(1, 2, 3));
    SceneCullingParameters parameters;
    FillSceneCullingParametersFromCamera(camera, parameters);
    ASSERT_EQ(parameters.cullingPlaneCount, 6);
    EXPECT_EQ(parameters.lodParameters.cameraPixelHeight, 480);
    EXPECT_EQ(parameters.cullingPosition, Vector3f(1, 2, 3));
    struct Probe
    {
        Vector3f point;
        bool inside;
    };
    // Offsets are measured from the camera at z = 3 with clips 0.5 and 100, so depths 0.6 and 99
    // are inside while 0.4 and 101 are not. At depth 10 the half height is 10 * tan(30°), about
    // 5.8, and the half width about 8.7. A point 3 up is therefore inside and one 30 to the side
    // is outside.
    const Probe probes[] = {{Vector3f(1, 2, 3 - 0.6f), true},   {Vector3f(1, 2, 3 - 0.4f), false},
                            {Vector3f(1, 2, 3 - 99.0f), true},  {Vector3f(1, 2, 3 - 101.0f), false},
                            {Vector3f(1 + 30, 2, 3 - 10), false}, {Vector3f(1, 2 + 3, 3 - 10), true}};
    for (const Probe& probe : probes)
    {
        bool inside = true;
        // The plane normals point inwards, so a point is inside only if no plane gives it a
        // negative distance.
        for (int i = 0; i < 6; ++i)
            inside &= parameters.cullingPlanes[i].GetDistanceToPoint(probe.point) >= 0.0f;
        EXPECT_EQ(inside, probe.inside) << probe.point.x << " " << probe.point.y << " " << probe.point.z;
    }
}

TEST(CullingSetup, LayerDistancesPlanarAtTheFarClipOrSphericalWithoutLimit)
{
    CameraCullingInputs camera = SetupCamera(Vector3f(0, 0, 10));
    SceneCullingParameters parameters;
    FillSceneCullingParametersFromCamera(camera, parameters);
    EXPECT_EQ(parameters.layerCullMode, kLayerCullPlanar);
    // Base distance: view (0, 0, -1) . position = -10; every layer at base + far clip.
    for (float distance : parameters.layerCullDistances)
        EXPECT_FLOAT_EQ(distance, -10.0f + 100.0f);
    // The far plane with a layer's value as distance lies at the far clip.
    const Plane far(parameters.cullingPlanes[5].normal, parameters.layerCullDistances[0]);
    EXPECT_NEAR(far.GetDistanceToPoint(Vector3f(0, 0, 10 - 100.0f)), 0.0f, 1e-4f);

    // A layer with its own distance uses it in place of the far clip: -10 + 25 = 15.
    camera.layerCullDistances[3] = 25.0f;
    FillSceneCullingParametersFromCamera(camera, parameters);
    EXPECT_FLOAT_EQ(parameters.layerCullDistances[3], 15.0f);

    // Zero means the layer has no distance of its own. Spherical mode keeps that zero instead of
    // using the far clip, and since `parameters` is reused, the earlier 90 and 15 must be
    // overwritten.
    camera.layerCullDistances[3] = 0.0f;
    camera.layerCullSpherical = true;
    FillSceneCullingParametersFromCamera(camera, parameters);
    EXPECT_EQ(parameters.layerCullMode, kLayerCullSpherical);
    for (float distance : parameters.layerCullDistances)
        EXPECT_EQ(distance, 0.0f);
}

TEST(CullingSetup, SceneCullingMaskFallsBackToTheSceneThenTheTopBit)
{
    struct Case
    {
        uint64_t overrideMask;
        bool inScene;
        uint64_t sceneMask;
        uint64_t expected;
    };
    // An override mask of 0 counts as none. Without it the scene's mask applies, but only when the
    // camera is in a scene: the first case ignores 0x5 and gets bit 63 alone. A non-zero override
    // wins in both situations.
    const Case cases[] = {{0, false, 0x5, 0x8000000000000000ull}, {0, true, 0x5, 0x5}, {0x30, true, 0x5, 0x30},
                          {0x30, false, 0, 0x30}};
    for (const Case& c : cases)
    {
        CameraCullingInputs camera = SetupCamera();
        camera.overrideSceneCullingMask = c.overrideMask;
        camera.inScene = c.inScene;
        camera.sceneCullingMask = c.sceneMask;
        SceneCullingParameters parameters;
        FillSceneCullingParametersFromCamera(camera, parameters);
        EXPECT_EQ(parameters.sceneCullingMask, c.expected);
    }
}

TEST(CullingSetup, ACameraCullHasSixNodeListsAndIsMarkedDone)
{
    CullResults results;
    // The third argument, 1, comes back as the rendering path checked below.
    RunCameraCull(SetupCamera(), kCullFlagNeedsLighting | kCullFlagNeedsReflectionProbes, 1, results);
    EXPECT_EQ(results.sceneCullingParameters.nodeListCount, 6);
    EXPECT_EQ(results.visibilityOutput.listCount, 6);
    EXPECT_EQ(results.sceneCullingParameters.cullLights, 1);
    EXPECT_EQ(results.sceneCullingParameters.stereo, 0);
    EXPECT_EQ(results.sceneCullingParameters.renderingPath, 1);
    EXPECT_EQ(results.cullingDone, 1);
    // The list count is fixed at six even if some have nothing to cull, so the unused ones must
    // still have a valid size of zero.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(results.visibilityOutput.lists[i].size, 0u);
}

TEST(CameraCullingData, PlainProjectionCullsAsItRenders)
{
    const CameraCullingInputs camera = SetupCamera();
    CameraCullingData data;
    ASSERT_TRUE(FillCameraCullingData(camera, false, data));
    EXPECT_EQ(data.projectionIsOblique, 0);
    EXPECT_TRUE(CompareApproximately(data.cullingWorldToClip, camera.worldToClip, 1e-6f));
    EXPECT_EQ(data.occlusionThreshold, -1.0f);
    EXPECT_EQ(data.maxOcclusionCullingJobs, 6);
    EXPECT_EQ(data.cullingOptions & (kCullFlagNeedsLighting | kCullFlagNeedsReflectionProbes),
              kCullFlagNeedsLighting | kCullFlagNeedsReflectionProbes);

    CameraCullingInputs invalid = camera;
    invalid.validToRender = false;
    // A marker value: a refused fill must return false and leave the caller's data as it was.
    data.cameraInstanceID = 77;
    EXPECT_FALSE(FillCameraCullingData(invalid, false, data));
    EXPECT_EQ(data.cameraInstanceID, 77);
}

TEST(CameraCullingData, ObliqueProjectionIsMarkedAndCulledThroughTheRebuiltMatrix)
{
    CameraCullingInputs camera = SetupCamera();
    // An oblique near plane (row 2 gets x and y terms) and a strongly sheared frustum.
    camera.projection.Get(2, 0) = 0.9f;
    // With these terms clip-space z depends on x and y as well, which a plain perspective matrix
    // never has.
    camera.projection.Get(2, 1) = 0.6f;
    // Both matrices are rebuilt because they still hold products of the old projection.
    camera.worldToClip = camera.projection * camera.worldToCamera;
    camera.cullingMatrix = camera.worldToClip;
    CameraCullingData data;
    ASSERT_TRUE(FillCameraCullingData(camera, false, data));
    EXPECT_EQ(data.projectionIsOblique, 1);
    // The expected matrix comes from field of view, aspect and clip distances alone, so it carries
    // none of the shear.
    Matrix4x4f rebuilt;
    rebuilt.SetPerspective(camera.fieldOfView, camera.aspect, camera.nearClip, camera.farClip);
    EXPECT_TRUE(CompareApproximately(data.cullingWorldToClip, rebuilt * camera.worldToCamera, 1e-5f));
    // Shows that the two matrices really differ. Otherwise the comparison above would also pass
    // with the oblique matrix left in place.
    EXPECT_FALSE(CompareApproximately(data.cullingWorldToClip, camera.worldToClip, 1e-3f));
}

TEST(CameraCullingData, ShadowCasterOptionAndFarShadowPlane)
{
    struct Case
    {
        bool pipelineAsset;
        int qualityShadows;
        float qualityDistance;
        bool optionSet;
        float farShadowPlane;
    };
    // The option is set by a pipeline asset or by non-zero quality shadows. Without an asset the
    // plane lies at the smaller of quality distance and far clip: 40 stays 40, 400 becomes 100.
    // With an asset the quality distance is ignored and the far clip of 100 is used. The first
    // case keeps 40 even with shadows off.
    const Case cases[] = {{false, 0, 40.0f, false, 40.0f}, {false, 2, 40.0f, true, 40.0f},
                          {false, 2, 400.0f, true, 100.0f}, {true, 0, 40.0f, true, 100.0f}};
    for (const Case& c : cases)
    {
        CameraCullingInputs camera = SetupCamera();
        camera.renderPipelineAssetSet = c.pipelineAsset;
        camera.qualityShadows = c.qualityShadows;
        camera.qualityShadowDistance = c.qualityDistance;
        CameraCullingData data;
        ASSERT_TRUE(FillCameraCullingData(camera, false, data));
        EXPECT_EQ((data.cullingOptions & kCullingOptionShadowCasters) != 0, c.optionSet);
        // Looking down -z from the origin: the far shadow plane holds z >= -distance.
        EXPECT_NEAR(data.shadowCullingPlanes[5].GetDistanceToPoint(Vector3f(0, 0, -c.farShadowPlane)), 0.0f, 1e-4f);
        // The far plane of the camera set follows the shadow distance too, so in the first two
        // cases it lies at 40 and not at the far clip.
        EXPECT_EQ(data.cameraCullingPlanes[5].distance, data.shadowCullingPlanes[5].distance);
    }
}

TEST(CameraCullingData, AxesOfALevelAndOfAStraightDownCamera)
{
    CameraCullingInputs camera = SetupCamera();
    CameraCullingData data;
    ASSERT_TRUE(FillCameraCullingData(camera, false, data));
    EXPECT_EQ(data.up, Vector3f(0, 1, 0));
    // This is the camera's local +z axis, opposite to the direction it looks in.
    EXPECT_EQ(data.forward, Vector3f(0, 0, 1));
    EXPECT_EQ(data.right, Vector3f(1, 0, 0));

    // Turned 90 degrees about x: forward is world -y and world up projects onto local z alone.
    camera.rotation = Quaternionf(0.70710678f, 0.0f, 0.0f, 0.70710678f);
    // World up is (0, 0, -1) in this camera's space, so nothing is left of it once z is dropped.
    // Up and right then come out as zero vectors, not unit axes, and code using them has to allow
    // for that.
    ASSERT_TRUE(FillCameraCullingData(camera, false, data));
    EXPECT_NEAR(data.forward.y, -1.0f, 1e-5f);
    EXPECT_EQ(data.up, Vector3f::zero);
    EXPECT_EQ(data.right, Vector3f::zero);
}

TEST(CullingSetup, ListenerViewParametersFromACamera)
{
    CameraCullingInputs camera = SetupCamera(Vector3f(0, 1, 0));
    camera.cameraKind = 2;
    camera.orthographic = true;
    camera.velocity = Vector3f(3, 0, 0);
    // The view matrix is passed separately from the camera, and the zero tolerance below asks for
    // it to arrive unchanged.
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, -1, 0));
    ListenerViewParameters parameters;
    FillListenerViewParameters(parameters, camera, view);
    EXPECT_EQ(parameters.source, 2);
    EXPECT_EQ(parameters.fromLight, 0);
    EXPECT_EQ(parameters.orthographic, 1);
    EXPECT_EQ(parameters.farClip, 100.0f);
    EXPECT_EQ(parameters.velocity, Vector3f(3, 0, 0));
    EXPECT_TRUE(CompareApproximately(parameters.viewMatrix, view, 0.0f));
}
