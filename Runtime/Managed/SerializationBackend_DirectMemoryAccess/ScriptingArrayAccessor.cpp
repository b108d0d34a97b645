/*
 * Gives the transfer routines one view of array fields and List fields. The accessor finds the
 * target when it is constructed, Read hands out its array and length in a holder, the free
 * functions fill that holder or replace its array, and Store puts the result back. A replaced
 * array reaches the script object only through Store, while elements written into a kept array
 * change the object at once. ReadArrayThroughElementRoutine runs these steps in order for a
 * reader.
 */
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingArrayAccessor.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Both offsets count from the start of the list object, header included, and must match the
// runtime's list layout.
constexpr int32_t kListItemsOffset = 16;
constexpr int32_t kListSizeOffset = 24;

osk::Array** ListItemsSlot(ScriptingObjectPtr list)
{
    return reinterpret_cast<osk::Array**>(reinterpret_cast<uint8_t*>(list.Get()) + kListItemsOffset);
}

int32_t* ListSizeSlot(ScriptingObjectPtr list)
{
    return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(list.Get()) + kListSizeOffset);
}
} // namespace

ScriptingArrayAccessor::ScriptingArrayAccessor(const SerializationCommand& command,
                                               const SerializationCommandContext& context)
    : m_Command(command), m_Context(context)
{
    // Whatever is not a plain array is taken for a List. That holds because the command builder
    // gives arrayExecutor only to fields of these two shapes.
    m_IsList = command.typeCode != osk::kTypeSZArray;
    if (!m_IsList || !context.object)
        return;
    osk::Object* held = *reinterpret_cast<osk::Object**>(GetFieldAddress(command, context));
    if (held != nullptr)
        m_List = held;
    else
    {
        // The new list is known only to m_List until Store links it to the field, so a pass that
        // stores nothing leaves the field null.
        m_List = Scripting::NewObject(command.fieldClass);
        Scripting::RunDefaultConstructor(m_List);
    }
}

int32_t ScriptingArrayAccessor::GetElementSize() const
{
    return m_Command.referenceElements ? static_cast<int32_t>(sizeof(void*))
                                       : Scripting::GetClassArrayElementSize(m_Command.elementClass);
}

ScriptingArrayHolder ScriptingArrayAccessor::Read() const
{
    ScriptingArrayHolder holder;
    if (!m_Context.object)
        return holder;
    if (!m_IsList)
    {
        holder.array = *reinterpret_cast<osk::Array**>(GetFieldAddress(m_Command, m_Context));
        // An empty array gives length 0 and a null field gives -1; ReadArrayThroughElementRoutine
        // relies on the difference.
        holder.length = holder.array ? static_cast<int32_t>(Scripting::GetArrayLength(holder.array)) : -1;
        return holder;
    }
    if (!m_List)
        return holder;
    // A list without an item array reads like a null array field: the holder keeps its length of
    // -1.
    holder.array = *ListItemsSlot(m_List);
    if (!holder.array)
        return holder;
    // A corrupt count never reaches past the items.
    int32_t size = *ListSizeSlot(m_List);
    const int32_t capacity = static_cast<int32_t>(Scripting::GetArrayLength(holder.array));
    // With room for 8 items, a count of 3 stays 3, a count of 12 becomes 8 and a count of -2
    // becomes 0.
    holder.length = size < 0 ? 0 : (size > capacity ? capacity : size);
    return holder;
}

void ScriptingArrayAccessor::Store(const ScriptingArrayHolder& holder)
{
    if (!m_Context.object)
        return;
    uint8_t* field = GetFieldAddress(m_Command, m_Context);
    if (!m_IsList)
    {
        osk::StoreReference(reinterpret_cast<osk::Array**>(field), holder.array.Get());
        return;
    }
    if (!m_List)
        return;
    // Items and count are set before the field refers to the list, so a newly made list is
    // complete when the object gets it. A holder length of -1 is written as a count of 0.
    osk::StoreReference(ListItemsSlot(m_List), holder.array.Get());
    *ListSizeSlot(m_List) = holder.length < 0 ? 0 : holder.length;
    osk::StoreReference(reinterpret_cast<osk::Object**>(field), m_List.Get());
}

