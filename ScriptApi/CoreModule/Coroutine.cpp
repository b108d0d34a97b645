#include "ScriptApi/CoreModule/Coroutine.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The body takes the record as an address: it is called through exactly that type.
InternalCall<void (*)(void*)> s_ReleaseCoroutine("TevraEngine.Coroutine::ReleaseCoroutine(System.IntPtr)");
} // namespace

void Coroutine::Ctor(Coroutine* self)
{
    YieldInstruction::Ctor(self);
}

// The base finalizer (System.Object's) does nothing.
void Coroutine::Finalize(osk::Object* self)
{
    ReleaseCoroutine(static_cast<Coroutine*>(self)->m_Ptr);
}

void Coroutine::ReleaseCoroutine(intptr_t ptr)
{
    s_ReleaseCoroutine.Resolve()(reinterpret_cast<void*>(ptr));
}

OSK_DEFINE_CLASS(Coroutine, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(m_Ptr, osk::kPrivate, osk::TypeIs(osk::IntPtrClass));
    d.Finalizer(&Coroutine::Finalize);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kPrivate, osk::kReceiverFirst);
    OSK_METHOD(ReleaseCoroutine, osk::kPrivate, osk::Param("ptr", osk::IntPtrClass));
}
} // namespace TevraEngine
