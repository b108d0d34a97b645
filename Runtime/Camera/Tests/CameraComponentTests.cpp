// The camera component: run-time defaults, loaded values repaired, and setters that never let a
// projection become infinite or NaN.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Tests/CameraSceneFixture.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// The tests give a camera extreme or damaged values and check that what it reports afterwards can
// still be projected. Values arrive either through the setters or through stored bytes. On the
// stored path a source camera is given marker values and written out, the markers are found in the
// bytes and overwritten, and the result is read into a new camera. CheckConsistency then has to
// run before the limits are checked, because the read alone does not promise them. The markers
// must be set before writing and must not turn up earlier in the stream, since the helpers replace
// the first match.
typedef CameraSceneTest CameraComponentTest;

// One bad input may spoil only part of a projection: an aspect of 0, for instance, breaks the
// horizontal scale and leaves the depth terms intact. So all sixteen elements are tested.
bool MatrixIsFinite(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

// Overwrites the first stored float equal to 'marker' with 'value'.
bool ReplaceStoredFloat(std::vector<uint8_t>& bytes, float marker, float value)
{
    // The search moves one byte at a time, so it finds the float at any alignment. Writing the
    // bound as i + 4 <= size also covers short buffers: with 3 bytes the loop does not run,
    // whereas size - 4 would wrap round to a huge unsigned number.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    {
        float stored = 0.0f;
        // Copying the bytes avoids reading a float through a pointer that may be misaligned.
        std::memcpy(&stored, &bytes[i], 4);
        // Exact equality works because the markers used here (0.125, 777.5, 33.25 and 42.5) have
        // exact binary forms. A NaN could not serve as a marker, since it equals nothing, but it
        // is fine as the replacement.
        if (stored == marker)
        {
            std::memcpy(&bytes[i], &value, 4);
            return true;
        }
    }
    // Callers assert on the result, so a case cannot go on with bytes that were left unpatched.
    return false;
}

// Unlike the float search, this one looks only at offsets that are multiples of four. The marker
// therefore has to be aligned relative to the start of the stream, and a chance match across two
// aligned fields is not considered.
bool ReplaceStoredInt(std::vector<uint8_t>& bytes, int32_t marker, int32_t value)
{
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
    {
        int32_t stored = 0;
        std::memcpy(&stored, &bytes[i], 4);
        if (stored == marker)
        {
            std::memcpy(&bytes[i], &value, 4);
            return true;
        }
    }
    return false;
}

TEST_F(CameraComponentTest, ARunTimeCameraHasTheResetDefaults)
{
    Camera& camera = MakeCamera("Fresh", 0.0f, false);
    EXPECT_EQ(static_cast<uint32_t>(Camera::kSkybox), camera.GetClearFlags());
    const ColorRGBAf& background = camera.GetBackgroundColor();
    EXPECT_FLOAT_EQ(49.0f / 255.0f, background.r);
    EXPECT_FLOAT_EQ(77.0f / 255.0f, background.g);
    EXPECT_FLOAT_EQ(121.0f / 255.0f, background.b);
    EXPECT_FLOAT_EQ(0.0f, background.a);
    EXPECT_FLOAT_EQ(0.3f, camera.GetNear());
    EXPECT_FLOAT_EQ(1000.0f, camera.GetFar());
    EXPECT_FLOAT_EQ(60.0f, camera.GetFov());
    EXPECT_FLOAT_EQ(5.0f, camera.GetOrthographicSize());
    const Rectf& viewport = camera.GetNormalizedViewportRect();
    EXPECT_EQ(0.0f, viewport.x);
    EXPECT_EQ(0.0f, viewport.y);
    EXPECT_EQ(1.0f, viewport.width);
    EXPECT_EQ(1.0f, viewport.height);
    EXPECT_EQ(-1, camera.GetRenderingPath());
    // All 32 bits are set, so no layer is masked out.
    EXPECT_EQ(~0u, camera.GetCullingMask());
    EXPECT_FLOAT_EQ(640.0f / 480.0f, camera.GetAspect()) << "the aspect follows the screen";
}

