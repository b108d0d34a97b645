#include "Runtime/Managed/ScriptBehaviourAnimationBinding.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationBindingRegistry.h"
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
    return DynamicObjectCast<Behaviour>(bound.targetObject);
}
} // namespace

float ScriptBehaviourPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const Behaviour* behaviour = BoundBehaviour(bound);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void ScriptBehaviourPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    if (Behaviour* behaviour = BoundBehaviour(bound))
        behaviour->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
}

void ScriptBehaviourPropertyBinding::SetPPtrValue(const BoundCurve&, int32_t) const {}

int32_t ScriptBehaviourPropertyBinding::GetPPtrValue(const BoundCurve&) const
{
    return 0;
}

bool ScriptBehaviourPropertyBinding::GenerateBinding(const char* attribute, bool isPPtrCurve,
                                                     GenericBinding& outBinding) const
{
    if (isPPtrCurve || attribute == nullptr || strcmp(attribute, kEnabledAttribute) != 0)
        return false;
    outBinding.attribute = GenericPropertyNameHash(kEnabledAttribute);
    return true;
}

int32_t ScriptBehaviourPropertyBinding::BindValue(Object& target, const GenericBinding& binding,
                                                  BoundCurve& outBound) const
{
    if (binding.attribute != GenericPropertyNameHash(kEnabledAttribute) || !target.Is<Behaviour>())
        return -1;
    outBound.targetObject = &target;
    outBound.propertyIndex = 0;
    return 0;
}

core::string ScriptBehaviourPropertyBinding::SerializedPropertyPathToCurveAttribute(Object&, const char*) const
{
    return core::string(kMemAnimation);
}

core::string ScriptBehaviourPropertyBinding::CurveAttributeToSerializedPath(const BoundCurve&) const
{
    return core::string(kMemAnimation);
}

void CreateScriptBehaviourAnimationBinding()
{
    AnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    if (registry == nullptr || s_Binding != nullptr)
        return;
    s_Binding = TEVRA_NEW(ScriptBehaviourPropertyBinding, kMemAnimation)();
    registry->Register(TypeOf<ScriptBehaviour>(), kScriptBehaviourBindingKind, s_Binding);
}

void DestroyScriptBehaviourAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    if (AnimationBindingRegistry* registry = GetAnimationBindingRegistry())
        registry->Unregister(TypeOf<ScriptBehaviour>(), kScriptBehaviourBindingKind);
    TEVRA_DELETE(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}

ScriptBehaviourPropertyBinding* GetScriptBehaviourAnimationBinding()
{
    return s_Binding;
}
