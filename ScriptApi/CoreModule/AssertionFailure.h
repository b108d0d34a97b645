#pragma once
// TevraEngine.AssertionFailure: the exception a failed equality check raises. It keeps the
// caller's own message beside the composed one; its message is the composed text followed by
// the caller's message on a line of its own.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Ref.h"

namespace TevraEngine
{
struct AssertionFailure : osk::Exception
{
    OSK_CLASS(osk::Exception);
    osk::Ref<osk::String> m_UserMessage;

    static void Ctor(AssertionFailure* self, osk::String* message, osk::String* userMessage);
    static osk::String* get_Message(AssertionFailure* self);
};
} // namespace TevraEngine
