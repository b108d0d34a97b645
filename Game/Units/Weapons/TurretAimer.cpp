/*
 * Supplies the do-nothing defaults of a turret. WeaponBase calls them through CallVirtual, so a
 * subclass that overrides them can hold back fire until IsAimed is true.
 */
#include "Game/Units/Weapons/TurretAimer.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void TurretAimer::Ctor()
{
    BehaviourBase::Ctor();
}

bool TurretAimer::IsAimed()
{
    return true;
}

void TurretAimer::AimAt(TevraEngine::Vector3) {}

void TurretAimer::StopAiming() {}

OSK_DEFINE_CLASS(TurretAimer, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(IsAimed, osk::kVirtual);
    OSK_METHOD(AimAt, "direction", osk::kVirtual);
    OSK_METHOD(StopAiming, osk::kVirtual);
}
} // namespace Game
