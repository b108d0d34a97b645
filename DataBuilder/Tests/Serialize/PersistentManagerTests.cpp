// The persistent manager over files written by DataBuilder: loading by instance ID and by file,
// references within and across files, integration, unloading, deletion and path naming.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>
#include "DataBuilder/ArchiveWriter.h"
#include "DataBuilder/Tests/Serialize/SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Managed/ExecutionOrderManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

using namespace serialized_file_test;

namespace
{
// The tests share one path: make recorder objects, write them to a file and destroy them, ask the
// manager for the instance ID of a path and local ID, load, then compare the values and the log of
// awakenings. LoadObject and LoadWholeFile leave objects registered and awake, while LoadObjects
// and LoadFileObjects leave them pending until a call integrates them. The log and the count of
// live recorders are statics of the process, so the fixture clears the log and destroys leftover
// objects. The last few tests check progress arithmetic, path naming and concurrent loading.
enum
{
    kAwakeRecorderClassID = 31011,
    kLateAwakeRecorderClassID = 31012,
};

// One entry for each AwakeFromLoad call, in call order. It keeps the instance ID instead of a
// pointer, so an entry can still be compared after its object is destroyed.
struct AwakeRecord
{
    int32_t instanceID;
    int mode;
};

// The list has no lock: it relies on AwakeFromLoad being run by the main thread. Awakenings on a
// loading thread are counted inside the object instead.
std::vector<AwakeRecord>& AwakeRecords()
{
    static std::vector<AwakeRecord> records;
    return records;
}

// Recorders made and not yet freed, registered or not.
int& LiveRecorders()
{
    static int count = 0;
    return count;
}
} // namespace

// Records every AwakeFromLoad; carries a value and a reference.
class AwakeRecorder : public NamedObject
{
    DECLARE_OBJECT_CLASS(AwakeRecorder, NamedObject)
public:
    AwakeRecorder(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) { ++LiveRecorders(); }
    ~AwakeRecorder() override { --LiveRecorders(); }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        AwakeRecords().push_back(AwakeRecord{GetInstanceID(), mode});
    }
    void AwakeOnLoadingThread() override { ++m_LoadingThreadAwakes; }

    int32_t m_Value = 0;
    PPtr<Object> m_Target;
    // Not transferred, so a loaded object starts from 0 and the count covers only what happened to
    // that instance. Tests expect exactly 1, whichever thread did the reading.
    int m_LoadingThreadAwakes = 0;
};

// Writing and reading both run through this function, so the order of the calls and the field
// names define the stored layout: first what the base class stores, then the value, then the
// reference.
template <class TransferFunction>
void AwakeRecorder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Target, "m_Target");
}

IMPLEMENT_OBJECT_CLASS(AwakeRecorder, kAwakeRecorderClassID, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(AwakeRecorder)

// The same, as a class of its own, for bucket order.
class LateAwakeRecorder : public AwakeRecorder
{
    DECLARE_OBJECT_CLASS(LateAwakeRecorder, AwakeRecorder)
public:
    LateAwakeRecorder(MemLabelId label, ObjectCreationMode mode) : AwakeRecorder(label, mode) {}
    ~LateAwakeRecorder() override = default;
};

// Adds no field, so the stored data has the same layout as the base recorder's. Only the class
// differs, which is what lets a test put the two into different awake buckets.
template <class TransferFunction>
void LateAwakeRecorder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(LateAwakeRecorder, kLateAwakeRecorderClassID, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(LateAwakeRecorder)

namespace
{
// Pairs an object with the local ID it gets in the file. Passing it to Write gives the object up:
// Write destroys it once the file is written.
struct Stored
{
    Object* object;
    int64_t localID;
};

// Gives each test a path-naming persistent manager of its own and an empty log. Objects that a
// test leaves alive are destroyed in the tear-down, so a test need not clean up after a failed
// assertion.
class PersistentManagerTest : public SerializedFileTest
{
protected:
    void SetUp() override
    {
        SerializedFileTest::SetUp();
        CreatePathNamePersistentManager();
        AwakeRecords().clear();
    }
    void TearDown() override
    {
        {
            // Held from the search to the last destruction, so the list of found objects cannot go
            // stale in between. The destroying call in the loop is the variant for callers that
            // already hold the lock.
            ObjectTableLock lock;
            dynamic_array<Object*> objects(kMemTempAlloc);
            Object::FindObjectsOfType(TypeOf<AwakeRecorder>(), objects, false);
            Object::FindObjectsOfType(TypeOf<SerializedFileTestObject>(), objects, false);
            Object::FindObjectsOfType(TypeOf<SerializedFileRefObject>(), objects, false);
            for (Object* object : objects)
                DestroySingleObjectUnlocked(object);
        }
        // Comes after the objects are destroyed, because destroying a persistent object also
        // changes what the manager knows about it, and before the base tear-down, which ends what
        // the manager was built on.
        CleanupPersistentManager();
        for (const TypeRecord* type : m_BucketTypes)
            GetExecutionOrderManager().SetClassOrders(type, ExecutionOrderManager::kNoAwakeGroup, 0);
        SerializedFileTest::TearDown();
    }

    PersistentManager& Manager() { return GetPersistentManager(); }

    template <class T>
    T* Make(int32_t value)
    {
        T* object = CreateObjectFromCode<T>();
        object->m_Value = value;
        return object;
    }

    // Writes the objects (then destroys them) into a file at path.
    void Write(const std::string& path, const std::vector<Stored>& objects,
               const SerializedFileWriter::Settings& settings = SerializedFileWriter::Settings(),
               void (*extra)(SerializedFileWriter&) = nullptr)
    {
        // An assertion that fails in this helper returns from the helper only, and the calling
        // test goes on. The objects are then not destroyed here but are left to the tear-down.
        SerializedFileWriter writer(settings);
        // Runs before any object is added, so that a test can prepare the writer, for example with
        // an external file that no stored object refers to.
        if (extra != nullptr)
            extra(writer);
        for (const Stored& entry : objects)
            ASSERT_TRUE(writer.AddObject(*entry.object, entry.localID));
        ASSERT_TRUE(writer.WriteToFile(path)) << path;
        // The originals go once the file is complete, so an object found later under a file's
        // instance ID is a loaded one and not the source.
        for (const Stored& entry : objects)
            DestroySingleObject(entry.object);
        // Only awakenings of loaded objects are of interest.
        AwakeRecords().clear();
    }

    // Asking for an ID neither loads the object nor needs the file to exist. The same path and
    // local ID give the same answer until the object is destroyed together with its file entry.
    int32_t IDOf(const std::string& path, int64_t localID)
    {
        return Manager().PathAndLocalIDToInstanceID(core::string(path.c_str()), localID);
    }

    template <class T = AwakeRecorder>
    T* Load(const std::string& path, int64_t localID)
    {
        // The cast makes two failures look alike: an object that did not load and an object of
        // another class both give null.
        return dynamic_cast<T*>(Manager().LoadObject(IDOf(path, localID)));
    }

    void SetBucket(const TypeRecord* type, int bucket)
    {
        GetExecutionOrderManager().SetClassOrders(type, bucket, 0);
        // The class order lives in the engine-wide execution order manager and would outlast the
        // test, so the type is remembered and put back to no group in the tear-down.
        m_BucketTypes.push_back(type);
    }

    std::vector<int32_t> AwakenedIDs() const
    {
        std::vector<int32_t> ids;
        for (const AwakeRecord& record : AwakeRecords())
            ids.push_back(record.instanceID);
        return ids;
    }

    std::vector<const TypeRecord*> m_BucketTypes;
};
} // namespace

TEST_F(PersistentManagerTest, LoadObjectReturnsAwakenedObjectsOfEveryFileVersion)
{
    for (int version : {9, 17, 19, 20})
    {
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big" : " little"));
            SerializedFileWriter::Settings settings;
            settings.version = version;
            settings.bigEndian = bigEndian;
            const std::string path = PathOf("v" + std::to_string(version) + (bigEndian ? "b" : "l") + ".assets");
            // The value depends on the version, 907 for version 9 and 2007 for version 20, so an
            // object left from another version's file could not pass for this one.
            AwakeRecorder* source = Make<AwakeRecorder>(version * 100 + 7);
            source->SetName("versioned");
            Write(path, {{source, 3}}, settings);

            AwakeRecords().clear();
            AwakeRecorder* loaded = Load(path, 3);
            ASSERT_NE(nullptr, loaded);
            EXPECT_EQ(version * 100 + 7, loaded->m_Value);
            EXPECT_STREQ("versioned", loaded->GetName());
            EXPECT_TRUE(loaded->IsPersistent());
            EXPECT_EQ(loaded, Object::IDToPointer(IDOf(path, 3))) << "registered under its instance ID";
            // A load asked for by the main thread also makes the loading-thread awakening, and
            // makes it once, besides the AwakeFromLoad checked next.
            EXPECT_EQ(1, loaded->m_LoadingThreadAwakes);
            ASSERT_EQ(1u, AwakeRecords().size());
            EXPECT_EQ(kAwakeFromLoadFromFile, AwakeRecords()[0].mode);
            EXPECT_EQ(0u, Manager().GetPendingObjectCount());
        }
    }
}

TEST_F(PersistentManagerTest, MemoryFilesLoad)
{
    Write("mem:/loaded.assets", {{Make<AwakeRecorder>(5), 1}});
    AwakeRecorder* loaded = Load("mem:/loaded.assets", 1);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(5, loaded->m_Value);
    // The memory file is not in the test's temporary folder, so removing that folder would leave
    // it behind for later tests.
    FileEntry("mem:/loaded.assets").Delete(false);
}

TEST_F(PersistentManagerTest, AnObjectInsideAMountedArchiveLoads)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    AwakeRecorder* source = Make<AwakeRecorder>(99);
    ASSERT_TRUE(writer.AddObject(*source, 4));
    ArchiveInputFile input;
    input.path = "sharedassets0.assets";
    ASSERT_TRUE(writer.Write(input.bytes));
    DestroySingleObject(source);
    std::string error;
    ASSERT_TRUE(WriteArchiveFile(PathOf("data.tevra3d"), {input}, ArchiveWriteOptions(), error)) << error;
    // The second argument is the path under which the archive's contents appear. The entry
    // sharedassets0.assets is therefore asked for as Data/sharedassets0.assets below the root,
    // where no such file was written to disk.
    ArchiveFileSystem archives(kMemFile, (m_Root + "/Data/").c_str());
    ASSERT_TRUE(archives.MountArchive(PathOf("data.tevra3d").c_str(), nullptr));
    ASSERT_TRUE(GetVirtualFileSystem().MountHandler(&archives));

    AwakeRecorder* loaded = Load(m_Root + "/Data/sharedassets0.assets", 4);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(99, loaded->m_Value);
    // The open file reads through the archive: close it before the archive goes.
    Manager().UnloadUnusedFiles();
    // The archive file system is a local variable and the virtual file system was given its
    // address, so it has to be taken out before this scope ends.
    GetVirtualFileSystem().UnmountHandler(&archives);
}

