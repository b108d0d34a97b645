// The shadow cameras of a directional light's cascades: what each covers, where its tile lies, and
// that a stable fit moves its map by whole texels only.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Camera/Shadows/ShadowCascadeFit.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// A perspective camera (60 degrees, square, 0.3 to 100) at the position, turned about y, looking
// along its local +z.
Matrix4x4f CascadeFitTestWorldToClip(const Vector3f& position, float yaw)
{
    Matrix4x4f view;
    view.SetTRInverse(position, EulerToQuaternion(Vector3f(0, yaw, 0)));
    for (int c = 0; c < 4; ++c)
        view.Get(2, c) = -view.Get(2, c);
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    return projection * view;
}

ShadowCascadeFitInput CascadeFitTestInput(const Vector3f& cameraPosition, float yaw, int cascades, int mode)
{
    ShadowCascadeFitInput input;
    EXPECT_TRUE(CascadeFitTestWorldToClip(cameraPosition, yaw).Invert_Full(input.clipToWorld));
    input.nearClip = 0.3f;
    input.farClip = 100.0f;
    input.shadowDistance = 20.0f;
    // The light travels down and forward.
    input.lightToWorld.SetTR(Vector3f(0, 10, 0), EulerToQuaternion(Vector3f(1.0f, 0.3f, 0)));
    input.casterBounds = MinMaxAABB{Vector3f(-30, -1, -30), Vector3f(30, 3, 30)};
    input.cascadeCount = cascades;
    if (cascades == 2)
    {
        const float fractions[5] = {0, 0.25f, 1, 1.01f, 1.0201f};
        for (int i = 0; i < 5; ++i)
            input.splitFractions[i] = fractions[i];
    }
    input.columns = cascades == 2 ? 2 : 1;
    input.tileWidth = 512;
    input.tileHeight = 512;
    input.projectionMode = mode;
    return input;
}

Vector3f CascadeFitTestProject(const Matrix4x4f& m, const Vector3f& p)
{
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m.Get(i, 0) * p.x + m.Get(i, 1) * p.y + m.Get(i, 2) * p.z + m.Get(i, 3);
    return Vector3f(r[0] / r[3], r[1] / r[3], r[2] / r[3]);
}
} // namespace

// Points of the view inside each cascade's depth range land in that cascade's tile, in front of
// its far plane; with two cascades the second tile is the right half of the map.
TEST(ShadowCascadeFit, PointsOfEachSliceLandInTheirTile)
{
    for (int mode : {0, 1})
    {
        for (int cascades : {1, 2})
        {
            const Vector3f camera(1, 2, -3);
            const ShadowCascadeFitInput input = CascadeFitTestInput(camera, 0.4f, cascades, mode);
            ShadowCascade out[4];
            float splits[5];
            Vector4f spheres[4];
            ASSERT_EQ(cascades, FitDirectionalShadowCascades(input, out, splits, spheres)) << mode;
            const Vector3f forward = RotateVectorByQuaternion(EulerToQuaternion(Vector3f(0, 0.4f, 0)), Vector3f(0, 0, 1));
            for (int k = 0; k < cascades; ++k)
            {
                const float fraction = 0.5f * (input.splitFractions[k] + input.splitFractions[k + 1]);
                const float depth = input.nearClip + (input.shadowDistance - input.nearClip) * fraction;
                const Vector3f onAxis = camera + forward * depth;
                const Vector3f t = CascadeFitTestProject(out[k].worldToShadow, onAxis);
                const float left = cascades == 2 ? 0.5f * float(k) : 0.0f;
                const float right = cascades == 2 ? left + 0.5f : 1.0f;
                EXPECT_GT(t.x, left) << "mode " << mode << " cascade " << k;
                EXPECT_LT(t.x, right) << "mode " << mode << " cascade " << k;
                EXPECT_GT(t.y, 0.0f);
                EXPECT_LT(t.y, 1.0f);
                EXPECT_GT(t.z, 0.0f);
                EXPECT_LT(t.z, 1.0f);
                EXPECT_FLOAT_EQ(out[k].tile.x, 512.0f * float(k));
            }
            if (mode == 1)
                EXPECT_GT(spheres[0].w, 0.0f) << "a stable fit keeps its split spheres";
            else
                EXPECT_EQ(spheres[0].w, 0.0f);
        }
    }
}

// A stable fit keeps its texel size while the camera turns, and a camera moved by a fraction of
// a texel moves a fixed world point in the map by whole texels only: the map does not shimmer.
TEST(ShadowCascadeFit, AStableFitMovesByWholeTexels)
{
    ShadowCascade first[4];
    ShadowCascade turned[4];
    ShadowCascade moved[4];
    float splits[5];
    Vector4f spheres[4];
    ASSERT_EQ(1, FitDirectionalShadowCascades(CascadeFitTestInput(Vector3f(0, 2, 0), 0.0f, 1, 1), first, splits, spheres));
    ASSERT_EQ(1, FitDirectionalShadowCascades(CascadeFitTestInput(Vector3f(0, 2, 0), 0.9f, 1, 1), turned, splits, spheres));
    ASSERT_EQ(1, FitDirectionalShadowCascades(CascadeFitTestInput(Vector3f(0.0123f, 2, 0.0456f), 0.0f, 1, 1), moved,
                                              splits, spheres));
    EXPECT_NEAR(first[0].texelSizeX, turned[0].texelSizeX, 1e-4f * first[0].texelSizeX);
    const Vector3f point(0.7f, 0.0f, 6.0f);
    const Vector3f a = CascadeFitTestProject(first[0].worldToShadow, point);
    const Vector3f b = CascadeFitTestProject(moved[0].worldToShadow, point);
    const float dx = (a.x - b.x) * 512.0f;
    const float dy = (a.y - b.y) * 512.0f;
    EXPECT_NEAR(dx, std::round(dx), 0.02f);
    EXPECT_NEAR(dy, std::round(dy), 0.02f);
}

