/*
 * Maps hashed property names to rows in the modules' tables and reads or writes particle settings
 * through them. A single sorted directory serves two routes. Animation resolves a name once to a
 * position in the directory, keeps it in the bound curve and uses it for every later read and
 * write; the free functions search by key on each call. Both routes end in the same GetValue and
 * SetValue of a module's table, so both obey the same rules. The registered binding object is
 * separate from the directory, which works without it.
 */
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Modules/ParticleSystem/EmissionModulePropertyBindings.h"
#include "Modules/ParticleSystem/ExternalForcesModulePropertyBindings.h"
#include "Modules/ParticleSystem/InitialModulePropertyBindings.h"
#include "Modules/ParticleSystem/LightsModulePropertyBindings.h"
#include "Modules/ParticleSystem/NoiseModulePropertyBindings.h"
#include "Modules/ParticleSystem/ParticleModulePropertyTables.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ShapeModulePropertyBindings.h"
#include "Modules/ParticleSystem/UVModulePropertyBindings.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/TypeManager.h"

namespace
{
// Every module's property table, with their entries sorted by key: what animation and the
// script module views both write the settings through.
class ParticlePropertyDirectory
{
public:
    // The body runs after all members are constructed, so the table addresses stored in the
    // entries are already valid.
    ParticlePropertyDirectory()
    {
        // A table has to be listed here as well as declared below, or its properties are never
        // found. The sub module has no table among them.
        IParticleSystemModulePropertyBindings* tables[] = {
            &m_ClampVelocity, &m_Collision,  &m_ColorBySpeed,    &m_Color,       &m_CustomData, &m_ExternalForces,
            &m_Emission,      &m_Force,      &m_InheritVelocity, &m_Initial,     &m_Lights,     &m_Noise,
            &m_RotationBySpeed, &m_Rotation, &m_Shape,           &m_SizeBySpeed, &m_Size,       &m_Trail,
            &m_Trigger,       &m_UV,         &m_Velocity};
        for (IParticleSystemModulePropertyBindings* table : tables)
            table->AddEntries(m_Entries);
        std::sort(m_Entries.begin(), m_Entries.end(), [](const PropertyBindingEntry& a, const PropertyBindingEntry& b) {
            // Keys are ordered as signed numbers, so 0x80000000 comes before 0x00000001. Find must
            // compare in the same way, or its bisection would miss keys that are present.
            return static_cast<int32_t>(a.key) < static_cast<int32_t>(b.key);
        });
    }
    // The entries point at the table members of this very object; a copy's entries would still
    // point into the source.
    ParticlePropertyDirectory(const ParticlePropertyDirectory&) = delete;
    ParticlePropertyDirectory& operator=(const ParticlePropertyDirectory&) = delete;

    // Bisection over the keys in signed order: the first key not below the wanted one, when equal.
    int Find(uint32_t key) const
    {
        const auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                         [](const PropertyBindingEntry& entry, uint32_t wanted) {
                                             return static_cast<int32_t>(entry.key) < static_cast<int32_t>(wanted);
                                         });
        // lower_bound may stop at a larger key. With keys 3 and 9, looking for 4 lands on 9, which
        // is unequal and gives -1. If two rows shared a key, the first in sorted order would
        // answer.
        return it != m_Entries.end() && it->key == key ? static_cast<int>(it - m_Entries.begin()) : -1;
    }
    const PropertyBindingEntry* EntryAt(int index) const
    {
        // Also turns Find's -1 into null, which lets callers chain EntryAt(Find(key)) and test
        // just the result.
        if (index < 0 || static_cast<size_t>(index) >= m_Entries.size())
            return nullptr;
        return &m_Entries[static_cast<size_t>(index)];
    }
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    // Filled and sorted in the constructor, then left alone. Bound curves hold positions in this
    // list, so changing its order later would redirect them to other properties.
    std::vector<PropertyBindingEntry> m_Entries;
    ClampVelocityModulePropertyBindings m_ClampVelocity;
    CollisionModulePropertyBindings m_Collision;
    ColorBySpeedModulePropertyBindings m_ColorBySpeed;
    ColorModulePropertyBindings m_Color;
    CustomDataModulePropertyBindings m_CustomData;
    ExternalForcesModulePropertyBindings m_ExternalForces;
    EmissionModulePropertyBindings m_Emission;
    ForceModulePropertyBindings m_Force;
    InheritVelocityModulePropertyBindings m_InheritVelocity;
    InitialModulePropertyBindings m_Initial;
    LightsModulePropertyBindings m_Lights;
    NoiseModulePropertyBindings m_Noise;
    RotationBySpeedModulePropertyBindings m_RotationBySpeed;
    RotationModulePropertyBindings m_Rotation;
    ShapeModulePropertyBindings m_Shape;
    SizeBySpeedModulePropertyBindings m_SizeBySpeed;
    SizeModulePropertyBindings m_Size;
    TrailModulePropertyBindings m_Trail;
    TriggerModulePropertyBindings m_Trigger;
    UVModulePropertyBindings m_UV;
    VelocityModulePropertyBindings m_Velocity;
};

