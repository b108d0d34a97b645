// The BinaryRead routines of script fields: they read the plain stream that the BinaryWrite
// routines produce and store the values into the object's memory, making script arrays,
// strings and objects where needed. Counts read from the stream are checked against the bytes
// that remain before anything is sized with them; a refused count leaves the stream failed and
// the array empty.
#include <cstring>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/NestedObjectContext.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/PlainStreamRoutineTable.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingArrayAccessor.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingCallbacks.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingTraitsBuilders.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// The cast is unchecked, so a context that reaches these routines must carry a BinaryRead as its
// visitor. The table built at the end of this code must therefore not be run with a writing
// context.
BinaryRead& Reader(const SerializationCommandContext& context)
{
    return *static_cast<BinaryRead*>(context.visitor);
}

// Object references go into fields through the runtime's own store call and not through a plain
// pointer assignment, so the runtime takes part in the write.
void StoreObject(uint8_t* address, ScriptingObjectPtr value)
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(address), value.Get());
}

// A count read from the stream, refused (0, stream failed) when the elements cannot be there.
int32_t ReadCount(BinaryRead& reader, size_t minimumElementSize)
{
    int32_t count = 0;
    reader.TransferBasicData(count);
    // minimumElementSize is a lower bound on what one element takes in the stream, not its size in
    // memory. With 20 bytes left and a minimum of 4, a count of 5 can be true and a count of 6
    // cannot.
    if (!reader.ValidateCount(count, minimumElementSize))
        return 0;
    return count;
}

// The bytes land directly in the field with no temporary, so kSize must be the field's size in
// memory. kAlign must agree with the writing side: padding skipped on one side only would shift
// every later field.
template <size_t kSize, bool kAlign>
void ReadValue(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryRead& reader = Reader(context);
    reader.Read(GetFieldAddress(command, context), kSize);
    if constexpr (kAlign)
        reader.Align();
}

// Script value types of this entry must store kSize bytes per element.
template <size_t kSize>
bool CheckElementSize(const SerializationCommand& command)
{
    // The runtime's element size is the stride of the script array, while kSize is the stride in
    // the stream. The block copy in ReadValueArray is right only when the two are equal.
    const int32_t size = Scripting::GetClassArrayElementSize(command.elementClass);
    FAIL_IF_V(size != static_cast<int32_t>(kSize), false,
              "Script field '%s' holds elements of %d bytes where %zu are stored", command.name, size, kSize);
    return true;
}

// The stored elements are first taken into a temporary buffer and then copied as one block into
// the holder's array. For kSize 4 and a count of 3 this consumes 4 bytes of count, 12 bytes of
// elements and any padding.
template <size_t kSize>
void ReadValueArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryRead& reader = Reader(context);
    const int32_t count = ReadCount(reader, kSize);
    dynamic_array<uint8_t> temporary(static_cast<size_t>(count) * kSize, kMemTempAlloc);
    if (count != 0)
        reader.Read(temporary.data(), temporary.size());
    reader.Align();
    // The check stands after the elements and the padding have been consumed. On a mismatch the
    // holder is left alone, yet the reader already stands behind the array, so the next field is
    // read from its proper position.
    if (!CheckElementSize<kSize>(command))
        return;
    EnsureHolderArray(context.holder, command.elementClass, static_cast<int32_t>(kSize), count);
    // An empty array has no element 0 whose address could be taken, so the copy is skipped for it.
    if (context.holder.length > 0)
        memcpy(Scripting::GetArrayElementPtr(context.holder.array, 0, kSize), temporary.data(), temporary.size());
}

// A fixed buffer lies inside the object and cannot be resized, so the stored count is fitted to
// it. With a 16-byte buffer and kSize 4 the capacity is 4: a stored count of 6 keeps the first 4
// elements and drops 2, while a count of 3 fills three and leaves the fourth as it was.
template <size_t kSize>
void ReadFixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryRead& reader = Reader(context);
    const int32_t count = ReadCount(reader, kSize);
    dynamic_array<uint8_t> temporary(static_cast<size_t>(count) * kSize, kMemTempAlloc);
    if (count != 0)
        reader.Read(temporary.data(), temporary.size());
    // All stored elements have been consumed here, even those that will not fit, so the position
    // in the stream does not depend on the buffer's size.
    reader.Align();
    // The field's own class gives the size of the whole buffer, not of one element. A size of zero
    // or less gives capacity 0, and nothing is copied.
    const int32_t bufferSize = Scripting::GetClassArrayElementSize(command.fieldClass);
    const size_t capacity = bufferSize > 0 ? static_cast<size_t>(bufferSize) / kSize : 0;
    const size_t kept = static_cast<size_t>(count) < capacity ? static_cast<size_t>(count) : capacity;
    if (kept != 0)
        memcpy(GetFieldAddress(command, context), temporary.data(), kept * kSize);
}

