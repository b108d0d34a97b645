#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectLoader.h"
#include "Runtime/BaseClasses/PPtr.h"
#include <algorithm>
#include <atomic>
#include <memory>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DenseIDMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

TypeRecord Object::s_TypeRecord = TEVRA_UNREGISTERED_TYPE_RECORD;

// The object tables: instance ID to object, and one set of objects per runtime type index.
class ObjectTables
{
public:
    // Objects loaded together have neighbouring instance IDs, and so have objects made one after
    // another at run time: kept by ID, a load's registrations and look-ups walk the tables'
    // memory in order, whatever the order of the objects in memory. The instance-ID table is
    // never iterated; a class's objects are walked in instance-ID order (IDs are even).
    typedef core::dense_id_map<Object*> IDTable;
    typedef core::dense_id_map<Object*> ClassSet;

    static IDTable* s_IDToObject;
    static ClassSet* s_ClassSets; // kMaxRuntimeTypeCount sets, by instance ID

    static bool Insert(Object* object);
    // Insert, with the object's instance ID and runtime type index known: the object is read
    // only to report a failure.
    static bool Insert(Object* object, int32_t instanceID, uint32_t typeIndex);
    static void Remove(Object* object);
    // Insert for records of CreateByType's objects (each under its ID as its class) and others.
    static bool InsertRecords(const Object::LoadedRecord* records, size_t count);

    // Objects taken out of the instance-ID table so far: while it stays the same, every object
    // found in the table earlier is still there, under the same ID.
    static std::atomic<uint64_t> s_Removals;
};

std::atomic<uint64_t> ObjectTables::s_Removals{0};

ObjectTables::IDTable* ObjectTables::s_IDToObject = nullptr;
ObjectTables::ClassSet* ObjectTables::s_ClassSets = nullptr;

namespace
{
// The tables and the registry come up before anything that could create an object.
const int32_t kObjectTablesStartupOrder = -100;

Mutex s_ObjectTableMutex;
std::atomic<int64_t> s_NextRuntimeInstanceID{-10};
std::atomic<int32_t> s_DestroyGuard{0};
bool s_IsPlaying = false;
std::atomic<IObjectLoader*> s_ObjectLoader{nullptr};

void RegisterObjectClass()
{
    TypeRegistrationDesc desc = {};
    desc.init = TEVRA_UNREGISTERED_TYPE_RECORD;
    desc.init.className = "Object";
    desc.init.classNamespace = "";
    desc.init.module = "Core";
    desc.init.persistentTypeID = 0;
    desc.init.size = static_cast<int32_t>(sizeof(Object));
    desc.init.isAbstract = true;
    desc.type = &Object::s_TypeRecord;
    TypeManager::Get().RegisterType(desc);
}

void InitializeObjectTables(void*)
{
    CreateGlobalTypeManager();
    ObjectTables::s_IDToObject = TEVRA_NEW(ObjectTables::IDTable, kMemBaseObject)(kMemBaseObject);
    ObjectTables::s_ClassSets = static_cast<ObjectTables::ClassSet*>(TEVRA_MALLOC_ALIGNED(
        kMemBaseObject, sizeof(ObjectTables::ClassSet) * kMaxRuntimeTypeCount, alignof(ObjectTables::ClassSet)));
    for (uint32_t i = 0; i < kMaxRuntimeTypeCount; ++i)
        new (&ObjectTables::s_ClassSets[i]) ObjectTables::ClassSet(kMemBaseObject);
    RegisterObjectClass();
}

void CleanupObjectTables(void*)
{
    if (ObjectTables::s_IDToObject != nullptr && !ObjectTables::s_IDToObject->empty())
        TEVRA_LOG_WARNING("%zu objects were not destroyed before the object tables shut down",
                          ObjectTables::s_IDToObject->size());
    TEVRA_DELETE(ObjectTables::s_IDToObject, kMemBaseObject);
    ObjectTables::s_IDToObject = nullptr;
    if (ObjectTables::s_ClassSets != nullptr)
    {
        for (uint32_t i = 0; i < kMaxRuntimeTypeCount; ++i)
            std::destroy_at(&ObjectTables::s_ClassSets[i]);
        TEVRA_FREE(kMemBaseObject, ObjectTables::s_ClassSets);
        ObjectTables::s_ClassSets = nullptr;
    }
    DestroyGlobalTypeManager();
}

StaticCallbackNode s_ObjectTablesNode(&InitializeObjectTables, &CleanupObjectTables, kObjectTablesStartupOrder);

void StoreRuntimeTypeIndex(Object* object, uint32_t& flags)
{
    const uint32_t index = object->GetType()->runtimeTypeIndex;
    const uint32_t stored = (flags & ~(Object::kRuntimeTypeIndexMask << Object::kRuntimeTypeIndexShift)) |
                            ((index & Object::kRuntimeTypeIndexMask) << Object::kRuntimeTypeIndexShift);
    // An object the loader made carries its index from then on, and the loading thread may read
    // it (a type test) while the main thread registers the object: the word is written only when
    // it changes, so that registering it is no write under the loader's reads.
    if (stored != flags)
        flags = stored;
}
} // namespace

