// The type-tree-checked reading routines of script fields: each field is looked for by name in
// the stored tree; a field that is not stored keeps its value, a value stored under another basic
// type goes through a registered conversion, compound values are read member by member whatever
// type name they were stored under, and fields renamed since are found under their former names.
#include <cstdio>
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/NestedObjectContext.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingArrayAccessor.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingCallbacks.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingTraitsBuilders.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// Reads one value of an entry's type at dst from the stored field of that name.
typedef void (*ValueReader)(SafeBinaryRead& reader, void* dst, const char* name);

// The routines below share the signature of the command table, so the reader arrives untyped in
// context.visitor. The cast is unchecked: these routines may run only with a context whose visitor
// points to a SafeBinaryRead.
SafeBinaryRead& Reader(const SerializationCommandContext& context)
{
    return *static_cast<SafeBinaryRead*>(context.visitor);
}

// Opens a stored field by name and accepts it whatever its stored type, so typeName does not
// decide the outcome. True means a node is open and the caller owes one EndTransfer; false means
// nothing was opened, and calling EndTransfer then would close the caller's own node.
bool OpenAny(SafeBinaryRead& reader, const char* name, const char* typeName)
{
    return reader.BeginTransfer(name, typeName, nullptr, true) != SafeBinaryRead::kFieldMissing;
}

// For basic types the reader itself matches the stored type and converts it where needed, so dst
// must point to a real T: the width written is that of T, not that of the stored value.
template <class T>
void ReadPlain(SafeBinaryRead& reader, void* dst, const char* name)
{
    reader.Transfer(*static_cast<T*>(dst), name);
}

// Members of one 4-byte type laid out one after another.
template <class T>
void ReadMembers(SafeBinaryRead& reader, void* dst, const char* name, const char* typeName,
                 std::initializer_list<const char*> members, int16_t version = 1)
{
    if (!OpenAny(reader, name, typeName))
        return;
    // Set while the node is open and before its members are read. Callers that leave version at 1
    // skip the call.
    if (version != 1)
        reader.SetVersion(version);
    T* values = static_cast<T*>(dst);
    // The pointer moves on for a member that is not stored too, so positions stay tied to the
    // list. With {"x", "y", "z"} and no stored "y", float 1 keeps its value and "z" still goes to
    // float 2.
    for (const char* member : members)
        reader.Transfer(*values++, member);
    reader.EndTransfer();
}

