// Components and behaviours: the enabled switch and manager membership, and the update managers'
// passes with behaviours that change the lists while they are called.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Gives the tests behaviours with a chosen execution order and turns the recorded component events
// into the list of names updated, so a test can compare a whole pass with one expected sequence.
class BehaviourTest : public GameObjectTestBase
{
protected:
    // On an inactive object the behaviour is in no manager, so the order is just stored and takes
    // effect when the object is activated.
    TestBehaviour& AddBehaviour(GameObject& go, const char* name, int executionOrder = 0)
    {
        // The behaviour joins its manager while it is added; it joins again under its
        // execution order (at the end of that order's list).
        TestBehaviour& behaviour = Add<TestBehaviour>(go, name);
        behaviour.m_ExecutionOrder = executionOrder;
        if (behaviour.IsAddedToManager())
        {
            behaviour.RemoveFromManager();
            behaviour.AddToManager();
        }
        return behaviour;
    }
    // Clears the event log first, so the result covers this one pass. It runs the plain update
    // manager; fixed and late passes have to be run by the test itself.
    static std::vector<std::string> UpdatePass()
    {
        GetComponentEvents().clear();
        GetBehaviourManager().Update();
        return Updates();
    }
    static std::vector<std::string> Updates()
    {
        std::vector<std::string> names;
        for (const ComponentEvent& event : GetComponentEvents())
        {
            // The match is exact, so FixedUpdate and LateUpdate events are left out.
            if (event.what == "Update")
                names.push_back(event.name);
        }
        return names;
    }
    // The parentheses in Names({"a", "b"}) keep the commas of the list from splitting the
    // arguments of the EXPECT_EQ macro.
    typedef std::vector<std::string> Names;
};
} // namespace

// --- Enabled state ---

TEST_F(BehaviourTest, EnabledBehaviourOnActiveObjectIsInItsManager)
{
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& behaviour = AddBehaviour(go, "b");
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_TRUE(behaviour.m_UpdateNode.IsInList());
    behaviour.SetEnabled(false);
    // The membership flag and the list node are checked separately, because both have to change
    // together.
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_FALSE(behaviour.m_UpdateNode.IsInList());
    EXPECT_FALSE(behaviour.GetEnabled());
}

TEST_F(BehaviourTest, EnablingOnAnInactiveObjectOnlyStoresTheSwitch)
{
    GameObject& go = MakeGameObject("Go", false);
    TestBehaviour& behaviour = AddBehaviour(go, "b");
    // Switching off first makes the next call a real change; enabling an enabled behaviour would
    // return without testing anything.
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_FALSE(behaviour.IsAddedToManager());
    // A count of 0 also rules out that the behaviour was added and taken out again.
    EXPECT_EQ(behaviour.m_AddCount, 0);
    go.SetActive(true);
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_EQ(behaviour.m_AddCount, 1);
}

TEST_F(BehaviourTest, EnablingAnEnabledBehaviourDoesNothing)
{
    GameObject& go = MakeGameObject("Go", false);
    TestBehaviour& behaviour = AddBehaviour(go, "b");
    // The behaviour is already enabled but outside its manager, because its object is inactive.
    // The redundant call must not be what adds it.
    behaviour.SetEnabled(true);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_EQ(behaviour.m_AddCount, 0);
}

TEST_F(BehaviourTest, DeactivationLeavesTheManagerAndActivationReturns)
{
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& behaviour = AddBehaviour(go, "b");
    go.SetActive(false);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    // Deactivation takes the behaviour out of the manager without touching its own switch, which
    // is how activation knows to bring it back.
    EXPECT_TRUE(behaviour.GetEnabled());
    go.SetActive(true);
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_EQ(UpdatePass(), Names({"b"}));
}

