/*
 * Supplies the per-field routines that move script-object data to and from JSON, and the two entry
 * points that run them over a whole object. A routine gets a command, which says what the field
 * is, and a context, which says where it lies and carries the reader or writer as its visitor;
 * array routines work on the context's holder instead of the field. Objects held by reference
 * travel as IDs in the fields, with their contents in a "references" array after them. Writing
 * collects those objects in a registry while the fields run, then emits the array. Reading queues
 * an assignment for each ID, fills the registry from the array, and resolves the assignments last.
 */
#include "Modules/JSONSerialize/Public/JSONScriptingTraits.h"
#include <cstring>
#include <type_traits>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ScriptingWrapperForPPtrField.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferenceRecord.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/NestedObjectContext.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistryTransfer.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptObjectCommandRun.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingArrayAccessor.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingCallbacks.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/MathTransfer.h"

namespace
{
// The cast is unchecked, so routines of the reading table may run only with a context whose
// visitor is a JSONRead. The transfer kind and the visitor given to RunScriptObjectCommands have
// to agree for the same reason.
JSONRead& Reader(const SerializationCommandContext& context)
{
    return *static_cast<JSONRead*>(context.visitor);
}

// The counterpart of Reader, under the same condition: the visitor has to be a JSONWrite.
JSONWrite& Writer(const SerializationCommandContext& context)
{
    return *static_cast<JSONWrite*>(context.visitor);
}

// Gives the slot itself, not a copy of the reference, and is valid only for fields that hold an
// object reference. Stores go through StoreObject, which uses osk::StoreReference instead of
// assigning to the slot.
osk::Object*& FieldSlot(const SerializationCommand& command, const SerializationCommandContext& context)
{
    return *reinterpret_cast<osk::Object**>(GetFieldAddress(command, context));
}

void StoreObject(const SerializationCommand& command, const SerializationCommandContext& context,
                 ScriptingObjectPtr value)
{
    osk::StoreReference(&FieldSlot(command, context), value.Get());
}

// UTF-8 text up to the first zero character; empty for null.
core::string TextOf(ScriptingObjectPtr string)
{
    if (!string)
        return core::string();
    core::string text =
        Scripting::ScriptingStringToCoreString(ScriptingStringPtr(static_cast<osk::String*>(string.Get())));
    // A script string may hold zero characters inside its text: "ab", zero, "cd" is written as
    // "ab". ReadString ends its text at the same place by passing c_str(), so both directions
    // agree.
    const size_t zero = text.find('\0');
    if (zero != core::string::npos)
        text.resize(zero);
    return text;
}

// Script arrays of value types hold their elements with the native layout: a class whose elements
// are of another size is refused.
bool ElementSizeFits(const SerializationCommand& command, size_t size)
{
    // With T = int32_t, for instance, the class must report 4-byte elements. On a mismatch
    // ReadArray leaves the holder alone and WriteArray writes an empty array, so memory is never
    // walked with the wrong stride.
    const int32_t elementSize = Scripting::GetClassArrayElementSize(command.elementClass);
    FAIL_IF_V(elementSize != static_cast<int32_t>(size), false,
              "Script field '%s' holds elements of %d bytes where %zu are expected", command.name, elementSize, size);
    return true;
}

int32_t HolderCount(const SerializationCommandContext& context)
{
    // A negative length marks a null array. Counting it as zero keeps the writing loops from
    // running and keeps -1 from turning into a huge size_t when a vector is sized from it.
    return context.holder.length < 0 ? 0 : context.holder.length;
}

// --- Reading ----------------------------------------------------------------------------------

template <class T>
void ReadField(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The value is read straight into the field's memory, so T must have the field's exact layout.
    // There is no separate store step, hence no DidReadLastProperty test as in the routines that
    // build an object first.
    Reader(context).Transfer(*reinterpret_cast<T*>(GetFieldAddress(command, context)), command.name, command.metaFlags);
}

template <class T>
void ReadArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    // Values are gathered in a temporary array first, because the size of the script array is
    // known only once the JSON has been read.
    JSONRead& reader = Reader(context);
    dynamic_array<T> values(kMemTempAlloc);
    reader.TransferArray(values, command.name, command.metaFlags);
    // DidReadLastProperty speaks of the latest transfer, so it is asked directly after
    // TransferArray. An absent member leaves the holder as it was, and the order of the two tests
    // means that it logs no size error either.
    if (!reader.DidReadLastProperty() || !ElementSizeFits(command, sizeof(T)))
        return;
    StoreValuesInHolderArray(context.holder, command.elementClass, static_cast<int32_t>(sizeof(T)), values.data(),
                             static_cast<int32_t>(values.size()));
}

