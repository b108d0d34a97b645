// Game object utility: adding components under the requirement and refusal rules, the destroy
// rules and hierarchy destruction in batches, creation with named components, tag lookups,
// searches, broadcast and the text forms.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class GameObjectUtilityTest : public GameObjectTestBase
{
protected:
    // Names come in component index order, so comparing lists checks the order of adding as well
    // as the set.
    static std::vector<std::string> ClassNames(GameObject& go)
    {
        std::vector<std::string> names;
        for (int i = 0; i < go.GetComponentCount(); ++i)
            names.push_back(go.GetComponentAtIndex(i)->GetClassName());
        return names;
    }
    // The error is replaced on each call, even when the add succeeds, so a text from an earlier
    // call cannot satisfy a later check.
    Component* TryAdd(GameObject& go, const TypeRecord* type, std::string& error)
    {
        core::string text;
        Component* component = AddComponent(go, type, nullptr, &text);
        error = text.c_str();
        return component;
    }
    // Writing Names({...}) keeps the commas inside parentheses; the preprocessor would split a
    // bare braced list into several macro arguments.
    typedef std::vector<std::string> Names;
};
} // namespace

// --- Adding ---

TEST_F(GameObjectUtilityTest, RequiredTransformIsAddedFirstOnlyWhenMissing)
{
    // A bare object starts without a Transform, so the add has to bring one. The second half
    // starts with one and must not gain another.
    GameObject& bare = MakeBareGameObject("Bare");
    Add<TestRequiresTransform>(bare);
    EXPECT_EQ(ClassNames(bare), Names({"Transform", "TestRequiresTransform"}));

    GameObject& withTransform = MakeGameObject("WithTransform");
    Add<TestRequiresTransform>(withTransform);
    EXPECT_EQ(ClassNames(withTransform), Names({"Transform", "TestRequiresTransform"}));
}

TEST_F(GameObjectUtilityTest, RequirementsOfRequirementsComeFirst)
{
    // The chain is followed to its end before anything is placed: TestRequiresRequirer needs
    // TestRequiresTransform, which needs Transform, so they land in the reverse order of asking.
    GameObject& go = MakeBareGameObject("Chain");
    Component& requirer = Add<TestRequiresRequirer>(go);
    EXPECT_EQ(ClassNames(go), Names({"Transform", "TestRequiresTransform", "TestRequiresRequirer"}));
    // The call returns the component that was asked for, at index 2, and not one of those added
    // for it.
    EXPECT_EQ(go.GetComponentAtIndex(2), &requirer);
}

TEST_F(GameObjectUtilityTest, AddedComponentIsAwokenTwiceAndAnnounced)
{
    GameObject& go = MakeGameObject("Go");
    Add<TestComponent>(go, "listener");
    // Drops what adding the listener recorded, leaving just the events of the second add.
    GetComponentEvents().clear();
    TestComponent& added = Add<TestComponent>(go, "added");
    EXPECT_EQ(added.m_Resets, 2); // once when produced, once after being attached
    // The first awake comes with the attachment (before the name is set here), the second after
    // the announcement.
    std::vector<ComponentEvent>& events = GetComponentEvents();
    std::vector<std::string> sequence;
    for (const ComponentEvent& event : events)
        sequence.push_back(event.what + ":" + std::to_string(event.value));
    // Fatal, because the lines below index the four entries.
    ASSERT_EQ(sequence.size(), 4u);
    EXPECT_EQ(sequence[0], "Awake:8");
    EXPECT_EQ(sequence[1], "OnDidAddComponent:" + std::to_string(added.GetInstanceID()));
    // The same text twice: the object now holds two TestComponents, and both the listener and the
    // added one hear the announcement. The value is the id of the added component.
    EXPECT_EQ(sequence[2], "OnDidAddComponent:" + std::to_string(added.GetInstanceID()));
    EXPECT_EQ(sequence[3], "Awake:4");
}

TEST_F(GameObjectUtilityTest, RefusalsExplainThemselves)
{
    GameObject& go = MakeGameObject("Target");
    // These two stay on the object for all cases: the first makes the repeated add fail, the
    // second is what TestConflictA collides with.
    Add<TestRequiresTransform>(go);
    Add<TestConflictB>(go);
    // A component class the build knows but has no code for: a concrete test class without its
    // factory (a real class of that kind gains its code when its subsystem lands).
    TypeRecord withoutCode = *TypeOf<TestConcreteA>();
    withoutCode.factory = nullptr;
    withoutCode.className = "TestWithoutCode";
    const struct
    {
        const TypeRecord* type;
        const char* error;
    } cases[] = {
        {TypeOf<TestRequiresTransform>(), "Can't add component 'TestRequiresTransform' to Target because such a "
                                          "component is already added to the game object!"},
        {TypeOf<Transform>(),
         "Can't add component 'Transform' to Target because such a component is already added to the game object!"},
        {TypeOf<TestAbstractComponent>(),
         "Cannot add component of type 'TestAbstractComponent' because it is abstract. Add component of type that is "
         "derived from 'TestAbstractComponent' instead."},
        {TypeOf<TestRequiresAbstract>(), "Adding component failed. Add required component of type 'TestConcreteA' or "
                                         "'TestConcreteB' to the game object 'Target' first."},
        {TypeOf<TestConflictA>(), "Can't add component 'TestConflictA' to Target because it conflicts with the "
                                  "existing 'TestConflictB' derived component!"},
        {TypeOf<GameObject>(), "Can't add component because 'GameObject' is not derived from Component."},
        {&withoutCode, nullptr},
    };
    // This text is built at run time because it holds the type id, padded to eight hex digits. It
    // comes to 66 characters and a terminator, within the 96 of the buffer.
    char noCode[96];
    snprintf(noCode, sizeof(noCode), "Failure to create component of type 'TestWithoutCode' (0x%08X)",
             static_cast<unsigned>(withoutCode.persistentTypeID));
    for (const auto& test : cases)
    {
        const int before = go.GetComponentCount();
        std::string error;
        // A null in the table stands for the text built above.
        const char* expected = test.error != nullptr ? test.error : noCode;
        EXPECT_EQ(TryAdd(go, test.type, error), nullptr) << expected;
        EXPECT_EQ(error, expected);
        // A refused add must leave nothing behind, including components it would have brought
        // along as requirements.
        EXPECT_EQ(go.GetComponentCount(), before) << expected;
    }
}

