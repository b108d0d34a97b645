/*
 * Registers a serializable pair of numbers that BuildMenuScreen puts on a product's slot card.
 */
#include "Game/Interface/Cards/BuildLevel.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void BuildLevel::Ctor()
{
}

OSK_DEFINE_CLASS(BuildLevel, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(level);
    OSK_FIELD(pips);
    OSK_METHOD_NAMED(".ctor", Ctor);
}
} // namespace Game
