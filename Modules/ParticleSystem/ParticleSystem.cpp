#include "Modules/ParticleSystem/ParticleSystem.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int16_t kStoredVersion = 6;
constexpr int16_t kInitialModuleVersion = 3;

uint8_t ToByte(float channel)
{
    // Non-finite channels count as 0.
    const float clamped = std::isfinite(channel) ? std::clamp(channel, 0.0f, 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f);
}

// The systems on the game object and below it, in hierarchy order.
template <class Step>
void VisitHierarchy(Transform& transform, Step& step)
{
    if (ParticleSystem* system = transform.QueryComponent<ParticleSystem>())
        step(*system);
    for (int i = 0; i < transform.GetChildCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            VisitHierarchy(*child, step);
}
} // namespace

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LengthInSec(5.0f), m_SimulationSpeed(1.0f), m_StopAction(0), m_CullingMode(0),
      m_RingBufferMode(0), m_RingBufferLoopRange(0.0f, 1.0f), m_Looping(true), m_Prewarm(false), m_PlayOnAwake(true),
      m_UseUnscaledTime(false), m_AutoRandomSeed(true), m_UseRigidbodyForVelocity(true), m_StartDelay(0.0f),
      m_MoveWithTransform(0), m_ScalingMode(1), m_RandomSeed(0), m_StartLifetime(5.0f), m_StartSpeed(5.0f),
      m_StartColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)), m_StartSize(1.0f), m_StartSizeY(1.0f), m_StartSizeZ(1.0f),
      m_StartRotationX(0.0f), m_StartRotationY(0.0f), m_StartRotation(0.0f), m_RandomizeRotationDirection(0.0f),
      m_MaxNumParticles(1000), m_Size3D(false), m_Rotation3D(false), m_GravityModifier(0.0f), m_Playing(false),
      m_Emitting(false), m_Particles(kMemParticles)
{
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::Reset()
{
    Super::Reset();
    m_Playing = false;
    m_Emitting = false;
    m_Particles.clear();
}

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxNumParticles = std::max(m_MaxNumParticles, 0);
    if (!(m_LengthInSec >= 0.05f))
        m_LengthInSec = 0.05f;
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const GameObject* gameObject = GetGameObjectPtr();
    if (m_PlayOnAwake && !m_Playing && gameObject != nullptr && gameObject->IsActive() && IsWorldPlayingThisFrame())
        Play(false);
}

void ParticleSystem::SetMaxParticles(int value)
{
    m_MaxNumParticles = std::max(value, 0);
    if (m_Particles.size() > static_cast<size_t>(m_MaxNumParticles))
        m_Particles.resize_uninitialized(static_cast<size_t>(m_MaxNumParticles));
}

template <class Step>
void ParticleSystem::ForEachSystem(bool withChildren, Step step)
{
    Transform* transform = withChildren ? QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
    {
        step(*this);
        return;
    }
    VisitHierarchy(*transform, step);
}

void ParticleSystem::Play(bool withChildren)
{
    ForEachSystem(withChildren, [](ParticleSystem& system) {
        system.m_Playing = true;
        system.m_Emitting = true;
    });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior)
{
    ForEachSystem(withChildren, [behavior](ParticleSystem& system) {
        system.m_Emitting = false;
        if (behavior == kStopEmittingAndClear)
        {
            system.m_Particles.clear();
            system.m_Playing = false;
        }
        // Without a simulation the live particles never finish: the system plays until cleared.
        else if (system.m_Particles.empty())
        {
            system.m_Playing = false;
        }
    });
}

void ParticleSystem::Clear(bool withChildren)
{
    ForEachSystem(withChildren, [](ParticleSystem& system) {
        system.m_Particles.clear();
        if (!system.m_Emitting)
            system.m_Playing = false;
    });
}

