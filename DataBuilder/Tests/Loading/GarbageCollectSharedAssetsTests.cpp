/*
 * Runs UnloadUnusedAssets on small object graphs and checks by instance ID which objects survive.
 * A collection starts from roots such as scene objects, flagged objects, stored asset references,
 * root callbacks and live script objects, follows their references and destroys the assets it did
 * not reach. The tests vary one kind of root or reference at a time. Others watch how the deletion
 * is carried out: the size of its batches, the delete thread, and the report when tracing creates
 * objects. Hooks and flags set for a test are process-wide, so each test that sets one takes it
 * back.
 */
#include <gtest/gtest.h>
#include <set>
#include "Runtime/Misc/AssetReferenceStorage.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "DataBuilder/Tests/Loading/UnloadTestClasses.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
class UnloadUnusedAssetsTest : public UnloadTestFixture
{
protected:
    // A scene object: a runtime game object whose component references the target.
    UnloadTestComponent& MakeSceneReference(Object* target)
    {
        GameObject& gameObject = MakeGameObject("Scene object");
        UnloadTestComponent* component =
            static_cast<UnloadTestComponent*>(AddComponent(gameObject, TypeOf<UnloadTestComponent>()));
        EXPECT_NE(component, nullptr);
        component->m_Reference = target;
        return *component;
    }
};

TEST_F(UnloadUnusedAssetsTest, UnreferencedAssetIsDestroyedWhileAssetsReachedFromASceneAreKept)
{
    // The argument of Make tells whether the asset counts as stored in a file (true) or as made at
    // run time (false). The choice matters when a collection keeps runtime objects.
    UnloadTestAsset* unused = Make<UnloadTestAsset>(true);
    UnloadTestAsset* used = Make<UnloadTestAsset>(true);
    UnloadTestAsset* reachedThroughUsed = Make<UnloadTestAsset>(true);
    // This makes a chain of two steps: the component reaches "used" through m_Reference, and
    // "used" reaches this one through m_Other. Both fields therefore have to be traced.
    used->m_Other = reachedThroughUsed;
    UnloadTestComponent& component = MakeSceneReference(used);

    UnloadUnusedAssets(false, false);

    // m_Made[0] is the ID of the first asset made. It is read from the list because the object
    // itself is gone by now and its pointer must not be followed.
    EXPECT_FALSE(Alive(m_Made[0])) << "nothing references it";
    EXPECT_TRUE(Alive(used->GetInstanceID()));
    EXPECT_TRUE(Alive(reachedThroughUsed->GetInstanceID()));
    EXPECT_TRUE(Alive(component.GetInstanceID()));
    (void)unused;
}

TEST_F(UnloadUnusedAssetsTest, AssetsThatOnlyReferenceEachOtherAreBothDestroyed)
{
    UnloadTestAsset* a = Make<UnloadTestAsset>(true);
    UnloadTestAsset* b = Make<UnloadTestAsset>(true);
    // A cycle would keep itself alive if references were merely counted. Marking starts from
    // roots, and none leads into this pair.
    a->m_Reference = b;
    b->m_Reference = a;
    // The IDs are copied before the collection, since both pointers dangle after it.
    const int32_t ids[] = {a->GetInstanceID(), b->GetInstanceID()};

    UnloadUnusedAssets(false, false);

    EXPECT_FALSE(Alive(ids[0]));
    EXPECT_FALSE(Alive(ids[1]));
}

TEST_F(UnloadUnusedAssetsTest, AnObjectWithHideFlag32SurvivesWithWhatItReferences)
{
    UnloadTestAsset* kept = Make<UnloadTestAsset>(true);
    UnloadTestAsset* referenced = Make<UnloadTestAsset>(true);
    // The flag makes the object a root although nothing references it, and its own references are
    // followed like those of any other root.
    kept->SetHideFlags(32);
    kept->m_Reference = referenced;

    UnloadUnusedAssets(false, false);

    EXPECT_TRUE(Alive(kept->GetInstanceID()));
    EXPECT_TRUE(Alive(referenced->GetInstanceID()));
}