TEST_F(PersistentManagerTest, ReferencesWithinAFileResolveAndLoadTogether)
{
    AwakeRecorder* holder = Make<AwakeRecorder>(1);
    AwakeRecorder* target = Make<AwakeRecorder>(2);
    // The two objects refer to each other. If reading one also read its target at once, the load
    // would go round in a circle; the test shows that the reference is kept as an ID instead.
    holder->m_Target = PPtr<Object>(target);
    target->m_Target = PPtr<Object>(holder);
    const std::string path = PathOf("pair.assets");
    Write(path, {{holder, 10}, {target, 20}});

    AwakeRecorder* loaded = Load(path, 10);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(IDOf(path, 20), loaded->m_Target.GetInstanceID()) << "local file ID 0 names the file itself";
    // IDToPointer only looks among registered objects and loads nothing, so it can show that the
    // target is still absent. Turning the PPtr into an Object pointer, two steps on, is what loads
    // it.
    AwakeRecorder* other = dynamic_cast<AwakeRecorder*>(Object::IDToPointer(IDOf(path, 20)));
    EXPECT_EQ(nullptr, other) << "a persistent pointer does not load its target while the holder is read";
    other = dynamic_cast<AwakeRecorder*>(static_cast<Object*>(loaded->m_Target));
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(2, other->m_Value);
    EXPECT_EQ(loaded->GetInstanceID(), other->m_Target.GetInstanceID());
}

TEST_F(PersistentManagerTest, APointerIntoAnExternalFileResolvesOnceThatFileLoads)
{
    const std::string holderPath = PathOf("holder.assets");
    const std::string targetPath = PathOf("Target.assets");
    AwakeRecorder* target = Make<AwakeRecorder>(77);
    AwakeRecorder* holder = Make<AwakeRecorder>(1);
    holder->m_Target = PPtr<Object>(target);
    {
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        // Tells the writer where the target will be stored: local ID 6 of another file. The
        // holder's reference is then written as one into an external file, although that file has
        // not been written yet.
        writer.MapExternalObject(target->GetInstanceID(), targetPath, 6);
        ASSERT_TRUE(writer.AddObject(*holder, 1));
        ASSERT_TRUE(writer.WriteToFile(holderPath));
    }
    // Only the holder is destroyed here. The target has to stay alive, because it is written to
    // its own file further down, after the first attempt to follow the reference has failed.
    DestroySingleObject(holder);

    AwakeRecorder* loaded = Load(holderPath, 1);
    ASSERT_NE(nullptr, loaded);
    const int32_t targetID = loaded->m_Target.GetInstanceID();
    // The reference already has its final instance ID while the target's file is missing. The same
    // ID is checked again once the object has loaded, so the holder need not be read a second
    // time.
    EXPECT_EQ(IDOf(targetPath, 6), targetID);
    EXPECT_EQ(IDOf(PathOf("TARGET.ASSETS"), 6), targetID)
        << "the external's path names the same file in any letter case";
    EXPECT_EQ(nullptr, static_cast<Object*>(loaded->m_Target)) << "the external file does not exist yet";

    Write(targetPath, {{target, 6}});
    AwakeRecorder* resolved = dynamic_cast<AwakeRecorder*>(static_cast<Object*>(loaded->m_Target));
    ASSERT_NE(nullptr, resolved) << "a file that did not open is tried again";
    EXPECT_EQ(77, resolved->m_Value);
    EXPECT_EQ(targetID, resolved->GetInstanceID());
}

