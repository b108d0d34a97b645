#pragma once
// Game.EmissionEntry: one particle a delayed emission effect emits: its system, values and offset
// from the effect's position.
#include <cstdint>
#include "Game/Units/Effects/ParticleEmitters.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game
{
struct EmissionEntry
{
    OSK_STRUCT;
    int32_t systemIndex;
    float particleLifetime;
    TevraEngine::Vector3 velocity;
    float size;
    TevraEngine::Vector3 offset;
    TevraEngine::Color colour;
    osk::Ref<ParticleEmitters> emitters; // filled at start

    // Nothing without the scene's systems.
    void EmitAt(TevraEngine::Vector3 point);
};
} // namespace Game