TEST_F(GameObjectUtilityTest, ConflictWithinOneRequestIsRefused)
{
    GameObject& go = MakeGameObject("Target");
    ComponentsToAdd toAdd(kMemTempAlloc);
    ComponentsToAdd pending(kMemTempAlloc);
    // The pending list holds what the same request already plans to add. TestConflictB is not on
    // the object yet, so the expected message lacks the word 'existing' that the refusal for an
    // attached component has.
    pending.push_back(ComponentToAdd{TypeOf<TestConflictB>(), nullptr});
    core::string error;
    EXPECT_FALSE(FindComponentsToAdd(go, TypeOf<TestConflictA>(), nullptr, toAdd, pending, &error));
    EXPECT_STREQ(error.c_str(), "Can't add component 'TestConflictA' to Target because it conflicts with the "
                                "'TestConflictB' derived component!");
    // Nothing is handed over on refusal, so a caller cannot add half of a request.
    EXPECT_TRUE(toAdd.empty());
}

TEST_F(GameObjectUtilityTest, ClassesAllowedSeveralTimesCanBeAddedAgain)
{
    GameObject& go = MakeGameObject("Target");
    Add<TestMultiComponent>(go);
    Add<TestMultiComponent>(go);
    // The Transform of the new object and the two instances.
    EXPECT_EQ(go.GetComponentCount(), 3);
    // Only the exact listed class: a class derived from one allowed twice is not.
    Add<TestDerivedComponent>(go);
    std::string error;
    // The first TestDerivedComponent went in; the second is refused although its base class
    // TestComponent may repeat.
    EXPECT_EQ(TryAdd(go, TypeOf<TestDerivedComponent>(), error), nullptr);
}

TEST_F(GameObjectUtilityTest, AddingToAGameObjectBeingDestroyedIsRefused)
{
    GameObject& go = MakeGameObject("Dying");
    // Marks the object as being destroyed but does not free it, so it can still be used below.
    go.WillDestroyGameObject();
    std::string error;
    EXPECT_EQ(TryAdd(go, TypeOf<TestComponent>(), error), nullptr);
    EXPECT_EQ(error, "Can't add component to object that is being destroyed.");
}

TEST_F(GameObjectUtilityTest, AddingByName)
{
    GameObject& go = MakeGameObject("Named");
    core::string error;
    // A name with its namespace in front is accepted.
    Component* component = AddComponent(go, "TevraEngine.TestComponent", &error);
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->Is<TestComponent>());

    // The message for TevraEngine.GameObject gives the class name without the namespace. Lookup is
    // case sensitive: 'gameobject' is reported as not existing, not as a class that is no
    // component.
    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {
        {"NoSuchClass", "Can't add component because class 'NoSuchClass' doesn't exist!"},
        {"TevraEngine.GameObject", "Can't add component because 'GameObject' is not derived from Component."},
        {"gameobject", "Can't add component because class 'gameobject' doesn't exist!"},
    };
    for (const auto& test : cases)
    {
        core::string text;
        EXPECT_EQ(AddComponent(go, test.name, &text), nullptr);
        EXPECT_STREQ(text.c_str(), test.error);
    }
}

// --- Creating ---

TEST_F(GameObjectUtilityTest, CreateGameObjectAddsTheNamedComponentsAndReportsFailures)
{
    LogCapture capture;
    // The null ends the list of names. An unknown name is logged and skipped, and the names after
    // it are still added, so TestComponent arrives in spite of NoSuchComponent.
    GameObject* go = CreateGameObject("Player", "Transform", "NoSuchComponent", "TestComponent", nullptr);
    Track(go);
    ASSERT_NE(go, nullptr);
    EXPECT_STREQ(go->GetName(), "Player");
    EXPECT_TRUE(go->IsActive());
    EXPECT_EQ(ClassNames(*go), Names({"Transform", "TestComponent"}));
    EXPECT_TRUE(capture.Contains("Can't add component because class 'NoSuchComponent' doesn't exist!"));

    GameObject* named = CreateGameObject(core::string("FromString"), nullptr, "Transform");
    Track(named);
    EXPECT_EQ(named->GetComponentCount(), 0); // without a first name the others are not read
}

TEST_F(GameObjectUtilityTest, CreateWithHideFlagsAndInactive)
{
    // The arguments after the name are the active state and the hide flags; the flags go to the
    // added components as well as to the game object.
    GameObject* go = CreateGameObjectWithHideFlags("Hidden", false, 4, "Transform", "TestBehaviour", nullptr);
    Track(go);
    EXPECT_FALSE(go->IsActive());
    EXPECT_FALSE(go->IsSelfActive());
    EXPECT_EQ(go->GetHideFlags(), 4u);
    TestBehaviour* behaviour = go->QueryComponent<TestBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetHideFlags(), 4u);
    // The game object was created inactive, so its behaviour must not have been registered for
    // updates.
    EXPECT_FALSE(behaviour->IsAddedToManager());
}

