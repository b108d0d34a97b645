#pragma once
// Game.UnitVisionArea: a circle that travels with one of the viewing side's units. It joins the
// scene's AreaSet each time it is enabled, leaves it when the unit leaves play, and marks the
// mask for rebuilding whenever the unit has moved more than 6 along x or z since the last mark.
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Areas/IAreaSource.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/CombatUnit.h"

namespace Game
{
struct UnitVisionArea : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    // How far along x or z the unit moves before the mask is rebuilt.
    static constexpr float kRebuildDistance = 6.0f;

    osk::Ref<CombatUnit> unit;
    float radius;
    TevraEngine::Vector3 lastPosition;
    osk::Ref<AreaSet> areaSet;

    void Ctor();
    void Register();
    void OnUnitRemoved(CombatUnit* removed);
    // The unit's position (the behaviour's own without a unit).
    TevraEngine::Vector3 GetCentre();
    float GetRadius();

    // Engine messages.
    void OnEnable();
    void Start();
    void Update();
};
} // namespace Game
