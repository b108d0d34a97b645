/*
 * Turns instance IDs into live objects: it finds the file and local ID behind each one, creates
 * the object, reads its data, and finally registers and wakes it. New objects first sit in
 * m_PendingObjects; a reference met during a read merely adds an unread entry there, which
 * ReadProducedObjects reads later. The file mutex covers file slots, ID maps and reads, the
 * integration mutex covers changes to the pending objects, and a path needing both takes the file
 * mutex first. Methods with a lockFlags parameter take just the locks those flags do not name.
 * Some paths lock a mutex their thread already holds, so both must be re-entrant.
 */
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/IManagedObjectHost.h"
#include <algorithm>
#include <atomic>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/ReloadedObjectLinks.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Null until SetPersistentManager installs a manager. CleanupPersistentManager deletes whatever is
// installed, using kMemManager.
PersistentManager* s_PersistentManager = nullptr;

// How many objects of a file load are read under one taking of the integration lock.
const size_t kObjectsReadPerIntegrationLock = 16;

// How many objects ahead a file load fetches the file's entries: the reads of that many objects
// take longer than an entry takes to arrive from memory.
const size_t kEntryPrefetchDistance = 8;

// The two built-in resource files are read with the built-in resource option.
const char* const kBuiltinResourcePaths[] = {"library/tevra default resources", "library/tevra editor resources"};

// The whole path must match apart from letter case. OpenFileSlot passes the path as it was before
// any redirect, so a redirected built-in file still gets the option.
bool IsBuiltinResourcePath(const core::string& path)
{
    for (const char* builtin : kBuiltinResourcePaths)
    {
        if (StrICmp(path.c_str(), builtin) == 0)
            return true;
    }
    return false;
}

// Sorting with this finishes one file before the next and goes through each by rising local ID:
// (2, 90) comes before (3, 5), and (3, 5) before (3, 8).
bool ByFileThenLocalID(int32_t fileA, int64_t localA, int32_t fileB, int64_t localB)
{
    if (fileA != fileB)
        return fileA < fileB;
    return localA < localB;
}
} // namespace

// --- Global access ---

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

// Code that can run before installation or after cleanup has to use GetPersistentManagerPtr and
// test for null.
PersistentManager& GetPersistentManager()
{
    if (TEVRA_UNLIKELY(s_PersistentManager == nullptr))
        TEVRA_LOG_FATAL("The persistent manager is used before it was installed");
    return *s_PersistentManager;
}

// Changes the global pointer and the loader hook together, so both name the same manager. Null
// uninstalls both; the previous manager is not deleted here.
void SetPersistentManager(PersistentManager* manager)
{
    s_PersistentManager = manager;
    // Objects reach the manager only through the loader hook.
    SetObjectLoader(manager);
}

void CleanupPersistentManager()
{
    // The global pointer and the hook are cleared before the delete, so that code run by the
    // destructor cannot reach a half-destroyed manager through them.
    PersistentManager* manager = s_PersistentManager;
    SetPersistentManager(nullptr);
    if (manager != nullptr)
        TEVRA_DELETE(manager, kMemManager);
}

// --- Progress ---

void LoadProgress::ItemsDone(float count)
{
    // The cap keeps the fraction from passing scale when more items are reported than were
    // announced. With totalItems 200, scale 0.5 and 50 items done, the output becomes 0.5 * 50 /
    // 200 = 0.125. A total of zero stores 1.0 and so avoids a division by zero.
    doneItems = std::min(doneItems + count, totalItems);
    // The output is an operation's progress, which the main thread reads while this thread loads.
    if (progressOutput != nullptr)
        std::atomic_ref<float>(*progressOutput)
            .store(totalItems == 0.0f ? 1.0f : scale * doneItems / totalItems, std::memory_order_relaxed);
}

// Callbacks run in list order on the thread that loads. The loaders pass on a null object when a
// read failed, so a callback has to test for it.
void LoadProgress::ObjectLoaded(Object* object) const
{
    for (const CallbackEntry& entry : callbacks)
        entry.function(object, entry.userData);
}

// --- File-ID maps ---

