/*
 * Registers damage taking as an interface method that each implementing class supplies.
 */
#include "Game/Units/Common/IDamageable.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(IDamageable, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(TakeDamage, "sourceSerial", "amount", "point");
}
} // namespace Game
