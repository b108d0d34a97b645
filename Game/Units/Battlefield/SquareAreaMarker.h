#pragma once
// Game.SquareAreaMarker: marks a square area of the map for the editor: a blue wire square of
// side size at its position. It does nothing in the player.
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct SquareAreaMarker : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    float size;

    void Ctor();
    void OnDrawGizmos();
};
} // namespace Game