int32_t PersistentManager::FileIDMap::Find(int32_t key) const
{
    // Pairs are sorted by key with no key twice, so lower_bound stops at the key or at the next
    // larger one, and the key test tells which. With pairs (1, 4) and (3, 9), Find(3) gives 9,
    // while Find(2) stops at key 3 and gives -1.
    auto position = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                     [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    return position != m_Pairs.end() && position->first == key ? position->second : -1;
}

// A key already present has its value replaced, so the last insertion wins. RegisterExternals
// relies on this when it enters the file itself last.
void PersistentManager::FileIDMap::Insert(int32_t key, int32_t value)
{
    auto position = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                     [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    if (position != m_Pairs.end() && position->first == key)
        position->second = value;
    else
        m_Pairs.insert(position, std::make_pair(key, value));
}

// --- Construction ---

PersistentManager::PersistentManager(MemLabelId label)
    : m_FileSlots(label),
      m_Remapper(TEVRA_NEW(Remapper, kMemSerialization)()),
      m_PendingObjects(label),
      m_MemLabel(label)
{
}

PersistentManager::~PersistentManager()
{
    {
        Mutex::AutoLock lock(m_FileMutex);
        for (size_t i = 0; i < m_FileSlots.size(); ++i)
            CloseFileSlot(static_cast<int32_t>(i), true);
        TEVRA_DELETE(m_Remapper, kMemSerialization);
        m_Remapper = nullptr;
    }
    // Objects produced but never integrated belong to nobody else.
    m_PendingObjects.ForEach([](PendingObject& entry) { DeleteObjectWithoutUnregister(entry.object); });
}

// Takes the locks in needed that the caller does not hold yet and returns them for the matching
// Unlock. With needed = file and integration and lockFlags = file, missing is integration alone,
// so the later Unlock leaves the caller's file lock in place. The file mutex comes first; a thread
// taking the two in the other order could deadlock with this one.
int PersistentManager::Lock(int needed, int lockFlags)
{
    const int missing = needed & ~lockFlags;
    if (missing & kFileLock)
        m_FileMutex.Lock();
    if (missing & kIntegrationLock)
        m_IntegrationMutex.Lock();
    return missing;
}

// Expects the value Lock returned, not the flags passed to it. Zero releases nothing, so a call
// that took no lock needs no special case.
void PersistentManager::Unlock(int taken)
{
    if (taken & kIntegrationLock)
        m_IntegrationMutex.Unlock();
    if (taken & kFileLock)
        m_FileMutex.Unlock();
}

// --- File slots ---

void PersistentManager::AddFileSlot()
{
    // The three arrays share one file index and must grow together: code that checks an index
    // against m_FileSlots goes on to use it in the other two.
    m_FileSlots.push_back(FileSlot());
    m_GlobalToLocalFileIDs.emplace_back();
    m_LocalToGlobalFileIDs.emplace_back();
}

// Returns the slot with its file open, opening it on first use. The result is null when the index
// is out of range, the path is empty, the file does not exist or opening fails; slot.file then
// stays null, so the next call tries again. No lock is taken here, so the caller must hold the
// file lock.
PersistentManager::FileSlot* PersistentManager::OpenFileSlot(int32_t fileIndex)
{
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_FileSlots.size())
        return nullptr;
    FileSlot& slot = m_FileSlots[static_cast<size_t>(fileIndex)];
    if (slot.file != nullptr)
        return &slot;

    const core::string path = FileIndexToPathName(fileIndex);
    if (path.empty())
        return nullptr;
    core::string resolved = path;
    // A redirect replaces just the location on disk; the slot keeps its index and original path. A
    // file already open has returned above, so a redirect set later takes effect the next time the
    // slot is opened.
    for (const auto& redirect : m_PathRedirects)
    {
        if (StrICmp(redirect.first.c_str(), path.c_str()) == 0)
        {
            resolved = redirect.second;
            break;
        }
    }
    if (!IsFileCreated(resolved))
        return nullptr;
    const uint32_t options = IsBuiltinResourcePath(path) ? static_cast<uint32_t>(kTransferBuiltinResourceFile) : 0u;

    SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    // The file owns the images it is handed (and frees them with the file label).
    ResourceImageGroup images;
    const char* const extensions[] = {"resG", "res"};
    // For a file resolved to level0 this looks for level0.resG as image 0 and level0.res as image
    // 1. A missing image does not stop the opening.
    for (int image = 0; image < 2; ++image)
    {
        const core::string imagePath = resolved + "." + extensions[image];
        if (IsFileCreated(imagePath))
            images.images[image] = TEVRA_NEW(ResourceImage, kMemFile)(imagePath);
    }
    slot.openResult =
        file->OpenForReading(resolved, images, kCacheBlockSize, false, options, 0, SerializedFile::kWholeStream);
    if (slot.openResult != SerializedFile::kOpenSucceeded)
    {
        // The reason for the failure stays readable in slot.openResult after the file object is
        // given up.
        file->Release();
        return nullptr;
    }
    slot.file = file;
    RegisterExternals(fileIndex, *file);
    // RegisterExternals may have added slots, so the slot is indexed again instead of returning
    // the reference taken above.
    return &m_FileSlots[static_cast<size_t>(fileIndex)];
}

void PersistentManager::RegisterExternals(int32_t fileIndex, SerializedFile& file)
{
    // Naming an external may add file slots: the slot is looked up again, never held.
    FileSlot& slot = m_FileSlots[static_cast<size_t>(fileIndex)];
    // Taking the maximum keeps a higher value the slot already had from an earlier opening.
    slot.highestLocalID = std::max(slot.highestLocalID, file.GetHighestLocalID());
    const size_t count = file.GetExternalCount();
    // Externals are numbered from 1 because 0 stands for the file itself, hence GetExternal(j -
    // 1). An external that gets no index is skipped but still uses up its number: if the second of
    // three fails, the others keep 1 and 3.
    for (size_t j = 1; j <= count; ++j)
    {
        const int32_t globalIndex = FileIdentifierToFileIndex(file.GetExternal(j - 1), 3);
        if (globalIndex < 0)
            continue;
        m_GlobalToLocalFileIDs[static_cast<size_t>(fileIndex)].Insert(globalIndex, static_cast<int32_t>(j));
        m_LocalToGlobalFileIDs[static_cast<size_t>(fileIndex)].Insert(static_cast<int32_t>(j), globalIndex);
    }
    // Entered after the externals, so that a file which also lists itself maps its own index to
    // local file ID 0 and not to the external's number.
    m_GlobalToLocalFileIDs[static_cast<size_t>(fileIndex)].Insert(fileIndex, 0);
    m_LocalToGlobalFileIDs[static_cast<size_t>(fileIndex)].Insert(0, fileIndex);
}

// The slot itself stays, so its index remains valid and the file can be opened again, which fills
// the cleared ID maps anew. With destroyDeletedList false the deleted local IDs outlive the
// closing, and those objects stay unavailable after reopening.
void PersistentManager::CloseFileSlot(int32_t fileIndex, bool destroyDeletedList)
{
    FileSlot& slot = m_FileSlots[static_cast<size_t>(fileIndex)];
    if (destroyDeletedList && slot.deletedLocalIDs != nullptr)
    {
        TEVRA_DELETE(slot.deletedLocalIDs, kMemSerialization);
        slot.deletedLocalIDs = nullptr;
    }
    if (slot.file != nullptr)
    {
        slot.file->Release();
        slot.file = nullptr;
    }
    m_GlobalToLocalFileIDs[static_cast<size_t>(fileIndex)].Clear();
    m_LocalToGlobalFileIDs[static_cast<size_t>(fileIndex)].Clear();
}

SerializedFile* PersistentManager::GetFileAt(int32_t fileIndex, int lockFlags)
{
    if (fileIndex == -1)
        return nullptr;
    // The returned file belongs to its slot and is released by CloseFileSlot. A caller that goes
    // on using the pointer should hold the file lock itself and say so in lockFlags.
    const int taken = Lock(kFileLock, lockFlags);
    FileSlot* slot = OpenFileSlot(fileIndex);
    Unlock(taken);
    return slot != nullptr ? slot->file : nullptr;
}

SerializedFile* PersistentManager::GetFileByPath(const core::string& path, int lockFlags)
{
    const int taken = Lock(kFileLock, lockFlags);
    SerializedFile* file = GetFileAt(PathNameToFileIndex(path, true), lockFlags | kFileLock);
    Unlock(taken);
    return file;
}

bool PersistentManager::IsFileOpen(int32_t fileIndex)
{
    Mutex::AutoLock lock(m_FileMutex);
    return fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_FileSlots.size() &&
           m_FileSlots[static_cast<size_t>(fileIndex)].file != nullptr;
}

// Gives null both for an object the file does not hold and for one marked deleted, even though the
// latter's data is still in the file. It may open the file, and the caller must hold the file
// lock.
SerializedFile* PersistentManager::GetFileIfObjectAvailable(int32_t fileIndex, int64_t localID)
{
    if (fileIndex == -1)
        return nullptr;
    FileSlot* slot = OpenFileSlot(fileIndex);
    if (slot == nullptr || !slot->file->HasObject(localID))
        return nullptr;
    if (slot->deletedLocalIDs != nullptr && std::find(slot->deletedLocalIDs->begin(), slot->deletedLocalIDs->end(),
                                                      localID) != slot->deletedLocalIDs->end())
        return nullptr;
    return slot->file;
}

void PersistentManager::MarkLocalIDDeleted(int32_t fileIndex, int64_t localID)
{
    // A deletion is recorded only if the file can be opened. Once the list has an entry,
    // UnloadUnusedFiles keeps the file open.
    FileSlot* slot = OpenFileSlot(fileIndex);
    if (slot == nullptr)
        return;
    if (slot->deletedLocalIDs == nullptr)
        slot->deletedLocalIDs = TEVRA_NEW(dynamic_array<int64_t>, kMemSerialization)(kMemSerialization);
    slot->deletedLocalIDs->push_back(localID);
}

// --- Producing and reading ---

PersistentManager::ProduceData PersistentManager::GetProduceData(const SerializedFile& file, int64_t localID)
{
    ProduceData data;
    // One lookup fills class, script reference and memory label along with the entry.
    // ProduceObject turns a null entry into a null object.
    data.entry = file.GetProduceData(localID, data.type, data.script, data.label);
    return data;
}

// Inline into FindOrProducePending: on the path of every object a load makes.
__attribute__((always_inline)) inline Object*
PersistentManager::ProduceObject(const ProduceData& data, int32_t instanceID, int32_t fileIndex, int lockFlags)
{
    // The object is made with its ID but not registered, and it is not pending yet either:
    // FindOrProducePending adds it, and registration waits for integration.
    if (data.entry == nullptr)
        return nullptr;
    const TypeRecord* type = data.type;
    FAIL_IF_V(type == nullptr, nullptr, "Could not produce class with NULL type.");
    // Every class derives from Object: no base to check.
    Object* object = Object::CreateByType(nullptr, type, instanceID, data.label, kCreateObjectFromLoadingThread);
    FAIL_IF_V(object == nullptr, nullptr,
              "Could not produce class with ID %d.\nThis could be caused by a class being stripped from the build "
              "even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
              type->persistentTypeID);
    // An object that hosts a script gets it now, so that it has its script's class (and an
    // instance to compare stored layouts with) before it is read, and so that a reference to it
    // read meanwhile (a field of another object being read) finds an object of that class.
    if (data.script.localIdentifierInFile != 0)
        if (const IManagedObjectHost* host = GetManagedObjectHostInterface(type))
            SetUpHostedScript(*object, *host, data, fileIndex, lockFlags);
    return object;
}

void PersistentManager::SetUpHostedScript(Object& object, const IManagedObjectHost& host, const ProduceData& data,
                                          int32_t fileIndex, int lockFlags)
{
    // A script asset on disk is read here: it holds no references, so reading it reads nothing
    // else.
    ReadScriptOfHost(data, fileIndex, lockFlags);
    // The pending objects are searched before the object table, because the script may have been
    // read just above and not be integrated yet. If neither has it, or the object under that ID is
    // of another class, scriptObject is null, and SetupScript is still called with the ID.
    const int32_t scriptID = FileLocalReferenceToInstanceID(fileIndex, data.script, lockFlags);
    Object* scriptObject = nullptr;
    if (const PendingObject* pending = m_PendingObjects.Find(scriptID))
        scriptObject = pending->object;
    else
    {
        ObjectTableLock tableLock;
        scriptObject = Object::IDToPointer(scriptID);
    }
    if (scriptObject != nullptr && !host.IsScriptType(scriptObject->GetType()))
        scriptObject = nullptr;
    host.SetupScript(object, scriptID, scriptObject);
}

void PersistentManager::ReadScriptOfHost(const ProduceData& data, int32_t fileIndex, int lockFlags)
{
    // Ends without reading when there is no script, the class hosts none, the asset is already
    // ready or loaded, or the file does not offer a script asset under that ID. An asset that was
    // merely produced for a reference is pending but not ready, so it is read now.
    if (data.entry == nullptr || data.script.localIdentifierInFile == 0)
        return;
    const IManagedObjectHost* host = GetManagedObjectHostInterface(data.type);
    if (host == nullptr)
        return;
    const int32_t scriptID = FileLocalReferenceToInstanceID(fileIndex, data.script, lockFlags);
    if (scriptID == 0)
        return;
    {
        // Both looks under the integration lock, which the main thread holds while it moves a
        // ready object from the pending objects into the object table: looked for in one and then
        // the other without it, the asset could be missed in both and read again as a second
        // object under its ID.
        const int taken = Lock(kIntegrationLock, lockFlags);
        const PendingObject* pending = m_PendingObjects.Find(scriptID);
        bool read = pending != nullptr && pending->ready;
        if (!read)
        {
            ObjectTableLock tableLock;
            read = Object::IDToPointer(scriptID) != nullptr;
        }
        Unlock(taken);
        if (read)
            return;
    }
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(scriptID, identifier))
        return;
    SerializedFile* scriptFile = GetFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (scriptFile == nullptr)
        return;
    const ProduceData scriptData = GetProduceData(*scriptFile, identifier.localIdentifierInFile);
    if (scriptData.entry == nullptr || !host->IsScriptType(scriptData.type))
        return;
    // Script assets hold no references: reading one here reads nothing else.
    ReadObjectFromFile(scriptID, identifier.serializedFileIndex, identifier.localIdentifierInFile, scriptFile, true,
                       lockFlags);
}

