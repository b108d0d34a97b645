// Object cloning: whole trees with their references rewritten to the copies, components that
// bring their owner's subtree along, objects outside scenes, names, activity, hide flags,
// awakening, placement, cloning under a parent and the transform storage of the copy.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Tests/ObjectTestClasses.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Testing/SceneTestHelpers.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

// Destroys its own game object while it is awoken, when asked to.
class CloneSelfDestroyingComponent : public Component
{
    // A game object and its components awake inside CloneObject, where a test has no pointer to
    // the copy yet. This component lets a test act at that moment: it reads a static flag in
    // AwakeFromLoad and destroys the object that is still being cloned.
    DECLARE_OBJECT_CLASS(CloneSelfDestroyingComponent, Component)

    CloneSelfDestroyingComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    ~CloneSelfDestroyingComponent() override = default;

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        // The base class awakes first, so the component has finished its own awakening before it
        // may be destroyed. Nothing may touch the object's members after the destroy call, because
        // this component goes down with its game object.
        Super::AwakeFromLoad(mode);
        // Three conditions guard the destruction: the flag is on, the awakening comes from code as
        // it does for a clone, and there is an owner. A detached component has no game object to
        // destroy.
        if (s_DestroyOnAwake && mode == kAwakeFromLoadFromCode && GetGameObjectPtr() != nullptr)
            DestroyObjectHighLevel(GetGameObjectPtr());
    }

    // Static because the copy is made inside CloneObject and cannot be configured beforehand. It
    // therefore applies to every instance at once: a source must get its component while the flag
    // is still false, or it would destroy itself as well.
    static bool s_DestroyOnAwake;
};

bool CloneSelfDestroyingComponent::s_DestroyOnAwake = false;

