#pragma once
// The animation module's implementation of its engine interface (IAnimation.h), installed at
// module initialisation and removed at cleanup.
#include "Runtime/Animation/IAnimation.h"

class SkelvorAnimation : public IAnimation
{
public:
    bool MapBonesToSkeleton(Object& animator, const uint32_t* boneHashes, int32_t count, int16_t* outIndices) override;
    void RegisterBinding(const TypeRecord* type, int32_t customBindingIndex, IAnimationBinding* binding) override;
    void* GetAnimatorMember(Object* object) override;
    AnimatedPropertyEvaluator* CreatePropertyEvaluator(Object* clip, ScriptingObjectPtr scriptObject) override;
    void DestroyPropertyEvaluator(AnimatedPropertyEvaluator*& evaluator) override;
};
