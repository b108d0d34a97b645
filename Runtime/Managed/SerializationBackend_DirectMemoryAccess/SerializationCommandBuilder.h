#pragma once
// Turns the serialized fields of a script class into a command list for one transfer kind:
// which fields are serialized, and the commands of each (single values, arrays and lists, fixed
// buffers, nested structs and classes inlined after their owner, serialized references,
// engine-object references, serialization callbacks).
#include <cstdint>
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"

struct TransferFunctionScriptingTraits;

// The classes the decisions depend on, resolved once per build.
struct SerializationCoreClasses
{
    ScriptingClassPtr engineObject = nullptr;
    ScriptingClassPtr scriptBehaviour = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingClassPtr serializeField = nullptr;
    ScriptingClassPtr serializeReference = nullptr;
    ScriptingClassPtr serializePrivateVariables = nullptr;
    ScriptingClassPtr callbackReceiver = nullptr; // ISerializationCallbackReceiver
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr fixedBufferAttribute = nullptr;

    void Resolve();
};

// What the builder knows of one field while it decides.
struct FieldDescription
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    ScriptingTypePtr type = nullptr;
    int32_t typeCode = 0;
    uint16_t attributes = 0;
    const char* name = "";
    uint16_t kind = 0;
    int32_t depth = 0;
    const SerializationCoreClasses* coreClasses = nullptr;
    const FieldDescription* holder = nullptr; // the field that holds this one; null at depth 0
};

struct SerializationCommandBuilder
{
    ScriptingClassPtr klass = nullptr;
    const SerializationCoreClasses* coreClasses = nullptr;
    int32_t depth = 0;
    uint16_t kind = 0;
    const TransferFunctionScriptingTraits* traits = nullptr;
};

// Serialization stops below this nesting depth; deeper class-typed fields are dropped.
inline constexpr int32_t kSerializationDepthLimit = 7;

// Appends the commands of the builder's class to list. depthWarning is set once the depth limit
// was reported for this list, so that one build reports once.
void EmitSerializationCommandsForClass(const SerializationCommandBuilder& builder, SerializationCommandList& list,
                                       bool& depthWarning, bool isBaseClass, const FieldDescription* holder);
bool ShouldTransferField(bool& depthWarning, ScriptingClassPtr klass, int32_t depth,
                         const FieldDescription& description, const SerializationCoreClasses& coreClasses);
void EmitSerializationCommandsForField(const SerializationCommandBuilder& builder, const FieldDescription& description,
                                       SerializationCommandList& list, bool& depthWarning);
// Whether objects of klass may be held by reference (created from a type record and stored into
// a field marked SerializeReference): a concrete class, neither abstract nor an interface, that
// the serializable-class test passes (so no array, string or other class-library class), and no
// engine-object wrapper. Value types are held inline, never by reference.
bool CanBeHeldByReference(ScriptingClassPtr klass);
// Builds the whole list of a class for a kind (with the kind's registered table). False, with an
// error logged, when the kind has no table.
bool BuildSerializationCommands(ScriptingClassPtr klass, uint16_t kind, SerializationCommandList& list);
