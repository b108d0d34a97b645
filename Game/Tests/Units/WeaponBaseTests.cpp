// The weapon base: a weapon fires only once its turret is aimed and its cooldown is over, the
// cooldown counts down frame by frame, and Shot and Fired tell their listeners.
#include <gtest/gtest.h>
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Weapons/HoldingTurret.h"
#include "Game/Units/Weapons/TurretAimer.h"
#include "Game/Units/Weapons/WeaponBase.h"
#include "Platform/ScriptRuntime/Collector.h"

namespace gametests
{
// GameTests.Gun: a weapon kind that fires the way every kind does: only when aimed and ready, a
// shot, then the cooldown.
struct Gun : Game::WeaponBase
{
    OSK_CLASS(Game::WeaponBase);
    int32_t triggers;

    void Fire(Game::CombatUnit*)
    {
        ++triggers;
        if (!CanFire() || !osk::CallVirtual<&Game::WeaponBase::IsReady>(static_cast<Game::WeaponBase*>(this)))
            return;
        RaiseShot();
        osk::CallVirtual<&Game::WeaponBase::StartCooldown>(static_cast<Game::WeaponBase*>(this));
    }
};

// GameTests.WeaponWatcher: records the frame of every Shot and Fired event.
struct WeaponWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t shots;
    int32_t fired;
    void OnShot(Game::WeaponBase*) { ++shots; }
    void OnFired(Game::WeaponBase* weapon) { fired += weapon->IsReady() ? 1000 : 1; }
};

OSK_DEFINE_CLASS(Gun, kImageName, kNamespace)
{
    OSK_FIELD(triggers);
    OSK_METHOD(Fire, "target", osk::kVirtual);
}

OSK_DEFINE_CLASS(WeaponWatcher, kImageName, kNamespace)
{
    OSK_FIELD(shots);
    OSK_FIELD(fired);
    OSK_METHOD(OnShot, "weapon");
    OSK_METHOD(OnFired, "weapon");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::WeaponBase;
using gametests::Gun;
using gametests::WeaponWatcher;

class WeaponBaseTest : public GameSceneTest
{
protected:
    Gun* MakeGun(float cooldown)
    {
        Gun* gun = AddTestScript<Gun>(*MakeGameObject("Gun"), "Gun");
        gun->cooldown = cooldown;
        m_Watcher = static_cast<WeaponWatcher*>(osk::AllocateObject(WeaponWatcher::GetClass()));
        m_Keep = osk::NewArray(WeaponWatcher::GetClass(), 1);
        osk::ArrayElements<WeaponWatcher*>(m_Keep.Get())[0] = m_Watcher;
        gun->Shot.Subscribe<&WeaponWatcher::OnShot>(m_Watcher);
        gun->Fired.Subscribe<&WeaponWatcher::OnFired>(m_Watcher);
        return gun;
    }
    static void Fire(Gun* gun) { osk::CallVirtual<&WeaponBase::Fire>(static_cast<WeaponBase*>(gun), nullptr); }
    WeaponWatcher* m_Watcher = nullptr;
    osk::Ref<osk::Array> m_Keep;
};

TEST_F(WeaponBaseTest, AFixedWeaponFiresAtOnceAndAgainOnlyOnceCooledDown)
{
    Gun* gun = MakeGun(1.0f);
    EXPECT_TRUE(gun->CanFire());
    // Aiming a weapon without a turret does nothing.
    gun->AimAt({1.0f, 0.0f, 0.0f});
    gun->StopAiming();
    Fire(gun);
    EXPECT_EQ(m_Watcher->shots, 1);
    EXPECT_EQ(m_Watcher->fired, 1); // raised after the cooldown restarted
    EXPECT_FLOAT_EQ(gun->GetCooldownProgress(), 0.0f);

    // 0.02 s frames: the summed delta times reach the cooldown of 1 s in the 50th frame (the 51st
    // when the float sum falls a rounding short).
    int frames = 0;
    while (!gun->IsReady() && frames < 100)
    {
        Fire(gun);
        RunFrame();
        ++frames;
    }
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 51);
    EXPECT_EQ(m_Watcher->shots, 1);
    EXPECT_LE(gun->cooldownLeft, 0.0f);
    EXPECT_GE(gun->GetCooldownProgress(), 1.0f);
    // A weapon that is ready counts down no further.
    const float left = gun->cooldownLeft;
    RunFrames(3);
    EXPECT_EQ(gun->cooldownLeft, left);
    Fire(gun);
    EXPECT_EQ(m_Watcher->shots, 2);
    EXPECT_EQ(gun->triggers, frames + 2); // the first shot, one a frame, the second shot
}

TEST_F(WeaponBaseTest, ATurretedWeaponFiresOnlyWhileItsTurretIsAimed)
{
    Gun* gun = MakeGun(0.1f);
    auto* turret = AddGame<Game::HoldingTurret>(*MakeGameObject("Turret"), "HoldingTurret");
    gun->turret = turret;
    RunFrame();
    gun->AimAt({-1.0f, 0.0f, 0.0f}); // a quarter turn: 0.25 s
    int firstShotFrame = -1;
    for (int frame = 1; frame <= 20 && firstShotFrame < 0; ++frame)
    {
        Fire(gun);
        if (m_Watcher->shots > 0)
            firstShotFrame = frame;
        RunFrame();
    }
    // Within the 5 degree tolerance a little before the turn's end.
    EXPECT_GE(firstShotFrame, 11);
    EXPECT_LE(firstShotFrame, 13);

    // Aiming elsewhere: no shot until the new turn has come round, though the weapon is ready.
    gun->AimAt({1.0f, 0.0f, 0.0f});
    RunFrames(10);
    ASSERT_TRUE(gun->IsReady());
    Fire(gun);
    EXPECT_EQ(m_Watcher->shots, 1);
    RunFrames(20);
    Fire(gun);
    EXPECT_EQ(m_Watcher->shots, 2);

    // Without a turret object (destroyed) the weapon counts as fixed.
    te::Object::DestroyImmediate(te::Component::get_gameObject(turret));
    RunFrames(10);
    gun->AimAt({0.0f, 0.0f, -1.0f});
    Fire(gun);
    EXPECT_EQ(m_Watcher->shots, 3);
}
} // namespace
