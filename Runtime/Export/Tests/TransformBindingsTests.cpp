/*
 * Calls the native bodies behind the script side's Transform, Component and Behaviour functions
 * and compares them with the engine's own methods and with values worked out by hand. Most of the
 * transform tests share a parent that is moved, turned and scaled, so a step left out of a
 * conversion changes the numbers. Results come back through pointers, and the variables behind
 * them mostly start as NaN so that an unwritten part is noticed.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/BindingTestFixture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"

using namespace bindingtests;

namespace
{
typedef void (*GetVector3Fn)(osk::Object*, void*);
typedef void (*SetVector3Fn)(osk::Object*, const void*);
typedef void (*GetQuaternionFn)(osk::Object*, void*);
typedef void (*SetQuaternionFn)(osk::Object*, const void*);
// The input address comes first and the address for the result last, in the order of the two
// by-reference parameters.
typedef void (*ConvertFn)(osk::Object*, const void*, void*);
typedef void (*GetMatrixFn)(osk::Object*, void*);
typedef osk::Object* (*GetObjectFn)(osk::Object*);

// Leads from a script wrapper back to the engine object, so that tests can compare engine
// addresses.
Object* Native(ScriptingObjectPtr wrapper)
{
    return Scripting::GetCachedPtrFromScriptingWrapper(wrapper);
}

// A NaN fails each of these comparisons, so a component that a getter left untouched is caught
// here. The tolerance leaves room for rounding in the rotation.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// A value the getter must overwrite in full.
const Vector3f kPoison(NAN, NAN, NAN);

// Gives each test a child below a parent at (10, 0, 0) that is turned 90 degrees about y and
// scaled by 2. This turn takes +x to -z and +z to +x, which the expected values in the tests rely
// on.
class TransformBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before its helpers are used to make objects.
        BindingTest::SetUp();
        m_Parent = MakeGameObject("Parent");
        m_Child = MakeGameObject("Child");
        Transform& parent = TransformOf(*m_Parent);
        parent.SetPosition(Vector3f(10, 0, 0));
        parent.SetRotation(Quaternionf(0, 0.70710677f, 0, 0.70710677f)); // 90 degrees about y
        parent.SetLocalScale(Vector3f(2, 2, 2));
        TransformOf(*m_Child).SetParent(&parent, false);
    }
    osk::Object* ChildWrapper() { return Wrap(&TransformOf(*m_Child)).Get(); }

    GameObject* m_Parent = nullptr;
    GameObject* m_Child = nullptr;
};

TEST_F(TransformBindingsTest, PositionsGoThroughTheParents)
{
    auto setPosition = Resolve<SetVector3Fn>("TevraEngine.Transform::set_position_Injected(TevraEngine.Vector3&)");
    auto getPosition = Resolve<GetVector3Fn>("TevraEngine.Transform::get_position_Injected(TevraEngine.Vector3&)");
    auto setLocalPosition =
        Resolve<SetVector3Fn>("TevraEngine.Transform::set_localPosition_Injected(TevraEngine.Vector3&)");
    auto getLocalPosition =
        Resolve<GetVector3Fn>("TevraEngine.Transform::get_localPosition_Injected(TevraEngine.Vector3&)");
    Transform& child = TransformOf(*m_Child);
    osk::Object* self = ChildWrapper();

    const Vector3f local(1, 0, 0);
    setLocalPosition(self, &local);
    Vector3f world = kPoison;
    getPosition(self, &world);
    ExpectNear(world, child.GetPosition(), "world from local");
    // By hand: (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and moved by the parent's
    // position to (10, 0, -2).
    ExpectNear(world, Vector3f(10, 0, -2), "rotated and scaled by the parent");

    const Vector3f target(10, 4, 0);
    setPosition(self, &target);
    Vector3f back = kPoison;
    getLocalPosition(self, &back);
    // The way back: (10, 4, 0) less the parent's position is (0, 4, 0), the turn about y leaves it
    // alone, and halving gives (0, 2, 0).
    ExpectNear(back, Vector3f(0, 2, 0), "local from world");
    ExpectNear(child.GetPosition(), target, "engine world position");
}

TEST_F(TransformBindingsTest, RotationsAndScale)
{
    auto setRotation =
        Resolve<SetQuaternionFn>("TevraEngine.Transform::set_rotation_Injected(TevraEngine.Quaternion&)");
    auto getRotation =
        Resolve<GetQuaternionFn>("TevraEngine.Transform::get_rotation_Injected(TevraEngine.Quaternion&)");
    auto setLocalRotation =
        Resolve<SetQuaternionFn>("TevraEngine.Transform::set_localRotation_Injected(TevraEngine.Quaternion&)");
    auto getLocalRotation =
        Resolve<GetQuaternionFn>("TevraEngine.Transform::get_localRotation_Injected(TevraEngine.Quaternion&)");
    auto setLocalScale = Resolve<SetVector3Fn>("TevraEngine.Transform::set_localScale_Injected(TevraEngine.Vector3&)");
    auto getLocalScale = Resolve<GetVector3Fn>("TevraEngine.Transform::get_localScale_Injected(TevraEngine.Vector3&)");
    osk::Object* self = ChildWrapper();

    const Quaternionf identity(0, 0, 0, 1);
    setRotation(self, &identity); // world identity under a parent turned 90 degrees
    Quaternionf local(NAN, NAN, NAN, NAN);
    getLocalRotation(self, &local);
    // A quaternion and its negative describe the same rotation, so the sizes are checked without
    // their signs. The product of y and w is the same for both forms, and a negative one means a
    // turn of -90 degrees.
    EXPECT_NEAR(std::fabs(local.y), 0.70710677f, 1e-4f);
    EXPECT_NEAR(std::fabs(local.w), 0.70710677f, 1e-4f);
    EXPECT_LT(local.y * local.w, 0.0f); // the inverse of the parent's turn

    setLocalRotation(self, &identity);
    Quaternionf world(NAN, NAN, NAN, NAN);
    getRotation(self, &world);
    // With an identity local rotation the child's world rotation is simply the parent's.
    EXPECT_NEAR(world.x, 0, 1e-5f);
    EXPECT_NEAR(world.y, 0.70710677f, 1e-5f);
    EXPECT_NEAR(world.z, 0, 1e-5f);
    EXPECT_NEAR(world.w, 0.70710677f, 1e-5f);

    const Vector3f scale(1, 3, 5);
    setLocalScale(self, &scale);
    Vector3f readBack = kPoison;
    getLocalScale(self, &readBack);
    // Local scale leaves the parent out: the values come back as (1, 3, 5) and not doubled to (2,
    // 6, 10).
    ExpectNear(readBack, scale, "local scale");
}

TEST_F(TransformBindingsTest, PointsDirectionsAndMatricesMatchTheEngine)
{
    auto transformPoint =
        Resolve<ConvertFn>("TevraEngine.Transform::TransformPoint_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)");
    auto inversePoint = Resolve<ConvertFn>(
        "TevraEngine.Transform::InverseTransformPoint_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)");
    auto inverseDirection = Resolve<ConvertFn>(
        "TevraEngine.Transform::InverseTransformDirection_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)");
    auto localToWorld =
        Resolve<GetMatrixFn>("TevraEngine.Transform::get_localToWorldMatrix_Injected(TevraEngine.Matrix4x4&)");
    auto worldToLocal =
        Resolve<GetMatrixFn>("TevraEngine.Transform::get_worldToLocalMatrix_Injected(TevraEngine.Matrix4x4&)");
    Transform& parent = TransformOf(*m_Parent);
    osk::Object* self = Wrap(&parent).Get();

    const Vector3f point(1, 2, 3);
    Vector3f result = kPoison;
    transformPoint(self, &point, &result);
    ExpectNear(result, parent.TransformPoint(point), "TransformPoint");
    // By hand: (1, 2, 3) is scaled to (2, 4, 6), turned to (6, 4, -2) and moved by 10 along x to
    // (16, 4, -2).
    ExpectNear(result, Vector3f(16, 4, -2), "TransformPoint by hand");
    Vector3f back = kPoison;
    inversePoint(self, &result, &back);
    ExpectNear(back, point, "InverseTransformPoint");
    // Directions ignore position and scale.
    const Vector3f east(1, 0, 0);
    Vector3f direction = kPoison;
    inverseDirection(self, &east, &direction);
    // The parent's turn takes its local +z to the world's +x, so the inverse takes +x back to +z.
    // The length stays 1; dividing by the scale would have made it 0.5.
    ExpectNear(direction, Vector3f(0, 0, 1), "InverseTransformDirection");

    Matrix4x4f matrix;
    localToWorld(self, &matrix);
    const Matrix4x4f expected = parent.GetLocalToWorldMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(matrix.GetPtr()[i], expected.GetPtr()[i]) << i;
    // The same variable is filled again and still holds the first matrix, so an element the call
    // failed to write would keep its old value.
    worldToLocal(self, &matrix);
    const Matrix4x4f inverse = parent.GetWorldToLocalMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(matrix.GetPtr()[i], inverse.GetPtr()[i]) << i;
}

// The target lies on the negative z axis and forward is the local +z, so the expected result is a
// half turn. The forward axis is compared instead of the quaternion, whose sign may differ for the
// same rotation.
TEST_F(TransformBindingsTest, LookAtTurnsTheForwardAxisTowardsTheTarget)
{
    auto lookAt = Resolve<void (*)(osk::Object*, const void*, const void*)>(
        "TevraEngine.Transform::Internal_LookAt_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&)");
    GameObject* eye = MakeGameObject("Eye");
    Transform& transform = TransformOf(*eye);
    const Vector3f target(0, 0, -5);
    const Vector3f up(0, 1, 0);
    lookAt(Wrap(&transform).Get(), &target, &up);
    ExpectNear(transform.TransformDirection(Vector3f(0, 0, 1)), Vector3f(0, 0, -1), "forward");
}

TEST_F(TransformBindingsTest, ParentChildrenAndDetaching)
{
    auto getParent = Resolve<GetObjectFn>("TevraEngine.Transform::GetParent()");
    auto setParent = Resolve<void (*)(osk::Object*, osk::Object*, ScriptingBool)>(
        "TevraEngine.Transform::SetParent(TevraEngine.Transform,System.Boolean)");
    auto childCount = Resolve<int32_t (*)(osk::Object*)>("TevraEngine.Transform::get_childCount()");
    auto getChild = Resolve<osk::Object* (*)(osk::Object*, int32_t)>("TevraEngine.Transform::GetChild(System.Int32)");
    Transform& parent = TransformOf(*m_Parent);
    Transform& child = TransformOf(*m_Child);
    GameObject* second = MakeGameObject("Second");
    osk::Object* parentWrapper = Wrap(&parent).Get();
    osk::Object* secondWrapper = Wrap(&TransformOf(*second)).Get();

    EXPECT_EQ(Native(getParent(ChildWrapper())), &parent);
    // A transform without a parent answers null and does not raise.
    EXPECT_EQ(getParent(parentWrapper), nullptr);

    // World position kept (flag 2 counts as true), or local values kept (false).
    const Vector3f before = TransformOf(*second).GetPosition();
    setParent(secondWrapper, parentWrapper, 2);
    ExpectNear(TransformOf(*second).GetPosition(), before, "world position stays");
    EXPECT_EQ(childCount(parentWrapper), 2);
    // The new child is added behind the existing one, so it has index 1.
    EXPECT_EQ(Native(getChild(parentWrapper, 1)), &TransformOf(*second));

    const Vector3f local = child.GetLocalPosition();
    // A null parent detaches the transform; with 0 as the flag it keeps its local values, so its
    // world position may change.
    setParent(ChildWrapper(), nullptr, 0);
    EXPECT_EQ(child.GetParent(), nullptr);
    ExpectNear(child.GetLocalPosition(), local, "local values stay");
    EXPECT_EQ(childCount(parentWrapper), 1);
    // Once the first child has left, the remaining one moves up from index 1 to 0.
    EXPECT_EQ(Native(getChild(parentWrapper, 0)), &TransformOf(*second));

    // One child is left, so 0 is the only valid index. The values tried are one below the range,
    // one just past its end and one far outside.
    for (int32_t index : {-1, 1, 1000})
        EXPECT_TRUE(RaisesScriptException([&] { getChild(parentWrapper, index); }, "TevraEngine", "TevraException",
                                          "Transform child out of bounds"))
            << index;
}

TEST_F(TransformBindingsTest, ComponentGameObjectTransformAndEnabled)
{
    auto getGameObject = Resolve<GetObjectFn>("TevraEngine.Component::get_gameObject()");
    auto getTransform = Resolve<GetObjectFn>("TevraEngine.Component::get_transform()");
    auto fastPath = Resolve<void (*)(osk::Object*, osk::Object*, void*)>(
        "TevraEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
    auto setEnabled =
        Resolve<void (*)(osk::Object*, ScriptingBool)>("TevraEngine.Behaviour::set_enabled(System.Boolean)");
    Component* probe = AddComponent(*m_Child, BindingProbe::GetTypeStatic());
    osk::Object* self = Wrap(probe).Get();

    EXPECT_EQ(Native(getGameObject(self)), m_Child);
    EXPECT_EQ(Native(getTransform(self)), &TransformOf(*m_Child));
    osk::Object* slots[2] = {nullptr, nullptr};
    // The call is given the address of slots[1], but the result is expected in slots[0], the
    // pointer-sized slot directly before it. Both slots must therefore belong to the same array.
    fastPath(self, TypeOf(CoreClass("Transform")).Get(), &slots[1]);
    EXPECT_EQ(Native(slots[0]), &TransformOf(*m_Child));

    setEnabled(self, 0);
    EXPECT_FALSE(probe->GetEnabled());
    // A flag of 2 must count as true, so the body may not compare it with 1.
    setEnabled(self, 2);
    EXPECT_TRUE(probe->GetEnabled());
}

// Without a game object the three calls behave differently: get_gameObject answers null,
// get_transform raises a message of its own and the fast path raises a NullReferenceException.
TEST_F(TransformBindingsTest, ADetachedComponentHasNoGameObjectAndItsTransformRaises)
{
    auto getGameObject = Resolve<GetObjectFn>("TevraEngine.Component::get_gameObject()");
    auto getTransform = Resolve<GetObjectFn>("TevraEngine.Component::get_transform()");
    auto fastPath = Resolve<void (*)(osk::Object*, osk::Object*, void*)>(
        "TevraEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
    core::string error;
    Component* detached = ProduceComponent(BindingProbe::GetTypeStatic(), &error);
    ASSERT_NE(detached, nullptr) << error.c_str();
    // No game object owns this component, so its own ID is what gets recorded.
    m_Created.push_back(detached->GetInstanceID());
    osk::Object* self = Wrap(detached).Get();

    EXPECT_EQ(getGameObject(self), nullptr);
    EXPECT_TRUE(RaisesScriptException([&] { getTransform(self); }, "TevraEngine", "TevraException",
                                      "The component is not attached to any game object!"));
    osk::Object* slots[2] = {nullptr, nullptr};
    EXPECT_TRUE(RaisesScriptException([&] { fastPath(self, TypeOf(CoreClass("Transform")).Get(), &slots[1]); },
                                      "System", "NullReferenceException", ""));
}
} // namespace