// Inline into its callers: the read of every object of a load and of every reference it makes.
__attribute__((always_inline)) inline PersistentManager::PendingObject*
PersistentManager::FindOrProducePending(const ProduceData& data, int32_t fileIndex, int32_t instanceID, bool markRead,
                                        int lockFlags, bool* produced)
{
    // Makes an object only if the ID has no entry yet, so that references from several objects
    // reach the same instance. Lookup and addition share one hold of the integration lock;
    // otherwise two threads could each add an entry. markRead is true when the caller reads the
    // data right after; with false the entry waits for ReadProducedObjects.
    const int taken = Lock(kIntegrationLock, lockFlags);
    PendingObject* result = nullptr;
    if (produced != nullptr)
        *produced = false;
    if (PendingObject* found = m_PendingObjects.Find(instanceID))
    {
        if (markRead)
            found->dataRead = true;
        result = found;
    }
    else if (Object* object = ProduceObject(data, instanceID, fileIndex, lockFlags | kIntegrationLock))
    {
        result = m_PendingObjects.Add(object, object->GetType(), instanceID, markRead);
        if (produced != nullptr)
            *produced = true;
    }
    Unlock(taken);
    return result;
}

Object* PersistentManager::ReadObjectFromFile(int32_t instanceID, int32_t fileIndex, int64_t localID,
                                              SerializedFile* file, bool isPersistent, int lockFlags)
{
    // An out-of-line copy for callers such as ReadScriptOfHost. The inline version calls that
    // method itself, so using it there directly would form a cycle that cannot be inlined.
    return ReadObjectFromFileInline(instanceID, fileIndex, localID, file, isPersistent, lockFlags);
}

__attribute__((always_inline)) inline Object*
PersistentManager::ReadObjectFromFileInline(int32_t instanceID, int32_t fileIndex, int64_t localID,
                                            SerializedFile* file, bool isPersistent, int lockFlags)
{
    // The file lock is held for the whole read, but the integration lock is taken only around the
    // table steps unless the caller already holds it. That lets another thread collect ready
    // objects during a long read. The result is null when the object cannot be found or made, or
    // when it was dropped for damaged data.
    const int taken = Lock(kFileLock, lockFlags);
    lockFlags |= kFileLock;
    if (file == nullptr)
        file = GetFileIfObjectAvailable(fileIndex, localID);
    Object* object = nullptr;
    bool produced = false;
    uint32_t pendingPlace = 0;
    const SerializedFile::ObjectEntry* entry = nullptr;
    if (file != nullptr)
    {
        // A behaviour read before its script asset would find no class for its stored fields (the
        // asset may come later in the same file): the asset is read first.
        const ProduceData data = GetProduceData(*file, localID);
        entry = data.entry;
        if (data.script.localIdentifierInFile != 0)
            ReadScriptOfHost(data, fileIndex, lockFlags);
        // The entry may move when the table grows while the object is read: keep the object and
        // the entry's place.
        PendingObject* pending = FindOrProducePending(data, fileIndex, instanceID, true, lockFlags, &produced);
        object = pending != nullptr ? pending->object : nullptr;
        pendingPlace = pending != nullptr ? m_PendingObjects.PlaceOf(*pending) : 0;
    }
    if (object != nullptr)
    {
        // Every read defers references: objects they name are produced, never read recursively.
        // Only a script asset is read while another object's read is under way (its host was
        // produced): that read's file is back in place after it.
        const int32_t outerReadingFileIndex = m_ReadingFileIndex;
        // FileLocalReferenceToInstanceID resolves references against this index when it is given
        // -1, and LoadObject refuses to load while it is set.
        m_ReadingFileIndex = fileIndex;
        // A pending object whose entry the file does not hold (null) reads as not found.
        const bool complete =
            entry != nullptr && file->ReadObjectAt(*entry, 1, isPersistent, nullptr, nullptr, *object);
        m_ReadingFileIndex = outerReadingFileIndex;

        const int integrationTaken = Lock(kIntegrationLock, lockFlags);
        if (!complete && produced)
        {
            // Damaged data (already reported by the file): an object nobody has been handed yet is
            // dropped rather than woken half read. One that other objects already point at stays.
            RemovePending(instanceID);
            DeleteObjectWithoutUnregister(object);
            object = nullptr;
        }
        else
        {
            // The ready flag is set last and under the integration lock, so TakeReadyObject and
            // FindReadyPendingObject cannot hand out the object before this call has finished.
            object->AwakeOnLoadingThread();
            if (PendingObject* entry = m_PendingObjects.FindAt(pendingPlace, instanceID))
                entry->ready = true;
        }
        Unlock(integrationTaken);
    }
    Unlock(taken);
    return object;
}

