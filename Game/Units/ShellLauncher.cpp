/*
 * Spreads a volley over several frames. Fire only begins one, and Tick, called from Update,
 * releases each shell as it falls due and then runs the base weapon's countdown. Both work on
 * shotIndex and volleyLeft, and OnEnable drops whatever an earlier activation left in volleyLeft.
 */
#include "Game/Units/ShellLauncher.h"
#include "Game/Units/GameImage.h"
#include "Game/Units/MuzzleList.h"
#include "Game/Units/Volley.h"

namespace Game
{
void ShellLauncher::Ctor()
{
    WeaponBase::Ctor();
    shotInterval = 0.1f;
}

void ShellLauncher::OnEnable()
{
    ResetVolley();
}

void ShellLauncher::Update()
{
    Tick();
}

TevraEngine::Transform* ShellLauncher::GetMuzzle()
{
    return MuzzleAt(muzzles, shotIndex);
}

void ShellLauncher::ResetVolley()
{
    volleyLeft = 0;
    osk::CallVirtual<&WeaponBase::StartCooldown>(static_cast<WeaponBase*>(this));
}

// The target is ignored, as the shells simply follow the muzzle's rotation.
void ShellLauncher::Fire(CombatUnit*)
{
    if (IsArmed())
        BeginVolley(this, muzzles, shotIndex, volleyLeft);
}

void ShellLauncher::Tick()
{
    if (TevraEngine::Transform* muzzle = DueVolleyShot(muzzles, shotInterval, shotIndex, volleyLeft, shotTimer))
    {
        // GetDamage is asked again for each shell, so a change during a volley counts from the
        // next shell on.
        Shell::Spawn(projectile, ownerSerial, TevraEngine::Transform::get_position(muzzle),
                     TevraEngine::Transform::get_rotation(muzzle), GetDamage());
        CountVolleyShot(this, shotIndex, volleyLeft);
    }
    // Qualified because this Tick hides the base's; a plain call would recurse.
    WeaponBase::Tick();
}

OSK_DEFINE_CLASS(ShellLauncher, kGameImageName, kGameNamespace)
{
    OSK_FIELD(projectile);
    OSK_FIELD(muzzles, osk::TypeIs(&MuzzleArrayClass));
    OSK_FIELD(shotInterval);
    OSK_FIELD(shotIndex, osk::kNotSerialized);
    OSK_FIELD(volleyLeft, osk::kNotSerialized);
    OSK_FIELD(shotTimer, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
    OSK_METHOD(GetMuzzle);
    OSK_METHOD(ResetVolley);
    OSK_METHOD(Fire, "target", osk::kVirtual);
    OSK_METHOD(Tick);
}
} // namespace Game
