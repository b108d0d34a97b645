#pragma once
// The persistent manager maps objects to the files that hold them: a remapper between instance
// IDs and (file index, local identifier) pairs, the loading of objects by instance ID, and the
// objects that the loading thread has read but the main thread has not registered yet.
//
// This is the part of the manager that the object model calls. Files here are images held in
// memory (StoreObject writes one object's plain stream under a path and local identifier);
// reading serialized files from disk comes with the file-format reader. File indices are the
// 1-based positions of the paths the manager knows; 0 names no file.
//
// Every operation takes the manager's own lock; none holds it while an object is read, so a
// transfer may call back into the manager.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ObjectLoader.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"

class Object;

class PersistentManager : public IObjectLoader
{
public:
    explicit PersistentManager(MemLabelId label = kMemSerialization);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // --- Remapper ---
    // The instance ID of that object of that file, creating the entry when needed: positive
    // IDs 2, 4, 6, ...; 0 for an empty path.
    int32_t GetInstanceIDFromPathAndLocalID(const char* path, int64_t localID);
    // (0, 0) for ID 0 or an ID the remapper does not know.
    void InstanceIDToFileAndLocalID(int32_t instanceID, int32_t& fileIndex, int64_t& localID) override;
    // 0 for (0, 0); the entry is created when needed; an unknown file index gives 0 and an error.
    int32_t FileAndLocalIDToInstanceID(int32_t fileIndex, int64_t localID) override;
    // The path of a 1-based file index; null when out of range.
    const char* GetPathName(int32_t fileIndex) const;

    // --- Stored objects ---
    // Writes the object's plain stream (references as file references) as the image of that
    // object of that file, and maps the object's instance ID to it. False when the object
    // cannot be written.
    bool StoreObject(Object& object, const char* path, int64_t localID);
    // Stores raw bytes as the image of an object of a class, mapping (path, local ID) to an
    // instance ID; returns that ID (0 on failure). Reading checks the bytes when the object loads.
    int32_t StoreObjectImage(const char* path, int64_t localID, int32_t classID, const void* bytes, size_t size);
    // Drops every image of a file (as if the file were closed); mappings stay.
    void UnloadFileImages(const char* path);

    // --- Loading ---
    // Null when the remapper does not know the ID. An object read by the loading thread is
    // registered and returned; otherwise it is read from its image now. A load requested while
    // one is running on this thread is refused with an error.
    Object* LoadObject(int32_t instanceID);
    // LoadObject for a caller that has just searched the object table: no second search.
    Object* LoadMissingObject(int32_t instanceID) override;
    // The object from the instance-ID table, else from the objects read but not registered,
    // else read now and kept unregistered; null when the remapper does not map the ID.
    Object* LoadObjectOnLoadingThread(int32_t instanceID) override;
    void LoadObjects(const int32_t* instanceIDs, size_t count);
    // The object with that ID that the loading thread read and did not register yet, or null.
    Object* FindPendingObject(int32_t instanceID) override;
    // Hands an object read on the loading thread (created unregistered with its ID) to the
    // manager until RegisterLoadedObjects.
    void AddPendingObject(Object* object);
    // Under the object-table lock registers every pending object.
    void RegisterLoadedObjects();
    // True when the ID maps to an image whose class is registered and not abstract.
    bool IsObjectAvailable(int32_t instanceID) override;
    // 0 on success; images are complete as soon as they are stored.
    int FinishLoadingFile(const char* path);
    // With mode 1: forgets the object's entry in its file and its instance ID, and clears the
    // object's persistent bit. Nothing for a loaded object that is not persistent.
    void MakeObjectNotPersistent(int32_t instanceID, int mode) override;

private:
    struct StoredImage
    {
        int32_t classID;
        dynamic_array<uint8_t> bytes;
    };
    struct File
    {
        core::string path;
        core::hash_map<int64_t, int32_t> localToInstanceID;
        core::hash_map<int64_t, StoredImage*> images;
    };
    struct Location
    {
        int32_t fileIndex;
        int64_t localID;
    };

    int32_t FindFileIndexUnlocked(const char* path) const;
    int32_t GetOrAddFileUnlocked(const char* path);
    int32_t MapUnlocked(int32_t fileIndex, int64_t localID);
    File* GetFileUnlocked(int32_t fileIndex) const;
    // The image an instance ID maps to, or null.
    StoredImage* FindImageUnlocked(int32_t instanceID) const;
    // Creates the object of an image, unregistered, and reads it; null on failure.
    Object* ReadObject(int32_t instanceID, int32_t classID, const dynamic_array<uint8_t>& bytes);
    bool CopyImageUnlocked(int32_t instanceID, int32_t& classID, dynamic_array<uint8_t>& bytes);
    void SetImageUnlocked(File& file, int64_t localID, int32_t classID, const void* bytes, size_t size);

    MemLabelId m_Label;
    mutable Mutex m_Mutex;
    dynamic_array<File*> m_Files;
    core::hash_map<int32_t, Location> m_Locations;
    core::hash_map<int32_t, Object*> m_Pending;
    int32_t m_NextInstanceID;
};

// The installed manager; null until one is installed (the player installs its manager at
// start-up).
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();
void SetPersistentManager(PersistentManager* manager);
