/*
 * Registers the interface with two abstract getters, which MechBuyerBot::Qualifying calls
 * virtually for its limit.
 */
#include "Game/Battle/Bots/IDesignThresholds.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(IDesignThresholds, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(GetSlope);
    OSK_ABSTRACT(GetCap);
}
} // namespace Game
