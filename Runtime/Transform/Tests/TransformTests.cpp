// The transform tree: parenting with its refusals and messages, tree queries, unlinking on
// destruction and the stored form.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    class TransformTest : public GameObjectTestBase
    {
    protected:
        typedef std::vector<std::string> Names;
    };
}

TEST_F(TransformTest, NewTransformIsAResetRoot)
{
    GameObject& go = MakeGameObject("Root");
    Transform& transform = *go.QueryTransform();
    EXPECT_EQ(transform.GetParent(), nullptr);
    EXPECT_EQ(transform.GetRoot(), &transform);
    EXPECT_TRUE(transform.IsSceneRoot());
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf::identity());
    EXPECT_EQ(transform.GetLocalScale(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(transform.GetChildCount(), 0);
    EXPECT_EQ(transform.GetChild(0), nullptr);
    EXPECT_EQ(transform.GetChild(-1), nullptr);
}

TEST_F(TransformTest, ParentingAppendsTheChildAndSendsTheMessages)
{
    GameObject& oldParent = MakeGameObject("Old");
    GameObject& newParent = MakeGameObject("New");
    GameObject& sibling = MakeGameObject("Sibling");
    GameObject& child = MakeGameObject("Child");
    GameObject& grandChild = MakeGameObject("Grand");
    Parent(sibling, newParent);
    Parent(child, oldParent);
    Parent(grandChild, child);
    Add<TestComponent>(oldParent, "old");
    Add<TestComponent>(newParent, "new");
    Add<TestComponent>(child, "child");
    Add<TestComponent>(grandChild, "grand");
    GetComponentEvents().clear();

    Transform& transform = *child.QueryTransform();
    ASSERT_TRUE(transform.SetParent(newParent.QueryTransform()));
    EXPECT_EQ(transform.GetParent(), newParent.QueryTransform());
    EXPECT_EQ(newParent.QueryTransform()->GetChild(1), &transform);
    EXPECT_EQ(oldParent.QueryTransform()->GetChildCount(), 0);
    EXPECT_EQ(grandChild.QueryTransform()->GetRoot(), newParent.QueryTransform());
    EXPECT_EQ(ComponentEventStrings(), Names({"OnBeforeTransformParentChanged:child:0", "OnBeforeTransformParentChanged:grand:0",
                                              "OnTransformParentChanged:child:0", "OnTransformParentChanged:grand:0",
                                              "OnTransformChildrenChanged:old:0", "OnTransformChildrenChanged:new:0"}));

    // Setting the same parent again changes nothing and says nothing.
    GetComponentEvents().clear();
    EXPECT_TRUE(transform.SetParent(newParent.QueryTransform()));
    EXPECT_TRUE(GetComponentEvents().empty());
}

TEST_F(TransformTest, ParentingIntoOwnSubtreeIsRefusedSilently)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Parent(child, root);
    LogCapture capture;
    EXPECT_FALSE(root.QueryTransform()->SetParent(child.QueryTransform()));
    EXPECT_FALSE(root.QueryTransform()->SetParent(root.QueryTransform()));
    EXPECT_TRUE(capture.Text().empty());
    EXPECT_EQ(root.QueryTransform()->GetParent(), nullptr);
}

TEST_F(TransformTest, ParentingRefusals)
{
    GameObject& child = MakeGameObject("Child");
    GameObject& parent = MakeGameObject("Parent");
    {
        parent.WillDestroyGameObject();
        LogCapture capture;
        EXPECT_FALSE(child.QueryTransform()->SetParent(parent.QueryTransform()));
        EXPECT_TRUE(capture.Contains("Cannot set the parent of the GameObject 'Child' while its new parent 'Parent' is being destroyed"));
    }
    {
        GameObject& other = MakeGameObject("Other");
        child.WillDestroyGameObject();
        LogCapture capture;
        EXPECT_FALSE(child.QueryTransform()->SetParent(other.QueryTransform()));
        EXPECT_TRUE(capture.Contains("Cannot set the parent of the GameObject 'Child' while it is being destroyed."));
    }
}