void PersistentManager::RemovePending(int32_t instanceID)
{
    m_PendingObjects.Erase(instanceID);
}

void PersistentManager::ReadProducedObjects(int lockFlags)
{
    const int taken = Lock(kFileLock, lockFlags);
    lockFlags |= kFileLock;
    dynamic_array<ReadRecord> records(kMemTempAlloc);
    records.reserve(100);
    // Works in rounds, because reading an object can produce more. If B is unread and refers to C,
    // round one reads B and produces C, round two reads C, and round three finds nothing and ends.
    // IDs are copied into records first, since a read can add entries and must not run while
    // ForEach walks the table.
    for (;;)
    {
        records.clear();
        {
            const int integrationTaken = Lock(kIntegrationLock, lockFlags);
            m_PendingObjects.ForEach(
                [&records](const PendingObject& entry)
                {
                    if (!entry.dataRead)
                        records.push_back(ReadRecord{-1, 0, entry.instanceID});
                });
            Unlock(integrationTaken);
        }
        if (records.empty())
            break;
        for (ReadRecord& record : records)
        {
            SerializedObjectIdentifier identifier;
            m_Remapper->InstanceIDToIdentifier(record.instanceID, identifier);
            record.fileIndex = identifier.serializedFileIndex;
            record.localID = identifier.localIdentifierInFile;
        }
        std::sort(records.begin(), records.end(),
                  [](const ReadRecord& a, const ReadRecord& b)
                  { return ByFileThenLocalID(a.fileIndex, a.localID, b.fileIndex, b.localID); });
        for (const ReadRecord& record : records)
        {
            // An index of -1 means the ID has no file. Such a record is not read, but it is still
            // marked below.
            if (record.fileIndex != -1)
                ReadObjectFromFile(record.instanceID, record.fileIndex, record.localID, nullptr, true, lockFlags);
        }
        // An entry that could not be read (its ID forgotten or its object gone from the file
        // meanwhile) is not tried again: it integrates as produced.
        const int integrationTaken = Lock(kIntegrationLock, lockFlags);
        // Without this mark an entry whose read never got as far as the table would be collected
        // again in each round, and the loop would not end.
        for (const ReadRecord& record : records)
        {
            if (PendingObject* entry = m_PendingObjects.Find(record.instanceID))
                entry->dataRead = true;
        }
        Unlock(integrationTaken);
    }
    Unlock(taken);
}

// --- Loading ---

Object* PersistentManager::TakeReadyObject(int32_t instanceID, bool& awaken)
{
    // The caller must hold the integration lock and must wake the object when awaken comes back
    // true. Erasing the entry and registering the ID under that one lock means that a thread
    // checking both places under it finds the object in one of them. If the ID is already taken,
    // the result is the registered object, with awaken false.
    awaken = false;
    PendingObject* found = m_PendingObjects.Find(instanceID);
    if (found == nullptr || !found->ready)
        return nullptr;
    Object* object = found->object;
    m_PendingObjects.Erase(instanceID);
    ObjectTableLock lock;
    if (Object::RegisterInstanceID(object))
    {
        awaken = true;
        return object;
    }
    // Another object holds the ID (registration reported it): the ID is that object's, awake
    // already. The copy read for it was never handed out and is dropped.
    DeleteObjectWithoutUnregister(object);
    return Object::IDToPointer(instanceID);
}

Object* PersistentManager::LoadObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* ready;
    bool awaken;
    {
        // This first look needs the integration lock alone, so a ready object can be returned
        // while another thread holds the file lock for a long load.
        Mutex::AutoLock lock(m_IntegrationMutex);
        ready = TakeReadyObject(instanceID, awaken);
    }
    if (ready != nullptr)
    {
        // Waking happens after the lock is released, since it runs the object's own code.
        if (awaken)
            AwakeObjectFromLoad(*ready, kAwakeFromLoadFromFile);
        return ready;
    }

    Mutex::AutoLock lock(m_FileMutex);
    // The file lock is held as long as a read goes on, so an index found set here belongs to a
    // read further up this thread's own stack, not to another thread.
    FAIL_IF_V(m_ReadingFileIndex != -1, nullptr,
              "Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors "
              "of C# classes may not load objects either. See stacktrace.)");
    Object* object = LoadObjectWithoutAwake(instanceID, kFileLock);
    // The read may have produced objects for references. They are read, registered and woken
    // together with the requested one before the caller gets its pointer.
    if (object != nullptr)
        IntegrateAllPendingObjects(kFileLock);
    return object;
}

