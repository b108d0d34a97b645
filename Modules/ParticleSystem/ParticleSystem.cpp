#include "Modules/ParticleSystem/ParticleSystem.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RandomSeedBytes.h"

namespace
{
constexpr int16_t kStoredVersion = 6;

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
    : Super(label, mode), m_ReadOnlyState(label), m_Modules(label), m_Playing(false), m_Emitting(false),
      m_Particles(kMemParticles)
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

void ParticleSystem::ResetFromContext()
{
    Super::ResetFromContext();
    ResetToDefaults();
}

void ParticleSystem::ResetToDefaults()
{
    m_ReadOnlyState.SetDefaults();
    uint32_t seed = 0;
    if (!GetRandomSeedBytes(&seed, sizeof(seed)))
        seed = 0;
    m_ReadOnlyState.randomSeed = seed;
    m_Modules.SetDefaults();
}

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    m_ReadOnlyState.CheckConsistency();
    m_Modules.CheckConsistency(m_ReadOnlyState.lengthInSec);
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const GameObject* gameObject = GetGameObjectPtr();
    if (m_ReadOnlyState.playOnAwake && !m_Playing && gameObject != nullptr && gameObject->IsActive() && IsWorldPlayingThisFrame())
        Play(false);
}

void ParticleSystem::SetMaxParticles(int value)
{
    int32_t& limit = m_Modules.initial.maxNumParticles;
    limit = std::max(value, 0);
    if (m_Particles.size() > static_cast<size_t>(limit))
        m_Particles.resize_uninitialized(static_cast<size_t>(limit));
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
    const InitialModule& initial = m_Modules.initial;
    const float size = initial.startSize.GetConstantMax();
    start.size = initial.size3D
                     ? Vector3f(size, initial.startSizeY.GetConstantMax(), initial.startSizeZ.GetConstantMax())
                     : Vector3f(size, size, size);
    const ColorRGBAf& color = initial.startColor.maxColor;
    start.color[0] = ToByte(color.r);
    start.color[1] = ToByte(color.g);
    start.color[2] = ToByte(color.b);
    start.color[3] = ToByte(color.a);
    start.lifetime = initial.startLifetime.GetConstantMax();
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
    const size_t limit = static_cast<size_t>(std::max(initial.maxNumParticles, 0));
    const size_t room = limit - std::min(m_Particles.size(), limit);
    const size_t added = std::min(static_cast<size_t>(count), room);
    for (size_t i = 0; i < added; ++i)
        m_Particles.push_back(start);
    // Emitting wakes a stopped system: it plays while it has particles.
    if (added > 0)
        m_Playing = true;
}

template <class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    particle_transfer::SetVersion(transfer, kStoredVersion);
    m_ReadOnlyState.Transfer(transfer);
    // The module nodes follow one another in their fixed order, with no count or tag.
    m_Modules.ForEachInStoredOrder([&transfer](auto& module) { transfer.Transfer(module, module.GetTypeString()); });
}

IMPLEMENT_OBJECT_CLASS(ParticleSystem, kClassIDParticleSystem, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)
