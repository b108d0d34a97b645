/*
 * Deals damage at the moment of firing and sends a tracer afterwards purely for show. Fire asks
 * InstantHit for the result; only a hit launches the tracer, raises Shot, starts the cooldown and
 * moves on to the next muzzle. The shot count changes last, because listeners to Shot ask
 * GetMuzzle where the shot came from.
 */
#include "Game/Units/Weapons/HitscanGun.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Weapons/InstantHit.h"
#include "Game/Units/Weapons/MuzzleList.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void HitscanGun::Ctor()
{
    WeaponBase::Ctor();
}

void HitscanGun::OnEnable()
{
    ResetCooldown();
}

TevraEngine::Transform* HitscanGun::GetMuzzle()
{
    // With 3 muzzles the shot counts 0, 1, 2, 3 give muzzles 0, 1, 2, 0.
    return MuzzleAt(muzzles, shotCount);
}

void HitscanGun::ResetCooldown()
{
    osk::CallVirtual<&WeaponBase::StartCooldown>(static_cast<WeaponBase*>(this));
}

void HitscanGun::Fire(CombatUnit* target)
{
    auto* self = static_cast<WeaponBase*>(this);
    if (!IsArmed())
        return;
    TevraEngine::Transform* muzzle = GetMuzzle();
    float hitDistance = 0.0f;
    if (!InstantHit(self, target, hitDistance))
        return;
    // The damage is the gun's; without a muzzle only the tracer is left out.
    if (TevraEngine::Object::op_Inequality(muzzle, nullptr))
        ProjectileBase::Spawn(tracer, TevraEngine::Transform::get_position(muzzle),
                              TevraEngine::Transform::get_rotation(muzzle), hitDistance);
    RaiseShot();
    osk::CallVirtual<&WeaponBase::StartCooldown>(self);
    // Counting before RaiseShot would make BarrelRecoil place its flash at the next muzzle instead
    // of this one.
    ++shotCount;
}

OSK_DEFINE_CLASS(HitscanGun, kGameImageName, kGameNamespace)
{
    OSK_FIELD(tracer);
    OSK_FIELD(muzzles, osk::TypeIs(&MuzzleArrayClass));
    OSK_FIELD(shotCount, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(GetMuzzle);
    OSK_METHOD(ResetCooldown);
    OSK_METHOD(Fire, "target", osk::kVirtual);
}
} // namespace Game
