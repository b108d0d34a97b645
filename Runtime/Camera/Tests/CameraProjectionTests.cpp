// Projections, pixel rectangles and the conversions between screen and world space, and the
// shared matrix tools they are built on.
#include <gtest/gtest.h>
#include <limits>
#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Tests/CameraSceneFixture.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Checks camera matrices and coordinate conversions against values worked out by hand. Some tests
// set a few camera properties and read back a matrix, rectangle or point; others call the free
// matrix helpers with no camera at all. Pixel expectations rest on a 640 by 480 target. The two
// tests that read built-in shader values create a null graphics device first and destroy it last,
// because those values live in the device.
typedef CameraSceneTest CameraProjectionTest;

// Compares each component with a non-fatal check, so one bad point reports all its wrong
// components at once. A tolerance of 0 demands exact equality.
void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

TEST_F(CameraProjectionTest, PerspectiveMatrixOfTheSettings)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.SetFov(60.0f);
    camera.SetAspect(2.0f);
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    const Matrix4x4f& m = camera.GetProjectionMatrix();
    // The vertical scale is cot(60 / 2 degrees) = 1.7320508; the horizontal one is that divided by
    // the aspect: 1.7320508 / 2 = 0.8660254.
    EXPECT_NEAR(0.8660254f, m.Get(0, 0), 1e-6f);
    EXPECT_NEAR(1.7320508f, m.Get(1, 1), 1e-6f);
    // Depth maps to a clip range of -1 to 1: -(1000 + 0.3) / (1000 - 0.3) = -1.0006002, and in the
    // last column -2 * 1000 * 0.3 / 999.7 = -0.6001801.
    EXPECT_NEAR(-1.0006002f, m.Get(2, 2), 1e-6f);
    EXPECT_NEAR(-0.6001801f, m.Get(2, 3), 1e-6f);
    // Clip w becomes -z, the distance in front of a camera that looks down -z. These two entries
    // are constants of a perspective matrix, hence the exact comparison.
    EXPECT_EQ(-1.0f, m.Get(3, 2));
    EXPECT_EQ(0.0f, m.Get(3, 3));
    // A changed setting is picked up.
    camera.SetFar(10.0f);
    EXPECT_NEAR(-(10.0f + 0.3f) / (10.0f - 0.3f), camera.GetProjectionMatrix().Get(2, 2), 1e-6f);
}

TEST_F(CameraProjectionTest, OrthographicMatrixOfTheSize)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(4.0f);
    camera.SetAspect(1.5f);
    // An orthographic camera may have its near plane behind it, so a negative near distance has to
    // reach the matrix unchanged.
    camera.SetNear(-2.0f);
    camera.SetFar(8.0f);
    const Matrix4x4f& m = camera.GetProjectionMatrix();
    // The size is half the view's height: 4 gives a height of 8 and, at aspect 1.5, a width of 12.
    EXPECT_FLOAT_EQ(2.0f / 12.0f, m.Get(0, 0));
    EXPECT_FLOAT_EQ(2.0f / 8.0f, m.Get(1, 1));
    EXPECT_FLOAT_EQ(-2.0f / 10.0f, m.Get(2, 2));
    // The offset is -(far + near) / (far - near) = -(8 - 2) / (8 + 2) = -0.6.
    EXPECT_FLOAT_EQ(-6.0f / 10.0f, m.Get(2, 3));
    EXPECT_EQ(1.0f, m.Get(3, 3));
}

