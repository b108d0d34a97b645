/*
 * Turns a Fire call into a volley that Tick releases over the following frames, at most one shell
 * per frame, and keeps the cooldown running.
 */
#include "Game/Units/Weapons/ShellLauncher.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void ShellLauncher::Ctor()
{
    VolleyLauncher::Ctor();
}

void ShellLauncher::Update()
{
    Tick();
}

void ShellLauncher::Fire(CombatUnit*)
{
    if (IsArmed())
        BeginVolley();
}

void ShellLauncher::Tick()
{
    if (TevraEngine::Transform* muzzle = DueShot())
    {
        Shell::Spawn(projectile, ownerSerial, TevraEngine::Transform::get_position(muzzle),
                     TevraEngine::Transform::get_rotation(muzzle), GetDamage());
        CountShot();
    }
    // Update calls only this Tick, so without this line the cooldown would never run down.
    WeaponBase::Tick();
}

OSK_DEFINE_CLASS(ShellLauncher, kGameImageName, kGameNamespace)
{
    OSK_FIELD(projectile);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Update);
    OSK_METHOD(Fire, "target", osk::kVirtual);
    OSK_METHOD(Tick);
}
} // namespace Game