TEST_F(BehaviourTest, ReparentingUnderAnInactiveParentTakesTheBehaviourOut)
{
    GameObject& parent = MakeGameObject("Parent", false);
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& behaviour = AddBehaviour(go, "b");
    Parent(go, parent);
    // The object is inactive through its parent alone, so detaching it below is enough to bring
    // the behaviour back without a SetActive call.
    EXPECT_FALSE(go.IsActive());
    EXPECT_FALSE(behaviour.IsAddedToManager());
    ASSERT_TRUE(go.QueryTransform()->SetParent(nullptr));
    EXPECT_TRUE(behaviour.IsAddedToManager());
}

TEST_F(BehaviourTest, PlainComponentsRefuseSetEnabled)
{
    GameObject& go = MakeGameObject("Go");
    Transform& transform = *go.QueryTransform();
    // The capture has to exist before the call whose message it is meant to record.
    LogCapture capture;
    transform.SetEnabled(false);
    EXPECT_TRUE(capture.Contains(
        "Component of class 'Transform' does not support SetEnabled calls. Do not call SetEnabled on this class."));
    // A component without an enabled state reports itself as enabled, even after the refused call.
    EXPECT_TRUE(transform.GetEnabled());
    EXPECT_FALSE(transform.HasEnabledState());
}

TEST_F(BehaviourTest, DetachedComponentAnswersWithItsClassName)
{
    TestComponent* component = CreateObjectFromCode<TestComponent>();
    Track(component);
    EXPECT_STREQ(component->GetName(), "TestComponent");
    // The name belongs to the game object, so without one there is nothing to rename and the class
    // name stays. Once attached, as below, SetName renames the game object.
    component->SetName("Ignored");
    EXPECT_STREQ(component->GetName(), "TestComponent");
    MessageData data;
    component->SendMessage(kOnLayersChanged, data); // nothing to send to
    GameObject& go = MakeGameObject("Named");
    TestComponent& attached = Add<TestComponent>(go);
    attached.SetName("Renamed");
    EXPECT_STREQ(go.GetName(), "Renamed");
}

TEST_F(BehaviourTest, EnabledSwitchIsStoredAsOneAlignedByte)
{
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& behaviour = AddBehaviour(go, "b");
    BinaryWrite writer;
    behaviour.VirtualTransfer(writer);
    // m_GameObject (12 bytes), m_Enabled (1 byte) padded to 4.
    EXPECT_EQ(writer.GetSize(), 16u);
    // The switch follows the 12 bytes of m_GameObject, so it is the byte at offset 12; three bytes
    // of padding then bring 13 up to 16.
    EXPECT_EQ(writer.GetData()[12], 1);

    TypeTree tree;
    TypeTreeGenerate generate(tree);
    behaviour.VirtualTransfer(generate);
    const int enabled = tree.FindChild(0, "m_Enabled");
    // An assertion that stops the test, because the index is used in the next line.
    ASSERT_NE(enabled, TypeTree::kNone);
    EXPECT_EQ(std::string(tree.GetTypeName(enabled)), "UInt8");
    EXPECT_NE(tree.FindChild(0, "m_GameObject"), TypeTree::kNone);
}

// --- Update passes ---

TEST_F(BehaviourTest, ExecutionOrdersAreCalledInAscendingOrder)
{
    GameObject& go = MakeGameObject("Go");
    // Added from the highest order to the lowest, so the expected sequence cannot come from the
    // order of insertion.
    AddBehaviour(go, "late", 100);
    AddBehaviour(go, "default", 0);
    AddBehaviour(go, "early", -100);
    EXPECT_EQ(UpdatePass(), Names({"early", "default", "late"}));

    // The log still holds the events of the first pass. After clearing, both managers write to the
    // same log and each check picks out its own kind of event.
    GetComponentEvents().clear();
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_EQ(ComponentEventStrings("FixedUpdate"),
              Names({"FixedUpdate:early:-100", "FixedUpdate:default:0", "FixedUpdate:late:100"}));
    EXPECT_EQ(ComponentEventStrings("LateUpdate"),
              Names({"LateUpdate:early:-100", "LateUpdate:default:0", "LateUpdate:late:100"}));
}