TEST_F(PersistentManagerTest, PlainAndCheckedReadsBothLoad)
{
    const std::string path = PathOf("layouts.assets");
    SerializedFileTestObject* current = NewObjectUnregistered<SerializedFileTestObject>();
    Fill(*current, 3);
    // One file holds both cases: object 1 in the layout of the current class, and object 2 as raw
    // bytes with the type tree of an older layout. Loading the whole file then has to choose a
    // reader for each object, not once for the file.
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    ASSERT_TRUE(writer.AddObject(*current, 1));
    TypeTree oldTree;
    OldLayoutTree(oldTree);
    const std::vector<uint8_t> old = OldLayoutStream("older", 4242, "old text");
    ASSERT_TRUE(writer.AddRawObject(2, kSerializedFileTestObjectClassID, &oldTree, old.data(), old.size()));
    ASSERT_TRUE(writer.WriteToFile(path));
    // This object was made without being registered, so it is deleted by the matching call and not
    // through the object table.
    DeleteObjectWithoutUnregister(current);

    ASSERT_EQ(0, Manager().LoadWholeFile(core::string(path.c_str())));
    SerializedFileTestObject* plain = dynamic_cast<SerializedFileTestObject*>(Object::IDToPointer(IDOf(path, 1)));
    SerializedFileTestObject* checked = dynamic_cast<SerializedFileTestObject*>(Object::IDToPointer(IDOf(path, 2)));
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, checked);
    EXPECT_TRUE(HoldsFill(*plain, 3));
    EXPECT_EQ(0, plain->m_Resets) << "the plain reader reads over the constructed object";
    EXPECT_STREQ("older", checked->GetName());
    EXPECT_EQ(4242, checked->m_Number);
    EXPECT_STREQ("old text", checked->m_Text.c_str());
}

TEST_F(PersistentManagerTest, ObjectsAwakenInTheQueuesClassOrder)
{
    SetBucket(TypeOf<LateAwakeRecorder>(), AwakeFromLoadQueue::kComponentBucket);
    SetBucket(TypeOf<AwakeRecorder>(), AwakeFromLoadQueue::kTransformBucket);
    const std::string path = PathOf("order.assets");
    // The classes alternate in the file, so awakening in file order would give 1, 2, 3, 4. The
    // buckets put the transform group before the component group, which makes it 2, 4, 1, 3.
    Write(path, {{Make<LateAwakeRecorder>(1), 1},
                 {Make<AwakeRecorder>(2), 2},
                 {Make<LateAwakeRecorder>(3), 3},
                 {Make<AwakeRecorder>(4), 4}});

    ASSERT_EQ(0, Manager().LoadWholeFile(core::string(path.c_str())));
    // The early class first, then the late one; within a class by instance ID.
    const std::vector<int32_t> expected = {IDOf(path, 2), IDOf(path, 4), IDOf(path, 1), IDOf(path, 3)};
    EXPECT_EQ(expected, AwakenedIDs());
}

TEST_F(PersistentManagerTest, UnloadingAFileKeepsInstanceIDsOnReload)
{
    const std::string path = PathOf("reload.assets");
    Write(path, {{Make<AwakeRecorder>(1), 1}, {Make<AwakeRecorder>(2), 2}});
    ASSERT_EQ(0, Manager().LoadWholeFile(core::string(path.c_str())));
    // The IDs are taken before the unload, because the test is about the same numbers coming back
    // afterwards.
    const int32_t first = IDOf(path, 1);
    const int32_t second = IDOf(path, 2);
    const int32_t fileIndex = Manager().PathNameToFileIndex(core::string(path.c_str()), false);
    ASSERT_TRUE(Manager().IsFileOpen(fileIndex));

    // Unloaded as unused assets are: the objects go, their file entries stay.
    DestroySingleObjectKeepFileEntry(Object::IDToPointer(first));
    DestroySingleObjectKeepFileEntry(Object::IDToPointer(second));
    Manager().UnloadFile(core::string(path.c_str()), true);
    EXPECT_FALSE(Manager().IsFileOpen(fileIndex));

    // The objects were destroyed with their file entries kept, so the pairing of local ID and
    // instance ID outlives both the objects and the open file. A reference held elsewhere by ID
    // would still find its object after a reload.
    EXPECT_EQ(first, IDOf(path, 1));
    AwakeRecorder* again = Load(path, 2);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(second, again->GetInstanceID());
    EXPECT_TRUE(Manager().IsFileOpen(fileIndex)) << "a closed slot opens again on the next request";
}

TEST_F(PersistentManagerTest, DeletedLocalIDsAreNotLoadedAgainWhileTheFileStaysOpen)
{
    const std::string path = PathOf("deleted.assets");
    const std::string other = PathOf("other.assets");
    Write(path, {{Make<AwakeRecorder>(1), 1}, {Make<AwakeRecorder>(2), 2}});
    Write(other, {{Make<AwakeRecorder>(3), 1}});
    ASSERT_EQ(0, Manager().LoadWholeFile(core::string(path.c_str())));
    ASSERT_NE(nullptr, Load(other, 1));
    const int32_t deletedID = IDOf(path, 1);
    // Unlike the variant that keeps the file entry, this call makes the manager forget the
    // instance ID and note local ID 1 as deleted in its file. The checks that follow look at both
    // effects.
    DestroySingleObject(Object::IDToPointer(deletedID));

    EXPECT_EQ(nullptr, Manager().LoadObject(deletedID)) << "the Remapper forgot the ID";
    // IDOf hands out a new instance ID here, since the old one was forgotten. The object stays
    // unavailable even so, because the deletion is noted by local ID and not by instance ID.
    EXPECT_FALSE(Manager().IsObjectOnDisk(IDOf(path, 1)));
    EXPECT_EQ(nullptr, Load(path, 1)) << "the deleted local ID does not load under a new ID either";
    dynamic_array<int64_t> loadable(kMemTempAlloc);
    Manager().GetLoadableLocalIDs(core::string(path.c_str()), loadable);
    ASSERT_EQ(1u, loadable.size());
    EXPECT_EQ(2, loadable[0]);
    dynamic_array<int64_t> ids(kMemTempAlloc);
    dynamic_array<const TypeRecord*> classes(kMemTempAlloc);
    Manager().GetLocalIDsAndClasses(core::string(path.c_str()), ids, classes);
    ASSERT_EQ(1u, classes.size());
    EXPECT_EQ(TypeOf<AwakeRecorder>(), classes[0]);

    LogCapture capture;
    // Both files still have an object in memory, so that is not what decides. The other file is
    // closed, while this one stays open because closing it would lose the note that local ID 1 was
    // deleted.
    Manager().UnloadUnusedFiles();
    EXPECT_TRUE(capture.Contains("Unloading 1 Unused Serialized files (Serialized files now loaded: 1)"))
        << capture.Text();
    EXPECT_TRUE(Manager().IsFileOpen(Manager().PathNameToFileIndex(core::string(path.c_str()), false)));
    EXPECT_EQ(nullptr, Load(path, 1));

    // Dropping the deleted list with the file lets the object load again.
    Manager().UnloadFile(core::string(path.c_str()), true);
    EXPECT_NE(nullptr, Load(path, 1));
}

