#pragma once
// The registry of engine classes. Every class whose objects can be created, stored in a file or
// named by a script is described by one TypeRecord and registered with the TypeManager. Once all
// classes are registered, AssignRuntimeTypeIndices numbers them depth-first so that a class and
// all of its descendants occupy one consecutive range of runtime type indices: a type test is
// then one unsigned subtraction and one comparison (TypeRecord::IsDerivedFrom).
//
//   const TypeRecord* type = TypeManager::Get().FindTypeByName("GameObject", false);
//   if (object->GetType()->IsDerivedFrom(TypeOf<Component>())) ...
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Threads/ReadWriteLock.h"

class Object;
struct Vector3f;

// How an object is created by a factory (Object::CreateByType).
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,           // registers under the object-table lock
    kCreateObjectFromLoadingThread = 1, // an object with a given ID stays unregistered
    kCreateObjectDefaultNoLock = 2,     // the caller already holds the object-table lock
};

typedef Object* (*TypeFactoryFunction)(MemLabelId label, ObjectCreationMode mode);
typedef void (*TypeCallback)();

inline constexpr uint32_t kRuntimeTypeIndexUnassigned = 0x80000000u;
// Most runtime type indices the engine supports; object sets, attribute bit sets and message
// tables are sized by it.
inline constexpr uint32_t kMaxRuntimeTypeCount = 1024;

// One class attribute: its kind (the address of the kind's static marker object) and a value.
struct TypeAttribute
{
    const void* kind;
    const void* value;
};

struct TypeRecord
{
    const TypeRecord* base;      // direct base class; null for a root
    TypeFactoryFunction factory; // null for abstract classes, placeholders and value types
    const char* className;
    const char* classNamespace;
    const char* module;
    int32_t persistentTypeID;  // the class ID stored in serialized files
    int32_t size;              // object size in bytes; -1 in a placeholder
    uint32_t runtimeTypeIndex; // depth-first index, kRuntimeTypeIndexUnassigned until numbered
    uint32_t descendantCount;  // classes in the subtree rooted here, this one included
    bool isAbstract;
    bool isSealed;
    bool isEditorOnly; // not read by the registry; false for every class of the build
    bool isStripped;   // known but removed from the build: no name entry, no index
    const TypeAttribute* attributes;
    uint64_t attributeCount;

    // A class derives from itself. Unnumbered classes derive from nothing.
    bool IsDerivedFrom(const TypeRecord* baseType) const
    {
        return runtimeTypeIndex - baseType->runtimeTypeIndex < baseType->descendantCount;
    }
    template <class T>
    bool IsDerivedFrom() const
    {
        return IsDerivedFrom(T::GetTypeStatic());
    }
    // Derivation from the class registered under that name; false when no class has it.
    bool IsDerivedFromNamed(const char* baseName) const;

    bool HasRuntimeTypeIndex() const { return runtimeTypeIndex != kRuntimeTypeIndexUnassigned; }
    // The value of the attribute of the given kind, or null when the class does not carry it.
    const void* FindAttribute(const void* kind) const;
};

// The record of an unregistered class: what static records hold until registration copies the
// real values into them.
#define TEVRA_UNREGISTERED_TYPE_RECORD \
    { \
        nullptr, nullptr, "[UNREGISTERED]", "", "undefined", -1, -1, kRuntimeTypeIndexUnassigned, 0, false, false, \
            false, false, nullptr, 0 \
    }

// What TypeManager::RegisterType is given: the record's values, the record that receives them,
// then the class's optional initialise, post-initialise and clean-up callbacks.
struct TypeRegistrationDesc
{
    TypeRecord init;
    TypeRecord* type;
    TypeCallback initCallback;
    TypeCallback postInitCallback;
    TypeCallback cleanupCallback;
};

// The table of records by runtime type index, filled by the numbering.
struct RuntimeTypeArray
{
    uint32_t count;
    const TypeRecord* types[kMaxRuntimeTypeCount];
};

// A kind of class attribute with one bit per runtime type index telling which classes carry it.
// Kinds are static objects linked into a global list by their constructor; the numbering fills
// the bits.
struct TypeAttributeKind
{
    // Linked into the global list unless asked not to (kinds of a registry of one's own).
    explicit TypeAttributeKind(const void* kindKey, bool linkIntoGlobalList = true);
    TypeAttributeKind(const TypeAttributeKind&) = delete;
    TypeAttributeKind& operator=(const TypeAttributeKind&) = delete;

