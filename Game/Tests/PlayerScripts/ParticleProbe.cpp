/*
 * Searches all particle systems after each frame's updates and prints an effect's name the first
 * time a system of that name has particles. The names already printed are kept in one string,
 * seen, which LateUpdate reads at its start and writes back at its end.
 */
#include "Game/Tests/PlayerScripts/ParticleProbe.h"
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace te = TevraEngine;

struct ParticleProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);

    int32_t frames;
    // The effects reported so far, each between '|'s.
    osk::Ref<osk::String> seen;

    void LateUpdate();
};

void ParticleProbe::LateUpdate()
{
    ++frames;
    osk::Array* systems = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(te::ParticleSystem::GetClass()));
    // Starts as "|" so that each name has a bar on both sides: "|SmokeBig|" does not match a
    // search for "|Smoke|".
    std::string known = seen != nullptr ? osk::ToUtf8(seen) : std::string("|");
    for (uint64_t i = 0; systems != nullptr && i < systems->length; ++i)
    {
        auto* system = static_cast<te::ParticleSystem*>(osk::ArrayElements<te::Object*>(systems)[i]);
        std::string name = osk::ToUtf8(te::Object::get_name(system));
        const size_t clone = name.find("(Clone)");
        if (clone != std::string::npos)
            name.erase(clone);
        if (known.find("|" + name + "|") != std::string::npos)
            continue;
        const int32_t count = te::ParticleSystem::get_particleCount(system);
        // An effect without particles is not marked as known, so it is looked at again next frame.
        if (count <= 0)
            continue;
        // Added inside the loop, so a second copy of the effect in the same frame is not reported.
        known += name + "|";
        std::printf("ParticleProbe %s alive (frame %d, %d)\n", name.c_str(), frames, count);
        std::fflush(stdout);
    }
    seen = osk::NewString(known);
}

OSK_DEFINE_CLASS(ParticleProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(frames, osk::kNotSerialized);
    OSK_FIELD(seen, osk::kNotSerialized);
    OSK_MESSAGE(LateUpdate);
}