TEST_F(PersistentManagerTest, StoredReferencesResolveAgainstTheFileBeingRead)
{
    const std::string path = PathOf("refs.assets");
    Write(path, {{Make<AwakeRecorder>(1), 1}}, SerializedFileWriter::Settings(),
          [](SerializedFileWriter& writer) {
              writer.AddExternal(FileIdentifier{core::string("ext.assets"), 0, SerializedGUID()});
          });
    const int32_t fileIndex = Manager().PathNameToFileIndex(core::string(path.c_str()), true);
    // Opens the file, because its list of externals has to be known before a stored reference can
    // be turned into an instance ID.
    ASSERT_NE(nullptr, Manager().GetFileAt(fileIndex, PersistentManager::kLockFlagNone));
    struct Case
    {
        int32_t localFileID;
        int64_t localID;
        int32_t expected;
    };
    // File ID 0 means the file being read and 1 means its first external. This file has one
    // external, so 2 is out of range and gives the null ID, not an error. A local ID of 0 is null
    // whatever the file ID says.
    const Case cases[] = {
        {0, 0, 0},                     // null
        {5, 0, 0},                     // null in any file
        {0, 1, IDOf(path, 1)},         // the file itself
        {1, 9, IDOf("ext.assets", 9)}, // its external 1
        {2, 9, 0},                     // not among its externals
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, Manager().FileLocalReferenceToInstanceID(
                                  fileIndex, LocalSerializedObjectIdentifier{c.localFileID, c.localID},
                                  PersistentManager::kLockFlagNone))
            << c.localFileID << ", " << c.localID;
    }
    // No file is being written: nothing to make a reference relative to.
    const LocalSerializedObjectIdentifier reference = Manager().InstanceIDToFileLocalReference(IDOf(path, 1));
    EXPECT_EQ(0, reference.localSerializedFileIndex);
    EXPECT_EQ(0, reference.localIdentifierInFile);
}

TEST_F(PersistentManagerTest, LoadingThreadReadsIntegrateOnTheMainThread)
{
    const std::string path = PathOf("threaded.assets");
    Write(path, {{Make<AwakeRecorder>(1), 1}, {Make<AwakeRecorder>(2), 2}, {Make<LateAwakeRecorder>(3), 3}});
    const int32_t ids[3] = {IDOf(path, 1), IDOf(path, 2), IDOf(path, 3)};
    std::thread loader(
        [this, &ids]
        {
            LoadProgress progress;
            float output = -1;
            progress.progressOutput = &output;
            progress.totalItems = 3;
            Manager().LoadObjects(ids, 3, progress, true, PersistentManager::kLockFlagNone);
            EXPECT_EQ(1.0f, output);
        });
    // The loader has to be finished before the checks, so that the pending count is final and the
    // objects are seen just as the loading thread left them.
    loader.join();
    EXPECT_EQ(3u, Manager().GetPendingObjectCount());
    EXPECT_TRUE(AwakeRecords().empty());
    for (int32_t id : ids)
    {
        // A pending object has been read but not registered: a lookup by instance ID finds
        // nothing, and only the manager's own query for ready objects shows it.
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        EXPECT_NE(nullptr, Manager().FindReadyPendingObject(id));
    }

    // A ready object asked for by the main thread: registered, awakened once.
    AwakeRecorder* first = dynamic_cast<AwakeRecorder*>(Manager().LoadObject(ids[0]));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, Object::IDToPointer(ids[0]));
    EXPECT_EQ(std::vector<int32_t>{ids[0]}, AwakenedIDs());

    // Time-sliced: the rest are queued by bucket and integrated one at a time.
    dynamic_array<int32_t> queued(kMemTempAlloc);
    std::atomic<int32_t> published{0};
    // Puts the IDs of the ready objects into the list and their number into the counter: 2 here,
    // because the first object has already been integrated. The objects stay pending until
    // IntegrateReadyObject takes them.
    Manager().QueuePendingForTimeSlicedAwake(queued, &published, PersistentManager::kLockFlagNone);
    ASSERT_EQ(2u, queued.size());
    EXPECT_EQ(2, published.load());
    for (int32_t id : queued)
    {
        // IntegrateReadyObject expects the integration lock to be held and releases it before it
        // returns, so the lock is taken anew for every object. This is what leaves room for other
        // threads between two slices.
        ASSERT_TRUE(Manager().TryLockIntegration());
        EXPECT_NE(nullptr, Manager().IntegrateReadyObject(id));
    }
    EXPECT_EQ(0u, Manager().GetPendingObjectCount());
    EXPECT_EQ(3u, AwakeRecords().size());
    for (const AwakeRecord& record : AwakeRecords())
        EXPECT_EQ(kAwakeFromLoadFromFile, record.mode);
}

// A ready object whose ID another object took meanwhile: asking for the ID gives the object that
// holds it, not awoken again, and the copy read for it is freed (it was never handed out).
TEST_F(PersistentManagerTest, AReadyObjectWhoseIDIsTakenGivesWayToTheObjectHoldingIt)
{
    const std::string path = PathOf("taken.assets");
    Write(path, {{Make<AwakeRecorder>(1), 1}, {Make<AwakeRecorder>(2), 2}});
    const int32_t ids[2] = {IDOf(path, 1), IDOf(path, 2)};
    LoadProgress progress;
    Manager().LoadObjects(ids, 2, progress, true, PersistentManager::kLockFlagNone);
    ASSERT_EQ(2u, Manager().GetPendingObjectCount());

    Object* holders[2];
    for (int i = 0; i < 2; ++i)
    {
        // Makes an object directly under an ID whose loaded copy is still pending, so that two
        // objects claim the same ID when the integration comes.
        holders[i] = Object::CreateByType(TypeOf<Object>(), TypeOf<AwakeRecorder>(), ids[i], kMemBaseObject,
                                          kCreateObjectDefault);
        ASSERT_NE(nullptr, holders[i]);
        ASSERT_EQ(holders[i], Object::IDToPointer(ids[i]));
    }
    // Counted while the two holders and the two pending copies all exist. With nothing else alive
    // that is 4, and it falls to 2 once both copies have been freed.
    const int live = LiveRecorders();

    // Through a main-thread load, then through the time-sliced integration.
    EXPECT_EQ(holders[0], Manager().LoadObject(ids[0]));
    ASSERT_TRUE(Manager().TryLockIntegration());
    EXPECT_EQ(holders[1], Manager().IntegrateReadyObject(ids[1]));

    EXPECT_EQ(0u, Manager().GetPendingObjectCount());
    // The holders were created, not loaded, and the copies were dropped before waking, so the log
    // has to stay empty. An entry would mean that a holder had been woken a second time.
    EXPECT_TRUE(AwakeRecords().empty());
    EXPECT_EQ(live - 2, LiveRecorders());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(holders[i], Object::IDToPointer(ids[i]));
}

