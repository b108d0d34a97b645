#pragma once
// The interface through which the animation system reads and writes the animated values of one
// class of objects. A class that animates its own properties implements it and registers it
// with the animation binding registry under a binding kind (AnimationBindingRegistry.h).
#include <cstdint>
#include "Runtime/Core/CoreString.h"

class Object;

// An animated attribute as the animation data names it: the CRC-32 of the attribute's name.
struct GenericBinding
{
    uint32_t attribute = 0;
};

// An attribute bound to one target object: the object and the property the binding resolved.
struct BoundCurve
{
    Object* targetObject = nullptr;
    int32_t propertyIndex = -1;
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() {}

    // 0, 1: the float value of the bound property.
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    // 2, 3: object-reference values.
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const = 0;
    // 4: the binding of an attribute name; false when the class has no such attribute.
    virtual bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& outBinding) const = 0;
    // 5: binds an attribute to a target; the property index, -1 when the class has no such
    // attribute.
    virtual int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const = 0;
    // 6, 7: conversions between stored property paths and curve attributes.
    virtual core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const = 0;
    virtual core::string CurveAttributeToSerializedPath(const BoundCurve& bound) const = 0;
};
