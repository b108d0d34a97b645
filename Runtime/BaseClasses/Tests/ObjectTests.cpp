// Objects: instance IDs, the flag word, the object tables, creation by type, destruction, events
// and script wrappers.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestEnvironment.h"
#include "Runtime/BaseClasses/Tests/ObjectTestClasses.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/PersistentTestFiles.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Destroys what a test created, also when an assertion ends the test early.
class ObjectTest : public testing::Test
{
protected:
    // Counters and awake order are shared by the whole process. Clearing them here lets a test
    // expect exact numbers, such as one cleanup or a sequence of 12.
    void SetUp() override
    {
        TestObjectCounters::Get().Clear();
        GetTestAwakeOrder().clear();
    }
    void TearDown() override
    {
        // Works from IDs and not from pointers, because a test may already have destroyed the
        // object. Its ID then resolves to null, which DestroySingleObject accepts, and since
        // runtime IDs are not reused it cannot hit a newer object.
        for (int32_t id : m_Created)
            DestroySingleObject(Object::IDToPointer(id));
    }
    template <class T>
    T* Create()
    {
        T* object = CreateObjectFromCode<T>(kMemBaseObject);
        m_Created.push_back(object->GetInstanceID());
        return object;
    }
    // Reads the ID at the time of the call, so an object must have its ID by then. One made by
    // NewObjectUnregistered still has ID 0 and could not be found again in TearDown.
    void Track(Object* object)
    {
        if (object != nullptr)
            m_Created.push_back(object->GetInstanceID());
    }

    std::vector<int32_t> m_Created;
};

// A script wrapper as the runtime lays it out: a 16-byte header, then the native pointer.
struct FakeWrapper
{
    void* header[2] = {nullptr, nullptr};
    Object* cachedPtr = nullptr;
    // The runtime's accessors read the native pointer at its offset behind the header, so the
    // order of the two members must stay as it is.
    ScriptingObjectPtr AsScriptingObject() { return reinterpret_cast<osk::Object*>(this); }
};

// Shared by all tags of one test, so calls from different entries land in one sequence. The remove
// fields name the callback and user data pair that RecordAndRemove takes off the sender.
struct EventLog
{
    std::vector<std::pair<int, int>> calls; // (tag, event code)
    Object* removeFrom = nullptr;
    void* removeUserData = nullptr;
    ObjectEventCallback removeCallback = nullptr;
};
// Passed as user data, so its address is half of what identifies an entry. It must live until the
// object is destroyed, because destruction invokes the remaining entries once more.
struct EventTag
{
    EventLog* log;
    int tag;
};
void RecordEvent(void* userData, Object*, int eventCode)
{
    EventTag* tag = static_cast<EventTag*>(userData);
    tag->log->calls.emplace_back(tag->tag, eventCode);
}
// Logs first and removes second, so the call is on record even when the entry removes itself. The
// removal happens while InvokeEvent is still walking the list.
void RecordAndRemove(void* userData, Object* sender, int eventCode)
{
    EventTag* tag = static_cast<EventTag*>(userData);
    tag->log->calls.emplace_back(tag->tag, eventCode);
    EventLog* log = tag->log;
    sender->RemoveEvent(log->removeCallback, log->removeUserData);
}
} // namespace

