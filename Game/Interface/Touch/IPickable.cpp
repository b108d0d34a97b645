/*
 * Declares the pick interface to the script runtime, with abstract methods that each pickable
 * component supplies.
 */
#include "Game/Interface/Touch/IPickable.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(IPickable, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(GetPickPriority);
    OSK_ABSTRACT(GetPickTransform);
    OSK_ABSTRACT(GetPickLayer);
    OSK_ABSTRACT(GetPickTag);
}
} // namespace Game
