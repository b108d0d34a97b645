#include "ScriptApi/CoreModule/Coroutine.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_CoroutineClass = nullptr;

// The body takes the record as an address: it is called through exactly that type.
InternalCall<void (*)(void*)> s_ReleaseCoroutine("TevraEngine.Coroutine::ReleaseCoroutine(System.IntPtr)");

void DefineCoroutineClass(osk::Image& image)
{
    osk::Class* yieldInstruction = YieldInstruction::GetClass();
    const osk::CorlibClasses& c = osk::Corlib();
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    s_CoroutineClass =
        osk::ClassBuilder(image, "TevraEngine", "Coroutine", sizeof(Coroutine))
            .Parent(yieldInstruction)
            .Sealed()
            .Field("m_Ptr", osk::ByVal(c.intptr), osk::OffsetOf(&Coroutine::m_Ptr), osk::kFieldAttributePrivate)
            .Finalizer(&Coroutine::Finalize)
            .Method(".ctor", &osk::InstanceInvoker<&Coroutine::Ctor>::Invoke, osk::ByVal(c.voidClass), {},
                    osk::kMethodAttributePrivate)
            .Method("ReleaseCoroutine", &osk::StaticInvoker<&Coroutine::ReleaseCoroutine>::Invoke,
                    osk::ByVal(c.voidClass), {{"ptr", osk::ByVal(c.intptr)}}, kPrivateStatic)
            .Done();
}
// Just before the object classes, which name the coroutine in their methods.
osk::ImageRegistration s_CoroutinePart(kCoreModuleImageName, &DefineCoroutineClass, kCoreModuleObjectsPart - 1);
} // namespace

osk::Class* Coroutine::GetClass()
{
    return s_CoroutineClass;
}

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
} // namespace TevraEngine
