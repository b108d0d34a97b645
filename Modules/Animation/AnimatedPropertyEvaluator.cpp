/*
 * Binds curves to script fields once and then writes their values on each evaluation, through
 * entries the evaluator allocates and owns.
 */
#include "Modules/Animation/AnimatedPropertyEvaluator.h"
#include "Modules/Animation/AnimationClipCurves.h"
#include "Runtime/Allocator/MemoryMacros.h"

AnimatedPropertyEvaluator::AnimatedPropertyEvaluator() : m_Entries(kMemAnimation) {}

AnimatedPropertyEvaluator::~AnimatedPropertyEvaluator()
{
    for (Entry* entry : m_Entries)
        TEVRA_DELETE(entry, kMemAnimation);
}

bool AnimatedPropertyEvaluator::AddCurve(const FloatCurve& curve, ScriptingObjectPtr object)
{
    if (object == SCRIPTING_NULL)
        return false;
    // Binding into a local first means a failed bind has allocated nothing that would need
    // freeing.
    ScriptFieldBinding binding;
    if (!BindScriptField(curve.attribute.c_str(), object, binding))
        return false;
    Entry* entry = TEVRA_NEW(Entry, kMemAnimation)();
    entry->binding = binding;
    entry->curve = curve.curve;
    m_Entries.push_back(entry);
    return true;
}

void AnimatedPropertyEvaluator::Evaluate(void* instance, float time)
{
    if (instance == nullptr)
        return;
    for (Entry* entry : m_Entries)
    {
        const AnimationCurve& curve = entry->curve;
        // A curve with a single key is constant, so its value is taken directly and the time is
        // ignored.
        const float value = curve.GetKeyCount() == 1 ? curve.GetKey(0).value : curve.Evaluate(time);
        WriteScriptField(entry->binding, instance, value);
    }
}