template <class TransferFunction>
void CloneSelfDestroyingComponent::Transfer(TransferFunction& transfer)
{
    // The class adds no state of its own to the stream; the flag is shared by the class and is not
    // part of what a clone copies.
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(CloneSelfDestroyingComponent, 930300, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(CloneSelfDestroyingComponent)

namespace
{
// Tolerance for values that are copied or pass through one or two transforms. The test that
// compares poses through a deeper tree uses 1e-3f instead.
constexpr float kEpsilon = 1e-4f;

// The fixture adds three things to its base: trees of a known shape, cloning that registers the
// copy for cleanup, and a check of the flat transform storage against the child lists. The
// pre-order helper ties them together, since equal positions in two pre-orders identify a source
// node and its copy.
class CloneObjectTest : public GameObjectTestBase
{
protected:
    // Runs even when an ASSERT has left the test body early. Both the static flag and the script
    // hook outlive a test, so a value left behind would make a later test's clones destroy
    // themselves or call a lambda that belongs to another test.
    void TearDown() override
    {
        CloneSelfDestroyingComponent::s_DestroyOnAwake = false;
        SetCopyScriptInstanceReferenceForClone(nullptr);
        GameObjectTestBase::TearDown();
    }

    // A tree of count game objects, each with a TestComponent; node i hangs under node
    // (i - 1) / branching, so the nodes are numbered in breadth-first order.
    std::vector<GameObject*> MakeTree(const char* prefix, int count, int branching)
    {
        // With count 7 and branching 2, nodes 1 and 2 hang under 0, nodes 3 and 4 under 1, and
        // nodes 5 and 6 under 2. The parent index is smaller than i for any branching of at least
        // 1, so the parent has been created by the time it is looked up. A branching of 0 would
        // divide by zero.
        std::vector<GameObject*> nodes;
        for (int i = 0; i < count; ++i)
        {
            GameObject& go = MakeGameObject((std::string(prefix) + std::to_string(i)).c_str());
            Add<TestComponent>(go);
            if (i > 0)
                Parent(go, *nodes[static_cast<size_t>((i - 1) / branching)]);
            nodes.push_back(&go);
        }
        return nodes;
    }

    // Takes a game object or a component and answers the game object of the copy, which is what
    // most tests inspect. The answer is null when cloning failed or when the copied component has
    // no owner. Tests that need the component's own copy, or a placement, call CloneObject
    // directly.
    GameObject* Clone(Object* source)
    {
        Object* clone = CloneObject(source);
        GameObject* go = DynamicObjectCast<GameObject>(clone);
        if (go == nullptr)
        {
            if (Component* component = DynamicObjectCast<Component>(clone))
                go = component->GetGameObjectPtr();
        }
        // The copy is handed over before the caller's first ASSERT, so a test that stops there
        // does not leave it behind.
        Track(go);
        return go;
    }

    // The callers here dereference the result without a check, so the game object must have a
    // TestComponent; MakeTree gives one to each of its nodes.
    static TestComponent* TestComponentOf(GameObject& go) { return go.QueryComponent<TestComponent>(); }

    // Pre-order of the transforms under (and including) root, through the child lists.
    static void PreOrder(Transform* root, std::vector<Transform*>& out)
    {
        // The parent goes in before its children, and the children follow in sibling order. For a
        // root with children A and B, where A holds C, the result is root, A, C, B. The recursion
        // goes as deep as the tree.
        out.push_back(root);
        for (int i = 0; i < root->GetChildCount(); ++i)
            PreOrder(root->GetChild(i), out);
    }
    static std::vector<Transform*> PreOrder(GameObject& root)
    {
        std::vector<Transform*> out;
        PreOrder(root.QueryTransform(), out);
        return out;
    }

    // Every invariant of the storage of the tree that holds transform: the chain from slot 0
    // is the pre-order of the child lists, each slot knows its transform and parent, and the
    // deep counts are the subtree sizes.
    static void ExpectConsistentStorage(Transform& transform)
    {
        // Climbing to the root first lets a caller pass any node. For a copy cloned under a parent
        // this means that the parent's whole tree is checked, not just the copied branch.
        Transform* root = &transform;
        while (root->GetParent() != nullptr)
            root = root->GetParent();
        std::vector<Transform*> order;
        PreOrder(root, order);
        const TransformAccess access = root->GetTransformAccess();
        // A failed ASSERT leaves only this helper and the calling test goes on. Here it prevents
        // the reads below from going through a null storage.
        ASSERT_NE(nullptr, access.hierarchy);
        const TransformHierarchy& h = *access.hierarchy;
        ASSERT_EQ(0u, access.index);
        // The root's deep count must equal the number of transforms found through the child lists;
        // the walk below takes its length from that list.
        ASSERT_EQ(static_cast<int32_t>(order.size()), h.deepCount[0]);
        // Slots need not be numbered in pre-order; only the chain has to be. If root, A, C and B
        // sit in slots 0, 1, 3 and 2, the next indices must lead 0, 1, 3, 2 and then to -1, with
        // deep counts 4, 2, 1 and 1.
        int32_t slot = 0;
        for (size_t i = 0; i < order.size(); ++i)
        {
            // A chain that ends too early gives -1 here. Stopping is necessary because the slot is
            // used as an array index right below.
            ASSERT_NE(-1, slot) << i;
            Transform* t = order[i];
            EXPECT_EQ(t, h.transforms[slot]) << i;
            EXPECT_EQ(access.hierarchy, t->GetTransformHierarchy()) << i;
            EXPECT_EQ(static_cast<uint32_t>(slot), t->GetTransformIndex()) << i;
            // The storage marks a root with parent index -1; any other node must name the slot in
            // which its parent sits now.
            const int32_t parentSlot =
                t->GetParent() != nullptr ? static_cast<int32_t>(t->GetParent()->GetTransformIndex()) : -1;
            EXPECT_EQ(parentSlot, h.parentIndices[slot]) << i;
            EXPECT_EQ(t->CountTransforms(), h.deepCount[slot]) << i;
            slot = h.nextIndices[slot];
        }
        // The opposite error: after the last transform the chain has to end. Any other value means
        // that it holds more slots than the child lists account for.
        EXPECT_EQ(-1, slot);
    }
};
} // namespace

// --- Whole trees ---

// 300 transforms: more than the 249 whose per-slot arrays fit on the stack.
TEST_F(CloneObjectTest, A300NodeTreeClonesWithItsInnerReferencesPointingAtTheCopies)
{
    GameObject& outside = MakeGameObject("Outside");
    const std::vector<GameObject*> nodes = MakeTree("Node", 300, 3);
    // References into the tree (game objects, components and transforms of other nodes),
    // references out of it, and null.
    for (int i = 0; i < 300; ++i)
    {
        TestComponent* component = TestComponentOf(*nodes[static_cast<size_t>(i)]);
        // Each case takes 60 of the 300 nodes. The targets lie on both sides of the referring node
        // in creation order: node 0 points forward at node 11, and node 96 points back at the
        // TestComponent of node 48, because 96 * 13 % 300 = 48. A reference can thus lead to an
        // object created before or after the one that holds it.
        switch (i % 5)
        {
            case 0: component->m_Reference = nodes[static_cast<size_t>((i * 7 + 11) % 300)]; break;
            case 1: component->m_Reference = TestComponentOf(*nodes[static_cast<size_t>((i * 13) % 300)]); break;
            case 2: component->m_Reference = nodes[static_cast<size_t>((i + 1) % 300)]->QueryTransform(); break;
            case 3: component->m_Reference = &outside; break;
            default: component->m_Reference = nullptr; break;
        }
    }

    GameObject* clone = Clone(nodes[0]);
    ASSERT_NE(nullptr, clone);
    ASSERT_NE(nodes[0], clone);

    const std::vector<Transform*> sources = PreOrder(*nodes[0]);
    const std::vector<Transform*> copies = PreOrder(*clone);
    // Checked before the index loops, which read both lists at the same position.
    ASSERT_EQ(300u, sources.size());
    ASSERT_EQ(sources.size(), copies.size());
    // Every source object maps to its copy by its position in the pre-order.
    std::vector<std::pair<Object*, Object*>> copyOf;
    for (size_t i = 0; i < sources.size(); ++i)
    {
        GameObject& sourceGO = sources[i]->GetGameObject();
        GameObject& copyGO = copies[i]->GetGameObject();
        EXPECT_NE(&sourceGO, &copyGO);
        EXPECT_EQ(sources[i]->GetChildCount(), copies[i]->GetChildCount()) << i;
        // An ASSERT, because the inner loop uses the source's component count to index the copy's
        // components too.
        ASSERT_EQ(sourceGO.GetComponentCount(), copyGO.GetComponentCount()) << i;
        for (int c = 0; c < sourceGO.GetComponentCount(); ++c)
        {
            EXPECT_EQ(sourceGO.GetComponentAtIndex(c)->GetType(), copyGO.GetComponentAtIndex(c)->GetType());
            // The copied component has to belong to the copied game object; a back pointer still
            // leading to the source would show here.
            EXPECT_EQ(&copyGO, copyGO.GetComponentAtIndex(c)->GetGameObjectPtr());
        }
        // The root is skipped because its copy gets a changed name.
        if (i > 0)
        {
            EXPECT_STREQ(sourceGO.GetName(), copyGO.GetName()) << i;
        }
        // Three pairs per node, 900 in all, cover the three kinds of object that the references
        // above point at: game objects, transforms and TestComponents.
        copyOf.push_back({&sourceGO, &copyGO});
        copyOf.push_back({sources[i], copies[i]});
        copyOf.push_back({TestComponentOf(sourceGO), TestComponentOf(copyGO)});
    }
    // Answers the ID that the copy should hold. An ID without a pair comes back unchanged, which
    // covers both the object outside the tree and the null reference with ID 0.
    auto expectedCopy = [&](int32_t sourceID) -> int32_t
    {
        for (const auto& pair : copyOf)
            if (pair.first->GetInstanceID() == sourceID)
                return pair.second->GetInstanceID();
        return sourceID;
    };

    // The counters prove that the comparison met both kinds of reference. Without them the loop
    // would also pass if the references had been lost on both sides.
    int inside = 0;
    int kept = 0;
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const int32_t sourceReference = TestComponentOf(sources[i]->GetGameObject())->m_Reference.GetInstanceID();
        const int32_t copyReference = TestComponentOf(copies[i]->GetGameObject())->m_Reference.GetInstanceID();
        EXPECT_EQ(expectedCopy(sourceReference), copyReference) << i;
        if (sourceReference == outside.GetInstanceID())
        {
            EXPECT_EQ(outside.GetInstanceID(), copyReference);
            ++kept;
        }
        else if (sourceReference != 0)
        {
            EXPECT_NE(sourceReference, copyReference);
            ++inside;
        }
    }
    // Cases 0, 1 and 2 point into the tree: 3 * 60 = 180. Case 3 gives the 60 that are kept, and
    // the remaining 60 are null and counted nowhere.
    EXPECT_EQ(180, inside);
    EXPECT_EQ(60, kept);

    // The source tree is untouched and the copy's storage is whole.
    EXPECT_EQ(300, nodes[0]->QueryTransform()->CountTransforms());
    ExpectConsistentStorage(*clone->QueryTransform());
    ExpectConsistentStorage(*nodes[0]->QueryTransform());
    // A clone without a parent gets storage of its own instead of slots in the source's.
    EXPECT_NE(clone->QueryTransform()->GetTransformHierarchy(), nodes[0]->QueryTransform()->GetTransformHierarchy());
    // The new storage is sized exactly for the copied tree, with no spare slots.
    EXPECT_EQ(300u, clone->QueryTransform()->GetTransformHierarchy()->capacity);
}

TEST_F(CloneObjectTest, CloneNamesAppendCloneWithoutASpaceAndChildrenKeepTheirNames)
{
    GameObject& enemy = MakeGameObject("Enemy");
    GameObject& gun = MakeGameObject("Gun");
    Parent(gun, enemy);

    GameObject* first = Clone(&enemy);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("Enemy(Clone)", first->GetName());
    // Ends the test if the child was not copied, since GetChild(0) follows.
    ASSERT_EQ(1, first->QueryTransform()->GetChildCount());
    EXPECT_STREQ("Gun", first->QueryTransform()->GetChild(0)->GetGameObject().GetName());
    EXPECT_STREQ("Enemy", enemy.GetName());

    // Cloning a clone shows that the suffix is added to whatever the name is at that time: an
    // existing one is neither detected nor replaced.
    GameObject* second = Clone(first);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("Enemy(Clone)(Clone)", second->GetName());
    EXPECT_STREQ("Gun", second->QueryTransform()->GetChild(0)->GetGameObject().GetName());
}

TEST_F(CloneObjectTest, CloneCopiesLayerTagActivityAndLocalValues)
{
    GameObject& source = MakeGameObject("Source");
    source.SetLayer(5);
    source.SetTag(7);
    Transform* transform = source.QueryTransform();
    transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The four numbers have a length of about 0.975, so they must be normalized to form a
    // rotation. The copy is compared with what the source's transform reports, not with these
    // inputs.
    transform->SetLocalRotation(Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)));
    transform->SetLocalScale(Vector3f(2.0f, 2.0f, -1.0f));

    GameObject* clone = Clone(&source);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(5u, clone->GetLayer());
    EXPECT_EQ(7u, clone->GetTag());
    EXPECT_TRUE(clone->IsActive());
    Transform* copy = clone->QueryTransform();
    EXPECT_TRUE(CompareApproximately(Vector3f(1.0f, 2.0f, 3.0f), copy->GetLocalPosition(), kEpsilon));
    EXPECT_TRUE(CompareApproximately(transform->GetLocalRotation(), copy->GetLocalRotation(), kEpsilon));
    EXPECT_TRUE(CompareApproximately(Vector3f(2.0f, 2.0f, -1.0f), copy->GetLocalScale(), kEpsilon));
    // Reads the scale classification straight from the copy's slot. The scale (2, 2, -1) has axes
    // of different size and one negative axis, so both bits must be set: 2 | 4 = 6.
    const TransformAccess access = copy->GetTransformAccess();
    // Non-uniform (2) and odd-negative (4).
    EXPECT_EQ(6, access.hierarchy->scaleKinds[access.index]);
}