// A camera starts with the graphics settings' transparency sort; every render takes the settings'
// sort while the camera keeps to the default, else the camera's own, with the default mode
// resolved by the projection.
TEST_F(CameraComponentTest, RendersSortTransparencyByTheSettingsUntilTheCameraKeepsItsOwn)
{
    TestManagerSlot<GraphicsSettings> graphics{ManagerContext::kGraphicsSettings};
    GraphicsSettings& settings = graphics.Install();
    // The settings are filled in before the camera is made, because a camera takes its sort mode
    // and axis from them at creation.
    settings.SetTransparencySortMode(kTransparencySortCustomAxis);
    settings.SetTransparencySortAxis(Vector3f(0.0f, 1.0f, 0.0f));
    Camera& camera = MakeCamera("Sorted", 0.0f, false);
    EXPECT_EQ(kTransparencySortCustomAxis, camera.GetTransparencySortMode());
    EXPECT_EQ(1.0f, camera.GetTransparencySortAxis().y);
    EXPECT_TRUE(camera.GetUseDefaultTransparencySort());
    EXPECT_EQ(0, camera.GetOpaqueSortMode());
    struct Case
    {
        const char* what;
        bool useDefault;
        int cameraMode;
        int settingsMode;
        bool orthographic;
        int expectedMode;
        // The settings' axis is (0, 1, 0) and the camera's is (1, 0, 0), so x alone tells whose
        // axis was used: 0 for the settings, 1 for the camera.
        float expectedAxisX;
    } cases[] = {
        {"the default flag takes the settings' axis sort", true, kTransparencySortOrthographic,
         kTransparencySortCustomAxis, false, kTransparencySortCustomAxis, 0.0f},
        {"the camera's own axis sort", false, kTransparencySortCustomAxis, kTransparencySortPerspective, false,
         kTransparencySortCustomAxis, 1.0f},
        {"the camera's default mode on an orthographic camera", false, kTransparencySortDefault,
         kTransparencySortPerspective, true, kTransparencySortOrthographic, 1.0f},
        {"the settings' default mode on a perspective camera", true, kTransparencySortOrthographic,
         kTransparencySortDefault, false, kTransparencySortPerspective, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The camera and the settings are shared by the cases, so every input is set again on each
        // pass and nothing carries over from the case before.
        settings.SetTransparencySortMode(c.settingsMode);
        camera.SetUseDefaultTransparencySort(c.useDefault);
        camera.SetTransparencySortMode(c.cameraMode);
        camera.SetTransparencySortAxis(Vector3f(1.0f, 0.0f, 0.0f));
        camera.SetOrthographic(c.orthographic);
        RenderLoopContext context(kMemTempJobAlloc);
        // In the third case the flag is off, so the camera's own mode counts; that is the default
        // mode, and the orthographic projection turns it into the orthographic sort with axis x 1.
        // In the fourth the settings' default mode meets a perspective camera and becomes the
        // perspective sort, with axis x 0.
        SetupRenderLoopSortParameters(context, camera, false);
        EXPECT_EQ(c.expectedMode, context.transparencySortMode) << c.what;
        EXPECT_EQ(c.expectedAxisX, context.transparencySortAxis.x) << c.what;
    }
    // The last case left the settings on the default mode and the camera on the orthographic one.
    // Reading the default mode after the reset therefore shows that it came from the settings.
    camera.Reset();
    EXPECT_TRUE(camera.GetUseDefaultTransparencySort()) << "reset keeps to the default again";
    EXPECT_EQ(kTransparencySortDefault, camera.GetTransparencySortMode()) << "reset takes the settings' mode";
}

// A camera stored with given values and read back, repaired as the loader repairs it.
TEST_F(CameraComponentTest, LoadedValuesAreRepaired)
{
    struct Case
    {
        const char* what;
        float nearPlane, farPlane, fov;
        int32_t path;
        // Near and field of view are compared as exact results, while the far value is only a
        // lower bound. For a stored near of -4 and far of -9, near becomes 0.01 and far must reach
        // at least 0.02.
        float expectNear, expectFarAtLeast, expectFov;
        int32_t expectPath;
    };
    const Case cases[] = {
        {"near 0", 0.0f, 0.0f, 60.0f, 1, 0.01f, 0.02f, 60.0f, 1},
        {"negative near, far below it", -4.0f, -9.0f, 60.0f, 1, 0.01f, 0.02f, 60.0f, 1},
        {"field of view 0", 0.3f, 1000.0f, 0.0f, 1, 0.3f, 1000.0f, 0.00001f, 1},
        {"field of view 200", 0.3f, 1000.0f, 200.0f, 1, 0.3f, 1000.0f, 179.0f, 1},
        {"rendering path 7", 0.3f, 1000.0f, 60.0f, 7, 0.3f, 1000.0f, 60.0f, 3},
        {"rendering path -5", 0.3f, 1000.0f, 60.0f, -5, 0.3f, 1000.0f, 60.0f, -1},
    };
    Camera& source = MakeCamera("Stored", 0.0f, false);
    // Markers the stored bytes are found by.
    source.SetNear(0.125f);
    source.SetFar(777.5f);
    source.SetFov(33.25f);
    // This path lies outside the range the repair allows, yet it has to reach the stream
    // unchanged, because the replacement looks for exactly this number. The limit shows only after
    // CheckConsistency.
    source.SetRenderingPath(0x5a5a5a);
    BinaryWrite writer;
    source.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());
    const std::vector<uint8_t> stored(writer.GetData(), writer.GetData() + writer.GetSize());
    for (const Case& c : cases)
    {
        // Each case patches its own copy, so the markers are still present in the stored bytes for
        // the next one.
        std::vector<uint8_t> bytes = stored;
        ASSERT_TRUE(ReplaceStoredFloat(bytes, 0.125f, c.nearPlane)) << c.what;
        ASSERT_TRUE(ReplaceStoredFloat(bytes, 777.5f, c.farPlane)) << c.what;
        ASSERT_TRUE(ReplaceStoredFloat(bytes, 33.25f, c.fov)) << c.what;
        ASSERT_TRUE(ReplaceStoredInt(bytes, 0x5a5a5a, c.path)) << c.what;
        Camera* read = CreateObjectFromCode<Camera>();
        BinaryRead reader(bytes.data(), bytes.size());
        read->VirtualTransfer(reader);
        // The read camera is left without an owner, so it stands apart from the source's game
        // object while it is checked and destroyed.
        read->SetGameObjectInternal(nullptr);
        ASSERT_FALSE(reader.HasError()) << c.what;
        read->CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectNear, read->GetNear()) << c.what;
        EXPECT_GE(read->GetFar(), c.expectFarAtLeast) << c.what;
        // The bound is a little under the 0.01 gap to leave room for float rounding.
        EXPECT_GE(read->GetFar(), read->GetNear() + 0.0099f) << c.what;
        EXPECT_FLOAT_EQ(c.expectFov, read->GetFov()) << c.what;
        EXPECT_EQ(c.expectPath, read->GetRenderingPath()) << c.what;
        DestroySingleObject(read);
    }
}

