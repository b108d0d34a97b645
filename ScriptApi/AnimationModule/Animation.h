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
struct AnimationState : TrackedReference
{
    OSK_CLASS(TrackedReference);
    static void Ctor(AnimationState* self);
    static void set_speed(AnimationState* self, float value);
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