TEST_F(UnloadUnusedAssetsTest, KeepRuntimeObjectsDecidesForUnreferencedRuntimeObjectsOnly)
{
    struct Case
    {
        bool keepRuntimeObjects;
        bool runtimeSurvives;
    };
    // With false, the runtime asset is a candidate like the others and takes the asset it
    // references with it. With true, it becomes a root and keeps that asset, while the
    // unreferenced asset from a file is destroyed in both rounds.
    for (const Case& c : {Case{false, false}, Case{true, true}})
    {
        SCOPED_TRACE(c.keepRuntimeObjects ? "keep runtime objects" : "runtime objects are candidates");
        UnloadTestAsset* runtime = Make<UnloadTestAsset>(false);
        UnloadTestAsset* fromFile = Make<UnloadTestAsset>(true);
        UnloadTestAsset* referencedByRuntime = Make<UnloadTestAsset>(true);
        runtime->m_Reference = referencedByRuntime;
        const int32_t runtimeID = runtime->GetInstanceID();
        const int32_t fromFileID = fromFile->GetInstanceID();
        const int32_t referencedID = referencedByRuntime->GetInstanceID();

        UnloadUnusedAssets(false, c.keepRuntimeObjects);

        EXPECT_EQ(Alive(runtimeID), c.runtimeSurvives);
        EXPECT_EQ(Alive(referencedID), c.runtimeSurvives) << "kept runtime objects are roots";
        EXPECT_FALSE(Alive(fromFileID)) << "the flag keeps only objects made at run time";
    }
}

TEST_F(UnloadUnusedAssetsTest, RuntimeGameObjectsAndTransformsAreNeverDestroyed)
{
    GameObject& lonely = MakeGameObject("Lonely");
    const int32_t gameObjectID = lonely.GetInstanceID();
    const int32_t transformID = lonely.QueryTransform()->GetInstanceID();

    // Runtime objects are not kept on request here, so the game object and its transform survive
    // because of what they are.
    UnloadUnusedAssets(false, false);

    EXPECT_TRUE(Alive(gameObjectID));
    EXPECT_TRUE(Alive(transformID));
}

TEST_F(UnloadUnusedAssetsTest, ReferencesOfNoTraceClassesAreNotFollowed)
{
    struct Case
    {
        const char* name;
        bool alsoReferencedFromScene;
        bool survives;
    };
    for (const Case& c :
         {Case{"only the no-trace root references it", false, false}, Case{"a scene reaches it too", true, true}})
    {
        SCOPED_TRACE(c.name);
        UnloadTestNoTraceAsset* root = Make<UnloadTestNoTraceAsset>(true);
        root->SetHideFlags(32);
        UnloadTestAsset* target = Make<UnloadTestAsset>(true);
        // In the first case this is the sole path to the target and it is not followed, so the
        // target goes while its flagged holder stays. In the second case the scene component
        // supplies a path that is followed.
        root->m_Reference = target;
        if (c.alsoReferencedFromScene)
            MakeSceneReference(target);
        const int32_t targetID = target->GetInstanceID();

        UnloadUnusedAssets(false, false);

        EXPECT_TRUE(Alive(root->GetInstanceID())) << "reached objects of the class are kept";
        EXPECT_EQ(Alive(targetID), c.survives);
    }
}

TEST_F(UnloadUnusedAssetsTest, AssetsListedOnlyByAPreloadDataAreUnloaded)
{
    PreloadData* preload = Make<PreloadData>(true);
    preload->SetHideFlags(32);
    UnloadTestAsset* listed = Make<UnloadTestAsset>(true);
    // The list holds instance IDs, and being listed does not count as a reference. A preload list
    // therefore cannot keep its assets in memory, even when the PreloadData itself is kept.
    preload->m_Assets.push_back(listed->GetInstanceID());
    const int32_t listedID = listed->GetInstanceID();

    UnloadUnusedAssets(false, false);

    EXPECT_TRUE(Alive(preload->GetInstanceID()));
    EXPECT_FALSE(Alive(listedID));
}

TEST_F(UnloadUnusedAssetsTest, NoTraceObjectsReachedByReferenceAreKept)
{
    UnloadTestNoTraceAsset* texture = Make<UnloadTestNoTraceAsset>(true);
    // The class rule concerns outgoing references only: an object of such a class is still marked
    // when something else refers to it.
    MakeSceneReference(texture);

    UnloadUnusedAssets(false, false);

    EXPECT_TRUE(Alive(texture->GetInstanceID()));
}