TEST_F(PersistentManagerTest, TimeSlicedQueueKeepsTheOrderObjectsWereReadInWithinABucket)
{
    // Enough objects that a table's slot order would differ from the reading order.
    const std::string path = PathOf("sliced.assets");
    std::vector<Stored> stored;
    for (int64_t localID = 1; localID <= 40; ++localID)
        stored.push_back({Make<AwakeRecorder>(static_cast<int32_t>(localID)), localID});
    Write(path, stored);
    // Read in a given order (not by file): from the back, odd local IDs first.
    std::vector<int32_t> ids;
    // The reading order becomes 39, 37, down to 1, then 40, 38, down to 2. It matches neither the
    // file order nor the order of the instance IDs, so a queue sorted by either would fail the
    // comparison.
    for (int64_t localID = 39; localID >= 1; localID -= 2)
        ids.push_back(IDOf(path, localID));
    for (int64_t localID = 40; localID >= 2; localID -= 2)
        ids.push_back(IDOf(path, localID));
    LoadProgress progress;
    progress.totalItems = static_cast<float>(ids.size());
    Manager().LoadObjects(ids.data(), ids.size(), progress, false, PersistentManager::kLockFlagNone);
    ASSERT_EQ(ids.size(), Manager().GetPendingObjectCount());

    dynamic_array<int32_t> queued(kMemTempAlloc);
    std::atomic<int32_t> published{0};
    Manager().QueuePendingForTimeSlicedAwake(queued, &published, PersistentManager::kLockFlagNone);
    EXPECT_EQ(ids, std::vector<int32_t>(queued.begin(), queued.end()));
    EXPECT_EQ(static_cast<int32_t>(ids.size()), published.load());
    // Integrating some in between leaves the others in their order.
    for (size_t i = 0; i < ids.size(); i += 3)
    {
        // The loop takes positions 0, 3, 6 and so on up to 39, which integrates 14 of the 40
        // objects and leaves gaps throughout the list instead of at one end.
        ASSERT_TRUE(Manager().TryLockIntegration());
        EXPECT_NE(nullptr, Manager().IntegrateReadyObject(ids[i]));
    }
    std::vector<int32_t> rest;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (i % 3 != 0)
            rest.push_back(ids[i]);
    }
    queued.clear();
    // Queueing only lists objects and does not take them out of the pending set, so a second call
    // gives the 26 that remain. The counter is optional and is left out here.
    Manager().QueuePendingForTimeSlicedAwake(queued, nullptr, PersistentManager::kLockFlagNone);
    EXPECT_EQ(rest, std::vector<int32_t>(queued.begin(), queued.end()));
    for (int32_t id : rest)
    {
        ASSERT_TRUE(Manager().TryLockIntegration());
        EXPECT_NE(nullptr, Manager().IntegrateReadyObject(id));
    }
    EXPECT_EQ(0u, Manager().GetPendingObjectCount());
}

TEST_F(PersistentManagerTest, AFileOfManyObjectsLoadsWholeWithOrWithoutProgressCallbacks)
{
    // More objects than one taking of the integration lock covers, and a last short run.
    const int kCount = 37;
    const std::string path = PathOf("many.assets");
    std::vector<Stored> stored;
    for (int i = 1; i <= kCount; ++i)
        stored.push_back({Make<AwakeRecorder>(i * 10), i});
    Write(path, stored);

    ASSERT_EQ(0, Manager().LoadWholeFile(core::string(path.c_str())));
    std::vector<int32_t> expected;
    for (int i = 1; i <= kCount; ++i)
    {
        // Local IDs are asked for in rising order, so this list also states the expected order of
        // awakening for the two later loads of the same file.
        expected.push_back(IDOf(path, i));
        const AwakeRecorder* object = dynamic_cast<AwakeRecorder*>(Object::IDToPointer(expected.back()));
        ASSERT_NE(nullptr, object) << i;
        EXPECT_EQ(i * 10, object->m_Value);
    }
    EXPECT_EQ(expected, AwakenedIDs());
    EXPECT_EQ(0u, Manager().GetPendingObjectCount());
    // Keeping the file entries lets the next load give the same instance IDs, so the expected list
    // remains valid.
    for (int32_t id : expected)
        DestroySingleObjectKeepFileEntry(Object::IDToPointer(id));
    AwakeRecords().clear();

    // A caller's progress callback sees every object, and runs while other threads can take the
    // integration lock (it is the caller's code: it must not run under the loader's lock).
    // With callbacks the progress moves an object at a time: each callback sees its own.
    LoadProgress progress;
    // The callback takes a plain function and a data pointer, so it cannot capture anything. What
    // it needs and what it counts travels in this struct, whose address is registered with it.
    struct Seen
    {
        PersistentManager* manager;
        const LoadProgress* progress;
        int objects = 0;
        int blocked = 0;
        int progressBehind = 0;
    } seen{&Manager(), &progress};
    progress.totalItems = kCount;
    progress.callbacks.push_back(LoadProgress::CallbackEntry{
        [](Object* object, void* data)
        {
            Seen& into = *static_cast<Seen*>(data);
            into.objects += object != nullptr ? 1 : 0;
            // The item has to be counted before its callback runs: in the callback for the fifth
            // object the progress must read exactly 5. A lower or higher number counts as a
            // failure.
            into.progressBehind += into.progress->doneItems == static_cast<float>(into.objects) ? 0 : 1;
            PersistentManager* manager = into.manager;
            bool taken = false;
            // The attempt is made on a second thread, as a competing thread would make it. It is
            // joined at once, so the result can be read and no two attempts overlap.
            std::thread other(
                [manager, &taken]
                {
                    taken = manager->TryLockIntegration();
                    // A lock that was taken has to be given back before the thread ends, or the
                    // loader would be blocked at its next integration.
                    if (taken)
                        manager->IntegrateReadyObject(0); // integrates nothing, unlocks
                });
            other.join();
            into.blocked += taken ? 0 : 1;
        },
        &seen});
    int32_t ids[kCount] = {};
    std::vector<int64_t> localIDs;
    for (int i = 1; i <= kCount; ++i)
        localIDs.push_back(i);
    ASSERT_EQ(0, Manager().LoadFileObjects(core::string(path.c_str()), localIDs.data(), ids, kCount, 0, progress,
                                           PersistentManager::kLockFlagNone));
    EXPECT_EQ(kCount, seen.objects);
    EXPECT_EQ(0, seen.blocked) << "callbacks ran under the integration lock";
    EXPECT_EQ(0, seen.progressBehind);
    // LoadFileObjects has only read the objects. They are registered and awakened by the separate
    // call below, so the callbacks above were given objects that were not yet awake.
    EXPECT_EQ(static_cast<size_t>(kCount), Manager().GetPendingObjectCount());
    Manager().IntegrateAllPendingObjects(PersistentManager::kLockFlagNone);
    EXPECT_EQ(expected, AwakenedIDs());
    for (int32_t id : expected)
        DestroySingleObjectKeepFileEntry(Object::IDToPointer(id));
    AwakeRecords().clear();

    // Without callbacks the progress output moves a run at a time and ends whole, the last
    // short run counted.
    LoadProgress quiet;
    float output = -1;
    quiet.progressOutput = &output;
    quiet.totalItems = kCount;
    for (int32_t& id : ids)
        id = 0;
    ASSERT_EQ(0, Manager().LoadFileObjects(core::string(path.c_str()), localIDs.data(), ids, kCount, 0, quiet,
                                           PersistentManager::kLockFlagNone));
    // The progress is counted by runs here, and 37 objects do not end on a full run. If the last
    // short run were left out, both this number and the output of 1 would fall short.
    EXPECT_EQ(static_cast<float>(kCount), quiet.doneItems);
    EXPECT_EQ(1.0f, output);
    Manager().IntegrateAllPendingObjects(PersistentManager::kLockFlagNone);
    EXPECT_EQ(expected, AwakenedIDs());
}

