#pragma once
// The registry that ties objects in memory to serialized files. Every file the engine can read
// has a file index; every object stored in a file is named by (file index, local ID) and gets a
// positive instance ID from the Remapper the first time anybody asks. The manager opens files on
// first use, produces objects of their stored class, reads their data through the file's reader,
// and makes them live in two steps: the data is read (any thread, usually the loading thread),
// then the object is integrated on the main thread (registered in the object table, woken with
// AwakeFromLoad). It also turns the (file ID, path ID) references stored in files into instance
// IDs, closes files no longer needed and keeps a table of path redirects.
//
// Abstract: naming files is left to the four path operations of the subclass (the player's is
// PathNamePersistentManager). One instance exists, reached through GetPersistentManager.
//
// Locks: the file mutex (slots, files, file-ID maps, the Remapper, redirects, every object read),
// then the integration mutex (pending objects), then the object table's lock. The loaded-set
// mutex is taken last and nothing inside it. Operations that may be entered with locks held take
// lock flags saying which mutexes the caller holds; entry points from other subsystems pass 0.
//
//   Object* object = GetPersistentManager().LoadObject(instanceID);      // main thread
//   GetPersistentManager().LoadWholeFile("Data/sharedassets0.assets");
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ObjectLoader.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/PendingObjectTable.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Mutex.h"

class AwakeFromLoadQueue;
class IManagedObjectHost;
class Object;
class Remapper;
struct TypeRecord;

// The progress of one list or file load, given by the loading code.
struct LoadProgress
{
    typedef void (*Callback)(Object* object, void* userData);
    struct CallbackEntry
    {
        Callback function;
        void* userData;
    };

    float* progressOutput = nullptr;
    float scale = 1.0f;
    float totalItems = 0.0f;
    float doneItems = 0.0f;
    dynamic_array<CallbackEntry> callbacks{kMemTempAlloc};

    // Done items grow by count, never beyond the total; the output gets scale * done / total, or
    // 1 when the total is 0.
    void ItemsDone(float count);
    void ObjectLoaded(Object* object) const;
};

class PersistentManager : public IObjectLoader
{
public:
    enum LockFlags : int
    {
        kLockFlagNone = 0,
        kFileLock = 1,
        kIntegrationLock = 2,
    };
    // Load flag of LoadFileObjects for a scene file: preallocated IDs, objects not persistent.
    enum LoadFlags : int
    {
        kLoadFlagNone = 0,
        kLoadFlagSceneFile = 1,
    };
    // Files read through the manager use cache blocks of this size without read-ahead.
    static constexpr size_t kCacheBlockSize = 7168;
    // Whole-file loads read through blocks of this size with read-ahead.
    static constexpr size_t kWholeFileCacheBlockSize = 1048576;

    explicit PersistentManager(MemLabelId label);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // --- Naming files (the subclass's) ---
    // The file index of an external file; created when options bit 0 allows.
    virtual int32_t FileIdentifierToFileIndex(const FileIdentifier& identifier, int options) = 0;
    // -1 when the path has no index and create is false; creating an index calls AddFileSlot.
    virtual int32_t PathNameToFileIndex(const core::string& path, bool create) = 0;
    virtual core::string FileIndexToPathName(int32_t fileIndex) = 0;
    virtual FileIdentifier FileIndexToFileIdentifier(int32_t fileIndex) = 0;

    // --- Loading objects ---
    // Main thread: the object of a positive instance ID that the object table does not hold,
    // registered and awakened; null when no file holds it, or (logged) when asked for while an
    // object's data is being read.
    Object* LoadObject(int32_t instanceID);
    // The pending object whose data was read, else read now; not integrated.
    Object* LoadObjectWithoutAwake(int32_t instanceID, int lockFlags);
    // For references met while another object is read: the object in memory, else the pending
    // one, else produced without being read (a later ReadProducedObjects reads it).
    Object* ProduceReferencedObject(int32_t instanceID, int lockFlags);
    // Reads the listed objects (not yet pending or in memory), sorted by file when asked.
    void LoadObjects(const int32_t* instanceIDs, size_t count, LoadProgress& progress, bool sortByFile, int lockFlags);
    // Reads all (count -1) or the listed objects of one file. instanceIDs receives their IDs (for
    // count -1 it may be null). 0, or 1 when the file does not open.
    int LoadFileObjects(const core::string& path, const int64_t* localIDs, int32_t* instanceIDs, int count,
                        int loadFlags, LoadProgress& progress, int lockFlags);
    // Main thread: reads every object of the file and integrates them. 0, or 1 when the file does
    // not open.
    int LoadWholeFile(const core::string& path);
    // Reads the object's data again from its file; false (logged) when it is not on disk.
    bool ReloadObjectFromDisk(Object& object);