// The child process can report only through its exit code, so both ID checks are folded into one
// flag: 0 when the first object got -12 and the second -14.
TEST(ObjectInstanceIDs, FirstRuntimeObjectsGetMinus12AndMinus14)
{
    // In a process of its own, so that no earlier test has taken IDs.
    EXPECT_EXIT(
        {
            TestObjectA* first = CreateObjectFromCode<TestObjectA>();
            TestObjectA* second = CreateObjectFromCode<TestObjectA>();
            const bool ok = first->GetInstanceID() == -12 && second->GetInstanceID() == -14;
            DestroySingleObject(first);
            DestroySingleObject(second);
            // Without static destruction: the job workers are still running.
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ObjectInstanceIDs, RuntimeIDsStepDownByTwoAndAreNeverReused)
{
    // Brackets the object between two direct allocations. If a were -12, the object would get -14
    // and b would be -16, although -14 was freed in between. Any other allocation between these
    // lines would break the exact steps.
    const int32_t a = AllocateRuntimeInstanceID();
    TestObjectB* object = CreateObjectFromCode<TestObjectB>();
    const int32_t id = object->GetInstanceID();
    DestroySingleObject(object);
    const int32_t b = AllocateRuntimeInstanceID();
    EXPECT_EQ(a - 2, id);
    EXPECT_EQ(a - 4, b);
    EXPECT_EQ(0, id % 2);
    EXPECT_LT(b, 0);
}

TEST_F(ObjectTest, FlagWordHoldsLabelHideFlagsPersistenceAndTypeIndex)
{
    // Without registration the object has its label but neither an ID nor a type index. Type tests
    // work from that index, so even a test for its own class fails at this point.
    TestObjectA* object = NewObjectUnregistered<TestObjectA>(kMemTexture);
    EXPECT_EQ(0, object->GetInstanceID());
    EXPECT_EQ(kMemTexture, object->GetMemoryLabel());
    EXPECT_EQ(0x7FFu, object->GetRuntimeTypeIndex()) << "all ones until registered";
    EXPECT_FALSE(object->Is<TestObjectA>());
    Object::AllocateInstanceIDAndRegister(object);
    Track(object);
    EXPECT_EQ(TypeOf<TestObjectA>()->runtimeTypeIndex, object->GetRuntimeTypeIndex());
    // The type index starts at bit 21 and the label's identifier sits in the low bits. Comparing
    // the whole word also proves that the hide flags and the persistent bit start out as zero.
    EXPECT_EQ(TypeOf<TestObjectA>()->runtimeTypeIndex << 21 | static_cast<uint32_t>(kMemTextureId),
              object->GetFlagWord());

    object->SetIsPersistent(true);
    // Hide flags have seven bits, 13 to 19, so 0xFF is cut to 0x7F. The label, the persistent bit
    // and the type index share the word and must come through the write unchanged.
    object->SetHideFlags(0xFF);
    EXPECT_EQ(0x7Fu, object->GetHideFlags());
    EXPECT_TRUE(object->HasHideFlag4());
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(kMemTexture, object->GetMemoryLabel());
    EXPECT_EQ(TypeOf<TestObjectA>()->runtimeTypeIndex, object->GetRuntimeTypeIndex());
    EXPECT_EQ(0x7Fu << 13, object->GetFlagWord() & (0x7Fu << 13));

    // HasHideFlag4 follows the bit of value 4: set for 0x4, clear for 0x3, which has only the bits
    // of value 1 and 2. Each call replaces the old flags and does not add to them.
    object->SetHideFlags(0x4);
    EXPECT_EQ(4u, object->GetHideFlags());
    EXPECT_TRUE(object->HasHideFlag4());
    object->SetHideFlags(0x3);
    EXPECT_FALSE(object->HasHideFlag4());
    // Clearing the persistent bit must leave the neighbouring hide flags at the 3 stored just
    // before.
    object->SetIsPersistent(false);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(3u, object->GetHideFlags());
}

TEST_F(ObjectTest, TypeTestsUseTheFlagWordIndex)
{
    // The two objects share NamedObject as a base but not TestObjectBase. That separates a match
    // through the base chain from a match on any object, and the cast has to give null for the
    // unrelated one as well as for null input.
    TestObjectA* a = Create<TestObjectA>();
    TestUnrelatedObject* other = Create<TestUnrelatedObject>();
    EXPECT_TRUE(a->Is<TestObjectA>());
    EXPECT_TRUE(a->Is<TestObjectBase>());
    EXPECT_TRUE(a->Is<NamedObject>());
    EXPECT_TRUE(a->Is<Object>());
    EXPECT_FALSE(a->Is<TestObjectB>());
    EXPECT_FALSE(other->Is<TestObjectBase>());
    EXPECT_EQ(a, DynamicObjectCast<TestObjectBase>(a));
    EXPECT_EQ(nullptr, DynamicObjectCast<TestObjectBase>(other));
    EXPECT_EQ(nullptr, DynamicObjectCast<TestObjectBase>(nullptr));
}

TEST_F(ObjectTest, CreatingFromCodeRegistersResetsAndAwakes)
{
    // Creation from code is the full path: it assigns an ID, enters the object in the table, then
    // runs Reset and AwakeFromLoad. CreateByType stops before those last two steps.
    TestObjectA* object = Create<TestObjectA>();
    EXPECT_LT(object->GetInstanceID(), 0);
    EXPECT_EQ(object, Object::IDToPointer(object->GetInstanceID()));
    EXPECT_EQ(12, TestObjectCounters::Get().sequence) << "Reset, then AwakeFromLoad";
    EXPECT_EQ(kAwakeFromLoadFromCode, TestObjectCounters::Get().lastAwakeMode);
}

TEST_F(ObjectTest, CreateByTypeRegistersUnderEachMode)
{
    // The ID is reserved first and handed in, so the checks can show that the factory uses exactly
    // this ID and does not draw another.
    const int32_t id0 = AllocateRuntimeInstanceID();
    Object* mode0 = Object::CreateByType(TypeOf<TestObjectBase>(), TypeOf<TestObjectA>(), id0, kMemBaseObject,
                                         kCreateObjectDefault);
    Track(mode0);
    ASSERT_NE(nullptr, mode0);
    EXPECT_EQ(id0, mode0->GetInstanceID());
    EXPECT_EQ(mode0, Object::IDToPointer(id0));

    const int32_t id2 = AllocateRuntimeInstanceID();
    Object* mode2;
    {
        // The NoLock mode leaves locking to its caller, so the object-table lock is held around
        // the creation.
        ObjectTableLock lock;
        mode2 = Object::CreateByType(TypeOf<Object>(), TypeOf<TestObjectB>(), id2, kMemBaseObject,
                                     kCreateObjectDefaultNoLock);
    }
    Track(mode2);
    ASSERT_NE(nullptr, mode2);
    EXPECT_EQ(mode2, Object::IDToPointer(id2));

    // A null base type skips the check against an expected class, and ID 0 asks for a new runtime
    // ID, which is why the result must be negative.
    Object* fresh = Object::CreateByType(nullptr, TypeOf<TestObjectB>(), 0, kMemBaseObject, kCreateObjectDefault);
    Track(fresh);
    ASSERT_NE(nullptr, fresh);
    EXPECT_LT(fresh->GetInstanceID(), 0);
    EXPECT_EQ(fresh, Object::IDToPointer(fresh->GetInstanceID()));
    // Factories do not reset or awake.
    EXPECT_EQ(0, TestObjectCounters::Get().resets);
    EXPECT_EQ(0, TestObjectCounters::Get().awakes);
}

TEST_F(ObjectTest, ObjectsFromTheLoadingThreadStayUnregisteredUntilRegistered)
{
    // A positive ID is what loaded objects carry. In this mode the object gets its ID and type
    // index at once but is not entered in the table, so both lookups must miss it.
    const int32_t id = 2000002;
    Object* object = Object::CreateByType(TypeOf<Object>(), TypeOf<TestObjectA>(), id, kMemBaseObject,
                                          kCreateObjectFromLoadingThread);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(id, object->GetInstanceID());
    EXPECT_TRUE(object->Is<TestObjectA>()) << "the type index is stored at creation";
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(nullptr, Object::InstanceIDToObject(id, true));

    // Registered by the integration step, it enters the table.
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*object);
    queue.RegisterObjectInstanceIDs();
    // Tracked only now because TearDown finds objects through the table. Until registration the ID
    // resolves to null there, and the object would not be destroyed.
    Track(object);
    EXPECT_EQ(object, Object::IDToPointer(id));
    EXPECT_EQ(object, Object::InstanceIDToObject(id, true));
}

TEST_F(ObjectTest, CreateByTypeOfTheWrongClassLeavesNothingBehind)
{
    // Two measures are taken beforehand: the size of the object table and the number of
    // TestUnrelatedObject instances a search finds. An object that was made and then refused must
    // show up in neither.
    const size_t before = Object::GetLoadedObjectCount();
    dynamic_array<Object*> unrelated(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<TestUnrelatedObject>(), unrelated, false);
    const size_t unrelatedBefore = unrelated.size();

    const ObjectCreationMode modes[] = {kCreateObjectDefault, kCreateObjectDefaultNoLock,
                                        kCreateObjectFromLoadingThread};
    for (ObjectCreationMode mode : modes)
    {
        TestObjectCounters::Get().Clear();
        // The loading-thread mode is given a positive ID as a loaded object would have, while the
        // other two pass 0 and leave the choice to the factory.
        const int32_t id = mode == kCreateObjectFromLoadingThread ? 2000004 : 0;
        Object* object;
        // Only this mode needs the lock from outside, so the same call is written twice and the
        // lock covers just one of them.
        if (mode == kCreateObjectDefaultNoLock)
        {
            ObjectTableLock lock;
            object =
                Object::CreateByType(TypeOf<TestObjectBase>(), TypeOf<TestUnrelatedObject>(), id, kMemBaseObject, mode);
        }
        else
            object =
                Object::CreateByType(TypeOf<TestObjectBase>(), TypeOf<TestUnrelatedObject>(), id, kMemBaseObject, mode);
        EXPECT_EQ(nullptr, object) << "mode " << mode;
        EXPECT_EQ(before, Object::GetLoadedObjectCount()) << "mode " << mode;
    }
    // Emptied first so that the second search is counted on its own and not on top of the first
    // result.
    unrelated.clear();
    Object::FindObjectsOfType(TypeOf<TestUnrelatedObject>(), unrelated, false);
    EXPECT_EQ(unrelatedBefore, unrelated.size());
}

TEST_F(ObjectTest, CreateByTypeRefusesClassesWithoutFactory)
{
    // Four kinds of type cannot be created: none at all, an abstract class, Object itself and a
    // placeholder record. All of them give null and do not crash.
    EXPECT_EQ(nullptr, Object::CreateByType(nullptr, nullptr, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(nullptr,
              Object::CreateByType(nullptr, TypeOf<TestObjectBase>(), 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(nullptr, Object::CreateByType(nullptr, TypeOf<Object>(), 0, kMemBaseObject, kCreateObjectDefault));
    const TypeRecord* placeholder = TypeManager::Get().GetPlaceholderType(212);
    EXPECT_EQ(nullptr, Object::CreateByType(nullptr, placeholder, 5000, kMemBaseObject, kCreateObjectDefault));
    // The refused call named ID 5000 explicitly, so this shows that a failed creation does not
    // leave the ID occupied.
    EXPECT_EQ(nullptr, Object::IDToPointer(5000));
}

TEST_F(ObjectTest, AnInstanceIDTakenByAnotherObjectIsRefused)
{
    TestObjectA* existing = Create<TestObjectA>();
    const size_t before = Object::GetLoadedObjectCount();
    // The capture has to exist before the call, since the refusal is also reported through the log
    // and the test looks for that text.
    LogCapture capture;
    Object* duplicate = Object::CreateByType(nullptr, TypeOf<TestObjectB>(), existing->GetInstanceID(), kMemBaseObject,
                                             kCreateObjectDefault);
    EXPECT_EQ(nullptr, duplicate);
    EXPECT_TRUE(capture.Contains("is already used by another object")) << capture.Text();
    // The first owner keeps its table entry, and the unchanged count shows that the refused object
    // did not stay behind under some other ID.
    EXPECT_EQ(existing, Object::IDToPointer(existing->GetInstanceID()));
    EXPECT_EQ(before, Object::GetLoadedObjectCount());
}

TEST_F(ObjectTest, DestructionRunsItsStepsInOrder)
{
    TestObjectA* object = Create<TestObjectA>();
    const int32_t id = object->GetInstanceID();
    EventLog log;
    EventTag tag{&log, 1};
    object->AddEvent(&RecordEvent, &tag);
    FakeWrapper wrapper;
    wrapper.cachedPtr = object;
    object->SetCachedScriptingObject(wrapper.AsScriptingObject());
    // Counted after the wrapper was attached, so the number already includes the handle this
    // object holds. Destruction must release exactly that one, hence handles - 1 below.
    const uint32_t handles = ScriptingGCHandle::GetLiveHandleCount();
    EXPECT_EQ(object, Scripting::GetCachedPtrFromScriptingWrapper(wrapper.AsScriptingObject()));

    DestroySingleObject(object);
    // The event arrives once, with tag 1, so listeners are told of the destruction a single time.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, kObjectEventWillDestroy}}), log.calls);
    EXPECT_EQ(1, TestObjectCounters::Get().cleanups);
    EXPECT_FALSE(TestObjectCounters::Get().foundInTableDuringCleanup)
        << "CleanupBeforeDestroy runs after the tables let go";
    EXPECT_EQ(1, TestObjectCounters::Get().destructors);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(nullptr, PPtr<TestObjectA>::FromInstanceID(id).operator TestObjectA*());
    // The wrapper outlives the native object, so its pointer has to be cleared. Script code that
    // still holds the wrapper then gets null and instance ID 0, not a freed object.
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(wrapper.AsScriptingObject()));
    EXPECT_EQ(0, Scripting::GetInstanceIDFromScriptingWrapper(wrapper.AsScriptingObject()));
    EXPECT_EQ(handles - 1, ScriptingGCHandle::GetLiveHandleCount());
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllInstanceIDsOfType(TypeOf<TestObjectA>(), ids, false);
    for (int32_t remaining : ids)
        EXPECT_NE(id, remaining);

    DestroySingleObject(nullptr);
}

TEST_F(ObjectTest, DestroyingAPersistentObjectForgetsItsFileEntry)
{
    PersistentManager& manager = GetTestPersistentManager();
    const core::string path(MakeTestFilePath("persistent-destroy.assets").c_str());
    {
        TestObjectA* first = Create<TestObjectA>();
        TestObjectA* second = Create<TestObjectA>();
        // Stores the objects under local IDs 7 and 8. The originals are then destroyed, so the
        // objects used further down come from the file and not from this block.
        ASSERT_TRUE(WriteTestFile(path.c_str(), {{first, 7}, {second, 8}}));
        DestroySingleObject(first);
        DestroySingleObject(second);
    }
    const int32_t id = manager.PathAndLocalIDToInstanceID(path, 7);
    // Converting the reference to a pointer loads the object, as its ID is mapped to the file but
    // not yet in the table.
    Object* object = PPtr<Object>::FromInstanceID(id);
    ASSERT_NE(nullptr, object);
    EXPECT_TRUE(object->IsPersistent());
    int32_t fileIndex = 0;
    int64_t localID = 0;
    manager.InstanceIDToFileAndLocalID(id, fileIndex, localID);
    EXPECT_EQ(7, localID);

    DestroySingleObject(object);
    // After a normal destruction the ID maps to file 0 and local ID 0, the pair that stands for no
    // mapping.
    manager.InstanceIDToFileAndLocalID(id, fileIndex, localID);
    EXPECT_EQ(0, fileIndex);
    EXPECT_EQ(0, localID);

    // Keeping the entry leaves the mapping for a later load.
    const int32_t keptID = manager.PathAndLocalIDToInstanceID(path, 8);
    Object* kept = PPtr<Object>::FromInstanceID(keptID);
    ASSERT_NE(nullptr, kept);
    // The counterpart of the case above: the object goes away but its ID still leads to local ID
    // 8, so a later dereference can find the data again.
    DestroySingleObjectKeepFileEntry(kept);
    manager.InstanceIDToFileAndLocalID(keptID, fileIndex, localID);
    EXPECT_EQ(8, localID);
}

TEST_F(ObjectTest, EventsAreCalledInListOrderWithDuplicates)
{
    TestObjectA* object = Create<TestObjectA>();
    EventLog log;
    EventTag first{&log, 1}, second{&log, 2};
    object->AddEvent(&RecordEvent, &first);
    object->AddEvent(&RecordEvent, &second);
    // Adding the same callback and user data again makes a second entry, and it is called
    // separately. With tags 1, 2 and 1 the expected sequence reads the same from either end of the
    // list.
    object->AddEvent(&RecordEvent, &first);
    EXPECT_TRUE(object->HasEvent(&RecordEvent, &second));
    object->InvokeEvent(kObjectEventBecameVisible);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {1, 0}}), log.calls);

    // Removing takes out one entry of a duplicate pair.
    object->RemoveEvent(&RecordEvent, &first);
    EXPECT_TRUE(object->HasEvent(&RecordEvent, &first));
    object->RemoveEvent(&RecordEvent, &first);
    EXPECT_FALSE(object->HasEvent(&RecordEvent, &first));
    log.calls.clear();
    object->InvokeEvent(kObjectEventBecameInvisible);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 1}}), log.calls);
    object->RemoveEvent(&RecordEvent, &first); // absent: nothing happens
    object->RemoveEvent(&RecordEvent, &second);
    EXPECT_FALSE(object->HasEvent(&RecordEvent, &second));
}

