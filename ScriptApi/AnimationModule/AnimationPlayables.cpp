/*
 * Defines the animation module's playable wrappers and registers them with the script runtime.
 * Eight of them share one macro body, while the controller playable and the output wrapper are
 * written out by hand. A playable handle enters through Ctor, FromHandle or op_Explicit and passes
 * CheckedHandle before it is stored, whereas the output wrapper stores its handle as given.
 * Conversions to the plain Playable or PlayableOutput copy the handle without a check. Each type
 * also keeps one static null instance, which its class constructor fills and get_Null hands out
 * after making sure that constructor has run.
 */
#include "ScriptApi/AnimationModule/AnimationPlayables.h"
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/AnimationModule/AnimationModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace TevraEngine
{
namespace animationplayables
{
// A valid handle must name a playable of the wrapper's own type.
template <class T>
PlayableHandle CheckedHandle(PlayableHandle handle, const char* typeName)
{
    // The type is asked only of a valid handle, so a null or otherwise invalid one falls through
    // and is returned unchanged. That is what lets a wrapper be built around the null handle.
    if (handle.IsValid() && !handle.IsPlayableOfType<T>())
    {
        // The type name completes the sentence: with "AnimationClipPlayable" the text ends in "is
        // not an AnimationClipPlayable."
        const std::string message = std::string("Incompatible handle: the playable is not an ") + typeName + ".";
        osk::Raise(osk::CreateInvalidCastException(message.c_str()));
    }
    return handle;
}
} // namespace animationplayables

// Name serves both as the C++ type and, through #Name, as the text in the exception.
// ClassConstructor fills the null instance by direct initialisation, so it does not pass through
// Ctor. get_Null must run the constructor check before it reads the static, which is merely zeroed
// until then. FromHandle is not declared to the runtime and serves C++ callers, among them
// op_Explicit.
#define TEVRA_ANIMATION_PLAYABLE_BODIES(Name, Namespace) \
    Name Name::m_NullPlayable = {}; \
    void Name::ClassConstructor() \
    { \
        m_NullPlayable = Name{PlayableHandle::get_Null()}; \
    } \
    Name Name::get_Null() \
    { \
        RunClassConstructorCheck(GetClass()); \
        return m_NullPlayable; \
    } \
    void Name::Ctor(Name* self, PlayableHandle handle) \
    { \
        self->m_Handle = animationplayables::CheckedHandle<Name>(handle, #Name); \
    } \
    Name Name::FromHandle(PlayableHandle handle) \
    { \
        Name result{}; \
        Ctor(&result, handle); \
        return result; \
    } \
    PlayableHandle Name::GetHandle() \
    { \
        return m_Handle; \
    } \
    bool Name::Equals(Name other) \
    { \
        return PlayableHandle::op_Equality(m_Handle, other.m_Handle); \
    } \
    Playable Name::op_Implicit(Name playable) \
    { \
        return Playable{playable.m_Handle}; \
    } \
    Name Name::op_Explicit(Playable playable) \
    { \
        return FromHandle(playable.m_Handle); \
    } \
    OSK_DEFINE_CLASS(Name, kAnimationModuleImageName, Namespace) \
    { \
        d.ClassConstructor(&Name::ClassConstructor); \
        OSK_FIELD(m_Handle, osk::kPrivate); \
        OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "handle"); \
        OSK_METHOD(get_Null); \
        OSK_METHOD(GetHandle); \
        OSK_METHOD(Equals, "other"); \
        OSK_METHOD(op_Implicit, "playable"); \
        OSK_METHOD(op_Explicit, "playable"); \
    }

// The second argument is the script namespace under which the class is registered;
// AnimationScriptPlayable is the one that lies in the experimental namespace.
TEVRA_ANIMATION_PLAYABLE_BODIES(AnimationClipPlayable, "TevraEngine.Animations")
TEVRA_ANIMATION_PLAYABLE_BODIES(AnimationLayerMixerPlayable, "TevraEngine.Animations")
TEVRA_ANIMATION_PLAYABLE_BODIES(AnimationMixerPlayable, "TevraEngine.Animations")
TEVRA_ANIMATION_PLAYABLE_BODIES(AnimationMotionXToDeltaPlayable, "TevraEngine.Animations")
TEVRA_ANIMATION_PLAYABLE_BODIES(AnimationOffsetPlayable, "TevraEngine.Animations")
TEVRA_ANIMATION_PLAYABLE_BODIES(AnimationPosePlayable, "TevraEngine.Animations")
TEVRA_ANIMATION_PLAYABLE_BODIES(AnimationRemoveScalePlayable, "TevraEngine.Animations")
TEVRA_ANIMATION_PLAYABLE_BODIES(AnimationScriptPlayable, "TevraEngine.Experimental.Animations")
#undef TEVRA_ANIMATION_PLAYABLE_BODIES

AnimatorControllerPlayable AnimatorControllerPlayable::m_NullPlayable = {};

void AnimatorControllerPlayable::ClassConstructor()
{
    // Initialises the field directly, bypassing Ctor and SetHandle.
    m_NullPlayable = AnimatorControllerPlayable{PlayableHandle::get_Null()};
}

AnimatorControllerPlayable AnimatorControllerPlayable::get_Null()
{
    // Has to come before the read: until the class constructor has run, the static holds zeroes
    // and not the handle from PlayableHandle::get_Null.
    RunClassConstructorCheck(GetClass());
    return m_NullPlayable;
}

void AnimatorControllerPlayable::Ctor(AnimatorControllerPlayable* self, PlayableHandle handle)
{
    // SetHandle reads m_Handle before writing it, so the field needs a known invalid value first.
    // Without this line, constructing over storage that still held a valid handle would raise.
    self->m_Handle = PlayableHandle::get_Null();
    self->SetHandle(handle);
}

AnimatorControllerPlayable AnimatorControllerPlayable::FromHandle(PlayableHandle handle)
{
    AnimatorControllerPlayable result{};
    Ctor(&result, handle);
    return result;
}

void AnimatorControllerPlayable::SetHandle(PlayableHandle handle)
{
    // Only a valid current handle blocks the call. A wrapper that was given an invalid handle can
    // therefore still receive a valid one later, but once that is stored the next call raises.
    if (m_Handle.IsValid())
        osk::RaiseInvalidOperationException("Cannot call SetHandle on an AnimatorControllerPlayable that already holds "
                                            "a valid handle.");
    // If CheckedHandle raises, the assignment does not happen and the wrapper keeps the handle it
    // had.
    m_Handle = animationplayables::CheckedHandle<AnimatorControllerPlayable>(handle, "AnimatorControllerPlayable");
}

PlayableHandle AnimatorControllerPlayable::GetHandle()
{
    return m_Handle;
}

bool AnimatorControllerPlayable::Equals(AnimatorControllerPlayable other)
{
    return PlayableHandle::op_Equality(m_Handle, other.m_Handle);
}

Playable AnimatorControllerPlayable::op_Implicit(AnimatorControllerPlayable playable)
{
    return Playable{playable.m_Handle};
}

AnimatorControllerPlayable AnimatorControllerPlayable::op_Explicit(Playable playable)
{
    // Goes through FromHandle because a plain Playable may hold any playable type; the opposite
    // conversion needs no such test.
    return FromHandle(playable.m_Handle);
}

OSK_DEFINE_CLASS(AnimatorControllerPlayable, kAnimationModuleImageName, "TevraEngine.Animations")
{
    d.ClassConstructor(&AnimatorControllerPlayable::ClassConstructor);
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "handle");
    OSK_METHOD(get_Null);
    OSK_METHOD(SetHandle, "handle");
    OSK_METHOD(GetHandle);
    OSK_METHOD(Equals, "other");
    OSK_METHOD(op_Implicit, "playable");
    OSK_METHOD(op_Explicit, "playable");
}

