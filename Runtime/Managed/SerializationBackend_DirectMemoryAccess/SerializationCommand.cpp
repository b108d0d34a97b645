/*
 * Runs flat command lists and works out where a command's field lies in memory. The runner moves
 * the iterator on before it calls a routine, so a routine for a nested type can take its children
 * from context.iterator and the run continues behind them.
 */
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

SerializationCommandIterator SerializationCommandIterator::TakeChildren(int32_t childCount)
{
    // The count is held to what is left: with 3 commands remaining, 5 gives 3 and -1 gives 0.
    int32_t available = static_cast<int32_t>(end - current);
    if (childCount > available)
        childCount = available;
    if (childCount < 0)
        childCount = 0;
    SerializationCommandIterator children(current, childCount);
    current += childCount;
    remaining = static_cast<int32_t>(end - current);
    return children;
}

uint8_t* GetFieldAddress(const SerializationCommand& command, const SerializationCommandContext& context)
{
    uint8_t* base = reinterpret_cast<uint8_t*>(context.object.Get());
    if (context.heapObject)
        return base + command.offset;
    // Struct field offsets include a header that an embedded struct lacks. A field reported at 24
    // in a struct at embeddedOffset 40 lies at 24 + 40 - 16 = 48.
    return base + command.offset + context.embeddedOffset - static_cast<int32_t>(osk::kObjectHeaderSize);
}

void RunSerializationCommands(SerializationCommandIterator& iterator, SerializationCommandContext& context)
{
    // Saved and put back at the end, so a nested run on the same context does not lose the outer
    // run's position.
    SerializationCommandIterator* outer = context.iterator;
    context.iterator = &iterator;
    while (iterator.current != iterator.end)
    {
        const SerializationCommand* command = iterator.current++;
        iterator.remaining = static_cast<int32_t>(iterator.end - iterator.current);
        command->execute(*command, context);
    }
    context.iterator = outer;
}
