/*
 * Registers the per-finger slot as a serializable class, so its four fields can be stored.
 */
#include "Game/Interface/Touch/TouchSlot.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(TouchSlot, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(startPosition);
    OSK_FIELD(tracked);
    OSK_FIELD(tapCount);
    OSK_FIELD(tapTimer);
}
} // namespace Game