AnimationPlayableOutput AnimationPlayableOutput::m_NullPlayableOutput = {};

void AnimationPlayableOutput::ClassConstructor()
{
    m_NullPlayableOutput = AnimationPlayableOutput{PlayableOutputHandle::get_Null()};
}

AnimationPlayableOutput AnimationPlayableOutput::get_Null()
{
    RunClassConstructorCheck(GetClass());
    return m_NullPlayableOutput;
}

void AnimationPlayableOutput::Ctor(AnimationPlayableOutput* self, PlayableOutputHandle handle)
{
    // No counterpart of CheckedHandle applies here, since that helper takes playable handles and
    // this is an output handle.
    self->m_Handle = handle;
}

PlayableOutputHandle AnimationPlayableOutput::GetHandle()
{
    return m_Handle;
}

bool AnimationPlayableOutput::Equals(AnimationPlayableOutput other)
{
    return PlayableOutputHandle::op_Equality(m_Handle, other.m_Handle);
}

PlayableOutput AnimationPlayableOutput::op_Implicit(AnimationPlayableOutput output)
{
    return PlayableOutput{output.m_Handle};
}

AnimationPlayableOutput AnimationPlayableOutput::op_Explicit(PlayableOutput output)
{
    return AnimationPlayableOutput{output.m_Handle};
}

OSK_DEFINE_CLASS(AnimationPlayableOutput, kAnimationModuleImageName, "TevraEngine.Animations")
{
    d.ClassConstructor(&AnimationPlayableOutput::ClassConstructor);
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "handle");
    OSK_METHOD(get_Null);
    OSK_METHOD(GetHandle);
    OSK_METHOD(Equals, "other");
    OSK_METHOD(op_Implicit, "output");
    OSK_METHOD(op_Explicit, "output");
}
} // namespace TevraEngine