TEST_F(PersistentManagerTest, MovingPendingObjectsHandsThemToTheCallersQueue)
{
    const std::string path = PathOf("moved.assets");
    Write(path, {{Make<AwakeRecorder>(1), 1}, {Make<AwakeRecorder>(2), 2}});
    LoadProgress progress;
    const int64_t localIDs[2] = {1, 2};
    int32_t ids[2] = {0, 0};
    ASSERT_EQ(0, Manager().LoadFileObjects(core::string(path.c_str()), localIDs, ids, 2, 0, progress,
                                           PersistentManager::kLockFlagNone));
    const int32_t absent = 123456;
    // The IDs are given in reverse with an unknown one between them. The unknown ID is passed over
    // without stopping the rest, and the reversed order must not show in the awakenings.
    const int32_t moved[3] = {ids[1], absent, ids[0]};
    AwakeFromLoadQueue queue(kMemTempAlloc);
    Manager().MovePendingObjectsToAwakeQueue(moved, 3, queue, PersistentManager::kLockFlagNone);
    EXPECT_EQ(0u, Manager().GetPendingObjectCount());
    // The moved objects now belong to the caller's queue and no longer to the manager, so the
    // caller has to do both steps. Registering comes first, so that an object can be found by its
    // ID when it wakes.
    queue.RegisterObjectInstanceIDs();
    queue.AwakeFromLoad();
    // The order is by instance ID within the class, not the order in which the IDs were handed
    // over.
    EXPECT_EQ((std::vector<int32_t>{ids[0], ids[1]}), AwakenedIDs());
}

TEST_F(PersistentManagerTest, SceneFilesLoadWithPreallocatedIDsAndOthersAsPersistentObjects)
{
    const std::string scene = PathOf("level0");
    Write(scene, {{Make<AwakeRecorder>(1), 1}, {Make<AwakeRecorder>(3), 3}});
    LoadProgress progress;
    int32_t ids[2] = {0, 0};
    const int64_t localIDs[2] = {1, 3};
    ASSERT_EQ(0, Manager().LoadFileObjects(core::string(scene.c_str()), localIDs, ids, 2,
                                           PersistentManager::kLoadFlagSceneFile, progress,
                                           PersistentManager::kLockFlagNone));
    // A scene file takes one block of IDs and places objects in it by local ID, two apart. Local
    // ID 3 is two past local ID 1, so its instance ID is 4 higher, and the place for the absent
    // local ID 2 stays unused.
    EXPECT_EQ(ids[0] + 4, ids[1]) << "first + 2k for local IDs 1 and 3";
    Manager().AwakePendingObjects();
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        ASSERT_NE(nullptr, object);
        // Scene objects belong to the running scene and not to the file, unlike the objects of the
        // second file, which are persistent.
        EXPECT_FALSE(object->IsPersistent());
        int32_t fileIndex = -1;
        int64_t localID = -1;
        Manager().InstanceIDToFileAndLocalID(id, fileIndex, localID);
        EXPECT_EQ(0, localID) << "scene objects are not known after their load";
    }

    // Other files: persistent, and IDs already in memory are skipped.
    const std::string assets = PathOf("assets");
    Write(assets, {{Make<AwakeRecorder>(5), 5}, {Make<AwakeRecorder>(6), 6}});
    AwakeRecorder* inMemory = Load(assets, 5);
    ASSERT_NE(nullptr, inMemory);
    // Changed from the stored 5, so that reading the object a second time would show as the value
    // going back.
    inMemory->m_Value = 55;
    int32_t assetIDs[2] = {0, 0};
    const int64_t assetLocalIDs[2] = {5, 6};
    ASSERT_EQ(0, Manager().LoadFileObjects(core::string(assets.c_str()), assetLocalIDs, assetIDs, 2, 0, progress,
                                           PersistentManager::kLockFlagNone));
    // The entry is left at 0 for an object that was skipped, so a caller has to be ready for zeros
    // in the list it gets back. Local ID 6 was not in memory and gets its usual ID.
    EXPECT_EQ(0, assetIDs[0]) << "already in memory";
    EXPECT_EQ(IDOf(assets, 6), assetIDs[1]);
    Manager().AwakePendingObjects();
    EXPECT_EQ(55, inMemory->m_Value) << "not read again";
    EXPECT_TRUE(Object::IDToPointer(assetIDs[1])->IsPersistent());
}

TEST_F(PersistentManagerTest, SceneFilesWithHugeLocalIDsTakeOneIDPerObject)
{
    const std::string scene = PathOf("level1");
    // With two IDs for each step of local ID, a block reaching from 2 to this value would need
    // about 2 to the power of 41 IDs, far more than a 32-bit instance ID can count.
    const int64_t huge = int64_t(1) << 40;
    Write(scene, {{Make<AwakeRecorder>(1), 2}, {Make<AwakeRecorder>(2), huge}});
    LoadProgress progress;
    int32_t ids[2] = {0, 0};
    const int64_t localIDs[2] = {2, huge};
    LogCapture capture;
    ASSERT_EQ(0, Manager().LoadFileObjects(core::string(scene.c_str()), localIDs, ids, 2,
                                           PersistentManager::kLoadFlagSceneFile, progress,
                                           PersistentManager::kLockFlagNone));
    // The message tells that the block was given up. The load still succeeds, and only the way the
    // IDs are handed out changes.
    EXPECT_TRUE(capture.Contains("too large")) << capture.Text();
    Manager().AwakePendingObjects();
    ASSERT_NE(0, ids[0]);
    ASSERT_NE(0, ids[1]);
    EXPECT_NE(ids[0], ids[1]);
    AwakeRecorder* far = dynamic_cast<AwakeRecorder*>(Object::IDToPointer(ids[1]));
    ASSERT_NE(nullptr, far);
    EXPECT_EQ(2, far->m_Value);
    EXPECT_FALSE(far->IsPersistent());
    int32_t fileIndex = -1;
    int64_t localID = -1;
    Manager().InstanceIDToFileAndLocalID(ids[1], fileIndex, localID);
    EXPECT_EQ(0, localID) << "as with a range: scene objects are not known after their load";
}

