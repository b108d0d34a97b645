#include "Runtime/Serialize/PersistentManager.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"

namespace
{
PersistentManager* s_PersistentManager = nullptr;
// Loads running on this thread; a dereference inside one is refused.
thread_local int t_LoadDepth = 0;
} // namespace

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

PersistentManager& GetPersistentManager()
{
    if (TEVRA_UNLIKELY(s_PersistentManager == nullptr))
        TEVRA_LOG_FATAL("The persistent manager is used before it was installed");
    return *s_PersistentManager;
}

void SetPersistentManager(PersistentManager* manager)
{
    s_PersistentManager = manager;
    // Objects reach the manager only through the loader hook.
    SetObjectLoader(manager);
}

PersistentManager::PersistentManager(MemLabelId label)
    : m_Label(label), m_Files(label), m_Locations(label), m_Pending(label), m_NextInstanceID(2)
{
}

PersistentManager::~PersistentManager()
{
    for (File* file : m_Files)
    {
        for (auto& image : file->images)
            TEVRA_DELETE(image.second, m_Label);
        TEVRA_DELETE(file, m_Label);
    }
    if (!m_Pending.empty())
        TEVRA_LOG_WARNING("%zu objects read from files were never registered", m_Pending.size());
}

// --- Remapper ---

int32_t PersistentManager::FindFileIndexUnlocked(const char* path) const
{
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        if (m_Files[i]->path == path)
            return static_cast<int32_t>(i + 1);
    }
    return 0;
}

int32_t PersistentManager::GetOrAddFileUnlocked(const char* path)
{
    const int32_t existing = FindFileIndexUnlocked(path);
    if (existing != 0)
        return existing;
    File* file = TEVRA_NEW(File, m_Label)();
    file->path.assign(path);
    m_Files.push_back(file);
    return static_cast<int32_t>(m_Files.size());
}

PersistentManager::File* PersistentManager::GetFileUnlocked(int32_t fileIndex) const
{
    if (fileIndex <= 0 || static_cast<size_t>(fileIndex) > m_Files.size())
        return nullptr;
    return m_Files[static_cast<size_t>(fileIndex - 1)];
}

int32_t PersistentManager::MapUnlocked(int32_t fileIndex, int64_t localID)
{
    File* file = GetFileUnlocked(fileIndex);
    if (file == nullptr)
        return 0;
    auto found = file->localToInstanceID.find(localID);
    if (found != file->localToInstanceID.end())
        return found->second;
    FAIL_IF_V(m_NextInstanceID > 0x7FFFFFFD, 0, "The persistent manager has run out of instance IDs");
    const int32_t instanceID = m_NextInstanceID;
    m_NextInstanceID += 2;
    file->localToInstanceID.insert(localID, instanceID);
    m_Locations.insert(instanceID, Location{fileIndex, localID});
    return instanceID;
}

int32_t PersistentManager::GetInstanceIDFromPathAndLocalID(const char* path, int64_t localID)
{
    FAIL_IF_V(path == nullptr || path[0] == 0, 0, "An object reference needs a file path");
    Mutex::AutoLock lock(m_Mutex);
    return MapUnlocked(GetOrAddFileUnlocked(path), localID);
}