TEST_F(ObjectTest, CallbacksMayRemoveEntriesDuringAnInvocation)
{
    // Each row names who removes whom and which tags must still be called. In the last row 2 runs
    // first and removes 1, so the walk has to go on to 0, giving {2, 0}. In the third row 0
    // removes 2 only after 2 has run, so all three are called.
    struct Case
    {
        const char* what;
        int remover; // index of the entry whose callback removes
        int removed; // index of the entry it removes
        std::vector<int> called;
    };
    // Entries are added 0, 1, 2 and so sit in the list as 2, 1, 0.
    const Case cases[] = {
        {"itself", 1, 1, {2, 1, 0}},
        {"an entry ahead of the walk", 2, 0, {2, 1}},
        {"an entry already called", 0, 2, {2, 1, 0}},
        {"the next entry", 2, 1, {2, 0}},
    };
    for (const Case& c : cases)
    {
        TestObjectA* object = CreateObjectFromCode<TestObjectA>();
        EventLog log;
        EventTag tags[3] = {{&log, 0}, {&log, 1}, {&log, 2}};
        // Exactly one entry gets the removing callback. An entry is matched by callback and user
        // data together, so a self-removal has to name RecordAndRemove and the other cases
        // RecordEvent.
        for (int i = 0; i < 3; ++i)
            object->AddEvent(i == c.remover ? &RecordAndRemove : &RecordEvent, &tags[i]);
        log.removeCallback = c.removed == c.remover ? &RecordAndRemove : &RecordEvent;
        log.removeUserData = &tags[c.removed];
        object->InvokeEvent(kObjectEventBecameVisible);
        std::vector<int> called;
        for (const auto& call : log.calls)
            called.push_back(call.first);
        EXPECT_EQ(c.called, called) << c.what;
        EXPECT_FALSE(object->HasEvent(log.removeCallback, log.removeUserData)) << c.what;

        // The removed entry is not called again.
        log.calls.clear();
        // No entry has null user data, so a remover that is still in the list finds nothing to
        // remove in this second round or during the destruction below.
        log.removeUserData = nullptr;
        object->InvokeEvent(kObjectEventBecameInvisible);
        for (const auto& call : log.calls)
            EXPECT_NE(c.removed, call.first) << c.what;
        // The remaining entries hear of the destruction while their data still exists.
        DestroySingleObject(object);
    }
}

