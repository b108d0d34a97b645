/*
 * Registers the interface with a single abstract yes-or-no query for implementers.
 */
#include "Game/Battle/Bots/IResourceSignal.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(IResourceSignal, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(NeedsResources);
}
} // namespace Game