TEST_F(CameraComponentTest, SettersKeepTheLimitsSoNoProjectionBecomesInfiniteOrNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        bool orthographic;
        // A lambda converts to a plain function pointer only if it captures nothing, so infinity
        // and NaN are handed in as arguments.
        void (*apply)(Camera& camera, float inf, float nan);
    };
    const Case cases[] = {
        {"near set to far", false, [](Camera& c, float, float) { c.SetNear(c.GetFar()); }},
        {"far set to near", false, [](Camera& c, float, float) { c.SetFar(c.GetNear()); }},
        {"orthographic far set to near", true, [](Camera& c, float, float) { c.SetFar(c.GetNear()); }},
        {"near 0", false, [](Camera& c, float, float) { c.SetNear(0.0f); }},
        {"near above far", false, [](Camera& c, float, float) { c.SetNear(5000.0f); }},
        {"near infinite", false, [](Camera& c, float i, float) { c.SetNear(i); }},
        {"far NaN", false, [](Camera& c, float, float n) { c.SetFar(n); }},
        {"far infinite", true, [](Camera& c, float i, float) { c.SetFar(i); }},
        {"aspect 0", false, [](Camera& c, float, float) { c.SetAspect(0.0f); }},
        {"aspect 0, orthographic", true, [](Camera& c, float, float) { c.SetAspect(0.0f); }},
        {"aspect negative", false, [](Camera& c, float, float) { c.SetAspect(-2.0f); }},
        {"aspect NaN", false, [](Camera& c, float, float n) { c.SetAspect(n); }},
        {"aspect infinite", false, [](Camera& c, float i, float) { c.SetAspect(i); }},
        {"field of view NaN", false, [](Camera& c, float, float n) { c.SetFov(n); }},
        {"orthographic size NaN", true, [](Camera& c, float, float n) { c.SetOrthographicSize(n); }},
    };
    for (const Case& c : cases)
    {
        // A new camera for each case keeps one setter's repaired value from hiding the effect of
        // the next.
        Camera& camera = MakeCamera("Limits", 0.0f, false);
        camera.SetOrthographic(c.orthographic);
        LogCapture capture;
        c.apply(camera, inf, nan);
        // With near equal to far the depth terms would divide by zero, and with an aspect of 0 the
        // horizontal scale would. The world-to-clip matrix is checked as well because it is built
        // from the projection.
        EXPECT_TRUE(MatrixIsFinite(camera.GetProjectionMatrix())) << c.what;
        EXPECT_TRUE(MatrixIsFinite(camera.GetWorldToClipMatrix())) << c.what;
        // Comparisons with NaN are false, so this also fails if either plane is NaN.
        EXPECT_GE(camera.GetFar(), camera.GetNear() + 0.0099f) << c.what;
        EXPECT_TRUE(std::isfinite(camera.GetAspect()) && camera.GetAspect() > 0.0f) << c.what;
        // The lower limit on near is checked for perspective only. An orthographic projection does
        // not divide by depth, so its near plane may be zero or negative.
        if (!c.orthographic)
        {
            EXPECT_GE(camera.GetNear(), 0.01f) << c.what;
        }
    }
}