TEST_F(CameraProjectionTest, PhysicalCameraFieldOfViewFollowsTheGateFit)
{
    Camera& camera = MakeCamera("Lens", 0.0f, false);
    camera.SetProjectionMatrixMode(Camera::kProjectionMatrixModePhysicalPropertiesBased);
    camera.SetSensorSize(Vector2f(36.0f, 24.0f));
    camera.SetFocalLength(50.0f);
    camera.SetAspect(1.5f * 1.0001f);
    camera.SetAspect(1.5f);
    // The sensor's own aspect, 36 / 24, equals the camera's 1.5, so fitting by width uses exactly
    // the sensor's height. That is why the effective field of view here and GetFov below come to
    // the same angle.
    camera.SetGateFitMode(2);
    // Horizontal fit: 2 atan(36 / 1.5 / 2 / 50) = 2 atan(0.24).
    const float expected = 2.0f * std::atan(0.24f) * 57.29578f;
    // Guards the test's own formula with a rounded literal before the camera is measured against
    // it.
    EXPECT_NEAR(26.99f, expected, 0.005f);
    EXPECT_NEAR(expected, camera.GetEffectiveFieldOfView(), 1e-3f);
    const float f = 1.0f / std::tan(expected * 0.5f / 57.29578f);
    // The vertical scale is the cotangent of half the angle, here 1 / 0.24 = 4.1667.
    EXPECT_NEAR(f, camera.GetProjectionMatrix().Get(1, 1), 1e-4f);
    // The field of view from the focal length, on the sensor's height.
    EXPECT_NEAR(2.0f * std::atan(12.0f / 50.0f) * 57.29578f, camera.GetFov(), 1e-3f);
    // The lens shift is an off-centre projection.
    camera.SetLensShift(Vector2f(0.1f, 0.0f));
    // The shift is a fraction of the sensor, while clip space is 2 wide, so 0.1 becomes 0.2.
    EXPECT_NEAR(0.2f, camera.GetProjectionMatrix().Get(0, 2), 1e-6f);
}

TEST_F(CameraProjectionTest, RoundRectToPixelsRoundsThePositionAndTheFarEdge)
{
    struct Case
    {
        Rectf rect;
        RectInt expected;
    };
    // The size is the rounded far edge minus the rounded position, not the rounded size. In the
    // first case x goes from -0.6 to -1 and the far edge from 1.4 to 1, giving width 2. In the
    // second, 0.5 goes up to 1 and 10.5 to 11, giving 10. A NaN position makes the far edge NaN as
    // well, so both become 0 and the width is 0. In the last case the width would overflow an int
    // and is held at the maximum.
    const Case cases[] = {
        {Rectf(-0.6f, 0.4f, 2.0f, 1.0f), {-1, 0, 2, 1}},
        {Rectf(0.5f, 1.49f, 10.0f, 10.0f), {1, 1, 10, 10}},
        {Rectf(-3.0f, -3.0f, 1.0f, 1.0f), {-3, -3, 3, 3}},
        {Rectf(10.2f, 20.7f, 0.0f, 0.0f), {10, 21, 0, 0}},
        // Damaged rectangles: NaN is taken as 0, positions past the int range are held at its ends.
        {Rectf(std::numeric_limits<float>::quiet_NaN(), 0.0f, 4.0f, 4.0f), {0, 0, 0, 4}},
        {Rectf(-3e9f, 3e9f, 1e10f, 1.0f), {-2147483647 - 1, 2147483647, 2147483647, 0}},
    };
    for (const Case& c : cases)
    {
        const RectInt r = RoundRectToPixels(c.rect);
        EXPECT_EQ(c.expected.x, r.x) << c.rect.x;
        EXPECT_EQ(c.expected.y, r.y) << c.rect.y;
        EXPECT_EQ(c.expected.width, r.width) << c.rect.x;
        EXPECT_EQ(c.expected.height, r.height) << c.rect.y;
    }
}

