// Projectiles: missiles and shells fly from the pool, explode past their range, below their
// height or on touching a collider (damaging what implements IDamageable with the firing mech's
// serial) and go back to the pool; missiles turn ever harder toward a target in play; tracers
// fly their distance and end in their impact; beam segments show a line out to a length.
#include <gtest/gtest.h>
#include <cmath>
#include "Game/Tests/Fixtures/PhysicsSceneFixture.h"
#include "Game/Units/Weapons/BeamSegment.h"
#include "Game/Units/Weapons/HomingMissile.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Weapons/Shell.h"
#include "Game/Units/Effects/TimedEffect.h"
#include "Game/Units/Weapons/Tracer.h"
#include "Modules/Physics/BoxCollider.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/PhysicsModule/Collider.h"

namespace
{
namespace te = TevraEngine;
using Game::ObjectPool;
using Game::ProjectileBase;
using gametests::Target;
using te::Quaternion;
using te::Vector3;

// With this rotation a projectile flies along +z, so in the straight flights below its z
// coordinate is the distance flown.
const Quaternion kNoTurn = {0.0f, 0.0f, 0.0f, 1.0f};

// Gives projectile tests their prefabs, targets and ways of watching a flight. A test spawns a
// copy through the class's own Spawn, hands it to Track for the clean-up, and runs frames until
// the copy is inactive. It then looks for the effect by name with Shown and for the returned copy
// with Waiting.
class ProjectileTest : public PhysicsSceneTest
{
protected:
    // A prefab of the class, inactive so that only its copies run.
    template <class T>
    T* Prefab(const char* name, const char* className)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        T* behaviour = AddGame<T>(*gameObject, className);
        te::GameObject::SetActive(te::Component::get_gameObject(behaviour), false);
        return behaviour;
    }
    // A projectile prefab that touches colliders: a small trigger sphere on a kinematic body.
    template <class T>
    T* FlyingPrefab(const char* name, const char* className)
    {
        T* prefab = Prefab<T>(name, className);
        ::GameObject& gameObject = *NativeObject(prefab);
        // The prefab is already inactive here, so its sphere takes no part in the physics scene;
        // the copies' spheres do. As a trigger the sphere reports contact without being pushed
        // back, and the kinematic body leaves the movement to the script.
        AddSphere(gameObject, 0.25f, true);
        AddKinematicBody(gameObject);
        return prefab;
    }
    // An explosion effect that stays long enough to be found where it appeared.
    Game::PooledEffect* Explosion(const char* name)
    {
        auto* effect = Prefab<Game::TimedEffect>(name, "TimedEffect");
        // At 0.02 s a frame this is 5000 frames, ten times the longest flight any test here waits
        // for.
        effect->lifetime = 100.0f;
        return effect;
    }
    // A unit with a solid 2 × 2 × 2 box at the position.
    Target* MakeTarget(Vector3 position)
    {
        ::GameObject* gameObject = MakeGameObject("Target");
        Target* target = AddTestScript<Target>(*gameObject, "Target");
        // The unit is moved before its box is added, so the collider starts out in the right
        // place.
        target->SetPosition(position);
        AddBox(*gameObject, Vector3f(2.0f, 2.0f, 2.0f), false);
        return target;
    }
    static ::GameObject* NativeObject(te::Component* component)
    {
        // Goes from the script wrapper to the native object through the instance id the two share.
        return static_cast<::GameObject*>(
            ::Object::IDToPointer(te::Object::GetInstanceID(te::Component::get_gameObject(component))));
    }
    // Pooled copies are destroyed with the scene's other objects.
    template <class T>
    T* Track(T* copy)
    {
        // Null passes through untouched, so a spawn can be wrapped in Track and asserted on
        // afterwards. The argument is returned for the same reason.
        if (copy != nullptr)
            m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(copy)));
        return copy;
    }
    // The active copy of the named effect, tracked; null when none is showing.
    Game::PooledEffect* Shown(const char* name)
    {
        // Find skips inactive objects, so neither the prefab of this name nor copies waiting in
        // the pool are mistaken for an effect on show.
        te::GameObject* found = te::GameObject::Find(osk::NewString(name));
        if (found == nullptr)
            return nullptr;
        // Asking for the base class also finds the TimedEffect that Explosion makes.
        return Track(te::GameObject::GetComponent<Game::PooledEffect>(found));
    }
    static bool IsActive(te::Component* component)
    {
        return te::GameObject::get_activeSelf(te::Component::get_gameObject(component));
    }
    static int32_t Waiting(const char* name) { return ObjectPool::CountWaiting(osk::NewString(name)); }
    // Frames run until the projectile has left play (limit + 1 when it never does).
    int FramesUntilGone(te::Component* projectile, int limit)
    {
        // Counting from 1 makes the result the number of frames run, including the one in which
        // the projectile left.
        for (int frame = 1; frame <= limit; ++frame)
        {
            RunFrame();
            if (!IsActive(projectile))
                return frame;
        }
        return limit + 1;
    }
};

