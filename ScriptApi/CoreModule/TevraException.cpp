#include "ScriptApi/CoreModule/TevraException.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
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

OSK_DEFINE_CLASS(TevraException, kCoreModuleImageName, "TevraEngine")
{
    OSK_FIELD(m_HResult, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, "message", osk::kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorDefault, osk::kReceiverFirst);
}
} // namespace TevraEngine
