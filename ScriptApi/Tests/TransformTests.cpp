// The script side of transforms on real engine transforms: poses through the injected calls,
// directions and rotations computed in script code, the parent link and the child enumerator.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

void ExpectNear(const te::Vector3& actual, float x, float y, float z)
{
    EXPECT_NEAR(actual.x, x, 1e-5f);
    EXPECT_NEAR(actual.y, y, 1e-5f);
    EXPECT_NEAR(actual.z, z, 1e-5f);
}

class TransformScriptSide : public EngineObjectsTest
{
protected:
    te::Transform* MakeTransform(const char* name)
    {
        return Wrap<te::Transform>(MakeGameObject(name)->QueryComponent<::Transform>());
    }
    static ::Transform* Native(te::Transform* transform)
    {
        return reinterpret_cast<::Transform*>(transform->m_CachedPtr);
    }
};

TEST_F(TransformScriptSide, PosesGoThroughTheEngineAndComeBackWhole)
{
    te::Transform* transform = MakeTransform("Walker");
    te::Transform::set_position(transform, te::Vector3{1.0f, 2.0f, 3.0f});
    te::Transform::set_localScale(transform, te::Vector3{2.0f, 2.0f, 2.0f});
    osk::Collect();
    const Vector3f native = Native(transform)->GetPosition();
    EXPECT_EQ(native.x, 1.0f);
    EXPECT_EQ(native.y, 2.0f);
    EXPECT_EQ(native.z, 3.0f);
    ExpectNear(te::Transform::get_position(transform), 1.0f, 2.0f, 3.0f);
    ExpectNear(te::Transform::get_localPosition(transform), 1.0f, 2.0f, 3.0f);
    ExpectNear(te::Transform::get_localScale(transform), 2.0f, 2.0f, 2.0f);
    ExpectNear(te::Transform::TransformPoint(transform, te::Vector3{1.0f, 0.0f, 0.0f}), 3.0f, 2.0f, 3.0f);
    ExpectNear(te::Transform::InverseTransformPoint(transform, te::Vector3{3.0f, 2.0f, 3.0f}), 1.0f, 0.0f, 0.0f);
    const te::Matrix4x4 matrix = te::Transform::get_localToWorldMatrix(transform);
    EXPECT_NEAR(matrix.m03, 1.0f, 1e-5f);
    EXPECT_NEAR(matrix.m13, 2.0f, 1e-5f);
    EXPECT_NEAR(matrix.m23, 3.0f, 1e-5f);

    // Identity rotation: the directions are the world axes.
    ExpectNear(te::Transform::get_forward(transform), 0.0f, 0.0f, 1.0f);
    ExpectNear(te::Transform::get_up(transform), 0.0f, 1.0f, 0.0f);
    ExpectNear(te::Transform::get_right(transform), 1.0f, 0.0f, 0.0f);
    te::Transform::set_forward(transform, te::Vector3{1.0f, 0.0f, 0.0f});
    ExpectNear(te::Transform::get_forward(transform), 1.0f, 0.0f, 0.0f);
    ExpectNear(te::Transform::get_up(transform), 0.0f, 1.0f, 0.0f);
}

TEST_F(TransformScriptSide, RotateTurnsAboutTheWorldOrTheTransformsOwnAxes)
{
    te::Transform* world = MakeTransform("World");
    te::Transform* own = MakeTransform("Own");
    for (te::Transform* transform : {world, own})
    {
        te::Transform::Rotate(transform, te::Vector3{0.0f, 90.0f, 0.0f});
        // A quarter turn about up takes forward onto an axis of the horizontal plane.
        const te::Vector3 forward = te::Transform::get_forward(transform);
        EXPECT_NEAR(std::fabs(forward.x), 1.0f, 1e-5f);
        EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    }
    const te::Vector3 turnedForward = te::Transform::get_forward(world);

    // About the world x axis: forward lies on that axis and stays; about the transform's own x
    // axis (now horizontal, across forward) forward turns vertical.
    te::Transform::Rotate(world, te::Vector3{90.0f, 0.0f, 0.0f}, 0);
    te::Transform::Rotate(own, te::Vector3{90.0f, 0.0f, 0.0f}, 1);
    ExpectNear(te::Transform::get_forward(world), turnedForward.x, turnedForward.y, turnedForward.z);
    EXPECT_NEAR(std::fabs(te::Transform::get_forward(own).y), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(te::Transform::get_up(world).z), 1.0f, 1e-5f);
}