Object* PersistentManager::LoadObjectWithoutAwake(int32_t instanceID, int lockFlags)
{
    // Leaves the object pending, so the caller has to integrate it. An entry whose dataRead is set
    // is returned as it is, while one merely produced for a reference is read now. The object
    // table is not consulted, so a caller that may hold a loaded ID must check that itself.
    const int taken = Lock(kFileLock, lockFlags);
    lockFlags |= kFileLock;
    Object* object = nullptr;
    {
        const int integrationTaken = Lock(kIntegrationLock, lockFlags);
        const PendingObject* found = m_PendingObjects.Find(instanceID);
        if (found != nullptr && found->dataRead)
            object = found->object;
        Unlock(integrationTaken);
    }
    if (object == nullptr)
    {
        SerializedObjectIdentifier identifier;
        if (m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
            object = ReadObjectFromFile(instanceID, identifier.serializedFileIndex, identifier.localIdentifierInFile,
                                        nullptr, true, lockFlags);
    }
    Unlock(taken);
    return object;
}

Object* PersistentManager::ProduceReferencedObject(int32_t instanceID, int lockFlags)
{
    if (instanceID == 0)
        return nullptr;
    // Searches the object table, then the pending objects, and last makes an object without
    // reading it, so chains and cycles of references cause no recursion. The result may therefore
    // have no data yet. Both locks are held across the steps; otherwise an object moved to the
    // object table in between could be missed in both places and made twice.
    const int taken = Lock(kFileLock | kIntegrationLock, lockFlags);
    lockFlags |= kFileLock | kIntegrationLock;
    Object* object;
    {
        ObjectTableLock tableLock;
        object = Object::IDToPointer(instanceID);
    }
    if (object == nullptr)
    {
        if (const PendingObject* found = m_PendingObjects.Find(instanceID))
            object = found->object;
    }
    if (object == nullptr)
    {
        SerializedObjectIdentifier identifier;
        if (m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        {
            SerializedFile* file =
                GetFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
            if (file != nullptr)
            {
                PendingObject* pending =
                    FindOrProducePending(GetProduceData(*file, identifier.localIdentifierInFile),
                                         identifier.serializedFileIndex, instanceID, false, lockFlags, nullptr);
                object = pending != nullptr ? pending->object : nullptr;
            }
            else
                ReportMissingReference(identifier.serializedFileIndex, identifier.localIdentifierInFile);
        }
    }
    Unlock(taken);
    return object;
}

void PersistentManager::ReportMissingReference(int32_t fileIndex, int64_t localID)
{
    // An object destroyed since its file was opened is gone on purpose: nothing to report.
    const FileSlot* slot = OpenFileSlot(fileIndex);
    if (slot != nullptr && slot->deletedLocalIDs != nullptr &&
        std::find(slot->deletedLocalIDs->begin(), slot->deletedLocalIDs->end(), localID) !=
            slot->deletedLocalIDs->end())
        return;
    const core::string path = FileIndexToPathName(fileIndex);
    if (slot == nullptr)
        TEVRA_LOG_ERROR("A reference to object %lld of the file '%s' is read as null: the file cannot be opened",
                        static_cast<long long>(localID), path.c_str());
    else
        TEVRA_LOG_ERROR("A reference to object %lld of the file '%s' is read as null: the file holds no such object",
                        static_cast<long long>(localID), path.c_str());
}

// Clears IDs in the caller's array, and the load loops skip an ID of 0. The pending objects are
// checked first: TakeReadyObject moves objects from there to the object table, so one that moves
// between the two checks has already been caught. The opposite order could miss it.
void PersistentManager::DropQueuedAndLoadedIDs(int32_t* instanceIDs, size_t count, int lockFlags)
{
    const int taken = Lock(kIntegrationLock, lockFlags);
    if (!m_PendingObjects.Empty())
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (instanceIDs[i] != 0 && m_PendingObjects.Find(instanceIDs[i]) != nullptr)
                instanceIDs[i] = 0;
        }
    }
    Unlock(taken);
    ObjectTableLock tableLock;
    Object::ClearLoadedInstanceIDs(instanceIDs, count);
}

void PersistentManager::LoadObjects(const int32_t* instanceIDs, size_t count, LoadProgress& progress, bool sortByFile,
                                    int lockFlags)
{
    if (count == 0 || instanceIDs == nullptr)
        return;
    const int taken = Lock(kFileLock, lockFlags);
    lockFlags |= kFileLock;
    // DropQueuedAndLoadedIDs writes into the array it is given, so it gets a copy. Dropped and
    // unknown IDs keep a record with ID 0, and progress thus counts each requested item.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    DropQueuedAndLoadedIDs(ids.data(), ids.size(), lockFlags);
    dynamic_array<ReadRecord> records(kMemTempAlloc);
    records.reserve(count);
    for (int32_t id : ids)
    {
        SerializedObjectIdentifier identifier;
        const bool known = id != 0 && m_Remapper->InstanceIDToIdentifier(id, identifier);
        records.push_back(ReadRecord{identifier.serializedFileIndex, identifier.localIdentifierInFile, known ? id : 0});
    }
    // The stable sort keeps the requested order among records with equal keys. Without sortByFile
    // the objects are read as listed.
    if (sortByFile)
        std::stable_sort(records.begin(), records.end(),
                         [](const ReadRecord& a, const ReadRecord& b)
                         { return ByFileThenLocalID(a.fileIndex, a.localID, b.fileIndex, b.localID); });
    for (const ReadRecord& record : records)
    {
        progress.ItemsDone(1.0f);
        if (record.instanceID == 0)
            continue;
        Object* object =
            ReadObjectFromFile(record.instanceID, record.fileIndex, record.localID, nullptr, true, lockFlags);
        progress.ObjectLoaded(object);
    }
    // The requested objects and those they refer to stay pending after this; waking them is left
    // to the caller.
    ReadProducedObjects(lockFlags);
    Unlock(taken);
}