// A close fit covers only the part of the slice where shadows are received: receivers beside the
// view leave the cascade out, receivers in the view shrink it below the stable fit's size.
TEST(ShadowCascadeFit, ACloseFitFollowsTheReceivers)
{
    ShadowCascadeFitInput input = CascadeFitTestInput(Vector3f(0, 2, 0), 0.0f, 1, 0);
    ShadowCascade out[4];
    float splits[5];
    Vector4f spheres[4];
    input.receiverBounds = MinMaxAABB{Vector3f(-1, -1, 4), Vector3f(1, 1, 6)};
    ASSERT_EQ(1, FitDirectionalShadowCascades(input, out, splits, spheres));
    const float closeTexel = out[0].texelSizeX;
    input.projectionMode = 1;
    ASSERT_EQ(1, FitDirectionalShadowCascades(input, out, splits, spheres));
    EXPECT_LT(closeTexel * 2.0f, out[0].texelSizeX);

    input.projectionMode = 0;
    input.receiverBounds = MinMaxAABB{Vector3f(500, -1, 500), Vector3f(501, 1, 501)};
    EXPECT_EQ(0, FitDirectionalShadowCascades(input, out, splits, spheres));
    EXPECT_FALSE(out[0].valid);
    EXPECT_FLOAT_EQ(out[0].projection.Get(0, 0), 1.0f) << "an invalid cascade keeps the fallback projection";
}

// No caster, or a shadow distance at the near plane, fits nothing.
TEST(ShadowCascadeFit, NothingToFitGivesNoCascade)
{
    ShadowCascade out[4];
    float splits[5];
    Vector4f spheres[4];
    ShadowCascadeFitInput input = CascadeFitTestInput(Vector3f(0, 2, 0), 0.0f, 2, 1);
    input.casterBounds = MinMaxAABB::Empty();
    EXPECT_EQ(0, FitDirectionalShadowCascades(input, out, splits, spheres));
    input = CascadeFitTestInput(Vector3f(0, 2, 0), 0.0f, 2, 1);
    input.shadowDistance = input.nearClip;
    EXPECT_EQ(0, FitDirectionalShadowCascades(input, out, splits, spheres));
    EXPECT_FALSE(out[1].valid);
}

// The slice sphere holds all eight corners and is no larger than it must be for a symmetric slice.
TEST(ShadowCascadeFit, TheSliceSphereHoldsTheSlice)
{
    const Vector3f nearCorners[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    const Vector3f farCorners[4] = {{-5, -5, 5}, {5, -5, 5}, {5, 5, 5}, {-5, 5, 5}};
    const Vector4f sphere = CalculateFrustumSliceSphere(nearCorners, farCorners);
    const Vector3f centre(sphere.x, sphere.y, sphere.z);
    float farthest = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        farthest = std::fmax(farthest, Magnitude(nearCorners[i] - centre));
        farthest = std::fmax(farthest, Magnitude(farCorners[i] - centre));
    }
    EXPECT_NEAR(farthest, sphere.w, 1e-4f);
    EXPECT_NEAR(sphere.x, 0.0f, 1e-5f);
    // The far corners alone decide here: the centre sits at the far plane.
    EXPECT_NEAR(sphere.z, 5.0f, 1e-4f);
    EXPECT_NEAR(sphere.w, std::sqrt(50.0f), 1e-4f);
}

// A stable fit covers the view as deep as its sphere (radius (1 - g) D, centred g D ahead of the
// camera) reaches at the view's corners: a corner ray's point at that depth lies on the sphere.
TEST(ShadowCascadeFit, StableFitCoversTheViewUpToWhereItsCornersLeaveTheSphere)
{
    struct Case
    {
        const char* name;
        bool orthographic;
        float fieldOfView;
        float aspect;
    };
    const Case cases[] = {{"narrow", false, 30.0f, 1.0f}, {"default", false, 60.0f, 4.0f / 3.0f},
                          {"wide", false, 100.0f, 16.0f / 9.0f}, {"orthographic", true, 0.0f, 1.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f projection;
        if (c.orthographic)
            projection.SetOrtho(-3.0f * c.aspect, 3.0f * c.aspect, -3.0f, 3.0f, 0.3f, 100.0f);
        else
            projection.SetPerspective(c.fieldOfView, c.aspect, 0.3f, 100.0f);
        const float g = GetStableFitSphereFactor(c.orthographic, c.fieldOfView);
        const float a = CalculateStableFitDepthScale(projection, g);
        ASSERT_GT(a, 0.0f);
        ASSERT_LE(a, 1.0f);
        // The far corner's direction, at view depth a (shadow distance 1).
        const float halfTan = std::tan(c.fieldOfView * 0.5f * 0.0174533f);
        const float x = c.orthographic ? 3.0f * c.aspect / 100.0f : halfTan * c.aspect;
        const float y = c.orthographic ? 3.0f / 100.0f : halfTan;
        const float dz = a - g;
        EXPECT_NEAR(std::sqrt(a * x * a * x + a * y * a * y + dz * dz), 1.0f - g, 1e-4f);
    }
    // A projection that cannot be inverted leaves the whole shadow distance.
    Matrix4x4f degenerate = Matrix4x4f::identity;
    degenerate.Get(3, 3) = 0.0f;
    EXPECT_EQ(1.0f, CalculateStableFitDepthScale(degenerate, 0.3f));
}
