#pragma once
// The interface through which the animation system reads and writes the animated values of one
// class of objects. A class that animates its own properties implements it and registers it
// through the animation interface under its custom binding index (IAnimation.h).
#include <cstdint>
#include <cstddef>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/CoreString.h"

class Object;

// An animated value as animation data names it: hashes of the binding path and attribute, the
// component class, the custom binding kind. Class bindings keep in `attribute` whatever identifies
// the property to them. The stored form belongs to the animation clip.
struct GenericBinding
{
    uint32_t path = 0;      // CRC-32 of the binding path
    uint32_t attribute = 0; // CRC-32 of the attribute (a human curve's index for the animator)
    PPtr<Object> script;
    int32_t typeID = -1; // class ID of the bound component type
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    uint8_t isIntCurve = 0; // in memory only

    static constexpr size_t kMinStoredSize = 4 + 4 + 12 + 4 + 2 + 2;
    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class IAnimationBinding;

// The kind of value a class binding's property holds, as its ResolveBinding reports it: one
// shared descriptor for each kind (compare pointers or read the type).
enum AnimatedValueType : int32_t
{
    kAnimatedFloat = 0,
    kAnimatedBool = 1,
    kAnimatedInt = 2,
};
struct AnimatedValueKind
{
    AnimatedValueType type;
    const char* name; // "float", "bool", "int"
};
// The descriptor of a kind; the float one for a value outside the three.
const AnimatedValueKind* GetAnimatedValueKind(AnimatedValueType type);

// One animated value bound to its target: where the animation writes it (an address, or for
// material values the material slot), what kind of value it is (0: unbound), the class binding
// that resolved it when one did (with the property it found), the object written to and that
// object's instance ID at bind time (a different object behind the ID later means the target is
// gone). The active-state mask belongs to the sampler.
struct BoundCurve
{
    void* targetAddress = nullptr;
    int32_t kind = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
    int32_t targetInstanceID = 0;
    uint32_t activeStateMask = 0;
    int32_t propertyIndex = -1;
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() {}

    // 0, 1: the float value of the bound property.
    virtual float ReadFloat(const BoundCurve& bound) const = 0;
    virtual void WriteFloat(const BoundCurve& bound, float value) const = 0;
    // 2, 3: object-reference values.
    virtual void WriteObjectReference(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t ReadObjectReference(const BoundCurve& bound) const = 0;
    // 4: the binding of an attribute name; false when the class has no such attribute.
    virtual bool CreateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& outBinding) const = 0;
    // 5: binds an attribute to a target, keeping what the writes need (the property) in outBound;
    // the kind of the bound value, null when the class has no such attribute.
    virtual const AnimatedValueKind* ResolveBinding(Object& target, const GenericBinding& binding,
                                                    BoundCurve& outBound) const = 0;
    // 6, 7: conversions between stored property paths and curve attributes.
    virtual core::string NameQuery(Object& target, const char* propertyPath) const = 0;
    virtual core::string PathQuery(const BoundCurve& bound) const = 0;
};