void EnsureHolderArray(ScriptingArrayHolder& holder, ScriptingClassPtr elementClass, int32_t elementSize, int32_t count)
{
    // The test uses the holder's length, not the array's capacity: a list with 3 items in an array
    // of 8 keeps that array when 3 are wanted, and with it the element objects already there.
    if (holder.length == count && holder.array)
        return;
    holder.array = Scripting::NewArray(elementClass, elementSize, count);
    // When no array could be made the length becomes -1, which turns the copies and loops of the
    // callers into no-ops.
    holder.length = holder.array ? count : -1;
}

void StoreValuesInHolderArray(ScriptingArrayHolder& holder, ScriptingClassPtr elementClass, int32_t elementSize,
                              const void* values, int32_t count)
{
    EnsureHolderArray(holder, elementClass, elementSize, count);
    // After EnsureHolderArray the length is either count or -1, so this comparison skips the copy
    // when there is no array to copy into.
    if (count > 0 && holder.length == count)
        memcpy(Scripting::GetArrayElementPtr(holder.array, 0, elementSize), values,
               static_cast<size_t>(elementSize) * static_cast<size_t>(count));
}

void StoreStringsInHolderArray(ScriptingArrayHolder& holder, ScriptingClassPtr elementClass,
                               const std::vector<core::string>& texts)
{
    EnsureHolderArray(holder, elementClass, sizeof(void*), static_cast<int32_t>(texts.size()));
    for (int32_t i = 0; i < holder.length; ++i)
        Scripting::SetArrayObjectElement(holder.array, i, Scripting::NewStringUtf8(texts[static_cast<size_t>(i)].c_str()));
}

void StoreValuesInFixedBuffer(const SerializationCommand& command, const SerializationCommandContext& context,
                              const void* values, size_t count, size_t valueSize)
{
    // The buffer field is a struct whose inline size is the size of the whole buffer. With 16
    // bytes and 4-byte values it holds 4: of 6 values the first 4 are kept, and of 2 values both
    // are written while the rest of the buffer stays as it was. The valueSize must not be 0.
    const int32_t bufferSize = Scripting::GetClassArrayElementSize(command.fieldClass);
    const size_t capacity = bufferSize > 0 ? static_cast<size_t>(bufferSize) / valueSize : 0;
    const size_t kept = count < capacity ? count : capacity;
    if (kept != 0)
        memcpy(GetFieldAddress(command, context), values, kept * valueSize);
}

ScriptingObjectPtr HolderObjectElementOrNew(ScriptingArrayHolder& holder, int32_t i, ScriptingClassPtr elementClass)
{
    // The holder must already have an array with i inside it, which the callers get by running
    // EnsureHolderArray first and looping up to the length.
    ScriptingObjectPtr element = *Scripting::GetObjectArrayElementPtr(holder.array, i);
    if (!element)
    {
        element = NewConstructedScriptObject(elementClass);
        Scripting::SetArrayObjectElement(holder.array, i, element);
    }
    return element;
}

void ReadArrayThroughElementRoutine(const SerializationCommand& command, SerializationCommandContext& context)
{
    ScriptingArrayAccessor accessor(command, context);
    // The holder is set on a copy, so the caller's context goes on to the next commands unchanged.
    SerializationCommandContext arrayContext = context;
    arrayContext.holder = accessor.Read();
    command.elementRoutine(command, arrayContext);
    // A length of 0 is still stored, so an empty array replaces a null field. Only -1 leaves the
    // field alone, and then a list made by the accessor is dropped.
    if (arrayContext.holder.length != -1)
        accessor.Store(arrayContext.holder);
}

int32_t NestedArrayElementSize(ScriptingClassPtr elementClass)
{
    return Scripting::IsValueType(elementClass) ? Scripting::GetClassArrayElementSize(elementClass)
                                                : static_cast<int32_t>(sizeof(void*));
}