TEST_F(CloneObjectTest, WorldPoseOfEveryClonedNodeEqualsTheSources)
{
    // Twenty nodes with branching 2 go five levels deep: node 19 hangs under 9, then 4, 1 and 0.
    // The world pose at the bottom therefore depends on every copied local value above it.
    const std::vector<GameObject*> nodes = MakeTree("Pose", 20, 2);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        // The values differ from node to node, so swapped slots would show. Node 2, for example,
        // gets the position (2, -1, 1.5). The uneven scales under rotated parents also feed into
        // the children's world positions.
        const float f = static_cast<float>(i);
        Transform* t = nodes[i]->QueryTransform();
        t->SetLocalPosition(Vector3f(f, -0.5f * f, 1.0f + f * 0.25f));
        t->SetLocalRotation(EulerToQuaternion(Vector3f(0.1f * f, 0.2f, -0.05f * f)));
        t->SetLocalScale(Vector3f(1.0f + 0.1f * f, 1.0f, 0.5f + 0.05f * f));
    }
    GameObject* clone = Clone(nodes[0]);
    ASSERT_NE(nullptr, clone);
    const std::vector<Transform*> sources = PreOrder(*nodes[0]);
    const std::vector<Transform*> copies = PreOrder(*clone);
    ASSERT_EQ(sources.size(), copies.size());
    for (size_t i = 0; i < sources.size(); ++i)
    {
        // The looser tolerance leaves room for rounding that adds up over the levels.
        EXPECT_TRUE(CompareApproximately(sources[i]->GetPosition(), copies[i]->GetPosition(), 1e-3f)) << i;
        EXPECT_TRUE(CompareApproximately(sources[i]->GetRotation(), copies[i]->GetRotation(), 1e-3f)) << i;
    }
}

// --- What gets cloned ---

TEST_F(CloneObjectTest, ATransformSubclassIsCopiedThroughTheStreamAndKeepsItsSlotValues)
{
    // The game object starts without a transform, so the TestTransform added next becomes its
    // transform; the ASSERT below confirms it.
    GameObject& source = MakeBareGameObject("Special");
    TestTransform& transform = Add<TestTransform>(source);
    ASSERT_EQ(&transform, source.QueryTransform());
    GameObject& child = MakeGameObject("Child");
    Parent(child, source);
    transform.SetLocalPosition(Vector3f(3.0f, -1.0f, 2.0f));
    transform.SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
    child.QueryTransform()->SetLocalPosition(Vector3f(0.0f, 4.0f, 0.0f));

    GameObject* clone = Clone(&source);
    ASSERT_NE(nullptr, clone);
    Transform* copy = clone->QueryTransform();
    // The copy must have the subclass type. A plain Transform with the right values would pass the
    // comparisons below but fail here.
    ASSERT_NE(nullptr, DynamicObjectCast<TestTransform>(copy));
    EXPECT_TRUE(CompareApproximately(Vector3f(3.0f, -1.0f, 2.0f), copy->GetLocalPosition(), kEpsilon));
    EXPECT_TRUE(CompareApproximately(Vector3f(0.5f, 0.5f, 0.5f), copy->GetLocalScale(), kEpsilon));
    ASSERT_EQ(1, copy->GetChildCount());
    EXPECT_EQ(copy, copy->GetChild(0)->GetParent());
    // The child's world position follows from the copied parent's values: its local y of 4 is
    // scaled by 0.5 to 2, and 2 - 1 gives 1, hence (3, 1, 2).
    EXPECT_TRUE(CompareApproximately(Vector3f(3.0f, 1.0f, 2.0f), copy->GetChild(0)->GetPosition(), kEpsilon));
    ExpectConsistentStorage(*copy);
}

TEST_F(CloneObjectTest, CloningAComponentClonesItsOwnersSubtreeAndAnswersTheComponentsCopy)
{
    GameObject& grandParent = MakeGameObject("GrandParent");
    GameObject& owner = MakeGameObject("Owner");
    GameObject& child = MakeGameObject("Child");
    Parent(owner, grandParent);
    Parent(child, owner);
    // Two components of the same type on one owner: a lookup by type alone could answer the copy
    // of the wrong one.
    Add<TestComponent>(owner, "first");
    TestComponent& second = Add<TestComponent>(owner, "second");
    second.m_Reference = &child;

    // Calls CloneObject directly, because the fixture's Clone would answer the owner and hide
    // which component came back.
    Object* result = CloneObject(&second);
    TestComponent* copy = DynamicObjectCast<TestComponent>(result);
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(&second, copy);
    GameObject& copyOwner = copy->GetGameObject();
    Track(&copyOwner);
    // The copy is the owner's second TestComponent, on a root copy of the owner only.
    EXPECT_EQ(copy, copyOwner.GetComponentAtIndex(2));
    EXPECT_STREQ("Owner(Clone)", copyOwner.GetName());
    // The copied owner becomes a root, although its source has a parent. Cloning does not make it
    // a sibling of the source.
    EXPECT_EQ(nullptr, copyOwner.QueryTransform()->GetParent());
    ASSERT_EQ(1, copyOwner.QueryTransform()->GetChildCount());
    GameObject& copyChild = copyOwner.QueryTransform()->GetChild(0)->GetGameObject();
    EXPECT_STREQ("Child", copyChild.GetName());
    EXPECT_NE(&child, &copyChild);
    // The child lies in the owner's subtree and is copied along, so the reference must lead to the
    // new child even though the call was given only the component.
    EXPECT_EQ(copyChild.GetInstanceID(), copy->m_Reference.GetInstanceID());
    // The grand parent gained nothing.
    EXPECT_EQ(1, grandParent.QueryTransform()->GetChildCount());
    ExpectConsistentStorage(*copyOwner.QueryTransform());
}

