// The BinaryWrite routines of script fields: they write the fields of a script object to the
// plain stream in the layout that the BinaryRead routines take in. Writing changes no field's
// value, except that a class-typed nested field (or element) holding null receives a new object.
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/NestedObjectContext.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/PlainStreamRoutineTable.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingArrayAccessor.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingCallbacks.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingTraitsBuilders.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// The cast is unchecked: the context's visitor must be a BinaryWrite.
BinaryWrite& Writer(const SerializationCommandContext& context)
{
    return *static_cast<BinaryWrite*>(context.visitor);
}

// The field's memory is read as an object pointer, so this fits only fields that hold a reference,
// not values stored inline. The result may be null, and each caller decides what null is written
// as.
ScriptingObjectPtr FieldObject(const SerializationCommand& command, const SerializationCommandContext& context)
{
    return *reinterpret_cast<osk::Object**>(GetFieldAddress(command, context));
}

// A null array has the length -1 in its holder; written as it is, that would be a count no reader
// could use, so negative counts become 0.
void WriteCount(BinaryWrite& writer, int32_t count)
{
    writer.TransferBasicData(count < 0 ? 0 : count);
}

// The field's bytes are written as they lie in memory. The alignment padding must be the same as
// in ReadValue for the same type.
template <size_t kSize, bool kAlign>
void WriteValue(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryWrite& writer = Writer(context);
    writer.Write(GetFieldAddress(command, context), kSize);
    if constexpr (kAlign)
        writer.Align();
}

template <size_t kSize>
void WriteValueArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryWrite& writer = Writer(context);
    int32_t count = context.holder.length < 0 ? 0 : context.holder.length;
    const int32_t elementSize = Scripting::GetClassArrayElementSize(command.elementClass);
    // Elements of another size cannot be written with this stride. The array then goes out with a
    // count of 0, so the layout stays whole: for 8-byte elements where kSize is 4, the reader
    // finds an empty array and continues at the next field.
    if (elementSize != static_cast<int32_t>(kSize))
    {
        TEVRA_LOG_ERROR("Script field '%s' holds elements of %d bytes where %zu are stored", command.name, elementSize,
                        kSize);
        count = 0;
    }
    WriteCount(writer, count);
    if (count != 0)
        writer.Write(Scripting::GetArrayElementPtr(context.holder.array, 0, kSize), kSize * static_cast<size_t>(count));
    writer.Align();
}

// A fixed buffer has no used length, so its full capacity is written. A 16-byte buffer with kSize
// 4 gives the count 4 and 16 bytes of elements, 20 bytes before alignment. A remainder smaller
// than one element would not be written.
template <size_t kSize>
void WriteFixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryWrite& writer = Writer(context);
    const int32_t bufferSize = Scripting::GetClassArrayElementSize(command.fieldClass);
    const int32_t capacity = bufferSize > 0 ? bufferSize / static_cast<int32_t>(kSize) : 0;
    WriteCount(writer, capacity);
    if (capacity != 0)
        writer.Write(GetFieldAddress(command, context), kSize * static_cast<size_t>(capacity));
    writer.Align();
}

// UTF-8 text up to the first zero character; empty for null.
core::string TextOf(ScriptingObjectPtr string)
{
    if (!string)
        return core::string();
    core::string text =
        Scripting::ScriptingStringToCoreString(ScriptingStringPtr(static_cast<osk::String*>(string.Get())));
    // The reading side makes its string from c_str and so would stop at the zero in any case. A
    // text of "ab", a zero and "cd" is stored as "ab".
    const size_t zero = text.find('\0');
    if (zero != core::string::npos)
        text.resize(zero);
    return text;
}

// Null and empty strings give the same bytes, so the difference between them does not survive a
// round trip.
void WriteString(const SerializationCommand& command, SerializationCommandContext& context)
{
    core::string text = TextOf(FieldObject(command, context));
    Writer(context).Transfer(text, "data");
}

void WriteStringArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    (void)command;
    BinaryWrite& writer = Writer(context);
    const int32_t count = context.holder.length < 0 ? 0 : context.holder.length;
    WriteCount(writer, count);
    for (int32_t i = 0; i < count; ++i)
    {
        // A null element becomes an empty text and still takes its place in the stream, so the
        // number of texts equals the count written before them.
        core::string text = TextOf(*Scripting::GetObjectArrayElementPtr(context.holder.array, i));
        writer.Transfer(text, "data");
    }
    writer.Align();
}

// The member order is part of the stream's layout and must change together with ReadNativeStored.
template <class T>
void WriteNativeStored(BinaryWrite& writer, T& value)
{
    if constexpr (std::is_same_v<T, RectOffsetValue>)
    {
        writer.TransferBasicData(value.left);
        writer.TransferBasicData(value.right);
        writer.TransferBasicData(value.top);
        writer.TransferBasicData(value.bottom);
    }
    else
        writer.Transfer(value, "data");
}

template <class T>
void WriteNativeValue(const SerializationCommand& command, SerializationCommandContext& context)
{
    ScriptingObjectPtr object = FieldObject(command, context);
    // A null field is written as a newly constructed object's value; the field stays null.
    if (!object)
        object = NewConstructedScriptObject(command.elementClass);
    T value;
    // If the object yields no native value, the default-constructed one is written. One value goes
    // out in every case, which the reader relies on because nothing in the stream marks a missing
    // value.
    if (const T* native = GetScriptObjectNativeValue<T>(object))
        value = *native;
    WriteNativeStored(Writer(context), value);
}

// Unlike WriteNativeValue, this constructs no object for a null element: wherever no native value
// is returned, a default-constructed T is written in its place. The array itself is not changed.
template <class T>
void WriteNativeValueArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    (void)command;
    BinaryWrite& writer = Writer(context);
    const int32_t count = context.holder.length < 0 ? 0 : context.holder.length;
    WriteCount(writer, count);
    for (int32_t i = 0; i < count; ++i)
    {
        T value;
        if (const T* native =
                GetScriptObjectNativeValue<T>(*Scripting::GetObjectArrayElementPtr(context.holder.array, i)))
            value = *native;
        WriteNativeStored(writer, value);
    }
    writer.Align();
}

// The wrapper's instance ID stands for the object, and ReadObjectReference looks the object up
// again from what is stored here.
void WriteObjectReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    int32_t instanceID = Scripting::GetInstanceIDFromScriptingWrapper(FieldObject(command, context));
    Writer(context).TransferObjectReference(instanceID);
}

void WriteObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    (void)command;
    BinaryWrite& writer = Writer(context);
    const int32_t count = context.holder.length < 0 ? 0 : context.holder.length;
    WriteCount(writer, count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Elements are written in array order with no marker between them, so each one needs its
        // reference in the stream whatever it holds.
        int32_t instanceID =
            Scripting::GetInstanceIDFromScriptingWrapper(*Scripting::GetObjectArrayElementPtr(context.holder.array, i));
        writer.TransferObjectReference(instanceID);
    }
    writer.Align();
}

// The registry gives null an ID of its own, so -1 appears only when the transfer has no registry.
// A reader that does have one refuses a negative ID and marks its stream failed.
void WriteReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    int32_t id = context.registry != nullptr ? context.registry->GetOrAddID(FieldObject(command, context)) : -1;
    Writer(context).TransferBasicData(id);
}

// An object that occurs twice is written with the same ID, so sharing is kept. With a fresh
// registry the array {a, b, a} gives the count 3 and the IDs 0, 1, 0. No alignment follows the
// IDs, which ReadReferenceArray relies on.
void WriteReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    (void)command;
    BinaryWrite& writer = Writer(context);
    const int32_t count = context.holder.length < 0 ? 0 : context.holder.length;
    WriteCount(writer, count);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element = *Scripting::GetObjectArrayElementPtr(context.holder.array, i);
        int32_t id = context.registry != nullptr ? context.registry->GetOrAddID(element) : -1;
        writer.TransferBasicData(id);
    }
}

