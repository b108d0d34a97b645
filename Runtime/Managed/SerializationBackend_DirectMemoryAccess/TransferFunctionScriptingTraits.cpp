#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Indexed by kind index; tables are set during start-up and destroyed at shutdown.
dynamic_array<TransferFunctionScriptingTraits*>& GetTraitsArray()
{
    static dynamic_array<TransferFunctionScriptingTraits*> s_Traits(kMemSerialization);
    return s_Traits;
}

struct SerializableTypeName
{
    const char* image; // null: the class library
    const char* namespaze;
    const char* name;
    uint32_t metaFlags;
};

constexpr const char* kCoreModule = "TevraEngine.CoreModule.dll";

const SerializableTypeName kTypeNames[kSerializableTypeCount] = {
    {nullptr, "System", "Int32", 0},
    {nullptr, "System", "Boolean", kMetaBoolean},
    {nullptr, "System", "Single", 0},
    {nullptr, "System", "String", 0},
    {kCoreModule, "TevraEngine", "Vector3", 0},
    {kCoreModule, "TevraEngine", "Vector3Int", 0},
    {kCoreModule, "TevraEngine", "Vector2", 0},
    {kCoreModule, "TevraEngine", "Vector2Int", 0},
    {kCoreModule, "TevraEngine", "Quaternion", 0},
    {kCoreModule, "TevraEngine", "Color", 0},
    {kCoreModule, "TevraEngine", "Bounds", 0},
    {kCoreModule, "TevraEngine", "BoundsInt", 0},
    {nullptr, "System", "Byte", 0},
    {nullptr, "System", "Int16", 0},
    {nullptr, "System", "Int64", 0},
    {nullptr, "System", "Char", kMetaCharacter},
    {kCoreModule, "TevraEngine", "Vector4", 0},
    {kCoreModule, "TevraEngine", "Rect", 0},
    {kCoreModule, "TevraEngine", "RectInt", 0},
    {kCoreModule, "TevraEngine", "Matrix4x4", 0},
    {kCoreModule, "TevraEngine", "Color32", 0},
    {kCoreModule, "TevraEngine", "LayerMask", 0},
    {kCoreModule, "TevraEngine", "PropertyName", 0},
    {kCoreModule, "TevraEngine.Rendering", "SphericalHarmonicsL2", 0},
    {kCoreModule, "TevraEngine", "AnimationCurve", 0},
    {kCoreModule, "TevraEngine", "Gradient", 0},
    {kCoreModule, "TevraEngine", "RectOffset", 0},
    {nullptr, "System", "SByte", 0},
    {nullptr, "System", "UInt16", 0},
    {nullptr, "System", "UInt32", 0},
    {nullptr, "System", "UInt64", 0},
    {nullptr, "System", "Double", 0},
};
} // namespace

TransferFunctionScriptingTraits::TransferFunctionScriptingTraits() : typeEntries(kMemSerialization) {}

void TransferFunctionScriptingTraits::AppendTypeEntries(const TransferTypeRoutines (&routines)[kSerializableTypeCount])
{
    typeEntries.clear();
    for (int i = 0; i < kSerializableTypeCount; ++i)
    {
        TransferTraitsEntry entry;
        entry.klass = GetSerializableTypeClass(static_cast<SerializableTypeIndex>(i));
        entry.transferField = routines[i].transferField;
        entry.transferArray = routines[i].transferArray;
        entry.transferFixedBuffer = routines[i].transferFixedBuffer;
        entry.metaFlags = kTypeNames[i].metaFlags;
        typeEntries.push_back(entry);
    }
    objectEntry.klass = Scripting::GetOptionalClass(kCoreModule, "TevraEngine", "Object");
    objectEntry.holdsReferences = 1;
}

const char* GetSphericalHarmonicsCoefficientName(int index)
{
    static const char* const kNames[kSphericalHarmonicsCoefficients] = {
        "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
        "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
        "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    return index >= 0 && index < kSphericalHarmonicsCoefficients ? kNames[index] : "";
}

ScriptingClassPtr GetSerializableTypeClass(SerializableTypeIndex index)
{
    if (index < 0 || index >= kSerializableTypeCount)
        return nullptr;
    const SerializableTypeName& name = kTypeNames[index];
    if (name.image == nullptr)
        return Scripting::GetClassFromImage(Scripting::GetCorlibImage(), name.namespaze, name.name);
    return Scripting::GetOptionalClass(name.image, name.namespaze, name.name);
}

void RegisterScriptingTraits(int kindIndex, TransferFunctionScriptingTraits* table)
{
    FAIL_IF(kindIndex < 0 || kindIndex > 0xff, "Transfer kind index %d is out of range", kindIndex);
    dynamic_array<TransferFunctionScriptingTraits*>& traits = GetTraitsArray();
    while (traits.size() <= static_cast<size_t>(kindIndex))
        traits.push_back(nullptr);
    if (traits[kindIndex] != nullptr && traits[kindIndex] != table)
        TEVRA_DELETE(traits[kindIndex], kMemSerialization);
    traits[kindIndex] = table;
}

TransferFunctionScriptingTraits* GetScriptingTraits(uint16_t kind)
{
    const int index = GetTransferKindIndex(kind);
    dynamic_array<TransferFunctionScriptingTraits*>& traits = GetTraitsArray();
    TransferFunctionScriptingTraits* table =
        static_cast<size_t>(index) < traits.size() ? traits[static_cast<size_t>(index)] : nullptr;
    FAIL_IF_V(table == nullptr, nullptr, "No script-field transfer routines are registered for transfer kind 0x%x",
              kind);
    return table;
}

bool HasScriptingTraits(uint16_t kind)
{
    const size_t index = static_cast<size_t>(GetTransferKindIndex(kind));
    dynamic_array<TransferFunctionScriptingTraits*>& traits = GetTraitsArray();
    return index < traits.size() && traits[index] != nullptr;
}

void DestroyScriptingTraits()
{
    dynamic_array<TransferFunctionScriptingTraits*>& traits = GetTraitsArray();
    for (TransferFunctionScriptingTraits* table : traits)
        TEVRA_DELETE(table, kMemSerialization);
    traits.clear();
}
