#pragma once
// The routine table of one transfer kind: per serializable field type (in a fixed order shared
// by every kind) the routines of a single field, of an array of that type and of a fixed buffer,
// plus the routines of callbacks, arrays, nested types, serialized references and engine-object
// references. The tables are registered by kind index once the script assemblies are loaded.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"

struct TransferTraitsEntry
{
    ScriptingClassPtr klass = nullptr;
    SerializationCommandRoutine transferField = nullptr;
    SerializationCommandRoutine transferArray = nullptr;
    SerializationCommandRoutine transferFixedBuffer = nullptr; // primitive types only
    uint32_t metaFlags = 0;
    uint8_t holdsReferences = 0; // values can hold engine-object references
};

// The serializable field types, in table order.
enum SerializableTypeIndex
{
    kSerializableInt32,
    kSerializableBoolean,
    kSerializableSingle,
    kSerializableString,
    kSerializableVector3,
    kSerializableVector3Int,
    kSerializableVector2,
    kSerializableVector2Int,
    kSerializableQuaternion,
    kSerializableColor,
    kSerializableBounds,
    kSerializableBoundsInt,
    kSerializableByte,
    kSerializableInt16,
    kSerializableInt64,
    kSerializableChar,
    kSerializableVector4,
    kSerializableRect,
    kSerializableRectInt,
    kSerializableMatrix4x4,
    kSerializableColor32,
    kSerializableLayerMask,
    kSerializablePropertyName,
    kSerializableSphericalHarmonicsL2,
    kSerializableAnimationCurve,
    kSerializableGradient,
    kSerializableRectOffset,
    kSerializableSByte,
    kSerializableUInt16,
    kSerializableUInt32,
    kSerializableUInt64,
    kSerializableDouble,
    kSerializableTypeCount
};

struct TransferTypeRoutines
{
    SerializationCommandRoutine transferField = nullptr;
    SerializationCommandRoutine transferArray = nullptr;
    SerializationCommandRoutine transferFixedBuffer = nullptr;
};

struct TransferFunctionScriptingTraits
{
    dynamic_array<TransferTraitsEntry> typeEntries;
    SerializationCommandRoutine invokeCallback = nullptr;
    SerializationCommandRoutine arrayExecutor = nullptr;
    TransferTraitsEntry nestedEntry;
    TransferTraitsEntry referenceEntry;
    TransferTraitsEntry objectEntry;

    TransferFunctionScriptingTraits();
    // Appends the serializable types in table order with their classes and flags and the kind's
    // routines (one triple per SerializableTypeIndex), and sets objectEntry's class.
    void AppendTypeEntries(const TransferTypeRoutines (&routines)[kSerializableTypeCount]);
};

// Stores the table of a kind index (the registry owns it from then on; a table already there is
// destroyed).
void RegisterScriptingTraits(int kindIndex, TransferFunctionScriptingTraits* table);
// The table of the kind's low byte; null, with an error logged, when none was registered.
TransferFunctionScriptingTraits* GetScriptingTraits(uint16_t kind);
// Whether the kind has a table, without reporting.
bool HasScriptingTraits(uint16_t kind);
// Destroys every registered table.
void DestroyScriptingTraits();

// The stored names of the 27 coefficients of spherical harmonics: "sh[ 0]" .. "sh[26]".
inline constexpr int kSphericalHarmonicsCoefficients = 27;
const char* GetSphericalHarmonicsCoefficientName(int index);

// The script class of each serializable type, resolved from the loaded assemblies (null when
// the assemblies do not define it).
ScriptingClassPtr GetSerializableTypeClass(SerializableTypeIndex index);
