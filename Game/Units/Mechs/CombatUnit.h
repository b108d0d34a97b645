#pragma once
// Game.CombatUnit: the base of everything on the battlefield that belongs to a side, can be
// targeted, takes damage and leaves play. Its damage and removal operations only raise events;
// the unit kinds override them, applying hits to the health first and returning the unit to the
// pool after it has left. Kind 1 marks structures, kind 2 mobile units. Units can be picked by
// touch on the battlefield.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/UnitHealth.h"

namespace Game
{
struct CombatUnit : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Event<CombatUnit*, int32_t> Changed; // (unit, serial of the unit that dealt the hit)
    osk::Event<CombatUnit*> Removed;
    int32_t targetPriority;
    osk::Ref<UnitHealth> health;
    int32_t kind;
    int32_t subKind;
    int32_t serial;

    void Ctor();

    // Virtual, in this order after those of BehaviourBase.
    bool IsInPlay();
    // The unit's share of its side's strength; the same for its whole stay.
    int32_t GetStrengthValue();
    float GetRating();
    void TakeDamage(int32_t sourceSerial, float amount, TevraEngine::Vector3 point);
    void RemoveFromPlay();
    void SetSerial(int32_t value);

    float GetHealthFraction();
    int32_t GetLayer();
    osk::String* GetTag();
    int32_t GetSubKind();

    // What the world picker asks of a unit: its target priority, transform, layer and tag.
    int32_t GetPickPriority();
    TevraEngine::Transform* GetPickTransform();
    int32_t GetPickLayer();
    osk::String* GetPickTag();
};
} // namespace Game