TEST_F(ObjectTest, FindObjectsOfAnAbstractClassFindsItsConcreteSubclasses)
{
    // Runtime IDs count downwards, so ascending order puts the newest first. With a at -12, b
    // would be -14, the unrelated object -16 and a2 -18, which sorts to a2, b, a and then 2000010.
    TestObjectA* a = Create<TestObjectA>();
    TestObjectB* b = Create<TestObjectB>();
    Create<TestUnrelatedObject>();
    // A loaded object with a positive ID sorts after the runtime ones.
    Object* loaded =
        Object::CreateByType(nullptr, TypeOf<TestObjectB>(), 2000010, kMemBaseObject, kCreateObjectDefault);
    Track(loaded);
    TestObjectA* a2 = Create<TestObjectA>();

    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<TestObjectBase>(), objects, true);
    ASSERT_EQ(4u, objects.size());
    EXPECT_EQ(a2, objects[0]);
    EXPECT_EQ(b, objects[1]);
    EXPECT_EQ(a, objects[2]);
    EXPECT_EQ(loaded, objects[3]);

    dynamic_array<int32_t> ids(kMemTempAlloc);
    // The ID search must agree with the object search in both content and order.
    Object::FindAllInstanceIDsOfType(TypeOf<TestObjectBase>(), ids, true);
    ASSERT_EQ(4u, ids.size());
    EXPECT_EQ((std::vector<int32_t>{a2->GetInstanceID(), b->GetInstanceID(), a->GetInstanceID(), 2000010}),
              std::vector<int32_t>(ids.begin(), ids.end()));

    ids.clear();
    Object::FindAllInstanceIDsOfType(TypeOf<TestObjectB>(), ids, false);
    // Only b and the loaded object are of this class; the two TestObjectA instances are siblings
    // and do not count.
    EXPECT_EQ(2u, ids.size());
}

