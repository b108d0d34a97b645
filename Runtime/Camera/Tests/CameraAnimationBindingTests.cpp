// The camera's animation binding: which names bind, and what animating them does to physical and
// ordinary cameras.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Testing/RecordingAnimationInterface.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraAnimationBinding.h"
#include "Runtime/Camera/Tests/CameraSceneFixture.h"

namespace
{
class CameraAnimationBindingTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        // The base scene is set up first and torn down last, so the bindings are swapped while it
        // exists.
        CameraSceneTest::SetUp();
        // The bindings register with a recording interface for the test, as the class
        // initialisation would with the animation module's.
        UnregisterCameraAnimationBindings();
        // Created between the two calls, so that the registration below lands in it and Find can
        // return the binding.
        s_Animation = new RecordingAnimationInterface();
        RegisterCameraAnimationBindings();
    }
    void TearDown() override
    {
        // The bindings leave the recording interface before it is deleted, then register again so
        // that code running after this test finds them in place.
        UnregisterCameraAnimationBindings();
        delete s_Animation;
        s_Animation = nullptr;
        RegisterCameraAnimationBindings();
        CameraSceneTest::TearDown();
    }
    static IAnimationBinding* Binding()
    {
        return s_Animation->Find(TypeOf<Camera>(), kCameraPropertyBinding);
    }
    // Takes both steps of a binding: the name becomes a GenericBinding, which is then resolved
    // against the camera into bound. A refusal at either step gives false.
    static bool Bind(Camera& camera, const char* property, BoundCurve& bound)
    {
        GenericBinding generic;
        if (!Binding()->CreateBinding(property, false, generic))
            return false;
        return Binding()->ResolveBinding(camera, generic, bound) != nullptr;
    }

    // Static because the static helpers use it; it is null outside SetUp and TearDown.
    static inline RecordingAnimationInterface* s_Animation = nullptr;
};

TEST_F(CameraAnimationBindingTest, OnlyTheExactNamesBindAndNeverAsObjectReferences)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    ASSERT_NE(Binding(), nullptr);
    BoundCurve bound;
    EXPECT_TRUE(Bind(camera, "field of view", bound));
    EXPECT_TRUE(Bind(camera, "m_FocalLength", bound));
    EXPECT_FALSE(Bind(camera, "Field Of View", bound)) << "names differ in case";
    EXPECT_FALSE(Bind(camera, "m_Fov", bound));
    GenericBinding generic;
    EXPECT_FALSE(Binding()->CreateBinding("field of view", true, generic)) << "no object-reference curve";
}

TEST_F(CameraAnimationBindingTest, AnimatingAPhysicalCamerasFieldOfViewChangesNothing)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    BoundCurve fov;
    ASSERT_TRUE(Bind(camera, "field of view", fov));
    Binding()->WriteFloat(fov, 40.0f);
    EXPECT_FLOAT_EQ(camera.GetFov(), 40.0f) << "an ordinary camera takes the value";

    // The mode changes after the curve was bound, so the same bound curve must now ignore writes.
    camera.SetProjectionMatrixMode(Camera::kProjectionMatrixModePhysicalPropertiesBased);
    camera.SetFocalLength(50.0f);
    const float before = camera.GetFov();
    Binding()->WriteFloat(fov, 90.0f);
    EXPECT_FLOAT_EQ(camera.GetFov(), before);
    // Vertical field of view in degrees from half the sensor height over the focal length. A
    // height of 24 at 50 gives 2 * atan(0.24), about 27 degrees; at 25 it would be about 51.
    const float expected = 2.0f * std::atan(camera.GetSensorSize().y * 0.5f / 50.0f) * 180.0f / 3.14159265f;
    EXPECT_NEAR(Binding()->ReadFloat(fov), expected, 1e-3f) << "the reading follows the lens";

    BoundCurve focal;
    ASSERT_TRUE(Bind(camera, "m_FocalLength", focal));
    Binding()->WriteFloat(focal, 25.0f);
    EXPECT_FLOAT_EQ(camera.GetFocalLength(), 25.0f);
    EXPECT_GT(Binding()->ReadFloat(fov), expected) << "a shorter lens sees wider";
}
} // namespace
