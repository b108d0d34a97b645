#pragma once
// Game.FixedAreaSource: an area of fixed radius round its own position that joins the scene's
// AreaSet when it starts (and never leaves it).
#include "Game/Interface/Areas/IAreaSource.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct FixedAreaSource : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    float radius;

    void Ctor();
    TevraEngine::Vector3 GetCentre();
    float GetRadius();
    // Joins the scene's AreaSet; nothing when there is none.
    void Register();
    void DrawGizmos();

    // Engine messages.
    void Start();
    void OnDrawGizmos();
};
} // namespace Game
