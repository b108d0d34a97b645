/*
 * Offers each float curve of a clip to a new evaluator, which keeps those it can bind. AddCurve's
 * result is ignored, so a clip without bindable curves gives an empty evaluator, not null.
 */
#include "Modules/Animation/AnimatedPropertyBuilder.h"
#include "Modules/Animation/AnimatedPropertyEvaluator.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/Allocator/MemoryMacros.h"

AnimatedPropertyEvaluator* AnimatedPropertyBuilder::Build(const AnimationClip* clip, ScriptingObjectPtr object)
{
    if (clip == nullptr)
        return nullptr;
    AnimatedPropertyEvaluator* evaluator = TEVRA_NEW(AnimatedPropertyEvaluator, kMemAnimation)();
    for (const FloatCurve& curve : clip->GetFloatCurves())
        evaluator->AddCurve(curve, object);
    return evaluator;
}
