/*
 * Registers the listener interface with two abstract notifications, which MatchRules calls
 * virtually on each listener.
 */
#include "Game/Battle/Match/IMatchListener.h"
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(IMatchListener, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(OnMatchStarted, "rules");
    OSK_ABSTRACT(OnMatchEnded, "rules");
}
} // namespace Game
