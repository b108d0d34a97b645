/*
 * Connects the engine's animation interface to the module's binding cache and property evaluators,
 * and answers the avatar queries with fixed results.
 */
#include "Modules/Animation/SkelvorAnimation.h"
#include "Modules/Animation/AnimatedPropertyBuilder.h"
#include "Modules/Animation/AnimatedPropertyEvaluator.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Allocator/MemoryMacros.h"

bool SkelvorAnimation::MapBonesToSkeleton(Object&, const uint32_t*, int32_t, int16_t*)
{
    // No animator in this tree carries an avatar skeleton to map bones to.
    return false;
}

void SkelvorAnimation::RegisterBinding(const TypeRecord* type, int32_t customBindingIndex, IAnimationBinding* binding)
{
    // Without a cache the registration is dropped and the caller is not told.
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCachePtr())
        cache->RegisterCustomBinding(type, customBindingIndex, binding);
}

void* SkelvorAnimation::GetAnimatorMember(Object*)
{
    return nullptr;
}

AnimatedPropertyEvaluator* SkelvorAnimation::CreatePropertyEvaluator(Object* clip, ScriptingObjectPtr scriptObject)
{
    // The cast turns an object that is no clip into null, so Build sees it like a missing clip.
    return AnimatedPropertyBuilder::Build(DynamicObjectCast<AnimationClip>(clip), scriptObject);
}

void SkelvorAnimation::DestroyPropertyEvaluator(AnimatedPropertyEvaluator*& evaluator)
{
    // Taken by reference so that the caller's pointer cannot dangle afterwards.
    TEVRA_DELETE(evaluator, kMemAnimation);
    evaluator = nullptr;
}
