/*
 * Assembles a pooled combat unit from a chassis and a weapon and passes orders, damage and upgrade
 * levels on to its components. Assemble spawns the two parts and calls FinishAssembly, which
 * copies the registry's levels and the parts' stats and subscribes to level changes. Death runs
 * from TakeDamage through Die and the virtual RemoveFromPlay to Release, which undoes the assembly
 * and returns the parts and the mech to the pool. Between Release and the next Assemble both part
 * references are null, so methods that use the parts check them first.
 */
#include "Game/Units/Mechs/Mech.h"
#include <algorithm>
#include <string>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Common/SceneLookups.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// A mech's strength is its parts' price in units of this.
constexpr float kStrengthPrice = 60.0f;

// Puts the mech's object name in front, so the log shows which unit refused.
void LogRefusal(Mech* mech, const std::string& what)
{
    te::Debug::LogError(osk::NewString(osk::ToUtf8(te::Object::get_name(mech)) + ": " + what));
}

// A pooled copy of the prefab as the part type of its slot; a copy of another type goes back to
// the pool and null is returned.
template <class T>
T* SpawnPart(Mech* mech, MechPart* prefab, const char* slot)
{
    te::GameObject* copy = prefab->SpawnCopy(mech->GetPosition(), mech->GetRotation());
    if (copy == nullptr)
    {
        LogRefusal(mech, std::string("the pool gave no ") + slot);
        return nullptr;
    }
    T* part = te::GameObject::GetComponent<T>(copy);
    if (part == nullptr)
    {
        LogRefusal(mech, osk::ToUtf8(te::Object::get_name(prefab)) + " is no " + slot);
        // SpawnCopy has already activated this copy and nothing else refers to it, so it must be
        // switched off and handed back here.
        te::GameObject::SetActive(copy, false);
        ObjectPool::Despawn(copy);
        return nullptr;
    }
    // Parented only once its type is confirmed; MechPart::Release undoes this.
    part->SetParent(mech->GetTransform());
    return part;
}

// Levels of 1, 3 and 2 give rank 3.
int32_t HighestLevel(UnitComponentRegistry* registry)
{
    return std::max({registry->upgradeLevel0, registry->upgradeLevel2, registry->upgradeLevel1});
}
} // namespace

void Mech::Ctor()
{
    CombatUnit::Ctor();
}

Mech* Mech::SpawnCopy(te::Vector3 position, te::Quaternion rotation)
{
    return SpawnPooled<Mech>(this, position, rotation);
}

void Mech::Assemble(MechPart* chassisPrefab, MechPart* weaponPrefab)
{
    // Both prefabs are checked before anything is spawned, so a refusal here leaves nothing to
    // undo.
    if (!te::Object::op_Implicit(chassisPrefab) || !te::Object::op_Implicit(weaponPrefab))
    {
        LogRefusal(this, "cannot be assembled without both a chassis and a weapon");
        return;
    }
    ChassisPart* newChassis = SpawnPart<ChassisPart>(this, chassisPrefab, "chassis");
    if (newChassis == nullptr)
        return;
    WeaponBase* newWeapon = SpawnPart<WeaponBase>(this, weaponPrefab, "weapon");
    // The new chassis is not stored yet, so Release on the mech would not reach it; it goes back
    // to the pool here, and the chassis and weapon fields keep their previous values.
    if (newWeapon == nullptr)
    {
        osk::CallVirtual<&MechPart::Release>(static_cast<MechPart*>(newChassis));
        return;
    }
    chassis = newChassis;
    weapon = newWeapon;
    FinishAssembly();
}

