#pragma once
// Object: the root of every engine object that can be named by an instance ID, stored in a
// serialized file, referenced by a persistent pointer or wrapped by a script object.
//
// Objects are created through their class's factory (Object::CreateByType) or from code
// (CreateObjectFromCode<T>, or allocate, construct, AllocateInstanceIDAndRegister, Reset,
// AwakeFromLoad(kAwakeFromLoadFromCode)), and are destroyed only through DestroySingleObject.
//
// A class declares itself in its header with DECLARE_OBJECT_CLASS(Class, Base) and implements
// the registration and the five transfer entries in its source with the macros of
// ObjectDefines.h. Its constructor takes (MemLabelId, ObjectCreationMode).
#include <cstddef>
#include <cstdint>
#include <new>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class BinaryWrite;
class BinaryRead;
class PPtrRemapTransfer;
class TypeTreeGenerate;
class SafeBinaryRead;
struct ObjectEventEntry;

// What AwakeFromLoad is told about how the object came to be.
enum AwakeFromLoadMode : int32_t
{
    kAwakeFromLoadDefault = 0,    // components attached to an inactive game object
    kAwakeFromLoadFromFile = 3,   // objects read from serialized files
    kAwakeFromLoadFromCode = 4,   // created or added from code, and clones
    kAwakeFromLoadActivation = 8, // components woken by their game object's activation
    kAwakeFromLoadAnimationApplied = 16, // an animation wrote the object's stored fields
};

// Codes passed to the per-object event callbacks.
enum ObjectEventCode : int32_t
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventWillDestroy = 2,
};
typedef void (*ObjectEventCallback)(void* userData, Object* sender, int eventCode);

// Bits of the global guard word (Get/SetDestroyImmediateForbidden).
enum DestroyGuardBits : int32_t
{
    kDestroyImmediateForbidden = 1 << 0, // physics and animation callbacks, OnValidate
    kInsideAwakeOrValidate = 1 << 2,     // Awake, CheckConsistency or OnValidate is running
};

// Declares a class's record, factory and transfer entries; put it first in the class body. The
// access level after it is public.
#define DECLARE_OBJECT_CLASS(ClassName, BaseName) \
public: \
    typedef BaseName Super; \
    static TypeRecord s_TypeRecord; \
    static const TypeRecord* GetTypeStatic() \
    { \
        return &s_TypeRecord; \
    } \
    const TypeRecord* GetType() const override \
    { \
        return &s_TypeRecord; \
    } \
    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode); \
    template <class TransferFunction> \
    void Transfer(TransferFunction& transfer); \
    void VirtualTransfer(BinaryWrite& transfer) override; \
    void VirtualTransfer(BinaryRead& transfer) override; \
    void VirtualTransfer(PPtrRemapTransfer& transfer) override; \
    void VirtualTransfer(TypeTreeGenerate& transfer) override; \
    void VirtualTransfer(SafeBinaryRead& transfer) override;

class Object
{
public:
    // Flag word layout.
    static constexpr uint32_t kMemLabelMask = 0xFFFu;
    static constexpr int kHideFlagsShift = 13;
    static constexpr uint32_t kHideFlagsMask = 0x7Fu;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr int kRuntimeTypeIndexShift = 21;
    static constexpr uint32_t kRuntimeTypeIndexMask = 0x7FFu;
    static constexpr uint32_t kHideFlag4 = 4; // the hide-flag value kept out of scene collections