TEST_F(CloneObjectTest, ADetachedComponentClonesAloneWithItsState)
{
    GameObject& target = MakeGameObject("Target");
    core::string error;
    // ProduceComponent makes a component without adding it to a game object. This gives the case
    // in which there is no owner whose subtree could be cloned.
    TestComponent* detached = static_cast<TestComponent*>(ProduceComponent(TypeOf<TestComponent>(), &error));
    ASSERT_NE(nullptr, detached) << error.c_str();
    Track(detached);
    detached->m_Reference = &target;
    // Drops the events recorded while the source was produced, so that the comparison at the end
    // sees only what cloning caused.
    GetComponentEvents().clear();

    const size_t objectsBefore = Object::GetLoadedObjectCount();
    TestComponent* copy = DynamicObjectCast<TestComponent>(CloneObject(detached));
    ASSERT_NE(nullptr, copy);
    Track(copy);
    EXPECT_NE(detached, copy);
    // Exactly one more object: no game object or transform is created to carry the copy.
    EXPECT_EQ(objectsBefore + 1, Object::GetLoadedObjectCount());
    EXPECT_EQ(nullptr, copy->GetGameObjectPtr());
    // The target was not cloned, so the reference keeps pointing at the original.
    EXPECT_EQ(target.GetInstanceID(), copy->m_Reference.GetInstanceID());
    // A single awakening; the trailing 4 is the awake mode for objects created from code.
    EXPECT_EQ(std::vector<std::string>({"Awake::4"}), ComponentEventStrings("Awake"));
}

TEST_F(CloneObjectTest, AnObjectOutsideScenesClonesWithSelfReferencesRemappedAndOthersKept)
{
    TestObjectA* other = CreateObjectFromCode<TestObjectA>();
    TestObjectA* source = CreateObjectFromCode<TestObjectA>();
    Track(other);
    Track(source);
    source->SetName("Material");
    source->m_Value = 17;
    source->m_Weight = 2.5f;
    // References to the source itself, both in a field and in the list, have to become references
    // to the copy. Those to the other object stay, because it is not part of the clone.
    source->m_Reference = source;
    source->m_References.push_back(PPtr<TestObjectBase>(other));
    source->m_References.push_back(PPtr<TestObjectBase>(source));
    source->m_Partner = other;
    // Cleared after both sources exist, so the counters below cover only the cloning.
    TestObjectCounters::Get().Clear();

    TestObjectA* copy = DynamicObjectCast<TestObjectA>(CloneObject(source));
    ASSERT_NE(nullptr, copy);
    Track(copy);
    EXPECT_STREQ("Material(Clone)", copy->GetName());
    EXPECT_STREQ("Material", source->GetName());
    EXPECT_EQ(17, copy->m_Value);
    EXPECT_FLOAT_EQ(2.5f, copy->m_Weight);
    EXPECT_EQ(copy->GetInstanceID(), copy->m_Reference.GetInstanceID());
    ASSERT_EQ(2u, copy->m_References.size());
    EXPECT_EQ(other->GetInstanceID(), copy->m_References[0].GetInstanceID());
    EXPECT_EQ(copy->GetInstanceID(), copy->m_References[1].GetInstanceID());
    EXPECT_EQ(other, copy->m_Partner);
    // The rewriting must happen in the copy and not reach back into the source.
    EXPECT_EQ(source->GetInstanceID(), source->m_Reference.GetInstanceID());
    // Clones are not reset: they are awoken once, from code.
    EXPECT_EQ(0, TestObjectCounters::Get().resets);
    EXPECT_EQ(1, TestObjectCounters::Get().awakes);
    EXPECT_EQ(kAwakeFromLoadFromCode, TestObjectCounters::Get().lastAwakeMode);
}

TEST_F(CloneObjectTest, AGameObjectWithoutTransformClonesWithItsComponents)
{
    GameObject& bare = MakeBareGameObject("Bare");
    TestComponent& component = Add<TestComponent>(bare);
    component.m_Reference = &bare;
    ASSERT_EQ(nullptr, bare.QueryTransform());

    GameObject* clone = Clone(&bare);
    ASSERT_NE(nullptr, clone);
    EXPECT_STREQ("Bare(Clone)", clone->GetName());
    // Without a transform the TestComponent sits at index 0 and is the only component. The clone
    // must not gain a transform that its source lacks.
    ASSERT_EQ(1, clone->GetComponentCount());
    TestComponent* copy = DynamicObjectCast<TestComponent>(clone->GetComponentAtIndex(0));
    ASSERT_NE(nullptr, copy);
    // The reference to the owner is rewritten, although there is no transform hierarchy through
    // which the objects could be collected.
    EXPECT_EQ(clone->GetInstanceID(), copy->m_Reference.GetInstanceID());
}

TEST_F(CloneObjectTest, ScriptHostsGetTheirScriptInstanceReferenceFromTheSource)
{
    // Static, so that the lambda can use it without capturing anything. It also keeps its contents
    // between repeated runs within one process, which is why it is cleared right after.
    static std::vector<std::pair<int32_t, int32_t>> calls;
    calls.clear();
    SetCopyScriptInstanceReferenceForClone(
        [](Object& source, Object& clone) {
            calls.push_back({source.GetInstanceID(), clone.GetInstanceID()});
        });

    TestScriptHost* host = CreateObjectFromCode<TestScriptHost>();
    TestObjectA* plain = CreateObjectFromCode<TestObjectA>();
    Track(host);
    Track(plain);
    Object* hostCopy = CloneObject(host);
    Object* plainCopy = CloneObject(plain);
    Track(hostCopy);
    Track(plainCopy);
    ASSERT_NE(nullptr, hostCopy);
    ASSERT_NE(nullptr, plainCopy);
    // Two objects were cloned but the hook ran once: it is called for the script host and skipped
    // for the plain object. The pair also fixes the argument order, source first and then clone.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(host->GetInstanceID(), calls[0].first);
    EXPECT_EQ(hostCopy->GetInstanceID(), calls[0].second);
}

TEST_F(CloneObjectTest, CloningNullIsRefused)
{
    // Must exist before the calls, as it can hold only messages logged during its lifetime.
    LogCapture capture;
    EXPECT_EQ(nullptr, CloneObject(nullptr));
    // The placing overload has to give up as well, instead of going on to move a copy that does
    // not exist.
    EXPECT_EQ(nullptr, CloneObject(nullptr, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity()));
    EXPECT_TRUE(capture.Contains("Cannot clone a null object"));
}

