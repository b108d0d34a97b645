/*
 * Exercises the two-way links between ObjectUserList and ObjectUserNode, and between pairs of
 * lists, by checking that both ends still agree after adds, links, detaches, clears and
 * destruction. The fixture creates UserListTestObject instances and destroys those still in
 * m_Objects after the test. A notification goes from NotifyUsers through the message handler to
 * OnControllerModified, which records the receiver in s_Received and then runs its optional hook,
 * so a test can alter the list in the middle of a walk. SetUp starts the object model before a
 * test creates its objects.
 */
#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/ObjectUserList.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

// An object with one list of users, one second list and one membership, that records the
// controller-change messages it receives and can run a hook from inside one.
class UserListTestObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(UserListTestObject, NamedObject)

    UserListTestObject(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode), m_Users(this, kMemDynamicArray), m_Links(this, kMemDynamicArray), m_Node(this)
    {
    }
    ~UserListTestObject() override = default;

    // Built with a pointer to this object. A message sent to a linked list is delivered to that
    // list's owner, so an entry for linked->m_Links reaches linked.
    ObjectUserList m_Users;
    ObjectUserList m_Links;
    // Sits in one list at a time: adding it to a second list takes it out of the first. Outside a
    // list it reports a null list and index -1.
    ObjectUserNode m_Node;
    int m_Received = 0;
    // Overwritten by each message, and null when the message data carries no object.
    Object* m_LastArgument = nullptr;
    // Runs after the message has been recorded, so the counts it sees include the current one.
    // Empty means no hook.
    std::function<void(UserListTestObject&)> onMessage;
};

// Adds nothing to the base class's data: the lists, the node and the counters are run-time state
// and are not serialized.
template <class TransferFunction>
void UserListTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(UserListTestObject, 930500, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(UserListTestObject)

namespace
{
// Receivers in order of delivery, with one entry per message, so an object can appear twice. The
// pointers do not own, and they go stale once TearDown destroys the objects, which is why SetUp
// empties the vector.
std::vector<UserListTestObject*> s_Received;

// The unchecked cast holds because the callback is registered for the UserListTestObject type.
void OnControllerModified(Object* receiver, int, MessageData& data)
{
    UserListTestObject& object = *static_cast<UserListTestObject*>(receiver);
    ++object.m_Received;
    object.m_LastArgument = data.GetObject();
    s_Received.push_back(&object);
    // Calls a copy, so a hook that replaces onMessage does not destroy the function that is still
    // running. An empty function converts to false and is skipped.
    if (std::function hook = object.onMessage)
        hook(object);
}

void InitUserListTestObject()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(TypeOf<UserListTestObject>(), kOnDidModifyAnimatorController, &OnControllerModified,
                                    nullptr);
    // Comes after the registration, so the table is built with the new callback in place.
    handler.BuildSupportTable();
}

// Constructing this object hands the init function to the test runtime; nothing in these tests
// calls it directly.
ObjectModelTestStep s_UserListStep(13, &InitUserListTestObject, nullptr);

class ObjectUserListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        s_Received.clear();
    }
    void TearDown() override
    {
        // A test that destroys an object itself must also take it out of m_Objects, or it would be
        // destroyed twice.
        for (UserListTestObject* object : m_Objects)
            DestroySingleObject(object);
    }

    UserListTestObject* Make()
    {
        // The fixture keeps the object alive until TearDown; callers get a plain pointer and must
        // not delete it.
        m_Objects.push_back(CreateObjectFromCode<UserListTestObject>());
        return m_Objects.back();
    }

    // Every entry of the list agrees with its partner: a node names this list and the entry's
    // position, a partner list's entry at the back index points here with this position.
    static void ExpectConsistent(const ObjectUserList& list)
    {
        for (size_t i = 0; i < list.size(); ++i)
        {
            const ObjectUserList::Entry& entry = list[i];
            // The sign of backIndex is what tells the two target types apart: negative for a node,
            // otherwise a position in a partner list. Casting without this test would read the
            // wrong type.
            if (entry.backIndex < 0)
            {
                const ObjectUserNode* node = static_cast<const ObjectUserNode*>(entry.target);
                EXPECT_EQ(node->GetList(), &list) << "entry " << i;
                EXPECT_EQ(node->GetIndex(), int32_t(i)) << "entry " << i;
            }
            else
            {
                const ObjectUserList* partner = static_cast<const ObjectUserList*>(entry.target);
                // Guards the indexing below. A failure leaves this helper only, and the calling
                // test carries on.
                ASSERT_LT(size_t(entry.backIndex), partner->size()) << "entry " << i;
                EXPECT_EQ((*partner)[size_t(entry.backIndex)].target, &list) << "entry " << i;
                EXPECT_EQ((*partner)[size_t(entry.backIndex)].backIndex, int32_t(i)) << "entry " << i;
            }
        }
    }

    std::vector<UserListTestObject*> m_Objects;
};

