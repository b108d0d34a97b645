// Game objects and their transforms loaded from a serialized file through the persistent manager.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/PersistentTestFiles.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class TransformLoadingTest : public GameObjectTestBase
{
};
} // namespace

TEST_F(TransformLoadingTest, AHierarchyLoadsWithItsComponentsAndLinks)
{
    GameObject& parent = MakeGameObject("parent");
    GameObject& child = MakeGameObject("child");
    Parent(child, parent);
    const std::string path = MakeTestFilePath("hierarchy.assets");
    // The numbers are local IDs inside the file: 1 and 3 for the game objects, 2 and 4 for their
    // transforms. The lookups after the load depend on this numbering.
    ASSERT_TRUE(
        WriteTestFile(path, {{&parent, 1}, {parent.QueryTransform(), 2}, {&child, 3}, {child.QueryTransform(), 4}}));
    // Called by hand in the middle of the test, and once more by gtest after the body, so TearDown
    // has to cope with running twice. The references `parent` and `child` must not be used from
    // here on.
    TearDown(); // the originals go; only the file is left

    PersistentManager& manager = GetPersistentManager();
    const core::string file(path.c_str());
    ASSERT_EQ(0, manager.LoadWholeFile(file));
    // A loaded object is reached in three steps: path and local ID give an instance ID, the
    // instance ID gives an Object pointer, and the cast checks its type. The null checks below
    // therefore cover a missing object as well as one of the wrong type.
    GameObject* loadedParent =
        DynamicObjectCast<GameObject>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(file, 1)));
    GameObject* loadedChild =
        DynamicObjectCast<GameObject>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(file, 3)));
    ASSERT_NE(nullptr, loadedParent);
    ASSERT_NE(nullptr, loadedChild);
    Track(loadedParent);
    Transform* parentTransform = loadedParent->QueryTransform();
    Transform* childTransform = loadedChild->QueryTransform();
    ASSERT_NE(nullptr, parentTransform);
    ASSERT_NE(nullptr, childTransform);
    // The transform the game object points to must be the one stored under local ID 2, not some
    // other transform that happens to be attached.
    EXPECT_EQ(manager.PathAndLocalIDToInstanceID(file, 2), parentTransform->GetInstanceID());
    EXPECT_EQ(parentTransform, Object::IDToPointer(parentTransform->GetInstanceID())) << "registered";
    EXPECT_EQ(parentTransform, childTransform->GetParent());
    ASSERT_EQ(1, parentTransform->GetChildCount());
    EXPECT_EQ(childTransform, parentTransform->GetChild(0));
    EXPECT_STREQ("child", loadedChild->GetName());
    EXPECT_TRUE(loadedChild->IsSelfActive());
    EXPECT_FALSE(loadedChild->IsActive()) << "objects of asset files are never active";
    // LoadWholeFile wakes what it reads before it returns, so nothing is left waiting.
    // LoadFileObjects below behaves differently and leaves its objects pending until
    // AwakePendingObjects runs.
    EXPECT_EQ(0u, manager.GetPendingObjectCount());

    // The same file loaded as a scene: objects that are not persistent, active once woken.
    dynamic_array<int32_t> before(kMemTempAlloc);
    // A snapshot of the game objects that exist before the second load. The scene copies get new
    // instance IDs, so whatever is missing from this list afterwards came from the scene load.
    Object::FindAllInstanceIDsOfType(TypeOf<GameObject>(), before, true);
    LoadProgress progress;
    ASSERT_EQ(0, manager.LoadFileObjects(file, nullptr, nullptr, -1, PersistentManager::kLoadFlagSceneFile, progress,
                                         PersistentManager::kLockFlagNone));
    // Two game objects and two transforms have been read but not yet woken.
    ASSERT_EQ(4u, manager.GetPendingObjectCount());
    manager.AwakePendingObjects();
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<GameObject>(), gameObjects, true);
    int sceneObjects = 0;
    for (Object* object : gameObjects)
    {
        // Skips objects that were there before the scene load. The binary search needs `before` in
        // ascending order; otherwise an older object could be missed here and counted as a scene
        // object.
        if (std::binary_search(before.begin(), before.end(), object->GetInstanceID()))
            continue;
        GameObject* gameObject = static_cast<GameObject*>(object);
        ++sceneObjects;
        Track(gameObject);
        EXPECT_FALSE(gameObject->IsPersistent());
        EXPECT_TRUE(gameObject->IsActive()) << gameObject->GetName();
        EXPECT_NE(nullptr, gameObject->QueryTransform());
    }
    // Without this count the test would also pass if the loop had found no new object and checked
    // nothing.
    EXPECT_EQ(2, sceneObjects);
}

