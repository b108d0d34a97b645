#include "Modules/Animation/ScriptBindings/AnimationBindings.h"
#include <cstring>
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/Scripting/AnimationScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// The record a state's wrapper points back at (its first field); null for a null wrapper or a
// state that is gone.
AnimationState* GetStateFromWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    AnimationState* state;
    memcpy(&state, reinterpret_cast<const char*>(wrapper.Get()) + Scripting::kCachedPtrOffset, sizeof(state));
    return state;
}

core::string ToCoreString(ScriptingStringPtr name)
{
    return Scripting::ScriptingStringToCoreString(name);
}
} // namespace

// The state's script object: the one its record holds while alive, else a new one pointing back
// at the state.
ScriptingObjectPtr GetAnimationStateWrapper(AnimationState& state)
{
    ScriptingClassPtr klass = GetAnimationScriptingClasses().animationState;
    // The wrapper keeps the state's address in its first field: a class without room for it
    // would be written past its end.
    if (klass == nullptr ||
        Scripting::GetClassInstanceSize(klass) < Scripting::kCachedPtrOffset + static_cast<int32_t>(sizeof(void*)))
        return SCRIPTING_NULL;
    return Scripting::GetOrCreateTrackedReference(state.GetScriptingHandle(), klass, &state);
}

Animation* ScriptingObjectToAnimation(ScriptingObjectPtr self)
{
    Animation* animation = DynamicObjectCast<Animation>(Scripting::GetCachedPtrFromScriptingWrapper(self));
    if (animation == nullptr)
        Scripting::RaiseException(Scripting::CreateNullReferenceException());
    return animation;
}

ScriptingBool Animation_Play(osk::Object* self, osk::String* name, int32_t mode)
{
    Animation* animation = ScriptingObjectToAnimation(self);
    animation->Play(ToCoreString(name), mode);
    return 1;
}

ScriptingBool Animation_PlayDefaultAnimation(osk::Object* self, int32_t mode)
{
    return ScriptingObjectToAnimation(self)->PlayDefaultAnimation(mode) ? 1 : 0;
}

osk::Object* Animation_GetState(osk::Object* self, osk::String* name)
{
    Animation* animation = ScriptingObjectToAnimation(self);
    AnimationState* state = animation->GetState(ToCoreString(name));
    return state != nullptr ? GetAnimationStateWrapper(*state).Get() : nullptr;
}

osk::Object* Animation_GetStateAtIndex(osk::Object* self, int32_t index)
{
    Animation* animation = ScriptingObjectToAnimation(self);
    if (index < 0)
        Scripting::RaiseTevraException("Animation State out of bounds!");
    animation->BuildAnimationStates();
    if (static_cast<size_t>(index) >= animation->GetAnimationStateCount())
        Scripting::RaiseTevraException("Animation State out of bounds!");
    return GetAnimationStateWrapper(*animation->GetAnimationStateAtIndex(static_cast<size_t>(index))).Get();
}

int32_t Animation_GetStateCount(osk::Object* self)
{
    Animation* animation = ScriptingObjectToAnimation(self);
    animation->BuildAnimationStates();
    return static_cast<int32_t>(animation->GetAnimationStateCount());
}

void Animation_CrossFade(osk::Object* self, osk::String* name, float fadeLength, int32_t mode)
{
    ScriptingObjectToAnimation(self)->CrossFade(ToCoreString(name), fadeLength, mode);
}

void Animation_Stop(osk::Object* self)
{
    ScriptingObjectToAnimation(self)->StopAll();
}

void Animation_Sample(osk::Object* self)
{
    ScriptingObjectToAnimation(self)->SampleAnimation();
}

ScriptingBool Animation_get_isPlaying(osk::Object* self)
{
    return ScriptingObjectToAnimation(self)->IsPlaying() ? 1 : 0;
}

