#pragma once
// Game.MarkedRendererTarget: an indicator target drawn by its own renderer while on screen and by
// its marker while off it.
#include "Game/Screens/MarkerLink.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct MarkedRendererTarget : IndicatorTarget
{
    OSK_CLASS(IndicatorTarget);

    osk::Ref<TevraEngine::Renderer> ownRenderer;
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
