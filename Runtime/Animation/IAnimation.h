#pragma once
// The animation module's interface: the one way the rest of the engine reaches animation
// services. Installed by the module at its initialisation (GetAnimationInterface, null before
// and after); callers skip their animation work while it is null.
//
//     if (IAnimation* animation = GetAnimationInterface())
//         animation->RegisterBinding(TypeOf<Light>(), kLightPropertyBinding, binding);
//
// Main thread only.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class IAnimationBinding;
class AnimatedPropertyEvaluator;
struct TypeRecord;

class IAnimation
{
public:
    // Maps bone path hashes to the animator's avatar skeleton nodes (-1 for a missing bone,
    // stopping after the first); false when a bone is missing or the animator has no skeleton.
    virtual bool MapBonesToSkeleton(Object& animator, const uint32_t* boneHashes, int32_t count,
                                    int16_t* outIndices) = 0;
    // Makes the binding serve the animated properties of objects of that class (and classes
    // derived from it) under its custom binding index (21-37). Never withdrawn.
    virtual void RegisterBinding(const TypeRecord* type, int32_t customBindingIndex, IAnimationBinding* binding) = 0;
    virtual void* GetAnimatorMember(Object* object) = 0;
    // An evaluator writing the float curves of a clip into the fields of a script object; null
    // when the object is not a clip.
    virtual AnimatedPropertyEvaluator* CreatePropertyEvaluator(Object* clip, ScriptingObjectPtr scriptObject) = 0;
    // Destroys the evaluator and clears the pointer.
    virtual void DestroyPropertyEvaluator(AnimatedPropertyEvaluator*& evaluator) = 0;
    virtual ~IAnimation() {}
};
