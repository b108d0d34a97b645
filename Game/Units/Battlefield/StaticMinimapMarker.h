#pragma once
// Game.StaticMinimapMarker: the mark of an object that never moves. Its icon is merged into the
// minimap's combined mesh at start and its own object deactivated, so any number of them cost
// one mesh.
#include "Game/Units/Common/BehaviourBase.h"
#include "Platform/ScriptRuntime/Ref.h"

namespace Game
{
struct UiElement;

struct StaticMinimapMarker : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<UiElement> iconPrefab;

    void Start();
};
} // namespace Game
