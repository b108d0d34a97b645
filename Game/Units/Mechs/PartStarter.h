#pragma once
// Game.PartStarter: activates one animated part when it starts, for parts that play from the
// moment their object enters the scene.
#include "Game/Units/Mechs/AnimatedPart.h"

namespace Game
{
struct PartStarter : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<AnimatedPart> part; // or null

    void Ctor();
    void Start();
};
} // namespace Game
