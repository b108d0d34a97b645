/*
 * Lets an animation clip switch a behaviour on and off through a float curve. CreateBinding
 * accepts the attribute name and stores its hash, ResolveBinding recognises that hash and records
 * the target object, and ReadFloat and WriteFloat then work on the recorded target. The one
 * binding object is shared through s_Binding, which the create and destroy functions set and
 * clear.
 */
#include "Runtime/Managed/ScriptBehaviourAnimationBinding.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/Managed/ScriptBehaviour.h"

namespace
{
const char kEnabledAttribute[] = "m_Enabled";
// Curve values this close to zero count as "off".
constexpr float kEnabledThreshold = 0.001f;

ScriptBehaviourPropertyBinding* s_Binding = nullptr;

Behaviour* BoundBehaviour(const BoundCurve& bound)
{
    // Gives null when the target is not a Behaviour, so both accessors test the result before
    // using it.
    return DynamicObjectCast<Behaviour>(bound.targetObject);
}
} // namespace

float ScriptBehaviourPropertyBinding::ReadFloat(const BoundCurve& bound) const
{
    const Behaviour* behaviour = BoundBehaviour(bound);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void ScriptBehaviourPropertyBinding::WriteFloat(const BoundCurve& bound, float value) const
{
    // Both signs count: 0.5 and -0.5 enable, while 0.0005 and the threshold itself disable,
    // because the comparisons are strict.
    if (Behaviour* behaviour = BoundBehaviour(bound))
        behaviour->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
}

void ScriptBehaviourPropertyBinding::WriteObjectReference(const BoundCurve&, int32_t) const {}

int32_t ScriptBehaviourPropertyBinding::ReadObjectReference(const BoundCurve&) const
{
    return 0;
}

bool ScriptBehaviourPropertyBinding::CreateBinding(const char* attribute, bool isPPtrCurve,
                                                     GenericBinding& outBinding) const
{
    // The null test must come before strcmp. An object reference curve is refused even when it
    // names the right attribute, since the flag travels only as a float.
    if (isPPtrCurve || attribute == nullptr || strcmp(attribute, kEnabledAttribute) != 0)
        return false;
    outBinding.attribute = GenericPropertyNameHash(kEnabledAttribute);
    return true;
}

const AnimatedValueKind* ScriptBehaviourPropertyBinding::ResolveBinding(Object& target, const GenericBinding& binding,
                                                                   BoundCurve& outBound) const
{
    // The target may be of any Behaviour type, not just a script behaviour, because the accessors
    // use nothing beyond GetEnabled and SetEnabled.
    if (binding.attribute != GenericPropertyNameHash(kEnabledAttribute) || !target.Is<Behaviour>())
        return nullptr;
    outBound.targetObject = &target;
    outBound.propertyIndex = 0;
    return GetAnimatedValueKind(kAnimatedBool);
}

core::string ScriptBehaviourPropertyBinding::NameQuery(Object&, const char*) const
{
    return core::string(kMemAnimation);
}

core::string ScriptBehaviourPropertyBinding::PathQuery(const BoundCurve&) const
{
    return core::string(kMemAnimation);
}

void CreateScriptBehaviourAnimationBinding()
{
    IAnimation* animation = GetAnimationInterface();
    // A second call keeps the existing binding, so it is neither leaked nor registered twice.
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = TEVRA_NEW(ScriptBehaviourPropertyBinding, kMemAnimation)();
    animation->RegisterBinding(TypeOf<ScriptBehaviour>(), kScriptBehaviourBindingKind, s_Binding);
}

void DestroyScriptBehaviourAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    TEVRA_DELETE(s_Binding, kMemAnimation);
    // Cleared so that the getter answers null and a later create call is not stopped by its own
    // check.
    s_Binding = nullptr;
}

ScriptBehaviourPropertyBinding* GetScriptBehaviourAnimationBinding()
{
    return s_Binding;
}
