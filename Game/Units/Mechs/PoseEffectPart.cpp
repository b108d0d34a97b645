/*
 * Activation passes the part's position and rotation at that moment to a pooled spawn; if
 * CanActivate refuses or no effect is set, nothing is spawned.
 */
#include "Game/Units/Mechs/PoseEffectPart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void PoseEffectPart::Ctor()
{
    AnimatedPart::Ctor();
}

void PoseEffectPart::Activate()
{
    if (CanActivate() && TevraEngine::Object::op_Implicit(effect))
        PooledEffect::Spawn(effect, GetPosition(), GetRotation());
}

OSK_DEFINE_CLASS(PoseEffectPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(effect);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Activate, osk::kVirtual);
}
} // namespace Game