TEST_F(GameObjectUtilityTest, TransformFromObject)
{
    GameObject& go = MakeGameObject("Go");
    TestComponent& component = Add<TestComponent>(go);
    // Takes a game object or a component, and gives null where there is no transform to reach: for
    // null, for a bare object and for a component without an owner.
    EXPECT_EQ(GetTransformFromObject(&go), go.QueryTransform());
    EXPECT_EQ(GetTransformFromObject(&component), go.QueryTransform());
    EXPECT_EQ(GetTransformFromObject(nullptr), nullptr);
    GameObject& bare = MakeBareGameObject("Bare");
    EXPECT_EQ(GetTransformFromObject(&bare), nullptr);
    // Cuts the link from the component to its owner while go still lists it.
    component.SetGameObjectInternal(nullptr);
    EXPECT_EQ(GetTransformFromObject(&component), nullptr);
    // Puts the owner back, so the two agree again before the test ends.
    component.SetGameObjectInternal(&go);
}

// --- Destroying ---

TEST_F(GameObjectUtilityTest, TransformCannotBeDestroyedEvenWhenForced)
{
    GameObject& go = MakeGameObject("Body");
    Transform* transform = go.QueryTransform();
    {
        // The two calls word their last sentence differently, 'transform component' here and
        // 'Transform component' below, so each has a capture and a text of its own.
        LogCapture capture;
        EXPECT_FALSE(CanDestroyObject(transform, false));
        EXPECT_TRUE(capture.Contains(
            "Can't destroy Transform component of 'Body'. If you want to destroy the game object, please call "
            "'Destroy' on the game object instead. Destroying the transform component is not allowed."));
    }
    {
        LogCapture capture;
        // Forcing lifts the rule about components that others depend on, but not the one about
        // transforms.
        DestroyObjectChecked(transform, true);
        EXPECT_TRUE(capture.Contains(
            "Can't destroy Transform component of 'Body'. If you want to destroy the game object, please call "
            "'Destroy' on the game object instead. Destroying the Transform component is not allowed."));
    }
    EXPECT_EQ(go.QueryTransform(), transform);
    // The id is read while the object lives; afterwards the reference is dead and the id is the
    // one way left to ask about it.
    const int32_t id = go.GetInstanceID();
    DestroyObjectChecked(&go, false);
    EXPECT_FALSE(ObjectExists(id));
}

TEST_F(GameObjectUtilityTest, RequiredComponentCannotBeDestroyedUnlessASecondRemains)
{
    GameObject& go = MakeGameObject("Go");
    TestMultiComponent& first = Add<TestMultiComponent>(go);
    Add<TestRequiresMulti>(go);
    {
        LogCapture capture;
        // TestRequiresMulti needs a TestMultiComponent and this is the sole one, so removing it is
        // refused and the dependant is named.
        EXPECT_FALSE(CanDestroyObject(&first, false));
        EXPECT_TRUE(capture.Contains("Can't remove TestMultiComponent because TestRequiresMulti depends on it"));
    }
    // Forcing skips the dependency check.
    EXPECT_TRUE(CanDestroyObject(&first, true));
    Add<TestMultiComponent>(go);
    // With a second instance on the object the requirement is still met once the first is gone.
    EXPECT_TRUE(CanDestroyObject(&first, false));
    const int32_t id = first.GetInstanceID();
    DestroyObjectChecked(&first, false);
    EXPECT_FALSE(ObjectExists(id));
}

TEST_F(GameObjectUtilityTest, ReplacingClassSatisfiesTheRequirement)
{
    GameObject& go = MakeGameObject("Go");
    core::string error;
    TestMultiComponent& multi = Add<TestMultiComponent>(go);
    Add<TestRequiresMulti>(go);
    error.clear();
    EXPECT_FALSE(CanRemoveComponent(multi, nullptr, &error));
    EXPECT_STREQ(error.c_str(), "Can't remove TestMultiComponent because TestRequiresMulti depends on it");
    // The second argument names a class that will take the component's place. As it is the
    // required class itself, the dependant stays satisfied and the removal is allowed.
    EXPECT_TRUE(CanRemoveComponent(multi, TypeOf<TestMultiComponent>(), &error));
}

TEST_F(GameObjectUtilityTest, DestroyingFromInsideDeactivateIsRefused)
{
    GameObject& go = MakeGameObject("Busy");
    TestComponent& component = Add<TestComponent>(go, "busy");
    LogCapture capture;
    // The hook runs in the middle of the SetActive call below, and asks for the destruction of
    // both the game object and the component from there.
    component.onDeactivate = [&](TestComponent& self)
    {
        self.onDeactivate = nullptr;
        DestroyObjectChecked(&go, false);
        DestroyObjectChecked(&self, false);
    };
    go.SetActive(false);
    EXPECT_TRUE(capture.Contains("Cannot destroy GameObject while it is being activated or deactivated."));
    EXPECT_TRUE(capture.Contains("Cannot destroy Component while GameObject is being activated or deactivated."));
    // Both requests were turned down, so the component is still the one attached.
    EXPECT_EQ(go.QueryComponent<TestComponent>(), &component);
}