template <class T>
void ReadFixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
{
    // A fixed buffer lies inside the field's own memory, so there is no script array to create or
    // resize. The number of values read and the size of each are passed along with the command
    // that locates the field.
    dynamic_array<T> values(kMemTempAlloc);
    Reader(context).TransferArray(values, command.name, command.metaFlags);
    StoreValuesInFixedBuffer(command, context, values.data(), values.size(), sizeof(T));
}

void ReadString(const SerializationCommand& command, SerializationCommandContext& context)
{
    JSONRead& reader = Reader(context);
    core::string text;
    reader.Transfer(text, command.name, command.metaFlags);
    // Only a member that is present replaces the string; when it is absent the field keeps its
    // current one, null included.
    if (reader.DidReadLastProperty())
        StoreObject(command, context, Scripting::NewStringUtf8(text.c_str()));
}

void ReadStringArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    JSONRead& reader = Reader(context);
    std::vector<core::string> texts;
    reader.TransferArray(texts, command.name, command.metaFlags);
    // An absent member leaves the whole array as it is, while a present one with no elements still
    // reaches the store with an empty list.
    if (!reader.DidReadLastProperty())
        return;
    StoreStringsInHolderArray(context.holder, command.elementClass, texts);
}

// A native-valued class (curve, gradient, offset): a present member replaces the whole value,
// members it leaves out taking the type's defaults.
template <class T>
void ReadNativeValue(const SerializationCommand& command, SerializationCommandContext& context)
{
    JSONRead& reader = Reader(context);
    T value;
    reader.Transfer(value, command.name, command.metaFlags);
    if (!reader.DidReadLastProperty())
        return;
    // An object already in the field is reused, so other script references to it see the new value
    // too. A new one is made only for a null field.
    ScriptingObjectPtr object = FieldSlot(command, context);
    if (!object)
        object = NewConstructedScriptObject(command.elementClass);
    // When no object could be made the field stays null and the value read is dropped.
    if (!object)
        return;
    // The value is copied in before the object is stored, so a newly made object reaches the field
    // already filled.
    CopyNativeValueIntoObject(object, value, command.name);
    StoreObject(command, context, object);
}

template <class T>
void ReadNativeValueArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    JSONRead& reader = Reader(context);
    std::vector<T> values;
    reader.TransferArray(values, command.name, command.metaFlags);
    if (!reader.DidReadLastProperty())
        return;
    CopyNativeValuesIntoHolderArray(context.holder, command.elementClass, values, command.name);
}

// An engine-object reference in its JSON form (the reader's and writer's object reference).
struct JSONObjectReference
{
    // Zero means no object. ReferencedObject turns it into null, so a reference that is present
    // but names no ID clears the field.
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<$>"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferObjectReference(instanceID);
    }
};

// The script object for an instance ID, when it is of the field's class; another object is
// refused with a warning and the field becomes null.
ScriptingObjectPtr ReferencedObject(int32_t instanceID, ScriptingClassPtr klass, uint32_t options, const char* name)
{
    // Returning here keeps the ordinary null reference from causing a wrapper lookup.
    if (instanceID == 0)
        return SCRIPTING_NULL;
    ScriptingObjectPtr found = Scripting::GetScriptingWrapperForPPtrField(instanceID, options);
    // The class test applies only when something was found and the field's class is known. If ID
    // 42 resolves to an object of an unrelated class, the warning is logged and the result is
    // null; an ID that resolves to nothing gives null without a warning.
    if (found && klass != nullptr && !osk::IsSubclassOf(Scripting::GetObjectClass(found), klass, true))
    {
        TEVRA_LOG_WARNING("The object %d referenced by field '%s' is not of the field's class; the field is set to null",
                          instanceID, name);
        return SCRIPTING_NULL;
    }
    return found;
}

void ReadObjectReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    JSONRead& reader = Reader(context);
    JSONObjectReference reference;
    reader.Transfer(reference, command.name, command.metaFlags);
    // A present reference is stored even when it comes out null, whereas an absent member leaves
    // the current object in place.
    if (reader.DidReadLastProperty())
        StoreObject(command, context,
                    ReferencedObject(reference.instanceID, command.elementClass, reader.GetFlags(), command.name));
}

void ReadObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    JSONRead& reader = Reader(context);
    std::vector<JSONObjectReference> references;
    reader.TransferArray(references, command.name, command.metaFlags);
    if (!reader.DidReadLastProperty())
        return;
    // The array is sized before any element is set, and the loop then follows the holder's own
    // length. Null results are stored as well, so an element never keeps an older object.
    EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), static_cast<int32_t>(references.size()));
    for (int32_t i = 0; i < context.holder.length; ++i)
        Scripting::SetArrayObjectElement(context.holder.array, i,
                                         ReferencedObject(references[static_cast<size_t>(i)].instanceID,
                                                          command.elementClass, reader.GetFlags(), command.name));
}