TEST_F(ObjectUserListTest, AddNodeRecordsTheListAndPosition)
{
    UserListTestObject* owner = Make();
    UserListTestObject* a = Make();
    UserListTestObject* b = Make();
    owner->m_Users.AddNode(a->m_Node);
    owner->m_Users.AddNode(b->m_Node);
    ASSERT_EQ(owner->m_Users.size(), 2u);
    EXPECT_EQ(a->m_Node.GetIndex(), 0);
    EXPECT_EQ(b->m_Node.GetIndex(), 1);
    EXPECT_EQ(owner->m_Users[1].backIndex, -1);
    EXPECT_EQ(owner->m_Users[1].target, &b->m_Node);
    ExpectConsistent(owner->m_Users);
}

// Re-adding removes the old entry first, and removal fills the gap with the last entry. From a, b,
// c, taking a out moves c to place 0 and gives c, b; appending a gives c, b, a. The moved node's
// stored index has to be rewritten, or c would still claim place 2.
TEST_F(ObjectUserListTest, ReaddingANodeMovesItsEntryToTheEndAndFixesTheMovedOne)
{
    UserListTestObject* owner = Make();
    UserListTestObject* a = Make();
    UserListTestObject* b = Make();
    UserListTestObject* c = Make();
    owner->m_Users.AddNode(a->m_Node);
    owner->m_Users.AddNode(b->m_Node);
    owner->m_Users.AddNode(c->m_Node);
    owner->m_Users.AddNode(a->m_Node);
    ASSERT_EQ(owner->m_Users.size(), 3u);
    EXPECT_EQ(c->m_Node.GetIndex(), 0); // took a's old place
    EXPECT_EQ(a->m_Node.GetIndex(), 2);
    ExpectConsistent(owner->m_Users);
}

// The caller needs no Detach before moving a node: AddNode drops the old membership itself.
TEST_F(ObjectUserListTest, AddingToAnotherListLeavesTheFirst)
{
    UserListTestObject* first = Make();
    UserListTestObject* second = Make();
    UserListTestObject* user = Make();
    first->m_Users.AddNode(user->m_Node);
    second->m_Users.AddNode(user->m_Node);
    EXPECT_EQ(first->m_Users.size(), 0u);
    EXPECT_EQ(user->m_Node.GetList(), &second->m_Users);
}

TEST_F(ObjectUserListTest, DetachRemovesTheEntryAndResetsTheNode)
{
    UserListTestObject* owner = Make();
    UserListTestObject* a = Make();
    UserListTestObject* b = Make();
    owner->m_Users.AddNode(a->m_Node);
    owner->m_Users.AddNode(b->m_Node);
    b->m_Node.Detach(); // the last entry: only the count goes down
    EXPECT_EQ(owner->m_Users.size(), 1u);
    EXPECT_EQ(owner->m_Users[0].target, &a->m_Node);
    EXPECT_EQ(b->m_Node.GetList(), nullptr);
    EXPECT_EQ(b->m_Node.GetIndex(), -1);
    b->m_Node.Detach(); // not in a list: nothing
    EXPECT_EQ(owner->m_Users.size(), 1u);
}