    bool IsSet(uint32_t runtimeTypeIndex) const
    {
        return runtimeTypeIndex < kMaxRuntimeTypeCount && (bits[runtimeTypeIndex >> 5] >> (runtimeTypeIndex & 31)) & 1u;
    }
    bool IsSet(const TypeRecord* type) const { return type != nullptr && IsSet(type->runtimeTypeIndex); }

    uint32_t bits[kMaxRuntimeTypeCount / 32];
    const void* key;
    TypeAttributeKind* next;
};
TypeAttributeKind* GetFirstTypeAttributeKind();

class TypeManager
{
public:
    // A registry numbering into the given table, filling the bits of the given attribute kinds
    // (the global list for the engine's registry; tests may pass none).
    TypeManager(RuntimeTypeArray& runtimeTypes, TypeAttributeKind* attributeKinds);
    ~TypeManager();
    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

    // The engine's registry; exists between the object tables' start-up and shutdown callbacks.
    static TypeManager& Get();
    static bool IsCreated();

    void RegisterType(const TypeRegistrationDesc& desc);
    // A value type that can be carried with a message: no base, no factory, size 0.
    void RegisterNonObjectType(int32_t classID, TypeRecord* type, const char* name, const char* classNamespace);
    void AssignRuntimeTypeIndices();
    bool AreRuntimeTypeIndicesAssigned() const { return m_IndicesAssigned; }

    const TypeRecord* FindTypeByClassID(int32_t classID) const;
    // A record for a class ID that the build does not know; created once per ID; never null.
    const TypeRecord* GetPlaceholderType(int32_t classID);
    const TypeRecord* FindTypeByName(const char* name, bool caseInsensitive = false) const;
    // Appends the records of the class and every class derived from it, in index order.
    void FindAllDerivedTypes(const TypeRecord* type, dynamic_array<const TypeRecord*>& result,
                             bool onlyNonAbstract) const;

    void CallInitCallbacks();
    void CallPostInitCallbacks();
    void CallCleanupCallbacks();

    const RuntimeTypeArray& GetRuntimeTypes() const { return m_RuntimeTypes; }
    // Every registered class, in no particular order.
    void GetAllRegisteredTypes(dynamic_array<const TypeRecord*>& result) const;

private:
    struct CallbackEntry
    {
        int32_t classID;
        TypeCallback callbacks[3];
    };
    struct NameHash
    {
        uint32_t operator()(const char* name) const;
    };
    struct NameEqual
    {
        bool operator()(const char* a, const char* b) const;
    };
    void CallCallbacks(int which, bool descending);

    RuntimeTypeArray& m_RuntimeTypes;
    dynamic_array<CallbackEntry> m_Callbacks; // sorted by class ID
    core::hash_map<const char*, TypeRecord*, NameHash, NameEqual> m_TypesByName;
    core::hash_map<int32_t, TypeRecord*> m_TypesByClassID;
    ReadWriteLock m_PlaceholderLock;
    core::hash_map<int32_t, TypeRecord*> m_Placeholders;
    TypeAttributeKind* m_AttributeKinds;
    bool m_IndicesAssigned;
};

// The engine registry's table by runtime type index.
RuntimeTypeArray& GetRuntimeTypes();
// Create and destroy the engine's registry; called by the object tables' start-up and shutdown.
void CreateGlobalTypeManager();
void DestroyGlobalTypeManager();

// The record of a class: TypeOf<GameObject>(). Value types that travel with messages have
// records too: TypeOf<int>(), TypeOf<bool>(), TypeOf<float>(), TypeOf<void>(), TypeOf<Vector3f>();
// the others are found by class ID (Collision 100004, ...).
template <class T>
inline const TypeRecord* TypeOf()
{
    return T::GetTypeStatic();
}
template <>
const TypeRecord* TypeOf<int>();
template <>
const TypeRecord* TypeOf<bool>();
template <>
const TypeRecord* TypeOf<float>();
template <>
const TypeRecord* TypeOf<void>();
template <>
const TypeRecord* TypeOf<Vector3f>();