TEST_F(ProjectileTest, AMissileExplodesInTheFramePastItsRangeAndIsTakenAgainFresh)
{
    auto* prefab = FlyingPrefab<Game::HomingMissile>("Missile", "HomingMissile");
    prefab->speed = 20.0f;
    prefab->maxRange = 50.0f;
    // The floor lies far below the flight, so the range alone can end it.
    prefab->minHeight = -100.0f;
    prefab->explosionEffect = Explosion("Boom");
    // A target out of play is not followed: the missile keeps its launch heading.
    Target* target = MakeTarget(Vector3{30.0f, 0.0f, 30.0f});
    // The target stands 45 degrees off the launch heading, so any homing would show as sideways
    // drift in the blast's x.
    te::GameObject::SetActive(te::Component::get_gameObject(target), false);

    auto* missile = Track(Game::HomingMissile::Spawn(prefab, 42, target, Vector3{0.0f, 1.0f, 0.0f}, kNoTurn, 9.0f));
    ASSERT_NE(missile, nullptr);
    EXPECT_NE(missile, prefab);
    EXPECT_TRUE(IsActive(missile));
    EXPECT_EQ(missile->target.Get(), target);
    EXPECT_EQ(missile->sourceSerial, 42);
    EXPECT_FLOAT_EQ(missile->damage, 9.0f);
    EXPECT_FLOAT_EQ(missile->distance, 0.0f);

    // 0.4 units a frame: 50 reached in the 125th frame, passed in the 126th (about 2.5 s).
    const int frames = FramesUntilGone(missile, 200);
    // Whether the sum of 125 steps of 0.4 lands just above or just below 50 is a matter of float
    // rounding, so both frames are accepted.
    EXPECT_GE(frames, 125);
    EXPECT_LE(frames, 126);
    EXPECT_EQ(Waiting("Missile"), 1);
    Game::PooledEffect* boom = Shown("Boom");
    ASSERT_NE(boom, nullptr);
    // The blast appears where the frame before left the missile, because the exploding frame adds
    // no movement. In the 126th frame that is 125 × 0.4 = 50.
    EXPECT_NEAR(boom->GetPosition().z, 0.4f * static_cast<float>(frames - 1), 1e-2f);
    EXPECT_NEAR(boom->GetPosition().x, 0.0f, 1e-4f);
    EXPECT_EQ(target->hits, 0);

    // Taken again, it starts over with nothing travelled and no homing.
    missile->homingElapsed = 3.0f;
    // The missile waits in the pool during this collection and must survive it, as the same object
    // is expected back.
    osk::Collect();
    EXPECT_EQ(Game::HomingMissile::Spawn(prefab, 7, target, Vector3{}, kNoTurn, 1.0f), missile);
    EXPECT_FLOAT_EQ(missile->distance, 0.0f);
    // The 3 seconds planted above stand for an earlier chase. Carried over, they would make the
    // new flight turn hard from its first frame.
    EXPECT_FLOAT_EQ(missile->homingElapsed, 0.0f);
    EXPECT_EQ(missile->sourceSerial, 7);
    EXPECT_EQ(Waiting("Missile"), 0);
}

TEST_F(ProjectileTest, AMissileTurnsGentlyAtFirstThenHomesOnItsTargetAndDamagesIt)
{
    auto* prefab = FlyingPrefab<Game::HomingMissile>("Missile", "HomingMissile");
    prefab->speed = 10.0f;
    prefab->maxRange = 100.0f;
    prefab->minHeight = -100.0f;
    prefab->explosionEffect = Explosion("Boom");
    // The target is about 11.3 units away, 8 to the side and 8 ahead, so a missile that did not
    // turn would miss it.
    Target* target = MakeTarget(Vector3{8.0f, 0.0f, 8.0f});
    RunFrame(); // the target's box settles into the physics scene

    auto* missile = Track(Game::HomingMissile::Spawn(prefab, 5, target, Vector3{}, kNoTurn, 12.5f));
    ASSERT_NE(missile, nullptr);
    RunFrame();
    // Blend 0.02 toward a target 45 degrees off: the heading hardly changes.
    EXPECT_GT(missile->GetForward().x, 0.0f);
    // Two hundredths of the way to a heading of (0.707, 0, 0.707) gives an x of about 0.014, or
    // 0.016 when measured along the arc. The limit leaves room for either.
    EXPECT_LT(missile->GetForward().x, 0.03f);
    EXPECT_NEAR(missile->homingElapsed, 0.02f, 1e-5f);

    // At 0.2 units a frame the range of 100 would take 500 frames, so leaving play within 200
    // means that the missile touched something.
    const int frames = FramesUntilGone(missile, 200);
    EXPECT_LE(frames, 200) << "the missile never reached its target";
    // Exactly one hit: the missile leaves play at the touch, so the same contact cannot count
    // again in later frames.
    EXPECT_EQ(target->hits, 1);
    EXPECT_FLOAT_EQ(target->damageTaken, 12.5f);
    EXPECT_EQ(target->lastSource, 5);
    EXPECT_EQ(Waiting("Missile"), 1);
    ASSERT_NE(Shown("Boom"), nullptr);
}

