#include "Modules/TevraAnalytics/RemoteSettingsScriptingTraits.h"
#include <cstring>
#include <vector>
#include "Modules/TevraAnalytics/RemoteSettingsRead.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferenceRecord.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/NestedObjectContext.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptObjectCommandRun.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingArrayAccessor.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingCallbacks.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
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
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
RemoteSettingsRead& RemoteSettingsReader(const SerializationCommandContext& context)
{
    return *static_cast<RemoteSettingsRead*>(context.visitor);
}

osk::Object*& RemoteSettingsFieldSlot(const SerializationCommand& command, const SerializationCommandContext& context)
{
    return *reinterpret_cast<osk::Object**>(GetFieldAddress(command, context));
}

void RemoteSettingsStoreObject(const SerializationCommand& command, const SerializationCommandContext& context,
                               ScriptingObjectPtr value)
{
    osk::StoreReference(&RemoteSettingsFieldSlot(command, context), value.Get());
}

// Script arrays of value types hold their elements with the native layout; a class whose
// elements are of another size takes nothing (kind 13 logs nothing).
bool RemoteSettingsElementSizeFits(const SerializationCommand& command, size_t size)
{
    return Scripting::GetClassArrayElementSize(command.elementClass) == static_cast<int32_t>(size);
}

template <class T>
void RemoteSettingsReadField(const SerializationCommand& command, SerializationCommandContext& context)
{
    RemoteSettingsReader(context).Transfer(*reinterpret_cast<T*>(GetFieldAddress(command, context)), command.name);
}

template <class T>
void RemoteSettingsReadArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    RemoteSettingsRead& reader = RemoteSettingsReader(context);
    dynamic_array<T> values(kMemTempAlloc);
    reader.TransferArray(values, command.name);
    if (!reader.DidReadLastProperty() || !RemoteSettingsElementSizeFits(command, sizeof(T)))
        return;
    StoreValuesInHolderArray(context.holder, command.elementClass, static_cast<int32_t>(sizeof(T)), values.data(),
                             static_cast<int32_t>(values.size()));
}

// A fixed-size buffer takes as many elements as it holds, whether or not the member was found.
template <class T>
void RemoteSettingsReadFixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
{
    dynamic_array<T> values(kMemTempAlloc);
    RemoteSettingsReader(context).TransferArray(values, command.name);
    StoreValuesInFixedBuffer(command, context, values.data(), values.size(), sizeof(T));
}

void RemoteSettingsReadString(const SerializationCommand& command, SerializationCommandContext& context)
{
    RemoteSettingsRead& reader = RemoteSettingsReader(context);
    core::string text;
    reader.Transfer(text, command.name);
    if (reader.DidReadLastProperty())
        RemoteSettingsStoreObject(command, context, Scripting::NewStringUtf8(text.c_str()));
}

void RemoteSettingsReadStringArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    RemoteSettingsRead& reader = RemoteSettingsReader(context);
    std::vector<core::string> texts;
    reader.TransferArray(texts, command.name);
    if (!reader.DidReadLastProperty())
        return;
    StoreStringsInHolderArray(context.holder, command.elementClass, texts);
}

// A native-valued class (curve, gradient, offset): a found member replaces the whole value, the
// members it leaves out taking the type's defaults.
template <class T>
void RemoteSettingsReadNativeValue(const SerializationCommand& command, SerializationCommandContext& context)
{
    RemoteSettingsRead& reader = RemoteSettingsReader(context);
    T value;
    reader.Transfer(value, command.name);
    if (!reader.DidReadLastProperty())
        return;
    ScriptingObjectPtr object = RemoteSettingsFieldSlot(command, context);
    if (!object)
        object = NewConstructedScriptObject(command.elementClass);
    if (!object)
        return;
    CopyNativeValueIntoObject(object, value, command.name);
    RemoteSettingsStoreObject(command, context, object);
}

template <class T>
void RemoteSettingsReadNativeValueArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    RemoteSettingsRead& reader = RemoteSettingsReader(context);
    std::vector<T> values;
    reader.TransferArray(values, command.name);
    if (!reader.DidReadLastProperty())
        return;
    CopyNativeValuesIntoHolderArray(context.holder, command.elementClass, values, command.name);
}

// An engine-object reference: {"m_FileID": instance ID, "m_PathID": ...}.
struct RemoteSettingsObjectReference
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<$>"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferObjectReference(instanceID);
    }
};

// The script object for the ID, when it is of the field's class; null otherwise (0, an unknown
// ID, or an object of another class).
ScriptingObjectPtr RemoteSettingsReferencedObject(int32_t instanceID, const SerializationCommand& command,
                                                  const RemoteSettingsRead& reader)
{
    return instanceID == 0 ? SCRIPTING_NULL : ResolveObjectReference(instanceID, command.elementClass, reader.GetFlags());
}

void RemoteSettingsReadObjectReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    RemoteSettingsRead& reader = RemoteSettingsReader(context);
    RemoteSettingsObjectReference reference;
    reader.Transfer(reference, command.name);
    if (reader.DidReadLastProperty())
        RemoteSettingsStoreObject(command, context, RemoteSettingsReferencedObject(reference.instanceID, command, reader));
}

void RemoteSettingsReadObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    RemoteSettingsRead& reader = RemoteSettingsReader(context);
    std::vector<RemoteSettingsObjectReference> references;
    reader.TransferArray(references, command.name);
    if (!reader.DidReadLastProperty())
        return;
    EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), static_cast<int32_t>(references.size()));
    for (int32_t i = 0; i < context.holder.length; ++i)
        Scripting::SetArrayObjectElement(
            context.holder.array, i,
            RemoteSettingsReferencedObject(references[static_cast<size_t>(i)].instanceID, command, reader));
}

uint64_t RemoteSettingsReferenceRoom(const RemoteSettingsRead& reader)
{
    return ManagedReferencesRegistry::RoomForEntries(reader.GetManagedReferenceEntries());
}

// Without a registry (a reader no script-object transfer set up) the field keeps what it holds.
void RemoteSettingsReadReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    RemoteSettingsRead& reader = RemoteSettingsReader(context);
    ManagedReferencesRegistry* registry = reader.GetManagedReferences();
    if (registry == nullptr)
        return;
    ManagedReferenceRecord reference;
    reader.Transfer(reference, command.name);
    if (reader.DidReadLastProperty() && reference.hasId)
        registry->AddFieldFixup(reference.id, command.fieldClass, RemoteSettingsReferenceRoom(reader), context,
                                command.offset);
}

// A member that is no array empties the script array.
void RemoteSettingsReadReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    RemoteSettingsRead& reader = RemoteSettingsReader(context);
    ManagedReferencesRegistry* registry = reader.GetManagedReferences();
    if (registry == nullptr)
        return;
    std::vector<ManagedReferenceRecordItem> items;
    reader.TransferArray(items, command.name);
    if (!reader.DidReadLastProperty())
        return;
    EnsureHolderArray(context.holder, command.elementClass, sizeof(void*), static_cast<int32_t>(items.size()));
    for (int32_t i = 0; i < context.holder.length; ++i)
    {
        const ManagedReferenceRecord& reference = items[static_cast<size_t>(i)].reference;
        if (reference.hasId)
            registry->AddArrayElementFixup(reference.id, RemoteSettingsReferenceRoom(reader), context.holder.array, i);
    }
}

const char* RemoteSettingsNestedTypeName(const SerializationCommand& command)
{
    return command.typeName != nullptr && command.typeName[0] != 0 ? command.typeName : "Generic Managed";
}

void RemoteSettingsReadNested(const SerializationCommand& command, SerializationCommandContext& context)
{
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    SerializationCommandContext child = MakeChildContext(context);
    // The nested object is made before the lookup: a null field receives a new object even when
    // the map leaves it out.
    if (!ResolveNestedObject(command, context, child))
        return;
    RemoteSettingsRead& reader = RemoteSettingsReader(context);
    RemoteSettingsRead::EnteredMember entered;
    if (!reader.EnterMember(command.name, RemoteSettingsNestedTypeName(command), entered))
        return;
    RunSerializationCommands(children, child);
    reader.LeaveMember(entered);
}

void RemoteSettingsReadNestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    RemoteSettingsRead& reader = RemoteSettingsReader(context);
    RemoteSettingsRead::EnteredMember entered;
    if (!reader.EnterMember(command.name, "Array", entered))
        return;
    const ConfigEntry* array = reader.GetCurrentValue();
    const int32_t elementSize = NestedArrayElementSize(command.elementClass);
    const bool isArray = array->kind == ConfigEntry::kArray || array->kind == ConfigEntry::kMixedArray;
    EnsureHolderArray(context.holder, command.elementClass, elementSize,
                      isArray ? static_cast<int32_t>(array->array.size()) : 0);
    for (int32_t i = 0; isArray && i < context.holder.length; ++i)
    {
        SerializationCommandContext element = MakeArrayElementContext(context, command.elementClass, i);
        reader.SetCurrentElement(&array->array[static_cast<size_t>(i)], RemoteSettingsNestedTypeName(command));
        SerializationCommandIterator run = children;
        RunSerializationCommands(run, element);
    }
    reader.LeaveMember(entered);
}

void RemoteSettingsReadExecuteArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    ReadArrayThroughElementRoutine(command, context);
}

// After-deserialize callbacks only, unless the options turn them off.
void RemoteSettingsReadInvokeCallback(const SerializationCommand& command, SerializationCommandContext& context)
{
    InvokeReadSideCallback(command, context, RemoteSettingsReader(context).GetFlags());
}

template <class T>
constexpr TransferTypeRoutines RemoteSettingsValue(bool fixedBuffer)
{
    return TransferTypeRoutines{&RemoteSettingsReadField<T>, &RemoteSettingsReadArray<T>,
                                fixedBuffer ? &RemoteSettingsReadFixedBuffer<T> : nullptr};
}