// --- Awakening ---

TEST_F(CloneObjectTest, AnInactiveSourceGivesAnInactiveCloneWhoseBehavioursJoinNoManager)
{
    GameObject& source = MakeGameObject("Sleeper", false);
    TestBehaviour& behaviour = Add<TestBehaviour>(source, "b");
    GameObject& child = MakeGameObject("Child");
    // The child is parented before it gets its behaviour. It is active by itself but inactive
    // through its parent, so the behaviour starts with an add count of 0; added before the
    // parenting, it would have joined its manager already.
    Parent(child, source);
    TestBehaviour& childBehaviour = Add<TestBehaviour>(child, "c");
    ASSERT_EQ(0, behaviour.m_AddCount);
    ASSERT_EQ(0, childBehaviour.m_AddCount);

    GameObject* clone = Clone(&source);
    ASSERT_NE(nullptr, clone);
    EXPECT_FALSE(clone->IsSelfActive());
    EXPECT_FALSE(clone->IsActive());
    GameObject& cloneChild = clone->QueryTransform()->GetChild(0)->GetGameObject();
    // The two kinds of activity are copied and derived separately: the child keeps its own active
    // state, while its state in the hierarchy follows the inactive copy above it.
    EXPECT_TRUE(cloneChild.IsSelfActive());
    EXPECT_FALSE(cloneChild.IsActive());
    EXPECT_EQ(0, clone->QueryComponent<TestBehaviour>()->m_AddCount);
    EXPECT_EQ(0, cloneChild.QueryComponent<TestBehaviour>()->m_AddCount);

    // Activating the copy later brings its behaviours in.
    clone->Activate();
    // One activation of the root reaches both behaviours, and a count of 1 shows that each joined
    // exactly once.
    EXPECT_EQ(1, clone->QueryComponent<TestBehaviour>()->m_AddCount);
    EXPECT_EQ(1, cloneChild.QueryComponent<TestBehaviour>()->m_AddCount);
}

TEST_F(CloneObjectTest, AnActiveSourceGivesAnActiveCloneWhoseEnabledBehavioursJoinTheirManagers)
{
    GameObject& source = MakeGameObject("Awake");
    TestBehaviour& enabled = Add<TestBehaviour>(source, "on");
    TestBehaviour& disabled = Add<TestBehaviour>(source, "off");
    disabled.SetEnabled(false);
    ASSERT_EQ(1, enabled.m_AddCount);

    GameObject* clone = Clone(&source);
    ASSERT_NE(nullptr, clone);
    EXPECT_TRUE(clone->IsActive());
    // Both behaviours have the same type, so they are told apart by index: 0 is the transform, 1
    // the enabled one and 2 the disabled one.
    TestBehaviour* enabledCopy = static_cast<TestBehaviour*>(clone->GetComponentAtIndex(1));
    TestBehaviour* disabledCopy = static_cast<TestBehaviour*>(clone->GetComponentAtIndex(2));
    // The 1 comes from the copy's own awakening. Had the source's counter been copied along, the
    // count would be 2.
    EXPECT_EQ(1, enabledCopy->m_AddCount);
    EXPECT_TRUE(enabledCopy->GetEnabled());
    EXPECT_EQ(0, disabledCopy->m_AddCount);
    EXPECT_FALSE(disabledCopy->GetEnabled());
    // The source's behaviours are left alone.
    EXPECT_EQ(1, enabled.m_AddCount);
    EXPECT_EQ(0, enabled.m_RemoveCount);
}

TEST_F(CloneObjectTest, ClonesLoseEveryHideFlagAndAwakeOnceFromCode)
{
    GameObject& source = MakeGameObject("Hidden");
    Add<TestComponent>(source, "a");
    GameObject& child = MakeGameObject("HiddenChild");
    Add<TestComponent>(child, "b");
    Parent(child, source);
    // Setting flags on a game object also sets them on its components, as the ASSERT below
    // confirms. They are therefore set after the components have been added.
    source.SetHideFlags(0x3D);
    child.SetHideFlags(0x04);
    ASSERT_EQ(0x3Du, source.GetComponentAtIndex(1)->GetHideFlags());
    // The sources woke while the test was built. Without this their events would be counted among
    // the clones'.
    GetComponentEvents().clear();

    GameObject* clone = Clone(&source);
    ASSERT_NE(nullptr, clone);
    GameObject& cloneChild = clone->QueryTransform()->GetChild(0)->GetGameObject();
    for (GameObject* go : {clone, &cloneChild})
    {
        EXPECT_EQ(0u, go->GetHideFlags());
        for (int i = 0; i < go->GetComponentCount(); ++i)
            EXPECT_EQ(0u, go->GetComponentAtIndex(i)->GetHideFlags()) << go->GetName() << " " << i;
    }
    EXPECT_EQ(0x3Du, source.GetHideFlags());
    // Each cloned TestComponent woke exactly once, with mode 4; the sources did not wake. (Within
    // one class the order follows the sorted source IDs.)
    const std::vector<ComponentEvent>& events = GetComponentEvents();
    std::vector<int32_t> woken;
    for (const ComponentEvent& event : events)
    {
        if (event.what == "Awake")
        {
            EXPECT_EQ(kAwakeFromLoadFromCode, event.value);
            woken.push_back(event.instanceID);
        }
    }
    std::vector<int32_t> expected = {clone->GetComponentAtIndex(1)->GetInstanceID(),
                                     cloneChild.GetComponentAtIndex(1)->GetInstanceID()};
    // The order of awakening depends on IDs, so both lists are sorted before they are compared.
    // Duplicates survive the sorting: a component that woke twice would make the lists differ in
    // length.
    std::sort(expected.begin(), expected.end());
    std::sort(woken.begin(), woken.end());
    EXPECT_EQ(expected, woken);
}

TEST_F(CloneObjectTest, ACloneThatDestroysItselfWhileAwakingGivesNull)
{
    GameObject& source = MakeGameObject("Doomed");
    // Added while the flag is still false, so the source outlives its own awakening.
    Add<CloneSelfDestroyingComponent>(source);
    CloneSelfDestroyingComponent::s_DestroyOnAwake = true;
    const size_t objectsBefore = Object::GetLoadedObjectCount();
    // The copy is gone by the time awakening ends, so CloneObject has to notice this and answer
    // null instead of a pointer to a destroyed object. Nothing is left for the test to track.
    EXPECT_EQ(nullptr, CloneObject(&source));
    CloneSelfDestroyingComponent::s_DestroyOnAwake = false;
    // The game object, its transform and its component must all be gone, since any of them left
    // over would raise the count.
    EXPECT_EQ(objectsBefore, Object::GetLoadedObjectCount());
    EXPECT_TRUE(ObjectExists(source.GetInstanceID()));
}

// --- Placement and parents ---

