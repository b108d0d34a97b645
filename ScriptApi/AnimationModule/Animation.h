#pragma once
// TevraEngine.Animation, the legacy animation component, with TevraEngine.AnimationState (a
// tracked reference to one clip's playback state) and the enumerator over the states. The
// component adds no field.
#include <cstdint>
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/TrackedReference.h"

namespace TevraEngine
{
// A state whose native record is gone raises NullReferenceException "GetRef" from every
// accessor. time is the unwrapped time in seconds; normalizedTime is it over the clip's length.
struct AnimationState : TrackedReference
{
    OSK_CLASS(TrackedReference);
    static void Ctor(AnimationState* self);
    static void set_speed(AnimationState* self, float value);
    static float get_speed(AnimationState* self);
    static float get_time(AnimationState* self);
    static void set_time(AnimationState* self, float value);
    static float get_normalizedTime(AnimationState* self);
    static void set_normalizedTime(AnimationState* self, float value);
    static float get_weight(AnimationState* self);
    static void set_weight(AnimationState* self, float value);
    static bool get_enabled(AnimationState* self);
    static void set_enabled(AnimationState* self, bool value);
    static float get_length(AnimationState* self);
    static osk::String* get_name(AnimationState* self);
};

// TevraEngine.AnimationEvent: what a clip event's method receives when it takes one. The engine
// fills the fields by name when it calls the method.
struct AnimationEvent : osk::Object
{
    OSK_CLASS(osk::Object);
    float m_Time;
    osk::Ref<osk::String> m_FunctionName;
    osk::Ref<osk::String> m_StringParameter;
    osk::Ref<TevraEngine::Object> m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    // 1 when a legacy animation state sent the event, 0 when none did.
    int32_t m_Source;
    osk::Ref<AnimationState> m_StateSender;

    // Time 0, empty texts, everything else zero.
    static void Ctor(AnimationEvent* self);
    static float get_time(AnimationEvent* self);
    static osk::String* get_functionName(AnimationEvent* self);
    static osk::String* get_stringParameter(AnimationEvent* self);
    static TevraEngine::Object* get_objectReferenceParameter(AnimationEvent* self);
    static float get_floatParameter(AnimationEvent* self);
    static int32_t get_intParameter(AnimationEvent* self);
    static int32_t get_messageOptions(AnimationEvent* self);
    static bool get_isFiredByLegacy(AnimationEvent* self);
    // The sending state; null when no legacy state sent it.
    static AnimationState* get_animationState(AnimationEvent* self);
};

struct Animation : Behaviour
{
    OSK_CLASS(Behaviour);

    // Play modes: 0 stops the other states of the same layer.
    static constexpr int32_t kStopSameLayer = 0;

    static bool PlayWithMode(Animation* self, osk::String* animation, int32_t mode);
    // Plays the clip of that name (true even when no state has it: the engine logs that).
    static bool Play(Animation* self, osk::String* animation);
    static bool PlayDefaultAnimation(Animation* self, int32_t mode);
    // Plays the default clip; false without one.
    static bool PlayDefault(Animation* self);
    // Fades the state of that name in over fadeLength seconds and the others of its layer out
    // (logged, nothing else, when no state has the name); the form without a mode passes 0.
    static void CrossFadeWithMode(Animation* self, osk::String* animation, float fadeLength, int32_t mode);
    static void CrossFade(Animation* self, osk::String* animation, float fadeLength);
    // Stops every state.
    static void Stop(Animation* self);
    // Writes the pose of the playing states at their current times, without advancing them.
    static void Sample(Animation* self);
    static bool get_isPlaying(Animation* self);
    static AnimationState* GetState(Animation* self, osk::String* name);
    static AnimationState* GetStateAtIndex(Animation* self, int32_t index);
    static int32_t GetStateCount(Animation* self);
    // The indexer: the state of that name, or null.
    static AnimationState* get_Item(Animation* self, osk::String* name);
    static osk::Object* GetEnumerator(Animation* self);
};

// Animation/Enumerator: the states in order; the count is asked at every step.
struct AnimationEnumerator : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<Animation> m_Outer;
    int32_t m_CurrentIndex;

    static bool MoveNext(AnimationEnumerator* self);
    static osk::Object* get_Current(AnimationEnumerator* self);
    static void Reset(AnimationEnumerator* self);
};
} // namespace TevraEngine
