/*
 * Runs the serialization callbacks of script objects when their commands come up in a list. The
 * read-side and write-side functions filter by direction and transfer flags, then hand over to
 * InvokeSerializationCallback, which picks the receiver and logs an exception, so the rest of the
 * commands still run.
 */
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingCallbacks.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

void InvokeSerializationCallback(const SerializationCommand& command, const SerializationCommandContext& context)
{
    if (command.method == nullptr || !context.object)
        return;
    // An embedded struct has no header of its own, so its method gets the address of its data
    // inside the owner: with embeddedOffset 40, the object's address plus 40.
    void* receiver = context.object.Get();
    if (!context.heapObject)
        receiver = reinterpret_cast<uint8_t*>(context.object.Get()) + context.embeddedOffset;
    ScriptingExceptionPtr exception;
    Scripting::InvokeMethod(command.method, receiver, nullptr, &exception);
    if (exception)
        Scripting::LogException(exception, 0);
}

void InvokeReadSideCallback(const SerializationCommand& command, const SerializationCommandContext& context,
                            uint32_t transferFlags)
{
    // The test is for the opposite direction. It suffices because the command builder sets exactly
    // one of the two flags on a callback command.
    if (command.beforeSerialize || (transferFlags & kTransferNoScriptCallbacks) != 0)
        return;
    InvokeSerializationCallback(command, context);
}

void InvokeWriteSideCallback(const SerializationCommand& command, const SerializationCommandContext& context,
                             uint32_t transferFlags)
{
    if (command.afterDeserialize || (transferFlags & kTransferNoScriptCallbacks) != 0)
        return;
    InvokeSerializationCallback(command, context);
}