TEST_F(CloneObjectTest, ClonePlacedAtAPositionAndRotationKeepsItsChildrensLocalValues)
{
    GameObject& source = MakeGameObject("Turret");
    GameObject& barrel = MakeGameObject("Barrel");
    Parent(barrel, source);
    source.QueryTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    source.QueryTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    barrel.QueryTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, 1.0f));

    // The given pose replaces the source's position (1, 2, 3); it is not added to it. The scale of
    // 2 is not part of the placement and stays.
    const Vector3f position(10.0f, -4.0f, 0.5f);
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f));
    GameObject* clone = DynamicObjectCast<GameObject>(CloneObject(&source, position, rotation));
    ASSERT_NE(nullptr, clone);
    Track(clone);
    EXPECT_STREQ("Turret(Clone)", clone->GetName());
    Transform* placed = clone->QueryTransform();
    EXPECT_TRUE(CompareApproximately(position, placed->GetPosition(), kEpsilon));
    EXPECT_TRUE(CompareApproximately(rotation, placed->GetRotation(), kEpsilon));
    Transform* copyBarrel = placed->GetChild(0);
    EXPECT_TRUE(CompareApproximately(Vector3f(0.0f, 0.0f, 1.0f), copyBarrel->GetLocalPosition(), kEpsilon));
    // Checks the child against the placed parent's own matrix; the next check works the position
    // out independently of it.
    EXPECT_TRUE(
        CompareApproximately(placed->TransformPoint(Vector3f(0.0f, 0.0f, 1.0f)), copyBarrel->GetPosition(), kEpsilon));
    // The parent's scale of 2 turns the child's local z of 1 into 2. The quarter turn about y
    // carries that onto the x axis, so the expected position is (12, -4, 0.5).
    EXPECT_TRUE(CompareApproximately(position + RotateVectorByQuaternion(rotation, Vector3f(0.0f, 0.0f, 2.0f)),
                                     copyBarrel->GetPosition(), kEpsilon));
    // The source did not move.
    EXPECT_TRUE(CompareApproximately(Vector3f(1.0f, 2.0f, 3.0f), source.QueryTransform()->GetPosition(), kEpsilon));
}

TEST_F(CloneObjectTest, PlacingAClonedComponentMovesItsOwnersCopy)
{
    GameObject& source = MakeGameObject("Owner");
    TestComponent& component = Add<TestComponent>(source);
    // The placement applies to the game object that owns the copied component, while the call
    // still answers the component.
    TestComponent* copy =
        DynamicObjectCast<TestComponent>(CloneObject(&component, Vector3f(5.0f, 6.0f, 7.0f), Quaternionf::identity()));
    ASSERT_NE(nullptr, copy);
    Track(copy->GetGameObjectPtr());
    EXPECT_TRUE(CompareApproximately(Vector3f(5.0f, 6.0f, 7.0f), copy->GetGameObject().QueryTransform()->GetPosition(),
                                     kEpsilon));
}

TEST_F(CloneObjectTest, APlacedRectTransformCopyKeepsItsLayoutAndFoldsTheMoveIntoItsAnchoredPosition)
{
    // Rect transforms register their message handlers with their class.
    GetMessageHandler().BuildSupportTable();
    // Created with a RectTransform in the place of the plain transform, which the fixture's
    // MakeGameObject would give.
    GameObject* source = CreateGameObjectWithHideFlags("Panel", true, 0, "RectTransform", nullptr);
    Track(source);
    RectTransform* rect = source->QueryComponent<RectTransform>();
    ASSERT_NE(nullptr, rect);
    rect->SetAnchorMin(Vector2f(0.25f, 0.25f));
    rect->SetAnchorMax(Vector2f(0.75f, 0.75f));
    rect->SetPivot(Vector2f(0.0f, 1.0f));
    rect->SetSizeDelta(Vector2f(40.0f, 20.0f));
    rect->SetAnchoredPosition(Vector2f(3.0f, 4.0f));
    GameObject* child = CreateGameObjectWithHideFlags("Label", true, 0, "RectTransform", nullptr);
    Track(child);
    ASSERT_TRUE(child->QueryTransform()->SetParent(rect, false));
    child->QueryComponent<RectTransform>()->SetSizeDelta(Vector2f(7.0f, 8.0f));

    const Vector3f position(100.0f, 50.0f, 2.0f);
    GameObject* clone = DynamicObjectCast<GameObject>(CloneObject(source, position, Quaternionf::identity()));
    ASSERT_NE(nullptr, clone);
    Track(clone);
    RectTransform* copy = clone->QueryComponent<RectTransform>();
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(rect, copy);
    // The layout values are compared exactly, because they are copied and not recomputed by the
    // move.
    EXPECT_EQ(Vector2f(0.25f, 0.25f), copy->GetAnchorMin());
    EXPECT_EQ(Vector2f(0.75f, 0.75f), copy->GetAnchorMax());
    EXPECT_EQ(Vector2f(0.0f, 1.0f), copy->GetPivot());
    EXPECT_EQ(Vector2f(40.0f, 20.0f), copy->GetSizeDelta());
    EXPECT_TRUE(CompareApproximately(position, copy->GetPosition(), kEpsilon));
    // A root's anchor corners sit at the origin: the anchored position is where it was placed.
    const Vector2f anchored = copy->GetAnchoredPosition();
    // The source's anchored position (3, 4) must not survive in the copy: the placement overrides
    // it. Position and anchored position are two views of one state, so moving the transform has
    // to update both. These are compared with a tolerance because they are derived.
    EXPECT_NEAR(100.0f, anchored.x, kEpsilon);
    EXPECT_NEAR(50.0f, anchored.y, kEpsilon);
    ASSERT_EQ(1, copy->GetChildCount());
    // The child must also come out as a RectTransform with its own size; the placement of the root
    // leaves its layout alone.
    RectTransform* childCopy = DynamicObjectCast<RectTransform>(copy->GetChild(0));
    ASSERT_NE(nullptr, childCopy);
    EXPECT_EQ(Vector2f(7.0f, 8.0f), childCopy->GetSizeDelta());
    // The source stayed where it was.
    const Vector2f sourceAnchored = rect->GetAnchoredPosition();
    EXPECT_NEAR(3.0f, sourceAnchored.x, kEpsilon);
    EXPECT_NEAR(4.0f, sourceAnchored.y, kEpsilon);
}

namespace
{
// Clones under a parent the way the script bindings would, renaming aside.
GameObject* CloneUnder(GameObject& source, Transform& parent)
{
    // One table serves both steps and must live until the second is done: CloneObjectImpl fills it
    // while copying, and AwakeClonedObjects uses it to awake what was copied. Until then the copy
    // is not ready for use, so nothing may look at it between the two calls.
    TempRemapTable remap(kMemTempAlloc);
    Object* clone = CloneObjectImpl(&source, &parent, remap);
    return DynamicObjectCast<GameObject>(AwakeClonedObjects(clone, remap));
}
} // namespace

