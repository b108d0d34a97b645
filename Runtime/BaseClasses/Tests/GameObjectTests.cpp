// Game objects: activity and activation passes, the component list, layers and tags, the active
// lists, messages, the repair after loading and the stored form.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/RectTransform.h"

namespace
{
// Puts game objects through activation, component changes, messages, repair and transfer, and
// checks the results. Tests start either from live objects (MakeGameObject and Add) or from loaded
// ones, whose component lists are filled by hand and may be inconsistent. Test components report
// what happens to them to one shared event list, read back as strings such as "Awake:a:8". A test
// clears that list after its setup, so that just the step under test is left in it. LogCapture
// does the same for printed messages and has to exist before the step that prints.
class GameObjectTest : public GameObjectTestBase
{
protected:
    // Walks the list and compares addresses, so a game object counts as listed just when its own
    // node is linked in.
    static bool InList(List<GameObject>& list, GameObject& gameObject)
    {
        for (ListNode<GameObject>& node : list)
        {
            if (node.GetData() == &gameObject)
                return true;
        }
        return false;
    }
    static bool InTaggedList(GameObject& go) { return InList(GetActiveGameObjectLists()->tagged, go); }
    static bool InUntaggedList(GameObject& go) { return InList(GetActiveGameObjectLists()->untagged, go); }

    // A game object made the way the loader makes one: registered, not awoken, components
    // appended without attachment.
    GameObject& MakeLoadedGameObject(const char* name)
    {
        GameObject* gameObject = NewObjectUnregistered<GameObject>();
        Object::AllocateInstanceIDAndRegister(gameObject);
        gameObject->SetName(name);
        Track(gameObject);
        return *gameObject;
    }
    // Makes a component with no owner and tracks it on its own, so the test decides how and when
    // it is linked to a game object. The test name is what identifies the component in event
    // strings.
    template <class T>
    T& MakeDetached(const char* testName = "")
    {
        T* component = CreateObjectFromCode<T>();
        SetTestName(component, testName);
        Track(component);
        return *component;
    }
};
} // namespace

TEST_F(GameObjectTest, CreatedGameObjectIsActiveNamedAndHoldsOnlyWhatItWasGiven)
{
    GameObject& go = MakeBareGameObject("Empty");
    EXPECT_TRUE(go.IsActive());
    EXPECT_TRUE(go.IsSelfActive());
    EXPECT_STREQ(go.GetName(), "Empty");
    EXPECT_EQ(go.GetComponentCount(), 0);
    EXPECT_EQ(go.GetLayer(), 0u);
    EXPECT_EQ(go.GetTag(), 0u);
    // Objects created at run time get negative, even IDs. For example -2 passes both checks, while
    // -3 % 2 is -1 in C++ and would fail the second.
    EXPECT_LT(go.GetInstanceID(), 0);
    EXPECT_EQ(go.GetInstanceID() % 2, 0);
    EXPECT_TRUE(InUntaggedList(go));
}

TEST_F(GameObjectTest, PersistentGameObjectIsNeverActive)
{
    GameObject& go = MakeLoadedGameObject("Asset");
    go.SetIsPersistent(true);
    // Stores the object's own active flag, but a persistent object still reports itself as
    // inactive and is not linked into the active lists.
    go.Activate();
    EXPECT_TRUE(go.IsSelfActive());
    EXPECT_FALSE(go.IsActive());
    EXPECT_FALSE(InUntaggedList(go));
    // Takes the flag back so that the teardown meets an ordinary game object.
    go.SetIsPersistent(false);
}

TEST_F(GameObjectTest, ActivatingParentLeavesInactiveChildAndItsComponentsAlone)
{
    GameObject& parent = MakeGameObject("Parent", false);
    GameObject& child = MakeGameObject("Child", false);
    Parent(child, parent);
    Add<TestComponent>(child, "childComponent");
    Add<TestComponent>(parent, "parentComponent");
    // Adding a component to an inactive game object already wakes it with mode 0, so those events
    // must go before the activation is observed.
    GetComponentEvents().clear();

    parent.SetActive(true);
    EXPECT_TRUE(parent.IsActive());
    EXPECT_FALSE(child.IsActive());
    // The number after the name is the awake mode: 8 on an active game object, 0 on an inactive
    // one. The child's component is absent because the child's own flag is still off.
    EXPECT_EQ(ComponentEventStrings("Awake"), std::vector<std::string>({"Awake:parentComponent:8"}));
    EXPECT_FALSE(InUntaggedList(child));

    // The child needs its own flag as well as an active parent; now that it has both, its
    // component wakes as the latest event.
    child.SetActive(true);
    EXPECT_TRUE(child.IsActive());
    EXPECT_EQ(ComponentEventStrings("Awake").back(), "Awake:childComponent:8");
}

TEST_F(GameObjectTest, DeactivationTellsDeepestComponentsFirst)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& middle = MakeGameObject("Middle");
    GameObject& leaf = MakeGameObject("Leaf");
    Parent(middle, root);
    Parent(leaf, middle);
    Add<TestComponent>(root, "root");
    Add<TestComponent>(middle, "middle");
    Add<TestComponent>(leaf, "leaf");
    GetComponentEvents().clear();

    // Changes the own flag of the root alone; the pass then reaches the descendants and reports
    // from the leaf upwards.
    root.SetActive(false);
    EXPECT_EQ(ComponentEventStrings("Deactivate"),
              std::vector<std::string>({"Deactivate:leaf:0", "Deactivate:middle:0", "Deactivate:root:0"}));
    EXPECT_FALSE(leaf.IsActive());
    // The leaf keeps its own flag, so activating the root again would bring it back as well.
    EXPECT_TRUE(leaf.IsSelfActive());
    // Zero means that no pass is under way any more, at either end of the hierarchy.
    EXPECT_EQ(root.GetActivationState(), 0u);
    EXPECT_EQ(leaf.GetActivationState(), 0u);
}