namespace
{
constexpr int kNone = -1;
constexpr int kTransformCount = 3;

// The links one file gives its three transforms "a", "b" and "c" (indices 0, 1, 2).
struct StoredLinks
{
    // father[i] is the index of the father that transform i names, or kNone for a root.
    int father[kTransformCount];
    // children[i] holds the indices that transform i lists, in list order. It is kept apart from
    // `father` so that the two sides can contradict each other.
    std::vector<int> children[kTransformCount];
};

struct BrokenHierarchyCase
{
    const char* shape;
    StoredLinks stored;
    // A piece of the expected message, searched for in the log captured during the load.
    const char* error;
    // The links after loading; a case whose result depends on load order leaves them out.
    bool exact;
    // Read only when `exact` is true. Rows without an exact result pass {}, which sets the fathers
    // to 0, the index of "a", rather than to kNone, so comparing against it would be meaningless.
    StoredLinks repaired;
};

// Every listed child names its lister as its father and is listed once; every father lists its
// child; no father chain loops.
void ExpectSoundLinks(Transform* const* transforms, const char* shape)
{
    for (int i = 0; i < kTransformCount; ++i)
    {
        Transform* transform = transforms[i];
        Transform::TransformComList& children = transform->GetChildrenInternal();
        for (Transform* child : children)
        {
            // A fatal assertion in a helper leaves just this helper. The calling test carries on,
            // with the failure recorded.
            ASSERT_NE(nullptr, child) << shape;
            EXPECT_EQ(transform, child->GetParent()) << shape;
            EXPECT_EQ(1, std::count(children.begin(), children.end(), child)) << shape;
        }
        if (Transform* father = transform->GetParent())
        {
            EXPECT_GE(father->FindChildIndex(transform), 0) << shape;
        }
        // With three transforms a sound chain has at most two steps up, so the depth must stay
        // below 3. The extra bound in the loop ends the walk on a cycle: if "a" and "b" are each
        // other's father, the count reaches 4, the loop stops and the check fails instead of
        // hanging.
        int depth = 0;
        for (Transform* up = transform->GetParent(); up != nullptr && depth <= kTransformCount; up = up->GetParent())
            ++depth;
        EXPECT_LT(depth, kTransformCount) << shape << ": father chain of " << i << " loops";
        // The members of a tree share one TransformHierarchy, so a transform that was detached or
        // re-attached by the repair must end up in the storage of its present root.
        EXPECT_EQ(transform->GetRoot()->GetTransformHierarchy(), transform->GetTransformHierarchy()) << shape;
    }
}
} // namespace

