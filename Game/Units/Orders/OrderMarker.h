#pragma once
// Game.OrderMarker: the mark shown where the player drags a unit's order to, with a line strip
// from the unit to it, and a fading ping of its own (made once, then reused) where an order is
// given.
#include "Game/Interface/Meshes/SegmentStrip.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Orders/FadingPing.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct OrderMarker : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<FadingPing> pingPrefab;
    osk::Ref<SegmentStrip> line;
    float startGap;    // left between the origin and the start of the line
    float endGap;      // left between the end of the line and the marker
    float minDistance; // a drag shorter than this shows nothing
    osk::Ref<TevraEngine::Transform> origin;
    osk::Ref<FadingPing> ping;

    void Ctor();
    // A copy of the prefab's game object at the pose, initialised; null for a missing prefab.
    static OrderMarker* Create(OrderMarker* prefab, TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);
    void Init();
    // Shows the marker at the point, with the line from the origin, when the point lies farther
    // than minDistance from it; a shorter drag (or no origin) changes nothing.
    void ShowDrag(TevraEngine::Transform* from, TevraEngine::Vector3 point);
    void PingAt(TevraEngine::Vector3 point);
    // With pingHere, pings where the marker stands first.
    void Hide(bool pingHere);
    void UpdateLine();

    // Engine messages.
    void Update();
};
} // namespace Game
