#pragma once
// A particle system: its main settings and the start values of new particles, its play state and
// its particles. The simulation (emission over time, movement, ageing, the other modules and the
// renderer) is not built yet: particles come only from Emit, keep living until Clear (or a stop
// that clears), and nothing moves.
//
//   system->Play(true);                 // this system and the systems below it
//   system->Emit(20, nullptr);          // twenty particles with the system's start values
//   system->Stop(true, ParticleSystem::kStopEmittingAndClear);
//
// Main thread only.
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Runtime/BaseClasses/PPtr.h"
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

    const MinMaxCurve& GetStartLifetime() const { return m_StartLifetime; }
    const MinMaxCurve& GetStartSize() const { return m_StartSize; }
    const MinMaxGradient& GetStartColor() const { return m_StartColor; }
    void SetStartLifetime(const MinMaxCurve& value) { m_StartLifetime = value; }
    void SetStartSize(const MinMaxCurve& value) { m_StartSize = value; }
    void SetStartColor(const MinMaxGradient& value) { m_StartColor = value; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool value) { m_PlayOnAwake = value; }
    int GetMaxParticles() const { return m_MaxNumParticles; }
    void SetMaxParticles(int value);

    // The content of the start values' stored node ("InitialModule").
    template <class TransferFunction>
    void TransferInitialModule(TransferFunction& transfer);

private:
    template <class Step>
    void ForEachSystem(bool withChildren, Step step);

    // Main settings.
    float m_LengthInSec;
    float m_SimulationSpeed;
    int32_t m_StopAction;
    int32_t m_CullingMode;
    int32_t m_RingBufferMode;
    Vector2f m_RingBufferLoopRange;
    bool m_Looping;
    bool m_Prewarm;
    bool m_PlayOnAwake;
    bool m_UseUnscaledTime;
    bool m_AutoRandomSeed;
    bool m_UseRigidbodyForVelocity;
    MinMaxCurve m_StartDelay;
    int32_t m_MoveWithTransform;
    PPtr<Transform> m_MoveWithCustomTransform;
    int32_t m_ScalingMode;
    int32_t m_RandomSeed;

    // Start values of new particles.
    MinMaxCurve m_StartLifetime;
    MinMaxCurve m_StartSpeed;
    MinMaxGradient m_StartColor;
    MinMaxCurve m_StartSize;
    MinMaxCurve m_StartSizeY;
    MinMaxCurve m_StartSizeZ;
    MinMaxCurve m_StartRotationX;
    MinMaxCurve m_StartRotationY;
    MinMaxCurve m_StartRotation;
    float m_RandomizeRotationDirection;
    int32_t m_MaxNumParticles;
    bool m_Size3D;
    bool m_Rotation3D;
    MinMaxCurve m_GravityModifier;

    bool m_Playing;
    bool m_Emitting;
    dynamic_array<ParticleStart> m_Particles;
};
