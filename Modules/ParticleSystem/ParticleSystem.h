#pragma once
// A particle system: its main settings and its modules, its play state and its particles. The
// simulation (emission over time, movement, ageing, the modules' kernels and the renderer) is not
// built yet: particles come only from Emit, keep living until Clear (or a stop
// that clears), and nothing moves.
//
//   system->Play(true);                 // this system and the systems below it
//   system->Emit(20, nullptr);          // twenty particles with the system's start values
//   system->Stop(true, ParticleSystem::kStopEmittingAndClear);
//
// Main thread only.
#include <cstdint>
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Transform;

// One particle's start values as Emit hands them in: position, velocity, size, colour (8-bit
// channels) and lifetime.
struct ParticleStart
{
    Vector3f position;
    Vector3f velocity;
    Vector3f size;
    uint8_t color[4];
    float lifetime;
};

// Which start values of an emission override the system's own.
struct EmitOverrides
{
    ParticleStart values;
    bool position = false;
    bool velocity = false;
    bool size = false;
    bool color = false;
    bool lifetime = false;
};

class ParticleSystem : public Component
{
    DECLARE_OBJECT_CLASS(ParticleSystem, Component)

    enum StopBehavior
    {
        kStopEmittingAndClear = 0,
        kStopEmitting = 1,
    };

    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    void Reset() override;
    void ResetFromContext() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Each with children: this system, then the systems on the game objects below it in
    // hierarchy order.
    void Play(bool withChildren);
    void Stop(bool withChildren, StopBehavior behavior);
    void Clear(bool withChildren);
    // Adds count particles (up to the particle limit); the overrides, when given, replace the
    // start values they mark. A count below 1 adds nothing.
    void Emit(int count, const EmitOverrides* overrides);

    bool IsPlaying() const { return m_Playing; }
    bool IsEmitting() const { return m_Emitting; }
    int GetParticleCount() const { return static_cast<int>(m_Particles.size()); }
    const ParticleStart& GetParticle(int index) const { return m_Particles[static_cast<size_t>(index)]; }

    const MinMaxCurve& GetStartLifetime() const { return m_Modules.initial.startLifetime; }
    const MinMaxCurve& GetStartSize() const { return m_Modules.initial.startSize; }
    const MinMaxGradient& GetStartColor() const { return m_Modules.initial.startColor; }
    void SetStartLifetime(const MinMaxCurve& value) { m_Modules.initial.startLifetime = value; }
    void SetStartSize(const MinMaxCurve& value) { m_Modules.initial.startSize = value; }
    void SetStartColor(const MinMaxGradient& value) { m_Modules.initial.startColor = value; }
    bool GetPlayOnAwake() const { return m_ReadOnlyState.playOnAwake; }
    void SetPlayOnAwake(bool value) { m_ReadOnlyState.playOnAwake = value; }
    int GetMaxParticles() const { return m_Modules.initial.maxNumParticles; }
    void SetMaxParticles(int value);

    // The main settings and the modules; callers keep them consistent through CheckConsistency.
    ParticleSystemReadOnlyState& GetReadOnlyState() { return m_ReadOnlyState; }
    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return m_ReadOnlyState; }
    ParticleSystemModules& GetModules() { return m_Modules; }
    const ParticleSystemModules& GetModules() const { return m_Modules; }

    // The main settings' defaults, a new random seed, then every module's defaults.
    void ResetToDefaults();

private:
    template <class Step>
    void ForEachSystem(bool withChildren, Step step);

    ParticleSystemReadOnlyState m_ReadOnlyState;
    ParticleSystemModules m_Modules;

    bool m_Playing;
    bool m_Emitting;
    dynamic_array<ParticleStart> m_Particles;
};
