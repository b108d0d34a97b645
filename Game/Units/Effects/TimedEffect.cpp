/*
 * Passes its clock and lifetime to the pooled base each frame to be advanced; OnEnable rewinds the
 * clock because a reused object keeps its old field values.
 */
#include "Game/Units/Effects/TimedEffect.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void TimedEffect::Ctor()
{
    PooledEffect::Ctor();
    lifetime = 0.0f;
    elapsed = 0.0f;
}

void TimedEffect::OnEnable()
{
    elapsed = 0.0f;
}

void TimedEffect::Update()
{
    AdvanceLifetime(elapsed, lifetime);
}

OSK_DEFINE_CLASS(TimedEffect, kGameImageName, kGameNamespace)
{
    OSK_FIELD(lifetime);
    OSK_FIELD(elapsed);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
}
} // namespace Game