TEST_F(CameraProjectionTest, PixelRectanglesClipToTheTarget)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    // The right edge, 0.5 + 1.0, lies past the target and is cut at 1.0. The width is therefore
    // 0.5 * 640 = 320 pixels, not 640.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.25f, 1.0f, 0.5f));
    const Rectf pixels = camera.GetPixelRect();
    EXPECT_EQ(320.0f, pixels.x);
    EXPECT_EQ(120.0f, pixels.y);
    EXPECT_EQ(320.0f, pixels.width);
    EXPECT_EQ(240.0f, pixels.height);
    camera.SetNormalizedViewportRect(Rectf(1.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(0.0f, camera.GetPixelRect().width) << "entirely outside: zero size";
}

TEST_F(CameraProjectionTest, ScreenAndWorldConversions)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    Transform* transform = camera.GetGameObject().QueryComponent<Transform>();
    transform->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Stays open over all the perspective conversions, including the degenerate ones, to show that
    // none of them prints a message.
    LogCapture capture;
    // The camera's own position lies on its plane: w = 0.
    ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), camera.WorldToScreenPoint(Vector3f(1.0f, 2.0f, 3.0f)), 0.0f,
                     "own position");
    // Distance 0 on a perspective camera is the camera's position.
    ExpectVectorNear(Vector3f(1.0f, 2.0f, 3.0f), camera.ScreenToWorldPoint(Vector3f(100.0f, 50.0f, 0.0f)), 1e-4f,
                     "distance 0");
    // The screen centre at distance 10 lies 10 in front; back to the same pixel.
    const Vector3f ahead = camera.ScreenToWorldPoint(Vector3f(320.0f, 240.0f, 10.0f));
    // The camera sits at z = 3 and looks along world +z, so distance 10 ends at z = 13.
    ExpectVectorNear(Vector3f(1.0f, 2.0f, 13.0f), ahead, 1e-3f, "centre");
    const Vector3f corner = camera.ScreenToWorldPoint(Vector3f(10.0f, 400.0f, 25.0f));
    const Vector3f back = camera.WorldToScreenPoint(corner);
    ExpectVectorNear(Vector3f(10.0f, 400.0f, 25.0f), back, 2e-3f, "round trip");
    // Perspective points lie at exactly the distance along the pixel's ray.
    Vector3f origin, direction;
    camera.ScreenPointToRay(Vector2f(10.0f, 400.0f), origin, direction);
    // The ray parameter is solved from x alone, and then y and z have to agree with it. Pixel 10
    // is left of the centre at 320, so direction.x is not zero; the direction need not have unit
    // length.
    const Vector3f along = corner - origin;
    const float t = along.x / direction.x;
    ExpectVectorNear(origin + direction * t, corner, 2e-3f, "on the ray");
    EXPECT_TRUE(capture.Prints().empty());

    // Orthographic: the point lies on the pixel's view ray at the depth.
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    // Pixel row 480 is the top edge, which lies the orthographic size above the camera: y = 2 + 5
    // = 7. The depth gives z = 3 + 7 = 10, and the centre column keeps x = 1.
    const Vector3f flat = camera.ScreenToWorldPoint(Vector3f(320.0f, 480.0f, 7.0f));
    ExpectVectorNear(Vector3f(1.0f, 7.0f, 10.0f), flat, 1e-3f, "orthographic");
    ExpectVectorNear(Vector3f(320.0f, 480.0f, 7.0f), camera.WorldToScreenPoint(flat), 1e-3f, "orthographic back");
}

TEST_F(CameraProjectionTest, ViewportPointsAndFrustumCorners)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.SetAspect(1.0f);
    camera.SetFov(90.0f);
    // Divides by the target's size, 320 / 640 and 120 / 480, and passes the depth through.
    ExpectVectorNear(Vector3f(0.5f, 0.25f, 3.0f), camera.ScreenToViewportPoint(Vector3f(320.0f, 120.0f, 3.0f)), 1e-6f,
                     "screen to viewport");
    Vector3f corners[4];
    // The corners come back relative to the camera with z positive ahead, unlike the matrices,
    // where ahead is -z. The half extent is tan(45 degrees) * 2 = 2. The order runs from the
    // bottom left through the top left to the bottom right, and callers that index the array
    // depend on it.
    camera.CalculateFrustumCorners(Rectf(0.0f, 0.0f, 1.0f, 1.0f), 2.0f, Camera::kMonoOrStereoscopicEyeMono, corners);
    // A 90 degree square view reaches as far sideways as ahead.
    ExpectVectorNear(Vector3f(-2.0f, -2.0f, 2.0f), corners[0], 1e-3f, "bottom left");
    ExpectVectorNear(Vector3f(-2.0f, 2.0f, 2.0f), corners[1], 1e-3f, "top left");
    ExpectVectorNear(Vector3f(2.0f, 2.0f, 2.0f), corners[2], 1e-3f, "top right");
    ExpectVectorNear(Vector3f(2.0f, -2.0f, 2.0f), corners[3], 1e-3f, "bottom right");
}