namespace
{
AnimationState& StateOrThrow(osk::Object* self)
{
    AnimationState* state = GetStateFromWrapper(self);
    if (state == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *state;
}
} // namespace

void AnimationState_set_speed(osk::Object* self, float speed)
{
    StateOrThrow(self).SetSpeed(speed);
}

float AnimationState_get_speed(osk::Object* self)
{
    return StateOrThrow(self).GetSpeed();
}

float AnimationState_get_time(osk::Object* self)
{
    return static_cast<float>(StateOrThrow(self).GetTime());
}

void AnimationState_set_time(osk::Object* self, float time)
{
    StateOrThrow(self).SetTime(time);
}

float AnimationState_get_normalizedTime(osk::Object* self)
{
    return StateOrThrow(self).GetNormalizedTime();
}

void AnimationState_set_normalizedTime(osk::Object* self, float time)
{
    AnimationState& state = StateOrThrow(self);
    state.SetTime(static_cast<double>(time) * state.GetLength());
}

float AnimationState_get_weight(osk::Object* self)
{
    return StateOrThrow(self).GetWeight();
}

void AnimationState_set_weight(osk::Object* self, float weight)
{
    StateOrThrow(self).SetWeight(weight);
}

ScriptingBool AnimationState_get_enabled(osk::Object* self)
{
    return StateOrThrow(self).IsEnabled() ? 1 : 0;
}

void AnimationState_set_enabled(osk::Object* self, ScriptingBool enabled)
{
    StateOrThrow(self).SetEnabled(enabled != 0);
}

float AnimationState_get_length(osk::Object* self)
{
    return StateOrThrow(self).GetLength();
}

osk::String* AnimationState_get_name(osk::Object* self)
{
    const core::string& name = StateOrThrow(self).GetName();
    return Scripting::NewStringUtf8WithLength(name.c_str(), static_cast<int32_t>(name.size())).Get();
}

void RegisterAnimationBindings()
{
    const InternalCallEntry bindings[] = {
        MakeInternalCallEntry("TevraEngine.Animation::Play", &Animation_Play),
        MakeInternalCallEntry("TevraEngine.Animation::PlayDefaultAnimation", &Animation_PlayDefaultAnimation),
        MakeInternalCallEntry("TevraEngine.Animation::GetStateCount", &Animation_GetStateCount),
        MakeInternalCallEntry("TevraEngine.Animation::GetState", &Animation_GetState),
        MakeInternalCallEntry("TevraEngine.Animation::GetStateAtIndex", &Animation_GetStateAtIndex),
        MakeInternalCallEntry("TevraEngine.Animation::CrossFade", &Animation_CrossFade),
        MakeInternalCallEntry("TevraEngine.Animation::Stop", &Animation_Stop),
        MakeInternalCallEntry("TevraEngine.Animation::Sample", &Animation_Sample),
        MakeInternalCallEntry("TevraEngine.Animation::get_isPlaying", &Animation_get_isPlaying),
        MakeInternalCallEntry("TevraEngine.AnimationState::set_speed", &AnimationState_set_speed),
        MakeInternalCallEntry("TevraEngine.AnimationState::get_speed", &AnimationState_get_speed),
        MakeInternalCallEntry("TevraEngine.AnimationState::get_time", &AnimationState_get_time),
        MakeInternalCallEntry("TevraEngine.AnimationState::set_time", &AnimationState_set_time),
        MakeInternalCallEntry("TevraEngine.AnimationState::get_normalizedTime", &AnimationState_get_normalizedTime),
        MakeInternalCallEntry("TevraEngine.AnimationState::set_normalizedTime", &AnimationState_set_normalizedTime),
        MakeInternalCallEntry("TevraEngine.AnimationState::get_weight", &AnimationState_get_weight),
        MakeInternalCallEntry("TevraEngine.AnimationState::set_weight", &AnimationState_set_weight),
        MakeInternalCallEntry("TevraEngine.AnimationState::get_enabled", &AnimationState_get_enabled),
        MakeInternalCallEntry("TevraEngine.AnimationState::set_enabled", &AnimationState_set_enabled),
        MakeInternalCallEntry("TevraEngine.AnimationState::get_length", &AnimationState_get_length),
        MakeInternalCallEntry("TevraEngine.AnimationState::get_name", &AnimationState_get_name),
    };
    for (const InternalCallEntry& binding : bindings)
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}
