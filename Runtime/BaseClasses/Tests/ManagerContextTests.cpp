/*
 * Exercises the global table of manager slots: which class a slot accepts, how slots are read,
 * filled and emptied, and how the loaders fill them from serialized files. A loading test first
 * sets the types of the slots, then writes objects with StoreImage under the local identifier slot
 * + 1, calls a loader and checks the returned text, which is empty on success. The types must be
 * set before the loader runs, because they decide what it accepts. The context is shared by the
 * whole process, so the fixture copies it before a test and puts the copy back afterwards.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestEnvironment.h"
#include "Runtime/BaseClasses/Tests/ObjectTestClasses.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/FileReferenceMap.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/PersistentTestFiles.h"

// Managers that exist only in these tests.
class TestGlobalManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TestGlobalManager, GlobalGameManager)

    TestGlobalManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~TestGlobalManager() override = default;

    // A value other than 0 after loading proves that the bytes of the file were read, not just
    // that an object of the class was created.
    int32_t m_Setting = 0;
};

// Shares only its base class with TestGlobalManager, so it can stand for an object that is a
// global manager and still the wrong one for a slot.
class TestOtherGlobalManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TestOtherGlobalManager, GlobalGameManager)

    TestOtherGlobalManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~TestOtherGlobalManager() override = default;
};

// Gives the level side a concrete class that can be created, for the checks on names and on
// HasManagerData.
class TestLevelManager : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(TestLevelManager, LevelGameManager)

    TestLevelManager(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    ~TestLevelManager() override = default;
};

template <class TransferFunction>
void TestGlobalManager::Transfer(TransferFunction& transfer)
{
    // The base part goes first. Reading and writing both run through this function, and the test
    // files carry no type trees, so the order of these calls is the layout of the stream.
    Super::Transfer(transfer);
    transfer.Transfer(m_Setting, "m_Setting");
}
template <class TransferFunction>
void TestOtherGlobalManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
template <class TransferFunction>
void TestLevelManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(TestGlobalManager, 920100, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestGlobalManager)
IMPLEMENT_OBJECT_CLASS(TestOtherGlobalManager, 920101, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestOtherGlobalManager)
IMPLEMENT_OBJECT_CLASS(TestLevelManager, 920102, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestLevelManager)

namespace
{
// Common end of the loaders' error text. The tests compare the whole string, so the line breaks
// have to stay \r\n.
const char kFailedToLoadTail[] =
    ".\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.";

// Builds the text expected when a slot fails. For "InputManager" and 1 it starts with "Failed to
// load InputManager (internal index #1)". The number is the slot; the object's local identifier in
// the file is one higher.
std::string FailedToLoad(const char* className, int slot)
{
    return std::string("Failed to load ") + className + " (internal index #" + std::to_string(slot) + ")" +
           kFailedToLoadTail;
}

// Keeps the context as it was: tests change slot types and fill slots.
class ManagerContextTest : public testing::Test
{
protected:
    // Copied by value, with slot types and manager pointers alike, so a test may overwrite slots
    // without undoing it.
    void SetUp() override { m_Saved = GetManagerContext(); }
    void TearDown() override
    {
        // The context is restored last: destroying a manager empties the slots that hold it, and
        // the saved copy then brings back the pointers and types from before the test.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        // Loaded objects are found by instance ID, because StoreImage destroyed the original and
        // the loader created a new object whose address the fixture never saw.
        for (int32_t id : m_LoadedIDs)
            DestroySingleObject(Object::IDToPointer(id));
        GetManagerContext() = m_Saved;
    }

    // The fixture owns the result. A test that destroys such an object itself must also take it
    // out of m_Objects, or TearDown would destroy it a second time.
    template <class T>
    T* Create()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }

    // A file of this test only.
    std::string Path(const char* name) const { return m_Folder + "-" + name; }

    // Stores the plain stream of a new object of T as object localID of the file, beside what
    // the file already holds; the object itself is destroyed, so that loading creates it again.
    // References to objects of the same file are stored as such.
    template <class T>
    int32_t StoreImage(const std::string& path, int64_t localID, void (*prepare)(T&) = nullptr)
    {
        T* object = CreateObjectFromCode<T>();
        // The hook changes the object before it is serialized. It is a plain function pointer, so
        // a lambda passed here cannot capture, and data it needs has to be static.
        if (prepare != nullptr)
            prepare(*object);
        SameFileReferences references(path);
        BinaryWrite writer(kTransferFileReferences);
        writer.SetFileReferenceMap(&references);
        object->VirtualTransfer(writer);
        // Read while the object still exists; its serialized bytes live on in the writer.
        const int32_t classID = object->GetType()->persistentTypeID;
        DestroySingleObject(object);
        // A call writes the whole file anew, so the images of earlier calls are kept and added
        // again. The third call for one path writes three objects.
        std::vector<RawImage>& images = m_Files[path];
        images.push_back(
            RawImage{localID, classID, std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize())});
        // Without type trees: the streams read back through the plain reader.
        SerializedFileWriter::Settings settings;
        settings.typeTrees = false;
        SerializedFileWriter file(settings);
        for (const RawImage& image : images)
            EXPECT_TRUE(
                file.AddRawObject(image.localID, image.classID, nullptr, image.bytes.data(), image.bytes.size()));
        EXPECT_TRUE(file.WriteToFile(path));
        // The ID under which a loader will create the object. Tests can put it into references, as
        // the preload test does with its assets, and TearDown uses it for clean-up.
        const int32_t id = GetPersistentManager().PathAndLocalIDToInstanceID(core::string(path.c_str()), localID);
        m_LoadedIDs.push_back(id);
        return id;
    }

    // Holds its own copy of the bytes, because the writer they come from ends with the StoreImage
    // call while later calls still need them.
    struct RawImage
    {
        int64_t localID;
        int32_t classID;
        std::vector<uint8_t> bytes;
    };
    // Resolves the object references met while writing, for one target file. The file index is
    // looked up once in the constructor and compared with that of each referenced object.
    class SameFileReferences : public IFileReferenceMap
    {
    public:
        explicit SameFileReferences(const std::string& path)
            : m_FileIndex(GetPersistentManager().PathNameToFileIndex(core::string(path.c_str()), true))
        {
        }
        void InstanceIDToFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
        {
            int32_t fileIndex = -1;
            GetPersistentManager().InstanceIDToFileAndLocalID(instanceID, fileIndex, pathID);
            // fileID is 0 in both cases. An object with local identifier 2 in this file gives 0
            // and 2; one from another file gives 0 and 0, so that its local identifier is not
            // mistaken for an object of this file.
            fileID = 0;
            if (fileIndex != m_FileIndex)
                pathID = 0;
        }

    private:
        int32_t m_FileIndex;
    };

    ManagerContext m_Saved;
    std::vector<Object*> m_Objects;
    // Gets one entry per StoreImage call, whether or not a loader ever created the object.
    std::vector<int32_t> m_LoadedIDs;
    std::map<std::string, std::vector<RawImage>> m_Files;
    // A prefix for file names, not a directory: Path("preloaddata") gives this string followed by
    // "-preloaddata".
    std::string m_Folder = MakeTestFilePath("ManagerContextTest");
};

// The slots that the early-loading tests prepare. Their order matters and is not numeric: slot 10
// is loaded before slot 6, which is why a failure in 10 leaves 6 empty in the tests below.
const int kEarlySlots[] = {0, 1, 10, 6, 11, 16};
} // namespace

TEST_F(ManagerContextTest, SlotTypesAreLookedUpByClassName)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(TypeOf<TagManager>(), context.m_ManagerTypes[ManagerContext::kTagManager]);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        // These slots have no registered class, so the lookup by name leaves their type null. The
        // other slots must have found one.
        const bool unregistered = slot == 14 || slot == 15 || slot == 18 || slot == 19 || slot == 20;
        const TypeRecord* type = context.m_ManagerTypes[slot];
        if (unregistered)
        {
            EXPECT_EQ(nullptr, type) << slot;
            continue;
        }
        // An ASSERT rather than an EXPECT, since the lines after it read through the pointer.
        ASSERT_NE(nullptr, type) << slot;
        EXPECT_STREQ(ManagerContext::GetSlotClassName(slot), type->className);
        // Slots below kGlobalManagerCount take project-wide managers and the rest take level
        // managers, so the expected base class changes at that boundary.
        EXPECT_TRUE(type->IsDerivedFrom(slot < ManagerContext::kGlobalManagerCount ? TypeOf<GlobalGameManager>()
                                                                                   : TypeOf<LevelGameManager>()))
            << type->className;
    }
    EXPECT_STREQ("TevraConnectSettings", ManagerContext::GetSlotClassName(17));
    EXPECT_STREQ("NavMeshSettings", ManagerContext::GetSlotClassName(23));
    // Slot 24 lies past the end and gives an empty string rather than null.
    EXPECT_STREQ("", ManagerContext::GetSlotClassName(24));
}

TEST_F(ManagerContextTest, ManagersAreAbstractObjectsNamedAfterTheirClass)
{
    EXPECT_TRUE(TypeOf<GameManager>()->isAbstract);
    EXPECT_EQ(9, TypeOf<GameManager>()->persistentTypeID);
    EXPECT_EQ(6, TypeOf<GlobalGameManager>()->persistentTypeID);
    EXPECT_EQ(3, TypeOf<LevelGameManager>()->persistentTypeID);
    EXPECT_EQ(TypeOf<Object>(), TypeOf<GameManager>()->base);
    // Creating an abstract class yields null instead of an object.
    EXPECT_EQ(nullptr, Object::CreateByType(TypeOf<Object>(), TypeOf<GlobalGameManager>(), 0, kMemBaseObject,
                                            kCreateObjectDefault));

    // No name was given to these objects; a manager answers with the name of its class.
    EXPECT_STREQ("TagManager", Create<TagManager>()->GetName());
    EXPECT_STREQ("TestGlobalManager", Create<TestGlobalManager>()->GetName());
    EXPECT_STREQ("TestLevelManager", Create<TestLevelManager>()->GetName());
    GameManager* manager = Create<TestLevelManager>();
    EXPECT_TRUE(manager->HasManagerData());
}

TEST_F(ManagerContextTest, GettersAndSettersOfSlots)
{
    TagManager* tags = Create<TagManager>();
    EXPECT_TRUE(SetManagerInContext(ManagerContext::kTagManager, tags));
    EXPECT_EQ(tags, GetManagerFromContext(ManagerContext::kTagManager));
    EXPECT_EQ(tags, GetManagerFromContextAlt(ManagerContext::kTagManager));
    EXPECT_TRUE(IsManagerInContext(ManagerContext::kTagManager));
    EXPECT_EQ(tags, GetTagManager());
    // kTagManager is slot 2, so the raw array has to show the same pointer as the getters.
    EXPECT_EQ(tags, GetManagerContext().m_Managers[2]);

    // Null is a valid value to store and empties the slot, whatever class the slot holds.
    EXPECT_TRUE(SetManagerInContext(ManagerContext::kTagManager, nullptr));
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kTagManager));
    EXPECT_EQ(nullptr, GetTagManager());
    // Just outside the range 0 to 23 on both sides, a read answers null or false.
    EXPECT_EQ(nullptr, GetManagerFromContext(-1));
    EXPECT_EQ(nullptr, GetManagerFromContext(24));
    EXPECT_FALSE(IsManagerInContext(24));
}

TEST_F(ManagerContextTest, AManagerOfAnotherClassIsRefused)
{
    TagManager* tags = Create<TagManager>();
    SetManagerInContext(ManagerContext::kTagManager, tags);
    LogCapture capture;
    // A refused store returns false, logs both class names and leaves the earlier manager in
    // place.
    EXPECT_FALSE(SetManagerInContext(ManagerContext::kTagManager, Create<TestGlobalManager>()));
    EXPECT_TRUE(capture.Contains("Manager context slot 2 holds TagManager managers; TestGlobalManager is not stored"))
        << capture.Text();
    EXPECT_EQ(tags, GetTagManager());
    // A slot whose class is not registered accepts no manager and stays empty.
    EXPECT_FALSE(SetManagerInContext(ManagerContext::kPhysics2DSettings, Create<TestGlobalManager>()));
    EXPECT_FALSE(IsManagerInContext(ManagerContext::kPhysics2DSettings));
    EXPECT_FALSE(SetManagerInContext(24, tags));
    // Even null, which a valid slot takes, is refused when the slot number is out of range.
    EXPECT_FALSE(SetManagerInContext(-1, nullptr));
}

TEST_F(ManagerContextTest, DestroyingAManagerClearsExactlyItsSlots)
{
    ManagerContext& context = GetManagerContext();
    TestGlobalManager* held = Create<TestGlobalManager>();
    TestGlobalManager* other = Create<TestGlobalManager>();
    // Written straight into the array, because these slots would refuse the test class through
    // SetManagerInContext. One manager in three slots shows that clearing does not stop at the
    // first match, and the one in slot 4 shows that other managers are left alone.
    context.m_Managers[3] = held;
    context.m_Managers[17] = held;
    context.m_Managers[22] = held;
    context.m_Managers[4] = other;
    DestroySingleObject(held);
    // held was created first, so it is the first entry. Leaving it in the list would make TearDown
    // destroy it again.
    m_Objects.erase(m_Objects.begin());
    EXPECT_EQ(nullptr, context.m_Managers[3]);
    EXPECT_EQ(nullptr, context.m_Managers[17]);
    EXPECT_EQ(nullptr, context.m_Managers[22]);
    EXPECT_EQ(other, context.m_Managers[4]);
}

// --- Loading the project-wide managers ---

TEST_F(ManagerContextTest, EarlyManagersLoadFromTheirLocalIdentifiers)
{
    ManagerContext& context = GetManagerContext();
    // The test class takes the place of the real managers, so the file needs only small objects
    // with a known setting.
    for (int slot : kEarlySlots)
        context.m_ManagerTypes[slot] = TypeOf<TestGlobalManager>();
    const std::string path = Path("globalgamemanagers");
    for (int slot : kEarlySlots)
        StoreImage<TestGlobalManager>(path, slot + 1, [](TestGlobalManager& manager) { manager.m_Setting = 77; });
    // Emptied first, so that a tag manager found after the call could only have come from the
    // loader.
    context.m_Managers[ManagerContext::kTagManager] = nullptr;

    LogCapture capture;
    EXPECT_EQ("", std::string(LoadEarlyGlobalManagers(path.c_str()).c_str())) << capture.Text();
    for (int slot : kEarlySlots)
    {
        TestGlobalManager* manager = DynamicObjectCast<TestGlobalManager>(GetManagerFromContext(slot));
        ASSERT_NE(nullptr, manager) << slot;
        EXPECT_EQ(77, manager->m_Setting);
        int32_t fileIndex = 0;
        int64_t localID = 0;
        // Every stored object has the setting 77, so only the way back to the file shows that a
        // slot got its own object: slot 6 must come from object 7.
        GetPersistentManager().InstanceIDToFileAndLocalID(manager->GetInstanceID(), fileIndex, localID);
        EXPECT_EQ(slot + 1, localID);
    }
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kTagManager)) << "only the early slots are loaded";
}

TEST_F(ManagerContextTest, AnEarlyManagerOfTheWrongClassStopsLoadingWithItsSlot)
{
    // Object 2 of the file is not an InputManager.
    ManagerContext& context = GetManagerContext();
    context.m_ManagerTypes[0] = TypeOf<TestGlobalManager>();
    const std::string path = Path("globalgamemanagers");
    StoreImage<TestGlobalManager>(path, 1);
    StoreImage<TestOtherGlobalManager>(path, 2);
    StoreImage<TestGlobalManager>(path, 11);
    // Emptied so that the null checks below speak about this load and not about managers set
    // earlier.
    context.m_Managers[1] = nullptr;
    context.m_Managers[10] = nullptr;

    const core::string result = LoadEarlyGlobalManagers(path.c_str());
    EXPECT_EQ(FailedToLoad("InputManager", 1), std::string(result.c_str()));
    // Slot 0 was filled before the failure and stays so; a failed load does not undo earlier
    // slots.
    EXPECT_NE(nullptr, GetManagerFromContext(0));
    EXPECT_EQ(nullptr, GetManagerFromContext(1)) << "a manager of another class is not left in the slot";
    EXPECT_EQ(nullptr, GetManagerFromContext(10)) << "loading stops at the failed slot";
}

// Build settings written by an engine this player cannot read refuse their data; loading the
// managers then fails with the slot's text instead of running on without a scene list.
TEST_F(ManagerContextTest, RefusedBuildSettingsFailLoadingWithTheirSlot)
{
    ManagerContext& context = GetManagerContext();
    for (int slot : kEarlySlots)
        context.m_ManagerTypes[slot] = TypeOf<TestGlobalManager>();
    // This slot keeps its real class, because the refusal under test happens while BuildSettings
    // reads its own data.
    context.m_ManagerTypes[ManagerContext::kBuildSettings] = TypeOf<BuildSettings>();
    const std::string path = Path("globalgamemanagers");
    for (int slot : kEarlySlots)
        if (slot != ManagerContext::kBuildSettings)
            StoreImage<TestGlobalManager>(path, slot + 1);
    StoreImage<BuildSettings>(path, ManagerContext::kBuildSettings + 1,
                              [](BuildSettings& settings) { settings.m_Version = "4.7.2f1"; });

    LogCapture capture;
    // The refused object counts as one that failed to load, so the caller gets the slot's text
    // while the cause is in the log.
    EXPECT_EQ(FailedToLoad("BuildSettings", 10), std::string(LoadEarlyGlobalManagers(path.c_str()).c_str()));
    EXPECT_TRUE(capture.Contains("Incompatible build settings.")) << capture.Text();
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kBuildSettings));
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kGraphicsSettings)) << "loading stops at the refused slot";

    context.m_Managers[ManagerContext::kBuildSettings] = nullptr;
    // The second loader gets the same file. kBuildSettings is 10, so the mask is 1024 and selects
    // that slot alone.
    const core::string result = LoadGlobalManagersAndPreloadData(path.c_str(), Path("preloaddata").c_str(),
                                                                 1u << ManagerContext::kBuildSettings);
    EXPECT_FALSE(result.empty());
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kBuildSettings));
}

TEST_F(ManagerContextTest, AMissingEarlyManagerIsReportedWithItsSlot)
{
    const std::string path = Path("globalgamemanagers");
    // Nothing has been stored yet, so the first slot in the loading order fails.
    EXPECT_EQ(FailedToLoad("PlayerSettings", 0), std::string(LoadEarlyGlobalManagers(path.c_str()).c_str()));
    ManagerContext& context = GetManagerContext();
    for (int slot : {0, 1, 10})
        context.m_ManagerTypes[slot] = TypeOf<TestGlobalManager>();
    // Objects 1, 2 and 11 serve slots 0, 1 and 10. Slot 6 comes next and would need object 7, so
    // it is the first to fail.
    StoreImage<TestGlobalManager>(path, 1);
    StoreImage<TestGlobalManager>(path, 2);
    StoreImage<TestGlobalManager>(path, 11);
    EXPECT_EQ(FailedToLoad("GraphicsSettings", 6), std::string(LoadEarlyGlobalManagers(path.c_str()).c_str()));
    // An empty path is reported like a missing object, again with the first slot.
    EXPECT_EQ(FailedToLoad("PlayerSettings", 0), std::string(LoadEarlyGlobalManagers("").c_str()));
}

TEST_F(ManagerContextTest, GlobalManagersAndPreloadDataLoadTogether)
{
    ManagerContext& context = GetManagerContext();
    // Null types switch the slots off; the three set below are the only ones the loader can fill.
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        context.m_ManagerTypes[slot] = nullptr;
    context.m_ManagerTypes[ManagerContext::kTagManager] = TypeOf<TagManager>();
    context.m_ManagerTypes[ManagerContext::kTimeManager] = TypeOf<TestGlobalManager>();
    context.m_ManagerTypes[ManagerContext::kResourceManager] = TypeOf<TestGlobalManager>();
    context.ClearManagers();

    const std::string managers = Path("globalgamemanagers");
    const std::string assets = Path("globalgamemanagers.assets");
    // Slot + 1 again: object 3 is for the tag manager in slot 2, object 8 for the time manager and
    // object 13 for the resource manager.
    StoreImage<TagManager>(managers, 3);
    StoreImage<TestGlobalManager>(managers, 8);
    StoreImage<TestGlobalManager>(managers, 13);
    StoreImage<TestGlobalManager>(managers, 15); // slot 14's class is not registered: never loaded
    static int32_t s_Assets[2];
    // The assets are stored before the preload data, because its list needs their instance IDs.
    s_Assets[0] = StoreImage<TestObjectB>(assets, 2);
    s_Assets[1] = StoreImage<TestObjectB>(assets, 3);
    StoreImage<PreloadData>(assets, 1,
                            [](PreloadData& preload)
                            {
                                preload.m_Assets.push_back(s_Assets[0]);
                                preload.m_Assets.push_back(s_Assets[1]);
                            });

    // Every slot but the resource manager's.
    const uint32_t mask = kAllGlobalManagerSlots & ~(1u << ManagerContext::kResourceManager);
    LogCapture capture;
    EXPECT_EQ("", std::string(LoadGlobalManagersAndPreloadData(managers.c_str(), assets.c_str(), mask).c_str()))
        << capture.Text();
    EXPECT_NE(nullptr, DynamicObjectCast<TagManager>(GetManagerFromContext(ManagerContext::kTagManager)));
    EXPECT_NE(nullptr, DynamicObjectCast<TestGlobalManager>(GetManagerFromContext(ManagerContext::kTimeManager)));
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kResourceManager)) << "its mask bit is clear";
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kPhysics2DSettings)) << "its class is not registered";
    // The test never asks for these two objects directly, so finding them by ID means that loading
    // the preload data brought them in.
    EXPECT_NE(nullptr, Object::IDToPointer(s_Assets[0])) << "the preload data's assets are loaded";
    EXPECT_NE(nullptr, Object::IDToPointer(s_Assets[1]));
}

TEST_F(ManagerContextTest, MissingPreloadDataIsReported)
{
    ManagerContext& context = GetManagerContext();
    // With no slot types no manager can fail, so the text returned is the one about preload data.
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        context.m_ManagerTypes[slot] = nullptr;
    const std::string assets = Path("globalgamemanagers.assets");
    EXPECT_EQ("PreloadData is missing. It should always be there.",
              std::string(LoadGlobalManagersAndPreloadData(Path("globalgamemanagers").c_str(), assets.c_str(),
                                                           kAllGlobalManagerSlots)
                              .c_str()));
    // An object of another class in its place is no preload data either.
    StoreImage<TestObjectB>(assets, 1);
    EXPECT_EQ("PreloadData is missing. It should always be there.",
              std::string(LoadGlobalManagersAndPreloadData(Path("globalgamemanagers").c_str(), assets.c_str(),
                                                           kAllGlobalManagerSlots)
                              .c_str()));
}

TEST_F(ManagerContextTest, AGlobalManagerOfTheWrongClassIsLeftOutOfItsSlot)
{
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        context.m_ManagerTypes[slot] = nullptr;
    context.m_ManagerTypes[ManagerContext::kTagManager] = TypeOf<TagManager>();
    context.m_ManagerTypes[ManagerContext::kTimeManager] = TypeOf<TestGlobalManager>();
    context.ClearManagers();
    const std::string managers = Path("globalgamemanagers");
    const std::string assets = Path("globalgamemanagers.assets");
    StoreImage<TestGlobalManager>(managers, 3); // not a TagManager
    StoreImage<TestGlobalManager>(managers, 8);
    StoreImage<PreloadData>(assets, 1);

    LogCapture capture;
    const core::string result =
        LoadGlobalManagersAndPreloadData(managers.c_str(), assets.c_str(), kAllGlobalManagerSlots);
    // Unlike the early loader, this one goes on after a failure: it returns the text for slot 2
    // and still fills the time manager's slot.
    EXPECT_EQ(FailedToLoad("TagManager", 2), std::string(result.c_str()));
    EXPECT_TRUE(capture.Contains("is a TestGlobalManager, not a TagManager")) << capture.Text();
    EXPECT_EQ(nullptr, GetTagManager());
    EXPECT_NE(nullptr, GetManagerFromContext(ManagerContext::kTimeManager)) << "the other managers still load";
}
