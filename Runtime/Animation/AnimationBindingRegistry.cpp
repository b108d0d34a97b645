/*
 * Keeps a flat list of bindings keyed by class record and kind, plus the one global instance of
 * that list. Register overwrites a matching entry, so a pair occurs at most once and Find and
 * Unregister can stop at the first match.
 */
#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
AnimationBindingRegistry* s_Registry = nullptr;
}

AnimationBindingRegistry::AnimationBindingRegistry(MemLabelId label) : m_Entries(label) {}

bool AnimationBindingRegistry::Register(const TypeRecord* type, int32_t kind, IAnimationBinding* binding)
{
    FAIL_IF_V(type == nullptr || binding == nullptr, false,
              "Cannot register an animation binding without a class and a binding");
    for (Entry& entry : m_Entries)
    {
        if (entry.type == type && entry.kind == kind)
        {
            entry.binding = binding;
            return true;
        }
    }
    m_Entries.push_back(Entry{type, kind, binding});
    return true;
}

void AnimationBindingRegistry::Unregister(const TypeRecord* type, int32_t kind)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].type == type && m_Entries[i].kind == kind)
        {
            // Later entries move down by one, so indices passed to GetType, GetKind and GetBinding
            // do not survive an Unregister.
            m_Entries.erase(m_Entries.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
    }
}

IAnimationBinding* AnimationBindingRegistry::Find(const TypeRecord* type, int32_t kind) const
{
    // The class must match exactly; base classes of the given type are not tried.
    for (const Entry& entry : m_Entries)
    {
        if (entry.type == type && entry.kind == kind)
            return entry.binding;
    }
    return nullptr;
}

AnimationBindingRegistry* GetAnimationBindingRegistry()
{
    return s_Registry;
}

AnimationBindingRegistry& CreateAnimationBindingRegistry()
{
    if (s_Registry == nullptr)
        s_Registry = TEVRA_NEW(AnimationBindingRegistry, kMemAnimation)(kMemAnimation);
    return *s_Registry;
}

void DestroyAnimationBindingRegistry()
{
    TEVRA_DELETE(s_Registry, kMemAnimation);
    // Without this reset, CreateAnimationBindingRegistry would hand out the destroyed registry.
    s_Registry = nullptr;
}
