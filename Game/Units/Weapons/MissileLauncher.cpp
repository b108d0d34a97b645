/*
 * Launches homing missiles one by one after a single attack order. Fire only stores the target and
 * begins the volley; Tick launches a missile whenever the base reports a muzzle as due. The target
 * must therefore be remembered between frames.
 */
#include "Game/Units/Weapons/MissileLauncher.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void MissileLauncher::Ctor()
{
    VolleyLauncher::Ctor();
}

void MissileLauncher::Update()
{
    Tick();
}

void MissileLauncher::Fire(CombatUnit* newTarget)
{
    // An unarmed launcher is an ordinary case and returns silently, unlike the missing target
    // below, which is logged.
    if (!IsArmed())
        return;
    // Missiles home on their target: there is nothing to launch them at without one.
    if (!TevraEngine::Object::op_Inequality(newTarget, nullptr))
    {
        TevraEngine::Debug::LogError(osk::NewString("Weapon " + osk::ToUtf8(TevraEngine::Object::get_name(this)) +
                                                    ": no target to launch missiles at; it does not fire"));
        return;
    }
    // Set before the volley begins, since every missile launched later from Tick reads it.
    target = newTarget;
    BeginVolley();
}

void MissileLauncher::Tick()
{
    if (TevraEngine::Transform* muzzle = DueShot())
    {
        const TevraEngine::Vector3 position = TevraEngine::Transform::get_position(muzzle);
        const TevraEngine::Quaternion rotation = TevraEngine::Transform::get_rotation(muzzle);
        // The target may have left play since Fire; the missile is launched all the same and flies
        // straight on.
        HomingMissile::Spawn(projectile, ownerSerial, target, position, rotation, damage);
        if (TevraEngine::Object::op_Inequality(muzzleEffect, nullptr))
            PooledEffect::Spawn(muzzleEffect, position, rotation);
        // Moves the volley on to the next muzzle, so it has to follow the launch.
        CountShot();
    }
    // Runs on every frame, with or without a launch, so the cooldown goes on during the volley.
    WeaponBase::Tick();
}

OSK_DEFINE_CLASS(MissileLauncher, kGameImageName, kGameNamespace)
{
    OSK_FIELD(projectile);
    OSK_FIELD(muzzleEffect);
    OSK_FIELD(target, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Update);
    OSK_METHOD(Fire, "target", osk::kVirtual);
    OSK_METHOD(Tick);
}
} // namespace Game
