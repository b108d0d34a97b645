/*
 * Ties a script Gradient to a native record held in m_NativePtr: the constructor obtains it from
 * the engine, the finaliser gives it up through Cleanup, and comparisons and the hash code work
 * from it. Equality is passed to shared helpers, which receive the pointer field and the engine's
 * comparison.
 */
#include "ScriptApi/CoreModule/Gradient.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/NativeRecordEquality.h"

namespace TevraEngine
{
namespace
{
InternalCall<void* (*)()> s_Init("TevraEngine.Gradient::Init()");
InternalCall<void (*)(osk::Object*)> s_Cleanup("TevraEngine.Gradient::Cleanup()");
// The receiver goes as an object but the other side as its native pointer.
InternalCall<InternalBool (*)(osk::Object*, void*)> s_InternalEquals(
    "TevraEngine.Gradient::Internal_Equals(System.IntPtr)");
} // namespace

void* Gradient::Init()
{
    return s_Init.Resolve()();
}

void Gradient::Cleanup(Gradient* self)
{
    s_Cleanup.Resolve()(self);
}

bool Gradient::Internal_Equals(Gradient* self, void* other)
{
    return s_InternalEquals.Resolve()(self, other) != 0;
}

void Gradient::Ctor(Gradient* self)
{
    self->m_NativePtr = Init();
}

// Cleanup is given the script object, not the pointer, so m_NativePtr must still be set when this
// runs.
void Gradient::Finalize(osk::Object* self)
{
    // The base finaliser (System.Object's, empty) runs whatever the clean-up does; an exception
    // has nowhere to go on the finaliser thread.
    try
    {
        Cleanup(static_cast<Gradient*>(self));
    }
    catch (const osk::ScriptException&)
    {
    }
}

bool Gradient::Equals(Gradient* self, osk::Object* other)
{
    return EqualsAnyObject(self, other, &EqualsGradient);
}

bool Gradient::EqualsGradient(Gradient* self, Gradient* other)
{
    return EqualsRecordOwner(self, other, &Gradient::m_NativePtr, &Internal_Equals);
}

// On a 64-bit platform only the low half of the address is kept: 0x123456780 gives 0x23456780.
int32_t Gradient::GetHashCode(Gradient* self)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(self->m_NativePtr));
}

OSK_DEFINE_CLASS(Gradient, kCoreModuleImageName, "TevraEngine")
{
    d.Finalizer(&Gradient::Finalize);
    // The pointer has a meaning only in the running process, so it is kept out of serialized data.
    OSK_FIELD(m_NativePtr, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(Equals, osk::kReceiverFirst, osk::kVirtual, "o");
    OSK_METHOD_NAMED("Equals", EqualsGradient, osk::kReceiverFirst, "other");
    OSK_METHOD(GetHashCode, osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(Init, osk::kPrivate);
    OSK_METHOD(Cleanup, osk::kReceiverFirst, osk::kPrivate);
    OSK_METHOD(Internal_Equals, osk::kReceiverFirst, osk::kPrivate, "other");
}
} // namespace TevraEngine