// The room that the reader's registry entries take at the least: the registry accepts the IDs
// that this many entries can hold.
uint64_t JSONReferenceRoom(const JSONRead& reader)
{
    // The entry count was given to the reader by TransferScriptObjectFieldsJSON and is the size of
    // the "references" array, or zero when there is none.
    return ManagedReferencesRegistry::RoomForEntries(reader.GetManagedReferenceEntries());
}

// Without a registry of held objects (a reader that no script-object transfer set up) the field
// is skipped and keeps what it holds. The object itself is stored once the registry is read.
void ReadReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    JSONRead& reader = Reader(context);
    ManagedReferencesRegistry* registry = reader.GetManagedReferences();
    if (registry == nullptr)
        return;
    ManagedReferenceRecord reference;
    reader.Transfer(reference, command.name, command.metaFlags);
    // The object may not exist yet, since entries are read only after the fields, so the owner's
    // context and the field's offset are recorded for a later store. A reference without an ID
    // queues nothing and the field keeps what it holds.
    if (reader.DidReadLastProperty() && reference.hasId)
        registry->AddFieldFixup(reference.id, command.fieldClass, JSONReferenceRoom(reader), context, command.offset);
}

void ReadReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    JSONRead& reader = Reader(context);
    ManagedReferencesRegistry* registry = reader.GetManagedReferences();
    if (registry == nullptr)
        return;
    // A successful EnterMember has to be matched by LeaveMember on every path, which is why the
    // cases below are branches and not early returns. When it fails nothing was entered and there
    // is nothing to undo.
    JSONRead::EnteredMember entered;
    if (!reader.EnterMember(command.name, command.metaFlags, "Array", entered))
        return;
    // The member is entered by hand because three shapes need different results: null gives an
    // empty array, a value that is not an array is logged and leaves the holder alone, and an
    // array is read.
    const JSONValue& node = *reader.GetCurrentNode();
    if (node.IsNull())
        EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), 0);
    else if (!node.IsArray())
        reader.LogUnexpectedNodeType();
    else
    {
        // The elements themselves are set only when the registry is resolved.
        std::vector<ManagedReferenceRecordItem> items;
        reader.ReadBody(items);
        // The array must exist before the fixups are added, because each one names the array
        // object and an index in it.
        EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), static_cast<int32_t>(items.size()));
        for (int32_t i = 0; i < context.holder.length; ++i)
        {
            const ManagedReferenceRecord& reference = items[static_cast<size_t>(i)].reference;
            // An element without an ID gets no fixup, so the resolve step does not touch it.
            if (reference.hasId)
                registry->AddArrayElementFixup(reference.id, JSONReferenceRoom(reader), context.holder.array, i);
        }
    }
    reader.LeaveMember(entered);
}

const char* NestedTypeName(const SerializationCommand& command)
{
    // An absent or empty type name falls back to a general one, so the reader gets a usable name
    // for every nested object.
    return command.typeName != nullptr && command.typeName[0] != 0 ? command.typeName : "Generic Managed";
}

void ReadNested(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The nested commands are taken before any return. The parent's iterator has then moved past
    // them even if the object is skipped; otherwise the parent's run would go on with the nested
    // fields against the wrong object.
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    SerializationCommandContext child = MakeChildContext(context);
    // The nested object is made before the lookup: a null field receives a new object even when
    // the JSON leaves it out.
    if (!ResolveNestedObject(command, context, child))
        return;
    JSONRead& reader = Reader(context);
    JSONRead::EnteredMember entered;
    // When the member is absent the nested fields are not run, so an existing object keeps its
    // values and a newly made one stays as it was created.
    if (!reader.EnterMember(command.name, command.metaFlags, NestedTypeName(command), entered))
        return;
    RunSerializationCommands(children, child);
    reader.LeaveMember(entered);
}

void ReadNestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    // Taken first for the same reason as in ReadNested: the member may be absent, but the parent
    // still has to continue after the nested commands.
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    JSONRead& reader = Reader(context);
    JSONRead::EnteredMember entered;
    if (!reader.EnterMember(command.name, command.metaFlags, "Array", entered))
        return;
    // The array node is remembered because the loop makes each element the current node in turn.
    const JSONValue* node = reader.GetCurrentNode();
    const int32_t elementSize = NestedArrayElementSize(command.elementClass);
    if (node->IsNull())
        EnsureHolderArray(context.holder, command.elementClass, elementSize, 0);
    else if (!node->IsArray())
        reader.LogUnexpectedNodeType();
    else
    {
        // The script array gets the JSON's length first, since element contexts are made from the
        // holder by index. For three JSON elements the length becomes 3 and indices 0 to 2 pair up
        // on both sides.
        EnsureHolderArray(context.holder, command.elementClass, elementSize, static_cast<int32_t>(node->Size()));
        for (int32_t i = 0; i < context.holder.length; ++i)
        {
            SerializationCommandContext element = MakeArrayElementContext(context, command.elementClass, i);
            reader.SetCurrentNode(&(*node)[static_cast<rapidjson::SizeType>(i)]);
            reader.SetCurrentTypeName(NestedTypeName(command));
            // A run uses up its iterator, so each element works on a copy and children stays at
            // the first nested command.
            SerializationCommandIterator run = children;
            RunSerializationCommands(run, element);
        }
        // The current node must be the array again, not its last element, before the member is
        // left.
        reader.SetCurrentNode(node);
    }
    reader.LeaveMember(entered);
}

void ReadExecuteArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    ReadArrayThroughElementRoutine(command, context);
}

void ReadInvokeCallback(const SerializationCommand& command, SerializationCommandContext& context)
{
    InvokeReadSideCallback(command, context, Reader(context).GetFlags());
}

// --- Writing ----------------------------------------------------------------------------------

template <class T>
void WriteField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Writer(context).Transfer(*reinterpret_cast<T*>(GetFieldAddress(command, context)), command.name, command.metaFlags);
}

template <class T>
void WriteArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    dynamic_array<T> values(kMemTempAlloc);
    // The count is tested before the address of element 0 is asked for, as a null or empty array
    // has no such element. For three int32_t values the view then spans 12 bytes from that
    // address.
    const int32_t count = HolderCount(context);
    // The elements are written from the script array's storage, not copied.
    if (count != 0 && ElementSizeFits(command, sizeof(T)))
        values.assign_external(static_cast<T*>(Scripting::GetArrayElementPtr(context.holder.array, 0, sizeof(T))),
                               static_cast<T*>(Scripting::GetArrayElementPtr(context.holder.array, 0, sizeof(T))) + count);
    // The member is written in every case: a null array, or one whose element size was refused,
    // appears as an empty JSON array.
    Writer(context).TransferArray(values, command.name, command.metaFlags);
}

template <class T>
void WriteFixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
{
    // A fixed buffer carries no length, so the capacity comes from the size of its class: 16 bytes
    // of int32_t give 4 elements. A size of zero or less gives no elements.
    const int32_t bufferSize = Scripting::GetClassArrayElementSize(command.fieldClass);
    const size_t capacity = bufferSize > 0 ? static_cast<size_t>(bufferSize) / sizeof(T) : 0;
    dynamic_array<T> values(kMemTempAlloc);
    T* first = reinterpret_cast<T*>(GetFieldAddress(command, context));
    // The whole capacity is written, including elements the script never set, because nothing
    // records how many are in use.
    if (capacity != 0)
        values.assign_external(first, first + capacity);
    Writer(context).TransferArray(values, command.name, command.metaFlags);
}

void WriteString(const SerializationCommand& command, SerializationCommandContext& context)
{
    // A null string is written as empty text, so the JSON does not tell the two apart.
    core::string text = TextOf(FieldSlot(command, context));
    Writer(context).Transfer(text, command.name, command.metaFlags);
}

void WriteStringArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    std::vector<core::string> texts;
    // Null elements become empty texts and are not skipped, so the remaining strings keep their
    // indices.
    for (int32_t i = 0; i < HolderCount(context); ++i)
        texts.push_back(TextOf(*Scripting::GetObjectArrayElementPtr(context.holder.array, i)));
    Writer(context).TransferArray(texts, command.name, command.metaFlags);
}

template <class T>
void WriteNativeValue(const SerializationCommand& command, SerializationCommandContext& context)
{
    // A null field is written as the type's default value; the field stays null.
    T value;
    if (const T* native = GetScriptObjectNativeValue<T>(FieldSlot(command, context)))
        value = *native;
    Writer(context).Transfer(value, command.name, command.metaFlags);
}

template <class T>
void WriteNativeValueArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The list starts with a default value for every element. A null element therefore keeps its
    // place: a filled curve followed by null is written as two curves, the second one a default.
    std::vector<T> values(static_cast<size_t>(HolderCount(context)));
    for (int32_t i = 0; i < HolderCount(context); ++i)
    {
        if (const T* native = GetScriptObjectNativeValue<T>(*Scripting::GetObjectArrayElementPtr(context.holder.array, i)))
            values[static_cast<size_t>(i)] = *native;
    }
    Writer(context).TransferArray(values, command.name, command.metaFlags);
}

void WriteObjectReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    JSONObjectReference reference;
    reference.instanceID = Scripting::GetInstanceIDFromScriptingWrapper(FieldSlot(command, context));
    Writer(context).Transfer(reference, command.name, command.metaFlags);
}

void WriteObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    std::vector<JSONObjectReference> references(static_cast<size_t>(HolderCount(context)));
    for (int32_t i = 0; i < HolderCount(context); ++i)
        references[static_cast<size_t>(i)].instanceID =
            Scripting::GetInstanceIDFromScriptingWrapper(*Scripting::GetObjectArrayElementPtr(context.holder.array, i));
    Writer(context).TransferArray(references, command.name, command.metaFlags);
}

// Without a registry of held objects there are no IDs to give: the field is left out.
void WriteReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    if (context.registry == nullptr)
        return;
    ManagedReferenceRecord reference;
    // Only the ID is written here; the object's contents follow later in WriteJSONReferences. An
    // object the registry already knows keeps its ID, so two fields holding the same object name
    // the same entry.
    reference.id = context.registry->GetOrAddID(FieldSlot(command, context));
    Writer(context).Transfer(reference, command.name, command.metaFlags);
}

void WriteReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    if (context.registry == nullptr)
        return;
    // Every element gets an item, null ones too, so positions in the JSON match those in the
    // script array.
    std::vector<ManagedReferenceRecordItem> items(static_cast<size_t>(HolderCount(context)));
    for (int32_t i = 0; i < HolderCount(context); ++i)
        items[static_cast<size_t>(i)].reference.id =
            context.registry->GetOrAddID(*Scripting::GetObjectArrayElementPtr(context.holder.array, i));
    Writer(context).TransferArray(items, command.name, command.metaFlags);
}

// Runs the commands of one nested object into a new JSON object appended to the current node.
void WriteNestedObject(JSONWrite& writer, const char* name, uint32_t metaFlags, SerializationCommandIterator& run,
                       SerializationCommandContext& object)
{
    // The frame encloses the whole object, so PushFrame and PopFrame have to stay paired around
    // the run.
    writer.PushFrame(metaFlags);
    // The parent has to be fetched before the current node is replaced, since it is needed again
    // for attaching the result.
    JSONValue& parent = writer.GetCurrentNode();
    // The fields go into a local node that is attached only when complete. The writer points at
    // this local meanwhile, so it must be set back to the parent before the function returns.
    JSONValue node(rapidjson::kObjectType);
    writer.SetCurrentNode(node);
    RunSerializationCommands(run, object);
    writer.AppendToNode(parent, name, node);
    writer.SetCurrentNode(parent);
    writer.PopFrame();
}

void WriteNested(const SerializationCommand& command, SerializationCommandContext& context)
{
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    JSONWrite& writer = Writer(context);
    // Both bits are needed to leave the field out: the mark on the field and the matching flag on
    // the transfer. The test follows TakeChildren so that a skipped field still moves the parent's
    // iterator on.
    if ((command.metaFlags & kMetaSkipInFlaggedTransfers) != 0 && (writer.GetFlags() & kTransferSkipFlaggedFields) != 0)
        return;
    SerializationCommandContext child = MakeChildContext(context);
    // Only a class-typed field has a slot that can be null; a value type lies inside its owner.
    // This case comes before ResolveNestedObject, which puts a new object into a null field on the
    // reading side, because writing must not change the script object.
    if (!command.isValueType && context.object && !FieldSlot(command, context))
    {
        // A null class-typed field is written as a new object's fields; the field stays null.
        ScriptingObjectPtr temporary = NewConstructedScriptObject(command.fieldClass);
        if (!temporary)
            return;
        // The child context is pointed at the temporary by hand: it is a heap object of its own,
        // so the offset of -1 marks it as not embedded in the parent.
        child.klass = command.fieldClass;
        child.heapObject = 1;
        child.object = temporary;
        child.embeddedOffset = -1;
        WriteNestedObject(writer, command.name, command.metaFlags, children, child);
        return;
    }
    if (!ResolveNestedObject(command, context, child))
        return;
    WriteNestedObject(writer, command.name, command.metaFlags, children, child);
}

void WriteNestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    JSONWrite& writer = Writer(context);
    if ((command.metaFlags & kMetaSkipInFlaggedTransfers) != 0 && (writer.GetFlags() & kTransferSkipFlaggedFields) != 0)
        return;
    // The array has a frame of its own, and each element pushes another inside it, so the pushes
    // and pops nest.
    writer.PushFrame(command.metaFlags);
    JSONValue& parent = writer.GetCurrentNode();
    JSONValue array(rapidjson::kArrayType);
    writer.SetCurrentNode(array);
    // A null array runs no passes and is written as an empty JSON array.
    for (int32_t i = 0; i < HolderCount(context); ++i)
    {
        SerializationCommandContext element = MakeArrayElementContext(context, command.elementClass, i);
        // WriteNestedObject takes the iterator by reference and uses it up, so each element needs
        // a new copy from the first nested command.
        SerializationCommandIterator run = children;
        // The field's flags already went to the array's frame, so the elements are written with
        // none.
        WriteNestedObject(writer, "data", 0, run, element);
    }
    writer.AppendToNode(parent, command.name, array);
    writer.SetCurrentNode(parent);
    writer.PopFrame();
}

void WriteExecuteArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    ScriptingArrayAccessor accessor(command, context);
    // Working on a copy keeps the change of holder local; the context of the surrounding commands
    // is untouched.
    SerializationCommandContext arrayContext = context;
    arrayContext.holder = accessor.Read();
    if (arrayContext.holder.length == -1)
    {
        // A null array or list is written as an empty one; the field is left as it is.
        arrayContext.holder.array = Scripting::NewArray(command.elementClass, accessor.GetElementSize(), 0);
        arrayContext.holder.length = 0;
    }
    // The element routine works from the holder, so it needs no knowledge of whether the field was
    // an array or a list.
    command.elementRoutine(command, arrayContext);
}

void WriteInvokeCallback(const SerializationCommand& command, SerializationCommandContext& context)
{
    InvokeWriteSideCallback(command, context, Writer(context).GetFlags());
}

// --- Tables -----------------------------------------------------------------------------------

template <bool kReading>
struct JSONRoutines
{
    // Picks the field, array and fixed-buffer routines for one direction. The last is null unless
    // asked for; in the table below the numeric, boolean and character types ask for it, while
    // vectors, colours and other structures do not.
    template <class T>
    static constexpr TransferTypeRoutines Value(bool fixedBuffer)
    {
        if constexpr (kReading)
            return TransferTypeRoutines{&ReadField<T>, &ReadArray<T>, fixedBuffer ? &ReadFixedBuffer<T> : nullptr};
        else
            return TransferTypeRoutines{&WriteField<T>, &WriteArray<T>, fixedBuffer ? &WriteFixedBuffer<T> : nullptr};
    }
    static constexpr TransferTypeRoutines String()
    {
        if constexpr (kReading)
            return TransferTypeRoutines{&ReadString, &ReadStringArray, nullptr};
        else
            return TransferTypeRoutines{&WriteString, &WriteStringArray, nullptr};
    }
    // These values live in native form behind a script object, so they go through a copy instead
    // of a view of the field's memory, and they have no fixed-buffer routine.
    template <class T>
    static constexpr TransferTypeRoutines Native()
    {
        if constexpr (kReading)
            return TransferTypeRoutines{&ReadNativeValue<T>, &ReadNativeValueArray<T>, nullptr};
        else
            return TransferTypeRoutines{&WriteNativeValue<T>, &WriteNativeValueArray<T>, nullptr};
    }

    // In the order of SerializableTypeIndex. Booleans share the byte routines (their entry's
    // boolean flag makes them true/false), characters the UInt16 ones.
    static constexpr TransferTypeRoutines kRoutines[kSerializableTypeCount] = {
        Value<int32_t>(true),             // Int32
        Value<uint8_t>(true),             // Boolean
        Value<float>(true),               // Single
        String(),                         // String
        Value<Vector3f>(false),           // Vector3
        Value<Vector3Int>(false),         // Vector3Int
        Value<Vector2f>(false),           // Vector2
        Value<Vector2Int>(false),         // Vector2Int
        Value<Quaternionf>(false),        // Quaternion
        Value<ColorRGBAf>(false),         // Color
        Value<AABB>(false),               // Bounds
        Value<BoundsInt>(false),          // BoundsInt
        Value<uint8_t>(true),             // Byte
        Value<int16_t>(true),             // Int16
        Value<int64_t>(true),             // Int64
        Value<uint16_t>(true),            // Char
        Value<Vector4f>(false),           // Vector4
        Value<Rectf>(false),              // Rect
        Value<RectInt>(false),            // RectInt
        Value<Matrix4x4f>(false),         // Matrix4x4
        Value<ColorRGBA32>(false),        // Color32
        Value<LayerMask>(false),          // LayerMask
        Value<PropertyName>(false),       // PropertyName
        Value<SphericalHarmonicsL2>(false), // SphericalHarmonicsL2
        Native<AnimationCurve>(),         // AnimationCurve
        Native<Gradient>(),               // Gradient
        Native<RectOffsetValue>(),        // RectOffset
        Value<int8_t>(true),              // SByte
        Value<uint16_t>(true),            // UInt16
        Value<uint32_t>(true),            // UInt32
        Value<uint64_t>(true),            // UInt64
        Value<double>(true),              // Double
    };
};
} // namespace

