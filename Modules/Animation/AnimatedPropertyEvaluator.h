#pragma once
// Applies the float curves of one clip to the fields of one script object: each curve whose
// attribute names a bool or floating-point field of the object ('.'-separated path) is bound
// once, and every evaluation writes the curve values at a time into a given instance's memory.
// Made by AnimatedPropertyBuilder::Build, reached through the animation interface.
//
//   AnimatedPropertyEvaluator* evaluator = AnimatedPropertyBuilder::Build(clip, object);
//   evaluator->Evaluate(object.Get(), 0.25f);
//
// Main thread only.
#include "Modules/Animation/ScriptFieldBinding.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AnimationCurve.h"

struct FloatCurve;

class AnimatedPropertyEvaluator
{
public:
    AnimatedPropertyEvaluator();
    virtual ~AnimatedPropertyEvaluator();
    AnimatedPropertyEvaluator(const AnimatedPropertyEvaluator&) = delete;
    AnimatedPropertyEvaluator& operator=(const AnimatedPropertyEvaluator&) = delete;

    // Writes every bound curve's value at the time; nothing for null instance memory.
    virtual void Evaluate(void* instance, float time);

    // Binds the curve's attribute on the object and keeps a copy of the curve; false (skipped)
    // when it names no bindable field, or for a null object.
    bool AddCurve(const FloatCurve& curve, ScriptingObjectPtr object);
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    struct Entry
    {
        ScriptFieldBinding binding;
        AnimationCurve curve;
    };
    dynamic_array<Entry*> m_Entries;
};
