/*
 * Plays a stored set of particle systems for a limited time. CollectSystems fills the array ahead
 * of use from the context menu; at run time OnEnable resets the clock and plays each entry, and
 * Update despawns the object once the lifetime has passed.
 */
#include "Game/Units/Effects/ParticleSystemsEffect.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* SystemArrayClass()
{
    return osk::GetArrayClass(te::ParticleSystem::GetClass(), 1);
}

osk::Class* ContextMenuClass()
{
    return te::ContextMenu::GetClass();
}

// Fills in the attribute that puts CollectSystems in the component's context menu; the string is
// the label shown there.
void CollectSystemsMenu(osk::Object* attribute)
{
    te::ContextMenu::Ctor(static_cast<te::ContextMenu*>(attribute), osk::NewString("Get All Particle Systems"));
}
} // namespace

void ParticleSystemsEffect::Ctor()
{
    PooledEffect::Ctor();
    // An empty array, not null, so OnEnable has nothing to play until systems are collected.
    systems = osk::NewArray(te::ParticleSystem::GetClass(), 0);
    lifetime = 2.0f;
    elapsed = 0.0f;
}

void ParticleSystemsEffect::OnEnable()
{
    elapsed = 0.0f;
    if (systems == nullptr)
        return;
    for (uintptr_t i = 0; i < systems->length; ++i)
    {
        te::ParticleSystem* system = osk::ArrayElements<te::ParticleSystem*>(systems)[i];
        // An empty slot is passed over and the others still play.
        if (te::Object::op_Inequality(system, nullptr))
            te::ParticleSystem::Play(system);
    }
}

void ParticleSystemsEffect::Update()
{
    AdvanceLifetime(elapsed, lifetime);
}

void ParticleSystemsEffect::CollectSystems()
{
    // Replaces the whole array, so entries added by hand are lost. The false argument leaves out
    // inactive children.
    systems = te::Component::GetComponentsInChildren<te::ParticleSystem>(this, false);
    for (uintptr_t i = 0; i < systems->length; ++i)
    {
        te::ParticleSystemMainModule main =
            te::ParticleSystem::get_main(osk::ArrayElements<te::ParticleSystem*>(systems)[i]);
        // The main module is a small handle onto its system, so setting the flag on this local
        // copy changes the system itself.
        te::ParticleSystemMainModule::set_playOnAwake(&main, false);
    }
}

OSK_DEFINE_CLASS(ParticleSystemsEffect, kGameImageName, kGameNamespace)
{
    OSK_FIELD(systems, osk::TypeIs(&SystemArrayClass));
    OSK_FIELD(lifetime);
    OSK_FIELD(elapsed);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
    OSK_METHOD(CollectSystems, osk::WithAttribute(&ContextMenuClass, &CollectSystemsMenu));
}
} // namespace Game