    // --- Integration ---
    // Reads produced objects and awakens every pending object, until none is left.
    void IntegrateAllPendingObjects(int lockFlags);
    // Registers and awakens every pending object through one awake-from-load queue.
    void AwakePendingObjects();
    // Moves the listed pending objects into the caller's queue; absent IDs are skipped.
    void MovePendingObjectsToAwakeQueue(const int32_t* instanceIDs, size_t count, AwakeFromLoadQueue& queue,
                                        int lockFlags);
    // Appends the instance IDs of all pending objects, bucket by bucket, to the target (objects
    // stay pending) and adds their number to the published count when one is given.
    void QueuePendingForTimeSlicedAwake(dynamic_array<int32_t>& target, std::atomic<int32_t>* publishedCount,
                                        int lockFlags);
    bool TryLockIntegration();
    // The caller holds the integration mutex (TryLockIntegration); this releases it. A ready
    // pending object is registered and awakened outside the lock; null when it is not ready.
    // When another object holds its ID already, that object is returned, not awoken again.
    Object* IntegrateReadyObject(int32_t instanceID);
    // A ready pending object, under the integration mutex only; null when none.
    Object* FindReadyPendingObject(int32_t instanceID);

    // --- References and identity ---
    // A stored reference of the file (-1: the file being read) as an instance ID: 0 for local ID
    // 0 or a local file ID the file does not name.
    int32_t FileLocalReferenceToInstanceID(int32_t fileIndex, const LocalSerializedObjectIdentifier& reference,
                                           int lockFlags);
    // The reference relative to the file being written; (0, 0) when none is being written or the
    // ID is not known.
    LocalSerializedObjectIdentifier InstanceIDToFileLocalReference(int32_t instanceID);
    int32_t PathAndLocalIDToInstanceID(const core::string& path, int64_t localID);
    const TypeRecord* GetStoredClassOfObject(int32_t instanceID);
    bool IsObjectOnDisk(int32_t instanceID);
    // Forgets that the object came from its file; delete mode 1 also keeps its local ID from
    // loading again while the file stays open. Nothing for a loaded object that is not persistent.
    void DetachObjectFromFile(int32_t instanceID, int deleteMode);

    // --- Files and paths ---
    SerializedFile* GetFileAt(int32_t fileIndex, int lockFlags);
    SerializedFile* GetFileByPath(const core::string& path, int lockFlags);
    void GetLoadableLocalIDs(const core::string& path, dynamic_array<int64_t>& localIDs);
    void GetLocalIDsAndClasses(const core::string& path, dynamic_array<int64_t>& localIDs,
                               dynamic_array<const TypeRecord*>& classes);
    // Closes every open file that has no deleted local IDs.
    void UnloadUnusedFiles();
    // Closes the file of the path when it is open (with its deleted IDs when dropDeleted).
    void UnloadFile(const core::string& path, bool dropDeleted);
    bool IsPathInLoadedSet(const core::string& path);
    // An empty replacement removes the path's redirect. Consulted when a file opens.
    void SetPathRedirect(const core::string& path, const core::string& replacement);

    // For tests and tools.
    size_t GetPendingObjectCount();
    bool IsFileOpen(int32_t fileIndex);
    int32_t GetReadingFileIndex() const { return m_ReadingFileIndex; }

    // --- What the object model asks (IObjectLoader) ---
    Object* LoadMissingObject(int32_t instanceID) override;
    Object* ProduceReferencedObject(int32_t instanceID) override;
    Object* FindPendingObject(int32_t instanceID) override;
    bool IsObjectAvailable(int32_t instanceID) override;
    void MakeObjectNotPersistent(int32_t instanceID, int mode) override;
    void InstanceIDToFileAndLocalID(int32_t instanceID, int32_t& fileIndex, int64_t& localID) override;
    int32_t FileAndLocalIDToInstanceID(int32_t fileIndex, int64_t localID) override;

protected:
    // Appends one closed file slot and its two file-ID maps (the subclass's new file index).
    void AddFileSlot();
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }

private:
    // Sorted (key, value) pairs with binary search.
    class FileIDMap
    {
    public:
        // -1 when absent.
        int32_t Find(int32_t key) const;
        void Insert(int32_t key, int32_t value);
        void Clear() { m_Pairs.clear(); }

    private:
        std::vector<std::pair<int32_t, int32_t>, stl_allocator<std::pair<int32_t, int32_t>, kMemSerializationId>>
            m_Pairs;
    };

    struct FileSlot
    {
        SerializedFile* file = nullptr;
        int64_t highestLocalID = 0;
        dynamic_array<int64_t>* deletedLocalIDs = nullptr;
        int openResult = 0;
    };

    using PendingObject = PendingObjectTable::Entry;

    struct ReadRecord
    {
        int32_t fileIndex;
        int64_t localID;
        int32_t instanceID;
    };

    // Takes what the flags say is not held; returns the extended flags.
    int Lock(int needed, int lockFlags);
    void Unlock(int taken);

    FileSlot* OpenFileSlot(int32_t fileIndex);
    void RegisterExternals(int32_t fileIndex, SerializedFile& file);
    void CloseFileSlot(int32_t fileIndex, bool destroyDeletedList);
    SerializedFile* GetFileIfObjectAvailable(int32_t fileIndex, int64_t localID);
    void MarkLocalIDDeleted(int32_t fileIndex, int64_t localID);

    // What the file says of making one of its objects, looked up once for every step of its read.
    struct ProduceData
    {
        // The object's entry, while the file is open; null: the file has no such object.
        const SerializedFile::ObjectEntry* entry = nullptr;
        const TypeRecord* type = nullptr;
        LocalSerializedObjectIdentifier script; // localIdentifierInFile 0: no script
        MemLabelId label = kMemBaseObject;
    };
    static ProduceData GetProduceData(const SerializedFile& file, int64_t localID);

    Object* ProduceObject(const ProduceData& data, int32_t instanceID, int32_t fileIndex, int lockFlags);
    // The produced object hosts a script: it gets its script's class.
    void SetUpHostedScript(Object& object, const IManagedObjectHost& host, const ProduceData& data, int32_t fileIndex,
                           int lockFlags);
    // Reads the script asset of a script-hosting object before the object itself, unless it is
    // in memory or read already.
    void ReadScriptOfHost(const ProduceData& data, int32_t fileIndex, int lockFlags);
    // Logs why a stored reference to the object cannot be produced (not for a destroyed one).
    void ReportMissingReference(int32_t fileIndex, int64_t localID);
    // produced: whether this call made the object.
    PendingObject* FindOrProducePending(const ProduceData& data, int32_t fileIndex, int32_t instanceID,
                                        bool markRead, int lockFlags, bool* produced);
    Object* ReadObjectFromFile(int32_t instanceID, int32_t fileIndex, int64_t localID, SerializedFile* file,
                               bool isPersistent, int lockFlags);
    // The same, inline into a file's load loop.
    inline Object* ReadObjectFromFileInline(int32_t instanceID, int32_t fileIndex, int64_t localID,
                                            SerializedFile* file, bool isPersistent, int lockFlags);
    void ReadProducedObjects(int lockFlags);
    // Zeroes the IDs already pending or in the object table.
    void DropQueuedAndLoadedIDs(int32_t* instanceIDs, size_t count, int lockFlags);
    // Removes a ready entry and registers its object; null when the ID is not ready. `awaken`:
    // the object is the entry's and waits for its AwakeFromLoad. When another object holds the
    // ID already, the entry's object is deleted and the other one returned, not to be awoken.
    Object* TakeReadyObject(int32_t instanceID, bool& awaken);
    void RemovePending(int32_t instanceID);
    // Adds a pending entry's object to the queue, with the ID and class it was made with.
    static void QueueToAwake(const PendingObject& entry, AwakeFromLoadQueue& queue);

    dynamic_array<FileSlot> m_FileSlots;
    std::vector<FileIDMap, stl_allocator<FileIDMap, kMemSerializationId>> m_GlobalToLocalFileIDs;
    std::vector<FileIDMap, stl_allocator<FileIDMap, kMemSerializationId>> m_LocalToGlobalFileIDs;
    Remapper* m_Remapper;
    std::vector<std::pair<core::string, core::string>,
                stl_allocator<std::pair<core::string, core::string>, kMemSerializationId>>
        m_PathRedirects;
    int32_t m_ReadingFileIndex = -1;
    int32_t m_WritingFileIndex = -1;
    std::set<core::string, std::less<core::string>, stl_allocator<core::string, kMemSerializationId>> m_LoadedPathSet;
    PendingObjectTable m_PendingObjects;
    Mutex m_FileMutex;
    Mutex m_IntegrationMutex;
    Mutex m_LoadedSetMutex;
    MemLabelId m_MemLabel;
};

// The installed manager; null until one is installed.
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();
// Installs the manager (null removes it); it also becomes the object model's loader.
void SetPersistentManager(PersistentManager* manager);
// Destroys the installed manager, frees it with the "Manager" label and clears the global.
void CleanupPersistentManager();