TEST_F(ProjectileTest, AShellLaunchedLevelCurvesDownAndExplodesBelowItsMinimumHeight)
{
    auto* prefab = FlyingPrefab<Game::Shell>("Shell", "Shell");
    prefab->speed = 10.0f;
    // The range would take 5000 frames, so the fall below the minimum height has to end the
    // flight.
    prefab->maxRange = 1000.0f;
    prefab->minHeight = 0.0f;
    prefab->acceleration = Vector3{0.0f, -1.0f, 0.0f};
    prefab->explosionEffect = Explosion("Blast");

    auto* shell = Track(Game::Shell::Spawn(prefab, 3, Vector3{0.0f, 5.0f, 0.0f}, kNoTurn, 20.0f));
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->sourceSerial, 3);
    float lastHeight = 5.0f;
    int frames = 0;
    // The cap keeps a shell that never comes down from looping forever; the assertion after the
    // loop then fails.
    while (IsActive(shell) && frames < 500)
    {
        RunFrame();
        ++frames;
        // The frame that explodes the shell is left out, since the copy is already back in the
        // pool and no longer flying.
        if (!IsActive(shell))
            break;
        // The height has to drop in the first frame too, because the comparison starts from the
        // launch height of 5.
        EXPECT_LT(shell->GetPosition().y, lastHeight) << "frame " << frames;
        // The heading bends but the speed stays: 0.2 units a frame.
        EXPECT_NEAR(shell->distance, 0.2f * static_cast<float>(frames), 1e-3f);
        lastHeight = shell->GetPosition().y;
    }
    ASSERT_FALSE(IsActive(shell));
    EXPECT_EQ(Waiting("Shell"), 1);
    Game::PooledEffect* blast = Shown("Blast");
    ASSERT_NE(blast, nullptr);
    EXPECT_LT(blast->GetPosition().y, 0.0f);
    // One frame moves the shell 0.2 units at most, so the first position under the floor is no
    // deeper than that. The limit of -0.5 leaves some slack.
    EXPECT_GT(blast->GetPosition().y, -0.5f);
    EXPECT_GT(blast->GetPosition().z, 5.0f);
}