template <class T>
constexpr TransferTypeRoutines RemoteSettingsNative()
{
    return TransferTypeRoutines{&RemoteSettingsReadNativeValue<T>, &RemoteSettingsReadNativeValueArray<T>, nullptr};
}

// In the order of SerializableTypeIndex, as the JSON reading table: booleans share the byte
// routines, characters the UInt16 ones.
constexpr TransferTypeRoutines kRemoteSettingsRoutines[kSerializableTypeCount] = {
    RemoteSettingsValue<int32_t>(true),              // Int32
    RemoteSettingsValue<uint8_t>(true),              // Boolean
    RemoteSettingsValue<float>(true),                // Single
    TransferTypeRoutines{&RemoteSettingsReadString, &RemoteSettingsReadStringArray, nullptr}, // String
    RemoteSettingsValue<Vector3f>(false),            // Vector3
    RemoteSettingsValue<Vector3Int>(false),          // Vector3Int
    RemoteSettingsValue<Vector2f>(false),            // Vector2
    RemoteSettingsValue<Vector2Int>(false),          // Vector2Int
    RemoteSettingsValue<Quaternionf>(false),         // Quaternion
    RemoteSettingsValue<ColorRGBAf>(false),          // Color
    RemoteSettingsValue<AABB>(false),                // Bounds
    RemoteSettingsValue<BoundsInt>(false),           // BoundsInt
    RemoteSettingsValue<uint8_t>(true),              // Byte
    RemoteSettingsValue<int16_t>(true),              // Int16
    RemoteSettingsValue<int64_t>(true),              // Int64
    RemoteSettingsValue<uint16_t>(true),             // Char
    RemoteSettingsValue<Vector4f>(false),            // Vector4
    RemoteSettingsValue<Rectf>(false),               // Rect
    RemoteSettingsValue<RectInt>(false),             // RectInt
    RemoteSettingsValue<Matrix4x4f>(false),          // Matrix4x4
    RemoteSettingsValue<ColorRGBA32>(false),         // Color32
    RemoteSettingsValue<LayerMask>(false),           // LayerMask
    RemoteSettingsValue<PropertyName>(false),        // PropertyName
    RemoteSettingsValue<SphericalHarmonicsL2>(false), // SphericalHarmonicsL2
    RemoteSettingsNative<AnimationCurve>(),          // AnimationCurve
    RemoteSettingsNative<Gradient>(),                // Gradient
    RemoteSettingsNative<RectOffsetValue>(),         // RectOffset
    RemoteSettingsValue<int8_t>(true),               // SByte
    RemoteSettingsValue<uint16_t>(true),             // UInt16
    RemoteSettingsValue<uint32_t>(true),             // UInt32
    RemoteSettingsValue<uint64_t>(true),             // UInt64
    RemoteSettingsValue<double>(true),               // Double
};

bool s_RemoteSettingsKindRegistered = false;

void CreateRemoteSettingsScriptingCache()
{
    RegisterScriptingTraits(GetTransferKindIndex(kTransferKindRemoteSettingsRead),
                            CreateRemoteSettingsReadScriptingTraits());
}

void BuildRemoteSettingsCommandLists(ScriptingClassPtr klass, SerializationCacheEntry& entry, bool& depthWarning)
{
    if (s_RemoteSettingsKindRegistered && HasScriptingTraits(kTransferKindRemoteSettingsRead))
        AddCommandList(kTransferKindRemoteSettingsRead, klass, entry, depthWarning);
}
} // namespace

TransferFunctionScriptingTraits* CreateRemoteSettingsReadScriptingTraits()
{
    TransferFunctionScriptingTraits* traits = TEVRA_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    traits->AppendTypeEntries(kRemoteSettingsRoutines);
    traits->invokeCallback = &RemoteSettingsReadInvokeCallback;
    traits->arrayExecutor = &RemoteSettingsReadExecuteArray;
    traits->nestedEntry.transferField = &RemoteSettingsReadNested;
    traits->nestedEntry.transferArray = &RemoteSettingsReadNestedArray;
    traits->referenceEntry.transferField = &RemoteSettingsReadReference;
    traits->referenceEntry.transferArray = &RemoteSettingsReadReferenceArray;
    traits->objectEntry.transferField = &RemoteSettingsReadObjectReference;
    traits->objectEntry.transferArray = &RemoteSettingsReadObjectReferenceArray;
    return traits;
}

void RegisterRemoteSettingsTransferKind()
{
    if (s_RemoteSettingsKindRegistered)
        return;
    s_RemoteSettingsKindRegistered = true;
    GlobalCallbacks::Get().scriptingAssembliesLoaded.Register(&CreateRemoteSettingsScriptingCache);
    RegisterSerializationCacheHook(&BuildRemoteSettingsCommandLists);
}

void UnregisterRemoteSettingsTransferKind()
{
    if (!s_RemoteSettingsKindRegistered)
        return;
    s_RemoteSettingsKindRegistered = false;
    GlobalCallbacks::Get().scriptingAssembliesLoaded.Unregister(&CreateRemoteSettingsScriptingCache);
    UnregisterSerializationCacheHook(&BuildRemoteSettingsCommandLists);
}
