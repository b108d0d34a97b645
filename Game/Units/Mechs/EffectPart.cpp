/*
 * Spawns a pooled effect at the part's current position and rotation on activation, provided
 * CanActivate allows it and an effect is set; otherwise activation does nothing.
 */
#include "Game/Units/Mechs/EffectPart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void EffectPart::Ctor()
{
    AnimatedPart::Ctor();
}

void EffectPart::Activate()
{
    if (CanActivate() && TevraEngine::Object::op_Implicit(effect))
        PooledEffect::Spawn(effect, GetPosition(), GetRotation());
}

OSK_DEFINE_CLASS(EffectPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(effect);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Activate, osk::kVirtual);
}
} // namespace Game