TEST_F(TransformScriptSide, TheEnumeratorReadsTheChildCountOnEveryStep)
{
    te::Transform* parent = MakeTransform("Parent");
    te::TransformEnumerator* empty = static_cast<te::TransformEnumerator*>(te::Transform::GetEnumerator(parent));
    EXPECT_EQ(empty->currentIndex, -1);
    EXPECT_FALSE(te::TransformEnumerator::MoveNext(empty));

    te::Transform* children[3];
    for (int i = 0; i < 3; ++i)
    {
        children[i] = MakeTransform("Child");
        te::Transform::SetParent(children[i], parent);
    }
    EXPECT_EQ(te::Transform::get_childCount(parent), 3);
    te::TransformEnumerator* walk = static_cast<te::TransformEnumerator*>(te::Transform::GetEnumerator(parent));
    osk::Collect();
    te::Transform* late = nullptr;
    int seen = 0;
    while (te::TransformEnumerator::MoveNext(walk))
    {
        osk::Object* current = te::TransformEnumerator::get_Current(walk);
        if (seen < 3)
            EXPECT_EQ(current, children[seen]);
        else
            EXPECT_EQ(current, late);
        // A child added during the walk is reached.
        if (seen == 1)
        {
            late = MakeTransform("Late");
            te::Transform::set_parent(late, parent);
        }
        ++seen;
    }
    EXPECT_EQ(seen, 4);
    EXPECT_FALSE(te::TransformEnumerator::MoveNext(walk));

    // No range check on the script side: the engine refuses the index.
    const RaisedScriptException outside = CatchScriptException([&] { te::Transform::GetChild(parent, 4); });
    EXPECT_EQ(outside.className, "TevraEngine.TevraException");
    EXPECT_EQ(outside.message, "Transform child out of bounds");
}

TEST_F(TransformScriptSide, ReparentingKeepsTheWorldPoseAndNullDetaches)
{
    te::Transform* parent = MakeTransform("Parent");
    te::Transform* child = MakeTransform("Child");
    te::Transform::set_position(parent, te::Vector3{10.0f, 0.0f, 0.0f});
    te::Transform::set_position(child, te::Vector3{1.0f, 0.0f, 0.0f});

    te::Transform::set_parent(child, parent);
    EXPECT_EQ(te::Transform::get_parent(child), parent);
    ExpectNear(te::Transform::get_position(child), 1.0f, 0.0f, 0.0f);
    ExpectNear(te::Transform::get_localPosition(child), -9.0f, 0.0f, 0.0f);

    te::Transform::SetParent(child, nullptr);
    EXPECT_EQ(te::Transform::get_parent(child), nullptr);
    ExpectNear(te::Transform::get_position(child), 1.0f, 0.0f, 0.0f);

    te::Transform::SetParent(child, parent, false);
    ExpectNear(te::Transform::get_localPosition(child), 1.0f, 0.0f, 0.0f);
    ExpectNear(te::Transform::get_position(child), 11.0f, 0.0f, 0.0f);
}