int PersistentManager::LoadFileObjects(const core::string& path, const int64_t* localIDs, int32_t* instanceIDs,
                                       int count, int loadFlags, LoadProgress& progress, int lockFlags)
{
    // Returns 1 when the file cannot be opened and 0 otherwise, even if single objects could not
    // be read. A count of -1 loads what GetLoadableLocalIDs lists and ignores both arrays.
    // Otherwise each array holds count elements, and the chosen instance IDs are written to
    // instanceIDs, with 0 for objects to be skipped. The objects are left pending.
    const int taken = Lock(kFileLock, lockFlags);
    lockFlags |= kFileLock;
    const int32_t fileIndex = PathNameToFileIndex(path, true);
    SerializedFile* file = GetFileAt(fileIndex, lockFlags);
    if (file == nullptr)
    {
        Unlock(taken);
        return 1;
    }

    // Whole-file loads read in large sequential blocks.
    CacheReaderBase* ownReader = file->GetReader();
    const core::string readerPath = ownReader != nullptr ? core::string(ownReader->GetPathName()) : path;
    FileCacherRead* wholeFileReader =
        TEVRA_NEW(FileCacherRead, kMemTempAlloc)(kMemTempAlloc, readerPath, kWholeFileCacheBlockSize, true);
    // The file uses the temporary reader from here until ownReader is put back near the end. An
    // early return added in between would have to restore ownReader and delete the temporary
    // reader first.
    file->SetReader(wholeFileReader);

    dynamic_array<int64_t> allLocalIDs(kMemTempAlloc);
    dynamic_array<int32_t> allInstanceIDs(kMemTempAlloc);
    if (count == -1)
    {
        GetLoadableLocalIDs(path, allLocalIDs);
        // Here the number of objects becomes known only now, so the total is raised at this point.
        // A caller that passes its own list has to set totalItems beforehand.
        progress.totalItems += static_cast<float>(allLocalIDs.size());
        allInstanceIDs.resize_initialized(allLocalIDs.size(), 0);
        localIDs = allLocalIDs.data();
        instanceIDs = allInstanceIDs.data();
        count = static_cast<int>(allLocalIDs.size());
    }
    // Another negative count or a null array is treated as an empty list, so the call succeeds
    // without reading a listed object.
    if (count < 0 || localIDs == nullptr || instanceIDs == nullptr)
        count = 0;
    const size_t objectCount = static_cast<size_t>(count);

    const bool sceneFile = (loadFlags & kLoadFlagSceneFile) != 0;
    bool preallocated = false;
    if (sceneFile)
    {
        int64_t highest = 0;
        for (size_t i = 0; i < objectCount; ++i)
            highest = std::max(highest, localIDs[i]);
        int32_t first = 0, last = 0;
        // A range too large for the ID space is refused; the objects then get one ID each.
        preallocated = objectCount != 0 && m_Remapper->PreallocateRange(highest, fileIndex, first, last);
        // IDs go up in steps of two from first: with first = 1000, local ID 0 gets 1000 and local
        // ID 7 gets 1000 + 7 * 2 = 1014. A negative local ID gets 0 and is skipped below. The cast
        // to 32 bits relies on PreallocateRange having refused a range that does not fit.
        for (size_t i = 0; preallocated && i < objectCount; ++i)
            instanceIDs[i] = localIDs[i] >= 0 ? first + static_cast<int32_t>(localIDs[i]) * 2 : 0;
    }
    if (!preallocated)
    {
        // IDs made new for this load are neither loaded nor queued: instance IDs are never
        // reused, and positive ones come from the Remapper alone.
        if (m_Remapper->GetOrCreateInstanceIDs(fileIndex, localIDs, objectCount, instanceIDs) != 0)
            DropQueuedAndLoadedIDs(instanceIDs, objectCount, lockFlags);
    }
    {
        // Sized once for the file's objects, whose IDs it then finds in one indexed step.
        const int integrationTaken = Lock(kIntegrationLock, lockFlags);
        m_PendingObjects.Reserve(instanceIDs, objectCount);
        Unlock(integrationTaken);
    }

    // The integration lock is taken once for a few objects instead of twice for each: a
    // thread that waits for it waits for at most that many reads. Progress callbacks (code of
    // the load's caller) never run under it.
    const size_t readsPerLock = progress.callbacks.empty() ? kObjectsReadPerIntegrationLock : 1;
    // The added flag tells each read that its batch already holds the integration lock. For 40
    // objects without callbacks the batches cover indexes 0 to 15, 16 to 31 and 32 to 39 and
    // report 16, 16 and 8 items. With callbacks each object is a batch of its own, and its read
    // takes the lock itself.
    const int readLockFlags = readsPerLock > 1 ? lockFlags | kIntegrationLock : lockFlags;
    // Without callbacks no code of the caller watches each object: the progress output moves a
    // batch at a time.
    const bool batched = readsPerLock > 1;
    for (size_t i = 0; i < objectCount;)
    {
        const size_t first = i;
        const size_t end = std::min(objectCount, i + readsPerLock);
        const int integrationTaken = batched ? Lock(kIntegrationLock, lockFlags) : 0;
        for (; i < end; ++i)
        {
            // While object 0 is handled the entry of object 8 is fetched, and so on. For the last
            // eight objects there is no entry that far ahead.
            if (i + kEntryPrefetchDistance < objectCount)
                file->PrefetchEntry(localIDs[i + kEntryPrefetchDistance]);
            if (!batched)
                progress.ItemsDone(1.0f);
            if (instanceIDs[i] == 0)
                continue;
            // Passing the open file spares the availability check for each object; an ID the file
            // does not hold shows up as a null entry instead. Objects of a scene file are read as
            // not persistent.
            Object* object =
                ReadObjectFromFileInline(instanceIDs[i], fileIndex, localIDs[i], file, !sceneFile, readLockFlags);
            if (!batched)
                progress.ObjectLoaded(object);
        }
        if (batched)
            progress.ItemsDone(static_cast<float>(end - first));
        Unlock(integrationTaken);
    }
    // Must run before the preallocation is cleared or scene IDs are removed, because
    // ReadProducedObjects asks the Remapper for the file and local ID behind each instance ID.
    // Afterwards the scene's own IDs could no longer be resolved.
    ReadProducedObjects(lockFlags);
    if (preallocated)
        m_Remapper->ClearPreallocation();
    else if (sceneFile)
    {
        // Scene objects are not known to the Remapper after their load, however they got IDs.
        for (size_t i = 0; i < objectCount; ++i)
            m_Remapper->Remove(instanceIDs[i]);
    }

    // The file has to let go of the temporary reader before that reader is deleted.
    file->SetReader(ownReader);
    TEVRA_DELETE(wholeFileReader, kMemTempAlloc);
    Unlock(taken);
    return 0;
}

int PersistentManager::LoadWholeFile(const core::string& path)
{
    Mutex::AutoLock lock(m_FileMutex);
    LoadProgress progress;
    const int result = LoadFileObjects(path, nullptr, nullptr, -1, kLoadFlagNone, progress, kFileLock);
    // Runs whatever the result was, and wakes everything that is pending, including objects left
    // by earlier loads.
    AwakePendingObjects();
    return result;
}

bool PersistentManager::ReloadObjectFromDisk(Object& object)
{
    Mutex::AutoLock lock(m_FileMutex);
    const int32_t instanceID = object.GetInstanceID();
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
    {
        TEVRA_LOG_ERROR_OBJECT(instanceID, "Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = GetFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
    {
        TEVRA_LOG_ERROR_OBJECT(instanceID, "Trying to reload asset but can't find object on disk");
        return false;
    }
    // Set for the duration of the read so that the object's references resolve against its own
    // file. It is cleared before AwakeFromLoad, because LoadObject refuses to load while it is
    // set.
    m_ReadingFileIndex = identifier.serializedFileIndex;
    // The object is live: its data comes from the file, its place in the hierarchy stays.
    ReloadedObjectLinks links(object);
    file->ReadObject(identifier.localIdentifierInFile, 1, true, nullptr, nullptr, object);
    links.Restore();
    object.AwakeOnLoadingThread();
    m_ReadingFileIndex = -1;
    object.AwakeFromLoad(kAwakeFromLoadFromFile);
    // References in the reread data may name objects that were not loaded. The read has produced
    // those, and here they get their data and are woken.
    IntegrateAllPendingObjects(kFileLock);
    return true;
}

// --- Integration ---

void PersistentManager::IntegrateAllPendingObjects(int lockFlags)
{
    // Reading the produced objects needs the file lock: a caller without it has it taken here
    // first, in the order every path takes the two (the file lock, then the integration lock).
    const int taken = Lock(kFileLock | kIntegrationLock, lockFlags);
    lockFlags |= kFileLock | kIntegrationLock;
    // Repeats because waking objects can make further ones pending. Both locks stay held
    // meanwhile, so AwakePendingObjects locks the integration mutex a second time on this thread.
    while (!m_PendingObjects.Empty())
    {
        ReadProducedObjects(lockFlags);
        AwakePendingObjects();
    }
    Unlock(taken);
}

void PersistentManager::AwakePendingObjects()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        // Queued in the order the loader made them (a whole-file load makes them in instance-ID
        // order); each bucket is sorted by ID before anything wakes. Objects the loader made
        // carry the ID and class it made them with; the others are read.
        queue.AddPending(m_PendingObjects);
        m_PendingObjects.Clear();
    }
    // The batch is registered before its first object wakes, so an object that looks up another
    // one of the batch by ID while waking can find it. The lock taken in the block above is
    // released by now, though a caller that holds it as well keeps it.
    queue.RegisterObjectInstanceIDs();
    queue.AwakeFromLoad();
}

void PersistentManager::QueueToAwake(const PendingObject& entry, AwakeFromLoadQueue& queue)
{
    // The loader made the object under the entry's ID as the entry's type.
    if (entry.type != nullptr)
        queue.AddCreated(*entry.object, entry.instanceID, entry.type);
    else
        queue.Add(*entry.object);
}

