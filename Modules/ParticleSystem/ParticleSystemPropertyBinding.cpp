#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include <algorithm>
#include <vector>
#include "Modules/ParticleSystem/ParticleModulePropertyTables.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Animation/GenericPropertyBinding.h"

namespace
{
class ParticleSystemPropertyBinding : public IAnimationBinding
{
public:
    ParticleSystemPropertyBinding()
    {
        IParticleSystemModulePropertyBindings* tables[] = {
            &m_ClampVelocity, &m_ColorBySpeed, &m_Color,   &m_CustomData,      &m_Emission,
            &m_Force,         &m_InheritVelocity, &m_Initial, &m_RotationBySpeed, &m_Rotation,
            &m_SizeBySpeed,   &m_Size,         &m_Trigger, &m_Velocity,        &m_SwitchOnly};
        for (IParticleSystemModulePropertyBindings* table : tables)
            table->AddEntries(m_Entries);
        std::sort(m_Entries.begin(), m_Entries.end(), [](const PropertyBindingEntry& a, const PropertyBindingEntry& b) {
            return static_cast<int32_t>(a.hash) < static_cast<int32_t>(b.hash);
        });
    }

    float ReadFloat(const BoundCurve& bound) const override
    {
        ParticleSystem* system = Target(bound);
        if (system == nullptr)
            return 0.0f;
        const PropertyBindingEntry& entry = m_Entries[static_cast<size_t>(bound.propertyIndex)];
        return entry.table->GetValue(*system, entry.index);
    }
    void WriteFloat(const BoundCurve& bound, float value) const override
    {
        if (ParticleSystem* system = Target(bound))
        {
            const PropertyBindingEntry& entry = m_Entries[static_cast<size_t>(bound.propertyIndex)];
            entry.table->SetValue(*system, entry.index, value);
        }
    }
    void WriteObjectReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadObjectReference(const BoundCurve&) const override { return 0; }
    bool CreateBinding(const char* attribute, bool, GenericBinding& outBinding) const override
    {
        outBinding.attribute = GenericPropertyNameHash(attribute);
        return Find(outBinding.attribute) >= 0;
    }
    int32_t ResolveBinding(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override
    {
        if (binding.isPPtrCurve != 0 || !target.Is<ParticleSystem>())
            return -1;
        const int index = Find(binding.attribute);
        if (index < 0)
            return -1;
        outBound.targetObject = &target;
        outBound.propertyIndex = index;
        return index;
    }
    core::string NameQuery(Object&, const char*) const override
    {
        return core::string(kMemAnimation);
    }
    core::string PathQuery(const BoundCurve&) const override
    {
        return core::string(kMemAnimation);
    }

private:
    // Bisection over the keys in signed order: the first key not below the wanted one, when equal.
    int Find(uint32_t key) const
    {
        const auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                         [](const PropertyBindingEntry& entry, uint32_t wanted) {
                                             return static_cast<int32_t>(entry.hash) < static_cast<int32_t>(wanted);
                                         });
        return it != m_Entries.end() && it->hash == key ? static_cast<int>(it - m_Entries.begin()) : -1;
    }
    ParticleSystem* Target(const BoundCurve& bound) const
    {
        if (bound.targetObject == nullptr || !bound.targetObject->Is<ParticleSystem>() || bound.propertyIndex < 0 ||
            static_cast<size_t>(bound.propertyIndex) >= m_Entries.size())
            return nullptr;
        return static_cast<ParticleSystem*>(bound.targetObject);
    }

    ClampVelocityModulePropertyBindings m_ClampVelocity;
    ColorBySpeedModulePropertyBindings m_ColorBySpeed;
    ColorModulePropertyBindings m_Color;
    CustomDataModulePropertyBindings m_CustomData;
    EmissionModulePropertyBindings m_Emission;
    ForceModulePropertyBindings m_Force;
    InheritVelocityModulePropertyBindings m_InheritVelocity;
    InitialModulePropertyBindings m_Initial;
    RotationBySpeedModulePropertyBindings m_RotationBySpeed;
    RotationModulePropertyBindings m_Rotation;
    SizeBySpeedModulePropertyBindings m_SizeBySpeed;
    SizeModulePropertyBindings m_Size;
    TriggerModulePropertyBindings m_Trigger;
    VelocityModulePropertyBindings m_Velocity;
    SwitchOnlyModulePropertyBindings m_SwitchOnly;
    std::vector<PropertyBindingEntry> m_Entries;
};

ParticleSystemPropertyBinding* s_Binding = nullptr;
} // namespace

void RegisterParticleSystemAnimationBinding()
{
    IAnimation* animation = GetAnimationInterface();
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = TEVRA_NEW(ParticleSystemPropertyBinding, kMemParticles)();
    animation->RegisterBinding(TypeOf<ParticleSystem>(), kParticleSystemPropertyBinding, s_Binding);
}

void UnregisterParticleSystemAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    TEVRA_DELETE(s_Binding, kMemParticles);
    s_Binding = nullptr;
}

IAnimationBinding* GetParticleSystemAnimationBinding()
{
    return s_Binding;
}