// Files whose transforms disagree about their links load with one error per broken shape, come
// out with links that agree (the child's father link decides), and destroy cleanly children
// first, which left entries pointing at freed transforms before.
TEST_F(TransformLoadingTest, BrokenHierarchyLinksReadFromAFileAreRepaired)
{
    // In StoredLinks the first braces are the fathers of a, b and c, the second their child lists.
    // In the first row "c" names "b" (index 1) as its father while "a" lists "c" (index 2). The
    // repair follows the father link, so "a" loses the entry and "b" gains it, which gives {{},
    // {2}, {}}. In the two rows without an exact result the expected message leaves out the name,
    // since the transform that gets detached is not fixed.
    const BrokenHierarchyCase cases[] = {
        {"child names another parent",
         {{kNone, kNone, 1}, {{2}, {}, {}}},
         "lists child 'c', which does not name it as its parent; removed it",
         true,
         {{kNone, kNone, 1}, {{}, {2}, {}}}},
        {"child listed by two parents",
         {{kNone, kNone, 1}, {{2}, {2}, {}}},
         "lists child 'c', which does not name it as its parent; removed it",
         true,
         {{kNone, kNone, 1}, {{}, {2}, {}}}},
        {"parent does not list its child",
         {{kNone, 0, 0}, {{1}, {}, {}}},
         "Transform 'c' was missing from its parent's children; added it",
         true,
         {{kNone, 0, 0}, {{1, 2}, {}, {}}}},
        {"transform lists itself",
         {{kNone, kNone, kNone}, {{0, 1}, {}, {}}},
         "lists child 'a', which does not name it as its parent; removed it",
         true,
         {{kNone, kNone, kNone}, {{}, {}, {}}}},
        {"transform is its own parent",
         {{0, kNone, kNone}, {{0}, {}, {}}},
         "Transform 'a' is its own ancestor; it is detached from its parent",
         true,
         {{kNone, kNone, kNone}, {{}, {}, {}}}},
        {"child listed twice",
         {{kNone, 0, 0}, {{1, 2, 1}, {}, {}}},
         "lists child 'b' more than once; removed the extra entries",
         true,
         {{kNone, 0, 0}, {{1, 2}, {}, {}}}},
        {"two transforms are each other's parent",
         {{1, 0, kNone}, {{1}, {0}, {}}},
         "is its own ancestor; it is detached from its parent",
         false,
         {}},
        {"three fathers loop without children",
         {{1, 2, 0}, {{}, {}, {}}},
         "is its own ancestor; it is detached from its parent",
         false,
         {}},
    };
    const char* const names[kTransformCount] = {"a", "b", "c"};

    for (const BrokenHierarchyCase& test : cases)
    {
        // Bent links are written, then the originals get their sound links back.
        GameObject* gameObjects[kTransformCount];
        Transform* originals[kTransformCount];
        std::vector<TestFileObject> objects;
        for (int i = 0; i < kTransformCount; ++i)
        {
            gameObjects[i] = &MakeGameObject(names[i]);
            originals[i] = gameObjects[i]->QueryTransform();
            // Transform i is stored under local ID 2i + 2, its game object under 2i + 1: "b" has 3
            // and 4. The lookup after the load and the destruction loop rely on this.
            objects.push_back({gameObjects[i], 2 * i + 1});
            objects.push_back({originals[i], 2 * i + 2});
        }
        for (int i = 0; i < kTransformCount; ++i)
        {
            const int father = test.stored.father[i];
            // The raw link is set on one side, without touching the father's child list. SetParent
            // could not build these cases, because it refuses a parent from the transform's own
            // subtree.
            originals[i]->SetParentInternal(father == kNone ? nullptr : originals[father]);
            for (int child : test.stored.children[i])
                originals[i]->GetChildrenInternal().push_back(originals[child]);
        }
        const std::string path = MakeTestFilePath("broken-hierarchy.assets");
        // The result is kept and asserted after the links are restored. An assertion here would
        // leave the test at once, with the originals still holding bent links when the fixture
        // tears them down.
        const bool written = WriteTestFile(path, objects);
        for (Transform* original : originals)
        {
            original->SetParentInternal(nullptr);
            original->GetChildrenInternal().clear();
        }
        ASSERT_TRUE(written) << test.shape;

        PersistentManager& manager = GetPersistentManager();
        const core::string file(path.c_str());
        Transform* loaded[kTransformCount];
        {
            // The inner scope limits the capture to the load, so messages from the later checks
            // and the destruction do not get into it.
            LogCapture capture;
            // Broken links do not make the load fail: it still returns 0, and the damage shows up
            // as an error in the log.
            ASSERT_EQ(0, manager.LoadWholeFile(file)) << test.shape;
            EXPECT_TRUE(capture.Contains(test.error)) << test.shape << ":\n" << capture.Text();
        }
        for (int i = 0; i < kTransformCount; ++i)
        {
            loaded[i] =
                DynamicObjectCast<Transform>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(file, 2 * i + 2)));
            // Must be fatal, because ExpectSoundLinks dereferences the pointers without checking
            // them.
            ASSERT_NE(nullptr, loaded[i]) << test.shape;
        }
        ExpectSoundLinks(loaded, test.shape);
        if (test.exact)
        {
            for (int i = 0; i < kTransformCount; ++i)
            {
                const int father = test.repaired.father[i];
                EXPECT_EQ(father == kNone ? nullptr : loaded[father], loaded[i]->GetParent()) << test.shape;
                std::vector<Transform*> expected;
                for (int child : test.repaired.children[i])
                    expected.push_back(loaded[child]);
                Transform::TransformComList& children = loaded[i]->GetChildrenInternal();
                // Compares the order as well as the content. A child that was missing is appended:
                // "a" stored with {1} comes out as {1, 2}, not {2, 1}.
                EXPECT_EQ(expected, std::vector<Transform*>(children.begin(), children.end())) << test.shape;
            }
        }

        // Children first, one object at a time, as the last local IDs of the file go first.
        for (int64_t localID = 2 * kTransformCount; localID >= 1; --localID)
            DestroySingleObject(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(file, localID)));
        // The next case writes a different file to the same path, so the manager has to let go of
        // this one first.
        manager.UnloadFile(file, true);
    }
}

