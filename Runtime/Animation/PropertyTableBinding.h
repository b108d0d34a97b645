/*
 * Connects curves to a class's accessor functions in stages. CreateBinding turns a property path
 * into a name hash, ResolveBinding turns that hash into a target object and a table index, and
 * ReadFloat and WriteFloat then use the index without searching again. Table indices are therefore
 * held in bound curves and must keep their meaning.
 */
#pragma once
// An animation binding for the float settings of objects of class T, served through a property
// table the derived binding fills in its constructor. Curves bind only to objects of class T;
// object-reference curves and serialized-path conversion are not offered.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/BaseClasses/Object.h"

template <class T, size_t kMaxProperties = 16ul>
class PropertyTableBinding : public IAnimationBinding
{
public:
    float ReadFloat(const BoundCurve& bound) const override
    {
        // The class is checked on every access, because the table's accessors receive a plain
        // Object reference.
        return IsTarget(bound) ? m_Table.ReadFloat(*bound.targetObject, bound.propertyIndex) : 0.0f;
    }
    void WriteFloat(const BoundCurve& bound, float value) const override
    {
        if (IsTarget(bound))
            m_Table.WriteFloat(*bound.targetObject, bound.propertyIndex, value);
    }
    void WriteObjectReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadObjectReference(const BoundCurve&) const override { return 0; }
    bool CreateBinding(const char* path, bool isPPtrCurve, GenericBinding& outBinding) const override
    {
        // Reference curves take the same failure path as unknown names. A null path also gives -1,
        // so the hash below is only computed for a real string.
        const int index = isPPtrCurve ? -1 : m_Table.FindPropertyIndex(path);
        if (index < 0)
            return false;
        outBinding.attribute = GenericPropertyNameHash(path);
        outBinding.isIntCurve = m_Table.IsInteger(index) ? 1 : 0;
        return true;
    }
    const AnimatedValueKind* ResolveBinding(Object& target, const GenericBinding& binding,
                                            BoundCurve& outBound) const override
    {
        const int index = m_Table.FindPropertyIndex(binding.attribute);
        // Both checks come before the first write, so outBound is untouched on failure.
        if (index < 0 || !target.Is<T>())
            return nullptr;
        outBound.targetObject = &target;
        outBound.propertyIndex = index;
        // The number is carried over unchanged, so the two enums must agree: kGenericPropertyInt
        // arrives as AnimatedValueType 2.
        return GetAnimatedValueKind(static_cast<AnimatedValueType>(m_Table.GetValueType(index)));
    }
    core::string NameQuery(Object&, const char*) const override
    {
        return core::string(kMemAnimation);
    }
    core::string PathQuery(const BoundCurve&) const override
    {
        return core::string(kMemAnimation);
    }

protected:
    GenericPropertyBindingT<kMaxProperties> m_Table;

private:
    static bool IsTarget(const BoundCurve& bound)
    {
        return bound.targetObject != nullptr && bound.targetObject->Is<T>();
    }
};
