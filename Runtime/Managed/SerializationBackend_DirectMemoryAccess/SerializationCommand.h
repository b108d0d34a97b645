#pragma once
// The flat command lists that transfer the serialized fields of script objects. One list is
// built per script class and transfer kind (SerializationCache.h); running it with a visitor
// calls each command's routine, which transfers one field straight from or into the object's
// memory at the recorded offset. A nested struct's or class's commands follow their owner's
// command and are counted in its childCount.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct SerializationCommand;
struct SerializationCommandContext;
class ManagedReferencesRegistry;

typedef void (*SerializationCommandRoutine)(const SerializationCommand& command, SerializationCommandContext& context);

// A transfer kind: the low byte indexes the kind's routine table, the high byte is a variant.
enum TransferKind : uint16_t
{
    kTransferKindBinaryRead = 1,
    kTransferKindBinaryWrite = 3,
    kTransferKindSafeBinaryRead = 5,
    kTransferKindTypeTreeGenerate = 6,
    // Reference remapping: every field, or only the fields that can hold engine-object references.
    kTransferKindRemapAll = 0x007,
    kTransferKindRemapReferencesOnly = 0x107,
};

inline int GetTransferKindIndex(uint16_t kind)
{
    return kind & 0xff;
}

struct SerializationCommand
{
    SerializationCommandRoutine execute = nullptr;
    ScriptingFieldPtr field = nullptr; // null for callback commands
    const char* name = "";             // owned by the runtime
    const char* className = "";
    ScriptingClassPtr fieldClass = nullptr;
    int32_t typeCode = 0;
    // As the runtime reports it: fields of structs count the 16-byte header of the boxed form.
    int32_t offset = 0;
    uint8_t referenceElements = 0; // the field or its elements hold script objects by reference
    uint32_t metaFlags = 0;
    ScriptingClassPtr elementClass = nullptr; // arrays and lists: the element class
    int32_t elementTypeCode = 0;
    const char* typeName = "";
    SerializationCommandRoutine elementRoutine = nullptr; // arrays: run on the whole array
    int32_t childCount = 0;                               // nested types: commands that follow
    uint8_t isValueType = 0;
    ScriptingMethodPtr method = nullptr; // callbacks
    uint8_t beforeSerialize = 0;
    uint8_t afterDeserialize = 0;
};

typedef dynamic_array<SerializationCommand> SerializationCommandList;

struct SerializationCommandIterator
{
    const SerializationCommand* begin = nullptr;
    const SerializationCommand* current = nullptr;
    const SerializationCommand* end = nullptr;
    int32_t remaining = 0;
    int32_t count = 0;

    SerializationCommandIterator() = default;
    SerializationCommandIterator(const SerializationCommand* first, int32_t commandCount)
        : begin(first), current(first), end(first + commandCount), remaining(commandCount), count(commandCount)
    {
    }
    // The child commands of the command just taken, which the outer run then steps over.
    SerializationCommandIterator TakeChildren(int32_t childCount);
};

// The array of an array or List field and its length; -1 when there is none.
struct ScriptingArrayHolder
{
    ScriptingArrayPtr array;
    int32_t length = -1;
};

// What every routine gets besides its command. The fields belong to a script object on the heap
// (heapObject 1) or to a struct embedded in object at embeddedOffset (heapObject 0).
struct SerializationCommandContext
{
    uint8_t heapObject = 1;
    ScriptingObjectPtr object;
    ScriptingClassPtr klass = nullptr;
    int32_t embeddedOffset = -1;
    SerializationCommandIterator* iterator = nullptr;
    void* visitor = nullptr;
    ScriptingArrayHolder holder;
    // The referenced-object registry of the object being transferred.
    ManagedReferencesRegistry* registry = nullptr;
};

// Where a command's field lives in the context's object.
uint8_t* GetFieldAddress(const SerializationCommand& command, const SerializationCommandContext& context);
// Runs the commands from the iterator's position to its end with one context.
void RunSerializationCommands(SerializationCommandIterator& iterator, SerializationCommandContext& context);
