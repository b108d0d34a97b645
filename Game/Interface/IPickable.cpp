/*
 * Registers a runtime interface of four abstract getters, so implementers supply the pick data
 * themselves.
 */
#include "Game/Interface/IPickable.h"
#include "Game/Units/GameImage.h"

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
