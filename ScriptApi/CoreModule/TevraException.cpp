#include "ScriptApi/CoreModule/TevraException.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_TevraExceptionClass = nullptr;

void DefineTevraException(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    s_TevraExceptionClass =
        osk::ClassBuilder(image, "TevraEngine", "TevraException", sizeof(TevraException))
            .Parent(c.exception)
            .Field("m_HResult", osk::ByVal(c.int32), osk::OffsetOf(&TevraException::m_HResult),
                   osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&TevraException::Ctor>::Invoke, osk::ByVal(c.voidClass),
                    {{"message", osk::ByVal(c.string)}})
            .Method(".ctor", &osk::InstanceInvoker<&TevraException::CtorDefault>::Invoke, osk::ByVal(c.voidClass), {})
            .Done();
}
// Before the value types: any part may raise it.
osk::ImageRegistration s_TevraExceptionPart(kCoreModuleImageName, &DefineTevraException, kCoreModuleValueTypesPart - 1);
} // namespace

osk::Class* TevraException::GetClass()
{
    return s_TevraExceptionClass;
}

void TevraException::CtorDefault(TevraException* self)
{
    Ctor(self, osk::NewString(kTevraExceptionDefaultMessage));
}

void TevraException::Ctor(TevraException* self, osk::String* message)
{
    // The base exception constructor with the message.
    osk::StoreReference(&self->message, message);
    self->m_HResult = kTevraExceptionResult;
}
} // namespace TevraEngine