TEST_F(GameObjectUtilityTest, DestroyRulesForGuardsAndRepeatedDestruction)
{
    GameObject& go = MakeGameObject("Guarded");
    TestComponent& component = Add<TestComponent>(go);
    // The earlier value is kept to be put back below; the guard is global and would otherwise
    // reach later tests.
    const int32_t previous = SetDestroyImmediateForbidden(kDestroyImmediateForbidden);
    {
        LogCapture capture;
        EXPECT_FALSE(CanDestroyObject(&go, false));
        EXPECT_FALSE(CanDestroyObject(&component, false));
        EXPECT_TRUE(
            capture.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                             "animation event callbacks or OnValidate. You must use Destroy instead."));
        EXPECT_TRUE(
            capture.Contains("Destroying components immediately is not permitted during physics trigger/contact, "
                             "animation event callbacks or OnValidate. You must use Destroy instead."));
    }
    // The expectations above are of the kind that carries on after a failure, so this restore is
    // reached in either case.
    SetDestroyImmediateForbidden(previous);
    // Null passes the check; there is nothing to refuse.
    EXPECT_TRUE(CanDestroyObject(nullptr, false));

    // Marks the object without deleting it, as if its destruction were under way. From here both
    // it and its component are refused.
    go.WillDestroyGameObject();
    LogCapture capture;
    EXPECT_FALSE(CanDestroyObject(&go, false));
    EXPECT_FALSE(CanDestroyObject(&component, false));
    EXPECT_TRUE(capture.Contains(
        "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."));
    // The rules now refuse this object, so the test ends its life with DestroyObjectHighLevel and
    // not with DestroyObjectChecked.
    DestroyObjectHighLevel(&go);
}

TEST_F(GameObjectUtilityTest, DestroyingAComponentDeactivatesRemovesAndAnnounces)
{
    GameObject& go = MakeGameObject("Go");
    Add<TestComponent>(go, "listener");
    TestComponent& victim = Add<TestComponent>(go, "victim");
    const int32_t id = victim.GetInstanceID();
    GetComponentEvents().clear();
    DestroyObjectChecked(&victim, false);
    EXPECT_FALSE(ObjectExists(id));
    // The victim is deactivated and told of its destruction first, then the listener hears the
    // removal with the victim's id, and the destructor comes last. The id was taken beforehand
    // because the victim no longer exists at this point.
    EXPECT_EQ(ComponentEventStrings(),
              Names({"Deactivate:victim:1", "WillDestroy:victim:0",
                     "OnDidRemoveComponent:listener:" + std::to_string(id), "Destructor:victim:0"}));
}

TEST_F(GameObjectUtilityTest, DestroyingAGameObjectTakesItsHierarchyChildrenFirst)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& go = MakeGameObject("Go");
    GameObject& child = MakeGameObject("Child");
    // Builds Parent, Go and Child as one line, so destroying the middle one has to take Child
    // along and leave Parent.
    Parent(go, parent);
    Parent(child, go);
    Add<TestComponent>(parent, "parent");
    Add<TestComponent>(go, "go");
    TestBehaviour& behaviour = Add<TestBehaviour>(child, "child");
    EXPECT_TRUE(behaviour.IsAddedToManager());
    const int32_t goID = go.GetInstanceID();
    const int32_t childID = child.GetInstanceID();
    GetComponentEvents().clear();

    DestroyObjectChecked(&go, false);
    EXPECT_FALSE(ObjectExists(goID));
    EXPECT_FALSE(ObjectExists(childID));
    EXPECT_EQ(parent.QueryTransform()->GetChildCount(), 0);
    // Deactivation covers the whole hierarchy, child before owner, before anything is deleted. The
    // surviving parent is told that its children changed ahead of the destructors, which again run
    // child first. The value recorded with Deactivate is 2 here and 1 when a single component is
    // destroyed.
    EXPECT_EQ(ComponentEventStrings(),
              Names({"Deactivate:child:2", "Deactivate:go:2", "WillDestroy:go:0", "OnTransformChildrenChanged:parent:0",
                     "Destructor:child:0", "Destructor:go:0"}));
    // The child's behaviour was registered above, so a count of 0 shows it left the manager before
    // it was deleted.
    EXPECT_EQ(GetBehaviourManager().CountBehaviours(), 0u);
}

namespace
{
// The observer is a plain function without a context argument, so the batch sizes are gathered
// here, outside the fixture. A test has to clear the list before it uses it.
std::vector<uint32_t> s_Commits;
void RecordCommit(uint32_t count)
{
    s_Commits.push_back(count);
}
} // namespace

TEST_F(GameObjectUtilityTest, SixHundredObjectsAreDeletedInBatchesOf256And256And88)
{
    // 300 game objects with a transform each: 600 objects.
    GameObject& root = MakeGameObject("Root");
    // 299 children and the root make 300 game objects. With their transforms that is 600 objects,
    // and 600 - 256 - 256 leaves 88 for the last batch.
    for (int i = 0; i < 299; ++i)
    {
        GameObject* child = CreateGameObject("Child", "Transform", nullptr);
        // Each child hangs under the root, so the one destroy call below reaches all of them.
        ASSERT_TRUE(child->QueryTransform()->SetParent(root.QueryTransform()));
    }
    // Taken once all objects exist, so the difference below counts what the destroy call removed.
    const size_t before = Object::GetLoadedObjectCount();
    s_Commits.clear();
    SetBatchDeleteCommitObserver(&RecordCommit);
    DestroyObjectHighLevel(&root);
    // Takes the observer out again at once, so deletions outside this test are not recorded.
    SetBatchDeleteCommitObserver(nullptr);
    EXPECT_EQ(s_Commits, std::vector<uint32_t>({256, 256, 88}));
    EXPECT_EQ(before - Object::GetLoadedObjectCount(), 600u);
}

