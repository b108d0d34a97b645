// Turrets turning to their aim: the turn's time at the turn speed, aims straight ahead, the
// vertical part of the aim ignored, holding the world heading while the body turns, easing back
// to rest, and nothing moving while the game is paused.
#include <gtest/gtest.h>
#include <cmath>
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Weapons/HoldingTurret.h"
#include "Game/Units/Weapons/ReturningTurret.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;
using Game::HoldingTurret;
using te::Quaternion;
using te::Vector3;

// Heading in degrees from world forward, positive toward the right: Yaw(90) looks along (1, 0, 0)
// and Yaw(-90) along (-1, 0, 0).
Quaternion Yaw(float degrees)
{
    return Quaternion::LookRotation(
        {std::sin(degrees * 3.14159265f / 180.0f), 0.0f, std::cos(degrees * 3.14159265f / 180.0f)}, Vector3::get_up());
}

class TurretAimingTest : public GameSceneTest
{
protected:
    // A turret as the child of a mech body at the body's rotation.
    HoldingTurret* MakeTurret(const char* className, Quaternion bodyRotation)
    {
        ::GameObject* body = MakeGameObject("Body");
        ::GameObject* head = MakeGameObject("Head");
        // The class name selects the kind created; a ReturningTurret is handled through the
        // HoldingTurret pointer too.
        auto* turret = AddGame<HoldingTurret>(*head, className);
        m_Body = te::GameObject::get_transform(Wrap<te::GameObject>(body));
        te::Transform::set_rotation(m_Body, bodyRotation);
        turret->SetParent(m_Body);
        // Clears the local rotation after parenting, so the head rests in line with the body
        // whatever heading the body was given.
        turret->SetLocalRotation(Quaternion::get_identity());
        RunFrame(); // the turret starts
        return turret;
    }
    static float AngleTo(HoldingTurret* turret, Quaternion rotation)
    {
        return Quaternion::Angle(turret->GetRotation(), rotation);
    }
    te::Transform* m_Body = nullptr;
};

TEST_F(TurretAimingTest, ANinetyDegreeTurnTakesAQuarterSecondAtTheDefaultRate)
{
    // Frames are 0.02 s: the turn is not complete after 12 frames and is after 13.
    HoldingTurret* turret = MakeTurret("HoldingTurret", Quaternion::get_identity());
    EXPECT_EQ(turret->turnSpeed, 360.0f);
    turret->AimAt({1.0f, 0.0f, 0.0f});
    // 90 degrees at 360 per second is 0.25 s, or 12.5 frames, which is why the turn ends during
    // the thirteenth.
    EXPECT_NEAR(turret->turnTime, 0.25f, 1e-4f);
    EXPECT_FALSE(turret->IsAimed());
    RunFrames(6);
    EXPECT_GT(AngleTo(turret, Yaw(90.0f)), 30.0f);
    RunFrames(6);
    // 0.24 s of 0.25 s: an even turn would have 3.6 degrees left, which is short of the goal but
    // already inside the tolerance for being aimed.
    EXPECT_GT(AngleTo(turret, Yaw(90.0f)), 1.0f);
    EXPECT_TRUE(turret->IsAimed()); // within the 5 degree tolerance
    RunFrame();
    EXPECT_LT(AngleTo(turret, Yaw(90.0f)), 0.05f);
}