TEST_F(ObjectTest, LoadedIDsAreClearedFromARequest)
{
    TestObjectA* a = Create<TestObjectA>();
    // Four kinds of entry: a loaded object, an empty slot, a positive ID that is not loaded and a
    // runtime ID without an object. Only the first may change, and it becomes 0 in place, so the
    // other positions do not shift.
    int32_t ids[] = {a->GetInstanceID(), 0, 2000020, AllocateRuntimeInstanceID()};
    const int32_t expected[] = {0, 0, 2000020, ids[3]};
    Object::ClearLoadedInstanceIDs(ids, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], ids[i]);
    // A null array is accepted even with a count of 3.
    Object::ClearLoadedInstanceIDs(nullptr, 3);
}

TEST_F(ObjectTest, AvailabilityAsksThePersistentManagerForUnloadedIDs)
{
    TestObjectA* a = Create<TestObjectA>();
    EXPECT_TRUE(Object::IsObjectAvailable(a->GetInstanceID()));
    EXPECT_FALSE(Object::IsObjectAvailable(0));
    // Having been allocated is not enough: no object was ever registered under this ID, so it is
    // not available.
    EXPECT_FALSE(Object::IsObjectAvailable(AllocateRuntimeInstanceID()));

    PersistentManager& manager = GetTestPersistentManager();
    const core::string path(MakeTestFilePath("availability.assets").c_str());
    TestObjectA* stored = Create<TestObjectA>();
    ASSERT_TRUE(WriteTestFile(path.c_str(), {{stored, 1}}));
    const int32_t onDisk = manager.PathAndLocalIDToInstanceID(path, 1);
    // Asking for local ID 2 yields an instance ID although only local ID 1 was written.
    // Availability therefore has to look at the contents of the file and not just at the mapping.
    const int32_t unloaded = manager.PathAndLocalIDToInstanceID(path, 2);
    EXPECT_TRUE(Object::IsObjectAvailable(onDisk));
    EXPECT_EQ(nullptr, Object::IDToPointer(onDisk)) << "asking does not load";
    EXPECT_FALSE(Object::IsObjectAvailable(unloaded)) << "mapped, but the file holds no such object";
}