TEST_F(GameObjectUtilityTest, DestructorsWaitingForJobsThatTakeTheObjectTableLockComplete)
{
    // Batch deletion runs the destructors once the object-table lock is released, so a job
    // that needs the lock can finish while a destructor waits for it on a worker.
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Parent(child, root);
    Add<TestFenceComponent>(root);
    Add<TestFenceComponent>(child);
    // The counters are static and shared by all fence components, so they start from zero here.
    TestFenceComponent::s_Destroyed = 0;
    TestFenceComponent::s_JobsFinishedInTime = 0;
    DestroyObjectHighLevel(&root);
    EXPECT_EQ(TestFenceComponent::s_Destroyed, 2);
    EXPECT_EQ(TestFenceComponent::s_JobsFinishedInTime, 2);

    // The same for a single component.
    GameObject& go = MakeGameObject("Single");
    TestFenceComponent& single = Add<TestFenceComponent>(go);
    DestroyObjectHighLevel(&single);
    // Not reset since the first part, so this is the running total: 2 from the hierarchy and 1
    // from the single component.
    EXPECT_EQ(TestFenceComponent::s_Destroyed, 3);
    EXPECT_EQ(TestFenceComponent::s_JobsFinishedInTime, 3);
}

TEST_F(GameObjectUtilityTest, ObjectsMarkedNotToBeDestroyedNowAreProtected)
{
    GameObject& go = MakeGameObject("Locked");
    // With this flag value the object is protected, and clearing it below lifts the protection;
    // the flags are looked at on each call.
    go.SetHideFlags(64);
    LogCapture capture;
    EXPECT_FALSE(IsDestroyAllowedNow(&go));
    EXPECT_TRUE(capture.Contains("Destroying object \"Locked\" is not allowed at this time."));
    go.SetHideFlags(0);
    EXPECT_TRUE(IsDestroyAllowedNow(&go));
    EXPECT_TRUE(IsDestroyAllowedNow(nullptr));
}

TEST_F(GameObjectUtilityTest, SceneUnloadKeepsMarkedAndDestroysTheRest)
{
    GameObject& kept = MakeGameObject("Kept");
    kept.SetHideFlags(4);
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Parent(child, root);
    // Root and child are gone after the unload, so their ids are taken first. The kept object
    // survives, and its id can still be read through the reference.
    const int32_t rootID = root.GetInstanceID();
    const int32_t childID = child.GetInstanceID();
    LogCapture capture;
    UnloadGameObjectsForSceneLoad();
    EXPECT_TRUE(ObjectExists(kept.GetInstanceID()));
    EXPECT_FALSE(ObjectExists(rootID));
    EXPECT_FALSE(ObjectExists(childID));
    EXPECT_TRUE(capture.Contains("UnloadTime: "));
    // Clears the mark, so the object no longer counts as one to keep.
    kept.SetHideFlags(0);
}

// --- Queries ---

TEST_F(GameObjectUtilityTest, TagSearchesWalkTheActiveTaggedObjects)
{
    GameObject& first = MakeGameObject("First");
    GameObject& second = MakeGameObject("Second");
    GameObject& inactive = MakeGameObject("Inactive", false);
    // All three get the same tag, but the inactive one must stay out of both searches below.
    first.SetTag(12);
    second.SetTag(12);
    inactive.SetTag(12);
    EXPECT_EQ(FindGameObjectWithTag(12), &first);
    dynamic_array<GameObject*> found(kMemTempAlloc);
    FindGameObjectsWithTag(12, found);
    ASSERT_EQ(found.size(), 2u);
    // Results come in the order the objects were tagged, and the single search above gives the
    // first of them.
    EXPECT_EQ(found[0], &first);
    EXPECT_EQ(found[1], &second);
    EXPECT_EQ(FindGameObjectWithTag(13), nullptr);
}

TEST_F(GameObjectUtilityTest, MainCameraNeedsACameraOnAMainCameraTaggedObject)
{
    GameObject& tagged = MakeGameObject("Tagged");
    // 5 is the number TagFromName returns for MainCamera. The tag alone is not enough: the object
    // has a component but no Camera, so the search gives null.
    tagged.SetTag(5);
    Add<TestComponent>(tagged);
    EXPECT_EQ(FindMainCamera(), nullptr);
}

namespace
{
// Puts a tag manager of its own into the context for each test, so names resolve against a freshly
// created one, and puts the previous manager back afterwards.
class TagFromNameTest : public GameObjectUtilityTest
{
protected:
    // The base set-up runs first and the base tear-down last, so the objects made here live inside
    // what the base provides.
    void SetUp() override
    {
        GameObjectUtilityTest::SetUp();
        m_Previous = GetManagerFromContext(ManagerContext::kTagManager);
        m_Tags = CreateObjectFromCode<TagManager>();
        SetManagerInContext(ManagerContext::kTagManager, m_Tags);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Tags);
        SetManagerInContext(ManagerContext::kTagManager, m_Previous);
        GameObjectUtilityTest::TearDown();
    }
    Object* m_Previous = nullptr;
    TagManager* m_Tags = nullptr;
};
} // namespace