TEST_F(PersistentManagerTest, WholeFileLoadsAndMissingFiles)
{
    const core::string missing(PathOf("missing.assets").c_str());
    // The result is an error code, not a success flag: 1 for the missing file, and 0 for the whole
    // loads further down, including the one that finds nothing left to do.
    EXPECT_EQ(1, Manager().LoadWholeFile(missing));
    EXPECT_GE(Manager().PathNameToFileIndex(missing, false), 0) << "the path has a file index afterwards";
    EXPECT_EQ(nullptr, Manager().LoadObject(Manager().PathAndLocalIDToInstanceID(missing, 1)));

    const std::string path = PathOf("whole.assets");
    Write(path, {{Make<AwakeRecorder>(1), 1}, {Make<LateAwakeRecorder>(2), 2}});
    EXPECT_EQ(0, Manager().LoadWholeFile(core::string(path.c_str())));
    EXPECT_NE(nullptr, Object::IDToPointer(IDOf(path, 1)));
    EXPECT_NE(nullptr, Object::IDToPointer(IDOf(path, 2)));
    EXPECT_EQ(2u, AwakeRecords().size());
    EXPECT_EQ(0, Manager().LoadWholeFile(core::string(path.c_str())));
    EXPECT_EQ(2u, AwakeRecords().size()) << "objects in memory are not loaded twice";
}

TEST_F(PersistentManagerTest, ReloadingReadsTheStoredDataAgain)
{
    const std::string path = PathOf("reread.assets");
    Write(path, {{Make<AwakeRecorder>(31), 1}});
    AwakeRecorder* loaded = Load(path, 1);
    ASSERT_NE(nullptr, loaded);
    loaded->m_Value = -5;
    EXPECT_TRUE(Manager().ReloadObjectFromDisk(*loaded));
    EXPECT_EQ(31, loaded->m_Value);
    // Reloading fills the existing object and wakes it again, so there is one record for the load
    // and one for the reload, both from the same instance.
    EXPECT_EQ(2u, AwakeRecords().size());

    // This object was made at run time and has no file behind it. The reload is refused with a
    // message, and the value stays 4.
    AwakeRecorder* runtime = CreateObjectFromCode<AwakeRecorder>();
    runtime->m_Value = 4;
    LogCapture capture;
    EXPECT_FALSE(Manager().ReloadObjectFromDisk(*runtime));
    EXPECT_TRUE(capture.Contains("Trying to reload asset from disk that is not stored on disk")) << capture.Text();
    EXPECT_EQ(4, runtime->m_Value);
}

TEST_F(PersistentManagerTest, PathRedirectsAndBuiltinResourcePaths)
{
    const std::string real = PathOf("real.assets");
    Write(real, {{Make<AwakeRecorder>(8), 1}});
    Manager().SetPathRedirect(core::string("Library/Tevra Default Resources"), core::string(real.c_str()));
    struct Case
    {
        const char* path;
        bool builtin;
    };
    const Case cases[] = {
        {"library/tevra default resources", true},
        {"LIBRARY/TEVRA DEFAULT RESOURCES", true},
    };
    for (const Case& c : cases)
    {
        SerializedFile* file = Manager().GetFileByPath(core::string(c.path), PersistentManager::kLockFlagNone);
        ASSERT_NE(nullptr, file) << c.path;
        // The option follows from the path that was asked for, not from the file that is opened:
        // the same real file gets it through the default resources path and goes without it
        // through level9 below.
        EXPECT_EQ(c.builtin, (file->GetOptions() & kTransferBuiltinResourceFile) != 0) << c.path;
    }
    // A redirect with an empty replacement is removed; the path itself does not exist.
    Manager().UnloadUnusedFiles();
    // The letter case differs from the one used to set the redirect, so this also shows that
    // redirects are found without regard to case. The files were unloaded just before, because one
    // still open under this path could be returned without looking at the redirect.
    Manager().SetPathRedirect(core::string("LIBRARY/tevra default resources"), core::string());
    EXPECT_EQ(nullptr, Manager().GetFileByPath(core::string("library/tevra default resources"),
                                               PersistentManager::kLockFlagNone));
    // An ordinary path redirected reads without the option.
    Manager().SetPathRedirect(core::string("level9"), core::string(real.c_str()));
    SerializedFile* plain = Manager().GetFileByPath(core::string("LEVEL9"), PersistentManager::kLockFlagNone);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(0u, plain->GetOptions() & kTransferBuiltinResourceFile);
}

TEST_F(PersistentManagerTest, ResourceImagesBesideTheFileAreHandedToIt)
{
    const std::string path = PathOf("imaged.assets");
    Write(path, {{Make<AwakeRecorder>(1), 1}});
    // Only one of the possible resource files is put beside the serialized file, so opening it
    // meets both a resource that exists and one that does not.
    WriteFile("imaged.assets.resG", "global image");
    const int32_t fileIndex = Manager().PathNameToFileIndex(core::string(path.c_str()), true);
    ASSERT_NE(nullptr, Manager().GetFileAt(fileIndex, PersistentManager::kLockFlagNone));
    EXPECT_NE(nullptr, Load(path, 1)) << "missing \"res\" images are skipped";
}

TEST_F(PersistentManagerTest, UnloadFileOfAPathWithoutAnOpenFileChangesNothing)
{
    const core::string path(PathOf("never.assets").c_str());
    EXPECT_FALSE(Manager().IsPathInLoadedSet(path));
    Manager().UnloadFile(path, true);
    // Asked with creation turned off, so the question itself adds nothing, and -1 proves that the
    // unload did not add the path either.
    EXPECT_EQ(-1, Manager().PathNameToFileIndex(path, false)) << "unloading does not create an index";
    EXPECT_FALSE(Manager().IsPathInLoadedSet(path));
}

TEST_F(PersistentManagerTest, StoredClassAndAvailability)
{
    const std::string path = PathOf("classes.assets");
    Write(path, {{Make<LateAwakeRecorder>(1), 1}});
    const int32_t id = IDOf(path, 1);
    EXPECT_EQ(TypeOf<LateAwakeRecorder>(), Manager().GetStoredClassOfObject(id));
    EXPECT_TRUE(Manager().IsObjectOnDisk(id));
    EXPECT_EQ(nullptr, Object::IDToPointer(id)) << "queries do not load";
    // The file was written with local ID 1 only. An instance ID can still be had for local ID 2,
    // so having an ID does not mean that an object is stored behind it.
    EXPECT_EQ(nullptr, Manager().GetStoredClassOfObject(IDOf(path, 2)));
    EXPECT_FALSE(Manager().IsObjectOnDisk(IDOf(path, 2)));
    EXPECT_FALSE(Manager().IsObjectOnDisk(0));
}

