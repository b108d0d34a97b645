/*
 * Joins a mech to its order tree and to the group that commands it. Update runs the root order
 * each frame, while outside callers steer through MoveTo and Attack, which act by setting or
 * clearing the attack order's target. The state queries read that same target and the mover, so no
 * separate state is stored that could disagree with them. GetUnit is the common way to the mech,
 * and Lost tells listeners when it is removed.
 */
#include "Game/Units/Orders/UnitAI.h"
#include <cmath>
#include "Game/Battle/Commanders/BattleGroup.h"
#include "Game/Units/Orders/EnemyList.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void UnitAI::Ctor()
{
    BehaviourBase::Ctor();
}

void UnitAI::Start()
{
    // Subscribed here and not in OnEnable, which runs again on each return from the pool and would
    // add the handler twice.
    if (Mech* mech = GetUnit())
        mech->Removed.Subscribe<&UnitAI::OnUnitRemoved>(this);
}

void UnitAI::OnEnable()
{
    // Back from the pool: the group the unit left with, and its last life's health, are gone.
    if (group != nullptr)
        group->Remove(this);
    group = nullptr;
    healthSample = 0.0f;
    sampleCounter = 0.0f;
}

void UnitAI::Update()
{
    if (te::Object::op_Implicit(order))
        osk::CallVirtual<&UnitOrder::Update>(order.Get(), te::Time::get_deltaTime());
}

BattleGroup* UnitAI::GetGroup()
{
    return group;
}

void UnitAI::SetGroup(BattleGroup* value)
{
    group = value;
}

int32_t UnitAI::GetState()
{
    // Attacking comes first: a unit that drives while it holds a target reports kAttacking, not
    // kMoving.
    if (te::Object::op_Implicit(attackOrder) && te::Object::op_Implicit(attackOrder->target))
        return kAttacking;
    Mech* mech = GetUnit();
    if (mech != nullptr && te::Object::op_Implicit(mech->mover) && osk::CallVirtual<&UnitMover::HasPath>(mech->mover.Get()))
        return kMoving;
    return kIdle;
}

CombatUnit* UnitAI::GetTarget()
{
    return te::Object::op_Implicit(attackOrder) ? attackOrder->target.Get() : nullptr;
}

te::Vector3 UnitAI::MovingTo()
{
    Mech* mech = GetUnit();
    // Falls back in steps: the path's destination, else the mech's position, else this component's
    // own.
    if (mech == nullptr)
        return GetPosition();
    UnitMover* mover = mech->mover;
    if (te::Object::op_Implicit(mover) && osk::CallVirtual<&UnitMover::HasPath>(mover))
        return osk::CallVirtual<&UnitMover::GetDestination>(mover);
    return mech->GetPosition();
}

float UnitAI::HealthFraction()
{
    Mech* mech = GetUnit();
    return mech != nullptr ? mech->GetHealthFraction() : 0.0f;
}

// Returns the health fraction lost since the last sample: a sample of 0.9 and a current 0.7 give
// 0.2, and healing gives a negative value. The counter counts calls, not seconds, so the span
// covered depends on how often this is called.
float UnitAI::RecentDamage()
{
    // Read before the sample is renewed, so a call that takes a new sample still compares with the
    // old one.
    const float previous = healthSample;
    const float current = HealthFraction();
    const float count = sampleCounter;
    sampleCounter = count + 1.0f;
    // True for counts of 0 and each multiple of kSampleEvery. If that were 4, the first, fifth and
    // ninth calls would renew the sample.
    if (std::fmod(count, kSampleEvery) == 0.0f)
        healthSample = HealthFraction();
    return previous - current;
}

void UnitAI::MoveTo(te::Vector3 point)
{
    if (!IsUnitInPlay())
        return;
    // The target is dropped first; while it was set, GetState would report an attack throughout
    // the move. The virtual call reaches the attack order's own override, as the base version
    // ignores its argument.
    if (te::Object::op_Implicit(attackOrder))
        osk::CallVirtual<&TargetOrder::SetTarget>(static_cast<TargetOrder*>(attackOrder.Get()), nullptr);
    // unit can be used directly, because IsUnitInPlay has just filled it through GetUnit.
    unit->MoveTo(point);
}

// The target is passed on unchecked, so a null one ends the attack.
void UnitAI::Attack(CombatUnit* target)
{
    if (IsUnitInPlay() && te::Object::op_Implicit(attackOrder))
        osk::CallVirtual<&TargetOrder::SetTarget>(static_cast<TargetOrder*>(attackOrder.Get()), target);
}

void UnitAI::ShowMarker(bool shown)
{
    if (te::Object::op_Implicit(marker))
        marker->SetMarkerVisible(shown);
}

void UnitAI::FlashMarker()
{
    if (te::Object::op_Implicit(marker))
        marker->FlashMarker();
}

void UnitAI::OnUnitRemoved(CombatUnit*)
{
    Lost.Raise(this);
}

bool UnitAI::IsUnitInPlay()
{
    // The qualifier is needed: inside the class the plain name finds this method, which takes no
    // argument.
    return Game::IsUnitInPlay(GetUnit());
}

Mech* UnitAI::GetUnit()
{
    // Looked up on first use and again if the stored mech was destroyed. A destroyed mech comes
    // back as a plain null, so callers can compare with nullptr.
    if (!te::Object::op_Implicit(unit))
        unit = te::Component::GetComponent<Mech>(this);
    return te::Object::op_Implicit(unit) ? unit.Get() : nullptr;
}

OSK_DEFINE_CLASS(UnitAI, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Lost);
    OSK_FIELD(unit);
    OSK_FIELD(marker);
    OSK_FIELD(order);
    OSK_FIELD(attackOrder);
    OSK_FIELD(group, osk::kNotSerialized);
    OSK_FIELD(healthSample, osk::kNotSerialized);
    OSK_FIELD(sampleCounter, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
    OSK_METHOD(GetGroup);
    OSK_METHOD(SetGroup, "group");
    OSK_METHOD(GetState);
    OSK_METHOD(GetTarget);
    OSK_METHOD(MovingTo);
    OSK_METHOD(HealthFraction);
    OSK_METHOD(RecentDamage);
    OSK_METHOD(MoveTo, "point");
    OSK_METHOD(Attack, "target");
    OSK_METHOD(ShowMarker, "shown");
    OSK_METHOD(FlashMarker);
    OSK_METHOD(OnUnitRemoved, "unit");
    OSK_METHOD(IsUnitInPlay);
    OSK_METHOD(GetUnit);
}
} // namespace Game