TEST_F(ProjectileTest, ATouchDamagesOnlyWhatImplementsIDamageableAndExplodesTwoUnitsAhead)
{
    // These prefabs have no sphere and no body, and no frames are run. The physics scene therefore
    // cannot touch anything by itself, and the calls to OnTouch below are the only contacts.
    auto* missilePrefab = Prefab<Game::HomingMissile>("Missile", "HomingMissile");
    missilePrefab->explosionEffect = Explosion("Boom");
    auto* shellPrefab = Prefab<Game::Shell>("Shell", "Shell");
    shellPrefab->explosionEffect = missilePrefab->explosionEffect;
    Target* unit = MakeTarget(Vector3{0.0f, 0.0f, 20.0f});
    ::GameObject* wall = MakeGameObject("Wall");
    AddBox(*wall, Vector3f(4.0f, 4.0f, 1.0f), false);
    // The unit's collider is fetched through the script side and the wall's through the native
    // side; OnTouch takes the script wrapper in both cases.
    auto* unitCollider = te::Component::GetComponent<te::Collider>(unit);
    auto* wallCollider = Wrap<te::Collider>(wall->QueryComponent<::Collider>());
    ASSERT_NE(unitCollider, nullptr);
    ASSERT_NE(wallCollider, nullptr);

    struct Case
    {
        bool missile;
        bool damageable;
    };
    const Vector3 at = {1.0f, 2.0f, 3.0f};
    // A quarter turn about y points the projectile along +x, so two units ahead means x goes from
    // 1 to 3 while y and z stay.
    const Quaternion facingX = {0.0f, 0.70710678f, 0.0f, 0.70710678f};
    for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}})
    {
        SCOPED_TRACE(std::string(c.missile ? "missile" : "shell") + (c.damageable ? " on a unit" : " on a wall"));
        // One unit serves all four cases, so its record is cleared before each of them.
        unit->hits = 0;
        unit->damageTaken = 0.0f;
        te::Collider* touched = c.damageable ? unitCollider : wallCollider;
        ProjectileBase* projectile = nullptr;
        if (c.missile)
        {
            // The unit is the missile's target even when the wall is touched. A touch must damage
            // what was touched, not what was aimed at.
            auto* missile = Track(Game::HomingMissile::Spawn(missilePrefab, 11, unit, at, facingX, 6.0f));
            missile->OnTouch(touched);
            projectile = missile;
        }
        else
        {
            auto* shell = Track(Game::Shell::Spawn(shellPrefab, 11, at, facingX, 6.0f));
            shell->OnTouch(touched);
            projectile = shell;
        }
        EXPECT_FALSE(IsActive(projectile));
        EXPECT_EQ(unit->hits, c.damageable ? 1 : 0);
        if (c.damageable)
        {
            EXPECT_FLOAT_EQ(unit->damageTaken, 6.0f);
            EXPECT_EQ(unit->lastSource, 11);
            // The reported point is the projectile's own position, x = 1, and not the blast's
            // place two units further on.
            EXPECT_FLOAT_EQ(unit->lastPoint.x, at.x);
            EXPECT_FLOAT_EQ(unit->lastPoint.z, at.z);
        }
        Game::PooledEffect* boom = Shown("Boom");
        ASSERT_NE(boom, nullptr);
        EXPECT_NEAR(boom->GetPosition().x, at.x + 2.0f, 1e-4f);
        EXPECT_NEAR(boom->GetPosition().y, at.y, 1e-4f);
        EXPECT_NEAR(boom->GetPosition().z, at.z, 1e-4f);
        // The effect would stay on show for 100 s. Left active, it would be found again in the
        // next case and hide a projectile that made no blast.
        boom->Despawn();
    }
}

TEST_F(ProjectileTest, AShellFlyingIntoAWallExplodesThereWithoutDamage)
{
    auto* prefab = FlyingPrefab<Game::Shell>("Shell", "Shell");
    prefab->speed = 10.0f;
    prefab->maxRange = 100.0f;
    prefab->minHeight = -100.0f;
    prefab->explosionEffect = Explosion("Blast");
    ::GameObject* wall = MakeGameObject("Wall");
    // The wall is 1 thick and centred at z = 6, which puts its near face at 5.5.
    te::Transform::set_position(te::GameObject::get_transform(Wrap<te::GameObject>(wall)), Vector3{0.0f, 0.0f, 6.0f});
    AddBox(*wall, Vector3f(4.0f, 4.0f, 1.0f), false);
    // A frame has to pass before the new box can be touched in the physics scene.
    RunFrame();

    auto* shell = Track(Game::Shell::Spawn(prefab, 1, Vector3{}, kNoTurn, 10.0f));
    const int frames = FramesUntilGone(shell, 100);
    // The wall's face is 5.5 ahead: about 27 frames of 0.2, far short of the range.
    EXPECT_GE(frames, 24);
    // The sphere of radius 0.25 meets the face at z = 5.25, after about 26 frames. The bounds
    // allow for the physics step in which the contact is reported.
    EXPECT_LE(frames, 32);
    Game::PooledEffect* blast = Shown("Blast");
    ASSERT_NE(blast, nullptr);
    // The blast is placed two units ahead of the shell, at about 7.3 and so beyond the wall's
    // centre. At the shell itself it would be near 5.3.
    EXPECT_GT(blast->GetPosition().z, 6.0f);
    EXPECT_EQ(Waiting("Shell"), 1);
}

TEST_F(ProjectileTest, ATracerFliesItsDistanceAndEndsInItsImpact)
{
    auto* prefab = Prefab<Game::Tracer>("Tracer", "Tracer");
    // Without spread the tracer keeps the given heading, so its z is the distance it has flown.
    prefab->spread = 0.0f;
    prefab->impactEffect = Explosion("Spark");
    // For a tracer the last argument is the distance it has left to fly, which then counts down to
    // 0.
    auto* tracer = Track(static_cast<Game::Tracer*>(ProjectileBase::Spawn(prefab, Vector3{}, kNoTurn, 3.0f)));
    ASSERT_NE(tracer, nullptr);
    EXPECT_FLOAT_EQ(tracer->distance, 3.0f);
    // Speed 5 over 3 units: 0.6 s, the 30th frame of 0.02 s (the 31st when the float sum stays
    // a rounding above 0).
    const int frames = FramesUntilGone(tracer, 100);
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    Game::PooledEffect* spark = Shown("Spark");
    ASSERT_NE(spark, nullptr);
    // As with the missile, the effect appears where the previous frame left the tracer, at 2.9 for
    // 30 frames or 3.0 for 31.
    EXPECT_NEAR(spark->GetPosition().z, 0.1f * static_cast<float>(frames - 1), 1e-3f);
    EXPECT_EQ(Waiting("Tracer"), 1);
}