// Each group of settings is applied only if what it needs is there, and Assembled is raised in
// every case, even without a registry or parts. The levels are written into the parts before the
// chassis is asked for its speed, so a speed that depends on the level is up to date.
void Mech::FinishAssembly()
{
    UnitComponentRegistry* registry = GetUpgrades();
    if (registry != nullptr)
    {
        if (health != nullptr)
            health->armour = registry->upgradeLevel1;
        // One subscription however often the mech is assembled.
        registry->LevelsChanged.Unsubscribe<&Mech::OnUpgradesChanged>(this);
        registry->LevelsChanged.Subscribe<&Mech::OnUpgradesChanged>(this);
    }
    if (te::Object::op_Implicit(chassis) && te::Object::op_Implicit(weapon))
    {
        if (registry != nullptr)
        {
            weapon->level = registry->upgradeLevel0;
            chassis->level = registry->upgradeLevel2;
            if (te::Object::op_Implicit(statusDisplay))
                statusDisplay->SetRank(HighestLevel(registry));
        }
        // A chassis share of 60 and a weapon share of 40 make a maximum of 100.
        if (health != nullptr)
            health->SetMaximum(chassis->healthShare + weapon->healthShare);
        if (te::Object::op_Implicit(mover))
        {
            osk::CallVirtual<&UnitMover::SetSpeed>(mover.Get(), chassis->GetSpeed());
            osk::CallVirtual<&UnitMover::SetAreaMode>(mover.Get(), chassis->areaMode);
        }
        // Covers a serial that was set before the mech had a weapon.
        weapon->ownerSerial = serial;
    }
    Assembled.Raise(this);
}

void Mech::MoveTo(te::Vector3 point)
{
    if (te::Object::op_Implicit(mover))
        osk::CallVirtual<&UnitMover::MoveTo>(mover.Get(), point);
}

void Mech::Stop()
{
    if (te::Object::op_Implicit(mover))
        osk::CallVirtual<&UnitMover::Stop>(mover.Get());
}

void Mech::Attack(CombatUnit* target)
{
    if (!te::Object::op_Implicit(weapon) || !te::Object::op_Implicit(target))
        return;
    const te::Vector3 to = target->GetPosition();
    const te::Vector3 from = GetPosition();
    // The aim is a direction, not a point: from (1, 0, 2) to a target at (4, 0, 6) it is (3, 0,
    // 4), not normalized here.
    weapon->AimAt(te::Vector3{to.x - from.x, to.y - from.y, to.z - from.z});
    osk::CallVirtual<&WeaponBase::Fire>(weapon.Get(), target);
}

void Mech::StopAttack()
{
    if (te::Object::op_Implicit(weapon))
        weapon->StopAiming();
}

UnitComponentRegistry* Mech::GetUpgrades()
{
    // A registry found once is kept until it is gone or Release clears it, which saves a lookup by
    // tag on each call. Callers test the result for null.
    if (!te::Object::op_Implicit(upgrades))
        upgrades = UnitComponentRegistry::FindByTag(GetTag());
    return upgrades;
}

float Mech::GetRating()
{
    if (!te::Object::op_Implicit(chassis) || !te::Object::op_Implicit(weapon))
        return 0.0f;
    return (chassis->rating + weapon->rating) * 0.5f;
}

int32_t Mech::GetStrengthValue()
{
    if (!te::Object::op_Implicit(chassis) || !te::Object::op_Implicit(weapon))
        return CombatUnit::GetStrengthValue();
    // Costs of 100 and 50 give 150 / 60 = 2.5, which rounds to the even 2. The cast makes this a
    // float division; the sum itself is still taken in integers.
    return RoundToIntSafe(static_cast<float>(weapon->cost + chassis->cost) / kStrengthPrice);
}

// The conditions run left to right, so ApplyDamage is not even called for a mech out of play. A
// hit it turns down ends here too; an accepted one goes to the base first, and only then is the
// remaining health checked for death.
void Mech::TakeDamage(int32_t sourceSerial, float amount, te::Vector3 point)
{
    // A released mech sits whole in the pool; a late hit must neither wound nor remove it again.
    if (health == nullptr || !IsInPlay() || !health->ApplyDamage(amount))
        return;
    CombatUnit::TakeDamage(sourceSerial, amount, point);
    if (GetHealthFraction() <= 0.0f)
        Die();
}

// The base goes first, while the mech still has its parts and is active; Release then strips and
// pools it.
void Mech::RemoveFromPlay()
{
    CombatUnit::RemoveFromPlay();
    Release();
}