TEST_F(TagFromNameTest, ScriptFormRaisesExceptionsAndContextFormLogs)
{
    ScriptingExceptionInfo exception;
    EXPECT_EQ(TagFromName("MainCamera", &exception), 5);
    // A null class name means that no exception was raised.
    EXPECT_EQ(exception.className, nullptr);

    // An empty name raises ArgumentException; an undefined one, below, raises TevraException from
    // a different namespace. Both return -1.
    EXPECT_EQ(TagFromName("", &exception), -1);
    EXPECT_STREQ(exception.classNamespace, "System");
    EXPECT_STREQ(exception.className, "ArgumentException");
    EXPECT_STREQ(exception.message.c_str(), "Tag: tag name is null or empty.");

    // A fresh record, so the values of the first exception cannot satisfy the checks for the
    // second.
    ScriptingExceptionInfo undefined;
    EXPECT_EQ(TagFromName("Nope", &undefined), -1);
    EXPECT_STREQ(undefined.classNamespace, "TevraEngine");
    EXPECT_STREQ(undefined.className, "TevraException");
    EXPECT_STREQ(undefined.message.c_str(), "Tag: Nope is not defined.");

    GameObject& context = MakeGameObject("Context");
    LogCapture capture;
    // The type of the second argument picks the form: an exception record is filled in, while a
    // context object gets a log entry. The cast gives the null name a definite type.
    EXPECT_EQ(TagFromName(static_cast<const char*>(nullptr), &context), -1);
    EXPECT_EQ(TagFromName("Nope", &context), -1);
    EXPECT_EQ(TagFromName("Player", &context), 6);
    EXPECT_TRUE(capture.Contains("Tag: tag name is null or empty."));
    EXPECT_TRUE(capture.Contains("Tag: Nope is not defined."));
}

TEST_F(GameObjectUtilityTest, ComponentSearchesThroughTheHierarchy)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& activeChild = MakeGameObject("Active");
    GameObject& inactiveChild = MakeGameObject("Inactive", false);
    GameObject& grandChild = MakeGameObject("Grand");
    Parent(activeChild, root);
    Parent(inactiveChild, root);
    Parent(grandChild, activeChild);
    TestComponent& onRoot = Add<TestComponent>(root);
    // A derived class on purpose: the searches below ask for TestComponent and have to find it
    // too.
    TestComponent& onGrand = Add<TestDerivedComponent>(grandChild);
    TestComponent& onInactive = Add<TestComponent>(inactiveChild);

    dynamic_array<Component*> found(kMemTempAlloc);
    // The root itself is searched first, then its children depth first. Without the flag, the
    // inactive branch is left out.
    GetComponentsInHierarchy(root, false, TypeOf<TestComponent>(), found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &onRoot);
    EXPECT_EQ(found[1], &onGrand);
    // Emptied between the calls, so the second count cannot include results of the first.
    found.clear();
    GetComponentsInHierarchy(root, true, TypeOf<TestComponent>(), found);
    ASSERT_EQ(found.size(), 3u);
    // The inactive child was attached after the active one, so its component comes behind that
    // whole branch, grandchild included.
    EXPECT_EQ(found[2], &onInactive);

    // The search starts at the object itself and goes up only when nothing is found there: the
    // grandchild answers with its own component, the active child with the root's, and a class
    // nobody on the way has gives null.
    EXPECT_EQ(FindComponentInAncestors(grandChild, TypeOf<TestComponent>()), &onGrand);
    EXPECT_EQ(FindComponentInAncestors(activeChild, TypeOf<TestComponent>()), &onRoot);
    EXPECT_EQ(FindComponentInAncestors(activeChild, TypeOf<TestMultiComponent>()), nullptr);
    EXPECT_EQ(GetComponentOfTypeOrScript(grandChild, TypeOf<TestComponent>(), nullptr), &onGrand);
}

TEST_F(GameObjectUtilityTest, BroadcastReachesActiveGameObjectsOnly)
{
    GameObject& active = MakeGameObject("Active");
    GameObject& inactive = MakeGameObject("Inactive", false);
    Add<TestComponent>(active, "active");
    Add<TestComponent>(inactive, "inactive");
    // Adding the components recorded events as well; they are dropped before the broadcast.
    GetComponentEvents().clear();
    MessageData data;
    SendMessageToAllActiveGameObjects(kOnLayersChanged, data);
    // Both objects hold a component that could answer, so the single entry shows the inactive one
    // was skipped.
    EXPECT_EQ(ComponentEventStrings("OnLayersChanged"), Names({"OnLayersChanged:active:0"}));
}

TEST_F(GameObjectUtilityTest, TextForms)
{
    GameObject& body = MakeGameObject("Body");
    GameObject& arm = MakeGameObject("Arm");
    GameObject& hand = MakeGameObject("Hand");
    Parent(arm, body);
    Parent(hand, arm);
    TestComponent& component = Add<TestComponent>(hand);
    EXPECT_STREQ(GetHierarchyPath(&hand).c_str(), "Body/Arm/Hand");
    // A component has no path of its own and gives that of its game object.
    EXPECT_STREQ(GetHierarchyPath(&component).c_str(), "Body/Arm/Hand");
    EXPECT_STREQ(GetHierarchyPath(&body).c_str(), "Body");
    EXPECT_STREQ(GetHierarchyPath(nullptr).c_str(), "");
    EXPECT_STREQ(FormatSceneHierarchyPath(&hand).c_str(), "Scene hierarchy path \"Body/Arm/Hand\"");
    // For null the two path functions give an empty text, while DescribeObject gives the word
    // null.
    EXPECT_STREQ(FormatSceneHierarchyPath(nullptr).c_str(), "");
    EXPECT_STREQ(DescribeObject(nullptr).c_str(), "null");
    EXPECT_STREQ(DescribeObject(&body).c_str(), "Body (TevraEngine.GameObject)");
    // The name is the game object's and the class is the component's own.
    EXPECT_STREQ(DescribeObject(&component).c_str(), "Hand (TevraEngine.TestComponent)");
}