void PersistentManager::MovePendingObjectsToAwakeQueue(const int32_t* instanceIDs, size_t count,
                                                       AwakeFromLoadQueue& queue, int lockFlags)
{
    const int taken = Lock(kIntegrationLock, lockFlags);
    // IDs that are not pending are skipped, and a null array moves nothing. The ready flag is not
    // tested, so the caller must name objects whose load has finished. Once erased here they are
    // reachable through the queue, whose holder has to see to registering and waking them.
    for (size_t i = 0; instanceIDs != nullptr && i < count; ++i)
    {
        const PendingObject* found = m_PendingObjects.Find(instanceIDs[i]);
        if (found == nullptr)
            continue;
        if (found->object != nullptr)
            QueueToAwake(*found, queue);
        m_PendingObjects.Erase(instanceIDs[i]);
    }
    Unlock(taken);
}

void PersistentManager::QueuePendingForTimeSlicedAwake(dynamic_array<int32_t>& target,
                                                       std::atomic<int32_t>* publishedCount, int lockFlags)
{
    // The queue serves only to find the waking order: it groups the objects into buckets, and
    // their IDs are copied out bucket by bucket. The objects themselves stay pending, to be taken
    // later, for instance through IntegrateReadyObject.
    AwakeFromLoadQueue queue(kMemTempAlloc);
    const int taken = Lock(kIntegrationLock, lockFlags);
    m_PendingObjects.ForEach(
        [&queue](const PendingObject& entry)
        {
            if (entry.object != nullptr)
                QueueToAwake(entry, queue);
        });
    Unlock(taken);
    for (int bucket = 0; bucket < AwakeFromLoadQueue::kBucketCount; ++bucket)
    {
        for (size_t i = 0; i < queue.GetBucketSize(bucket); ++i)
        {
            target.push_back(queue.GetItem(bucket, i).instanceID);
            // The count rises after the ID is stored, with release order, so a thread that reads
            // the count with acquire order also sees the IDs it covers.
            if (publishedCount != nullptr)
                publishedCount->fetch_add(1, std::memory_order_release);
        }
    }
}

bool PersistentManager::TryLockIntegration()
{
    // Does not wait; false means another thread has the lock, possibly for a batch of reads. After
    // true the caller goes on to IntegrateReadyObject, which gives the lock back.
    return m_IntegrationMutex.TryLock();
}

Object* PersistentManager::IntegrateReadyObject(int32_t instanceID)
{
    bool awaken;
    Object* object = TakeReadyObject(instanceID, awaken);
    // Releases the lock the caller got from TryLockIntegration, whether or not an object was
    // found, and does so before waking.
    m_IntegrationMutex.Unlock();
    // awaken is true only together with a non-null object, so the dereference needs no test of its
    // own.
    if (awaken)
        AwakeObjectFromLoad(*object, kAwakeFromLoadFromFile);
    return object;
}

Object* PersistentManager::FindReadyPendingObject(int32_t instanceID)
{
    // The object is returned without being registered or woken and stays pending. One that is not
    // ready yet gives null.
    Mutex::AutoLock lock(m_IntegrationMutex);
    const PendingObject* found = m_PendingObjects.Find(instanceID);
    return found != nullptr && found->ready ? found->object : nullptr;
}

size_t PersistentManager::GetPendingObjectCount()
{
    // Counts unread and ready entries alike, and the number may be out of date once the lock is
    // released.
    Mutex::AutoLock lock(m_IntegrationMutex);
    return m_PendingObjects.Size();
}

// --- References and identity ---

int32_t PersistentManager::FileLocalReferenceToInstanceID(int32_t fileIndex,
                                                          const LocalSerializedObjectIdentifier& reference,
                                                          int lockFlags)
{
    if (reference.localIdentifierInFile == 0)
        return 0;
    const int taken = Lock(kFileLock, lockFlags);
    if (fileIndex == -1)
        fileIndex = m_ReadingFileIndex;
    // A local file index of 0 means the same file; other values go through that file's table. If
    // file 4 maps local file 2 to index 9, the reference (2, 55) becomes (9, 55). An external
    // missing from the table gives -1, which ends as instance ID 0, the null reference.
    int32_t globalIndex = fileIndex;
    if (reference.localSerializedFileIndex != 0)
    {
        // Without a file there is no table to look the external up in.
        globalIndex = -1;
        if (fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_LocalToGlobalFileIDs.size())
            globalIndex =
                m_LocalToGlobalFileIDs[static_cast<size_t>(fileIndex)].Find(reference.localSerializedFileIndex);
        else
            TEVRA_LOG_ERROR("A reference to external file %d cannot be resolved: no file is being read",
                            reference.localSerializedFileIndex);
    }
    // The object may be neither loaded nor known so far, so an ID is created for it when there is
    // none.
    const int32_t instanceID = globalIndex < 0 ? 0
                                               : m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier{
                                                     globalIndex, reference.localIdentifierInFile});
    Unlock(taken);
    return instanceID;
}

