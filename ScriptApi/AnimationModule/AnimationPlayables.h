#pragma once
// The animation module's playable wrappers: value types of one playable handle each (one output
// handle for AnimationPlayableOutput). A wrapper is made from a handle: a valid handle of another
// playable type is refused with InvalidCastException, an invalid one is kept as it is. Two
// wrappers are equal when their handles are (same address, same version).
//
//   AnimationMixerPlayable mixer = AnimationMixerPlayable::FromHandle(handle);   // or raises
//   Playable plain = AnimationMixerPlayable::op_Implicit(mixer);
#include <cstdint>
#include "ScriptApi/CoreModule/Playable.h"
#include "ScriptApi/CoreModule/PlayableHandles.h"
#include "ScriptApi/CoreModule/PlayableOutput.h"

namespace TevraEngine
{
#define TEVRA_ANIMATION_PLAYABLE_WRAPPER(Name) \
    struct Name \
    { \
        OSK_STRUCT; \
        PlayableHandle m_Handle; \
        /* Built from the null handle by the static constructor; held by C++ alone. */ \
        static Name m_NullPlayable; \
        static void ClassConstructor(); \
        static Name get_Null(); \
        static void Ctor(Name* self, PlayableHandle handle); \
        static Name FromHandle(PlayableHandle handle); \
        PlayableHandle GetHandle(); \
        bool Equals(Name other); \
        static Playable op_Implicit(Name playable); \
        static Name op_Explicit(Playable playable); \
    };

TEVRA_ANIMATION_PLAYABLE_WRAPPER(AnimationClipPlayable)
TEVRA_ANIMATION_PLAYABLE_WRAPPER(AnimationLayerMixerPlayable)
TEVRA_ANIMATION_PLAYABLE_WRAPPER(AnimationMixerPlayable)
TEVRA_ANIMATION_PLAYABLE_WRAPPER(AnimationMotionXToDeltaPlayable)
TEVRA_ANIMATION_PLAYABLE_WRAPPER(AnimationOffsetPlayable)
TEVRA_ANIMATION_PLAYABLE_WRAPPER(AnimationPosePlayable)
TEVRA_ANIMATION_PLAYABLE_WRAPPER(AnimationRemoveScalePlayable)
TEVRA_ANIMATION_PLAYABLE_WRAPPER(AnimationScriptPlayable)
#undef TEVRA_ANIMATION_PLAYABLE_WRAPPER

// The controller playable sets its handle in a step of its own, which refuses a second valid
// handle with InvalidOperationException; its constructor starts from the null handle.
struct AnimatorControllerPlayable
{
    OSK_STRUCT;
    PlayableHandle m_Handle;
    static AnimatorControllerPlayable m_NullPlayable;
    static void ClassConstructor();
    static AnimatorControllerPlayable get_Null();
    static void Ctor(AnimatorControllerPlayable* self, PlayableHandle handle);
    static AnimatorControllerPlayable FromHandle(PlayableHandle handle);
    void SetHandle(PlayableHandle handle);
    PlayableHandle GetHandle();
    bool Equals(AnimatorControllerPlayable other);
    static Playable op_Implicit(AnimatorControllerPlayable playable);
    static AnimatorControllerPlayable op_Explicit(Playable playable);
};

struct AnimationPlayableOutput
{
    OSK_STRUCT;
    PlayableOutputHandle m_Handle;
    static AnimationPlayableOutput m_NullPlayableOutput;
    static void ClassConstructor();
    static AnimationPlayableOutput get_Null();
    static void Ctor(AnimationPlayableOutput* self, PlayableOutputHandle handle);
    PlayableOutputHandle GetHandle();
    bool Equals(AnimationPlayableOutput other);
    static PlayableOutput op_Implicit(AnimationPlayableOutput output);
    static AnimationPlayableOutput op_Explicit(PlayableOutput output);
};
} // namespace TevraEngine
