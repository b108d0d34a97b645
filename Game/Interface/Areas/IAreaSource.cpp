/*
 * Declares the interface AreaSet calls; both operations are abstract, so implementers supply them.
 */
#include "Game/Interface/Areas/IAreaSource.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(IAreaSource, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(GetCentre);
    OSK_ABSTRACT(GetRadius);
}
} // namespace Game