// A transform woken on its own from a file (a single-object load, a time-sliced integration)
// repairs its links as a whole load does before its hierarchy is touched.
TEST_F(TransformLoadingTest, TransformWokenAloneFromAFileRepairsItsLinks)
{
    Transform* lister = MakeGameObject("lister").QueryTransform();
    Transform* stray = MakeGameObject("stray").QueryTransform();
    Transform* orphan = MakeGameObject("orphan").QueryTransform();
    // The two entries put into the lister's list are wrong in different ways: "stray" names no
    // parent at all, "orphan" names another one. Both have to be removed.
    ASSERT_TRUE(orphan->SetParent(stray));
    lister->GetChildrenInternal().push_back(stray);
    lister->GetChildrenInternal().push_back(orphan);
    {
        LogCapture capture;
        // No file is involved. The links are bent in memory and the wake-up is told that the
        // object came from a file, which is what makes the transform repair itself.
        AwakeObjectFromLoad(*lister, kAwakeFromLoadFromFile);
        EXPECT_TRUE(capture.Contains("Transform 'lister' lists child 'stray', which does not name it as its parent"));
        EXPECT_TRUE(capture.Contains("Transform 'lister' lists child 'orphan', which does not name it as its parent"));
    }
    EXPECT_EQ(0, lister->GetChildCount());
    // The repair drops the lister's entry and leaves the child's own father link alone.
    EXPECT_EQ(stray, orphan->GetParent());
    // Destroying the stray takes "orphan" along, as it sits below it.
    DestroyObjectHighLevel(stray->GetGameObjectPtr());
    DestroyObjectHighLevel(lister->GetGameObjectPtr());
}