TEST_F(UnloadUnusedAssetsTest, TheAssetReferenceStorageKeepsItsAssets)
{
    UnloadTestAsset* stored = Make<UnloadTestAsset>(true);
    UnloadTestAsset* referencedByStored = Make<UnloadTestAsset>(true);
    stored->m_Reference = referencedByStored;
    const int32_t storedID = stored->GetInstanceID();
    GetAssetReferenceStorage().Add(storedID, 7);

    UnloadUnusedAssets(false, false);
    EXPECT_TRUE(Alive(storedID));
    EXPECT_TRUE(Alive(referencedByStored->GetInstanceID()));

    // After the removal nothing else holds the asset, so the second collection destroys it. This
    // shows that the storage entry alone kept it through the first.
    GetAssetReferenceStorage().Remove(storedID);
    UnloadUnusedAssets(false, false);
    EXPECT_FALSE(Alive(storedID));
}

// A root callback: userData is the vector the test registered, which has to live until the
// callback is unregistered.
void MarkRootsOfTest(void* userData, GarbageCollectorThreadState& collector)
{
    for (int32_t id : *static_cast<std::vector<int32_t>*>(userData))
        MarkObjectAsLive(id, collector);
}

TEST_F(UnloadUnusedAssetsTest, RootCallbacksMarkTheirObjectsAndIgnoreUnknownIDs)
{
    UnloadTestAsset* root = Make<UnloadTestAsset>(true);
    // The list mixes the null ID, an ID that belongs to no object, and the same root twice.
    // Marking has to pass over the first two and accept an object that is already marked.
    std::vector<int32_t> roots = {0, root->GetInstanceID(), 123456789, root->GetInstanceID()};
    GlobalCallbacks::Get().unusedAssetRoots.Register(&MarkRootsOfTest, &roots);

    UnloadUnusedAssets(false, false);
    // Unregistering takes the same pair of function and user data. It happens before the local
    // vector goes out of scope, or a later collection would read a dead vector.
    GlobalCallbacks::Get().unusedAssetRoots.Unregister(&MarkRootsOfTest, &roots);

    EXPECT_TRUE(Alive(root->GetInstanceID()));
}

TEST_F(UnloadUnusedAssetsTest, ACollectionThatCreatesObjectsIsReportedAndGoesOn)
{
    UnloadTestAsset* root = Make<UnloadTestAsset>(true);
    // Objects are traced when they are reached, so a root is needed for the creation during
    // tracing to happen at all. The unused asset is never reached.
    root->SetHideFlags(32);
    UnloadTestAsset* unused = Make<UnloadTestAsset>(true);
    const int32_t unusedID = unused->GetInstanceID();
    dynamic_array<int32_t> before(kMemTempAlloc);
    // The IDs known beforehand are kept so that objects born during the collection can be told
    // apart afterwards.
    Object::FindAllInstanceIDsOfType(TypeOf<UnloadTestAsset>(), before, false);
    const std::set<int32_t> existing(before.begin(), before.end());

    LogCapture capture;
    UnloadTestAsset::s_CreateObjectWhileTraced = true;
    UnloadUnusedAssets(false, false);
    // The switch is static and would affect the following tests as well, so it goes back right
    // after the collection.
    UnloadTestAsset::s_CreateObjectWhileTraced = false;

    EXPECT_TRUE(capture.Contains("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause "
                                 "deadlocks or crashes."));
    EXPECT_FALSE(Alive(unusedID)) << "the collection went on";
    dynamic_array<int32_t> after(kMemTempAlloc);
    Object::FindAllInstanceIDsOfType(TypeOf<UnloadTestAsset>(), after, false);
    // Objects created while tracing did not come from Make. Those missing from the earlier list
    // are added to m_Made, so that the fixture knows them like its own.
    for (int32_t id : after)
    {
        if (existing.count(id) == 0)
            m_Made.push_back(id);
    }
}

TEST_F(UnloadUnusedAssetsTest, ACollectionThatLoadsNothingReportsNothing)
{
    Make<UnloadTestAsset>(true);
    LogCapture capture;
    UnloadUnusedAssets(false, false);
    // The start of the message is enough to recognise the report.
    EXPECT_FALSE(capture.Contains("UnloadUnusedAssets incorrect"));
}