void PersistentManager::InstanceIDToFileAndLocalID(int32_t instanceID, int32_t& fileIndex, int64_t& localID)
{
    fileIndex = 0;
    localID = 0;
    if (instanceID == 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Locations.find(instanceID);
    if (found == m_Locations.end())
        return;
    fileIndex = found->second.fileIndex;
    localID = found->second.localID;
}

int32_t PersistentManager::FileAndLocalIDToInstanceID(int32_t fileIndex, int64_t localID)
{
    if (fileIndex == 0 && localID == 0)
        return 0;
    Mutex::AutoLock lock(m_Mutex);
    FAIL_IF_V(GetFileUnlocked(fileIndex) == nullptr, 0,
              "Object reference names file index %d, which is not known (%zu files)", fileIndex, m_Files.size());
    return MapUnlocked(fileIndex, localID);
}

const char* PersistentManager::GetPathName(int32_t fileIndex) const
{
    Mutex::AutoLock lock(m_Mutex);
    File* file = GetFileUnlocked(fileIndex);
    return file != nullptr ? file->path.c_str() : nullptr;
}

// --- Stored objects ---

bool PersistentManager::StoreObject(Object& object, const char* path, int64_t localID)
{
    FAIL_IF_V(path == nullptr || path[0] == 0, false, "Cannot store object %d without a file path",
              object.GetInstanceID());
    FAIL_IF_V(object.GetInstanceID() == 0, false, "Cannot store an unregistered object of class %s",
              object.GetClassName());
    int32_t fileIndex;
    {
        Mutex::AutoLock lock(m_Mutex);
        fileIndex = GetOrAddFileUnlocked(path);
        File* file = GetFileUnlocked(fileIndex);
        auto mapped = file->localToInstanceID.find(localID);
        FAIL_IF_V(mapped != file->localToInstanceID.end() && mapped->second != object.GetInstanceID(), false,
                  "Local identifier %lld of \"%s\" already names object %d", static_cast<long long>(localID), path,
                  mapped->second);
        auto location = m_Locations.find(object.GetInstanceID());
        FAIL_IF_V(location != m_Locations.end() &&
                      (location->second.fileIndex != fileIndex || location->second.localID != localID),
                  false, "Object %d is already stored elsewhere", object.GetInstanceID());
        file->localToInstanceID.insert(localID, object.GetInstanceID());
        m_Locations.insert(object.GetInstanceID(), Location{fileIndex, localID});
    }
    // Written outside the lock: the references are translated by this manager.
    BinaryWrite writer(kTransferFileReferences, m_Label);
    object.VirtualTransfer(writer);
    FAIL_IF_V(writer.HasError(), false, "Object %d of class %s could not be written", object.GetInstanceID(),
              object.GetClassName());

    Mutex::AutoLock lock(m_Mutex);
    SetImageUnlocked(*GetFileUnlocked(fileIndex), localID, object.GetType()->persistentTypeID, writer.GetData(),
                     writer.GetSize());
    object.SetIsPersistent(true);
    return true;
}

void PersistentManager::SetImageUnlocked(File& file, int64_t localID, int32_t classID, const void* bytes, size_t size)
{
    StoredImage* image;
    auto existing = file.images.find(localID);
    if (existing != file.images.end())
        image = existing->second;
    else
    {
        image = TEVRA_NEW(StoredImage, m_Label)(StoredImage{0, dynamic_array<uint8_t>(m_Label)});
        file.images.insert(localID, image);
    }
    image->classID = classID;
    const uint8_t* first = static_cast<const uint8_t*>(bytes);
    image->bytes.assign(first, first + size);
}

int32_t PersistentManager::StoreObjectImage(const char* path, int64_t localID, int32_t classID, const void* bytes,
                                            size_t size)
{
    FAIL_IF_V(path == nullptr || path[0] == 0, 0, "Cannot store an object image without a file path");
    FAIL_IF_V(bytes == nullptr && size != 0, 0, "Cannot store an object image without its bytes");
    Mutex::AutoLock lock(m_Mutex);
    const int32_t fileIndex = GetOrAddFileUnlocked(path);
    const int32_t instanceID = MapUnlocked(fileIndex, localID);
    if (instanceID != 0)
        SetImageUnlocked(*GetFileUnlocked(fileIndex), localID, classID, bytes, size);
    return instanceID;
}

void PersistentManager::UnloadFileImages(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    File* file = GetFileUnlocked(FindFileIndexUnlocked(path));
    if (file == nullptr)
        return;
    for (auto& image : file->images)
        TEVRA_DELETE(image.second, m_Label);
    file->images.clear();
}

// --- Loading ---

PersistentManager::StoredImage* PersistentManager::FindImageUnlocked(int32_t instanceID) const
{
    auto location = m_Locations.find(instanceID);
    if (location == m_Locations.end())
        return nullptr;
    File* file = GetFileUnlocked(location->second.fileIndex);
    if (file == nullptr)
        return nullptr;
    auto image = file->images.find(location->second.localID);
    return image != file->images.end() ? image->second : nullptr;
}

bool PersistentManager::CopyImageUnlocked(int32_t instanceID, int32_t& classID, dynamic_array<uint8_t>& bytes)
{
    const StoredImage* image = FindImageUnlocked(instanceID);
    if (image == nullptr)
        return false;
    classID = image->classID;
    bytes = image->bytes;
    return true;
}

Object* PersistentManager::ReadObject(int32_t instanceID, int32_t classID, const dynamic_array<uint8_t>& bytes)
{
    const TypeRecord* type = TypeManager::Get().FindTypeByClassID(classID);
    FAIL_IF_V(type == nullptr, nullptr, "Object %d names class ID %d, which this build does not register", instanceID,
              classID);
    Object* object =
        Object::CreateByType(TypeOf<Object>(), type, instanceID, kMemBaseObject, kCreateObjectFromLoadingThread);
    FAIL_IF_V(object == nullptr, nullptr, "Could not create object %d of class %s", instanceID, type->className);
    object->SetIsPersistent(true);
    ++t_LoadDepth;
    BinaryRead reader(bytes.data(), bytes.size(), kTransferFileReferences);
    object->VirtualTransfer(reader);
    --t_LoadDepth;
    if (reader.HasError())
    {
        TEVRA_LOG_ERROR("The stored data of object %d (%s) is damaged; the object is not loaded", instanceID,
                        type->className);
        DeleteObjectWithoutUnregister(object);
        return nullptr;
    }
    object->AwakeOnLoadingThread();
    return object;
}

Object* PersistentManager::LoadObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* loaded = Object::IDToPointer(instanceID))
        return loaded;
    return LoadMissingObject(instanceID);
}