// Rereading live objects from their file brings back their stored values and keeps their place in
// the hierarchy in memory: the file's links are as it was written, and putting them in place of
// the live ones left transforms and components pointing at freed memory once destroyed.
TEST_F(TransformLoadingTest, ReloadingALiveObjectKeepsItsLinksAndTakesItsValues)
{
    GameObject& parent = MakeGameObject("parent");
    GameObject& child = MakeGameObject("child");
    Parent(child, parent);
    // This position goes into the file. It is overwritten in memory further down, so finding it
    // again after the reload proves that the value was reread.
    parent.QueryTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const std::string path = MakeTestFilePath("reload-hierarchy.assets");
    ASSERT_TRUE(
        WriteTestFile(path, {{&parent, 1}, {parent.QueryTransform(), 2}, {&child, 3}, {child.QueryTransform(), 4}}));
    TearDown();

    PersistentManager& manager = GetPersistentManager();
    const core::string file(path.c_str());
    ASSERT_EQ(0, manager.LoadWholeFile(file));
    GameObject* loadedParent =
        DynamicObjectCast<GameObject>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(file, 1)));
    ASSERT_NE(nullptr, loadedParent);
    // ExpectSoundLinks takes exactly three transforms, so "other", which exists in memory but not
    // in the file, fills the third place. It is also the child's new parent.
    Transform* loaded[kTransformCount] = {
        DynamicObjectCast<Transform>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(file, 2))),
        DynamicObjectCast<Transform>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(file, 4))),
        MakeGameObject("other").QueryTransform()};
    Transform* const parentTransform = loaded[0];
    Transform* const childTransform = loaded[1];
    Transform* const otherTransform = loaded[2];
    ASSERT_NE(nullptr, parentTransform);
    ASSERT_NE(nullptr, childTransform);

    // In memory the child moves away, a new child arrives, the parent moves and gains a
    // component; the file still has the hierarchy as it was written.
    ASSERT_TRUE(childTransform->SetParent(otherTransform));
    // Not part of `loaded`; ExpectSoundLinks reaches it through the child list of parentTransform.
    Transform* const late = MakeGameObject("late").QueryTransform();
    ASSERT_TRUE(late->SetParent(parentTransform));
    parentTransform->SetLocalPosition(Vector3f(7.0f, 7.0f, 7.0f));
    TestComponent& added = Add<TestComponent>(*loadedParent);

    // The two reloads cover the two sides of the outdated link: the parent's stored list still
    // names the child, and the child's stored father is still the parent. Neither may come back.
    for (Transform* reloaded : {parentTransform, childTransform})
    {
        SCOPED_TRACE(reloaded->GetName());
        LogCapture capture;
        ASSERT_TRUE(manager.ReloadObjectFromDisk(*reloaded));
        // The stored links disagree with the live ones, but that is no broken hierarchy, so the
        // reload must not report a repair.
        EXPECT_TRUE(capture.Text().empty()) << capture.Text();
        ExpectSoundLinks(loaded, reloaded->GetName());
        EXPECT_EQ(otherTransform, childTransform->GetParent());
        EXPECT_EQ(parentTransform, late->GetParent());
        EXPECT_GE(parentTransform->FindChildIndex(late), 0) << "a child made in memory is not lost";
        EXPECT_LT(parentTransform->FindChildIndex(childTransform), 0);
    }
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), parentTransform->GetLocalPosition()) << "the stored value is live again";

    // The stored game object was written before the test component was added, so taking over its
    // stored components would lose that component. Its address is compared to show that the same
    // instance stayed.
    ASSERT_TRUE(manager.ReloadObjectFromDisk(*loadedParent));
    EXPECT_EQ(&added, loadedParent->QueryComponent<TestComponent>()) << "a component added in memory stays";
    EXPECT_EQ(parentTransform, loadedParent->QueryTransform());
    EXPECT_EQ(loadedParent, added.GetGameObjectPtr());

    // The child now lives below "other" and "late" below the loaded parent, so these two calls
    // destroy both trees before the file is unloaded.
    DestroyObjectHighLevel(otherTransform->GetGameObjectPtr());
    DestroyObjectHighLevel(loadedParent);
    manager.UnloadFile(file, true);
}
