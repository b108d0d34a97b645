#include "Game/Units/Weapons/ReturningTurret.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
using TevraEngine::Quaternion;

void ReturningTurret::Ctor()
{
    HoldingTurret::Ctor();
    returnRate = 5.0f;
}

void ReturningTurret::Tick()
{
    const float dt = TevraEngine::Time::get_deltaTime();
    if (dt == 0.0f || TurnTowardAim(dt))
        return;
    // Lerp clamps its parameter: a long frame snaps to the rest pose.
    SetLocalRotation(Quaternion::Lerp(GetLocalRotation(), Quaternion::get_identity(), dt * returnRate));
}

OSK_DEFINE_CLASS(ReturningTurret, kGameImageName, kGameNamespace)
{
    OSK_FIELD(returnRate);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Tick, osk::kVirtual);
}
} // namespace Game