    // Not registered, instance ID 0; the flag word holds the label and an all-ones type index.
    // Inline: a load makes thousands, each through its class's constructors.
    Object(MemLabelId label, ObjectCreationMode)
        : m_InstanceID(0),
          m_Flags((static_cast<uint32_t>(label.identifier) & kMemLabelMask) |
                  (kRuntimeTypeIndexMask << kRuntimeTypeIndexShift)),
          m_EventList(nullptr)
    {
        if (__builtin_expect(static_cast<uint32_t>(label.identifier) > kMemLabelMask, 0))
            ReportLabelOutOfRange(label);
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Virtual operations, in slot order.
    virtual ~Object();
    // Called during destruction after the object left both tables.
    virtual void CleanupBeforeDestroy();
    virtual void AwakeFromLoad(AwakeFromLoadMode mode);
    // Runs on the loading thread after the object's data was read, before integration.
    virtual void AwakeOnLoadingThread();
    virtual void CheckConsistency();
    virtual void Reset();
    virtual void ResetFromContext();
    virtual bool SuppliesOwnScriptingObject() const;
    virtual const TypeRecord* GetType() const;
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool HasNoObjectReferences() const;
    // Stores value & 0x7F into the hide-flag bits.
    virtual void SetHideFlags(uint32_t hideFlags);
    virtual size_t GetAllocatedByteCount() const;
    // Non-null: takes a strong handle on the wrapper. Null: clears the native pointer inside the
    // current wrapper (when there is one) and releases the handle.
    virtual void SetCachedScriptingObject(ScriptingObjectPtr wrapper);
    virtual bool NeedsPerObjectTypeTree() const;
    virtual void VirtualTransfer(BinaryWrite& transfer);
    virtual void VirtualTransfer(BinaryRead& transfer);
    virtual void VirtualTransfer(PPtrRemapTransfer& transfer);
    virtual void VirtualTransfer(TypeTreeGenerate& transfer);
    virtual void VirtualTransfer(SafeBinaryRead& transfer);

    static TypeRecord s_TypeRecord;
    static const TypeRecord* GetTypeStatic() { return &s_TypeRecord; }
    // Object itself stores no fields.
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    uint32_t GetFlagWord() const { return m_Flags; }
    MemLabelId GetMemoryLabel() const { return MemLabelId{static_cast<int32_t>(m_Flags & kMemLabelMask)}; }
    uint32_t GetHideFlags() const { return (m_Flags >> kHideFlagsShift) & kHideFlagsMask; }
    bool HasHideFlag4() const { return (GetHideFlags() & kHideFlag4) != 0; }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    // Bit 12 of the flag word: on a transform, that an animation channel writes it.
    static constexpr uint32_t kAnimatedTransformBit = 1u << 12;
    bool HasAnimatedTransformBit() const { return (m_Flags & kAnimatedTransformBit) != 0; }
    void SetAnimatedTransformBit(bool on)
    {
        m_Flags = on ? (m_Flags | kAnimatedTransformBit) : (m_Flags & ~kAnimatedTransformBit);
    }
    void SetIsPersistent(bool persistent)
    {
        m_Flags = persistent ? (m_Flags | kPersistentBit) : (m_Flags & ~kPersistentBit);
    }
    // The index stored at registration; all ones (0x7FF) before.
    uint32_t GetRuntimeTypeIndex() const { return m_Flags >> kRuntimeTypeIndexShift; }
    // Type tests on the flag word's runtime type index: one unsigned compare.
    bool IsDerivedFrom(const TypeRecord* type) const
    {
        return GetRuntimeTypeIndex() - type->runtimeTypeIndex < type->descendantCount;
    }
    template <class T>
    bool Is() const
    {
        return IsDerivedFrom(T::GetTypeStatic());
    }
    const char* GetClassName() const { return GetType()->className; }

    // Per-object event list; duplicates are allowed.
    void AddEvent(ObjectEventCallback callback, void* userData);
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    void InvokeEvent(int eventCode);

    // The wrapper behind the script handle, or null.
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_ScriptingHandle.Resolve(); }
    bool HasScriptingHandle() const { return m_ScriptingHandle.HasTarget(); }
    const ScriptingGCHandle& GetScriptingHandle() const { return m_ScriptingHandle; }

    // --- Creation and registration ---
    // Creates an object of `type` (null without factory or when the factory fails). A non-zero
    // instanceID is given to the object: mode 0 registers it under the lock, mode 2 without
    // taking the lock, mode 1 leaves it unregistered. Instance ID 0 allocates a runtime ID and
    // registers. An object that does not derive from expectedBase is reset, destroyed and null
    // is returned.
    static Object* CreateByType(const TypeRecord* expectedBase, const TypeRecord* type, int32_t instanceID,
                                MemLabelId label, ObjectCreationMode mode);
    static void AllocateInstanceIDAndRegister(Object* object);
    static void AllocateInstanceIDAndRegisterNoLock(Object* object); // caller holds the lock
    // Insert into both tables; the caller holds the object-table lock. False when refused.
    static bool RegisterInstanceID(Object* object);
    // Stores the runtime type index, then inserts; the caller holds the lock.
    static bool RegisterLoadedObject(Object* object);
    // Inserts an object CreateByType made under instanceID as type (its runtime type index is
    // stored) without reading it; the caller holds the lock.
    static bool RegisterCreatedObject(Object* object, int32_t instanceID, const TypeRecord* type);
    // An object a load queues, with the ID and class it goes into the tables under. `created`:
    // made by CreateByType under that ID as that class (its runtime type index is stored, and
    // registering it need not read the object); otherwise both are read from the object.
    struct LoadedRecord
    {
        Object* object;
        const TypeRecord* type;
        int32_t instanceID;
        bool created = false;
    };
    // Registers each record as RegisterCreatedObject or RegisterLoadedObject would, the checks
    // that hold for a whole run made once; the caller holds the lock. False when any was refused.
    static bool RegisterLoadedRecords(const LoadedRecord* records, size_t count);
    // Main-thread part of a deferred destruction (batch deletion); the caller holds the lock:
    // the will-destroy event, both tables, CleanupBeforeDestroy, ID 0, wrapper detached. The
    // object is then freed with DeleteObjectWithoutUnregister, on any thread.
    static void UnregisterForDestruction(Object* object);