void WriteNested(const SerializationCommand& command, SerializationCommandContext& context)
{
    // Taking the children first moves the parent's iterator past them even when no nested object
    // can be resolved; in that case nothing is written for the field.
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    SerializationCommandContext child = MakeChildContext(context);
    if (ResolveNestedObject(command, context, child))
        RunSerializationCommands(children, child);
}

void WriteNestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryWrite& writer = Writer(context);
    // The children are taken even for an empty array; otherwise the parent would go on to run the
    // element's commands as if they were its own.
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    const int32_t count = context.holder.length < 0 ? 0 : context.holder.length;
    WriteCount(writer, count);
    for (int32_t i = 0; i < count; ++i)
    {
        SerializationCommandContext element = MakeArrayElementContext(context, command.elementClass, i);
        // Running works on a copy of the iterator, so the next element starts again at the first
        // child command.
        SerializationCommandIterator run = children;
        RunSerializationCommands(run, element);
    }
}

// The array routines above expect a holder that already describes the array. This step reads the
// holder from the field, replaces a null array and then calls the command's element routine.
void ExecuteArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    ScriptingArrayAccessor accessor(command, context);
    // The holder is set in a copy of the context, so the caller's context keeps its own holder
    // after the call.
    SerializationCommandContext arrayContext = context;
    arrayContext.holder = accessor.Read();
    if (arrayContext.holder.length == -1)
    {
        // A null array or list is written as an empty one; the field is left as it is.
        arrayContext.holder.array = Scripting::NewArray(command.elementClass, accessor.GetElementSize(), 0);
        arrayContext.holder.length = 0;
    }
    // At this point the holder has an array even where the field held null, and the element
    // routine writes a count of 0 for it.
    command.elementRoutine(command, arrayContext);
}

void InvokeCallback(const SerializationCommand& command, SerializationCommandContext& context)
{
    InvokeWriteSideCallback(command, context, Writer(context).GetFlags());
}

// This side's routines for the plain stream's shared table.
struct WriteStream
{
    // The three routines share one kSize, so a type is stored with the same element width as a
    // single field, in an array and in a fixed buffer.
    template <size_t kSize, bool kAlign>
    static constexpr TransferTypeRoutines Plain(bool fixedBuffer)
    {
        return TransferTypeRoutines{&WriteValue<kSize, kAlign>, &WriteValueArray<kSize>,
                                    fixedBuffer ? &WriteFixedBuffer<kSize> : nullptr};
    }
    static constexpr TransferTypeRoutines String()
    {
        return TransferTypeRoutines{&WriteString, &WriteStringArray, nullptr};
    }
    // kStoredSize is not used for writing: it only bounds counts on the reading side. It is a
    // parameter here because the shared table instantiates both sides with the same arguments.
    template <class T, size_t kStoredSize>
    static constexpr TransferTypeRoutines Native()
    {
        return TransferTypeRoutines{&WriteNativeValue<T>, &WriteNativeValueArray<T>, nullptr};
    }
};
} // namespace

// The caller receives the table, and nothing here keeps it. Reading and writing routines must be
// changed in pairs, since the stream carries no description of its layout.
TransferFunctionScriptingTraits* CreateBinaryWriteScriptingTraits()
{
    TransferFunctionScriptingTraits* traits = TEVRA_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    traits->AppendTypeEntries(PlainStreamRoutineTable<WriteStream>::kRoutines);
    traits->invokeCallback = &InvokeCallback;
    traits->arrayExecutor = &ExecuteArray;
    traits->nestedEntry.transferField = &WriteNested;
    traits->nestedEntry.transferArray = &WriteNestedArray;
    traits->referenceEntry.transferField = &WriteReference;
    traits->referenceEntry.transferArray = &WriteReferenceArray;
    traits->objectEntry.transferField = &WriteObjectReference;
    traits->objectEntry.transferArray = &WriteObjectReferenceArray;
    return traits;
}