TEST_F(CameraComponentTest, SetOrthographicToItsValueKeepsTheProjectionMode)
{
    Camera& camera = MakeCamera("Mode", 0.0f, false);
    Matrix4x4f explicitProjection;
    explicitProjection.SetPerspective(30.0f, 1.0f, 1.0f, 10.0f);
    camera.SetProjectionMatrix(explicitProjection);
    // The camera is already perspective, so this call changes nothing and the explicit matrix must
    // survive it.
    camera.SetOrthographic(false);
    EXPECT_EQ(Camera::kProjectionMatrixModeExplicit, camera.GetProjectionMatrixMode());
    // This is a real change of projection, which drops the explicit matrix and returns to the
    // implicit mode.
    camera.SetOrthographic(true);
    EXPECT_EQ(Camera::kProjectionMatrixModeImplicit, camera.GetProjectionMatrixMode());
}

TEST_F(CameraComponentTest, AnObliqueProjectionLeavesTheSkyboxProjection)
{
    Camera& camera = MakeCamera("Sky", 0.0f, false);
    // A fixed aspect of 1 keeps the screen's shape out of the comparison.
    camera.SetAspect(1.0f);
    // Taken while the projection is still the camera's own 60 degrees, where element (1, 1) is
    // about 1.732. The 30-degree matrix below has about 3.732, so a skybox that followed it would
    // be noticed.
    const Matrix4x4f before = camera.GetSkyboxProjectionMatrix(camera.GetNear());
    Matrix4x4f oblique;
    oblique.SetPerspective(30.0f, 1.0f, 1.0f, 10.0f);
    // A plain perspective matrix holds 0 here. A nonzero value in the depth row tilts the near
    // plane, which makes the projection oblique.
    oblique.Get(2, 0) = 0.25f;
    camera.SetProjectionMatrix(oblique);
    const Matrix4x4f after = camera.GetSkyboxProjectionMatrix(camera.GetNear());
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(before[i], after[i]) << i;
    // A projection without oblique terms becomes the skybox's.
    Matrix4x4f plain;
    plain.SetPerspective(30.0f, 1.0f, 1.0f, 10.0f);
    camera.SetProjectionMatrix(plain);
    EXPECT_FLOAT_EQ(plain.Get(0, 0), camera.GetSkyboxProjectionMatrix(camera.GetNear()).Get(0, 0));
}
// Damaged stored cameras read through the camera's own tree: truncated streams are refused by
// the reader, and whatever arrives (NaN, infinities, huge or negative values) is repaired into
// limits that project, in either byte order.
TEST_F(CameraComponentTest, DamagedStoredCamerasAreRefusedOrRepaired)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        bool swapped;
        size_t keep; // bytes kept (0: all)
        float nearPlane, farPlane, fov;
        bool readFails;
    };
    const Case cases[] = {
        {"whole", false, 0, 0.125f, 777.5f, 33.25f, false},
        {"whole, other byte order", true, 0, 0.125f, 777.5f, 33.25f, false},
        {"cut after the behaviour", false, 12, 0.125f, 777.5f, 33.25f, true},
        {"cut in the middle", false, 40, 0.125f, 777.5f, 33.25f, true},
        {"cut before the last field", true, 1, 0.125f, 777.5f, 33.25f, true},
        {"NaN planes and field of view", false, 0, nan, nan, nan, false},
        {"infinite planes", false, 0, -inf, inf, inf, false},
        {"huge near", true, 0, 3e38f, 1.0f, 60.0f, false},
    };
    // The tree describes the layout of the fields and not their values, so it can be built before
    // the markers are set and then serve every case.
    TypeTree tree;
    Camera& source = MakeCamera("Damaged", 0.0f, false);
    TypeTreeGenerate generate(tree);
    source.VirtualTransfer(generate);
    source.SetNear(0.125f);
    source.SetFar(777.5f);
    source.SetFov(33.25f);
    for (const Case& c : cases)
    {
        // The flag tells the reader that the stream is in the other byte order; it must agree with
        // whether the bytes are swapped below.
        const uint32_t options = c.swapped ? uint32_t(kTransferSwapEndian) : 0u;
        BinaryWrite writer;
        source.VirtualTransfer(writer);
        std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
        // The order matters: the markers are matched in native byte order, so they are replaced
        // before the swap, and the cut comes last so that the swap walks a whole stream.
        ASSERT_TRUE(ReplaceStoredFloat(bytes, 0.125f, c.nearPlane)) << c.what;
        ASSERT_TRUE(ReplaceStoredFloat(bytes, 777.5f, c.farPlane)) << c.what;
        ASSERT_TRUE(ReplaceStoredFloat(bytes, 33.25f, c.fov)) << c.what;
        std::string error;
        if (c.swapped)
        {
            ASSERT_TRUE(SwapStreamToBigEndian(tree, bytes, nullptr, &error)) << error;
        }
        // A keep of 1 is a special value that drops the last two bytes, so the stream ends inside
        // its final field. Other nonzero values are the length that remains, such as 12 or 40
        // bytes.
        if (c.keep == 1)
            bytes.resize(bytes.size() - 2);
        else if (c.keep != 0)
            bytes.resize(c.keep);
        Camera* read = CreateObjectFromCode<Camera>();
        LogCapture capture;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), options);
        read->VirtualTransfer(reader);
        read->SetGameObjectInternal(nullptr);
        EXPECT_EQ(c.readFails, reader.HasError()) << c.what;
        // The repair runs even after a refused read, because the camera may then be partly filled
        // and must still end up within the limits.
        read->CheckConsistency();
        EXPECT_TRUE(std::isfinite(read->GetNear())) << c.what;
        EXPECT_GE(read->GetNear(), 0.01f) << c.what;
        EXPECT_GE(read->GetFar(), read->GetNear() + 0.0099f) << c.what;
        // Both comparisons are false for NaN, so the range check also rejects a field of view that
        // is not a number.
        EXPECT_TRUE(read->GetFov() >= 0.00001f && read->GetFov() <= 179.0f) << c.what;
        // The first letter picks out the two cases named "whole", so a new case whose name starts
        // with w would fall under these checks too. They show that valid planes pass through the
        // read, the byte swap and the repair unchanged.
        if (!c.readFails && c.what[0] == 'w')
        {
            EXPECT_FLOAT_EQ(0.125f, read->GetNear()) << c.what;
            EXPECT_FLOAT_EQ(777.5f, read->GetFar()) << c.what;
        }
        DestroySingleObject(read);
    }
}