TEST_F(CameraProjectionTest, ProjectionPlanesFromAnExplicitMatrix)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    Matrix4x4f projection;
    projection.SetPerspective(50.0f, 1.0f, 2.0f, 40.0f);
    camera.SetProjectionMatrix(projection);
    // The distances are recovered from the matrix, whose depth row holds -42 / 38 and -160 / 38.
    // Near is 4.2105 / 2.10526 = 2 and far is 4.2105 / 0.10526 = 40. The small divisor magnifies
    // rounding, so far gets the wider tolerance.
    EXPECT_NEAR(2.0f, camera.GetProjectionNear(), 1e-3f);
    EXPECT_NEAR(40.0f, camera.GetProjectionFar(), 0.05f);
}

TEST_F(CameraProjectionTest, ProjectAndUnprojectHelpersRefuseDegenerateInput)
{
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetIdentity();
    Matrix4x4f worldToClip;
    worldToClip.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    const RectInt viewport{0, 0, 100, 100};
    // Starts at a value no check expects, so the zero seen below must have been written by the
    // refused call.
    Vector3f out(9.0f, 9.0f, 9.0f);
    // At z = 0 the clip w is 0 and the perspective divide has no result.
    EXPECT_FALSE(ProjectPointToScreen(Vector3f(5.0f, 5.0f, 0.0f), cameraToWorld, worldToClip, viewport, out));
    ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), out, 0.0f, "on the camera plane");
    Matrix4x4f zero;
    for (int i = 0; i < 16; ++i)
        zero[i] = 0.0f;
    // An all-zero matrix has no inverse to take the point back through.
    EXPECT_FALSE(UnprojectScreenPoint(Vector3f(50.0f, 50.0f, 3.0f), cameraToWorld, zero, viewport, out));
    // An empty viewport has no width or height to scale the pixel by.
    EXPECT_FALSE(UnprojectScreenPoint(Vector3f(50.0f, 50.0f, 3.0f), cameraToWorld, worldToClip, RectInt{}, out));
}

TEST_F(CameraProjectionTest, FrustumPlanesFaceInwards)
{
    Matrix4x4f clip;
    clip.SetOrtho(-1.0f, 1.0f, -2.0f, 2.0f, 1.0f, 9.0f);
    Plane planes[kPlaneFrustumCount];
    ExtractProjectionPlanes(clip, planes);
    // Camera space looks down -z: depth 5 is z = -5.
    const Vector3f inside(0.0f, 0.0f, -5.0f);
    // The chosen point is 1 from the sides, 2 from top and bottom and 4 from near and far, so a
    // plane with a flipped normal shows up as a negative distance.
    for (const Plane& plane : planes)
    {
        EXPECT_GT(plane.GetDistanceToPoint(inside), 0.0f);
        // Unit normals make the plane equation return true distances, which the checks below rely
        // on.
        EXPECT_NEAR(1.0f, Magnitude(plane.normal), 1e-6f);
    }
    EXPECT_NEAR(0.0f, planes[kPlaneFrustumLeft].GetDistanceToPoint(Vector3f(-1.0f, 0.0f, -5.0f)), 1e-6f);
    EXPECT_NEAR(0.0f, planes[kPlaneFrustumTop].GetDistanceToPoint(Vector3f(0.0f, 2.0f, -5.0f)), 1e-6f);
    EXPECT_NEAR(0.0f, planes[kPlaneFrustumFar].GetDistanceToPoint(Vector3f(0.0f, 0.0f, -9.0f)), 1e-5f);
    // The camera's own position is in front of the near plane at depth 1, hence outside.
    EXPECT_LT(planes[kPlaneFrustumNear].GetDistanceToPoint(Vector3f(0.0f, 0.0f, 0.0f)), 0.0f);
}

