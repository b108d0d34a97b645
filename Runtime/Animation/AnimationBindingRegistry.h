#pragma once
// The registry of class-specific animation bindings: present only while the animation module
// is (created by the module, null otherwise). Classes register their binding at class
// registration when the registry exists, under their class and a binding kind, and unregister
// it at class shutdown.
//
//     if (AnimationBindingRegistry* registry = GetAnimationBindingRegistry())
//         registry->Register(TypeOf<RectTransform>(), kRectTransformBindingKind, binding);
//
// Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

struct TypeRecord;
class IAnimationBinding;

class AnimationBindingRegistry
{
public:
    explicit AnimationBindingRegistry(MemLabelId label);

    // Adds or replaces the binding of (class, kind). False (logged) for a null class or binding.
    bool Register(const TypeRecord* type, int32_t kind, IAnimationBinding* binding);
    // Forgets the binding of (class, kind); nothing when there is none.
    void Unregister(const TypeRecord* type, int32_t kind);
    // The binding of (class, kind), or null.
    IAnimationBinding* Find(const TypeRecord* type, int32_t kind) const;
    size_t GetCount() const { return m_Entries.size(); }
    // The i-th registration, in registration order (a replaced binding keeps its place).
    const TypeRecord* GetType(size_t i) const { return m_Entries[i].type; }
    int32_t GetKind(size_t i) const { return m_Entries[i].kind; }
    IAnimationBinding* GetBinding(size_t i) const { return m_Entries[i].binding; }

private:
    struct Entry
    {
        const TypeRecord* type;
        int32_t kind;
        IAnimationBinding* binding;
    };
    dynamic_array<Entry> m_Entries;
};

// Null unless the animation module created the registry.
AnimationBindingRegistry* GetAnimationBindingRegistry();
// For the animation module (and tests): creates the registry when missing ("Animation" label).
AnimationBindingRegistry& CreateAnimationBindingRegistry();
// Destroys the registry; the bindings stay with their owners.
void DestroyAnimationBindingRegistry();
