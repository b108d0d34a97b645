#pragma once
// Makes the evaluator that writes a clip's float curves into a script object's fields.
#include "Runtime/Scripting/ScriptingTypes.h"

class AnimationClip;
class AnimatedPropertyEvaluator;

namespace AnimatedPropertyBuilder
{
// Null for a null clip; otherwise an evaluator ("Animation" label) holding every float curve of
// the clip that binds on the object. The caller destroys it through the animation interface.
AnimatedPropertyEvaluator* Build(const AnimationClip* clip, ScriptingObjectPtr object);
} // namespace AnimatedPropertyBuilder