// The text up to its first zero byte.
ScriptingStringPtr ToScriptString(const core::string& text)
{
    return Scripting::NewStringUtf8(text.c_str());
}

// The field receives a newly made string in place of the one it held; the old string is not looked
// at.
void ReadString(const SerializationCommand& command, SerializationCommandContext& context)
{
    core::string text;
    Reader(context).Transfer(text, "data");
    StoreObject(GetFieldAddress(command, context), ToScriptString(text));
}

void ReadStringArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryRead& reader = Reader(context);
    // Even an empty string takes 4 bytes in the stream, which bounds the count.
    const int32_t count = ReadCount(reader, 4);
    // The texts are collected in native memory first, so the array's part of the stream is
    // finished before the script array and its strings are made.
    dynamic_array<core::string> texts(kMemTempAlloc);
    texts.resize_initialized(static_cast<size_t>(count));
    for (core::string& text : texts)
        reader.Transfer(text, "data");
    reader.Align();
    EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), count);
    for (int32_t i = 0; i < context.holder.length; ++i)
        Scripting::SetArrayObjectElement(context.holder.array, i, ToScriptString(texts[static_cast<size_t>(i)]));
}

// The object a value of a native-valued class goes into: the held one, or a new one.
ScriptingObjectPtr HeldOrNewObject(ScriptingObjectPtr held, ScriptingClassPtr klass)
{
    // Reusing the held object keeps its identity: other references to it see the new value. The
    // result can still be null when construction fails, so callers test it.
    return held ? held : NewConstructedScriptObject(klass);
}

// The four members of a RectOffsetValue are read one by one in the order left, right, top, bottom,
// which has to stay the order of WriteNativeStored. Other types bring their own Transfer.
template <class T>
void ReadNativeStored(BinaryRead& reader, T& value)
{
    if constexpr (std::is_same_v<T, RectOffsetValue>)
    {
        reader.TransferBasicData(value.left);
        reader.TransferBasicData(value.right);
        reader.TransferBasicData(value.top);
        reader.TransferBasicData(value.bottom);
    }
    else
        reader.Transfer(value, "data");
}

template <class T>
void ReadNativeValue(const SerializationCommand& command, SerializationCommandContext& context)
{
    T value;
    // The value is read before any object is looked for, so the stream advances by the same amount
    // whether or not there is an object to receive it.
    ReadNativeStored(Reader(context), value);
    uint8_t* field = GetFieldAddress(command, context);
    ScriptingObjectPtr object = HeldOrNewObject(*reinterpret_cast<osk::Object**>(field), command.elementClass);
    if (!object)
        return;
    CopyNativeValueIntoObject(object, value, command.name);
    // The address is computed again, so the store does not rest on the pointer taken before a
    // possible construction. For an object that was already held, this stores the same reference
    // once more.
    StoreObject(GetFieldAddress(command, context), object);
}

// kMinimumSize only serves to bound the count; the bytes an element really takes are decided by
// ReadNativeStored. All values are read before the array is touched.
template <class T, size_t kMinimumSize>
void ReadNativeValueArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryRead& reader = Reader(context);
    const int32_t count = ReadCount(reader, kMinimumSize);
    std::vector<T> values(static_cast<size_t>(count));
    for (T& value : values)
        ReadNativeStored(reader, value);
    reader.Align();
    EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), count);
    for (int32_t i = 0; i < context.holder.length; ++i)
    {
        // Elements already in the array are reused and only null slots get a new object. If none
        // can be constructed, the slot stays null and its value is dropped.
        ScriptingObjectPtr element = *Scripting::GetObjectArrayElementPtr(context.holder.array, i);
        if (!element)
        {
            element = NewConstructedScriptObject(command.elementClass);
            // The new element goes into the array before its value is copied in, so from here on
            // the array refers to it.
            Scripting::SetArrayObjectElement(context.holder.array, i, element);
        }
        if (element)
            CopyNativeValueIntoObject(element, values[static_cast<size_t>(i)], command.name);
    }
}

// The stream holds a reference to the object, not its contents. The field's element class and the
// reader's flags go along into the lookup that turns the ID into a script object.
void ReadObjectReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    int32_t instanceID = 0;
    Reader(context).TransferObjectReference(instanceID);
    StoreObject(GetFieldAddress(command, context),
                ResolveObjectReference(instanceID, command.elementClass, Reader(context).GetFlags()));
}

void ReadObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryRead& reader = Reader(context);
    // A stored reference is counted as at least 12 bytes: with 30 bytes left, a count of 2 passes
    // and a count of 3 does not.
    const int32_t count = ReadCount(reader, 12);
    // The IDs are all read before the first one is resolved, so resolving objects does not
    // interleave with reading the stream.
    dynamic_array<int32_t> ids(static_cast<size_t>(count), kMemTempAlloc);
    for (int32_t& id : ids)
        reader.TransferObjectReference(id);
    reader.Align();
    EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), count);
    for (int32_t i = 0; i < context.holder.length; ++i)
        Scripting::SetArrayObjectElement(
            context.holder.array, i,
            ResolveObjectReference(ids[static_cast<size_t>(i)], command.elementClass, reader.GetFlags()));
}