TEST_F(GameObjectTest, ActivationAwakesComponentsOnlyAfterTheWholeSubtreeWasVisited)
{
    GameObject& root = MakeGameObject("Root", false);
    // The leaf's own flag is on, and just the inactive root above it keeps it inactive. Activating
    // the root is therefore enough to wake both.
    GameObject& leaf = MakeGameObject("Leaf");
    Parent(leaf, root);
    TestComponent& rootComponent = Add<TestComponent>(root, "root");
    Add<TestComponent>(leaf, "leaf");
    // When the root's component wakes, the leaf must already be known active and linked.
    bool leafActiveWhenRootWoke = false;
    // Looks at the leaf from inside the pass. If components woke while the hierarchy was still
    // being walked, the leaf could still be inactive or unlinked at this point.
    rootComponent.onAwake = [&](TestComponent&) { leafActiveWhenRootWoke = leaf.IsActive() && InUntaggedList(leaf); };
    GetComponentEvents().clear();

    root.SetActive(true);
    EXPECT_TRUE(leafActiveWhenRootWoke);
    std::vector<std::string> awakes = ComponentEventStrings("Awake");
    ASSERT_EQ(awakes.size(), 2u);
    // Searched for one by one, because the order in which the two components wake is not part of
    // what is tested.
    EXPECT_NE(std::find(awakes.begin(), awakes.end(), "Awake:root:8"), awakes.end());
    EXPECT_NE(std::find(awakes.begin(), awakes.end(), "Awake:leaf:8"), awakes.end());
}

TEST_F(GameObjectTest, SetActiveFromInsideDeactivateIsRefusedWithoutAPass)
{
    GameObject& go = MakeGameObject("Busy");
    TestComponent& component = Add<TestComponent>(go, "busy");
    LogCapture capture;
    component.onDeactivate = [&](TestComponent&)
    {
        component.onDeactivate = nullptr;
        go.SetActive(true);
    };
    GetComponentEvents().clear();
    // The handler asks for activation in the middle of this pass. The request stores the own flag
    // and logs, but starts no activation, so no Awake follows.
    go.SetActive(false);

    EXPECT_TRUE(capture.Contains("GameObject is already being activated or deactivated."));
    EXPECT_TRUE(go.IsSelfActive()); // the own flag was stored
    EXPECT_TRUE(ComponentEventStrings("Awake").empty());

    // Inside Deactivate, SetActive(false) only clears the own flag.
    go.SetActive(true);
    // The first half has logged the refusal already; without this the check for its absence below
    // would find the old message.
    capture.Clear();
    component.onDeactivate = [&](TestComponent&)
    {
        component.onDeactivate = nullptr;
        go.SetActive(false);
    };
    // Runs the pass directly instead of through SetActive, so the cleared own flag at the end
    // comes from the handler's call.
    go.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(capture.Contains("already being activated"));
    EXPECT_FALSE(go.IsSelfActive());
}

TEST_F(GameObjectTest, ActivatingAGameObjectBeingDestroyedIsRefused)
{
    GameObject& go = MakeGameObject("Dying", false);
    // Marks the game object as being destroyed while it still exists, which is the state that
    // Activate has to refuse.
    go.WillDestroyGameObject();
    LogCapture capture;
    go.Activate();
    EXPECT_TRUE(capture.Contains("GameObjects can not be made active when they are being destroyed."));
    // Unlike the refusal during a running pass, this one does not even store the own flag.
    EXPECT_FALSE(go.IsSelfActive());
    EXPECT_FALSE(go.IsActive());
}

TEST_F(GameObjectTest, ComponentsAttachedToInactiveObjectsAwakeWithMode0)
{
    GameObject& active = MakeGameObject("Active");
    GameObject& inactive = MakeGameObject("Inactive", false);
    TestComponent& a = MakeDetached<TestComponent>("a");
    TestComponent& b = MakeDetached<TestComponent>("b");
    GetComponentEvents().clear();
    // Attaching wakes the component at once, with a mode that depends on whether the game object
    // is active.
    active.AddComponentInternal(&a);
    inactive.AddComponentInternal(&b);
    EXPECT_EQ(ComponentEventStrings("Awake"), std::vector<std::string>({"Awake:a:8", "Awake:b:0"}));
    EXPECT_EQ(a.GetGameObjectPtr(), &active);
    // Index 0 holds the transform that MakeGameObject gives, so the first added component sits at
    // 1. For a component that is not listed the index is -1.
    EXPECT_EQ(active.GetComponentIndex(&a), 1);
    EXPECT_EQ(active.GetComponentIndex(&b), -1);
}

TEST_F(GameObjectTest, QueriesFindDerivedOrExactClasses)
{
    GameObject& go = MakeGameObject("Queries");
    // The derived component has to come first: the query by type returns the first match, derived
    // classes included, while the exact query passes over it. Added the other way round, both
    // queries would return the same component.
    TestDerivedComponent& derived = Add<TestDerivedComponent>(go);
    TestComponent& exact = Add<TestComponent>(go);
    EXPECT_EQ(go.QueryComponentByType(TypeOf<TestComponent>()), &derived);
    EXPECT_EQ(go.QueryComponentByExactType(TypeOf<TestComponent>()), &exact);
    EXPECT_EQ(go.QueryComponent<Transform>(), go.GetComponentAtIndex(0));
    EXPECT_EQ(go.QueryComponentByType(TypeOf<TestMultiComponent>()), nullptr);
    // A null type is accepted and finds nothing.
    EXPECT_EQ(go.QueryComponentByType(nullptr), nullptr);
}

