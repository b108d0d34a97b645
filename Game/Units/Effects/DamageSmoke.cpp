/*
 * Plays or stops a particle system as a unit's health crosses a threshold, with smoking
 * remembering which was done last.
 */
#include "Game/Units/Effects/DamageSmoke.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void DamageSmoke::Ctor()
{
    BehaviourBase::Ctor();
    threshold = 0.5f;
    smoking = false;
}

void DamageSmoke::Update()
{
    if (!te::Object::op_Implicit(unit) || !te::Object::op_Implicit(system))
        return;
    // The comparison is strict: at threshold 0.5 a fraction of 0.5 does not smoke, 0.49 does. A
    // unit without health counts as undamaged.
    const bool damaged = unit->health != nullptr && unit->GetHealthFraction() < threshold;
    if (damaged == smoking)
        return;
    smoking = damaged;
    if (damaged)
        te::ParticleSystem::Play(system);
    else
        te::ParticleSystem::Stop(system);
}

void DamageSmoke::OnDisable()
{
    if (smoking && te::Object::op_Implicit(system))
        te::ParticleSystem::Stop(system);
    // Cleared so that a unit still damaged when enabled again differs from the flag and Update
    // restarts its smoke.
    smoking = false;
}

OSK_DEFINE_CLASS(DamageSmoke, kGameImageName, kGameNamespace)
{
    OSK_FIELD(unit);
    OSK_FIELD(system);
    OSK_FIELD(threshold);
    OSK_FIELD(smoking, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnDisable);
}
} // namespace Game