    // --- Lookup ---
    // The object in the instance-ID table, or null; no lock, nothing loaded (main thread).
    static Object* IDToPointer(int32_t instanceID);
    // With lock: the table under the lock, else an object the loading thread read but did not
    // register yet; nothing is loaded. Without: the persistent-pointer dereference.
    static Object* InstanceIDToObject(int32_t instanceID, bool lock);
    static bool IsObjectAvailable(int32_t instanceID);
    // Sets to 0 every ID that the table holds.
    static void ClearLoadedInstanceIDs(int32_t* instanceIDs, size_t count);
    // Registered objects of the class and its subclasses; sorted by instance ID on request.
    static void FindAllInstanceIDsOfType(const TypeRecord* type, dynamic_array<int32_t>& result, bool sort);
    static void FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& result, bool sort);
    static size_t GetLoadedObjectCount();
    // How many objects have left the instance-ID table so far. While it has not changed, an
    // object found registered earlier is still registered under the same ID (an ID names one
    // object for good), so its pointer can be used without looking it up again.
    static uint64_t GetUnregistrationCount();

protected:
    friend class ObjectTables;

    // Gives every event entry back (the list's own references).
    void ReleaseAllEvents();
    static void ReportLabelOutOfRange(MemLabelId label);

    int32_t m_InstanceID;
    uint32_t m_Flags;
    ObjectEventEntry* m_EventList;
    ScriptingGCHandle m_ScriptingHandle;
};

// Object* to T* when the object derives from T, else null.
template <class T>
inline T* DynamicObjectCast(Object* object)
{
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// --- Creation from code ---
// Allocates and constructs an object of T, not registered (ID 0).
template <class T>
T* NewObjectUnregistered(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateObjectDefault)
{
    void* memory =
        AllocateAligned(sizeof(T), alignof(T) > 16 ? alignof(T) : 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (memory) T(label, mode);
}
// Allocate, construct, register under a new runtime ID, Reset, AwakeFromLoad(FromCode).
template <class T>
T* CreateObjectFromCode(MemLabelId label = kMemBaseObject)
{
    T* object = NewObjectUnregistered<T>(label);
    Object::AllocateInstanceIDAndRegister(object);
    object->Reset();
    object->AwakeFromLoad(kAwakeFromLoadFromCode);
    return object;
}

// --- Destruction ---
// Full destruction: the persistent manager forgets a persistent object's file entry, then under
// the object-table lock the will-destroy event, both tables, CleanupBeforeDestroy, ID 0 and the
// wrapper; the destructor runs and the memory is freed after the lock is released, so that a
// destructor may wait for jobs that take the lock. Null is ignored.
void DestroySingleObject(Object* object);
// The same without telling the persistent manager.
void DestroySingleObjectKeepFileEntry(Object* object);
// For a caller that holds the object-table lock (engine shutdown); everything under that lock.
void DestroySingleObjectUnlocked(Object* object);
// Destructor and free only, for objects that were never registered (or were unregistered).
void DeleteObjectWithoutUnregister(Object* object);

void LockObjectTable();
void UnlockObjectTable();
// Scoped hold of the object-table lock.
class ObjectTableLock
{
public:
    ObjectTableLock() { LockObjectTable(); }
    ~ObjectTableLock() { UnlockObjectTable(); }
    ObjectTableLock(const ObjectTableLock&) = delete;
    ObjectTableLock& operator=(const ObjectTableLock&) = delete;
};

// A new runtime instance ID: -12, -14, -16, ... never reused within a run.
int32_t AllocateRuntimeInstanceID();
// Null for IDs <= 0, else the installed loader's load of an object the object table does not
// hold (callers have searched the table).
Object* ReadObjectFromPersistentManager(int32_t instanceID);
// Translation between instance IDs and (file index, local ID), by the installed loader.
void InstanceIDToFileAndLocalID(int32_t instanceID, int32_t& fileIndex, int64_t& localID);
int32_t FileAndLocalIDToInstanceID(int32_t fileIndex, int64_t localID);

// Whether the world is playing.
bool IsPlaying();
void SetIsPlaying(bool playing);

// The global destroy/send-message guard word (DestroyGuardBits); the setter returns the
// previous value.
int32_t GetDestroyImmediateForbidden();
int32_t SetDestroyImmediateForbidden(int32_t value);