TEST_F(GameObjectTest, RemovingAComponentDetachesItAndTellsTheOthers)
{
    GameObject& go = MakeGameObject("Remover");
    TestComponent& listener = Add<TestComponent>(go, "listener");
    TestMultiComponent& removed = Add<TestMultiComponent>(go);
    GetComponentEvents().clear();
    // Removal unlinks the component in both directions but does not destroy it, so it can still be
    // inspected below.
    go.RemoveComponentAtIndex(go.GetComponentIndex(&removed));
    EXPECT_EQ(removed.GetGameObjectPtr(), nullptr);
    EXPECT_EQ(go.GetComponentIndex(&removed), -1);
    // The message carries the instance ID of the removed component, which tells the remaining ones
    // what has left.
    EXPECT_EQ(ComponentEventStrings("OnDidRemoveComponent"),
              std::vector<std::string>({"OnDidRemoveComponent:listener:" + std::to_string(removed.GetInstanceID())}));
    EXPECT_EQ(go.GetComponentIndex(&listener), 1);
    // No game object owns it any longer, so the test destroys it itself.
    DestroySingleObject(&removed);
}

TEST_F(GameObjectTest, LayerRangeIsChecked)
{
    GameObject& go = MakeGameObject("Layered");
    Add<TestComponent>(go, "listener");
    // 31 is the highest layer accepted. This change sends a message of its own, hence the clearing
    // before the refused one.
    go.SetLayer(31);
    EXPECT_EQ(go.GetLayer(), 31u);
    GetComponentEvents().clear();
    LogCapture capture;
    // One past the end is refused as a whole: the old layer stays, an error is logged and no
    // OnLayersChanged goes out.
    go.SetLayer(32);
    EXPECT_EQ(go.GetLayer(), 31u);
    EXPECT_TRUE(
        capture.Contains("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    EXPECT_TRUE(ComponentEventStrings("OnLayersChanged").empty());
}

TEST_F(GameObjectTest, LayerAndTagChangesSendOnLayersChanged)
{
    GameObject& go = MakeGameObject("Tagged");
    Add<TestComponent>(go, "listener");
    GetComponentEvents().clear();
    go.SetLayer(5);
    go.SetTag(7);
    // Layer and tag share one message, sent once for each change: one for layer 5 and one for tag
    // 7.
    EXPECT_EQ(ComponentEventStrings("OnLayersChanged").size(), 2u);
}

TEST_F(GameObjectTest, ActiveListsFollowTagAndActivity)
{
    GameObject& go = MakeGameObject("Listed");
    EXPECT_TRUE(InUntaggedList(go));
    EXPECT_FALSE(InTaggedList(go));
    // A tag other than 0 moves an active game object from the untagged list to the tagged one; it
    // is not in both at once.
    go.SetTag(3);
    EXPECT_TRUE(InTaggedList(go));
    EXPECT_FALSE(InUntaggedList(go));
    go.SetActive(false);
    EXPECT_FALSE(InTaggedList(go));
    EXPECT_FALSE(InUntaggedList(go));
    // Changed while the game object is in neither list. Activation then goes by the current tag,
    // so it comes back as untagged.
    go.SetTag(0);
    go.SetActive(true);
    EXPECT_TRUE(InUntaggedList(go));
    // Insertion is at the end.
    GameObject& later = MakeGameObject("Later");
    EXPECT_EQ(GetActiveGameObjectLists()->untagged.back().GetData(), &later);
}

TEST_F(GameObjectTest, HideFlagsAreMaskedAndGivenToComponents)
{
    GameObject& go = MakeGameObject("Hidden");
    TestComponent& component = Add<TestComponent>(go);
    // Hide flags share one word with other bits. The top twelve are remembered here to show that
    // writing the flags leaves them alone.
    const uint32_t typeBits = go.GetFlagWord() & 0xFFF00000u;
    // 0xFF has eight bits set and the flags hold seven, so bit 7 is dropped and 0x7F is stored.
    // Without the mask it would spill into the neighbouring bits.
    go.SetHideFlags(0xFF);
    EXPECT_EQ(go.GetHideFlags(), 0x7Fu);
    EXPECT_EQ(component.GetHideFlags(), 0x7Fu);
    EXPECT_EQ(go.GetFlagWord() & 0xFFF00000u, typeBits);
    // New components take the game object's hide flags.
    TestMultiComponent& added = Add<TestMultiComponent>(go);
    EXPECT_EQ(added.GetHideFlags(), 0x7Fu);
    // Clears the flags again before the teardown destroys the objects.
    go.SetHideFlags(0);
}

TEST_F(GameObjectTest, SupportedMessagesAreTheUnionAndChangesAreAnnounced)
{
    GameObject& go = MakeGameObject("Masks");
    TestComponent& first = MakeDetached<TestComponent>("first");
    // Set before attaching, because the game object gathers the masks of its components as they
    // are added.
    first.m_SupportedMask = 0x1;
    go.AddComponentInternal(&first);
    EXPECT_EQ(go.GetSupportedMessages(), 0x1u);
    TestComponent& second = MakeDetached<TestComponent>("second");
    second.m_SupportedMask = 0x4;
    GetComponentEvents().clear();
    go.AddComponentInternal(&second);
    // The union of both components: 0x1 | 0x4 = 0x5.
    EXPECT_EQ(go.GetSupportedMessages(), 0x5u);
    // The new component is told as well as the one already there, and both get the new union
    // rather than the bits that were added.
    EXPECT_EQ(ComponentEventStrings("SupportedMessagesDidChange"),
              std::vector<std::string>({"SupportedMessagesDidChange:first:5", "SupportedMessagesDidChange:second:5"}));
    // No change, no announcement.
    GetComponentEvents().clear();
    // Forces the union to be worked out again. It is still 0x5, so nobody is told.
    go.SetSupportedMessagesDirty();
    EXPECT_TRUE(ComponentEventStrings("SupportedMessagesDidChange").empty());
}

TEST_F(GameObjectTest, SendMessageStopsWhenAHandlerDestroysTheGameObject)
{
    GameObject& go = MakeGameObject("Doomed");
    TestComponent& first = Add<TestComponent>(go, "first");
    Add<TestComponent>(go, "second");
    // Kept because the game object is gone after the send, and the ID is then the way left to ask
    // about it.
    const int32_t id = go.GetInstanceID();
    first.onMessage = [&](TestComponent& self)
    {
        self.onMessage = nullptr;
        DestroyObjectHighLevel(&go);
    };
    GetComponentEvents().clear();
    MessageData data;
    // The first component destroys the game object while the message is being handed round. The
    // loop must notice this and stop, or it would go on through a freed component list to the
    // second one.
    go.SendMessageAny(kOnLayersChanged, data);
    EXPECT_FALSE(ObjectExists(id));
    EXPECT_EQ(ComponentEventStrings("OnLayersChanged"), std::vector<std::string>({"OnLayersChanged:first:0"}));
}

TEST_F(GameObjectTest, SendMessageDuringAwakeWarnsAndStillDelivers)
{
    GameObject& go = MakeGameObject("Guarded");
    Add<TestComponent>(go, "listener");
    GetComponentEvents().clear();
    // Raises the guard that is normally up during Awake, and keeps the former value so that it can
    // be put back.
    const int32_t previous = SetDestroyImmediateForbidden(kInsideAwakeOrValidate);
    LogCapture capture;
    MessageData data;
    go.SendMessageAny(kOnLayersChanged, data);
    // Restored before the checks, since the guard is shared state that would otherwise reach into
    // the teardown and later tests.
    SetDestroyImmediateForbidden(previous);
    EXPECT_TRUE(capture.Contains("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate"));
    // The guard leads to a warning, not a refusal: the listener still gets the message once.
    EXPECT_EQ(ComponentEventStrings("OnLayersChanged").size(), 1u);
}

TEST_F(GameObjectTest, WillHandleMessageAsksTheComponents)
{
    GameObject& go = MakeGameObject("Receiver");
    // The transform alone does not handle this message, so the answer changes with the test
    // component added next.
    EXPECT_FALSE(go.WillHandleMessage(kOnLayersChanged));
    Add<TestComponent>(go);
    EXPECT_TRUE(go.WillHandleMessage(kOnLayersChanged));
    // Adding the component does not make the game object accept every message; this one still has
    // no handler.
    EXPECT_FALSE(go.WillHandleMessage(kOnBecameVisible));
}

TEST_F(GameObjectTest, DestroyingOnlyTheGameObjectLeavesNoDanglingOwnerLinks)
{
    GameObject& go = MakeGameObject("Shell");
    TestComponent& component = Add<TestComponent>(go, "orphan");
    // Destroys the game object without its components, so its destruction has to clear their owner
    // links.
    DestroySingleObject(&go);
    EXPECT_EQ(component.GetGameObjectPtr(), nullptr);
    // With no game object to take a name from, the component answers with the name of its class.
    EXPECT_STREQ(component.GetName(), "TestComponent");
    DestroySingleObject(&component);
}

TEST_F(GameObjectTest, DestroyingOnlyAComponentTakesItOutOfTheList)
{
    GameObject& go = MakeGameObject("Holder");
    TestComponent& component = Add<TestComponent>(go, "gone");
    DestroySingleObject(&component);
    // What remains is the transform; the component has unlinked itself from its owner's list on
    // destruction.
    EXPECT_EQ(go.GetComponentCount(), 1);
    EXPECT_EQ(go.QueryComponentByType(TypeOf<TestComponent>()), nullptr);
}

// --- Repair after loading ---

TEST_F(GameObjectTest, ConsistencyRemovesDuplicateAndNullEntries)
{
    GameObject& go = MakeLoadedGameObject("Loaded");
    Transform& transform = MakeDetached<Transform>();
    TestComponent& component = MakeDetached<TestComponent>("c");
    go.AppendComponentPair(&transform);
    go.AppendComponentPair(&component);
    go.AppendComponentPair(&component);
    // A null entry stands for a component that could not be loaded. The list now holds five
    // entries, of which the repair keeps two.
    go.AppendComponentPair(nullptr);
    go.AppendComponentPair(nullptr);
    LogCapture capture;
    go.CheckConsistency();
    EXPECT_EQ(go.GetComponentCount(), 2);
    // The first entry of a duplicate is the one kept, so the surviving components stay in their
    // order.
    EXPECT_EQ(go.GetComponentAtIndex(0), &transform);
    EXPECT_EQ(go.GetComponentAtIndex(1), &component);
    EXPECT_TRUE(capture.Contains(
        "Object GameObject (named 'Loaded') has multiple entries of the same TestComponent component. Removing it!"));
    EXPECT_TRUE(capture.Contains("Component could not be loaded when loading game object. Cleaning up!"));
}

TEST_F(GameObjectTest, ConsistencyFixesOwnerLinks)
{
    GameObject& go = MakeLoadedGameObject("Loaded");
    GameObject& other = MakeLoadedGameObject("Other");
    Transform& transform = MakeDetached<Transform>();
    TestComponent& broken = MakeDetached<TestComponent>("broken");
    TestComponent& foreign = MakeDetached<TestComponent>("foreign");
    go.AppendComponentPair(&transform);
    // Goes past AppendComponentPair, which would set the owner as well.
    go.GetComponentContainerInternal().push_back(ComponentPair::FromComponent(&broken)); // owner stays null
    go.AppendComponentPair(&foreign);
    // Overwrites the owner set by the append above, so the component is listed here but says that
    // it belongs elsewhere.
    foreign.SetGameObjectInternal(&other);
    LogCapture capture;
    go.CheckConsistency();
    // A missing owner is filled in, while a differing owner is believed and the entry is dropped
    // instead.
    EXPECT_EQ(broken.GetGameObjectPtr(), &go);
    EXPECT_EQ(go.GetComponentIndex(&foreign), -1);
    EXPECT_TRUE(capture.Contains("Component (TestComponent) has a broken GameObject reference. Fixing!"));
    EXPECT_TRUE(capture.Contains("Component (TestComponent) added to multiple GameObjects! Removing it!"));
    // The other game object does not list this component, so its destruction would not clear the
    // link; the test does it.
    foreign.SetGameObjectInternal(nullptr);
}

// A component read from a file names a game object whose stored list lacks it: waking it from the
// file links the two both ways, so the game object's destruction leaves it without an owner
// instead of pointing at freed memory. Other wakings leave the game object's list alone.
TEST_F(GameObjectTest, ComponentReadFromAFileJoinsTheGameObjectThatDoesNotListIt)
{
    // Each row pairs an awake mode with whether waking in that mode should add the component to
    // its owner's list.
    const struct
    {
        AwakeFromLoadMode mode;
        bool joins;
    } cases[] = {{kAwakeFromLoadFromFile, true}, {kAwakeFromLoadFromCode, false}, {kAwakeFromLoadDefault, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GameObject& go = MakeLoadedGameObject("Owner");
        TestComponent& component = MakeDetached<TestComponent>("c");
        // Sets just the component's half of the link; the game object's list stays empty.
        component.SetGameObjectInternal(&go);
        LogCapture capture;
        component.AwakeFromLoad(c.mode);
        EXPECT_EQ(go.GetComponentIndex(&component) != -1, c.joins);
        EXPECT_EQ(
            capture.Contains("The game object 'Owner' does not list its component TestComponent read from a file; "
                             "it is added"),
            c.joins);
        if (!c.joins)
        {
            // In these cases the game object does not know the component, so the owner link must
            // be cut before either of them is destroyed.
            component.SetGameObjectInternal(nullptr);
            continue;
        }
        // The game object clears the owner link of the components it lists, so the null owner
        // below proves that the link was made both ways.
        DestroySingleObject(&go);
        EXPECT_EQ(component.GetGameObjectPtr(), nullptr);
    }
}

// A game object read from a file lists components whose links disagree: waking it from the file
// lists each once, owns the ones without an owner and drops the ones another game object owns,
// so that destroying the components first leaves no entry pointing at freed memory.
TEST_F(GameObjectTest, GameObjectReadFromAFileRepairsItsComponentLinks)
{
    GameObject& go = MakeLoadedGameObject("Loaded");
    GameObject& other = MakeLoadedGameObject("Other");
    TestComponent& twice = MakeDetached<TestComponent>("twice");
    TestComponent& ownerless = MakeDetached<TestComponent>("ownerless");
    TestComponent& foreign = MakeDetached<TestComponent>("foreign");
    go.AppendComponentPair(&twice);
    go.AppendComponentPair(&twice);
    go.GetComponentContainerInternal().push_back(ComponentPair::FromComponent(&ownerless));
    go.AppendComponentPair(&foreign);
    foreign.SetGameObjectInternal(&other);
    // Completes the link with the other game object, which makes it the rightful owner, and the
    // entry in the first list the wrong one.
    other.AppendComponentPair(&foreign);
    LogCapture capture;
    go.AwakeFromLoad(kAwakeFromLoadFromFile);
    // Of the four entries, the second "twice" and the foreign one are dropped. No transform was
    // listed and none is added here, unlike in CheckConsistency.
    ASSERT_EQ(go.GetComponentCount(), 2);
    EXPECT_EQ(go.GetComponentAtIndex(0), &twice);
    EXPECT_EQ(go.GetComponentAtIndex(1), &ownerless);
    EXPECT_EQ(ownerless.GetGameObjectPtr(), &go);
    EXPECT_EQ(foreign.GetGameObjectPtr(), &other);
    EXPECT_TRUE(capture.Contains(
        "Object GameObject (named 'Loaded') has multiple entries of the same TestComponent component. Removing it!"));
    EXPECT_TRUE(capture.Contains("Component (TestComponent) has a broken GameObject reference. Fixing!"));
    EXPECT_TRUE(capture.Contains("Component (TestComponent) added to multiple GameObjects! Removing it!"));
    // Destroys the components before their game objects. Each has to take itself out of its
    // owner's list, so a leftover duplicate or foreign entry would show in the counts below.
    DestroySingleObject(&twice);
    DestroySingleObject(&ownerless);
    DestroySingleObject(&foreign);
    EXPECT_EQ(go.GetComponentCount(), 0);
    EXPECT_EQ(other.GetComponentCount(), 0);
}

TEST_F(GameObjectTest, ConsistencyAddsAMissingTransformAtIndex0)
{
    GameObject& go = MakeLoadedGameObject("NoTransform");
    TestComponent& component = MakeDetached<TestComponent>("c");
    go.AppendComponentPair(&component);
    LogCapture capture;
    go.CheckConsistency();
    ASSERT_EQ(go.GetComponentCount(), 2);
    // The transform goes in front of the components already listed, not at the end.
    EXPECT_TRUE(go.GetComponentAtIndex(0)->Is<Transform>());
    EXPECT_EQ(go.GetComponentAtIndex(1), &component);
    EXPECT_TRUE(capture.Contains("Transform component could not be found on game object. Adding one!"));
    EXPECT_FALSE(capture.Contains("multiple Transform"));
    std::vector<LogCapture::Print> prints = capture.Prints();
    // Exactly one message: the added transform must not set off further complaints within the same
    // repair.
    EXPECT_EQ(prints.size(), 1u);
}

TEST_F(GameObjectTest, ConsistencyMovesTheTransformToIndex0)
{
    GameObject& go = MakeLoadedGameObject("Late");
    TestComponent& component = MakeDetached<TestComponent>("c");
    Transform& transform = MakeDetached<Transform>();
    go.AppendComponentPair(&component);
    go.AppendComponentPair(&transform);
    LogCapture capture;
    go.CheckConsistency();
    EXPECT_EQ(go.GetComponentAtIndex(0), &transform);
    EXPECT_EQ(go.GetComponentAtIndex(1), &component);
    // A transform in the wrong place is moved without a message, since nothing was missing or
    // lost.
    EXPECT_TRUE(capture.Text().empty());
}

TEST_F(GameObjectTest, ConsistencyMergesTransformsOfDifferentClassesIntoTheLaterOne)
{
    GameObject& child = MakeGameObject("Child");
    GameObject& go = MakeLoadedGameObject("Twice");
    Transform& plain = MakeDetached<Transform>();
    TestTransform& special = MakeDetached<TestTransform>();
    // A position other than the default shows whether the surviving transform takes over the
    // values.
    plain.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    go.AppendComponentPair(&plain);
    go.AppendComponentPair(&special);
    // Both halves of the parent link are written by hand, as a loaded object would have them: the
    // child list here and the parent pointer on the next line.
    plain.GetChildrenInternal().push_back(child.QueryTransform());
    child.QueryTransform()->SetParentInternal(&plain);

    LogCapture capture;
    go.CheckConsistency();
    ASSERT_EQ(go.GetComponentCount(), 1);
    // The later entry survives and takes over the position and the child. The earlier one is left
    // without children or owner, but is not freed, so it can still be checked.
    EXPECT_EQ(go.GetComponentAtIndex(0), &special);
    EXPECT_EQ(special.GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(child.QueryTransform()->GetParent(), &special);
    EXPECT_EQ(special.GetChildCount(), 1);
    EXPECT_EQ(plain.GetChildCount(), 0);
    EXPECT_EQ(plain.GetGameObjectPtr(), nullptr);
    EXPECT_TRUE(capture.Contains("GameObject has multiple Transform components! Merged into single one."));
}

TEST_F(GameObjectTest, ConsistencyKeepsARectTransformOverALaterPlainTransform)
{
    GameObject& go = MakeLoadedGameObject("Twice");
    RectTransform& rect = MakeDetached<RectTransform>();
    Transform& plain = MakeDetached<Transform>();
    go.AppendComponentPair(&rect);
    go.AppendComponentPair(&plain);

    LogCapture capture;
    go.CheckConsistency();
    ASSERT_EQ(go.GetComponentCount(), 1);
    // Here the earlier entry wins: a RectTransform is not given up for a plain Transform, whatever
    // their order in the list.
    EXPECT_EQ(go.GetComponentAtIndex(0), &rect);
    EXPECT_EQ(plain.GetGameObjectPtr(), nullptr);
    EXPECT_TRUE(capture.Contains("GameObject has multiple Transform components! Merged into single one."));
}

TEST_F(GameObjectTest, ConsistencyLeavesPersistentObjectsWithSeveralTransformsAlone)
{
    GameObject& go = MakeLoadedGameObject("Prefab");
    Transform& first = MakeDetached<Transform>();
    Transform& second = MakeDetached<Transform>();
    go.AppendComponentPair(&first);
    go.AppendComponentPair(&second);
    // Has to be set before the repair, which for persistent objects reports several transforms but
    // does not merge them.
    go.SetIsPersistent(true);
    LogCapture capture;
    go.CheckConsistency();
    // Reset right after the repair, before the checks and the teardown.
    go.SetIsPersistent(false);
    EXPECT_EQ(go.GetComponentCount(), 2);
    EXPECT_TRUE(
        capture.Contains("Prefab has multiple Transform components! Removing them automatically would not be safe."));
}

TEST_F(GameObjectTest, ComponentConsistencyAppendsItselfToAnOwnerThatDoesNotListIt)
{
    GameObject& go = MakeGameObject("Owner");
    TestComponent& component = MakeDetached<TestComponent>("unlisted");
    // The component names its owner, but the owner does not list it.
    component.SetGameObjectInternal(&go);
    LogCapture capture;
    GetComponentEvents().clear();
    // Here the repair starts from the component's side. It appends the component after the
    // transform and, as the game object is active, wakes it with mode 8.
    component.CheckConsistency();
    EXPECT_EQ(go.GetComponentIndex(&component), 1);
    EXPECT_EQ(capture.Prints().size(), 1u);
    EXPECT_TRUE(capture.Contains("CheckConsistency: GameObject does not reference component TestComponent. Fixing."));
    EXPECT_EQ(ComponentEventStrings("Awake"), std::vector<std::string>({"Awake:unlisted:8"}));
}

// --- Replacing the transform ---

TEST_F(GameObjectTest, AddingAnotherTransformClassReplacesTheTransform)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& go = MakeGameObject("Middle");
    GameObject& child = MakeGameObject("Child");
    Parent(go, parent);
    Parent(child, go);
    Transform* old = go.QueryTransform();
    // A scale other than the default, so that the check on the replacement cannot pass by
    // accident.
    old->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    // Read now, because adding the new transform destroys the old one.
    const int32_t oldID = old->GetInstanceID();
    Add<TestComponent>(go, "listener");
    GetComponentEvents().clear();

    // A game object has one transform, so adding another transform class takes the old one's place
    // at index 0 instead of appending. Scale, parent and children have to be carried over before
    // the old one is gone.
    TestTransform& replacement = Add<TestTransform>(go);
    EXPECT_FALSE(ObjectExists(oldID));
    EXPECT_EQ(go.GetComponentAtIndex(0), &replacement);
    EXPECT_EQ(replacement.GetParent(), parent.QueryTransform());
    // The parent's child list must name the replacement too, or it would keep a pointer to the
    // destroyed transform.
    EXPECT_EQ(parent.QueryTransform()->GetChild(0), &replacement);
    EXPECT_EQ(child.QueryTransform()->GetParent(), &replacement);
    EXPECT_EQ(replacement.GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(ComponentEventStrings("TransformReplaced").size(), 1u);
    EXPECT_EQ(ComponentEventStrings("OnDidAddComponent").size(), 1u);
}

// --- Stored form ---

TEST_F(GameObjectTest, StoredFormRoundTripsWithInstanceIDReferences)
{
    GameObject& go = MakeGameObject("Stored");
    TestComponent& component = Add<TestComponent>(go);
    go.SetLayer(9);
    go.SetTag(4);

    BinaryWrite writer;
    go.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());
    // count + two references (12 bytes each), layer, name "Stored" padded to 8, tag, active.
    EXPECT_EQ(writer.GetSize(), 4u + 24u + 4u + 4u + 8u + 2u + 1u);

    // Created with an empty name, so the name checked below can come from the stored bytes alone.
    GameObject& copy = MakeLoadedGameObject("");
    BinaryRead reader(writer.GetData(), writer.GetSize());
    copy.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_STREQ(copy.GetName(), "Stored");
    EXPECT_EQ(copy.GetLayer(), 9u);
    EXPECT_EQ(copy.GetTag(), 4u);
    EXPECT_TRUE(copy.IsSelfActive());
    ASSERT_EQ(copy.GetComponentCount(), 2);
    // The stored reference leads back to the live component of the first game object; reading
    // makes no copy of it.
    EXPECT_EQ(copy.GetComponentAtIndex(1), &component);
    // The 12 bytes of an entry hold just the reference, so the type index has to be filled in from
    // the component while reading.
    EXPECT_EQ(copy.GetComponentPairAtIndex(1).typeIndex, TypeOf<TestComponent>()->runtimeTypeIndex);
    // These components still belong to the first game object. Emptying the list keeps the copy's
    // destruction away from them.
    copy.GetComponentContainerInternal().clear();
}

TEST_F(GameObjectTest, StoredFormLeavesTheComponentListOutWhenAsked)
{
    GameObject& go = MakeGameObject("Clone");
    Add<TestComponent>(go);
    BinaryWrite withList;
    go.VirtualTransfer(withList);
    BinaryWrite withoutList(kTransferNoHierarchyLinks);
    go.VirtualTransfer(withoutList);
    // The count goes as well as the two references, 28 bytes in all, rather than an empty list
    // being written.
    EXPECT_EQ(withList.GetSize() - withoutList.GetSize(), 4u + 24u);

    TestComponent& component = *go.QueryComponent<TestComponent>();
    BinaryWrite componentWithOwner;
    component.VirtualTransfer(componentWithOwner);
    BinaryWrite componentWithoutOwner(kTransferNoHierarchyLinks);
    component.VirtualTransfer(componentWithoutOwner);
    // The component's link to its owner is a single reference of 12 bytes, left out by the same
    // flag.
    EXPECT_EQ(componentWithOwner.GetSize() - componentWithoutOwner.GetSize(), 12u);
}

TEST_F(GameObjectTest, TypeTreeNamesTheStoredFields)
{
    GameObject& go = MakeGameObject("Tree");
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    // The same transfer method that reads and writes the data also describes it, so the tree
    // follows the stored fields and their order.
    go.VirtualTransfer(generate);
    ASSERT_FALSE(tree.IsEmpty());
    const int root = 0;
    EXPECT_EQ(std::string(tree.GetTypeName(root)), "GameObject");
    EXPECT_EQ(tree.GetNode(root).m_Version, 6);
    const int components = tree.FindChild(root, "m_Component");
    ASSERT_NE(components, TypeTree::kNone);
    EXPECT_EQ(std::string(tree.GetTypeName(components)), "vector");
    // The vector holds an Array node, whose "data" child describes one element. Each level is
    // checked before it is used as the parent of the next search.
    const int array = tree.FindChild(components, "Array");
    ASSERT_NE(array, TypeTree::kNone);
    const int element = tree.FindChild(array, "data");
    ASSERT_NE(element, TypeTree::kNone);
    EXPECT_EQ(std::string(tree.GetTypeName(element)), "ComponentPair");
    const int reference = tree.FindChild(element, "component");
    ASSERT_NE(reference, TypeTree::kNone);
    EXPECT_EQ(std::string(tree.GetTypeName(reference)), "PPtr<Component>");

    const struct
    {
        const char* name;
        const char* type;
    } fields[] = {{"m_Layer", "unsigned int"}, {"m_Name", "string"}, {"m_Tag", "UInt16"}, {"m_IsActive", "bool"}};
    for (const auto& field : fields)
    {
        const int node = tree.FindChild(root, field.name);
        // Stops at a missing field, since asking for the type of a node that was not found would
        // make no sense.
        ASSERT_NE(node, TypeTree::kNone) << field.name;
        EXPECT_EQ(std::string(tree.GetTypeName(node)), field.type) << field.name;
    }
}

TEST_F(GameObjectTest, CheckedReadingThroughTheGeneratedTypeTree)
{
    GameObject& go = MakeGameObject("Checked");
    TestComponent& component = Add<TestComponent>(go);
    go.SetLayer(3);
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    // The tree and the bytes come from the same game object and the same transfer, so the reader
    // finds each field where the tree puts it.
    go.VirtualTransfer(generate);
    BinaryWrite writer;
    go.VirtualTransfer(writer);

    GameObject& copy = MakeLoadedGameObject("");
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    copy.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_STREQ(copy.GetName(), "Checked");
    EXPECT_EQ(copy.GetLayer(), 3u);
    ASSERT_EQ(copy.GetComponentCount(), 2);
    EXPECT_EQ(copy.GetComponentAtIndex(1), &component);
    // As in the plain reading test, the listed components belong to the first game object.
    copy.GetComponentContainerInternal().clear();
}

TEST_F(GameObjectTest, CheckedReadingOfTheOldComponentListKeepsOnlyComponents)
{
    // Version 4 stored (class ID, component) pairs.
    GameObject& go = MakeGameObject("Old");
    TestComponent& component = Add<TestComponent>(go);
    TypeTree tree;
    // Builds the old layout by hand. The third argument is the depth, which makes a node a child
    // of the nearest shallower one before it; the fourth is the size in bytes, -1 where it is not
    // fixed.
    tree.AddNode("GameObject", "Base", 0, -1, 0);
    tree.GetNode(0).m_Version = 4;
    tree.AddNode("vector", "m_Component", 1, -1, 0);
    tree.AddNode("Array", "Array", 2, -1, 0);
    tree.AddNode("int", "size", 3, 4, 0);
    // An old element is 16 bytes: a 4-byte class ID and a 12-byte reference, itself 4 + 8.
    tree.AddNode("pair", "data", 3, 16, 0);
    tree.AddNode("int", "first", 4, 4, 0);
    tree.AddNode("PPtr<Component>", "second", 4, 12, 0);
    tree.AddNode("int", "m_FileID", 5, 4, 0);
    tree.AddNode("SInt64", "m_PathID", 5, 8, 0);
    tree.AddNode("unsigned int", "m_Layer", 1, 4, 0);
    tree.AddNode("UInt16", "m_Tag", 1, 2, 0);
    tree.AddNode("bool", "m_IsActive", 1, 1, 0);

    std::vector<uint8_t> bytes;
    // Appends raw bytes without any padding, so the calls below must follow the order and the
    // sizes of the tree's nodes.
    auto put = [&](const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    const int32_t count = 3;
    put(&count, 4);
    // Each row is a class ID and an instance ID. The middle one refers to nothing and must not
    // reach the list, while the other two name live components.
    const int32_t entries[3][2] = {
        {4, go.GetComponentAtIndex(0)->GetInstanceID()}, {114, 0}, {930100, component.GetInstanceID()}};
    for (const auto& entry : entries)
    {
        const int64_t pathID = 0;
        put(&entry[0], 4);
        // The instance ID goes into the m_FileID half of the reference and the path ID stays 0.
        // With the class ID, that gives the 16 bytes per element that the tree announces.
        put(&entry[1], 4);
        put(&pathID, 8);
    }
    const uint32_t layer = 7;
    const uint16_t tag = 9;
    const uint8_t active = 1;
    put(&layer, 4);
    put(&tag, 2);
    put(&active, 1);

    GameObject& copy = MakeLoadedGameObject("Kept");
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    copy.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    // Three entries were stored and two are kept, still in their stored order.
    ASSERT_EQ(copy.GetComponentCount(), 2);
    EXPECT_EQ(copy.GetComponentAtIndex(0), go.GetComponentAtIndex(0));
    EXPECT_EQ(copy.GetComponentAtIndex(1), &component);
    EXPECT_EQ(copy.GetComponentPairAtIndex(1).typeIndex, TypeOf<TestComponent>()->runtimeTypeIndex);
    EXPECT_EQ(copy.GetLayer(), 7u);
    EXPECT_EQ(copy.GetTag(), 9u);
    EXPECT_STREQ(copy.GetName(), "Kept"); // not stored: kept
    // Again the components are borrowed from the first game object, so the copy must let go of
    // them before it is destroyed.
    copy.GetComponentContainerInternal().clear();
}
