#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingCallbacks.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

void InvokeSerializationCallback(const SerializationCommand& command, const SerializationCommandContext& context)
{
    if (command.method == nullptr || !context.object)
        return;
    void* receiver = context.object.Get();
    if (!context.heapObject)
        receiver = reinterpret_cast<uint8_t*>(context.object.Get()) + context.embeddedOffset;
    ScriptingExceptionPtr exception;
    Scripting::InvokeMethod(command.method, receiver, nullptr, &exception);
    if (exception)
        Scripting::LogException(exception, 0);
}