// The weapon holds its own copy of the serial, so the two must change together.
void Mech::SetSerial(int32_t value)
{
    serial = value;
    if (te::Object::op_Implicit(weapon))
        weapon->ownerSerial = value;
}

// The death part is started before the mech leaves play, because Release switches the mech's
// object off and clears its state.
void Mech::Die()
{
    if (te::Object::op_Implicit(deathPart))
        osk::CallVirtual<&AnimatedPart::Activate>(deathPart.Get());
    osk::CallVirtual<&CombatUnit::RemoveFromPlay>(static_cast<CombatUnit*>(this));
}

// The parts are released before the mech's own object: each one detaches itself, so it does not
// enter the pool as the child of a mech that may be reused without it.
void Mech::Release()
{
    if (health != nullptr)
        health->RepairFully();
    Stop();
    // Without this a mech waiting in the pool would go on receiving its old side's level changes.
    // It must happen before upgrades is cleared, while the registry is still known.
    if (UnitComponentRegistry* registry = GetUpgrades())
        registry->LevelsChanged.Unsubscribe<&Mech::OnUpgradesChanged>(this);
    // The copy may come back for another side: its registry is looked up again then.
    upgrades = nullptr;
    // Forgotten once released: the parts may already serve another mech.
    if (te::Object::op_Implicit(chassis))
        osk::CallVirtual<&MechPart::Release>(static_cast<MechPart*>(chassis.Get()));
    if (te::Object::op_Implicit(weapon))
        osk::CallVirtual<&MechPart::Release>(static_cast<MechPart*>(weapon.Get()));
    chassis = nullptr;
    weapon = nullptr;
    te::GameObject* object = te::Component::get_gameObject(this);
    te::GameObject::SetActive(object, false);
    ObjectPool::Despawn(object);
}

// Repeats the level-dependent steps of FinishAssembly; the health maximum and the area mode come
// from the parts and stay as they are. Armour is set before the parts are checked, so it follows
// an upgrade even when a part is missing.
void Mech::OnUpgradesChanged(UnitComponentRegistry* registry)
{
    if (registry == nullptr)
        return;
    if (health != nullptr)
        health->armour = registry->upgradeLevel1;
    if (!te::Object::op_Implicit(chassis) || !te::Object::op_Implicit(weapon))
        return;
    weapon->level = registry->upgradeLevel0;
    chassis->level = registry->upgradeLevel2;
    if (te::Object::op_Implicit(mover))
        osk::CallVirtual<&UnitMover::SetSpeed>(mover.Get(), chassis->GetSpeed());
    if (te::Object::op_Implicit(statusDisplay))
        statusDisplay->SetRank(HighestLevel(registry));
}

OSK_DEFINE_CLASS(Mech, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Assembled);
    // The parts and the registry are not serialized, since they belong to one spawned copy and are
    // filled in at run time.
    OSK_FIELD(chassis, osk::kNotSerialized);
    OSK_FIELD(weapon, osk::kNotSerialized);
    OSK_FIELD(mover);
    OSK_FIELD(deathPart);
    OSK_FIELD(statusDisplay);
    OSK_FIELD(upgrades, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SpawnCopy, "position", "rotation");
    OSK_METHOD(Assemble, "chassisPrefab", "weaponPrefab");
    OSK_METHOD(FinishAssembly);
    OSK_METHOD(MoveTo, "point");
    OSK_METHOD(Stop);
    OSK_METHOD(Attack, "target");
    OSK_METHOD(StopAttack);
    OSK_METHOD(GetUpgrades);
    OSK_METHOD(GetRating, osk::kVirtual);
    OSK_METHOD(GetStrengthValue, osk::kVirtual);
    OSK_METHOD(TakeDamage, "sourceSerial", "amount", "point", osk::kVirtual);
    OSK_METHOD(RemoveFromPlay, osk::kVirtual);
    OSK_METHOD(SetSerial, "serial", osk::kVirtual);
    OSK_METHOD(Die);
    OSK_METHOD(Release);
    OSK_METHOD(OnUpgradesChanged, "registry");
}
} // namespace Game