void ReadVector3(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<float>(r, d, n, "Vector3f", {"x", "y", "z"});
}
void ReadVector3Int(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<int32_t>(r, d, n, "int3_storage", {"x", "y", "z"});
}
void ReadVector2(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<float>(r, d, n, "Vector2f", {"x", "y"});
}
void ReadVector2Int(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<int32_t>(r, d, n, "int2_storage", {"x", "y"});
}
void ReadQuaternion(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<float>(r, d, n, "Quaternionf", {"x", "y", "z", "w"});
}
void ReadColor(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<float>(r, d, n, "ColorRGBA", {"r", "g", "b", "a"});
}
// Two vectors back to back: the centre fills floats 0 to 2 and the extent starts at float 3, byte
// 12, which gives the 24 bytes that the routine table states for this type.
void ReadBounds(SafeBinaryRead& r, void* d, const char* n)
{
    if (!OpenAny(r, n, "AABB"))
        return;
    ReadVector3(r, d, "m_Center");
    ReadVector3(r, static_cast<float*>(d) + 3, "m_Extent");
    r.EndTransfer();
}
// Same layout as ReadBounds but with 32-bit integers: position at byte 0, size at byte 12.
void ReadBoundsInt(SafeBinaryRead& r, void* d, const char* n)
{
    if (!OpenAny(r, n, "BoundsInt"))
        return;
    ReadVector3Int(r, d, "m_Position");
    ReadVector3Int(r, static_cast<int32_t*>(d) + 3, "m_Size");
    r.EndTransfer();
}
void ReadVector4(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<float>(r, d, n, "Vector4f", {"x", "y", "z", "w"});
}
void ReadRect(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<float>(r, d, n, "Rectf", {"x", "y", "width", "height"}, 2);
}
void ReadRectInt(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<int32_t>(r, d, n, "RectInt", {"x", "y", "width", "height"});
}
// The list order is the memory order: "e00" to "e03" fill the first 16 bytes and "e10" is float 4,
// at byte 16. Reordering the names would move values within the matrix without any error.
void ReadMatrix(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<float>(r, d, n, "Matrix4x4f",
                       {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23", "e30",
                        "e31", "e32", "e33"});
}
// The colour is one packed 32-bit value here, while ReadColor reads four floats under the same
// type name. Since OpenAny accepts either node, the member names tell them apart: a node that
// holds "r", "g", "b" and "a" has no "rgba", and the destination is left as it was.
void ReadColor32(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<uint32_t>(r, d, n, "ColorRGBA", {"rgba"}, 2);
}
void ReadLayerMask(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<uint32_t>(r, d, n, "BitField", {"m_Bits"}, 2);
}
void ReadPropertyName(SafeBinaryRead& r, void* d, const char* n)
{
    ReadMembers<int32_t>(r, d, n, "string", {"id"});
}
// Coefficients are looked up by generated names, one float per index. The table gives this type
// 108 bytes, room for 27 floats, so kSphericalHarmonicsCoefficients and that size have to change
// together.
void ReadSphericalHarmonics(SafeBinaryRead& r, void* d, const char* n)
{
    if (!OpenAny(r, n, "SphericalHarmonicsL2"))
        return;
    float* values = static_cast<float*>(d);
    for (int i = 0; i < kSphericalHarmonicsCoefficients; ++i)
        r.Transfer(values[i], GetSphericalHarmonicsCoefficientName(i));
    r.EndTransfer();
}

// Turns a ValueReader into a command routine. The reader is a template argument, so every instance
// has the plain signature that the routine table needs and carries no state.
template <ValueReader kRead>
void ReadField(const SerializationCommand& command, SerializationCommandContext& context)
{
    kRead(Reader(context), GetFieldAddress(command, context), command.name);
}

// Opens «field» "vector" and its array; count is the stored element count. False when the field
// is not stored as an array (nothing is left open then).
bool OpenVector(SafeBinaryRead& reader, const char* name, const char* typeName, int32_t& count)
{
    if (!OpenAny(reader, name, typeName))
        return false;
    count = 0;
    // Two nodes are opened, the field and the array inside it. If the second cannot be opened, the
    // first is closed here, because callers return at once on false and do not call CloseVector.
    if (!reader.BeginArrayTransfer("Array", "Array", count))
    {
        reader.EndTransfer();
        return false;
    }
    return true;
}

// Undoes a successful OpenVector, innermost node first. It must run once on each path after
// OpenVector returned true, or later fields would be looked up inside the wrong node.
void CloseVector(SafeBinaryRead& reader)
{
    reader.EndArrayTransfer();
    reader.EndTransfer();
}

// The stored elements into a temporary of kSize bytes each (zeros where an element is not
// stored); false when the field is not stored.
template <ValueReader kRead, size_t kSize>
bool ReadVectorBytes(SafeBinaryRead& reader, const char* name, dynamic_array<uint8_t>& bytes)
{
    int32_t count = 0;
    if (!OpenVector(reader, name, "vector", count))
        return false;
    // Zeroed up front because kRead leaves its destination alone for anything not stored. With
    // kSize 12, element 2 starts at byte 24, and a missing "z" there stays zero instead of holding
    // leftover memory.
    bytes.resize_initialized(static_cast<size_t>(count) * kSize, 0, true);
    for (int32_t i = 0; i < count; ++i)
        kRead(reader, bytes.data() + static_cast<size_t>(i) * kSize, "data");
    CloseVector(reader);
    return true;
}