TEST_F(BehaviourTest, ReenabledBehaviourMovesToTheEndOfItsOrder)
{
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& a = AddBehaviour(go, "a");
    AddBehaviour(go, "b");
    AddBehaviour(go, "c");
    EXPECT_EQ(UpdatePass(), Names({"a", "b", "c"}));
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ(UpdatePass(), Names({"b", "c", "a"}));
    // The second pass shows that the new position lasts and that a pass does not itself reorder
    // the list.
    EXPECT_EQ(UpdatePass(), Names({"b", "c", "a"}));
}

TEST_F(BehaviourTest, BehaviourEnabledDuringAPassIsCalledFromTheNextPass)
{
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& first = AddBehaviour(go, "first", -10);
    TestBehaviour& later = AddBehaviour(go, "later", 50);
    later.SetEnabled(false);
    // Order 50 comes after order -10, so the pass would still reach the behaviour if it joined the
    // live list at once. It must wait all the same.
    first.onUpdate = [&](TestBehaviour&) { later.SetEnabled(true); };
    EXPECT_EQ(UpdatePass(), Names({"first"}));
    first.onUpdate = nullptr;
    EXPECT_EQ(UpdatePass(), Names({"first", "later"}));
}

TEST_F(BehaviourTest, BehaviourOfANewExecutionOrderAddedDuringAPassWaits)
{
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& first = AddBehaviour(go, "first", 0);
    // The inactive object keeps the behaviour out of the manager, so no behaviour of order -5 is
    // there when the pass starts. Activating the object in the callback adds that order while the
    // pass is running.
    GameObject& other = MakeGameObject("Other", false);
    TestBehaviour& added = AddBehaviour(other, "added", -5);
    first.onUpdate = [&](TestBehaviour& self)
    {
        self.onUpdate = nullptr;
        other.SetActive(true);
    };
    EXPECT_EQ(UpdatePass(), Names({"first"}));
    EXPECT_TRUE(added.IsAddedToManager());
    // Order -5 comes before 0, so from the second pass on the added behaviour is called first.
    EXPECT_EQ(UpdatePass(), Names({"added", "first"}));
}

TEST_F(BehaviourTest, DestroyingABehaviourNotYetCalledPreventsTheCall)
{
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& killer = AddBehaviour(go, "killer");
    GameObject& victimObject = MakeGameObject("Victim");
    TestBehaviour& victim = AddBehaviour(victimObject, "victim");
    // All three share order 0 and are called in the order they were added, so the victim stands
    // between the killer and a behaviour that must still be reached after the removal.
    AddBehaviour(go, "after");
    killer.onUpdate = [&](TestBehaviour& self)
    {
        self.onUpdate = nullptr;
        DestroyObjectHighLevel(&victim);
    };
    // The ID is read before the pass, because the victim can no longer be accessed once it has
    // been destroyed.
    const int32_t victimID = victim.GetInstanceID();
    EXPECT_EQ(UpdatePass(), Names({"killer", "after"}));
    EXPECT_FALSE(ObjectExists(victimID));
    EXPECT_EQ(UpdatePass(), Names({"killer", "after"}));
}

TEST_F(BehaviourTest, DestroyingTheGameObjectOfALaterBehaviourPreventsItsCall)
{
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& killer = AddBehaviour(go, "killer");
    GameObject& victimObject = MakeGameObject("Victim");
    AddBehaviour(victimObject, "victim");
    killer.onUpdate = [&](TestBehaviour& self)
    {
        self.onUpdate = nullptr;
        // The behaviour is not named here: it goes with its game object, and must leave the list
        // before the pass gets to it.
        DestroyObjectHighLevel(&victimObject);
    };
    EXPECT_EQ(UpdatePass(), Names({"killer"}));
}

