/*
 * Adds no behaviour to MechPart, only a separate class registered with the runtime.
 */
#include "Game/Units/PlainPart.h"
#include "Game/Units/GameImage.h"

namespace Game
{
void PlainPart::Ctor()
{
    MechPart::Ctor();
}

OSK_DEFINE_CLASS(PlainPart, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
}
} // namespace Game
