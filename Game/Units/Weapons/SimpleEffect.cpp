/*
 * Registers a projectile kind that keeps the base's defaults and its empty Tick.
 */
#include "Game/Units/Weapons/SimpleEffect.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void SimpleEffect::Ctor()
{
    ProjectileBase::Ctor();
}

OSK_DEFINE_CLASS(SimpleEffect, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
}
} // namespace Game