// Only an ID is stored at the field's position. The registry notes the place and fills it in
// ResolvePendingAssignments, after the objects themselves have been read. Without a registry the
// ID is consumed and the field keeps its value.
void ReadReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryRead& reader = Reader(context);
    int32_t id = 0;
    // The ID has to be read before GetRemaining is asked, because the registry judges it by the
    // bytes that follow it.
    reader.TransferBasicData(id);
    // An ID the rest of the stream cannot hold an entry for marks the stream corrupt.
    if (context.registry != nullptr &&
        !context.registry->AddFieldFixup(id, command.fieldClass, reader.GetRemaining(), context, command.offset))
        reader.MarkFailed();
}

void ReadReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryRead& reader = Reader(context);
    const int32_t count = ReadCount(reader, 4);
    EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), count);
    // The loop runs over the stored count and not over the holder's length, so every ID is
    // consumed even if the holder has fewer slots; the extra ones are not recorded. No alignment
    // follows, as WriteReferenceArray adds none.
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t id = 0;
        reader.TransferBasicData(id);
        if (context.registry != nullptr && i < context.holder.length &&
            !context.registry->AddArrayElementFixup(id, reader.GetRemaining(), context.holder.array, i))
            reader.MarkFailed();
    }
}

void ReadNested(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The child commands are taken off the parent's iterator before the nested object is resolved.
    // If resolving fails, the parent still goes on behind them; with a childCount of 3, the next
    // command it sees is the fourth after this one.
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    SerializationCommandContext child = MakeChildContext(context);
    if (ResolveNestedObject(command, context, child))
        RunSerializationCommands(children, child);
}

void ReadNestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    BinaryRead& reader = Reader(context);
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    // Every element takes at least one byte: a count cannot size an array beyond the stream.
    const int32_t count = ReadCount(reader, 1);
    const int32_t elementSize = NestedArrayElementSize(command.elementClass);
    EnsureHolderArray(context.holder, command.elementClass, elementSize, count);
    // Once the stream has failed, further elements would only run their commands against a reader
    // with nothing valid to give, so the loop ends there and the remaining elements are not
    // visited.
    for (int32_t i = 0; i < context.holder.length && !reader.HasError(); ++i)
    {
        SerializationCommandContext element = MakeArrayElementContext(context, command.elementClass, i);
        // The children were taken once for the whole array. Each element runs on its own copy of
        // the iterator, so every element begins at the first child command.
        SerializationCommandIterator run = children;
        RunSerializationCommands(run, element);
    }
}

// The array routines above work only on context.holder; the shared helper connects the holder with
// the field.
void ExecuteArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    ReadArrayThroughElementRoutine(command, context);
}

void InvokeCallback(const SerializationCommand& command, SerializationCommandContext& context)
{
    InvokeReadSideCallback(command, context, Reader(context).GetFlags());
}

// This side's routines for the plain stream's shared table.
struct ReadStream
{
    // kAlign concerns single values only, because the array and fixed-buffer routines align in any
    // case. A type that cannot form a fixed buffer gets a null third routine.
    template <size_t kSize, bool kAlign>
    static constexpr TransferTypeRoutines Plain(bool fixedBuffer)
    {
        return TransferTypeRoutines{&ReadValue<kSize, kAlign>, &ReadValueArray<kSize>,
                                    fixedBuffer ? &ReadFixedBuffer<kSize> : nullptr};
    }
    static constexpr TransferTypeRoutines String()
    {
        return TransferTypeRoutines{&ReadString, &ReadStringArray, nullptr};
    }
    template <class T, size_t kStoredSize>
    static constexpr TransferTypeRoutines Native()
    {
        return TransferTypeRoutines{&ReadNativeValue<T>, &ReadNativeValueArray<T, kStoredSize>, nullptr};
    }
};
} // namespace

// The new table is handed to the caller and nothing here keeps a pointer to it. It is filled from
// the same PlainStreamRoutineTable as the writing one, with ReadStream supplying the routines, so
// both sides cover the same types.
TransferFunctionScriptingTraits* CreateBinaryReadScriptingTraits()
{
    TransferFunctionScriptingTraits* traits = TEVRA_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    traits->AppendTypeEntries(PlainStreamRoutineTable<ReadStream>::kRoutines);
    traits->invokeCallback = &InvokeCallback;
    traits->arrayExecutor = &ExecuteArray;
    traits->nestedEntry.transferField = &ReadNested;
    traits->nestedEntry.transferArray = &ReadNestedArray;
    traits->referenceEntry.transferField = &ReadReference;
    traits->referenceEntry.transferArray = &ReadReferenceArray;
    traits->objectEntry.transferField = &ReadObjectReference;
    traits->objectEntry.transferArray = &ReadObjectReferenceArray;
    return traits;
}