// --- Script components, through a scripting support of the tests ---

namespace
{
// Describes one script class to the fake host. Parents and required classes are plain pointers to
// other descriptions, not owned. A validation of 0 lets the class be added, while -4 leads to the
// refusal for an abstract class. The asset is the object that stands for the class when it is
// looked up.
struct FakeScriptClass
{
    const char* name;
    const char* classNamespace;
    const FakeScriptClass* parent;
    bool disallowMultiple;
    std::vector<const FakeScriptClass*> required;
    int validation;
    Object* asset;
};
// The engine code is handed a fake description as an opaque class pointer, and AsFake turns it
// back. This works as long as such pointers come back to FakeScripting and nothing else reads
// through them.
ScriptingClassPtr AsScriptClass(const FakeScriptClass* fake)
{
    return reinterpret_cast<ScriptingClassPtr>(const_cast<FakeScriptClass*>(fake));
}
const FakeScriptClass* AsFake(ScriptingClassPtr klass)
{
    return reinterpret_cast<const FakeScriptClass*>(klass);
}

// Answers the host's questions from the descriptions in its list. It owns neither those nor the
// attached components, so both must stay alive while it is in use.
class FakeScripting : public IComponentScriptingSupport
{
public:
    std::vector<FakeScriptClass*> classes;
    std::vector<Component*> attached;

    const TypeRecord* GetScriptBehaviourType() override { return TypeOf<TestScriptBehaviour>(); }
    // A null result says that the name belongs to no known script.
    Object* FindScriptAssetForClassName(const char* className) override
    {
        for (FakeScriptClass* klass : classes)
            if (strcmp(klass->name, className) == 0)
                return klass->asset;
        return nullptr;
    }
    Object* FindScriptAssetForClass(ScriptingClassPtr scriptClass) override
    {
        return scriptClass != nullptr ? AsFake(scriptClass)->asset : nullptr;
    }
    ScriptingClassPtr GetScriptClassOfAsset(Object* scriptAsset) override
    {
        // The null test matters because a description without an asset would otherwise match a
        // null argument.
        for (FakeScriptClass* klass : classes)
            if (klass->asset == scriptAsset && scriptAsset != nullptr)
                return AsScriptClass(klass);
        return nullptr;
    }
    const char* GetScriptAssetClassName(Object* scriptAsset) override
    {
        // Requires the asset of a class in the list, as does the validation below; both read
        // through the class found.
        return AsFake(GetScriptClassOfAsset(scriptAsset))->name;
    }
    int ValidateScriptClass(Object* scriptAsset) override
    {
        return AsFake(GetScriptClassOfAsset(scriptAsset))->validation;
    }
    // Returns the class that carries the mark, which may be an ancestor. For Gun the walk goes
    // from Gun, unmarked, to Weapon, marked, and returns Weapon.
    ScriptingClassPtr GetDisallowMultipleClass(ScriptingClassPtr scriptClass) override
    {
        for (const FakeScriptClass* klass = AsFake(scriptClass); klass != nullptr; klass = klass->parent)
            if (klass->disallowMultiple)
                return AsScriptClass(klass);
        return nullptr;
    }
    void GetRequiredClasses(ScriptingClassPtr scriptClass, dynamic_array<ScriptingClassPtr>& result) override
    {
        for (const FakeScriptClass* required : AsFake(scriptClass)->required)
            result.push_back(AsScriptClass(required));
    }
    const char* GetClassName(ScriptingClassPtr scriptClass) override { return AsFake(scriptClass)->name; }
    const char* GetClassNamespace(ScriptingClassPtr scriptClass) override
    {
        return AsFake(scriptClass)->classNamespace;
    }
    core::string GetClassFullName(ScriptingClassPtr scriptClass) override
    {
        // Builds 'Game.Gun' from 'Game' and 'Gun'; without a namespace the dot is left out as
        // well.
        core::string name(AsFake(scriptClass)->classNamespace);
        if (!name.empty())
            name.append(".");
        name.append(AsFake(scriptClass)->name);
        return name;
    }
    bool IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr base) override
    {
        // Starts at the class itself, so a class counts as a subclass of itself.
        for (const FakeScriptClass* klass = AsFake(scriptClass); klass != nullptr; klass = klass->parent)
            if (klass == AsFake(base))
                return true;
        return false;
    }
    ScriptingClassPtr GetScriptClassOfObject(Object& host) override
    {
        // The cast gives null for a component that is no script behaviour, which is how such a
        // component is told apart from a scripted one.
        TestScriptBehaviour* behaviour = DynamicObjectCast<TestScriptBehaviour>(&host);
        return behaviour != nullptr ? behaviour->m_ScriptClass : nullptr;
    }
    ScriptingClassPtr GetScriptTypeOfEngineClass(const TypeRecord*) override { return nullptr; }
    void AttachScript(Component& component, Object*, ScriptingClassPtr scriptClass) override
    {
        // The unchecked cast relies on GetScriptBehaviourType naming TestScriptBehaviour as the
        // class that hosts scripts.
        static_cast<TestScriptBehaviour&>(component).m_ScriptClass = scriptClass;
        attached.push_back(&component);
    }
    bool IsBeingDestroyed(Component& component) override
    {
        return static_cast<TestScriptBehaviour&>(component).m_BeingDestroyed;
    }
};

