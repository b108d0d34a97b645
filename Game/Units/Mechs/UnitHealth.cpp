/*
 * Tracks health as damage taken against a maximum, so full health is zero damage and the fraction
 * is worked out on demand. The writers change damage or maximum and then call RaiseChanged, so
 * listeners read the new values.
 */
#include "Game/Units/Mechs/UnitHealth.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace Game
{
using TevraEngine::Mathf;

float UnitHealth::GetFraction()
{
    // A record without a positive maximum has nothing left (and no 0 / 0 to pass on).
    if (!(maximum > 0.0f))
        return 0.0f;
    return Mathf::ClampFloat(1.0f - damage / maximum, 0.0f, 1.0f);
}

bool UnitHealth::ApplyDamage(float amount)
{
    // Written as negated comparisons so that a NaN amount is refused as well.
    if (!(amount > 0.0f) || !(damage < maximum))
        return false;
    // Each armour level removes a tenth of the hit: amount 10 at armour 3 adds 10 - 3 = 7.
    damage += amount + static_cast<float>(armour) * amount * -0.1f;
    RaiseChanged();
    return true;
}

void UnitHealth::SetMaximum(float value)
{
    // Damage stays as it is, so the fraction shifts: 50 damage is 0.5 of 100 but leaves 0.75 of
    // 200.
    maximum = value;
    RaiseChanged();
}

void UnitHealth::Repair(float amount)
{
    damage = Mathf::ClampFloat(damage - amount, 0.0f, maximum);
    RaiseChanged();
}

void UnitHealth::RepairFraction(float fraction)
{
    damage = Mathf::ClampFloat(damage - maximum * fraction, 0.0f, maximum);
    RaiseChanged();
}

void UnitHealth::RepairFully()
{
    damage = 0.0f;
    RaiseChanged();
}

void UnitHealth::SetFraction(float fraction)
{
    // Inverts GetFraction: 0.25 of a maximum of 200 stores 150 damage.
    damage = Mathf::Clamp01(1.0f - fraction) * maximum;
    RaiseChanged();
}

void UnitHealth::RaiseChanged()
{
    Changed.Raise(this);
}

OSK_DEFINE_CLASS(UnitHealth, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(Changed);
    OSK_FIELD(maximum);
    OSK_FIELD(armour);
    OSK_FIELD(damage);
    OSK_METHOD(GetFraction);
    OSK_METHOD(ApplyDamage, "amount");
    OSK_METHOD(SetMaximum, "value");
    OSK_METHOD(Repair, "amount");
    OSK_METHOD(RepairFraction, "fraction");
    OSK_METHOD(RepairFully);
    OSK_METHOD(SetFraction, "fraction");
    OSK_METHOD(RaiseChanged);
}
} // namespace Game