LocalSerializedObjectIdentifier PersistentManager::InstanceIDToFileLocalReference(int32_t instanceID)
{
    // Inverse of FileLocalReferenceToInstanceID, relative to the file in m_WritingFileIndex. The
    // early returns hand back this default reference.
    LocalSerializedObjectIdentifier reference;
    if (instanceID == 0)
        return reference;
    Mutex::AutoLock lock(m_FileMutex);
    SerializedObjectIdentifier identifier;
    // Without a file being written there are no local file IDs to give.
    if (m_WritingFileIndex < 0 || static_cast<size_t>(m_WritingFileIndex) >= m_FileSlots.size() ||
        !m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return reference;
    const size_t writing = static_cast<size_t>(m_WritingFileIndex);
    int32_t localFileID = m_GlobalToLocalFileIDs[writing].Find(identifier.serializedFileIndex);
    if (localFileID < 0)
    {
        SerializedFile* file = m_FileSlots[writing].file;
        if (file == nullptr)
            return reference;
        // The target file is not among the externals yet, so it is appended and the new count
        // becomes its number: after two externals the next one is 3. Both maps are updated at
        // once, so the next reference to the same file reuses the number instead of adding the
        // file again.
        file->AddExternal(FileIndexToFileIdentifier(identifier.serializedFileIndex));
        localFileID = static_cast<int32_t>(file->GetExternalCount());
        m_GlobalToLocalFileIDs[writing].Insert(identifier.serializedFileIndex, localFileID);
        m_LocalToGlobalFileIDs[writing].Insert(localFileID, identifier.serializedFileIndex);
    }
    reference.localSerializedFileIndex = localFileID;
    reference.localIdentifierInFile = identifier.localIdentifierInFile;
    return reference;
}

int32_t PersistentManager::PathAndLocalIDToInstanceID(const core::string& path, int64_t localID)
{
    Mutex::AutoLock lock(m_FileMutex);
    const int32_t fileIndex = PathNameToFileIndex(path, true);
    // Whether the file holds such an object is not checked, so an ID comes back for an absent one
    // too.
    return m_Remapper->GetOrCreateInstanceID(SerializedObjectIdentifier{fileIndex, localID});
}

const TypeRecord* PersistentManager::GetStoredClassOfObject(int32_t instanceID)
{
    Mutex::AutoLock lock(m_FileMutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return nullptr;
    // Unlike IsObjectOnDisk this ignores the list of deleted objects, so one marked deleted can
    // still report its stored class.
    FileSlot* slot = OpenFileSlot(identifier.serializedFileIndex);
    return slot != nullptr ? slot->file->GetStoredClass(identifier.localIdentifierInFile) : nullptr;
}

bool PersistentManager::IsObjectOnDisk(int32_t instanceID)
{
    Mutex::AutoLock lock(m_FileMutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return false;
    SerializedFile* file = GetFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return false;
    // An object whose class is unknown or abstract cannot be created, so it counts as not on disk.
    const TypeRecord* type = file->GetStoredClass(identifier.localIdentifierInFile);
    return type != nullptr && !type->isAbstract;
}

void PersistentManager::DetachObjectFromFile(int32_t instanceID, int deleteMode)
{
    Mutex::AutoLock lock(m_FileMutex);
    Object* object = Object::IDToPointer(instanceID);
    // A loaded object that is not persistent is left alone, while an ID without a loaded object is
    // still detached.
    if (object != nullptr && !object->IsPersistent())
        return;
    SerializedObjectIdentifier identifier;
    // The deletion is recorded before Remove, because the file and local ID come from the
    // Remapper. In other modes nothing is marked, and the file goes on offering the object.
    if (deleteMode == 1 && m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        MarkLocalIDDeleted(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    m_Remapper->Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

// --- Queries over files ---

void PersistentManager::GetLoadableLocalIDs(const core::string& path, dynamic_array<int64_t>& localIDs)
{
    Mutex::AutoLock lock(m_FileMutex);
    const int32_t fileIndex = PathNameToFileIndex(path, true);
    FileSlot* slot = OpenFileSlot(fileIndex);
    if (slot == nullptr)
        return;
    // IDs are appended, and the filter touches only those from first on. If localIDs holds 1 and 2
    // and the file offers 5, 6 and 7 with 6 deleted, remove_if moves 7 forward and the resize
    // leaves 1, 2, 5, 7.
    const size_t first = localIDs.size();
    slot->file->GetProducibleLocalIDs(localIDs);
    if (slot->deletedLocalIDs == nullptr || slot->deletedLocalIDs->empty())
        return;
    const dynamic_array<int64_t>& deleted = *slot->deletedLocalIDs;
    auto kept = std::remove_if(localIDs.begin() + first, localIDs.end(),
                               [&deleted](int64_t id)
                               { return std::find(deleted.begin(), deleted.end(), id) != deleted.end(); });
    localIDs.resize_uninitialized(static_cast<size_t>(kept - localIDs.begin()));
}

void PersistentManager::GetLocalIDsAndClasses(const core::string& path, dynamic_array<int64_t>& localIDs,
                                              dynamic_array<const TypeRecord*>& classes)
{
    Mutex::AutoLock lock(m_FileMutex);
    const size_t first = localIDs.size();
    GetLoadableLocalIDs(path, localIDs);
    SerializedFile* file = GetFileAt(PathNameToFileIndex(path, true), kFileLock);
    // One class is appended for each new local ID, null where none is found, so the two appended
    // parts run in parallel.
    for (size_t i = first; i < localIDs.size(); ++i)
        classes.push_back(file != nullptr ? file->GetStoredClass(localIDs[i]) : nullptr);
}

// --- Closing files ---

void PersistentManager::UnloadUnusedFiles()
{
    Mutex::AutoLock lock(m_FileMutex);
    int closed = 0;
    int kept = 0;
    // Having no recorded deletions is the only test; recent use is not looked at. A closed file is
    // opened again by OpenFileSlot when it is next needed. Reads hold the file lock too, so none
    // is under way on another thread here.
    for (size_t i = 0; i < m_FileSlots.size(); ++i)
    {
        FileSlot& slot = m_FileSlots[i];
        if (slot.file == nullptr)
            continue;
        // Files with deleted objects stay open so that the deletions are remembered.
        if (slot.deletedLocalIDs == nullptr || slot.deletedLocalIDs->empty())
        {
            CloseFileSlot(static_cast<int32_t>(i), true);
            ++closed;
        }
        else
            ++kept;
    }
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

void PersistentManager::UnloadFile(const core::string& path, bool dropDeleted)
{
    Mutex::AutoLock lock(m_FileMutex);
    const int32_t fileIndex = PathNameToFileIndex(path, false);
    // A path without an open file ends here, before m_LoadedPathSet is touched.
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_FileSlots.size() ||
        m_FileSlots[static_cast<size_t>(fileIndex)].file == nullptr)
        return;
    CloseFileSlot(fileIndex, dropDeleted);
    // The set has a lock of its own, taken inside the file lock, so IsPathInLoadedSet can answer
    // without waiting for a load.
    Mutex::AutoLock setLock(m_LoadedSetMutex);
    m_LoadedPathSet.erase(path);
}

bool PersistentManager::IsPathInLoadedSet(const core::string& path)
{
    Mutex::AutoLock lock(m_LoadedSetMutex);
    return m_LoadedPathSet.find(path) != m_LoadedPathSet.end();
}

void PersistentManager::SetPathRedirect(const core::string& path, const core::string& replacement)
{
    Mutex::AutoLock lock(m_FileMutex);
    // The list is sorted without regard to letter case and holds each path once, as lower_bound
    // needs. An empty replacement removes the redirect, and does nothing if there is none.
    auto position = std::lower_bound(m_PathRedirects.begin(), m_PathRedirects.end(), path,
                                     [](const std::pair<core::string, core::string>& entry, const core::string& key)
                                     { return StrICmp(entry.first.c_str(), key.c_str()) < 0; });
    const bool present = position != m_PathRedirects.end() && StrICmp(position->first.c_str(), path.c_str()) == 0;
    if (replacement.empty())
    {
        if (present)
            m_PathRedirects.erase(position);
    }
    else if (present)
        position->second = replacement;
    else
        m_PathRedirects.insert(position, std::make_pair(path, replacement));
}

// --- What the object model asks ---

Object* PersistentManager::LoadMissingObject(int32_t instanceID)
{
    return LoadObject(instanceID);
}

Object* PersistentManager::ProduceReferencedObject(int32_t instanceID)
{
    // No lock is claimed as held, so the called overload locks both mutexes, even if this thread
    // is in the middle of a read and has them already.
    return ProduceReferencedObject(instanceID, kLockFlagNone);
}

Object* PersistentManager::FindPendingObject(int32_t instanceID)
{
    return FindReadyPendingObject(instanceID);
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    return IsObjectOnDisk(instanceID);
}

void PersistentManager::MakeObjectNotPersistent(int32_t instanceID, int mode)
{
    DetachObjectFromFile(instanceID, mode);
}

void PersistentManager::InstanceIDToFileAndLocalID(int32_t instanceID, int32_t& fileIndex, int64_t& localID)
{
    // A local ID of 0 on return means that nothing was found. The file index alone does not tell,
    // since 0 is also a valid index.
    fileIndex = 0;
    localID = 0;
    if (instanceID == 0)
        return;
    Mutex::AutoLock lock(m_FileMutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return;
    fileIndex = identifier.serializedFileIndex;
    localID = identifier.localIdentifierInFile;
}

int32_t PersistentManager::FileAndLocalIDToInstanceID(int32_t fileIndex, int64_t localID)
{
    // Here fileIndex is a local file index of the file being read, with 0 for that file itself,
    // since -1 selects m_ReadingFileIndex. Outside a read the result is 0.
    return FileLocalReferenceToInstanceID(-1, LocalSerializedObjectIdentifier{fileIndex, localID}, kLockFlagNone);
}