namespace
{
// The observer is a plain function without user data, so the counts have to be collected in a
// static vector.
std::vector<uint32_t> s_Commits;
void RecordCommit(uint32_t count)
{
    s_Commits.push_back(count);
}
} // namespace

TEST_F(UnloadUnusedAssetsTest, SixHundredUnusedAssetsGoOutInBatchesOf256And256And88)
{
    for (int i = 0; i < 600; ++i)
        Make<UnloadTestAsset>(true);
    const size_t before = Object::GetLoadedObjectCount();
    // The vector outlives a single test, so it is emptied before the observer is installed.
    s_Commits.clear();
    SetBatchDeleteCommitObserver(&RecordCommit);
    UnloadUnusedAssets(false, false);
    SetBatchDeleteCommitObserver(nullptr);
    // A batch is committed when it reaches 256 objects, and the rest is committed at the end: 600
    // - 256 - 256 = 88.
    EXPECT_EQ(s_Commits, std::vector<uint32_t>({256, 256, 88}));
    EXPECT_EQ(before - Object::GetLoadedObjectCount(), 600u);
}

// What the scripting runtime's liveness would report: the wrappers it was given as alive.
struct FakeLiveness
{
    static int32_t s_LiveID;
    static int s_Created;
    static int s_Freed;
    // Keeps the callback and its user data for StartFromRoots. The returned address serves as a
    // non-null handle, which the other functions ignore.
    static void* Create(size_t, ScriptLivenessInterface::LiveObjectsCallback callback, void* userData)
    {
        ++s_Created;
        s_Callback = callback;
        s_UserData = userData;
        return &s_Created;
    }
    static void StartFromRoots(void*)
    {
        // One live script object stands for the engine object s_LiveID.
        ScriptingObjectPtr live = reinterpret_cast<osk::Object*>(&s_LiveID);
        // Reports one object, passed as an array of length 1.
        s_Callback(s_UserData, &live, 1);
    }
    static void Register(void*, ScriptingObjectPtr) {}
    static void Finish(void*) { ++s_Freed; }
    // Reverses the cast made in StartFromRoots: the pointer really addresses s_LiveID, so it is
    // read as an integer. It must never be used as a real script object.
    static int32_t InstanceID(ScriptingObjectPtr object) { return *reinterpret_cast<int32_t*>(object.Get()); }

    static ScriptLivenessInterface::LiveObjectsCallback s_Callback;
    static void* s_UserData;
};
int32_t FakeLiveness::s_LiveID = 0;
int FakeLiveness::s_Created = 0;
int FakeLiveness::s_Freed = 0;
ScriptLivenessInterface::LiveObjectsCallback FakeLiveness::s_Callback = nullptr;
void* FakeLiveness::s_UserData = nullptr;

TEST_F(UnloadUnusedAssetsTest, LiveScriptObjectsKeepTheirEngineObjectsOnlyWhenAsked)
{
    // The initialisers are matched by position, so they must follow the member order of the
    // interface. It is static because its address is handed over and used during the collections
    // below.
    static const ScriptLivenessInterface kLiveness = {&FakeLiveness::Create, &FakeLiveness::StartFromRoots,
                                                      &FakeLiveness::Register, &FakeLiveness::Finish,
                                                      &FakeLiveness::InstanceID};
    SetScriptLivenessInterface(&kLiveness);
    for (bool include : {false, true})
    {
        SCOPED_TRACE(include ? "include script objects" : "without script objects");
        FakeLiveness::s_Created = FakeLiveness::s_Freed = 0;
        UnloadTestAsset* wrapped = Make<UnloadTestAsset>(true);
        FakeLiveness::s_LiveID = wrapped->GetInstanceID();
        const int32_t id = wrapped->GetInstanceID();

        UnloadUnusedAssets(include, false);

        // Without script objects the liveness pass is not even created, and the asset goes. With
        // them there is one pass, its callback marks the asset, and the pass is finished exactly
        // once.
        EXPECT_EQ(Alive(id), include);
        EXPECT_EQ(FakeLiveness::s_Created, include ? 1 : 0);
        EXPECT_EQ(FakeLiveness::s_Freed, FakeLiveness::s_Created);
    }
    // Later tests expect no scripting runtime, so the interface is taken out again.
    SetScriptLivenessInterface(nullptr);
}

