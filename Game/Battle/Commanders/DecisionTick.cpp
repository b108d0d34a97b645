#include "Game/Battle/Commanders/DecisionTick.h"

namespace Game
{
bool IsDecisionTick(int32_t tick, int32_t offset, int32_t every)
{
    // In unsigned arithmetic: a tick count that wrapped stays a plain remainder.
    return every > 0 &&
           (static_cast<uint32_t>(tick) + static_cast<uint32_t>(offset)) % static_cast<uint32_t>(every) == 0;
}
} // namespace Game