bool ObjectTables::Insert(Object* object)
{
    return Insert(object, object->GetInstanceID(), object->GetRuntimeTypeIndex());
}

bool ObjectTables::Insert(Object* object, int32_t instanceID, uint32_t typeIndex)
{
    FAIL_IF_V(s_IDToObject == nullptr, false, "Object registered before the object tables exist");
    FAIL_IF_V(instanceID == 0, false, "Object of class %s registered without an instance ID", object->GetClassName());
    FAIL_IF_V(typeIndex >= kMaxRuntimeTypeCount || typeIndex >= GetRuntimeTypes().count, false,
              "Object of class %s registered, but the class has no runtime type index", object->GetClassName());
    // One probe: an ID already present is left as it was and reported unless it is this object's.
    const auto entry = s_IDToObject->insert(instanceID, object);
    FAIL_IF_V(!entry.second && *entry.first != object, false,
              "Instance ID %d is already used by another object (%s); the %s is not registered", instanceID,
              (*entry.first)->GetClassName(), object->GetClassName());
    s_ClassSets[typeIndex].insert(instanceID, object);
    return true;
}

namespace
{
// Whether the record after another continues its run: made by the loader, of the same class,
// under the next even ID.
bool ContinuesRun(const Object::LoadedRecord& last, const Object::LoadedRecord& next)
{
    return next.created && next.object != nullptr && next.type == last.type &&
           int64_t(next.instanceID) == int64_t(last.instanceID) + 2;
}

// Adds a run's objects to their class's set. An ID the set holds already keeps its object, as a
// single insert keeps it.
void InsertIntoClassSet(ObjectTables::ClassSet& set, const Object::LoadedRecord* run, size_t count)
{
    for (size_t done = 0; done < count;)
    {
        const Object::LoadedRecord* at = run + done;
        done += set.insert_run(at->instanceID, count - done, [at](size_t k) { return at[k].object; });
        if (done < count)
        {
            set.insert(run[done].instanceID, run[done].object);
            ++done;
        }
    }
}
} // namespace

bool ObjectTables::InsertRecords(const Object::LoadedRecord* records, size_t count)
{
    FAIL_IF_V(s_IDToObject == nullptr, false, "Object registered before the object tables exist");
    bool all = true;
    // A load's records come in runs of one class: its index is checked once per run.
    const TypeRecord* checkedType = nullptr;
    ClassSet* classSet = nullptr;
    for (size_t i = 0; i < count;)
    {
        const Object::LoadedRecord& record = records[i];
        if (!record.created || record.object == nullptr || record.type == nullptr || record.instanceID == 0)
        {
            all &= record.created ? Object::RegisterCreatedObject(record.object, record.instanceID, record.type)
                                  : Object::RegisterLoadedObject(record.object);
            ++i;
            continue;
        }
        if (record.type != checkedType)
        {
            const uint32_t typeIndex = record.type->runtimeTypeIndex;
            if (typeIndex >= kMaxRuntimeTypeCount || typeIndex >= GetRuntimeTypes().count)
            {
                // Reported, as a single insert reports it.
                all &= Insert(record.object, record.instanceID, typeIndex);
                ++i;
                continue;
            }
            checkedType = record.type;
            classSet = &s_ClassSets[typeIndex];
        }
        // The records of a load come in ID order: a run of them goes into both tables a page at a
        // time. Negative IDs make runs of one, stored singly.
        size_t run = 1;
        if (record.instanceID > 0)
        {
            while (i + run < count && ContinuesRun(records[i + run - 1], records[i + run]))
                ++run;
        }
        for (size_t done = 0; done < run;)
        {
            const Object::LoadedRecord* at = records + i + done;
            const size_t stored =
                s_IDToObject->insert_run(at->instanceID, run - done, [at](size_t k) { return at[k].object; });
            InsertIntoClassSet(*classSet, at, stored);
            done += stored;
            if (done == run)
                break;
            // The record the run stopped at: its ID is taken, by this object or another (or it is
            // no run's).
            const Object::LoadedRecord& stopped = records[i + done];
            const auto entry = s_IDToObject->insert(stopped.instanceID, stopped.object);
            if (!entry.second && *entry.first != stopped.object)
            {
                TEVRA_LOG_ERROR("Instance ID %d is already used by another object (%s); the %s is not registered",
                                stopped.instanceID, (*entry.first)->GetClassName(), stopped.object->GetClassName());
                all = false;
            }
            else
                classSet->insert(stopped.instanceID, stopped.object);
            ++done;
        }
        i += run;
    }
    return all;
}