TEST_F(ObjectTest, NamedObjectsKeepTheirNameInTheirOwnLabel)
{
    TestObjectA* object = NewObjectUnregistered<TestObjectA>(kMemTexture);
    Object::AllocateInstanceIDAndRegister(object);
    Track(object);
    EXPECT_STREQ("", object->GetName());
    object->SetName("A rather long object name that does not fit inline");
    EXPECT_STREQ("A rather long object name that does not fit inline", object->GetName());
    // A null name is stored as an empty one, so GetName still returns a valid string and callers
    // can compare it without a null check.
    object->SetName(nullptr);
    EXPECT_STREQ("", object->GetName());
}

TEST_F(ObjectTest, DestroyGuardWordReturnsThePreviousValue)
{
    // The word is global state, so its value is kept and restored at the end. Since the setter
    // returns the old value, a caller can save and replace it in one call and nest such changes.
    const int32_t original = GetDestroyImmediateForbidden();
    EXPECT_EQ(original, SetDestroyImmediateForbidden(kDestroyImmediateForbidden | kInsideAwakeOrValidate));
    EXPECT_EQ(kDestroyImmediateForbidden | kInsideAwakeOrValidate, GetDestroyImmediateForbidden());
    EXPECT_EQ(kDestroyImmediateForbidden | kInsideAwakeOrValidate, SetDestroyImmediateForbidden(original));
    EXPECT_EQ(original, GetDestroyImmediateForbidden());
}

