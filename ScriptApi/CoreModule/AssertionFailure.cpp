/*
 * Builds the exception of a failed check and declares it to the script runtime. The constructor
 * stores the two texts apart, and the message getter joins them each time it is asked.
 */
#include "ScriptApi/CoreModule/AssertionFailure.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// System.Exception's message property, which this class's override extends.
const osk::Method* BaseGetMessage()
{
    // The method table is searched on the first call only; the static keeps the result for later
    // ones.
    static const osk::Method* const method = [] {
        for (const osk::Method* candidate : osk::Corlib().exception->methods)
        {
            if (std::strcmp(candidate->name, "get_Message") == 0)
                return candidate;
        }
        return static_cast<const osk::Method*>(nullptr);
    }();
    return method;
}
} // namespace
void AssertionFailure::Ctor(AssertionFailure* self, osk::String* message, osk::String* userMessage)
{
    // The base exception constructor with the message.
    osk::StoreReference(&self->message, message);
    self->m_UserMessage = userMessage;
}

osk::String* AssertionFailure::get_Message(AssertionFailure* self)
{
    const osk::Method* baseGetMessage = BaseGetMessage();
    // Runs the base getter through its own method record. get_Message is virtual, so a virtual
    // call on self would come back here and recurse without end.
    osk::String* base = static_cast<osk::String*>(baseGetMessage->invoker(baseGetMessage, self, nullptr));
    // Only a null message is skipped; an empty one still adds the line break.
    if (self->m_UserMessage == nullptr)
        return base;
    std::u16string text(osk::ToView(base));
    text += u'\n';
    text += osk::ToView(self->m_UserMessage);
    return osk::NewStringUtf16(text.data(), text.size());
}

OSK_DEFINE_CLASS(AssertionFailure, kCoreModuleImageName, "TevraEngine")
{
    OSK_FIELD(m_UserMessage, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "message", "userMessage");
    OSK_METHOD(get_Message, osk::kReceiverFirst, osk::kVirtual);
}
} // namespace TevraEngine
