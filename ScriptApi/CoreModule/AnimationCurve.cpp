/*
 * Wraps an engine curve in a script object that holds its address in m_Ptr. Both constructors
 * obtain the address from Internal_Create, the finaliser gives it back through Internal_Destroy,
 * and evaluation, length and comparison are passed to the engine. Equality narrows in steps, from
 * any object to a curve and from there to the engine's comparison. The class definitions at the
 * end publish the key and the curve to the script runtime.
 */
#include "ScriptApi/CoreModule/AnimationCurve.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/NativeRecordEquality.h"

namespace TevraEngine
{
namespace
{
// The engine's bodies take and give the curve's address and the receiver as a plain script
// object: they are called through exactly those types.
InternalCall<void* (*)(osk::Array*)> s_Create("TevraEngine.AnimationCurve::Internal_Create(TevraEngine.Keyframe[])");
InternalCall<void (*)(void*)> s_Destroy("TevraEngine.AnimationCurve::Internal_Destroy(System.IntPtr)");
InternalCall<InternalBool (*)(osk::Object*, void*)>
    s_Equals("TevraEngine.AnimationCurve::Internal_Equals(System.IntPtr)");
InternalCall<float (*)(osk::Object*, float)> s_CurveEvaluate("TevraEngine.AnimationCurve::Evaluate(System.Single)");
InternalCall<int32_t (*)(osk::Object*)> s_CurveGetLength("TevraEngine.AnimationCurve::get_length()");
} // namespace

float AnimationCurve::Evaluate(AnimationCurve* self, float time)
{
    return s_CurveEvaluate.Resolve()(self, time);
}

int32_t AnimationCurve::get_length(AnimationCurve* self)
{
    return s_CurveGetLength.Resolve()(self);
}

void AnimationCurve::CtorWithKeys(AnimationCurve* self, osk::Array* keys)
{
    // From here on the object owns the engine curve, and Finalize is what releases it.
    self->m_Ptr = Internal_Create(keys);
}

void AnimationCurve::Ctor(AnimationCurve* self)
{
    self->m_Ptr = Internal_Create(nullptr);
}

intptr_t AnimationCurve::Internal_Create(osk::Array* keys)
{
    // The address is an intptr_t on the script side, where it is a System.IntPtr, and a void* in
    // the engine's function; the casts here and in the next two methods only change the type.
    return reinterpret_cast<intptr_t>(s_Create.Resolve()(keys));
}

void AnimationCurve::Internal_Destroy(intptr_t ptr)
{
    s_Destroy.Resolve()(reinterpret_cast<void*>(ptr));
}

bool AnimationCurve::Internal_Equals(AnimationCurve* self, intptr_t other)
{
    return s_Equals.Resolve()(self, reinterpret_cast<void*>(other)) != 0;
}

bool AnimationCurve::Equals(AnimationCurve* self, osk::Object* other)
{
    // EqualsCurve is handed over as the typed comparison to use once the other object is known to
    // be a curve.
    return EqualsAnyObject(self, other, &EqualsCurve);
}

bool AnimationCurve::EqualsCurve(AnimationCurve* self, AnimationCurve* other)
{
    return EqualsRecordOwner(self, other, &AnimationCurve::m_Ptr, &Internal_Equals);
}

int32_t AnimationCurve::GetHashCode(AnimationCurve* self)
{
    // Going through unsigned types makes the cut to 32 bits well defined: an address of
    // 0x00007F1234567890 gives 0x34567890.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uintptr_t>(self->m_Ptr)));
}

void AnimationCurve::Finalize(osk::Object* self)
{
    Internal_Destroy(static_cast<AnimationCurve*>(self)->m_Ptr);
}

OSK_DEFINE_CLASS(Keyframe, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(time, osk::kPrivate);
    OSK_FIELD(value, osk::kPrivate);
    OSK_FIELD(inSlope, osk::kPrivate);
    OSK_FIELD(outSlope, osk::kPrivate);
    OSK_FIELD(weightedMode, osk::kPrivate);
    OSK_FIELD(inWeight, osk::kPrivate);
    OSK_FIELD(outWeight, osk::kPrivate);
}

namespace
{
osk::Class* KeyframeArrayClass()
{
    // Rank 1 gives the one-dimensional Keyframe[] named in the signature of Internal_Create.
    return osk::GetArrayClass(Keyframe::GetClass(), 1);
}
} // namespace

OSK_DEFINE_CLASS(AnimationCurve, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    // TypeIs states the script type, because the C++ field is a bare integer.
    OSK_FIELD(m_Ptr, osk::kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_METHOD_NAMED(".ctor", CtorWithKeys, osk::kReceiverFirst, osk::Param("keys", KeyframeArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    // Create and Destroy have no receiver and are static in script; Internal_Equals takes the
    // curve first and is an instance method.
    OSK_METHOD(Internal_Create, osk::kPrivate, osk::TypeIs(osk::IntPtrClass), osk::Param("keys", KeyframeArrayClass));
    OSK_METHOD(Internal_Destroy, osk::kPrivate, osk::Param("ptr", osk::IntPtrClass));
    OSK_METHOD(Internal_Equals, osk::kPrivate, osk::kReceiverFirst, osk::Param("other", osk::IntPtrClass));
    // This form is virtual, so it also answers calls made through System.Object; the typed form
    // below shares its name but is not.
    OSK_METHOD(Equals, osk::kReceiverFirst, osk::kVirtual, "o");
    OSK_METHOD_NAMED("Equals", EqualsCurve, osk::kReceiverFirst, "other");
    OSK_METHOD(GetHashCode, osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(Evaluate, osk::kReceiverFirst, "time");
    OSK_METHOD(get_length, osk::kReceiverFirst);
    d.Finalizer(&AnimationCurve::Finalize);
}
} // namespace TevraEngine
