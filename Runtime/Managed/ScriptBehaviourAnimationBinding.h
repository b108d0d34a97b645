#pragma once
// The animation binding of script behaviours: clips may animate a behaviour's "m_Enabled"
// flag, read and written as a float curve value (1 enabled, 0 disabled; values within 0.001 of
// zero disable). Nothing else of a behaviour is bound here.
//
// The ScriptBehaviour class creates the binding when it is initialised and the animation module
// is present, and registers it under kScriptBehaviourBindingKind; without the module nothing
// is registered and behaviours cannot be animated.
#include <cstdint>
#include "Runtime/Animation/AnimationBinding.h"

inline constexpr int32_t kScriptBehaviourBindingKind = 24;

class ScriptBehaviourPropertyBinding : public IAnimationBinding
{
public:
    float ReadFloat(const BoundCurve& bound) const override;
    void WriteFloat(const BoundCurve& bound, float value) const override;
    void WriteObjectReference(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t ReadObjectReference(const BoundCurve& bound) const override;
    bool CreateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    const AnimatedValueKind* ResolveBinding(Object& target, const GenericBinding& binding,
                                            BoundCurve& outBound) const override;
    core::string NameQuery(Object& target, const char* propertyPath) const override;
    core::string PathQuery(const BoundCurve& bound) const override;
};

// Creates and registers the binding when the animation binding registry exists.
void CreateScriptBehaviourAnimationBinding();
// Unregisters and frees it.
void DestroyScriptBehaviourAnimationBinding();
// The registered binding, or null.
ScriptBehaviourPropertyBinding* GetScriptBehaviourAnimationBinding();
