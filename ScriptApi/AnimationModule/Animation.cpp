#include "ScriptApi/AnimationModule/Animation.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/AnimationModule/AnimationModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace TevraEngine
{
namespace
{
InternalCall<InternalBool (*)(osk::Object*, osk::String*, int32_t)>
    s_Play("TevraEngine.Animation::Play(System.String,TevraEngine.PlayMode)");
InternalCall<InternalBool (*)(osk::Object*, int32_t)>
    s_PlayDefault("TevraEngine.Animation::PlayDefaultAnimation(TevraEngine.PlayMode)");
InternalCall<osk::Object* (*)(osk::Object*, osk::String*)> s_GetState("TevraEngine.Animation::GetState(System.String)");
InternalCall<osk::Object* (*)(osk::Object*, int32_t)>
    s_GetStateAtIndex("TevraEngine.Animation::GetStateAtIndex(System.Int32)");
InternalCall<int32_t (*)(osk::Object*)> s_GetStateCount("TevraEngine.Animation::GetStateCount()");
InternalCall<void (*)(osk::Object*, float)> s_SetSpeed("TevraEngine.AnimationState::set_speed(System.Single)");
} // namespace

void AnimationState::Ctor(AnimationState*) {}

void AnimationState::set_speed(AnimationState* self, float value)
{
    s_SetSpeed.Resolve()(self, value);
}

bool Animation::PlayWithMode(Animation* self, osk::String* animation, int32_t mode)
{
    return s_Play.Resolve()(self, animation, mode) != 0;
}

bool Animation::Play(Animation* self, osk::String* animation)
{
    return PlayWithMode(self, animation, kStopSameLayer);
}

bool Animation::PlayDefaultAnimation(Animation* self, int32_t mode)
{
    return s_PlayDefault.Resolve()(self, mode) != 0;
}

bool Animation::PlayDefault(Animation* self)
{
    return PlayDefaultAnimation(self, kStopSameLayer);
}

AnimationState* Animation::GetState(Animation* self, osk::String* name)
{
    return static_cast<AnimationState*>(s_GetState.Resolve()(self, name));
}

AnimationState* Animation::GetStateAtIndex(Animation* self, int32_t index)
{
    return static_cast<AnimationState*>(s_GetStateAtIndex.Resolve()(self, index));
}

int32_t Animation::GetStateCount(Animation* self)
{
    return s_GetStateCount.Resolve()(self);
}

AnimationState* Animation::get_Item(Animation* self, osk::String* name)
{
    return GetState(self, name);
}

osk::Object* Animation::GetEnumerator(Animation* self)
{
    auto* enumerator = static_cast<AnimationEnumerator*>(osk::AllocateObject(AnimationEnumerator::GetClass()));
    enumerator->m_Outer = self;
    enumerator->m_CurrentIndex = -1;
    return enumerator;
}

bool AnimationEnumerator::MoveNext(AnimationEnumerator* self)
{
    Animation* outer = self->m_Outer;
    if (outer == nullptr)
        osk::RaiseNullReferenceException();
    const int32_t count = Animation::GetStateCount(outer);
    ++self->m_CurrentIndex;
    return self->m_CurrentIndex < count;
}

osk::Object* AnimationEnumerator::get_Current(AnimationEnumerator* self)
{
    Animation* outer = self->m_Outer;
    if (outer == nullptr)
        osk::RaiseNullReferenceException();
    return Animation::GetStateAtIndex(outer, self->m_CurrentIndex);
}

void AnimationEnumerator::Reset(AnimationEnumerator* self)
{
    self->m_CurrentIndex = -1;
}

OSK_DEFINE_CLASS(AnimationState, kAnimationModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(set_speed, "value", osk::kReceiverFirst);
}

OSK_DEFINE_CLASS(Animation, kAnimationModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    OSK_METHOD_NAMED("Play", PlayWithMode, "animation", "mode", kReceiverFirst);
    OSK_METHOD(Play, "animation", kReceiverFirst);
    OSK_METHOD(PlayDefaultAnimation, "mode", kReceiverFirst);
    OSK_METHOD_NAMED("Play", PlayDefault, kReceiverFirst);
    OSK_METHOD(GetState, "name", kReceiverFirst, osk::kPrivate);
    OSK_METHOD(GetStateAtIndex, "index", kReceiverFirst, osk::kPrivate);
    OSK_METHOD(GetStateCount, kReceiverFirst, osk::kPrivate);
    OSK_METHOD(get_Item, "name", kReceiverFirst);
    OSK_METHOD(GetEnumerator, osk::TypeIs([] { return osk::IEnumerator::GetClass(); }), kReceiverFirst);
}

OSK_DEFINE_NAMED_CLASS(AnimationEnumerator, "Enumerator", kAnimationModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.NestedIn<Animation>().Sealed();
    d.Implements<osk::IEnumerator>();
    OSK_FIELD(m_Outer, osk::kPrivate);
    OSK_FIELD(m_CurrentIndex, osk::kPrivate);
    OSK_METHOD(MoveNext, kReceiverFirst);
    OSK_METHOD(get_Current, kReceiverFirst);
    OSK_METHOD(Reset, kReceiverFirst);
}
} // namespace TevraEngine