// Built at first use and kept for the process: the tables hold only their rows.
const ParticlePropertyDirectory& Directory()
{
    // The language guarantees that this is constructed once, even when several threads make the
    // first call together.
    static const ParticlePropertyDirectory directory;
    return directory;
}

// Keeps no state of its own: the target and the property's position travel in the BoundCurve, so
// one instance serves all systems.
class ParticleSystemPropertyBinding : public IAnimationBinding
{
public:
    float ReadFloat(const BoundCurve& bound) const override
    {
        const PropertyBindingEntry* entry = Directory().EntryAt(bound.propertyIndex);
        ParticleSystem* system = Target(bound);
        // An unknown position or a target that is not a particle system reads as 0, the same
        // result as a setting whose value is 0.
        return entry != nullptr && system != nullptr ? entry->bindings->GetValue(*system, entry->index) : 0.0f;
    }
    void WriteFloat(const BoundCurve& bound, float value) const override
    {
        const PropertyBindingEntry* entry = Directory().EntryAt(bound.propertyIndex);
        ParticleSystem* system = Target(bound);
        // NaN stays out of every setting.
        if (entry != nullptr && system != nullptr && !std::isnan(value))
            entry->bindings->SetValue(*system, entry->index, value);
    }
    // The entries describe bool and float values, so object references are ignored on write and
    // read back as 0.
    void WriteObjectReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadObjectReference(const BoundCurve&) const override { return 0; }
    bool CreateBinding(const char* attribute, bool, GenericBinding& outBinding) const override
    {
        // The key is written to the output even when the lookup below fails; callers have to go by
        // the return value.
        outBinding.attribute = GenericPropertyNameHash(attribute);
        const PropertyBindingEntry* entry = Directory().EntryAt(Directory().Find(outBinding.attribute));
        return entry != nullptr && entry->valueType != nullptr;
    }
    const AnimatedValueKind* ResolveBinding(Object& target, const GenericBinding& binding,
                                            BoundCurve& outBound) const override
    {
        // Curves of object references are refused, as are targets of another type.
        if (binding.isPPtrCurve != 0 || !target.Is<ParticleSystem>())
            return nullptr;
        const int index = Directory().Find(binding.attribute);
        if (index < 0)
            return nullptr;
        // The output is filled only once every check has passed, so a failed resolve leaves it as
        // it was.
        outBound.targetObject = &target;
        outBound.propertyIndex = index;
        // The index came from Find and is not negative, so EntryAt cannot return null here.
        const bool isBool = Directory().EntryAt(index)->valueType == TypeOf<bool>();
        return GetAnimatedValueKind(isBool ? kAnimatedBool : kAnimatedFloat);
    }
    core::string NameQuery(Object&, const char*) const override { return core::string(kMemAnimation); }
    core::string PathQuery(const BoundCurve&) const override { return core::string(kMemAnimation); }

private:
    static ParticleSystem* Target(const BoundCurve& bound)
    {
        // The type test has to come before the cast, which does no checking itself.
        if (bound.targetObject == nullptr || !bound.targetObject->Is<ParticleSystem>())
            return nullptr;
        return static_cast<ParticleSystem*>(bound.targetObject);
    }
};

// Null while no binding is registered. The value type and property count queries then answer null
// and 0, while reading and writing by key still work.
ParticleSystemPropertyBinding* s_Binding = nullptr;
} // namespace

void RegisterParticleSystemAnimationBinding()
{
    IAnimation* animation = GetAnimationInterface();
    // Without an animation interface nothing is created, so a later call can still register; once
    // a binding exists, further calls do nothing.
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

const TypeRecord* GetParticleSystemPropertyValueType(const char* name)
{
    if (s_Binding == nullptr || name == nullptr)
        return nullptr;
    const PropertyBindingEntry* entry = Directory().EntryAt(Directory().Find(GenericPropertyNameHash(name)));
    return entry != nullptr ? entry->valueType : nullptr;
}

size_t GetParticleSystemPropertyCount()
{
    return s_Binding != nullptr ? Directory().GetEntryCount() : 0;
}

uint32_t GetParticleSystemPropertyKey(const char* name)
{
    // Just hashes the name without a lookup, so a key is returned even for a name that no table
    // has.
    return GenericPropertyNameHash(name);
}

bool GetParticleSystemProperty(ParticleSystem& system, uint32_t key, float& value)
{
    const PropertyBindingEntry* entry = Directory().EntryAt(Directory().Find(key));
    if (entry == nullptr)
        return false;
    value = entry->bindings->GetValue(system, entry->index);
    return true;
}

bool SetParticleSystemProperty(ParticleSystem& system, uint32_t key, float value)
{
    const PropertyBindingEntry* entry = Directory().EntryAt(Directory().Find(key));
    // Infinities pass this test and are left to the rule of the property's table.
    if (entry == nullptr || std::isnan(value))
        return false;
    entry->bindings->SetValue(system, entry->index, value);
    // True means that the row was found and handed the value; the table's rule may have clamped or
    // truncated it, so reading it back can give another number.
    return true;
}
