/*
 * Registers the picker's per-finger record and clears the part of it that belongs to one touch.
 */
#include "Game/Interface/Touch/PickSlot.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void PickSlot::Reset()
{
    startPosition = TevraEngine::Vector2{0.0f, 0.0f};
    lastPosition = TevraEngine::Vector2{0.0f, 0.0f};
    // The tap timer is left as it stands, like the pick it goes with.
    pinching = 0;
}

OSK_DEFINE_CLASS(PickSlot, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(pinching);
    OSK_FIELD(startPosition);
    OSK_FIELD(lastPosition);
    OSK_FIELD(tracked);
    OSK_FIELD(tapCount);
    OSK_FIELD(tapTimer);
    OSK_METHOD(Reset);
}
} // namespace Game
