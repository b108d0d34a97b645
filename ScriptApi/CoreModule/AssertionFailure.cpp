#include "ScriptApi/CoreModule/AssertionFailure.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_AssertionFailureClass = nullptr;
// System.Exception's message property, which this class's override extends.
const osk::Method* s_BaseGetMessage = nullptr;

void DefineAssertionFailure(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    for (const osk::Method* method : c.exception->methods)
    {
        if (std::strcmp(method->name, "get_Message") == 0)
            s_BaseGetMessage = method;
    }
    typedef AssertionFailure F;
    s_AssertionFailureClass =
        osk::ClassBuilder(image, "TevraEngine", "AssertionFailure", sizeof(F))
            .Parent(c.exception)
            .Field("m_UserMessage", osk::ByVal(c.string), osk::OffsetOf(&F::m_UserMessage), osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&F::Ctor>::Invoke, osk::ByVal(c.voidClass),
                    {{"message", osk::ByVal(c.string)}, {"userMessage", osk::ByVal(c.string)}})
            .Method("get_Message", &osk::InstanceInvoker<&F::get_Message>::Invoke, osk::ByVal(c.string), {},
                    osk::kMethodAttributePublic | osk::kMethodAttributeVirtual)
            .Done();
}
// Before the value types, with the engine's other exception: any part may raise it.
osk::ImageRegistration s_AssertionFailurePart(kCoreModuleImageName, &DefineAssertionFailure,
                                              kCoreModuleValueTypesPart - 1);
} // namespace

osk::Class* AssertionFailure::GetClass()
{
    return s_AssertionFailureClass;
}

void AssertionFailure::Ctor(AssertionFailure* self, osk::String* message, osk::String* userMessage)
{
    // The base exception constructor with the message.
    osk::StoreReference(&self->message, message);
    osk::StoreReference(&self->m_UserMessage, userMessage);
}

osk::String* AssertionFailure::get_Message(AssertionFailure* self)
{
    osk::String* base = static_cast<osk::String*>(s_BaseGetMessage->invoker(s_BaseGetMessage, self, nullptr));
    if (self->m_UserMessage == nullptr)
        return base;
    std::u16string text(osk::ToView(base));
    text += u'\n';
    text += osk::ToView(self->m_UserMessage);
    return osk::NewStringUtf16(text.data(), text.size());
}
} // namespace TevraEngine