TEST_F(ObjectTest, ShutdownStyleDestructionUnderTheCallersLock)
{
    TestObjectA* a = Create<TestObjectA>();
    const int32_t id = a->GetInstanceID();
    {
        ObjectTableLock lock;
        // This variant leaves locking to its caller, who may destroy many objects under one lock.
        // The lookup afterwards shows that the object still leaves the table.
        DestroySingleObjectUnlocked(a);
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(1, TestObjectCounters::Get().destructors);

    // Objects that never joined the tables are only destructed and freed.
    TestObjectB* loose = NewObjectUnregistered<TestObjectB>();
    DeleteObjectWithoutUnregister(loose);
    EXPECT_EQ(2, TestObjectCounters::Get().destructors);
}

namespace
{
// An object whose destructor waits for a job that looks objects up under the object-table
// lock, as a transform's destructor waits for the jobs reading its hierarchy.
class TestFenceWaitingObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestFenceWaitingObject, NamedObject)

    TestFenceWaitingObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    // Blocks until the job is done. If the thread destroying the object held the object-table lock
    // here, the job would wait for the lock and the destructor for the job, and neither could go
    // on.
    ~TestFenceWaitingObject() override
    {
        JobFence fence;
        ScheduleJob(fence, &LookUpUnderTheLock, this);
        SyncFence(fence);
    }
    static void LookUpUnderTheLock(void* self)
    {
        // Runtime IDs are even, so -1 belongs to no object and the lookup returns null. What
        // matters is that the lookup has to take the lock.
        static_cast<TestFenceWaitingObject*>(self)->m_LookedUp = Object::InstanceIDToObject(-1, true) == nullptr;
        // Set after the lookup has returned, so a true value means that the job obtained the lock
        // and let it go again.
        s_JobRan.store(true);
    }
    bool m_LookedUp = false;
    // Static because the test reads it after the object has been destroyed, and atomic because a
    // job worker writes it.
    static std::atomic<bool> s_JobRan;
};
std::atomic<bool> TestFenceWaitingObject::s_JobRan{false};

