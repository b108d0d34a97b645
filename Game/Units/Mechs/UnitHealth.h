#pragma once
// Game.UnitHealth: the health record of a combat unit, held inline by the unit and stored with
// its prefab: a maximum, an armour level (each level takes a tenth off every hit) and the damage
// taken so far. Every write raises Changed, except a refused hit.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct UnitHealth : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Event<UnitHealth*> Changed;
    float maximum;
    int32_t armour;
    float damage;

    // 1 - damage / maximum, within 0..1.
    float GetFraction();
    // Adds amount less the armour's share when amount > 0 and the unit is not finished; true
    // when applied. Damage is not clamped: a big hit may take it past the maximum.
    bool ApplyDamage(float amount);
    void SetMaximum(float value);
    void Repair(float amount);
    void RepairFraction(float fraction);
    void RepairFully();
    void SetFraction(float fraction);
    void RaiseChanged();
};
} // namespace Game