TEST_F(BehaviourTest, BehaviourDisablingItselfIsNotCalledAgainAndOthersStillAre)
{
    GameObject& go = MakeGameObject("Go");
    AddBehaviour(go, "a");
    TestBehaviour& quitter = AddBehaviour(go, "quitter");
    AddBehaviour(go, "c");
    // The behaviour leaves the list during its own call, so the pass cannot rely on the current
    // node's links to find the next one; "c" still has to be called.
    quitter.onUpdate = [](TestBehaviour& self) { self.SetEnabled(false); };
    EXPECT_EQ(UpdatePass(), Names({"a", "quitter", "c"}));
    EXPECT_EQ(UpdatePass(), Names({"a", "c"}));
}

TEST_F(BehaviourTest, BehaviourDestroyingItsOwnGameObjectDuringUpdate)
{
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& self = AddBehaviour(go, "self");
    GameObject& other = MakeGameObject("Other");
    AddBehaviour(other, "other");
    self.onUpdate = [&](TestBehaviour& behaviour)
    {
        behaviour.onUpdate = nullptr;
        DestroyObjectHighLevel(&go);
    };
    // The behaviour being called is gone when its call returns, and the pass must still go on to
    // the one after it.
    EXPECT_EQ(UpdatePass(), Names({"self", "other"}));
    EXPECT_EQ(UpdatePass(), Names({"other"}));
}

TEST_F(BehaviourTest, UpdateManagerMakesUpdateCallsOfItsOwnList)
{
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& behaviour = AddBehaviour(go, "b");
    // A node can be in one list at a time, and the behaviour's own m_UpdateNode is already held by
    // the behaviour manager. A second node lets the same behaviour be listed in the update manager
    // too.
    BehaviourListNode node(&behaviour);
    GetUpdateManager().AddBehaviour(node, 3);
    GetComponentEvents().clear();
    GetUpdateManager().Update();
    EXPECT_EQ(Updates(), Names({"b"}));
    EXPECT_EQ(GetUpdateManager().CountBehaviours(), 1u);
    // Leaving through the node alone is enough: the manager is not told, yet its count drops to 0.
    node.RemoveFromList();
    EXPECT_EQ(GetUpdateManager().CountBehaviours(), 0u);
}

TEST_F(BehaviourTest, AnUpdatePassRunsInsideOneMarshallingScope)
{
    // Script calls of a pass share one scope of temporary memory, which ends with the pass (the
    // fixed and late passes go through the same pass code).
    GameObject& go = MakeGameObject("Go");
    TestBehaviour& behaviour = AddBehaviour(go, "b");
    std::vector<ManagedTempMemScope*> seen;
    behaviour.onUpdate = [&seen](TestBehaviour&) { seen.push_back(ManagedTempMemScope::GetCurrent()); };
    // With no scope open beforehand, the scope seen inside the callback must come from the pass.
    ASSERT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
    GetBehaviourManager().Update();
    GetBehaviourManager().Update();
    ASSERT_EQ(seen.size(), 2u);
    // The scopes have ended by now, so the pointers are compared with null and not followed. They
    // are not compared with each other either, since a later scope may reuse the same address.
    EXPECT_NE(seen[0], nullptr);
    EXPECT_NE(seen[1], nullptr);
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
}

// Uses a manager of its own and a node without a behaviour, so it needs none of the fixture's
// objects.
TEST(BehaviourManagerLifetime, ManagerDestroyedBeforeItsBehavioursLeavesNoDanglingLinks)
{
    // Declared outside the block so that the node outlives the manager.
    BehaviourListNode node;
    {
        BehaviourManager manager;
        manager.AddBehaviour(node, 0);
        manager.IntegrateLists();
        EXPECT_TRUE(node.IsInList());
        EXPECT_EQ(manager.GetExecutionOrderCount(), 1u);
    }
    EXPECT_FALSE(node.IsInList());
    // The manager's end has already cleared the links, so this second removal must find nothing to
    // do and not write through an old neighbour.
    node.RemoveFromList();
}
