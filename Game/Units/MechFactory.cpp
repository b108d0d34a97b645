/*
 * Holds the queued strength as a plain number: the setter replaces the total rather than adding to
 * it, and the value is not serialized.
 */
#include "Game/Units/MechFactory.h"
#include "Game/Units/GameImage.h"

namespace Game
{
int32_t MechFactory::GetQueuedStrength()
{
    return queuedStrength;
}

void MechFactory::SetQueuedStrength(int32_t value)
{
    queuedStrength = value;
}

OSK_DEFINE_CLASS(MechFactory, kGameImageName, kGameNamespace)
{
    OSK_FIELD(queuedStrength, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD(GetQueuedStrength);
    OSK_METHOD(SetQueuedStrength, "value");
}
} // namespace Game
