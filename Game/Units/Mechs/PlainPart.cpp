/*
 * Registers a part type that adds only a constructor, which runs the base's.
 */
#include "Game/Units/Mechs/PlainPart.h"
#include "Game/Units/Common/GameImage.h"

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