// Each call makes a new table under kMemSerialization and keeps no pointer to it, so its lifetime
// is in the caller's hands.
TransferFunctionScriptingTraits* CreateJSONReadScriptingTraits()
{
    TransferFunctionScriptingTraits* traits = TEVRA_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    // The table covers types that have an index. Nested objects, references by ID and engine
    // objects have none, so their routines are set one by one below.
    traits->AppendTypeEntries(JSONRoutines<true>::kRoutines);
    traits->invokeCallback = &ReadInvokeCallback;
    traits->arrayExecutor = &ReadExecuteArray;
    traits->nestedEntry.transferField = &ReadNested;
    traits->nestedEntry.transferArray = &ReadNestedArray;
    traits->referenceEntry.transferField = &ReadReference;
    traits->referenceEntry.transferArray = &ReadReferenceArray;
    traits->objectEntry.transferField = &ReadObjectReference;
    traits->objectEntry.transferArray = &ReadObjectReferenceArray;
    return traits;
}

// Each slot must hold the counterpart of the routine in the reading table. WriteReference, for
// instance, emits an ID that only ReadReference knows how to queue.
TransferFunctionScriptingTraits* CreateJSONWriteScriptingTraits()
{
    TransferFunctionScriptingTraits* traits = TEVRA_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    traits->AppendTypeEntries(JSONRoutines<false>::kRoutines);
    traits->invokeCallback = &WriteInvokeCallback;
    traits->arrayExecutor = &WriteExecuteArray;
    traits->nestedEntry.transferField = &WriteNested;
    traits->nestedEntry.transferArray = &WriteNestedArray;
    traits->referenceEntry.transferField = &WriteReference;
    traits->referenceEntry.transferArray = &WriteReferenceArray;
    traits->objectEntry.transferField = &WriteObjectReference;
    traits->objectEntry.transferArray = &WriteObjectReferenceArray;
    return traits;
}

namespace
{
// Used by both the writer and the reader, so the two cannot drift apart.
constexpr const char* kJSONReferencesMember = "references";

// The type record of one held object: {"class": ..., "ns": ..., "asm": ...}.
struct JSONReferencedType
{
    ReferencedManagedType record;
    static const char* GetTypeString() { return "ReferencedManagedType"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(record.className, "class");
        transfer.Transfer(record.namespaze, "ns");
        transfer.Transfer(record.assembly, "asm");
    }
};

// The held objects after the fields, in ID order: [{"type": record, "data": {fields}}, ...];
// a null object is a record of three empty strings and no data. Objects written here may hold
// references of their own: the count grows while writing.
void WriteJSONReferences(JSONWrite& writer, ManagedReferencesRegistry& registry)
{
    JSONValue& parent = writer.GetCurrentNode();
    JSONValue entries(rapidjson::kArrayType);
    // The position in the array is the ID, so no ID may be skipped, not even a null object's. The
    // count is asked again on each pass: if the fields gave out IDs 0 and 1, and object 0 holds a
    // new object that gets ID 2, the loop goes on to 2.
    for (int32_t id = 0; id < registry.GetCount(); ++id)
    {
        ScriptingObjectPtr object = registry.GetObject(id);
        ScriptingClassPtr klass = object ? Scripting::GetObjectClass(object) : nullptr;
        JSONValue entry(rapidjson::kObjectType);
        writer.SetCurrentNode(entry);
        JSONReferencedType type;
        ReferencedManagedType::FromClass(type.record, klass);
        writer.Transfer(type, "type");
        if (object)
        {
            JSONValue data(rapidjson::kObjectType);
            writer.SetCurrentNode(data);
            // The same registry is passed on, so references inside this object share the IDs of
            // the fields and are not collected separately.
            RunScriptObjectCommands(kTransferKindJSONWrite, &writer, &registry, object, klass);
            writer.AppendToNode(entry, "data", data);
        }
        writer.AppendToNode(entries, nullptr, entry);
    }
    // The current node was a local of the loop, so the writer is set back before the array is
    // attached to the parent.
    writer.SetCurrentNode(parent);
    writer.AppendToNode(parent, kJSONReferencesMember, entries);
}

// The class of an entry's record, when objects of it may be held by reference (logged
// otherwise, or when the class no longer exists); null for an empty record.
ScriptingClassPtr JSONHeldClass(const ReferencedManagedType& record, int32_t id)
{
    bool isTerminator = false;
    ScriptingClassPtr klass = record.ToClass(isTerminator);
    if (klass != nullptr && CanBeHeldByReference(klass))
        return klass;
    // Two cases are logged: a class that exists but may not be held by reference, and a name that
    // leads to no class. An empty class name or a terminator record is a legitimate null and stays
    // silent.
    if (klass != nullptr || (!isTerminator && !record.className.empty()))
        TEVRA_LOG_ERROR("The object held by reference with ID %d names the type '%s' (namespace '%s', assembly '%s'), "
                        "which does not exist or cannot be held by reference; it is read as null",
                        id, record.className.c_str(), record.namespaze.c_str(), record.assembly.c_str());
    return nullptr;
}

// Reads the held objects into the registry's slots, then stores them where the fields named
// them. Entries that are not objects, or whose type names no class, stay null.
void ReadJSONReferences(JSONRead& reader, ManagedReferencesRegistry& registry, const JSONValue* entries)
{
    if (entries != nullptr && entries->IsArray())
    {
        // Node and type name are kept because each entry replaces both; the code after this
        // function goes on from the object's own node.
        const JSONValue* fields = reader.GetCurrentNode();
        const char* fieldsType = reader.GetCurrentTypeName();
        const int32_t count = reader.GetManagedReferenceEntries();
        // Two limits apply: the entries the JSON has, and the slots the registry holds. The second
        // is asked again on each pass, so slots added while an entry is read are still reached,
        // and entries beyond them are not read.
        for (int32_t id = 0; id < count && id < registry.GetCount(); ++id)
        {
            // The index is in range because the entry count was taken from this same array.
            const JSONValue& entry = (*entries)[static_cast<rapidjson::SizeType>(id)];
            if (!entry.IsObject())
                continue;
            reader.SetCurrentNode(&entry);
            // Former field names are looked up under the current type name, so it is cleared while
            // the record is read and set to the held class before its fields are.
            reader.SetCurrentTypeName(nullptr);
            JSONReferencedType type;
            reader.Transfer(type, "type");
            ScriptingClassPtr klass = JSONHeldClass(type.record, id);
            const JSONValue* data = reader.FindMember(&entry, "data");
            if (klass == nullptr || data == nullptr || !data->IsObject())
                continue;
            ScriptingObjectPtr object = Scripting::NewObject(klass);
            reader.SetCurrentNode(data);
            reader.SetCurrentTypeName(Scripting::GetClassName(klass));
            // Comes before the object's commands run, so the registry knows which entry the
            // references they queue come from.
            registry.BeginReadingEntry(id);
            RunScriptObjectCommands(kTransferKindJSONRead, &reader, &registry, object, klass);
            // The object may enter its slot after its fields are read, because stores wait for the
            // resolve step. Two objects that name each other therefore work in either order.
            registry.SetObject(id, object);
        }
        reader.SetCurrentNode(fields);
        reader.SetCurrentTypeName(fieldsType);
    }
    // Outside the condition on purpose: the queued references are settled even when the JSON has
    // no usable array, with the slots still null.
    registry.ResolvePendingAssignments();
}
} // namespace

