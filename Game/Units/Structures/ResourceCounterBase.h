#pragma once
// Game.ResourceCounterBase: the abstract counter through which the game reads, adds to and
// spends a side's resources; concrete counters raise ValueChanged after every change.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct ResourceCounterBase : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Event<ResourceCounterBase*, int32_t> ValueChanged; // (counter, new value)

    void Ctor();
    // Abstract, in this order after those of BehaviourBase.
    int32_t GetValue();
    void Add(int32_t amount);
    bool TrySpend(int32_t amount, bool checkOnly);

    void RaiseValueChanged(int32_t value);
};
} // namespace Game
