#pragma once
// The common list of animated values of several clips: the union of their generic bindings, each
// value with a fixed slot of its type, and for every clip a table from each slot to the clip's
// own curve index (-1: the clip has no curve there). Built entirely in memory of a Skelvor
// allocator and freed through it; what an animation controller playing several clips keeps.
//
//   skelvor::memory::HeapAllocator allocator(kMemAnimation);
//   AnimationSetBinding* binding = AnimationSetBinding::Create(clips, count, allocator);
//   int16_t curve = binding->animationSet->clips[0].positions[slot];
//   AnimationSetBinding::Destroy(binding, allocator);
//
// Main thread only; nothing is logged.
#include <cstdint>
#include <cstddef>
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/BaseClasses/PPtr.h"

class AnimationClip;
class RuntimeBaseAllocator;

namespace skelvor::animation
{
// Value types of the value constant.
enum AnimationSetValueType : uint32_t
{
    kAnimationSetFloat = 1,
    kAnimationSetDiscrete = 3,
    kAnimationSetPosition = 6,
    kAnimationSetRotation = 7,
    kAnimationSetScale = 8,
    kAnimationSetNone = 10,
};

struct AnimationSetValue
{
    uint32_t id;   // attribute hash of generic values, path hash of transform values
    uint32_t type; // AnimationSetValueType
    uint32_t index; // within its type
};

struct AnimationSetValueConstant
{
    uint32_t count;
    AnimationSetValue* values;
};

// One clip's curve index for each slot.
struct AnimationSetClip
{
    const AnimationClip* clip;
    int32_t curveCount;
    int16_t* positions;
    int16_t* rotations;
    int16_t* eulers;
    int16_t* eulerOrders;
    int16_t* scales;
    int16_t* floats;
    int16_t* discretes;
    int16_t* discreteIsReference; // parallel to discretes: 1 for object references
    const PPtr<Object>* pptrCurveMapping;
};

struct AnimationSet
{
    uint32_t clipCount;
    AnimationSetClip* clips;
    AnimationSetValueConstant* valueConstant;
    int32_t gravityWeightIndex; // value index of the float "GravityWeight", -1 when absent
    int32_t layerCount;         // always 4
    uint8_t rootMotion;
};
} // namespace skelvor::animation

struct AnimationSetTransformBinding
{
    uint32_t path;
    uint32_t attribute;
};

struct AnimationSetBinding
{
    uint32_t floatCount;
    GenericBinding* floatBindings;
    uint32_t discreteCount;
    GenericBinding* discreteBindings;
    uint32_t referenceCount;
    GenericBinding* referenceBindings;
    uint32_t animatedTransformCount; // the animated transform bindings come first
    uint32_t transformCount;
    AnimationSetTransformBinding* transformBindings;
    uint32_t constantValueCount;
    float* constantValues; // the values of the constant transform bindings, in their order
    skelvor::animation::AnimationSet* animationSet;

    // Null clips and clips without baked data get an empty entry and add no bindings.
    static AnimationSetBinding* Create(const AnimationClip* const* clips, size_t clipCount,
                                       RuntimeBaseAllocator& allocator);
    static void Destroy(AnimationSetBinding* binding, RuntimeBaseAllocator& allocator);
};
