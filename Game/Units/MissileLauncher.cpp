/*
 * Fires homing missiles as a volley spread over several frames. Fire only stores the target and
 * begins the volley; Tick, run from Update, launches the shots as they fall due and then lets the
 * base count its cooldown. The volley's progress lives in shotIndex, volleyLeft and shotTimer,
 * which the volley helpers share.
 */
#include "Game/Units/MissileLauncher.h"
#include "Game/Units/GameImage.h"
#include "Game/Units/MuzzleList.h"
#include "Game/Units/Volley.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void MissileLauncher::Ctor()
{
    WeaponBase::Ctor();
    shotInterval = 0.1f;
}

void MissileLauncher::OnEnable()
{
    ResetVolley();
}

void MissileLauncher::Update()
{
    Tick();
}

TevraEngine::Transform* MissileLauncher::GetMuzzle()
{
    // Shows the muzzle of the next shot without advancing the volley.
    return MuzzleAt(muzzles, shotIndex);
}

void MissileLauncher::ResetVolley()
{
    // Clearing the count drops the shots left over from before the launcher was disabled, so they
    // do not go off when it is enabled again.
    volleyLeft = 0;
    osk::CallVirtual<&WeaponBase::StartCooldown>(static_cast<WeaponBase*>(this));
}

void MissileLauncher::Fire(CombatUnit* newTarget)
{
    if (!IsArmed())
        return;
    // Missiles home on their target: there is nothing to launch them at without one.
    if (!TevraEngine::Object::op_Inequality(newTarget, nullptr))
    {
        TevraEngine::Debug::LogError(osk::NewString("Weapon " + osk::ToUtf8(TevraEngine::Object::get_name(this)) +
                                                    ": no target to launch missiles at; it does not fire"));
        return;
    }
    // Stored before the volley begins because the missiles leave in later Tick calls, which read
    // the target from this field.
    target = newTarget;
    BeginVolley(this, muzzles, shotIndex, volleyLeft);
}

void MissileLauncher::Tick()
{
    // Null means that no shot is due this frame, which leaves just the cooldown to run.
    if (TevraEngine::Transform* muzzle = DueVolleyShot(muzzles, shotInterval, shotIndex, volleyLeft, shotTimer))
    {
        // The pose is read once so that the missile and the muzzle effect start from the same
        // place.
        const TevraEngine::Vector3 position = TevraEngine::Transform::get_position(muzzle);
        const TevraEngine::Quaternion rotation = TevraEngine::Transform::get_rotation(muzzle);
        HomingMissile::Spawn(projectile, ownerSerial, target, position, rotation, damage);
        if (TevraEngine::Object::op_Inequality(muzzleEffect, nullptr))
            PooledEffect::Spawn(muzzleEffect, position, rotation);
        // Counted after the launch, so shotIndex still names the firing muzzle while the missile
        // and effect are spawned.
        CountVolleyShot(this, shotIndex, volleyLeft);
    }
    // Runs on frames with and without a shot, so the cooldown does not depend on the volley's
    // pace.
    WeaponBase::Tick();
}

OSK_DEFINE_CLASS(MissileLauncher, kGameImageName, kGameNamespace)
{
    OSK_FIELD(projectile);
    OSK_FIELD(muzzleEffect);
    OSK_FIELD(muzzles, osk::TypeIs(&MuzzleArrayClass));
    OSK_FIELD(target, osk::kNotSerialized);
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