TEST_F(CloneObjectTest, CloningUnderAParentAppendsTheCopyAsItsLastChildInItsStorage)
{
    // The parent already has a child, so that appending the copy differs from putting it first.
    GameObject& parent = MakeGameObject("Parent");
    GameObject& existing = MakeGameObject("Existing");
    Parent(existing, parent);
    parent.QueryTransform()->SetLocalPosition(Vector3f(0.0f, 10.0f, 0.0f));
    parent.QueryTransform()->SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, 1.5707964f)));
    const std::vector<GameObject*> tree = MakeTree("Branch", 7, 2);
    tree[0]->QueryTransform()->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // Two transforms, parent and existing child. Cloning the seven-node branch must bring the
    // count to 9.
    const int parentCountBefore = parent.QueryTransform()->GetHierarchyCount();

    GameObject* clone = CloneUnder(*tree[0], *parent.QueryTransform());
    ASSERT_NE(nullptr, clone);
    Track(clone);
    Transform* copy = clone->QueryTransform();
    EXPECT_EQ(parent.QueryTransform(), copy->GetParent());
    ASSERT_EQ(2, parent.QueryTransform()->GetChildCount());
    EXPECT_EQ(copy, parent.QueryTransform()->GetChild(1));
    // Unlike a clone without a parent, this one lives in the parent's storage.
    EXPECT_EQ(parent.QueryTransform()->GetTransformHierarchy(), copy->GetTransformHierarchy());
    EXPECT_EQ(parentCountBefore + 7, parent.QueryTransform()->GetHierarchyCount());
    EXPECT_EQ(7, copy->CountTransforms());
    // Climbs to the parent and so checks all nine slots, including the links between the old and
    // the new ones.
    ExpectConsistentStorage(*copy);
    // The local values came along: the copy sits at the parent's point (1, 0, 0).
    EXPECT_TRUE(CompareApproximately(parent.QueryTransform()->TransformPoint(Vector3f(1.0f, 0.0f, 0.0f)),
                                     copy->GetPosition(), kEpsilon));
    // The quarter turn about z carries the local (1, 0, 0) to (0, 1, 0), and the parent's y of 10
    // makes it (0, 11, 0).
    EXPECT_TRUE(CompareApproximately(Vector3f(0.0f, 11.0f, 0.0f), copy->GetPosition(), kEpsilon));
    // The source tree kept its own storage.
    ExpectConsistentStorage(*tree[0]->QueryTransform());
    EXPECT_EQ(7, tree[0]->QueryTransform()->GetHierarchyCount());
}

TEST_F(CloneObjectTest, CloningUnderAParentOfTheSameTreeThatMustGrowKeepsBothCopiesWhole)
{
    // Root holds B and A; A holds ten children. Cloning A under B needs more slots than the
    // shared storage has, so the storage grows while the source lives in it.
    GameObject& root = MakeGameObject("Root");
    GameObject& b = MakeGameObject("B");
    GameObject& a = MakeGameObject("A");
    Parent(b, root);
    Parent(a, root);
    for (int i = 0; i < 10; ++i)
    {
        GameObject& leaf = MakeGameObject(("Leaf" + std::to_string(i)).c_str());
        Parent(leaf, a);
        leaf.QueryTransform()->SetLocalPosition(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
    }
    b.QueryTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, 5.0f));
    const TransformHierarchy* before = root.QueryTransform()->GetTransformHierarchy();
    // Makes sure that the case really occurs: root, B, A and ten leaves make 13, and the 11 copies
    // bring it to 24. If the storage had that much room already, nothing would grow and the test
    // would prove nothing. The pointer is read only before the cloning, which may replace the
    // storage.
    ASSERT_GT(static_cast<uint32_t>(root.QueryTransform()->GetHierarchyCount() + 11), before->capacity);

    GameObject* clone = CloneUnder(a, *b.QueryTransform());
    ASSERT_NE(nullptr, clone);
    Track(clone);
    Transform* copy = clone->QueryTransform();
    EXPECT_EQ(b.QueryTransform(), copy->GetParent());
    EXPECT_EQ(24, root.QueryTransform()->GetHierarchyCount());
    // Checks all 24 slots together, the source branch as well as its copy, since both belong to
    // the same tree.
    ExpectConsistentStorage(*root.QueryTransform());
    ASSERT_EQ(10, copy->GetChildCount());
    for (int i = 0; i < 10; ++i)
    {
        Transform* leafCopy = copy->GetChild(i);
        EXPECT_STREQ(("Leaf" + std::to_string(i)).c_str(), leafCopy->GetGameObject().GetName());
        EXPECT_NE(a.QueryTransform()->GetChild(i), leafCopy);
        // A has no offset of its own, so leaf i keeps its x and takes the z of 5 from B. Leaf 3
        // must be at (3, 0, 5), while its source stays at z 0.
        EXPECT_TRUE(
            CompareApproximately(Vector3f(static_cast<float>(i), 0.0f, 5.0f), leafCopy->GetPosition(), kEpsilon))
            << i;
    }
}

TEST_F(CloneObjectTest, AClonedRootJoinsItsSourcesScene)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* first = manager.CreateEmptyScene(0);
    TevraScene* second = manager.CreateEmptyScene(0);
    ASSERT_TRUE(manager.SetActiveScene(first));
    // Created while the first scene is active, and therefore a root of that scene.
    GameObject& source = MakeGameObject("InFirst");
    ASSERT_EQ(first, FindSceneOfRoot(*source.QueryTransform()));
    // The active scene is changed on purpose before cloning. Only if the clone follows its source,
    // and not the active scene, does it end up in the first one.
    ASSERT_TRUE(manager.SetActiveScene(second));

    static std::vector<std::pair<int32_t, TevraScene*>> moves;
    moves.clear();
    auto record = [](void*, GameObject* go, TevraScene* newScene, TevraScene*) {
        moves.push_back({go->GetInstanceID(), newScene});
    };
    // Registered after the source has been created, so that only the clone's move is recorded.
    manager.RegisterSceneChangedCallback(record, nullptr);
    GameObject* clone = Clone(&source);
    // Unregistered before the first ASSERT, which could leave the test and keep the callback
    // registered for those that follow.
    manager.UnregisterSceneChangedCallback(record, nullptr);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(first, FindSceneOfRoot(*clone->QueryTransform()));
    EXPECT_TRUE(clone->QueryTransform()->IsInSceneRootList());
    // A single move means that the clone went straight to its scene; passing through the active
    // scene first would record two.
    ASSERT_EQ(1u, moves.size());
    EXPECT_EQ(clone->GetInstanceID(), moves[0].first);
    EXPECT_EQ(first, moves[0].second);

    // Clone and source are destroyed before the scenes that hold them are removed.
    DestroyObjectHighLevel(clone);
    DestroyObjectHighLevel(&source);
    RemoveSceneForTest(second);
    RemoveSceneForTest(first);
}

// --- Change interests of the copy's storage ---