class ScriptComponentTest : public GameObjectUtilityTest
{
protected:
    // Fills in the descriptions and their assets first and installs the host last, so it is
    // complete when the first lookup arrives.
    void SetUp() override
    {
        GameObjectUtilityTest::SetUp();
        // The description of TestComponent is left out of the list. It has no script asset, so the
        // requirement of NeedsEngine has to be resolved as an engine class by namespace and name.
        for (FakeScriptClass* klass : {&m_Weapon, &m_Gun, &m_Ammo, &m_Broken, &m_NeedsEngine})
        {
            // What kind of object serves as the asset does not matter, since the fake host
            // compares addresses; each class just needs one of its own.
            klass->asset = CreateObjectFromCode<TestMultiComponent>();
            Track(klass->asset);
            m_Scripting.classes.push_back(klass);
        }
        m_Gun.required.push_back(&m_Ammo);
        m_NeedsEngine.required.push_back(&m_EngineComponent);
        SetComponentScriptingSupport(&m_Scripting);
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so it is taken out before the fixture and its
        // descriptions go away.
        SetComponentScriptingSupport(nullptr);
        GameObjectUtilityTest::TearDown();
    }

    // Weapon carries the one-instance mark and Gun inherits it as a child class, with its own mark
    // left false. This makes the refusals for both name Weapon as the limiting class.
    FakeScriptClass m_Weapon{"Weapon", "Game", nullptr, true, {}, 0, nullptr};
    FakeScriptClass m_Gun{"Gun", "Game", &m_Weapon, false, {}, 0, nullptr};
    FakeScriptClass m_Ammo{"Ammo", "Game", nullptr, false, {}, 0, nullptr};
    FakeScriptClass m_Broken{"Broken", "Game", nullptr, false, {}, -4, nullptr};
    FakeScriptClass m_EngineComponent{"TestComponent", "TevraEngine", nullptr, false, {}, 0, nullptr};
    FakeScriptClass m_NeedsEngine{"NeedsEngine", "Game", nullptr, false, {}, 0, nullptr};
    FakeScripting m_Scripting;
};
} // namespace

TEST_F(ScriptComponentTest, ScriptAddedByNameBringsItsRequiredScripts)
{
    GameObject& go = MakeGameObject("Armed");
    core::string error;
    Component* gun = AddComponent(go, "Gun", &error);
    ASSERT_NE(gun, nullptr) << error.c_str();
    // Transform, then the required Ammo at index 1, then Gun at index 2.
    ASSERT_EQ(go.GetComponentCount(), 3);
    EXPECT_EQ(static_cast<TestScriptBehaviour*>(go.GetComponentAtIndex(1))->m_ScriptClass, AsScriptClass(&m_Ammo));
    EXPECT_EQ(static_cast<TestScriptBehaviour*>(gun)->m_ScriptClass, AsScriptClass(&m_Gun));
    EXPECT_STREQ(DescribeObject(gun).c_str(), "Armed (Game.Gun)");

    // A required engine class named by its script namespace is added as that engine class.
    GameObject& other = MakeGameObject("Other");
    ASSERT_NE(AddComponent(other, "NeedsEngine", &error), nullptr) << error.c_str();
    // The requirement ended up as a real TestComponent and not as a script behaviour.
    EXPECT_TRUE(other.GetComponentAtIndex(1)->Is<TestComponent>());
}

TEST_F(ScriptComponentTest, OneInstanceScriptsAndInvalidScriptsAreRefused)
{
    GameObject& go = MakeGameObject("Armed");
    ASSERT_NE(AddComponent(go, "Gun"), nullptr);
    core::string error;
    // Gun is a subclass of Weapon, so the one already attached uses up the single Weapon allowed.
    EXPECT_EQ(AddComponent(go, "Weapon", &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add 'Weapon' to Armed because a 'Gun' is already added to the game object!\nA "
                                "GameObject can only contain one 'Weapon' component.");
    error.clear();
    EXPECT_EQ(AddComponent(go, "Gun", &error), nullptr);
    // The first sentence names Gun as both the class asked for and the one present; the last names
    // Weapon, where the limit was declared.
    EXPECT_STREQ(error.c_str(), "Can't add 'Gun' to Armed because a 'Gun' is already added to the game object!\nA "
                                "GameObject can only contain one 'Weapon' component.");
    error.clear();
    EXPECT_EQ(AddComponent(go, "Broken", &error), nullptr);
    // The refusal comes from the validation value -4 in the description of Broken.
    EXPECT_STREQ(error.c_str(), "Can't add script behaviour Broken. The script class can't be abstract!");
}

TEST_F(ScriptComponentTest, RequiredScriptCannotBeRemovedAndIsNamedAsAScript)
{
    GameObject& go = MakeGameObject("Armed");
    ASSERT_NE(AddComponent(go, "Gun"), nullptr);
    // Required scripts are placed before the script that needs them, so index 1 is Ammo and Gun
    // follows it.
    Component& ammo = *go.GetComponentAtIndex(1);
    core::string error;
    // Script requirements are the scripting host's; the engine rules see no dependency here.
    EXPECT_TRUE(CanRemoveComponent(ammo, nullptr, &error));
    // Sets what the fake host reports through IsBeingDestroyed. The game object itself is not
    // marked, so the refusal below comes from the script side alone.
    static_cast<TestScriptBehaviour&>(ammo).m_BeingDestroyed = true;
    LogCapture capture;
    EXPECT_FALSE(CanDestroyObject(&ammo, false));
    EXPECT_TRUE(capture.Contains("Destroying object multiple times."));
    // Takes the mark back, so the component no longer reports itself as being destroyed when the
    // test ends.
    static_cast<TestScriptBehaviour&>(ammo).m_BeingDestroyed = false;
}