void ObjectTables::Remove(Object* object)
{
    if (s_IDToObject == nullptr)
        return;
    const int32_t instanceID = object->GetInstanceID();
    if (s_IDToObject->get(instanceID) == object)
    {
        s_IDToObject->erase(instanceID);
        s_Removals.fetch_add(1, std::memory_order_release);
    }
    const uint32_t typeIndex = object->GetRuntimeTypeIndex();
    if (typeIndex < kMaxRuntimeTypeCount && s_ClassSets[typeIndex].get(instanceID) == object)
        s_ClassSets[typeIndex].erase(instanceID);
}

// --- Object ---

void Object::ReportLabelOutOfRange(MemLabelId label)
{
    TEVRA_LOG_ERROR("Memory label %d does not fit the object's flag word", label.identifier);
}

Object::~Object()
{
    // Objects freed without the destruction sequence still give their events and handle back.
    ReleaseAllEvents();
    m_ScriptingHandle.ReleaseAndClear();
}

void Object::CleanupBeforeDestroy() {}
void Object::AwakeFromLoad(AwakeFromLoadMode) {}
void Object::AwakeOnLoadingThread() {}
void Object::CheckConsistency() {}
void Object::Reset() {}
void Object::ResetFromContext() {}
bool Object::SuppliesOwnScriptingObject() const
{
    return false;
}
const TypeRecord* Object::GetType() const
{
    return &s_TypeRecord;
}
const char* Object::GetName() const
{
    return "";
}
void Object::SetName(const char*) {}
bool Object::HasNoObjectReferences() const
{
    return false;
}
size_t Object::GetAllocatedByteCount() const
{
    return 0;
}
bool Object::NeedsPerObjectTypeTree() const
{
    return false;
}

void Object::SetHideFlags(uint32_t hideFlags)
{
    m_Flags = (m_Flags & ~(kHideFlagsMask << kHideFlagsShift)) | ((hideFlags & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    if (wrapper != nullptr)
    {
        m_ScriptingHandle.AcquireStrong(wrapper);
        return;
    }
    if (!m_ScriptingHandle.HasTarget())
        return;
    ScriptingObjectPtr current = m_ScriptingHandle.Resolve();
    if (current != nullptr)
        Scripting::SetCachedPtrOnScriptingWrapper(current, nullptr);
    m_ScriptingHandle.ReleaseAndClear();
}

void Object::VirtualTransfer(BinaryWrite& transfer)
{
    Transfer(transfer);
}
void Object::VirtualTransfer(BinaryRead& transfer)
{
    Transfer(transfer);
}
void Object::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}
void Object::VirtualTransfer(TypeTreeGenerate& transfer)
{
    transfer.TransferRoot(*this, GetType());
}
void Object::VirtualTransfer(SafeBinaryRead& transfer)
{
    transfer.TransferRoot(*this, GetType());
}

// --- Creation and registration ---

Object* Object::CreateByType(const TypeRecord* expectedBase, const TypeRecord* type, int32_t instanceID,
                             MemLabelId label, ObjectCreationMode mode)
{
    if (type == nullptr || type->factory == nullptr)
        return nullptr;
    FAIL_IF_V(type->runtimeTypeIndex >= kMaxRuntimeTypeCount, nullptr,
              "Cannot create an object of class %s: the class has no runtime type index", type->className);
    Object* object = type->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    bool registered = true;
    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        StoreRuntimeTypeIndex(object, object->m_Flags);
        if (mode == kCreateObjectDefault)
        {
            ObjectTableLock lock;
            registered = ObjectTables::Insert(object);
        }
        else if (mode == kCreateObjectDefaultNoLock)
            registered = ObjectTables::Insert(object);
    }
    else
    {
        if (mode == kCreateObjectDefaultNoLock)
            AllocateInstanceIDAndRegisterNoLock(object);
        else
            AllocateInstanceIDAndRegister(object);
        registered = object->m_InstanceID != 0;
    }

    if (!registered)
    {
        // The ID belongs to another object: this one never joined the tables.
        object->m_InstanceID = 0;
        DeleteObjectWithoutUnregister(object);
        return nullptr;
    }

    if (expectedBase != nullptr && !object->IsDerivedFrom(expectedBase))
    {
        object->Reset();
        if (mode == kCreateObjectFromLoadingThread && instanceID != 0)
            DeleteObjectWithoutUnregister(object);
        else if (mode == kCreateObjectDefaultNoLock)
            DestroySingleObjectUnlocked(object);
        else
            DestroySingleObject(object);
        return nullptr;
    }
    return object;
}

