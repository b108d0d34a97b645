#pragma once
// Game.MarkedTarget: an indicator target whose marker shows exactly while it is off screen.
#include "Game/Screens/Match/MarkerLink.h"

namespace Game
{
struct MarkedTarget : IndicatorTarget
{
    OSK_CLASS(IndicatorTarget);

    osk::Ref<EdgeMarker> markerPrefab;
    osk::Ref<IndicatorManager> manager;
    osk::Ref<EdgeMarker> marker;

    void Ctor();
    void Start();
    void Register();
    // Overrides of IndicatorTarget.
    void Despawn();
    void Place(TevraEngine::Vector3 offset, TevraEngine::Vector3 direction);
    void SetOnScreen(bool onScreen);
};
} // namespace Game