TEST_F(TransformScriptSide, SetParentKeepsTheWholeWorldPoseUnderARotatedScaledParent)
{
    te::Transform* parent = MakeTransform("Parent");
    te::Transform* child = MakeTransform("Child");
    te::Transform::set_position(parent, te::Vector3{10.0f, 0.0f, 0.0f});
    te::Transform::set_rotation(parent, te::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    te::Transform::set_localScale(parent, te::Vector3{2.0f, 2.0f, 2.0f});
    te::Transform::set_position(child, te::Vector3{1.0f, 2.0f, 3.0f});
    te::Transform::set_rotation(child, te::Quaternion::Euler(0.0f, 0.0f, 30.0f));

    // Where the child's own axes end in the world, before and after each re-parenting.
    const te::Vector3 probes[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const auto worldOf = [&]
    {
        std::vector<te::Vector3> points;
        for (const te::Vector3& probe : probes)
            points.push_back(te::Transform::TransformPoint(child, probe));
        return points;
    };
    const auto expectSame = [](const std::vector<te::Vector3>& a, const std::vector<te::Vector3>& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            ExpectNear(b[i], a[i].x, a[i].y, a[i].z);
    };
    const std::vector<te::Vector3> before = worldOf();
    te::Transform::SetParent(child, parent);
    EXPECT_EQ(te::Transform::GetParent(child), parent);
    expectSame(before, worldOf());
    ExpectNear(te::Transform::get_localScale(child), 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(te::Transform::get_childCount(parent), 1);
    EXPECT_EQ(te::Transform::GetChild(parent, 0), child);

    te::Transform::SetParent(child, nullptr);
    EXPECT_EQ(te::Transform::GetParent(child), nullptr);
    expectSame(before, worldOf());
    EXPECT_EQ(te::Transform::get_childCount(parent), 0);
}

TEST_F(TransformScriptSide, AimingTurnsTheWorldRotationAndDirectionsIgnoreScale)
{
    te::Transform* turret = MakeTransform("Turret");
    te::Transform::set_position(turret, te::Vector3{0.0f, 1.0f, 0.0f});
    const struct
    {
        te::Vector3 target;
        te::Vector3 forward;
    } aims[] = {
        {{0, 1, -5}, {0, 0, -1}},
        {{3, 1, 0}, {1, 0, 0}},
        {{-4, 4, 4}, {-0.6246950f, 0.4685213f, 0.6246950f}},
    };
    for (const auto& aim : aims)
    {
        te::Transform::LookAt(turret, aim.target);
        ExpectNear(te::Transform::get_forward(turret), aim.forward.x, aim.forward.y, aim.forward.z);
        // World up stays the up hint: the right axis stays level.
        EXPECT_NEAR(te::Transform::get_right(turret).y, 0.0f, 1e-5f);
    }

    // set_up turns world up onto the direction by the shortest arc.
    te::Transform::set_rotation(turret, te::Quaternion::get_identity());
    te::Transform::set_up(turret, te::Vector3{1.0f, 0.0f, 0.0f});
    ExpectNear(te::Transform::get_up(turret), 1.0f, 0.0f, 0.0f);
    ExpectNear(te::Transform::get_forward(turret), 0.0f, 0.0f, 1.0f);
    te::Transform::set_up(turret, te::Vector3{0.0f, 0.0f, -3.0f});
    ExpectNear(te::Transform::get_up(turret), 0.0f, 0.0f, -1.0f);

    // A quarter turn about y with scale 2: directions turn back unscaled, points scaled.
    te::Transform::set_rotation(turret, te::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    te::Transform::set_localScale(turret, te::Vector3{2.0f, 2.0f, 2.0f});
    ExpectNear(te::Transform::InverseTransformDirection(turret, te::Vector3{1.0f, 0.0f, 0.0f}), 0.0f, 0.0f, 1.0f);
    ExpectNear(te::Transform::InverseTransformPoint(turret, te::Vector3{2.0f, 1.0f, 0.0f}), 0.0f, 0.0f, 1.0f);

    const te::Matrix4x4 toWorld = te::Transform::get_localToWorldMatrix(turret);
    const te::Matrix4x4 toLocal = te::Transform::get_worldToLocalMatrix(turret);
    const te::Vector3 local{0.5f, -1.0f, 2.0f};
    const te::Vector3 world = toWorld.MultiplyPoint(local);
    const te::Vector3 expected = te::Transform::TransformPoint(turret, local);
    ExpectNear(world, expected.x, expected.y, expected.z);
    ExpectNear(toLocal.MultiplyPoint(world), local.x, local.y, local.z);
}
} // namespace