// Before the clear, the controller's list holds clips 0, 1, 2, 1, and clip 1's users are
// controller, other, controller. Clearing has to take out both controller entries of clip 1 while
// the entry between them keeps its link, even though its position changes from 1 to 0.
TEST_F(ObjectUserListTest, LinkedListsStayTwoWayThroughRemovals)
{
    UserListTestObject* controller = Make();
    UserListTestObject* clips[3] = {Make(), Make(), Make()};
    UserListTestObject* other = Make();
    for (UserListTestObject* clip : clips)
        ObjectUserList::Link(controller->m_Links, clip->m_Users);
    ObjectUserList::Link(other->m_Links, clips[1]->m_Users);
    ObjectUserList::Link(controller->m_Links, clips[1]->m_Users); // twice: two pairs of entries
    EXPECT_EQ(controller->m_Links.size(), 4u);
    EXPECT_EQ(clips[1]->m_Users.size(), 3u);
    for (UserListTestObject* object : m_Objects)
    {
        ExpectConsistent(object->m_Links);
        ExpectConsistent(object->m_Users);
    }

    // The controller goes: every clip forgets it; the other controller's link survives intact.
    controller->m_Links.Clear();
    EXPECT_EQ(controller->m_Links.size(), 0u);
    // Clear gives back the storage as well as the entries.
    EXPECT_EQ(controller->m_Links.capacity(), 0u);
    EXPECT_EQ(clips[0]->m_Users.size(), 0u);
    EXPECT_EQ(clips[2]->m_Users.size(), 0u);
    ASSERT_EQ(clips[1]->m_Users.size(), 1u);
    EXPECT_EQ(clips[1]->m_Users[0].target, &other->m_Links);
    for (UserListTestObject* object : m_Objects)
    {
        ExpectConsistent(object->m_Links);
        ExpectConsistent(object->m_Users);
    }
}

// Clearing leaves each node in the same state as its own Detach would: null list, index -1.
TEST_F(ObjectUserListTest, ClearingAListOfNodesResetsEveryNode)
{
    UserListTestObject* owner = Make();
    UserListTestObject* users[3] = {Make(), Make(), Make()};
    for (UserListTestObject* user : users)
        owner->m_Users.AddNode(user->m_Node);
    owner->m_Users.Clear();
    for (UserListTestObject* user : users)
    {
        EXPECT_EQ(user->m_Node.GetList(), nullptr);
        EXPECT_EQ(user->m_Node.GetIndex(), -1);
    }
    EXPECT_EQ(owner->m_Users.size(), 0u);
}

TEST_F(ObjectUserListTest, ReserveGrowsToExactlyTheRequest)
{
    UserListTestObject* owner = Make();
    owner->m_Users.Reserve(5);
    EXPECT_EQ(owner->m_Users.capacity(), 5u);
    // A request below the current capacity is ignored; it does not shrink the list.
    owner->m_Users.Reserve(3);
    EXPECT_EQ(owner->m_Users.capacity(), 5u);
}

TEST_F(ObjectUserListTest, NotifyingAnEmptyListSendsNothing)
{
    UserListTestObject* owner = Make();
    owner->m_Users.NotifyUsers(kOnDidModifyAnimatorController);
    EXPECT_TRUE(s_Received.empty());
}

// Entries are a at 0, linked at 1 and b at 2, and the walk goes from the back. Nodes and linked
// lists share one order, and each is resolved to its owning object.
TEST_F(ObjectUserListTest, NotifyReachesTheOwnersOfNodesAndListsLastEntryFirst)
{
    UserListTestObject* owner = Make();
    UserListTestObject* a = Make();
    UserListTestObject* b = Make();
    UserListTestObject* linked = Make();
    owner->m_Users.AddNode(a->m_Node);
    ObjectUserList::Link(owner->m_Users, linked->m_Links);
    owner->m_Users.AddNode(b->m_Node);
    owner->m_Users.NotifyUsers(kOnDidModifyAnimatorController);
    EXPECT_EQ(s_Received, (std::vector<UserListTestObject*>{b, linked, a}));
}