TEST(LoadProgress, ReportsTheShareOfItemsDone)
{
    struct Case
    {
        float total;
        float steps;
        float scale;
        float expected;
    };
    const Case cases[] = {
        {0, 1, 1, 1.0f},     // nothing to load is complete
        {4, 1, 1, 0.25f},    // one of four
        {4, 2, 0.5f, 0.25f}, // scaled
        {2, 5, 1, 1.0f},     // never beyond the total
    };
    for (const Case& c : cases)
    {
        LoadProgress progress;
        float output = -1;
        progress.progressOutput = &output;
        progress.totalItems = c.total;
        progress.scale = c.scale;
        // Each call reports one item. In the third case two of four items are done, and half of
        // that share gives 0.25. In the last case five calls meet a total of 2, so the count has
        // to stop at 2.
        for (int i = 0; i < static_cast<int>(c.steps); ++i)
            progress.ItemsDone(1);
        EXPECT_FLOAT_EQ(c.expected, output) << c.total << " " << c.steps;
        EXPECT_LE(progress.doneItems, progress.totalItems);
    }
}

TEST(PathNamePersistentManager, PathsAreNamedWithoutRegardToAsciiCase)
{
    // A separate manager that is not installed for the process, so the indices start at 0 and can
    // be checked as exact numbers.
    PathNamePersistentManager manager(kMemManager);
    EXPECT_EQ(0, manager.PathNameToFileIndex(core::string("Data/level0"), true));
    EXPECT_EQ(0, manager.PathNameToFileIndex(core::string("data/LEVEL0"), true));
    EXPECT_STREQ("Data/level0", manager.FileIndexToPathName(0).c_str()) << "the first spelling is kept";
    EXPECT_EQ(-1, manager.PathNameToFileIndex(core::string("unknown"), false));
    EXPECT_EQ(-1, manager.PathNameToFileIndex(core::string("unknown"), false)) << "asking added nothing";
    // Gets 1, the next free index, which confirms that the two questions about the unknown path
    // used none up.
    EXPECT_EQ(1, manager.PathNameToFileIndex(core::string("sharedassets0.assets"), true));
    EXPECT_EQ(0, manager.PathNameToFileIndex(core::string("DATA/Level0"), false));
    // Letters outside A to Z are compared as given.
    EXPECT_EQ(2, manager.PathNameToFileIndex(core::string("caf\xC3\xA9"), true));
    // The last letter differs from the path before only in case, but it lies outside A to Z, so
    // its bytes are compared as they are and the path gets an index of its own. The next line
    // changes only the case of the plain letters and finds index 2 again.
    EXPECT_EQ(3, manager.PathNameToFileIndex(core::string("CAF\xC3\x89"), true));
    EXPECT_EQ(2, manager.PathNameToFileIndex(core::string("CAF\xC3\xA9"), true));

    const FileIdentifier identifier = manager.FileIndexToFileIdentifier(1);
    EXPECT_STREQ("sharedassets0.assets", identifier.pathName.c_str());
    EXPECT_EQ(0, identifier.type);
    EXPECT_TRUE(identifier.guid.IsZero());
    FileIdentifier lookup;
    lookup.pathName = "SHAREDASSETS0.assets";
    lookup.type = 3;
    EXPECT_EQ(1, manager.FileIdentifierToFileIndex(lookup, 0)) << "GUID and kind play no part";
    lookup.pathName = "new.assets";
    // The option value 2 has bit 0 clear, so an unknown path gives -1. The value 3 on the next
    // line has it set and adds the path as index 4, after the four already named.
    EXPECT_EQ(-1, manager.FileIdentifierToFileIndex(lookup, 2)) << "options bit 0 allows creation";
    EXPECT_EQ(4, manager.FileIdentifierToFileIndex(lookup, 3));
    EXPECT_TRUE(manager.FileIndexToPathName(99).empty()) << "an index never handed out names nothing";
}

TEST(PathNamePersistentManager, CreationRegistersTheTypeConversionsOncePerProcess)
{
    // The manager of the process (the first creation registers the conversions).
    PersistentManager* previous = GetPersistentManagerPtr();
    // Sets the process's manager aside, so that one can be created and cleaned up here without
    // destroying it. It is put back at the end of the test.
    SetPersistentManager(nullptr);
    CreatePathNamePersistentManager();
    EXPECT_NE(nullptr, GetPersistentManagerPtr());
    EXPECT_NE(nullptr, FindTypeConversion("int", "float"));
    CleanupPersistentManager();
    EXPECT_EQ(nullptr, GetPersistentManagerPtr());

    // Shutdown empties the registry; a later manager does not fill it again.
    ClearTypeConversions();
    CreatePathNamePersistentManager();
    // Registration happens at the first creation in the process and not at every one, so a
    // registry emptied since then stays empty even though a new manager exists.
    EXPECT_EQ(nullptr, FindTypeConversion("int", "float"));
    CleanupPersistentManager();

    // Other tests in the same process need the conversions, and creating a manager would not bring
    // them back, so they are registered by hand.
    RegisterStandardTypeConversions();
    SetPersistentManager(previous);
}

TEST_F(PersistentManagerTest, TheMainThreadAndALoadingThreadLoadTheSameFileAtOnce)
{
    // Each object is read once and integrated once, whichever thread gets to it first.
    const std::string path = PathOf("shared.assets");
    std::vector<Stored> stored;
    for (int i = 1; i <= 60; ++i)
        stored.push_back(Stored{Make<AwakeRecorder>(i * 3), i});
    Write(path, stored);
    std::vector<int32_t> ids;
    for (int i = 1; i <= 60; ++i)
        ids.push_back(IDOf(path, i));

    std::thread loader(
        [this, &ids]
        {
            // The loading thread reads from the front in six batches of ten, while the main thread
            // walks from the back one object at a time. They meet somewhere in the middle, where
            // both may ask for the same object.
            for (size_t first = 0; first < ids.size(); first += 10)
            {
                LoadProgress progress;
                Manager().LoadObjects(ids.data() + first, 10, progress, true, PersistentManager::kLockFlagNone);
            }
        });
    // The index is unsigned, so it is tested before it is lowered: the body sees 59 down to 0, and
    // the loop ends without depending on a negative value.
    for (size_t i = ids.size(); i-- > 0;)
    {
        // Following the pointer has to give a complete object at once, whether it is already
        // registered, waiting as a ready object from the other thread, or not yet read.
        AwakeRecorder* object =
            dynamic_cast<AwakeRecorder*>(static_cast<Object*>(PPtr<Object>::FromInstanceID(ids[i])));
        ASSERT_NE(nullptr, object) << i;
        EXPECT_EQ(static_cast<int32_t>(i + 1) * 3, object->m_Value);
    }
    // The loader is joined before the last integration, so that nothing can become pending after
    // it and the counts below are final.
    loader.join();
    Manager().AwakePendingObjects();

    std::vector<int32_t> awakened = AwakenedIDs();
    // Which thread reaches an object first differs from run to run, and so does the order of
    // awakening. Sorting leaves only the question of which IDs woke and how often: a second
    // awakening would make the list longer than 60.
    std::sort(awakened.begin(), awakened.end());
    std::vector<int32_t> expected = ids;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, awakened) << "every object woke exactly once";
    for (size_t i = 0; i < ids.size(); ++i)
    {
        AwakeRecorder* object = dynamic_cast<AwakeRecorder*>(Object::IDToPointer(ids[i]));
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(1, object->m_LoadingThreadAwakes);
    }
    EXPECT_EQ(0u, Manager().GetPendingObjectCount());
}