void Object::AllocateInstanceIDAndRegister(Object* object)
{
    ObjectTableLock lock;
    AllocateInstanceIDAndRegisterNoLock(object);
}

void Object::AllocateInstanceIDAndRegisterNoLock(Object* object)
{
    FAIL_IF(object == nullptr, "Cannot register a null object");
    FAIL_IF(object->m_InstanceID != 0, "Object %d of class %s is already registered", object->m_InstanceID,
            object->GetClassName());
    object->m_InstanceID = AllocateRuntimeInstanceID();
    StoreRuntimeTypeIndex(object, object->m_Flags);
    if (!ObjectTables::Insert(object))
        object->m_InstanceID = 0;
}

bool Object::RegisterInstanceID(Object* object)
{
    FAIL_IF_V(object == nullptr, false, "Cannot register a null object");
    StoreRuntimeTypeIndex(object, object->m_Flags);
    return ObjectTables::Insert(object);
}

bool Object::RegisterLoadedObject(Object* object)
{
    return RegisterInstanceID(object);
}

bool Object::RegisterCreatedObject(Object* object, int32_t instanceID, const TypeRecord* type)
{
    FAIL_IF_V(object == nullptr || type == nullptr, false, "Cannot register a null object");
    return ObjectTables::Insert(object, instanceID, type->runtimeTypeIndex);
}

bool Object::RegisterLoadedRecords(const LoadedRecord* records, size_t count)
{
    return ObjectTables::InsertRecords(records, count);
}

uint64_t Object::GetUnregistrationCount()
{
    return ObjectTables::s_Removals.load(std::memory_order_acquire);
}

void Object::UnregisterForDestruction(Object* object)
{
    if (object == nullptr)
        return;
    if (object->m_EventList != nullptr)
    {
        object->InvokeEvent(kObjectEventWillDestroy);
        object->ReleaseAllEvents();
    }
    ObjectTables::Remove(object);
    object->CleanupBeforeDestroy();
    object->m_InstanceID = 0;
    if (object->m_ScriptingHandle.HasTarget())
        object->SetCachedScriptingObject(nullptr);
}

// --- Lookup ---

Object* Object::IDToPointer(int32_t instanceID)
{
    if (ObjectTables::s_IDToObject == nullptr)
        return nullptr;
    return ObjectTables::s_IDToObject->get(instanceID);
}

Object* Object::InstanceIDToObject(int32_t instanceID, bool lock)
{
    if (!lock)
        return instanceID != 0 ? PPtrToObject(instanceID) : nullptr;
    Object* object;
    {
        ObjectTableLock tableLock;
        object = IDToPointer(instanceID);
    }
    if (object == nullptr && instanceID != 0)
    {
        IObjectLoader* loader = GetObjectLoader();
        if (loader != nullptr)
            object = loader->FindPendingObject(instanceID);
    }
    return object;
}

bool Object::IsObjectAvailable(int32_t instanceID)
{
    if (IDToPointer(instanceID) != nullptr)
        return true;
    IObjectLoader* loader = GetObjectLoader();
    return instanceID != 0 && loader != nullptr && loader->IsObjectAvailable(instanceID);
}

void Object::ClearLoadedInstanceIDs(int32_t* instanceIDs, size_t count)
{
    if (instanceIDs == nullptr || ObjectTables::s_IDToObject == nullptr)
        return;
    // A file's IDs come in runs: neighbours are found on the page of the last one.
    ObjectTables::IDTable::find_hint hint;
    for (size_t i = 0; i < count; ++i)
    {
        if (instanceIDs[i] != 0 && ObjectTables::s_IDToObject->find(instanceIDs[i], hint) != nullptr)
            instanceIDs[i] = 0;
    }
}

