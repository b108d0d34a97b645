/*
 * Runs one particle system for a fixed time per activation. OnEnable restarts the clock and the
 * system, then Update counts frames through AdvanceLifetime, which despawns the object at the end.
 */
#include "Game/Units/Effects/ParticleEffect.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void ParticleEffect::Ctor()
{
    PooledEffect::Ctor();
    lifetime = 1.0f;
    elapsed = 0.0f;
}

void ParticleEffect::OnEnable()
{
    // Reset ahead of the system check, so an effect without a system still times out and returns
    // to the pool. Without the reset, a reused copy would keep its old time and end almost at
    // once.
    elapsed = 0.0f;
    if (!TevraEngine::Object::op_Inequality(system, nullptr))
        return;
    TevraEngine::ParticleSystem::ClearWithChildren(system, true);
    TevraEngine::ParticleSystem::PlayWithChildren(system, true);
}

void ParticleEffect::Update()
{
    AdvanceLifetime(elapsed, lifetime);
}

OSK_DEFINE_CLASS(ParticleEffect, kGameImageName, kGameNamespace)
{
    OSK_FIELD(system);
    OSK_FIELD(lifetime);
    OSK_FIELD(elapsed);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
}
} // namespace Game