TEST_F(TransformTest, ParentingWhileAParentIsBeingDeactivatedIsRefused)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& child = MakeGameObject("Child");
    GameObject& elsewhere = MakeGameObject("Elsewhere");
    Parent(child, parent);
    TestComponent& component = Add<TestComponent>(parent);
    LogCapture capture;
    bool result = true;
    component.onDeactivate = [&](TestComponent& self) {
        self.onDeactivate = nullptr;
        result = child.QueryTransform()->SetParent(elsewhere.QueryTransform());
    };
    parent.SetActive(false);
    EXPECT_FALSE(result);
    EXPECT_TRUE(capture.Contains("Cannot set the parent of the GameObject 'Child' while activating or deactivating the parent GameObject 'Parent'."));
    EXPECT_EQ(child.QueryTransform()->GetParent(), parent.QueryTransform());
}

TEST_F(TransformTest, TreeQueries)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    GameObject& c = MakeGameObject("C");
    Parent(a, root);
    Parent(b, root);
    Parent(c, a);
    Transform& rootTransform = *root.QueryTransform();
    EXPECT_EQ(rootTransform.CountTransforms(), 4);
    EXPECT_EQ(rootTransform.FindChildIndex(b.QueryTransform()), 1);
    EXPECT_EQ(rootTransform.FindChildIndex(c.QueryTransform()), -1);
    EXPECT_TRUE(c.QueryTransform()->IsChildOf(&rootTransform));
    EXPECT_TRUE(c.QueryTransform()->IsChildOf(c.QueryTransform()));
    EXPECT_FALSE(c.QueryTransform()->IsChildOf(b.QueryTransform()));
    EXPECT_FALSE(c.QueryTransform()->IsSceneRoot());
}

TEST_F(TransformTest, DestroyedTransformLeavesNoLinksBehind)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& middle = MakeGameObject("Middle");
    GameObject& child = MakeGameObject("Child");
    Parent(middle, parent);
    Parent(child, middle);
    // Destroying the transform object alone (not through the game object rules).
    Transform* transform = middle.QueryTransform();
    DestroySingleObject(transform);
    EXPECT_EQ(parent.QueryTransform()->GetChildCount(), 0);
    EXPECT_EQ(child.QueryTransform()->GetParent(), nullptr);
    EXPECT_EQ(middle.QueryTransform(), nullptr);
}

TEST_F(TransformTest, StoredFormRoundTrips)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& go = MakeGameObject("Go");
    GameObject& child = MakeGameObject("Child");
    Parent(go, parent);
    Parent(child, go);
    Transform& transform = *go.QueryTransform();
    transform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    transform.SetLocalRotation(Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    transform.SetLocalScale(Vector3f(4.0f, 5.0f, 6.0f));

    BinaryWrite writer;
    transform.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());
    // owner 12, rotation 16, position 12, scale 12, children 4 + 12, father 12.
    EXPECT_EQ(writer.GetSize(), 12u + 16u + 12u + 12u + 16u + 12u);

    Transform* copy = CreateObjectFromCode<Transform>();
    Track(copy);
    BinaryRead reader(writer.GetData(), writer.GetSize());
    copy->VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(copy->GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy->GetLocalRotation(), Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(copy->GetLocalScale(), Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(copy->GetParent(), parent.QueryTransform());
    ASSERT_EQ(copy->GetChildCount(), 1);
    EXPECT_EQ(copy->GetChild(0), child.QueryTransform());
    // The copy claims links that the tree does not know; let go of them before it is destroyed.
    copy->GetChildrenInternal().clear();
    copy->SetParentInternal(nullptr);
    copy->SetGameObjectInternal(nullptr);

    BinaryWrite withoutLinks(kTransferNoHierarchyLinks);
    transform.VirtualTransfer(withoutLinks);
    EXPECT_EQ(withoutLinks.GetSize(), 16u + 12u + 12u);

    TypeTree tree;
    TypeTreeGenerate generate(tree);
    transform.VirtualTransfer(generate);
    const struct
    {
        const char* name;
        const char* type;
    } fields[] = {{"m_LocalRotation", "Quaternionf"}, {"m_LocalPosition", "Vector3f"}, {"m_LocalScale", "Vector3f"},
                  {"m_Children", "vector"},          {"m_Father", "PPtr<Transform>"},  {"m_GameObject", "PPtr<GameObject>"}};
    for (const auto& field : fields)
    {
        const int node = tree.FindChild(0, field.name);
        ASSERT_NE(node, TypeTree::kNone) << field.name;
        EXPECT_EQ(std::string(tree.GetNode(node).type.c_str()), field.type) << field.name;
    }
}
