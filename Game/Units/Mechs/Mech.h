#pragma once
// Game.Mech: the combat unit the factories build and the bots command. A mech prefab is a body
// with a mover, a status display and an optional death part; assembly attaches the two parts
// that make it a particular mech: a chassis (speed, navigation area mode, part of the health)
// and a weapon (the rest of the health). The mech copies its side's upgrade levels into its
// parts, armour and rank insignia and follows later changes of them at once. It moves, stops,
// attacks and stops attacking on order, takes damage, dies, and returns itself and its parts to
// the object pool, forgetting the parts so that a copy taken again has none until assembled.
#include <cstdint>
#include "Game/Units/Mechs/AnimatedPart.h"
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Game/Units/Orders/UnitMover.h"
#include "Game/Units/Battlefield/UnitStatusDisplay.h"
#include "Game/Units/Weapons/WeaponBase.h"

namespace Game
{
struct Mech : CombatUnit
{
    OSK_CLASS(CombatUnit);

    osk::Event<Mech*> Assembled;
    osk::Ref<ChassisPart> chassis; // first part, a child of the mech
    osk::Ref<WeaponBase> weapon;   // second part, a child of the mech
    osk::Ref<UnitMover> mover;
    osk::Ref<AnimatedPart> deathPart; // or null
    osk::Ref<UnitStatusDisplay> statusDisplay;
    osk::Ref<UnitComponentRegistry> upgrades; // the side's, found by tag on first use

    void Ctor();

    // Called on a prefab: a pooled, active copy at the pose, without parts until Assemble.
    Mech* SpawnCopy(TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);
    // Spawns pooled copies of the two part prefabs on the mech, parents them to it and finishes
    // the assembly. A missing prefab, or one that is not of its slot's part type, is logged and
    // the mech left as it was.
    void Assemble(MechPart* chassisPrefab, MechPart* weaponPrefab);
    // Applies the side's levels and the parts' health, speed and area mode; raises Assembled.
    void FinishAssembly();

    void MoveTo(TevraEngine::Vector3 point);
    void Stop();
    // Aims the weapon at the target and fires when aimed and cooled down; repeated every tick
    // while the target is wanted.
    void Attack(CombatUnit* target);
    void StopAttack();
    UnitComponentRegistry* GetUpgrades();

    // Virtual overrides of CombatUnit.
    // The mean of the parts' ratings; 0 without both parts.
    float GetRating();
    // The parts' costs over 60, rounded half to even; 0 without both parts.
    int32_t GetStrengthValue();
    // Hits a mech out of play (already back in the pool) are ignored.
    void TakeDamage(int32_t sourceSerial, float amount, TevraEngine::Vector3 point);
    void RemoveFromPlay();
    void SetSerial(int32_t value);

    // Plays the death part, then leaves play.
    void Die();
    // Whole again, stopped, parts released and forgotten, back in the pool.
    void Release();
    void OnUpgradesChanged(UnitComponentRegistry* registry);
};
} // namespace Game