Object* PersistentManager::LoadMissingObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    int32_t classID = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    Object* pendingObject = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_Locations.find(instanceID) == m_Locations.end())
            return nullptr;
        auto pending = m_Pending.find(instanceID);
        if (pending != m_Pending.end())
        {
            pendingObject = pending->second;
            m_Pending.erase(pending);
        }
        else if (t_LoadDepth > 0)
        {
            TEVRA_LOG_ERROR("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                            "(Constructors of scripts run while loading; move such code to Awake or Start.)");
            return nullptr;
        }
        else if (!CopyImageUnlocked(instanceID, classID, bytes))
            return nullptr;
    }
    // Registered outside the manager's lock: the object-table lock is never taken under it.
    if (pendingObject != nullptr)
    {
        Object::RegisterInstanceIDLocked(pendingObject);
        return pendingObject;
    }
    Object* object = ReadObject(instanceID, classID, bytes);
    if (object == nullptr)
        return nullptr;
    Object::RegisterInstanceIDLocked(object);
    if (Object::IDToPointer(instanceID) != object)
    {
        DeleteObjectWithoutUnregister(object);
        return nullptr;
    }
    object->AwakeFromLoad(kAwakeFromLoadFromFile);
    return object;
}

Object* PersistentManager::LoadObjectOnLoadingThread(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::InstanceIDToObject(instanceID, true))
        return object;
    int32_t classID = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!CopyImageUnlocked(instanceID, classID, bytes))
            return nullptr;
    }
    Object* object = ReadObject(instanceID, classID, bytes);
    if (object != nullptr)
        AddPendingObject(object);
    return object;
}

void PersistentManager::LoadObjects(const int32_t* instanceIDs, size_t count)
{
    if (instanceIDs == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
        LoadObject(instanceIDs[i]);
}

Object* PersistentManager::FindPendingObject(int32_t instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Pending.find(instanceID);
    return found != m_Pending.end() ? found->second : nullptr;
}

void PersistentManager::AddPendingObject(Object* object)
{
    FAIL_IF(object == nullptr || object->GetInstanceID() == 0,
            "Only objects with an instance ID can wait for registration");
    Mutex::AutoLock lock(m_Mutex);
    auto existing = m_Pending.find(object->GetInstanceID());
    FAIL_IF(existing != m_Pending.end() && existing->second != object, "Object %d was read twice",
            object->GetInstanceID());
    m_Pending.insert(object->GetInstanceID(), object);
}

void PersistentManager::RegisterLoadedObjects()
{
    core::hash_map<int32_t, Object*> pending(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_Mutex);
        pending.swap(m_Pending);
    }
    ObjectTableLock lock;
    for (auto& entry : pending)
        Object::RegisterLoadedObject(entry.second);
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    const StoredImage* image = FindImageUnlocked(instanceID);
    if (image == nullptr)
        return false;
    const TypeRecord* type = TypeManager::Get().FindTypeByClassID(image->classID);
    return type != nullptr && !type->isAbstract && type->factory != nullptr;
}

int PersistentManager::FinishLoadingFile(const char*)
{
    return 0;
}

void PersistentManager::MakeObjectNotPersistent(int32_t instanceID, int mode)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    if (mode != 1)
        return;
    {
        Mutex::AutoLock lock(m_Mutex);
        auto location = m_Locations.find(instanceID);
        if (location != m_Locations.end())
        {
            File* file = GetFileUnlocked(location->second.fileIndex);
            if (file != nullptr)
            {
                file->localToInstanceID.erase(location->second.localID);
                auto image = file->images.find(location->second.localID);
                if (image != file->images.end())
                {
                    TEVRA_DELETE(image->second, m_Label);
                    file->images.erase(image);
                }
            }
            m_Locations.erase(location);
        }
    }
    if (object != nullptr)
        object->SetIsPersistent(false);
}