// Goes through a native byte buffer: the elements are read and the vector closed before the script
// array is touched. A field that is not stored returns early and leaves context.holder unchanged,
// whereas a stored empty array still reaches EnsureHolderArray with a count of 0.
template <ValueReader kRead, size_t kSize>
void ReadArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!ReadVectorBytes<kRead, kSize>(Reader(context), command.name, bytes))
        return;
    // The block copy below is right only if the script array has the same element stride as the
    // packed buffer, so the class's own element size is compared with kSize first.
    const int32_t elementSize = Scripting::GetClassArrayElementSize(command.elementClass);
    FAIL_IF(elementSize != static_cast<int32_t>(kSize),
            "Script field '%s' holds elements of %d bytes where %zu are stored", command.name, elementSize, kSize);
    const int32_t count = static_cast<int32_t>(bytes.size() / kSize);
    EnsureHolderArray(context.holder, command.elementClass, static_cast<int32_t>(kSize), count);
    // An empty array has no element 0 whose address could be taken, hence the length test before
    // the copy.
    if (context.holder.length > 0)
        memcpy(Scripting::GetArrayElementPtr(context.holder.array, 0, kSize), bytes.data(), bytes.size());
}

// A fixed buffer lies inside the owning object, so the bytes go straight to the field's address;
// there is no array to create or resize, and context.holder is not used.
template <ValueReader kRead, size_t kSize>
void ReadFixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!ReadVectorBytes<kRead, kSize>(Reader(context), command.name, bytes))
        return;
    const int32_t bufferSize = Scripting::GetClassArrayElementSize(command.fieldClass);
    // The capacity is rounded down to whole elements and the copy is cut to it, so a longer stored
    // array cannot write past the field. A 10-byte buffer of 4-byte elements has a capacity of 8:
    // three stored elements (12 bytes) are cut to two, and one stored element (4 bytes) leaves the
    // rest of the buffer unchanged.
    const size_t capacity = bufferSize > 0 ? static_cast<size_t>(bufferSize) / kSize * kSize : 0;
    const size_t kept = bytes.size() < capacity ? bytes.size() : capacity;
    if (kept != 0)
        memcpy(GetFieldAddress(command, context), bytes.data(), kept);
}

// Object fields in this code are written through here, so that the script runtime's StoreReference
// does the write instead of a bare pointer assignment.
void StoreObject(uint8_t* address, ScriptingObjectPtr value)
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(address), value.Get());
}

void ReadString(const SerializationCommand& command, SerializationCommandContext& context)
{
    core::string text;
    // A stored empty string makes a new empty string object; a string that is not stored leaves
    // the field's present reference, null included.
    if (Reader(context).TransferIfStored(text, command.name, false))
        StoreObject(GetFieldAddress(command, context), Scripting::NewStringUtf8(text.c_str()));
}

void ReadStringArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    SafeBinaryRead& reader = Reader(context);
    int32_t count = 0;
    if (!OpenVector(reader, command.name, "vector", count))
        return;
    std::vector<core::string> texts(static_cast<size_t>(count));
    // An element that cannot be found leaves its text empty and so becomes an empty string in the
    // script array, not null.
    for (core::string& text : texts)
        reader.Transfer(text, "data");
    CloseVector(reader);
    EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), count);
    for (int32_t i = 0; i < context.holder.length; ++i)
        Scripting::SetArrayObjectElement(context.holder.array, i,
                                         Scripting::NewStringUtf8(texts[static_cast<size_t>(i)].c_str()));
}

// Native values: read into a default temporary, then copied into the script object.
template <class T>
bool ReadNative(SafeBinaryRead& reader, T& value, const char* name)
{
    // RectOffsetValue is read here member by member, so single missing members keep the defaults
    // of the caller's temporary. The other native types bring their own transfer code, which
    // TransferIfStored runs.
    if constexpr (std::is_same_v<T, RectOffsetValue>)
    {
        if (!OpenAny(reader, name, "RectOffset"))
            return false;
        reader.Transfer(value.left, "m_Left");
        reader.Transfer(value.right, "m_Right");
        reader.Transfer(value.top, "m_Top");
        reader.Transfer(value.bottom, "m_Bottom");
        reader.EndTransfer();
        return true;
    }
    else
        return reader.TransferIfStored(value, name, true);
}

