#pragma once
// Game.ResourcePoint: a resource deposit of the map: its position, how much it holds (capacity)
// and how much has been taken from it.
#include <cstdint>
#include "Game/Units/BehaviourBase.h"

namespace Game
{
struct ResourcePoint : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    int32_t capacity;
    int32_t taken;

    void Ctor();
    // Every resource point of the loaded scenes.
    static osk::Array* FindAll();
    // 1 - taken / capacity within 0..1; a deposit that holds nothing counts as exhausted.
    float GetRemainingFraction();
};
} // namespace Game
