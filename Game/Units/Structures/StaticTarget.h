#pragma once
// Game.StaticTarget: a scene object that can be aimed at like a unit (a target of the shared
// target interface) without being one: it has no side, health or events.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct StaticTarget : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    int32_t subKind; // -1 unless the scene sets another

    void Ctor();
    // The game object's layer and tag.
    int32_t GetLayer();
    osk::String* GetTag();
    int32_t GetSubKind();
};
} // namespace Game