// A stored physical camera whose focal length is not a number gets the default lens back: its
// field of view and projection stay finite.
TEST_F(CameraComponentTest, StoredPhysicalCamerasWithoutAFiniteFocalLengthGetTheDefaultLens)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TypeTree tree;
    Camera& source = MakeCamera("Lens", 0.0f, false);
    TypeTreeGenerate generate(tree);
    source.VirtualTransfer(generate);
    // In this mode the field of view is derived from the sensor and the focal length, so a bad
    // focal length would spread into the projection.
    source.SetProjectionMatrixMode(Camera::kProjectionMatrixModePhysicalPropertiesBased);
    source.SetSensorSize(Vector2f(36.0f, 24.0f));
    source.SetFocalLength(42.5f);
    for (const float focal : {nan, inf, -inf})
    {
        BinaryWrite writer;
        source.VirtualTransfer(writer);
        std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
        ASSERT_TRUE(ReplaceStoredFloat(bytes, 42.5f, focal)) << focal;
        Camera* read = CreateObjectFromCode<Camera>();
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), 0);
        read->VirtualTransfer(reader);
        read->SetGameObjectInternal(nullptr);
        ASSERT_FALSE(reader.HasError()) << focal;
        read->CheckConsistency();
        // The repair replaces the lens value but must leave the camera in physical mode.
        EXPECT_EQ(Camera::kProjectionMatrixModePhysicalPropertiesBased, read->GetProjectionMatrixMode()) << focal;
        EXPECT_FLOAT_EQ(50.0f, read->GetFocalLength()) << focal;
        // Half the sensor height of 24 over the default focal length of 50 gives atan(0.24), about
        // 0.2355 radians. Doubled and converted to degrees, that is about 26.99.
        EXPECT_NEAR(2.0f * std::atan(12.0f / 50.0f) * 57.29578f, read->GetFov(), 1e-3f) << focal;
        EXPECT_TRUE(std::isfinite(read->GetEffectiveFieldOfView())) << focal;
        const Matrix4x4f& projection = read->GetProjectionMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(projection.GetPtr()[i])) << focal << " " << i;
        DestroySingleObject(read);
    }
}
} // namespace