bool TransferScriptObjectFieldsJSON(JSONRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                    const SerializationCacheEntry** cacheSlot)
{
    // Former names of the class's fields are looked up under its name.
    const char* enclosingType = transfer.GetCurrentTypeName();
    // Without a class the enclosing type name stays in force.
    if (klass != nullptr)
        transfer.SetCurrentTypeName(Scripting::GetClassName(klass));
    // The held objects follow the fields; their count bounds the IDs the fields may name.
    const JSONValue* node = transfer.GetCurrentNode();
    const JSONValue* entries =
        node != nullptr && node->IsObject() ? transfer.FindMember(node, kJSONReferencesMember) : nullptr;
    // A missing member, or one that is not an array, counts as no entries.
    const int32_t entryCount = entries != nullptr && entries->IsArray() ? static_cast<int32_t>(entries->Size()) : 0;
    ManagedReferencesRegistry registry;
    // This transfer may run inside another one on the same reader. Each has its own registry and
    // its own ID numbering, so the outer pair is saved here and put back at the end.
    ManagedReferencesRegistry* enclosingRegistry = transfer.GetManagedReferences();
    const int32_t enclosingCount = transfer.GetManagedReferenceEntries();
    transfer.SetManagedReferences(&registry, entryCount);
    const bool ran = RunScriptObjectCommands(kTransferKindJSONRead, &transfer, &registry, instance, klass, cacheSlot);
    // With nothing waiting for an object the "references" array is not read at all, even if the
    // JSON has one.
    if (ran && registry.HasPendingAssignments())
        ReadJSONReferences(transfer, registry, entries);
    // Reached when the run failed too. The reader holds the address of the local registry, so it
    // must be replaced before this function returns.
    transfer.SetManagedReferences(enclosingRegistry, enclosingCount);
    transfer.SetCurrentTypeName(enclosingType);
    return ran;
}

bool TransferScriptObjectFieldsJSON(JSONWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                    const SerializationCacheEntry** cacheSlot)
{
    ManagedReferencesRegistry registry;
    // On failure no "references" array is added.
    if (!RunScriptObjectCommands(kTransferKindJSONWrite, &transfer, &registry, instance, klass, cacheSlot))
        return false;
    // An object that gave out no IDs gets no "references" member, which the reader takes as zero
    // entries.
    if (registry.GetCount() != 0)
        WriteJSONReferences(transfer, registry);
    return true;
}
