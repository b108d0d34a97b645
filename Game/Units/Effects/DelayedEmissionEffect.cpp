/*
 * Sets off a list of particle emissions once per enable, after a delay. OnEnable zeroes the clock,
 * Start gives the entries their shared emitters, and Update advances the clock until it passes the
 * delay, then emits at the object's position.
 */
#include "Game/Units/Effects/DelayedEmissionEffect.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace
{
osk::Class* EntryArrayClass()
{
    return osk::GetArrayClass(EmissionEntry::GetClass(), 1);
}
} // namespace

void DelayedEmissionEffect::Ctor()
{
    BehaviourBase::Ctor();
}

void DelayedEmissionEffect::Rearm()
{
    elapsed = 0.0f;
}

void DelayedEmissionEffect::Prepare()
{
    ParticleEmitters* emitters = ParticleEmitters::GetInstance();
    // Written into the array elements themselves, since EmitAt is later called on those same
    // entries.
    for (uint64_t i = 0; entries != nullptr && i < entries->length; ++i)
        osk::ArrayElements<EmissionEntry>(entries)[i].emitters = emitters;
}

void DelayedEmissionEffect::Tick()
{
    // Once past the delay the clock stands still, which keeps the emission from repeating until
    // Rearm.
    if (elapsed > delay)
        return;
    elapsed += TevraEngine::Time::get_deltaTime();
    // With delay 0.5, a clock of 0.49 and a frame of 0.02 give 0.51, so this frame emits. A delay
    // of 0 emits on the first frame with time in it.
    if (elapsed <= delay)
        return;
    const TevraEngine::Vector3 position = GetPosition();
    for (uint64_t i = 0; entries != nullptr && i < entries->length; ++i)
        osk::ArrayElements<EmissionEntry>(entries)[i].EmitAt(position);
}

void DelayedEmissionEffect::OnEnable()
{
    Rearm();
}

void DelayedEmissionEffect::Start()
{
    Prepare();
}

void DelayedEmissionEffect::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(DelayedEmissionEffect, kGameImageName, kGameNamespace)
{
    OSK_FIELD(delay);
    OSK_FIELD(entries, osk::TypeIs(&EntryArrayClass));
    OSK_FIELD(elapsed, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Rearm);
    OSK_METHOD(Prepare);
    OSK_METHOD(Tick);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
