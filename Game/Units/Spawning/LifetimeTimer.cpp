/*
 * Adds up frame time from each activation and takes the unit out of play in the frame that reaches
 * lifetime.
 */
#include "Game/Units/Spawning/LifetimeTimer.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
void LifetimeTimer::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    lifetime = 0.0f;
    elapsed = 0.0f;
}

void LifetimeTimer::OnEnable()
{
    Reset();
}

void LifetimeTimer::Update()
{
    Tick();
}

void LifetimeTimer::Reset()
{
    elapsed = 0.0f;
}

void LifetimeTimer::Tick()
{
    // This test makes the removal happen once: with lifetime 2, a step from 1.99 to 2.01 removes
    // the unit and later frames stop here. A lifetime of 0 stops here from the start.
    if (elapsed >= lifetime)
        return;
    elapsed += TevraEngine::Time::get_deltaTime();
    if (elapsed >= lifetime && TevraEngine::Object::op_Inequality(unit, nullptr))
        osk::CallVirtual<&CombatUnit::RemoveFromPlay>(unit.Get());
}

OSK_DEFINE_CLASS(LifetimeTimer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(unit);
    OSK_FIELD(lifetime);
    OSK_FIELD(elapsed);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
    OSK_METHOD(Reset);
    OSK_METHOD(Tick);
}
} // namespace Game