template <class T>
void ReadNativeField(const SerializationCommand& command, SerializationCommandContext& context)
{
    T value;
    if (!ReadNative(Reader(context), value, command.name))
        return;
    // An object already in the field is reused, so other references to it see the new value. A new
    // one is constructed only for a null field, and if that yields nothing the field stays null.
    ScriptingObjectPtr object = *reinterpret_cast<osk::Object**>(GetFieldAddress(command, context));
    if (!object)
        object = NewConstructedScriptObject(command.elementClass);
    if (!object)
        return;
    CopyNativeValueIntoObject(object, value, command.name);
    StoreObject(GetFieldAddress(command, context), object);
}

template <class T>
void ReadNativeArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    SafeBinaryRead& reader = Reader(context);
    int32_t count = 0;
    if (!OpenVector(reader, command.name, "vector", count))
        return;
    std::vector<T> values(static_cast<size_t>(count));
    // The result is ignored on purpose of position: an element that is not stored keeps its
    // default-constructed value, and that default is then copied into the script element at the
    // same index.
    for (T& value : values)
        ReadNative(reader, value, "data");
    CloseVector(reader);
    EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), count);
    for (int32_t i = 0; i < context.holder.length; ++i)
    {
        // Existing elements are filled in place and empty slots get a constructed object first. A
        // slot whose object cannot be constructed stays null and the loop goes on with the next
        // one.
        ScriptingObjectPtr element = *Scripting::GetObjectArrayElementPtr(context.holder.array, i);
        if (!element)
        {
            element = NewConstructedScriptObject(command.elementClass);
            Scripting::SetArrayObjectElement(context.holder.array, i, element);
        }
        if (element)
            CopyNativeValueIntoObject(element, values[static_cast<size_t>(i)], command.name);
    }
}

// Leaves instanceID untouched when the field is not stored, so callers set it before the call.
bool ReadReferenceID(SafeBinaryRead& reader, const char* name, int32_t& instanceID)
{
    if (!OpenAny(reader, name, "PPtr<$>"))
        return false;
    reader.TransferObjectReference(instanceID);
    reader.EndTransfer();
    return true;
}

// The test on the read keeps a field that is not stored apart from a stored null reference: the
// first keeps its object, while the second is resolved and written like any other ID.
void ReadObjectReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    int32_t instanceID = 0;
    if (ReadReferenceID(Reader(context), command.name, instanceID))
        StoreObject(GetFieldAddress(command, context),
                    ResolveObjectReference(instanceID, command.elementClass, Reader(context).GetFlags()));
}

void ReadObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    SafeBinaryRead& reader = Reader(context);
    int32_t count = 0;
    if (!OpenVector(reader, command.name, "vector", count))
        return;
    dynamic_array<int32_t> ids(static_cast<size_t>(count), kMemTempAlloc);
    for (int32_t& id : ids)
    {
        // Needed because ReadReferenceID does not write on failure; a missing element is then
        // resolved as ID 0 instead of whatever the temporary memory held.
        id = 0;
        ReadReferenceID(reader, "data", id);
    }
    CloseVector(reader);
    EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), count);
    for (int32_t i = 0; i < context.holder.length; ++i)
        Scripting::SetArrayObjectElement(
            context.holder.array, i,
            ResolveObjectReference(ids[static_cast<size_t>(i)], command.elementClass, reader.GetFlags()));
}

// The identifier under a "managedReference" node; false when it is not stored.
bool ReadManagedReferenceID(SafeBinaryRead& reader, const char* name, int32_t& id)
{
    if (!OpenAny(reader, name, "managedReference"))
        return false;
    SafeBinaryRead::ConversionFunction conversion = nullptr;
    // Unlike OpenAny, this asks for a conversion, since the ID may be stored under another basic
    // type. A positive result means the value can be read directly; kFieldConverted means the
    // returned function has to read it, and without such a function the ID counts as not read.
    const int result = reader.BeginTransfer("id", "int", &conversion);
    bool read = false;
    if (result > 0)
    {
        reader.TransferBasicData(id);
        read = true;
    }
    else if (result == SafeBinaryRead::kFieldConverted && conversion != nullptr)
        read = conversion(&id, reader);
    // The "id" node is open for every result but kFieldMissing, even when no conversion was found,
    // so it is closed on that condition and not on whether a value was read. The
    // "managedReference" node is closed in all cases.
    if (result != SafeBinaryRead::kFieldMissing)
        reader.EndTransfer();
    reader.EndTransfer();
    return read;
}