template <class TransferFunction>
void TestFenceWaitingObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
} // namespace
IMPLEMENT_OBJECT_CLASS(TestFenceWaitingObject, 910105, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestFenceWaitingObject)

TEST_F(ObjectTest, ADestructorMayWaitForAJobThatTakesTheObjectTableLock)
{
    // Cleared first, so that a true value at the end can only come from this object's destructor.
    TestFenceWaitingObject::s_JobRan.store(false);
    TestFenceWaitingObject* object = CreateObjectFromCode<TestFenceWaitingObject>();
    DestroySingleObject(object); // would never return if the destructor ran under the lock
    EXPECT_TRUE(TestFenceWaitingObject::s_JobRan.load());
}

TEST_F(ObjectTest, ThreadsCreateAndDestroyObjectsConcurrently)
{
    const int kThreads = 4;
    const int kObjectsPerThread = 200;
    // Sized before any thread starts and indexed by thread number, so each thread appends only to
    // its own list and the lists need no lock.
    std::vector<std::vector<int32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
    {
        // The thread number is captured by value because the loop goes on changing t while the
        // threads run.
        threads.emplace_back(
            [&, t]
            {
                std::vector<Object*> mine;
                for (int i = 0; i < kObjectsPerThread; ++i)
                {
                    Object* object = Object::CreateByType(TypeOf<NamedObject>(), TypeOf<TestUnrelatedObject>(), 0,
                                                          kMemBaseObject, kCreateObjectDefault);
                    // Looks the object up at once while other threads insert and remove, so an
                    // entry lost through concurrent changes is counted. Failures are summed in an
                    // atomic and checked after the join.
                    if (object == nullptr || Object::InstanceIDToObject(object->GetInstanceID(), true) != object)
                        ++failures;
                    mine.push_back(object);
                    ids[t].push_back(object != nullptr ? object->GetInstanceID() : 0);
                }
                // Destroys every second object first and the rest afterwards, so entries leave the
                // tables from between others that are still present and not simply in creation
                // order.
                for (size_t i = 0; i < mine.size(); i += 2)
                    DestroySingleObject(mine[i]);
                for (size_t i = 1; i < mine.size(); i += 2)
                    DestroySingleObject(mine[i]);
            });
    }
    // The ID lists are read without a lock from here on, which is valid only once all threads have
    // finished.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    std::vector<int32_t> all;
    for (const auto& list : ids)
        all.insert(all.end(), list.begin(), list.end());
    // Sorting places equal IDs side by side, so one pass over neighbours finds any duplicate among
    // the 800 entries. A failed creation is listed as 0, so two of them would also show up here.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end())) << "instance IDs are unique";
    dynamic_array<Object*> left(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<TestUnrelatedObject>(), left, false);
    // Each thread destroyed all it made, so the search by type must come back empty.
    EXPECT_TRUE(left.empty());
}
