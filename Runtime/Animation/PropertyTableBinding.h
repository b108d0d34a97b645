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
    float GetFloatValue(const BoundCurve& bound) const override
    {
        return IsTarget(bound) ? m_Table.GetFloatValue(*bound.targetObject, bound.propertyIndex) : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        if (IsTarget(bound))
            m_Table.SetFloatValue(*bound.targetObject, bound.propertyIndex, value);
    }
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* path, bool isPPtrCurve, GenericBinding& outBinding) const override
    {
        if (isPPtrCurve || m_Table.FindPropertyIndex(path) < 0)
            return false;
        outBinding.attribute = GenericPropertyNameHash(path);
        return true;
    }
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override
    {
        const int index = m_Table.FindPropertyIndex(binding.attribute);
        if (index < 0 || !target.Is<T>())
            return -1;
        outBound.targetObject = &target;
        outBound.propertyIndex = index;
        return index;
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override
    {
        return core::string(kMemAnimation);
    }
    core::string CurveAttributeToSerializedPath(const BoundCurve&) const override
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