TEST_F(ProjectileTest, ATracerBendsSidewaysWithinItsSpreadEachTimeItIsTaken)
{
    auto* prefab = Prefab<Game::Tracer>("Tracer", "Tracer");
    prefab->spread = 0.5f;
    // A fixed seed makes the eight bends the same on each run, so the check on the widest one
    // cannot fail by chance.
    te::Random::InitState(1234);
    // A tracer that always flew straight would pass the limits inside the loop, so the widest bend
    // is kept and checked at the end.
    float widest = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        auto* tracer = Track(static_cast<Game::Tracer*>(ProjectileBase::Spawn(prefab, Vector3{}, kNoTurn, 10.0f)));
        ASSERT_NE(tracer, nullptr);
        const Vector3 forward = tracer->GetForward();
        // forward + (±0.5, 0, 0), normalised: at most 0.5 / sqrt(1.25) to the side, never up.
        EXPECT_LE(std::fabs(forward.x), 0.5f / std::sqrt(1.25f) + 1e-5f);
        EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
        EXPECT_GT(forward.z, 0.0f);
        widest = std::max(widest, std::fabs(forward.x));
        // Given back here, the same copy can be taken in the next pass. Its bend must then start
        // from the given rotation; bends that added up would soon leave the limit.
        tracer->Despawn();
    }
    EXPECT_GT(widest, 0.05f) << "no tracer was bent";
}

TEST_F(ProjectileTest, ABeamSegmentDrawsItsLineToTheLengthAndHidesItsEndEffect)
{
    ::GameObject* beamObject = MakeGameObject("Beam");
    auto* segment = AddGame<Game::BeamSegment>(*beamObject, "BeamSegment");
    auto* line = static_cast<::LineRenderer*>(AddComponent(*MakeGameObject("Line"), "LineRenderer"));
    // The line needs both of its points before Show can place them.
    line->SetPositionCount(2);
    auto* end = AddGame<Game::BehaviourBase>(*MakeGameObject("End"), "BehaviourBase");
    // As a child of the segment, the end effect can be placed by its local z, which is the beam's
    // length.
    end->SetParent(segment->GetTransform());
    segment->line = Wrap<te::LineRenderer>(line);
    segment->endEffect = end;
    // Shown again, a segment starts hidden.
    te::GameObject::SetActive(te::Component::get_gameObject(segment), false);
    // The line and end effect were wired after the component was added, so the object is switched
    // off and on to run its start-up again with both in place.
    te::GameObject::SetActive(te::Component::get_gameObject(segment), true);
    EXPECT_FALSE(line->GetEnabled());
    EXPECT_FALSE(IsActive(end));

    segment->Show(4.0f);
    EXPECT_TRUE(line->GetEnabled());
    // The line starts at the segment's origin and runs along +z, so the length given to Show is
    // the z of its second point.
    EXPECT_EQ(line->GetPosition(0), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(line->GetPosition(1), Vector3f(0.0f, 0.0f, 4.0f));
    EXPECT_TRUE(IsActive(end));
    EXPECT_FLOAT_EQ(end->GetLocalPosition().z, 4.0f);

    segment->Hide();
    EXPECT_FALSE(line->GetEnabled());
    EXPECT_FALSE(IsActive(end));
}

TEST_F(ProjectileTest, SpawningWithoutAPrefabIsRefusedAndLogged)
{
    LogCapture capture;
    EXPECT_EQ(ProjectileBase::Spawn(nullptr, Vector3{}, kNoTurn, 1.0f), nullptr);
    // The typed spawns write the serial and damage onto the copy, so they have to pass a refused
    // spawn on as null before touching it.
    EXPECT_EQ(Game::HomingMissile::Spawn(nullptr, 1, nullptr, Vector3{}, kNoTurn, 1.0f), nullptr);
    EXPECT_EQ(Game::Shell::Spawn(nullptr, 1, Vector3{}, kNoTurn, 1.0f), nullptr);
    EXPECT_TRUE(capture.Contains("no projectile prefab")) << capture.Text();
}
} // namespace
