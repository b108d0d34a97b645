#pragma once
// Game.MarkedUnit: an indicator target for a unit: its marker shows while the unit is off screen
// and inside an area the player sees. When the unit leaves play the marker goes back to the pool
// and the target stops being followed; the target object itself stays.
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Screens/Match/MarkerLink.h"
#include "Game/Units/Mechs/CombatUnit.h"

namespace Game
{
struct MarkedUnit : IndicatorTarget
{
    OSK_CLASS(IndicatorTarget);

    osk::Ref<CombatUnit> unit;
    osk::Ref<EdgeMarker> markerPrefab;
    osk::Ref<IndicatorManager> manager;
    osk::Ref<EdgeMarker> marker;
    osk::Ref<AreaSet> areas;

    void Ctor();
    void Start();
    void Register();
    void OnUnitRemoved(CombatUnit* removed);
    // Overrides of IndicatorTarget.
    void Place(TevraEngine::Vector3 offset, TevraEngine::Vector3 direction);
    void SetOnScreen(bool onScreen);
};
} // namespace Game