// Receivers that change the list while the walk runs.
struct NotifyCase
{
    const char* name;
    // What each receiver does when notified.
    std::function<void(UserListTestObject& receiver, UserListTestObject& owner)> action;
    std::vector<int> received; // per user, in the order they were added
};

// Walking from the back lets a receiver remove itself without disturbing entries still to come. In
// the third case user 2 is told first and detaches user 0, so user 2 moves to place 0. User 1, at
// place 1, then detaches user 2 and moves to place 0 itself, where the walk meets it again: counts
// 0, 2, 1.
TEST_F(ObjectUserListTest, NotifyToleratesReceiversThatChangeTheList)
{
    const NotifyCase cases[] = {
        {"each detaches itself", [](UserListTestObject& r, UserListTestObject&) { r.m_Node.Detach(); }, {1, 1, 1}},
        {"the first receiver clears the list",
         [](UserListTestObject&, UserListTestObject& owner) { owner.m_Users.Clear(); },
         {0, 0, 1}},
        {"each detaches the user of the first entry",
         [](UserListTestObject&, UserListTestObject& owner)
         {
             // The cast relies on this test adding nodes only; a linked list's entry would have
             // another target type.
             if (owner.m_Users.size() > 0)
                 static_cast<ObjectUserNode*>(owner.m_Users[0].target)->Detach();
         },
         {0, 2, 1}}, // the walk's position catches the moved entry again
        {"nobody changes anything", [](UserListTestObject&, UserListTestObject&) {}, {1, 1, 1}},
    };
    for (const NotifyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Received.clear();
        // New objects for each case start with m_Received at 0. Those of earlier cases stay alive
        // until TearDown.
        UserListTestObject* owner = Make();
        UserListTestObject* users[3] = {Make(), Make(), Make()};
        for (UserListTestObject* user : users)
        {
            owner->m_Users.AddNode(user->m_Node);
            // The hook holds c by reference, which works because the notification is sent within
            // the same iteration.
            user->onMessage = [&c, owner](UserListTestObject& receiver) { c.action(receiver, *owner); };
        }
        owner->m_Users.NotifyUsers(kOnDidModifyAnimatorController);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(users[i]->m_Received, c.received[size_t(i)]) << "user " << i;
        ExpectConsistent(owner->m_Users);
    }
}

// The second call passes no data and must deliver a null object, not the owner left over from the
// first.
TEST_F(ObjectUserListTest, NotifyCarriesTheMessageDataOrAnEmptyRecord)
{
    UserListTestObject* owner = Make();
    UserListTestObject* user = Make();
    owner->m_Users.AddNode(user->m_Node);
    MessageData data;
    data.SetObject(owner, nullptr);
    owner->m_Users.NotifyUsers(kOnDidModifyAnimatorController, data);
    EXPECT_EQ(user->m_LastArgument, owner);
    owner->m_Users.NotifyUsers(kOnDidModifyAnimatorController);
    EXPECT_EQ(user->m_LastArgument, nullptr);
    EXPECT_EQ(user->m_Received, 2);
}

// Destroying an object has to unlink its node and its lists from the surviving side, or the owner
// would keep entries that point into freed memory.
TEST_F(ObjectUserListTest, DestroyedMembersAndListsLeaveNoLinkBehind)
{
    UserListTestObject* owner = Make();
    UserListTestObject* user = Make();
    UserListTestObject* clip = Make();
    owner->m_Users.AddNode(user->m_Node);
    ObjectUserList::Link(owner->m_Links, clip->m_Users);
    DestroySingleObject(user);
    DestroySingleObject(clip);
    // Leaves only the owner, at position 0, for TearDown to destroy.
    m_Objects.erase(m_Objects.begin() + 1, m_Objects.end());
    EXPECT_EQ(owner->m_Users.size(), 0u);
    EXPECT_EQ(owner->m_Links.size(), 0u);
}
} // namespace
