/*
 * Restarts a list of particle systems on request. Nothing here calls Restart by itself; it has to
 * be called from outside, and may be called again at any time.
 */
#include "Game/Units/Effects/ParticleRestarter.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* SystemListClass()
{
    return osk::GetListClass(te::ParticleSystem::GetClass());
}
} // namespace

void ParticleRestarter::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    // Starts as an empty list, so Restart does nothing until systems are added.
    systems = osk::NewList(SystemListClass());
}

void ParticleRestarter::Restart()
{
    if (systems == nullptr)
        return;
    for (int32_t i = 0; i < systems->size; ++i)
    {
        te::ParticleSystem* system = *static_cast<te::ParticleSystem**>(osk::ListElementAddress(systems, i));
        // An empty entry is skipped, and the rest of the list still restarts.
        if (!te::Object::op_Inequality(system, nullptr))
            continue;
        // Clearing comes first, or particles left from the previous run would remain among the new
        // ones.
        te::ParticleSystem::ClearWithChildren(system, true);
        te::ParticleSystem::PlayWithChildren(system, true);
    }
}

OSK_DEFINE_CLASS(ParticleRestarter, kGameImageName, kGameNamespace)
{
    OSK_FIELD(systems, osk::TypeIs(&SystemListClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Restart);
}
} // namespace Game
