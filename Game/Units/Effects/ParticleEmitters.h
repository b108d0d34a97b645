#pragma once
// Game.ParticleEmitters: the scene's few shared particle systems, into which other behaviours emit
// single particles by system index, overriding some of position, velocity, size, lifetime and
// colour; what is not given comes from the system's own main module at the time of the call.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"

namespace Game
{
struct ParticleEmitters : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static ParticleEmitters* instance;

    osk::Ref<osk::Array> systems; // ParticleSystem[]; the index is the effect kind

    void Ctor();
    // The first loaded emitters, searched again only when the kept one is gone; null without one.
    static ParticleEmitters* GetInstance();
    static void EmitInto(TevraEngine::ParticleSystem* system, int32_t count, TevraEngine::Vector3 position,
                         TevraEngine::Vector3 velocity, float size, float lifetime, TevraEngine::Color colour);

    // The system of that index; null (logged) when there is none.
    TevraEngine::ParticleSystem* SystemAt(int32_t index);
    float MainSize(TevraEngine::ParticleSystem* system);
    float MainLifetime(TevraEngine::ParticleSystem* system);
    TevraEngine::Color MainColour(TevraEngine::ParticleSystem* system);

    void Emit(int32_t index, TevraEngine::Vector3 position, TevraEngine::Vector3 velocity, float size, float lifetime,
              TevraEngine::Color colour);
    void Emit(int32_t index, TevraEngine::Vector3 position, TevraEngine::Vector3 velocity);
    void Emit(int32_t index, TevraEngine::Vector3 position, TevraEngine::Vector3 velocity, float lifetime);
    void Emit(int32_t index, TevraEngine::Vector3 position, TevraEngine::Vector3 velocity, float size, float lifetime);
    void Emit(int32_t index, TevraEngine::Vector3 position, float size);
    void Emit(int32_t index, TevraEngine::Vector3 position, float size, float lifetime);
    void Emit(int32_t index, TevraEngine::Vector3 position, float size, TevraEngine::Color colour);
    void Emit(int32_t index, TevraEngine::Vector3 position);
    void Emit(int32_t index, int32_t count, TevraEngine::Vector3 position);
    void Emit(int32_t index, TevraEngine::Vector3 position, TevraEngine::Color colour);
};
} // namespace Game