// The field is not assigned here, because the referenced objects are stored after the owner's
// fields. The registry is told the ID, the owner's context and the field offset, so that it can
// store the object later. Without a registry the ID is read and dropped.
void ReadManagedReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    int32_t id = 0;
    SafeBinaryRead& reader = Reader(context);
    // An ID the rest of the stream cannot hold an entry for marks the stream corrupt.
    if (ReadManagedReferenceID(reader, command.name, id) && context.registry != nullptr &&
        !context.registry->AddFieldFixup(id, command.fieldClass, reader.GetBytesLeft(), context, command.offset))
        reader.MarkFailed();
}

void ReadManagedReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    SafeBinaryRead& reader = Reader(context);
    int32_t count = 0;
    if (!OpenVector(reader, command.name, command.typeName, count))
        return;
    // The array has to exist before the loop, as the fixups point into it by array and index.
    EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Nothing was opened for a missing item, so the loop may go on without EndTransfer; the
        // slot then gets no fixup.
        if (!OpenAny(reader, "data", "ManagedRefArrayItem"))
            continue;
        int32_t id = 0;
        // The ID is read before the other conditions are tested. A refused fixup marks the reader
        // as failed but does not leave the loop, so the open nodes are still closed in order.
        if (ReadManagedReferenceID(reader, "reference", id) && context.registry != nullptr &&
            i < context.holder.length &&
            !context.registry->AddArrayElementFixup(id, reader.GetBytesLeft(), context.holder.array, i))
            reader.MarkFailed();
        reader.EndTransfer();
    }
    CloseVector(reader);
}

void ReadNested(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The child commands follow this one in the parent's command list, so they are taken before
    // any early return. Otherwise, for an object that is not stored, the parent would go on to run
    // them as its own fields.
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    SerializationCommandContext child = MakeChildContext(context);
    // Done before the stored node is opened, so a failure here can return without closing
    // anything.
    if (!ResolveNestedObject(command, context, child))
        return;
    SafeBinaryRead& reader = Reader(context);
    if (!OpenAny(reader, command.name, command.className))
        return;
    RunSerializationCommands(children, child);
    reader.EndTransfer();
}

// One set of child commands serves all elements. As in ReadNested, it is taken first so that the
// parent's iterator is right even when the array is not stored.
void ReadNestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    SafeBinaryRead& reader = Reader(context);
    int32_t count = 0;
    if (!OpenVector(reader, command.name, command.typeName, count))
        return;
    const int32_t elementSize = NestedArrayElementSize(command.elementClass);
    EnsureHolderArray(context.holder, command.elementClass, elementSize, count);
    const char* elementType =
        command.elementClass != nullptr ? Scripting::GetClassName(command.elementClass) : "Generic Managed";
    for (int32_t i = 0; i < context.holder.length; ++i)
    {
        // A missing element is passed over and keeps what its slot held after EnsureHolderArray.
        if (!OpenAny(reader, "data", elementType))
            continue;
        SerializationCommandContext element = MakeArrayElementContext(context, command.elementClass, i);
        // Running the commands uses up an iterator, so every element gets a copy that starts at
        // the first child command. Passing children itself would leave nothing to run for the
        // second element.
        SerializationCommandIterator run = children;
        RunSerializationCommands(run, element);
        reader.EndTransfer();
    }
    CloseVector(reader);
}

// Entry point for array commands. The array routines above work on context.holder and do not write
// the field's address themselves, so they depend on the shared helper called here to run them with
// a holder in place.
void ExecuteArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    ReadArrayThroughElementRoutine(command, context);
}