TEST_F(CameraProjectionTest, AMatrixScopeRestoresTheMatricesAndRefreshesTheClipPlanes)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 10.0f);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    int32_t first = 0;
    ASSERT_TRUE(FindBuiltinVectorParam("tevra_CameraWorldClipPlanes0", &first));
    // Points straight into the device's value storage, so later writes by the device show through
    // it. It must not be used once the device is destroyed.
    float* left = device.GetBuiltinParamValues().vectors[first];
    // Clearing the plane proves that the values checked at the end were written afterwards.
    left[0] = left[1] = left[2] = left[3] = 0.0f;
    {
        DeviceMatrixScope scope(device);
        LoadPixelMatrix(Rectf(0.0f, 0.0f, 320.0f, 240.0f), device, true);
        // 320 pixels span the clip width of 2, which shows that the scope really had a changed
        // matrix to undo.
        EXPECT_FLOAT_EQ(2.0f / 320.0f, device.GetProjectionMatrix().Get(0, 0));
    }
    EXPECT_FLOAT_EQ(1.0f, device.GetProjectionMatrix().Get(0, 0));
    // The left plane of the restored projection: x >= -1.
    EXPECT_FLOAT_EQ(1.0f, left[0]);
    // The plane is stored as normal and offset: 1 * x + 1 >= 0 is x >= -1.
    EXPECT_FLOAT_EQ(1.0f, left[3]);
    DestroyGfxDevice();
}
// The camera's built-in shader values for a render: planes, screen size and depth-buffer
// parameters, in both depth directions.
TEST_F(CameraProjectionTest, ShaderGlobalsCarryThePlanesAndTheDepthDirection)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    // Taken after the clip distances are set and used for both calls, so the depth direction is
    // the one thing that differs between them.
    Camera::MatricesSnapshot snapshot;
    camera.GetMatricesSnapshot(snapshot);
    BuiltinShaderValues& values = GetGfxDevice().GetBuiltinParamValues();
    // Returns a pointer into the live values. It is called anew for each check, so the checks
    // after the second set-up read the rewritten numbers.
    auto vector = [&](const char* name)
    {
        int32_t index = 0;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return values.vectors[index];
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are shared by the whole process. The flag is saved here and put back at the
    // end, and the checks in between do not return early.
    const bool reversed = caps.reversedDepth;
    caps.reversedDepth = false;
    camera.SetupShaderGlobals(snapshot);
    EXPECT_FLOAT_EQ(0.5f, vector("_ProjectionParams")[1]);
    EXPECT_FLOAT_EQ(100.0f, vector("_ProjectionParams")[2]);
    // The last component is the reciprocal of the far distance, 1 / 100.
    EXPECT_FLOAT_EQ(0.01f, vector("_ProjectionParams")[3]);
    EXPECT_FLOAT_EQ(640.0f, vector("_ScreenParams")[0]);
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 480.0f, vector("_ScreenParams")[3]);
    // With far / near = 100 / 0.5 = 200, the ordinary direction stores 1 - 200 and 200, and the
    // reversed one below stores 200 - 1 and 1.
    EXPECT_FLOAT_EQ(1.0f - 200.0f, vector("_ZBufferParams")[0]);
    EXPECT_FLOAT_EQ(200.0f, vector("_ZBufferParams")[1]);
    caps.reversedDepth = true;
    camera.SetupShaderGlobals(snapshot);
    EXPECT_FLOAT_EQ(1.0f, vector("_ZBufferParams")[1]);
    EXPECT_FLOAT_EQ(200.0f - 1.0f, vector("_ZBufferParams")[0]);
    caps.reversedDepth = reversed;
    DestroyGfxDevice();
}
} // namespace
