/*
 * Lets scripts play, blend and inspect animations through engine calls, and read the data of
 * animation events. Animation hands out AnimationState objects by name or index, and each state
 * getter or setter goes straight to the engine without caching. AnimationEvent is different: its
 * getters read fields of the script object itself. Looping over an Animation goes through
 * AnimationEnumerator, which keeps only the animation and an index and asks the animation for the
 * state count and the current state at each step.
 */
#include "ScriptApi/AnimationModule/Animation.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/AnimationModule/AnimationModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace TevraEngine
{
namespace
{
// PlayMode is an enum on the script side but crosses as int32_t. The full signature in the string
// is what tells this Play from other overloads of the name.
InternalCall<InternalBool (*)(osk::Object*, osk::String*, int32_t)>
    s_Play("TevraEngine.Animation::Play(System.String,TevraEngine.PlayMode)");
InternalCall<InternalBool (*)(osk::Object*, int32_t)>
    s_PlayDefault("TevraEngine.Animation::PlayDefaultAnimation(TevraEngine.PlayMode)");
// State lookups come back as plain osk::Object pointers; GetState and GetStateAtIndex below cast
// them to AnimationState.
InternalCall<osk::Object* (*)(osk::Object*, osk::String*)> s_GetState("TevraEngine.Animation::GetState(System.String)");
InternalCall<osk::Object* (*)(osk::Object*, int32_t)>
    s_GetStateAtIndex("TevraEngine.Animation::GetStateAtIndex(System.Int32)");
InternalCall<int32_t (*)(osk::Object*)> s_GetStateCount("TevraEngine.Animation::GetStateCount()");
InternalCall<void (*)(osk::Object*, osk::String*, float, int32_t)>
    s_AnimationCrossFade("TevraEngine.Animation::CrossFade(System.String,System.Single,TevraEngine.PlayMode)");
InternalCall<void (*)(osk::Object*)> s_AnimationStop("TevraEngine.Animation::Stop()");
InternalCall<void (*)(osk::Object*)> s_AnimationSample("TevraEngine.Animation::Sample()");
InternalCall<InternalBool (*)(osk::Object*)> s_AnimationIsPlaying("TevraEngine.Animation::get_isPlaying()");
InternalCall<void (*)(osk::Object*, float)> s_SetSpeed("TevraEngine.AnimationState::set_speed(System.Single)");
InternalCall<float (*)(osk::Object*)> s_StateGetSpeed("TevraEngine.AnimationState::get_speed()");
InternalCall<float (*)(osk::Object*)> s_StateGetTime("TevraEngine.AnimationState::get_time()");
InternalCall<void (*)(osk::Object*, float)> s_StateSetTime("TevraEngine.AnimationState::set_time(System.Single)");
InternalCall<float (*)(osk::Object*)> s_StateGetNormalizedTime("TevraEngine.AnimationState::get_normalizedTime()");
InternalCall<void (*)(osk::Object*, float)>
    s_StateSetNormalizedTime("TevraEngine.AnimationState::set_normalizedTime(System.Single)");
InternalCall<float (*)(osk::Object*)> s_StateGetWeight("TevraEngine.AnimationState::get_weight()");
InternalCall<void (*)(osk::Object*, float)> s_StateSetWeight("TevraEngine.AnimationState::set_weight(System.Single)");
InternalCall<InternalBool (*)(osk::Object*)> s_StateGetEnabled("TevraEngine.AnimationState::get_enabled()");
InternalCall<void (*)(osk::Object*, InternalBool)>
    s_StateSetEnabled("TevraEngine.AnimationState::set_enabled(System.Boolean)");
InternalCall<float (*)(osk::Object*)> s_StateGetLength("TevraEngine.AnimationState::get_length()");
InternalCall<osk::String* (*)(osk::Object*)> s_StateGetName("TevraEngine.AnimationState::get_name()");
} // namespace

// Nothing to set up: the accessors below keep no values in the script object and go to the engine
// each time.
void AnimationState::Ctor(AnimationState*) {}

void AnimationState::set_speed(AnimationState* self, float value)
{
    s_SetSpeed.Resolve()(self, value);
}

float AnimationState::get_speed(AnimationState* self)
{
    return s_StateGetSpeed.Resolve()(self);
}

float AnimationState::get_time(AnimationState* self)
{
    return s_StateGetTime.Resolve()(self);
}

void AnimationState::set_time(AnimationState* self, float value)
{
    s_StateSetTime.Resolve()(self, value);
}

float AnimationState::get_normalizedTime(AnimationState* self)
{
    return s_StateGetNormalizedTime.Resolve()(self);
}

void AnimationState::set_normalizedTime(AnimationState* self, float value)
{
    s_StateSetNormalizedTime.Resolve()(self, value);
}

float AnimationState::get_weight(AnimationState* self)
{
    return s_StateGetWeight.Resolve()(self);
}

void AnimationState::set_weight(AnimationState* self, float value)
{
    s_StateSetWeight.Resolve()(self, value);
}

bool AnimationState::get_enabled(AnimationState* self)
{
    // InternalBool is an integer-like flag, so any nonzero answer counts as enabled.
    return s_StateGetEnabled.Resolve()(self) != 0;
}

void AnimationState::set_enabled(AnimationState* self, bool value)
{
    // Sends exactly 1 or 0, the counterpart of the nonzero test in get_enabled.
    s_StateSetEnabled.Resolve()(self, value ? 1 : 0);
}

float AnimationState::get_length(AnimationState* self)
{
    return s_StateGetLength.Resolve()(self);
}

osk::String* AnimationState::get_name(AnimationState* self)
{
    return s_StateGetName.Resolve()(self);
}

// Gives each field a defined start value. Both strings become string objects rather than null,
// while the object reference and the sending state start as null, so callers of those two getters
// must expect null.
void AnimationEvent::Ctor(AnimationEvent* self)
{
    self->m_Time = 0.0f;
    self->m_FunctionName = osk::NewString("");
    self->m_StringParameter = osk::NewString("");
    self->m_ObjectReferenceParameter = nullptr;
    self->m_FloatParameter = 0.0f;
    self->m_IntParameter = 0;
    self->m_MessageOptions = 0;
    // With 0 here, get_isFiredByLegacy answers false until the source is changed to 1.
    self->m_Source = 0;
    self->m_StateSender = nullptr;
}

float AnimationEvent::get_time(AnimationEvent* self)
{
    return self->m_Time;
}

osk::String* AnimationEvent::get_functionName(AnimationEvent* self)
{
    return self->m_FunctionName;
}

osk::String* AnimationEvent::get_stringParameter(AnimationEvent* self)
{
    return self->m_StringParameter;
}

TevraEngine::Object* AnimationEvent::get_objectReferenceParameter(AnimationEvent* self)
{
    return self->m_ObjectReferenceParameter;
}

float AnimationEvent::get_floatParameter(AnimationEvent* self)
{
    return self->m_FloatParameter;
}

int32_t AnimationEvent::get_intParameter(AnimationEvent* self)
{
    return self->m_IntParameter;
}

int32_t AnimationEvent::get_messageOptions(AnimationEvent* self)
{
    return self->m_MessageOptions;
}

bool AnimationEvent::get_isFiredByLegacy(AnimationEvent* self)
{
    // Only the exact value 1 counts: a source of 0 or 2 gives false.
    return self->m_Source == 1;
}

AnimationState* AnimationEvent::get_animationState(AnimationEvent* self)
{
    // Null for an event that has only been through Ctor, since nothing here sets the sender
    // afterwards.
    return self->m_StateSender;
}

// The full form that Play leads to. It has its own C++ name, but scripts see it as an overload of
// Play, as declared below.
bool Animation::PlayWithMode(Animation* self, osk::String* animation, int32_t mode)
{
    return s_Play.Resolve()(self, animation, mode) != 0;
}

bool Animation::Play(Animation* self, osk::String* animation)
{
    // Leaving out the mode means kStopSameLayer; PlayDefault and CrossFade choose the same
    // default, so a change here should be matched there.
    return PlayWithMode(self, animation, kStopSameLayer);
}

// Takes no clip name, so the choice of animation is left to the engine. The bool is the engine's
// own answer, as in PlayWithMode.
bool Animation::PlayDefaultAnimation(Animation* self, int32_t mode)
{
    return s_PlayDefault.Resolve()(self, mode) != 0;
}

bool Animation::PlayDefault(Animation* self)
{
    return PlayDefaultAnimation(self, kStopSameLayer);
}

void Animation::CrossFadeWithMode(Animation* self, osk::String* animation, float fadeLength, int32_t mode)
{
    // Unlike the Play functions this returns nothing, so a caller cannot tell from the call
    // whether the fade began.
    s_AnimationCrossFade.Resolve()(self, animation, fadeLength, mode);
}

void Animation::CrossFade(Animation* self, osk::String* animation, float fadeLength)
{
    CrossFadeWithMode(self, animation, fadeLength, kStopSameLayer);
}

void Animation::Stop(Animation* self)
{
    s_AnimationStop.Resolve()(self);
}

void Animation::Sample(Animation* self)
{
    s_AnimationSample.Resolve()(self);
}

bool Animation::get_isPlaying(Animation* self)
{
    return s_AnimationIsPlaying.Resolve()(self) != 0;
}

AnimationState* Animation::GetState(Animation* self, osk::String* name)
{
    // The cast is unchecked and relies on the engine answering an AnimationState or null; a null
    // answer stays null, so callers must test for it.
    return static_cast<AnimationState*>(s_GetState.Resolve()(self, name));
}

AnimationState* Animation::GetStateAtIndex(Animation* self, int32_t index)
{
    // The index is passed on without a range check here. AnimationEnumerator keeps to 0 up to the
    // state count minus 1 as long as its caller stops when MoveNext answers false.
    return static_cast<AnimationState*>(s_GetStateAtIndex.Resolve()(self, index));
}

int32_t Animation::GetStateCount(Animation* self)
{
    return s_GetStateCount.Resolve()(self);
}

// The script indexer: animation[name] runs the same lookup as the private GetState and shares its
// answer for an unknown name.
AnimationState* Animation::get_Item(Animation* self, osk::String* name)
{
    return GetState(self, name);
}

osk::Object* Animation::GetEnumerator(Animation* self)
{
    // AllocateObject is given only the class, and no constructor is called or declared for the
    // enumerator, so both fields must be set here before the object is handed out.
    auto* enumerator = static_cast<AnimationEnumerator*>(osk::AllocateObject(AnimationEnumerator::GetClass()));
    enumerator->m_Outer = self;
    // One before the first state, because MoveNext increments before it compares.
    enumerator->m_CurrentIndex = -1;
    return enumerator;
}

// Steps to the next state and tells whether there is one. With two states the index goes from -1
// to 0 and then 1, both true, and then to 2, which is false.
bool AnimationEnumerator::MoveNext(AnimationEnumerator* self)
{
    Animation* outer = self->m_Outer;
    // The animation reference is checked before the index moves, so a raised exception leaves the
    // position unchanged.
    if (outer == nullptr)
        osk::RaiseNullReferenceException();
    // Read again at each step, so states added or removed during a loop change where it ends.
    const int32_t count = Animation::GetStateCount(outer);
    ++self->m_CurrentIndex;
    return self->m_CurrentIndex < count;
}

osk::Object* AnimationEnumerator::get_Current(AnimationEnumerator* self)
{
    Animation* outer = self->m_Outer;
    if (outer == nullptr)
        osk::RaiseNullReferenceException();
    // Fetches the state anew on every read instead of keeping the one MoveNext reached. The index
    // is valid only after a MoveNext that answered true; before the first one it is still -1.
    return Animation::GetStateAtIndex(outer, self->m_CurrentIndex);
}

void AnimationEnumerator::Reset(AnimationEnumerator* self)
{
    // Back to the position GetEnumerator sets, so the next MoveNext lands on index 0 again. The
    // animation itself is kept.
    self->m_CurrentIndex = -1;
}

OSK_DEFINE_CLASS(AnimationState, kAnimationModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    // The quoted name belongs to the script parameter value; self is covered by kReceiverFirst and
    // gets no name.
    OSK_METHOD(set_speed, "value", osk::kReceiverFirst);
    OSK_METHOD(get_speed, osk::kReceiverFirst);
    OSK_METHOD(get_time, osk::kReceiverFirst);
    OSK_METHOD(set_time, "value", osk::kReceiverFirst);
    OSK_METHOD(get_normalizedTime, osk::kReceiverFirst);
    OSK_METHOD(set_normalizedTime, "value", osk::kReceiverFirst);
    OSK_METHOD(get_weight, osk::kReceiverFirst);
    OSK_METHOD(set_weight, "value", osk::kReceiverFirst);
    OSK_METHOD(get_enabled, osk::kReceiverFirst);
    OSK_METHOD(set_enabled, "value", osk::kReceiverFirst);
    OSK_METHOD(get_length, osk::kReceiverFirst);
    OSK_METHOD(get_name, osk::kReceiverFirst);
}

OSK_DEFINE_CLASS(AnimationEvent, kAnimationModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    // The fields are private to scripts, which read them through the getters declared below; no
    // setters are declared.
    OSK_FIELD(m_Time, osk::kPrivate);
    OSK_FIELD(m_FunctionName, osk::kPrivate);
    OSK_FIELD(m_StringParameter, osk::kPrivate);
    OSK_FIELD(m_ObjectReferenceParameter, osk::kPrivate);
    OSK_FIELD(m_FloatParameter, osk::kPrivate);
    OSK_FIELD(m_IntParameter, osk::kPrivate);
    OSK_FIELD(m_MessageOptions, osk::kPrivate);
    OSK_FIELD(m_Source, osk::kPrivate);
    OSK_FIELD(m_StateSender, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst);
    OSK_METHOD(get_time, kReceiverFirst);
    OSK_METHOD(get_functionName, kReceiverFirst);
    OSK_METHOD(get_stringParameter, kReceiverFirst);
    OSK_METHOD(get_objectReferenceParameter, kReceiverFirst);
    OSK_METHOD(get_floatParameter, kReceiverFirst);
    OSK_METHOD(get_intParameter, kReceiverFirst);
    OSK_METHOD(get_messageOptions, kReceiverFirst);
    OSK_METHOD(get_isFiredByLegacy, kReceiverFirst);
    OSK_METHOD(get_animationState, kReceiverFirst);
}

OSK_DEFINE_CLASS(Animation, kAnimationModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    // Three C++ functions share the script name Play and differ in their parameters: name and
    // mode, name alone, or none. The C++ names differ so that each can be named in its own
    // declaration.
    OSK_METHOD_NAMED("Play", PlayWithMode, "animation", "mode", kReceiverFirst);
    OSK_METHOD(Play, "animation", kReceiverFirst);
    OSK_METHOD(PlayDefaultAnimation, "mode", kReceiverFirst);
    OSK_METHOD_NAMED("Play", PlayDefault, kReceiverFirst);
    OSK_METHOD_NAMED("CrossFade", CrossFadeWithMode, "animation", "fadeLength", "mode", kReceiverFirst);
    OSK_METHOD(CrossFade, "animation", "fadeLength", kReceiverFirst);
    OSK_METHOD(Stop, kReceiverFirst);
    OSK_METHOD(Sample, kReceiverFirst);
    OSK_METHOD(get_isPlaying, kReceiverFirst);
    // The three state lookups are private on the script side; script code outside the class
    // reaches states through the indexer or the enumerator.
    OSK_METHOD(GetState, "name", kReceiverFirst, osk::kPrivate);
    OSK_METHOD(GetStateAtIndex, "index", kReceiverFirst, osk::kPrivate);
    OSK_METHOD(GetStateCount, kReceiverFirst, osk::kPrivate);
    OSK_METHOD(get_Item, "name", kReceiverFirst);
    // The C++ function returns a plain osk::Object, so the script return type IEnumerator has to
    // be stated. The lambda fetches that class when called.
    OSK_METHOD(GetEnumerator, osk::TypeIs([] { return osk::IEnumerator::GetClass(); }), kReceiverFirst);
}

OSK_DEFINE_NAMED_CLASS(AnimationEnumerator, "Enumerator", kAnimationModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.NestedIn<Animation>().Sealed();
    // The enumerator class must offer MoveNext, get_Current and Reset to fulfil IEnumerator, so
    // the three methods below belong together with this line.
    d.Implements<osk::IEnumerator>();
    OSK_FIELD(m_Outer, osk::kPrivate);
    OSK_FIELD(m_CurrentIndex, osk::kPrivate);
    OSK_METHOD(MoveNext, kReceiverFirst);
    OSK_METHOD(get_Current, kReceiverFirst);
    OSK_METHOD(Reset, kReceiverFirst);
}
} // namespace TevraEngine
