#pragma once
// Game.EdgeMarker: the pooled arrow at the edge of the screen that points towards an object of
// interest out of view. It is shown and hidden through its visibility as an element, and points
// along its transform's forward direction.
#include "Game/Interface/Elements/UiElement.h"

namespace Game
{
struct EdgeMarker : UiElement
{
    OSK_CLASS(UiElement);

    void Ctor();
    // An active copy of the prefab's object from the pool at the pose; null without one.
    static EdgeMarker* Spawn(EdgeMarker* prefab, TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);
    void Despawn();
};
} // namespace Game