void ParticleSystem::Emit(int count, const EmitOverrides* overrides)
{
    if (count < 1)
        return;
    ParticleStart start;
    const Transform* transform = QueryComponent<Transform>();
    start.position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    start.velocity = Vector3f(0.0f, 0.0f, 0.0f);
    const float size = m_StartSize.GetConstantMax();
    start.size = m_Size3D ? Vector3f(size, m_StartSizeY.GetConstantMax(), m_StartSizeZ.GetConstantMax())
                          : Vector3f(size, size, size);
    const ColorRGBAf& color = m_StartColor.maxColor;
    start.color[0] = ToByte(color.r);
    start.color[1] = ToByte(color.g);
    start.color[2] = ToByte(color.b);
    start.color[3] = ToByte(color.a);
    start.lifetime = m_StartLifetime.GetConstantMax();
    if (overrides != nullptr)
    {
        if (overrides->position)
            start.position = overrides->values.position;
        if (overrides->velocity)
            start.velocity = overrides->values.velocity;
        if (overrides->size)
            start.size = overrides->values.size;
        if (overrides->color)
            std::copy(overrides->values.color, overrides->values.color + 4, start.color);
        if (overrides->lifetime)
            start.lifetime = overrides->values.lifetime;
    }
    const size_t room = static_cast<size_t>(m_MaxNumParticles) - std::min(m_Particles.size(), static_cast<size_t>(m_MaxNumParticles));
    const size_t added = std::min(static_cast<size_t>(count), room);
    for (size_t i = 0; i < added; ++i)
        m_Particles.push_back(start);
    // Emitting wakes a stopped system: it plays while it has particles.
    if (added > 0)
        m_Playing = true;
}

template <class TransferFunction>
void ParticleSystem::TransferInitialModule(TransferFunction& transfer)
{
    particle_transfer::SetVersion(transfer, kInitialModuleVersion);
    bool enabled = true;
    transfer.Transfer(enabled, "enabled");
    transfer.Align();
    transfer.Transfer(m_StartLifetime, "startLifetime");
    transfer.Transfer(m_StartSpeed, "startSpeed");
    transfer.Transfer(m_StartColor, "startColor");
    transfer.Transfer(m_StartSize, "startSize");
    transfer.Transfer(m_StartSizeY, "startSizeY");
    transfer.Transfer(m_StartSizeZ, "startSizeZ");
    transfer.Transfer(m_StartRotationX, "startRotationX");
    transfer.Transfer(m_StartRotationY, "startRotationY");
    transfer.Transfer(m_StartRotation, "startRotation");
    transfer.Transfer(m_RandomizeRotationDirection, "randomizeRotationDirection");
    transfer.Transfer(m_MaxNumParticles, "maxNumParticles");
    transfer.Transfer(m_Size3D, "size3D");
    transfer.Transfer(m_Rotation3D, "rotation3D");
    transfer.Align();
    transfer.Transfer(m_GravityModifier, "gravityModifier");
}

namespace
{
// The initial module's node: the system's start values under their module's name.
template <class TransferFunction, class System>
struct InitialModuleNode
{
    System& system;
    static const char* GetTypeString() { return "InitialModule"; }
    void Transfer(TransferFunction& transfer) { system.TransferInitialModule(transfer); }
};
} // namespace

template <class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    particle_transfer::SetVersion(transfer, kStoredVersion);
    transfer.Transfer(m_LengthInSec, "lengthInSec");
    transfer.Transfer(m_SimulationSpeed, "simulationSpeed");
    transfer.Transfer(m_StopAction, "stopAction");
    transfer.Transfer(m_CullingMode, "cullingMode");
    transfer.Transfer(m_RingBufferMode, "ringBufferMode");
    transfer.Transfer(m_RingBufferLoopRange, "ringBufferLoopRange", 0x200000);
    transfer.Transfer(m_Looping, "looping");
    transfer.Transfer(m_Prewarm, "prewarm");
    transfer.Transfer(m_PlayOnAwake, "playOnAwake");
    transfer.Transfer(m_UseUnscaledTime, "useUnscaledTime");
    transfer.Transfer(m_AutoRandomSeed, "autoRandomSeed");
    transfer.Transfer(m_UseRigidbodyForVelocity, "useRigidbodyForVelocity");
    transfer.Align();
    transfer.Transfer(m_StartDelay, "startDelay");
    transfer.Align();
    transfer.Transfer(m_MoveWithTransform, "moveWithTransform");
    transfer.Align();
    transfer.Transfer(m_MoveWithCustomTransform, "moveWithCustomTransform");
    transfer.Transfer(m_ScalingMode, "scalingMode");
    int32_t seed = m_AutoRandomSeed ? 0 : m_RandomSeed;
    transfer.Transfer(seed, "randomSeed");
    if constexpr (TransferFunction::IsReading())
        m_RandomSeed = seed;
    InitialModuleNode<TransferFunction, ParticleSystem> initial{*this};
    transfer.Transfer(initial, "InitialModule");
}

IMPLEMENT_OBJECT_CLASS(ParticleSystem, kClassIDParticleSystem, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)
