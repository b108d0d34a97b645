/*
 * Shows a flash whenever its launcher fires: Start subscribes OnShot to the launcher's Shot event,
 * and each shot then places the effect at the muzzle the launcher reports.
 */
#include "Game/Units/Weapons/MuzzleFlash.h"
#include "Game/Units/Weapons/MuzzleEffect.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void MuzzleFlash::Ctor()
{
    BehaviourBase::Ctor();
}

void MuzzleFlash::Prepare()
{
    if (TevraEngine::Object::op_Implicit(weapon.Get()))
        weapon->Shot.Subscribe<&MuzzleFlash::OnShot>(this);
}

void MuzzleFlash::OnShot(WeaponBase*)
{
    // Checked again because the launcher may have been destroyed or cleared since Prepare.
    if (TevraEngine::Object::op_Implicit(weapon.Get()))
        SpawnAtMuzzle(effect, weapon->GetMuzzle());
}

void MuzzleFlash::Start()
{
    Prepare();
}

OSK_DEFINE_CLASS(MuzzleFlash, kGameImageName, kGameNamespace)
{
    OSK_FIELD(weapon);
    OSK_FIELD(effect);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Prepare);
    OSK_METHOD(OnShot, "shooter");
    OSK_MESSAGE(Start);
}
} // namespace Game