namespace
{
// The hierarchy systems need a callback to register. The test looks at interest bits alone, so it
// has nothing to do.
void NoHierarchyCallback(const TransformAccess*, uint32_t) {}

// Systems registered for the test, released at its end.
struct CloneTestSystems
{
    // Stays -1 until registration gives an index; the test checks for indices of at least 0 before
    // shifting by them.
    int32_t plain = -1;
    int32_t byType = -1;
    int32_t hierarchyPlain = -1;
    int32_t hierarchyByType = -1;

    CloneTestSystems()
    {
        // Each dispatch gets a pair. A plain system has to be switched on slot by slot, while a
        // type system takes an interest in transforms whose game object has a TestComponent. The
        // difference between the two decides what a clone keeps.
        plain = GetTransformChangeDispatch().RegisterSystem("CloneTestPlain", kTransformChangePosition);
        byType = GetTransformChangeDispatch().RegisterSystemForType("CloneTestByType", TypeOf<TestComponent>(),
                                                                    kTransformChangePosition);
        hierarchyPlain = GetTransformHierarchyChangeDispatch().RegisterSystem(
            "CloneTestHierarchyPlain", kHierarchyChangeParent, &NoHierarchyCallback);
        hierarchyByType = GetTransformHierarchyChangeDispatch().RegisterSystemForType(
            "CloneTestHierarchyByType", TypeOf<TestComponent>(), kHierarchyChangeParent, &NoHierarchyCallback);
    }
    ~CloneTestSystems()
    {
        // Runs when the test body ends, even through a failed ASSERT, so that the systems do not
        // stay registered for later tests. They are released in the reverse order of registration.
        GetTransformHierarchyChangeDispatch().UnregisterSystem(hierarchyByType);
        GetTransformHierarchyChangeDispatch().UnregisterSystem(hierarchyPlain);
        GetTransformChangeDispatch().UnregisterSystem(byType);
        GetTransformChangeDispatch().UnregisterSystem(plain);
    }
};
} // namespace

TEST_F(CloneObjectTest, TheCopysStorageKeepsOnlyTypeInterestsAndTheChangedFlag)
{
    // Declared before the source is created, so the type systems already exist when its
    // TestComponent is added. Their bits are expected in the slot below without any explicit call.
    CloneTestSystems systems;
    ASSERT_GE(systems.plain, 0);
    ASSERT_GE(systems.byType, 0);
    ASSERT_GE(systems.hierarchyPlain, 0);
    ASSERT_GE(systems.hierarchyByType, 0);
    const int32_t hasChanged = GetHasChangedDeprecatedSystem();
    ASSERT_GE(hasChanged, 0);
    // A system's index is its bit position: index 3 gives the mask 8. The one is widened first,
    // because transform change masks have 64 bits and shifting an int could run past its width.
    // Hierarchy change masks have 32.
    const uint64_t plainBit = uint64_t(1) << systems.plain;
    const uint64_t typeBit = uint64_t(1) << systems.byType;
    const uint64_t hasChangedBit = uint64_t(1) << hasChanged;
    const uint32_t hierarchyPlainBit = 1u << systems.hierarchyPlain;
    const uint32_t hierarchyTypeBit = 1u << systems.hierarchyByType;

    GameObject& source = MakeGameObject("Watched");
    Add<TestComponent>(source);
    GameObject& child = MakeGameObject("Plain");
    Parent(child, source);
    Transform* sourceTransform = source.QueryTransform();
    TransformAccess access = sourceTransform->GetTransformAccess();
    // Interest set by hand on this one slot, in both dispatches. It belongs to the source
    // transform itself, so the copy must not inherit it.
    GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, systems.plain, true);
    GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, systems.hierarchyPlain,
                                                              true);
    // Deliver what is pending, then move the source: the type system has a change waiting.
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // Fetching the changes also takes them off the pending list, so what is pending afterwards
    // comes from the move below.
    GetTransformChangeDispatch().GetChangedTransforms(systems.byType, changed);
    GetTransformChangeDispatch().GetChangedTransforms(systems.plain, changed);
    sourceTransform->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    access = sourceTransform->GetTransformAccess();
    // Confirms that the source really has all three bits. Otherwise their absence in the copy
    // would prove nothing.
    ASSERT_EQ(plainBit | typeBit | hasChangedBit,
              access.hierarchy->interest[access.index] & (plainBit | typeBit | hasChangedBit));
    ASSERT_EQ(hierarchyPlainBit | hierarchyTypeBit,
              access.hierarchy->hierarchyInterest[access.index] & (hierarchyPlainBit | hierarchyTypeBit));
    ASSERT_NE(0u, access.hierarchy->changed[access.index] & typeBit);

    GameObject* clone = Clone(&source);
    ASSERT_NE(nullptr, clone);
    const TransformAccess copy = clone->QueryTransform()->GetTransformAccess();
    const TransformAccess copyChild = clone->QueryTransform()->GetChild(0)->GetTransformAccess();
    const TransformHierarchy& h = *copy.hierarchy;
    // The mask limits the comparison to this test's systems and the changed flag, because others
    // may have bits in the same slot.
    EXPECT_EQ(typeBit | hasChangedBit, h.interest[copy.index] & (plainBit | typeBit | hasChangedBit));
    // The changed bits match the interest that was kept: a new transform counts as changed for
    // each of these systems, and no change is left pending for the plain one.
    EXPECT_EQ(typeBit | hasChangedBit, h.changed[copy.index] & (plainBit | typeBit | hasChangedBit));
    EXPECT_EQ(hierarchyTypeBit, h.hierarchyInterest[copy.index] & (hierarchyPlainBit | hierarchyTypeBit));
    // The child has no TestComponent: only the changed flag.
    EXPECT_EQ(hasChangedBit, h.interest[copyChild.index] & (plainBit | typeBit | hasChangedBit));
    EXPECT_EQ(hasChangedBit, h.changed[copyChild.index] & (plainBit | typeBit | hasChangedBit));
    EXPECT_EQ(0u, h.hierarchyInterest[copyChild.index] & (hierarchyPlainBit | hierarchyTypeBit));
    // The storage also keeps a summary of the systems interested in any of its slots. It has to
    // agree with the slots: the type bit is there because of the root, and the plain bit is gone.
    EXPECT_NE(0u, h.interestedSystems & typeBit);
    EXPECT_EQ(0u, h.interestedSystems & plainBit);

    // The copy's pending change is queued for the type system and delivered.
    EXPECT_NE(-1, h.queueIndex);
    GetTransformChangeDispatch().GetChangedTransforms(systems.byType, changed);
    // The result may also list the source, whose move is still waiting, so the copy is searched
    // for instead of being expected at a fixed position.
    bool copyDelivered = false;
    for (const TransformAccess& entry : changed)
        copyDelivered |= entry == copy;
    EXPECT_TRUE(copyDelivered);
    // The plain system may still receive the source's move, but nothing from the copy. The loop
    // compares storages, not slots, so it covers the copied child too. The array is reused and has
    // to be refilled by the call: the copy's entry from the previous fetch would fail the loop.
    GetTransformChangeDispatch().GetChangedTransforms(systems.plain, changed);
    for (const TransformAccess& entry : changed)
        EXPECT_NE(copy.hierarchy, entry.hierarchy);
}