TEST_F(TurretAimingTest, AimsAreHorizontalAndStraightAheadIsStillAnAim)
{
    // Directions and expected headings are in world space. The height is dropped before the
    // heading is taken, so (1, 40, 0) still means 90 degrees.
    const struct
    {
        const char* name;
        float bodyYaw;
        Vector3 direction;
        float aimYaw;
    } cases[] = {
        {"right", 0.0f, {1.0f, 0.0f, 0.0f}, 90.0f},
        {"right and far above", 0.0f, {1.0f, 40.0f, 0.0f}, 90.0f},
        {"world forward from a body turned right", 90.0f, {0.0f, 0.0f, 1.0f}, 0.0f},
        {"world forward and below, from behind", 180.0f, {0.0f, -3.0f, 2.0f}, 0.0f},
        {"already aimed", 45.0f, {1.0f, 0.0f, 1.0f}, 45.0f},
    };
    for (const char* kind : {"HoldingTurret", "ReturningTurret"})
        for (const auto& test : cases)
        {
            SCOPED_TRACE(testing::Message() << kind << ": " << test.name);
            HoldingTurret* turret = MakeTurret(kind, Yaw(test.bodyYaw));
            turret->AimAt(test.direction);
            // 0.6 s, enough for the longest turn in the table: 180 degrees take 0.5 s.
            RunFrames(30);
            EXPECT_LT(AngleTo(turret, Yaw(test.aimYaw)), 0.05f);
            EXPECT_TRUE(turret->IsAimed());
        }
}

TEST_F(TurretAimingTest, AHoldingTurretKeepsItsWorldHeadingWhileTheBodyTurns)
{
    HoldingTurret* turret = MakeTurret("HoldingTurret", Quaternion::get_identity());
    // The turret already faces this way, so nothing turns, yet it has to count as an aim or the
    // heading would not be held below.
    turret->AimAt({0.0f, 0.0f, 1.0f});
    RunFrame();
    te::Transform::set_rotation(m_Body, Yaw(60.0f));
    RunFrame();
    EXPECT_LT(AngleTo(turret, Quaternion::get_identity()), 0.05f);
    EXPECT_TRUE(turret->IsAimed());

    // Once aiming stops it turns with the body again.
    turret->StopAiming();
    te::Transform::set_rotation(m_Body, Yaw(-30.0f));
    RunFrames(5);
    // Holding heading 0 on a body at 60 left the head at -60 relative to the body. That offset
    // stays after aiming stops, so with the body at -30 the head points to -90, 60 degrees away.
    EXPECT_NEAR(AngleTo(turret, Yaw(-30.0f)), 60.0f, 0.05f);
}

TEST_F(TurretAimingTest, AReturningTurretEasesBackToRestOnceAimingStops)
{
    HoldingTurret* turret = MakeTurret("ReturningTurret", Yaw(20.0f));
    // World heading -90 on a body at 20 is -110 relative to the body, the angle the turret has to
    // come back from.
    turret->AimAt({-1.0f, 0.0f, 0.0f});
    RunFrames(30);
    ASSERT_LT(AngleTo(turret, Yaw(-90.0f)), 0.05f);
    turret->StopAiming();
    RunFrame();
    const float afterOne = Quaternion::Angle(turret->GetLocalRotation(), Quaternion::get_identity());
    // One frame must move it from 110 degrees but not far: below 110 shows that the return has
    // begun, above 80 that it does not snap to rest.
    EXPECT_GT(afterOne, 80.0f);
    EXPECT_LT(afterOne, 110.0f);
    RunFrames(150);
    EXPECT_LT(Quaternion::Angle(turret->GetLocalRotation(), Quaternion::get_identity()), 0.5f);
}

TEST_F(TurretAimingTest, NeitherKindMovesWhileTheGameIsPaused)
{
    for (const char* kind : {"HoldingTurret", "ReturningTurret"})
    {
        SCOPED_TRACE(kind);
        HoldingTurret* turret = MakeTurret(kind, Yaw(30.0f));
        // 10 degrees off rest on a body at 30 gives world heading 40, away from both the aim at 90
        // and the rest at 30, so a movement toward either would show.
        turret->SetLocalRotation(Yaw(10.0f));
        Time().SetTimeScale(0.0f);
        turret->AimAt({1.0f, 0.0f, 0.0f});
        RunFrames(5);
        turret->StopAiming();
        RunFrames(5);
        EXPECT_LT(AngleTo(turret, Yaw(40.0f)), 0.05f);
        // Restored inside the loop because MakeTurret runs a frame to start the next turret, and
        // that should happen in running time.
        Time().SetTimeScale(1.0f);
    }
}
} // namespace