namespace
{
template <class Visit>
void VisitObjectsOfType(const TypeRecord* type, Visit&& visit)
{
    if (type == nullptr || ObjectTables::s_ClassSets == nullptr)
        return;
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(type, types, false);
    for (const TypeRecord* derived : types)
    {
        ObjectTables::s_ClassSets[derived->runtimeTypeIndex].for_each([&](int32_t, Object* object) { visit(object); });
    }
}
} // namespace

void Object::FindAllInstanceIDsOfType(const TypeRecord* type, dynamic_array<int32_t>& result, bool sort)
{
    const size_t first = result.size();
    VisitObjectsOfType(type, [&](Object* object) { result.push_back(object->GetInstanceID()); });
    // A single class's objects come in ID order already.
    if (sort && !std::is_sorted(result.begin() + first, result.end()))
        std::sort(result.begin() + first, result.end());
}

void Object::FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& result, bool sort)
{
    const size_t first = result.size();
    VisitObjectsOfType(type, [&](Object* object) { result.push_back(object); });
    // A single class's objects come in ID order already.
    const auto byID = [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); };
    if (sort && !std::is_sorted(result.begin() + first, result.end(), byID))
        std::sort(result.begin() + first, result.end(), byID);
}

size_t Object::GetLoadedObjectCount()
{
    return ObjectTables::s_IDToObject != nullptr ? ObjectTables::s_IDToObject->size() : 0;
}

// --- Destruction ---

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
    {
        IObjectLoader* loader = GetObjectLoader();
        if (loader != nullptr)
            loader->MakeObjectNotPersistent(object->GetInstanceID(), 1);
    }
    DestroySingleObjectKeepFileEntry(object);
}

void DestroySingleObjectKeepFileEntry(Object* object)
{
    if (object == nullptr)
        return;
    {
        ObjectTableLock lock;
        Object::UnregisterForDestruction(object);
    }
    // Outside the lock: a destructor may wait for jobs that look objects up under the lock.
    DeleteObjectWithoutUnregister(object);
}

void DestroySingleObjectUnlocked(Object* object)
{
    if (object == nullptr)
        return;
    Object::UnregisterForDestruction(object);
    DeleteObjectWithoutUnregister(object);
}

void DeleteObjectWithoutUnregister(Object* object)
{
    if (object == nullptr)
        return;
    const MemLabelId label = object->GetMemoryLabel();
    object->~Object();
    TEVRA_FREE(label, object);
}

void LockObjectTable()
{
    s_ObjectTableMutex.Lock();
}
void UnlockObjectTable()
{
    s_ObjectTableMutex.Unlock();
}

int32_t AllocateRuntimeInstanceID()
{
    return static_cast<int32_t>(s_NextRuntimeInstanceID.fetch_sub(2, std::memory_order_relaxed) - 2);
}

IObjectLoader* GetObjectLoader()
{
    return s_ObjectLoader.load(std::memory_order_acquire);
}

void SetObjectLoader(IObjectLoader* loader)
{
    s_ObjectLoader.store(loader, std::memory_order_release);
}

Object* ReadObjectFromPersistentManager(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    IObjectLoader* loader = GetObjectLoader();
    return loader != nullptr ? loader->LoadMissingObject(instanceID) : nullptr;
}

void InstanceIDToFileAndLocalID(int32_t instanceID, int32_t& fileIndex, int64_t& localID)
{
    fileIndex = 0;
    localID = 0;
    IObjectLoader* loader = GetObjectLoader();
    if (loader != nullptr)
        loader->InstanceIDToFileAndLocalID(instanceID, fileIndex, localID);
}

int32_t FileAndLocalIDToInstanceID(int32_t fileIndex, int64_t localID)
{
    IObjectLoader* loader = GetObjectLoader();
    return loader != nullptr ? loader->FileAndLocalIDToInstanceID(fileIndex, localID) : 0;
}

bool IsPlaying()
{
    return s_IsPlaying;
}
void SetIsPlaying(bool playing)
{
    s_IsPlaying = playing;
}

int32_t GetDestroyImmediateForbidden()
{
    return s_DestroyGuard.load(std::memory_order_relaxed);
}
int32_t SetDestroyImmediateForbidden(int32_t value)
{
    return s_DestroyGuard.exchange(value, std::memory_order_relaxed);
}