TEST_F(UnloadUnusedAssetsTest, WithoutAScriptingRuntimeNoScriptObjectIsAlive)
{
    UnloadTestAsset* asset = Make<UnloadTestAsset>(true);
    const int32_t id = asset->GetInstanceID();
    // Script objects are asked for although no interface is set; the collection has to cope with
    // that and treat none as alive.
    UnloadUnusedAssets(true, false);
    EXPECT_FALSE(Alive(id));
}
} // namespace

namespace
{
// A hierarchy as an asset file holds one (a prefab): a persistent parent and child, each with a
// transform and a component.
struct StoredHierarchy
{
    GameObject* parent;
    GameObject* child;
    UnloadTestComponent* childComponent;
};

class UnloadStoredHierarchyTest : public UnloadTestFixture
{
protected:
    // Builds the objects as runtime ones and turns them into stored ones afterwards.
    StoredHierarchy MakeStoredHierarchy()
    {
        StoredHierarchy hierarchy;
        hierarchy.parent = &MakeGameObject("Parent");
        hierarchy.child = &MakeGameObject("Child");
        EXPECT_TRUE(hierarchy.child->QueryTransform()->SetParent(hierarchy.parent->QueryTransform()));
        // The test component goes on the child only, which is why a later test counts a single
        // component destructor.
        hierarchy.childComponent =
            static_cast<UnloadTestComponent*>(AddComponent(*hierarchy.child, TypeOf<UnloadTestComponent>()));
        // Persistence is set on each object separately, and only after the component was added;
        // otherwise the component would stay a runtime object.
        for (GameObject* gameObject : {hierarchy.parent, hierarchy.child})
        {
            gameObject->SetIsPersistent(true);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                gameObject->GetComponentAtIndex(i)->SetIsPersistent(true);
        }
        return hierarchy;
    }
    // Walks the live objects, so a test that expects them to be destroyed has to call it before
    // the collection.
    static std::vector<int32_t> IDsOf(const StoredHierarchy& hierarchy)
    {
        std::vector<int32_t> ids;
        for (GameObject* gameObject : {hierarchy.parent, hierarchy.child})
        {
            ids.push_back(gameObject->GetInstanceID());
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                ids.push_back(gameObject->GetComponentAtIndex(i)->GetInstanceID());
        }
        return ids;
    }
};

TEST_F(UnloadStoredHierarchyTest, AReferenceToOneOfItsObjectsKeepsTheWholeHierarchyAndWhatItReferences)
{
    const StoredHierarchy hierarchy = MakeStoredHierarchy();
    UnloadTestAsset* referencedByChild = Make<UnloadTestAsset>(true);
    hierarchy.childComponent->m_Reference = referencedByChild;
    // The scene references the parent's game object only.
    UnloadTestAsset* holder = Make<UnloadTestAsset>(true);
    holder->SetHideFlags(32);
    // The one reference into the hierarchy points at the parent. The child, its component and the
    // asset behind that component must all be reached from there.
    holder->m_Reference = hierarchy.parent;

    UnloadUnusedAssets(false, false);

    for (int32_t id : IDsOf(hierarchy))
        EXPECT_TRUE(Alive(id)) << id;
    EXPECT_TRUE(Alive(referencedByChild->GetInstanceID()));
}

TEST_F(UnloadStoredHierarchyTest, AnUnreferencedHierarchyIsUnloadedWholeWithOrWithoutTheDeleteThread)
{
    for (bool thread : {false, true})
    {
        SCOPED_TRACE(thread ? "on the delete thread" : "on the main thread");
        if (thread)
            CreateBatchDeleteThread();
        const StoredHierarchy hierarchy = MakeStoredHierarchy();
        const std::vector<int32_t> ids = IDsOf(hierarchy);
        // The result is dropped on purpose: the call empties the record of earlier destructors, so
        // the count below covers this round alone.
        TakeDestructorThreadNames();

        UnloadUnusedAssets(false, false);
        // Called in both rounds, with or without a thread, and before the checks, so that these do
        // not run beside a deletion in progress.
        StopBatchDeleteThread();

        for (int32_t id : ids)
            EXPECT_FALSE(Alive(id)) << id;
        EXPECT_EQ(TakeDestructorThreadNames().size(), 1u) << "the one test component";
    }
}
} // namespace