void InvokeCallback(const SerializationCommand& command, SerializationCommandContext& context)
{
    InvokeReadSideCallback(command, context, Reader(context).GetFlags());
}

// Builds the field, array and fixed-buffer routines from one reader. kSize is the step between
// elements in ReadVectorBytes, so it must cover all that kRead writes: with 8 instead of 12 for a
// three-float vector, each element's "z" would be overwritten by the next one's "x".
template <ValueReader kRead, size_t kSize, bool kFixedBuffer = false>
constexpr TransferTypeRoutines Value()
{
    return TransferTypeRoutines{&ReadField<kRead>, &ReadArray<kRead, kSize>,
                                kFixedBuffer ? &ReadFixedBuffer<kRead, kSize> : nullptr};
}

// The basic types are the only ones here with a fixed-buffer routine; for the others that slot is
// null.
template <class T>
constexpr TransferTypeRoutines Primitive()
{
    return Value<&ReadPlain<T>, sizeof(T), true>();
}

// Native values live in script objects of their own, so their arrays hold references and are
// filled object by object instead of by a block copy.
template <class T>
constexpr TransferTypeRoutines Native()
{
    return TransferTypeRoutines{&ReadNativeField<T>, &ReadNativeArray<T>, nullptr};
}
} // namespace

TransferFunctionScriptingTraits* CreateSafeBinaryReadScriptingTraits()
{
    // Entries are matched by position, so their order must follow the serializable type numbering
    // that AppendTypeEntries uses. The slot and not the C++ type selects the routine, which is why
    // uint8_t and uint16_t can appear twice. A new type has to be inserted at its own index; a
    // missing last entry would compile and leave null routines.
    static const TransferTypeRoutines kRoutines[kSerializableTypeCount] = {
        Primitive<int32_t>(),
        Primitive<uint8_t>(),
        Primitive<float>(),
        {&ReadString, &ReadStringArray, nullptr},
        Value<&ReadVector3, 12>(),
        Value<&ReadVector3Int, 12>(),
        Value<&ReadVector2, 8>(),
        Value<&ReadVector2Int, 8>(),
        Value<&ReadQuaternion, 16>(),
        Value<&ReadColor, 16>(),
        Value<&ReadBounds, 24>(),
        Value<&ReadBoundsInt, 24>(),
        Primitive<uint8_t>(),
        Primitive<int16_t>(),
        Primitive<int64_t>(),
        Primitive<uint16_t>(),
        Value<&ReadVector4, 16>(),
        Value<&ReadRect, 16>(),
        Value<&ReadRectInt, 16>(),
        Value<&ReadMatrix, 64>(),
        Value<&ReadColor32, 4>(),
        Value<&ReadLayerMask, 4>(),
        Value<&ReadPropertyName, 4>(),
        Value<&ReadSphericalHarmonics, 108>(),
        Native<AnimationCurve>(),
        Native<Gradient>(),
        Native<RectOffsetValue>(),
        Primitive<int8_t>(),
        Primitive<uint16_t>(),
        Primitive<uint32_t>(),
        Primitive<uint64_t>(),
        Primitive<double>(),
    };
    // Each call allocates a new object and keeps no pointer to it, so its lifetime is up to the
    // caller. The routine table is static and shared by all of them.
    TransferFunctionScriptingTraits* traits = TEVRA_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    traits->AppendTypeEntries(kRoutines);
    traits->invokeCallback = &InvokeCallback;
    traits->arrayExecutor = &ExecuteArray;
    // Nested objects, managed references and object references are not in the table: their
    // routines also need the command's class or child commands, and they are set one by one.
    traits->nestedEntry.transferField = &ReadNested;
    traits->nestedEntry.transferArray = &ReadNestedArray;
    traits->referenceEntry.transferField = &ReadManagedReference;
    traits->referenceEntry.transferArray = &ReadManagedReferenceArray;
    traits->objectEntry.transferField = &ReadObjectReference;
    traits->objectEntry.transferArray = &ReadObjectReferenceArray;
    return traits;
}
