/*
 * Registers the interface for taking a hit, given its source, amount and point.
 */
#include "Game/Units/IDamageable.h"
#include "Game/Units/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(IDamageable, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(TakeDamage, "sourceSerial", "amount", "point");
}
} // namespace Game
