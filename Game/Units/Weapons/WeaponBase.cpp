/*
 * Keeps a weapon's cooldown, damage figures and link to its turret. A subclass's Fire can test
 * IsArmed, which joins the turret's aim with the cooldown, and start the wait with StartCooldown;
 * Tick then counts it down. Fired is raised at each cooldown start and Shot at each RaiseShot
 * call, so a volley gives one Fired but a Shot for each projectile.
 */
#include "Game/Units/Weapons/WeaponBase.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace
{
osk::Class* GameObjectArrayClass()
{
    return osk::GetArrayClass(TevraEngine::GameObject::GetClass(), 1);
}
} // namespace

void WeaponBase::Ctor()
{
    MechPart::Ctor();
    damage = 1.0f;
    range = 5.0f;
    cooldown = 1.0f;
}

void WeaponBase::SetShown(bool shown)
{
    SetObjectsShown(shownObjects, shown);
}

float WeaponBase::GetCooldownProgress()
{
    // A weapon without a cooldown is always fully ready (no 0 / 0).
    if (cooldown <= 0.0f)
        return 1.0f;
    // With a cooldown of 2 and 0.5 left this gives 0.75. cooldownLeft can end slightly below 0, so
    // the result can slightly exceed 1.
    return 1.0f - cooldownLeft / cooldown;
}

bool WeaponBase::IsReady()
{
    return cooldownLeft <= 0.0f;
}

float WeaponBase::GetDamagePerSecond()
{
    // A weapon without a cooldown hits once a frame: no finite rate describes it, and an
    // infinite one would poison every sum it joins.
    if (cooldown <= 0.0f)
        return damage;
    // Damage 10 every 0.5 s makes 20. The level bonus of GetDamage is not included.
    return damage / cooldown;
}

void WeaponBase::Fire(CombatUnit*) {}

void WeaponBase::StartCooldown()
{
    // Set before the event, so a listener of Fired already sees the weapon cooling down.
    cooldownLeft = cooldown;
    Fired.Raise(this);
}

bool WeaponBase::CanFire()
{
    if (!TevraEngine::Object::op_Implicit(turret))
        return true;
    return osk::CallVirtual<&TurretAimer::IsAimed>(turret.Get());
}

bool WeaponBase::IsArmed()
{
    return CanFire() && osk::CallVirtual<&WeaponBase::IsReady>(this);
}

float WeaponBase::GetDamage()
{
    // Each level adds a tenth of the base damage: 10 at level 3 gives 13.
    return damage + damage * static_cast<float>(level) * 0.1f;
}

void WeaponBase::Update()
{
    // Tick is not virtual, so this runs the WeaponBase version; a subclass with its own Tick needs
    // its own Update, as ShellLauncher has.
    Tick();
}

void WeaponBase::Tick()
{
    if (cooldownLeft > 0.0f)
        cooldownLeft -= TevraEngine::Time::get_deltaTime();
}

void WeaponBase::AimAt(TevraEngine::Vector3 direction)
{
    if (TevraEngine::Object::op_Implicit(turret))
        osk::CallVirtual<&TurretAimer::AimAt>(turret.Get(), direction);
}

void WeaponBase::StopAiming()
{
    if (TevraEngine::Object::op_Implicit(turret))
        osk::CallVirtual<&TurretAimer::StopAiming>(turret.Get());
}

void WeaponBase::RaiseShot()
{
    Shot.Raise(this);
}

OSK_DEFINE_CLASS(WeaponBase, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Fired);
    OSK_FIELD(Shot);
    OSK_FIELD(turret);
    OSK_FIELD(damage);
    OSK_FIELD(range);
    OSK_FIELD(cooldown);
    OSK_FIELD(healthShare);
    OSK_FIELD(level);
    OSK_FIELD(shownObjects, osk::TypeIs(&GameObjectArrayClass));
    OSK_FIELD(ownerSerial, osk::kNotSerialized);
    OSK_FIELD(cooldownLeft, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetShown, "shown", osk::kVirtual);
    OSK_METHOD(GetCooldownProgress, osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(GetDamagePerSecond, osk::kVirtual);
    OSK_METHOD(Fire, "target", osk::kVirtual);
    OSK_METHOD(StartCooldown, osk::kVirtual);
    OSK_METHOD(CanFire);
    OSK_METHOD(IsArmed);
    OSK_METHOD(GetDamage);
    OSK_METHOD(Tick);
    OSK_METHOD(AimAt, "direction");
    OSK_METHOD(StopAiming);
    OSK_METHOD(RaiseShot);
    OSK_MESSAGE(Update);
}
} // namespace Game
