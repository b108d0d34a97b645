// Queries over the tree of links: children, ancestry, depth, counting, search by path and by
// name, and path names.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Root
// +-A
// | +-X
// | +-Y
// +-B
// | +-X
// +-A
//   +-Z
class TransformTreeQueryTest : public GameObjectTestBase
{
protected:
    void SetUp() override
    {
        // The base fixture must be ready before the first game object is made. Children are
        // appended in the order of the calls, which the tests rely on: under Root the first A has
        // index 0, B has 1 and the second A has 2.
        GameObjectTestBase::SetUp();
        root = &Make("Root", nullptr);
        a = &Make("A", root);
        ax = &Make("X", a);
        ay = &Make("Y", a);
        b = &Make("B", root);
        bx = &Make("X", b);
        a2 = &Make("A", root);
        a2z = &Make("Z", a2);
    }

    Transform& Make(const char* name, Transform* parent)
    {
        // A name no other test's objects have, so that searches from the roots find these.
        GameObject& go = MakeGameObject(name);
        Transform& transform = *go.QueryTransform();
        if (parent != nullptr)
        {
            // EXPECT instead of ASSERT, because gtest's fatal checks return without a value and so
            // cannot be used in a function that returns a reference.
            EXPECT_TRUE(transform.SetParent(parent));
        }
        return transform;
    }

    // The names follow the path: ax is the X under the first A, a2 the second child named A and
    // a2z its child.
    Transform* root = nullptr;
    Transform* a = nullptr;
    Transform* ax = nullptr;
    Transform* ay = nullptr;
    Transform* b = nullptr;
    Transform* bx = nullptr;
    Transform* a2 = nullptr;
    Transform* a2z = nullptr;
};
} // namespace

TEST_F(TransformTreeQueryTest, ChildrenAndAncestry)
{
    EXPECT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetChild(1), b);
    EXPECT_EQ(root->FindChildIndex(a2), 2);
    // Only direct children count. A grandchild gives -1 here and the end iterator from
    // FindChildEntry.
    EXPECT_EQ(root->FindChildIndex(ax), -1);
    EXPECT_EQ(root->FindChildEntry(b), root->GetChildrenInternal().begin() + 1);
    EXPECT_EQ(root->FindChildEntry(bx), root->GetChildrenInternal().end());
    EXPECT_TRUE(ax->IsChildOf(root));
    // A transform counts as a child of itself, so callers that need a strict descendant must test
    // for equality as well.
    EXPECT_TRUE(ax->IsChildOf(ax));
    EXPECT_FALSE(ax->IsChildOf(b));
    EXPECT_FALSE(root->IsChildOf(ax));
    EXPECT_EQ(root->GetDepth(), 0);
    EXPECT_EQ(a2z->GetDepth(), 2);
    // The count includes the transform it starts from: A with X and Y makes 3. GetHierarchyCount
    // gives the size of the whole tree from any member, so the leaf bx also reports 8.
    EXPECT_EQ(root->CountTransforms(), 8);
    EXPECT_EQ(a->CountTransforms(), 3);
    EXPECT_EQ(bx->GetHierarchyCount(), 8);
    EXPECT_EQ(a2z->GetRoot(), root);
    EXPECT_EQ(root->GetRoot(), root);
    EXPECT_TRUE(root->IsSceneRoot());
    EXPECT_FALSE(a->IsSceneRoot());
    // In pre-order the last descendant is found by following the last child down: Root leads to
    // the second A and on to Z. A leaf is its own last descendant.
    EXPECT_EQ(root->GetLastDescendantIndex(), static_cast<int32_t>(a2z->GetTransformIndex()));
    EXPECT_EQ(a->GetLastDescendantIndex(), static_cast<int32_t>(ay->GetTransformIndex()));
    EXPECT_EQ(ay->GetLastDescendantIndex(), static_cast<int32_t>(ay->GetTransformIndex()));
}

TEST_F(TransformTreeQueryTest, ChildOutOfBoundsRaisesTheScriptException)
{
    // One below the range, the first index past three children, and one far outside.
    for (int index : {-1, 3, 100})
    {
        // A new object for each index, so an exception left by the previous round cannot satisfy
        // the checks.
        ScriptingExceptionInfo exception;
        {
            // With an exception object to fill, the error goes there and the log must stay empty.
            // The call without one, further down, logs the same text instead.
            LogCapture capture;
            EXPECT_EQ(root->GetChild(index, &exception), nullptr);
            EXPECT_TRUE(capture.Text().empty());
        }
        EXPECT_STREQ(exception.classNamespace, "TevraEngine");
        EXPECT_STREQ(exception.className, "TevraException");
        EXPECT_STREQ(exception.message.c_str(), "Transform child out of bounds");
    }
    LogCapture capture;
    EXPECT_EQ(ax->GetChild(0), nullptr);
    EXPECT_TRUE(capture.Contains("Transform child out of bounds"));
    ScriptingExceptionInfo none;
    EXPECT_EQ(root->GetChild(0, &none), a);
    // A successful call leaves the exception object as it was, so a null namespace can be read as
    // no error.
    EXPECT_EQ(none.classNamespace, nullptr);
}

TEST_F(TransformTreeQueryTest, FindByRelativePath)
{
    // Each step of a path is matched against whole names with exact case, and ".." goes to the
    // parent. From the first A, "X/../../A/Z" goes to X, back to A, up to Root, then tries the
    // first A, which has no Z, and succeeds under the second. Going above the root gives null, a
    // trailing slash is ignored, and "." and "..." are ordinary names that nothing here has.
    const struct
    {
        const char* path;
        Transform* from;
        Transform* expected;
    } cases[] = {
        {"", root, root},
        {"A", root, a},
        {"A/X", root, ax},
        {"A/Y", root, ay},
        // Two children named A: the search goes under both, in order.
        {"A/Z", root, a2z},
        {"B/X", root, bx},
        {"A/../B", root, b},
        {"X/../../A/Z", a, a2z},
        {"A/X/..", root, a},
        {"..", ax, a},
        {"..", root, nullptr},
        {"../..", a, nullptr},
        {"A/", root, a},
        {"Q", root, nullptr},
        {"A/Q", root, nullptr},
        {"a", root, nullptr},
        {"AA", root, nullptr},
        {".", root, nullptr},
        {"...", root, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from->Find(c.path), c.expected) << "\"" << c.path << "\" from " << c.from->GetName();
}

TEST_F(TransformTreeQueryTest, FindActiveOnlyAppliesToTheFirstLevel)
{
    b->GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(root->Find("B", true), nullptr);
    EXPECT_EQ(root->Find("B", false), b);
    EXPECT_EQ(root->Find("B/X", true), nullptr);
    EXPECT_EQ(root->Find("B/X", false), bx);
    // The states are now swapped: B is active and its X is not. Only the step from the starting
    // transform to its children checks the flag, so the inactive X is found.
    bx->GetGameObjectPtr()->SetActive(false);
    b->GetGameObjectPtr()->SetActive(true);
    EXPECT_EQ(root->Find("B/X", true), bx) << "deeper levels are searched with the flag off";
}

TEST_F(TransformTreeQueryTest, FindGameObjectByPathStartsAtTheRoots)
{
    EXPECT_EQ(Transform::FindGameObjectByPath("Root"), root);
    EXPECT_EQ(Transform::FindGameObjectByPath("/Root"), root);
    EXPECT_EQ(Transform::FindGameObjectByPath("Root/A/X"), ax);
    EXPECT_EQ(Transform::FindGameObjectByPath("/Root/A/Z"), a2z);
    EXPECT_EQ(Transform::FindGameObjectByPath("B"), b) << "a relative path may start below a root";
    EXPECT_EQ(Transform::FindGameObjectByPath("/B"), nullptr) << "an absolute path starts at a root";
    EXPECT_EQ(Transform::FindGameObjectByPath(""), nullptr);
    EXPECT_EQ(Transform::FindGameObjectByPath("/"), nullptr);
    EXPECT_EQ(Transform::FindGameObjectByPath("Nowhere"), nullptr);
    // A leading slash makes Find start from the roots, whatever transform it is called on. Root
    // has no child named Root, so a search among its children would fail.
    EXPECT_EQ(root->Find("/Root/B"), b);
    // Inactive game objects are not found from the roots.
    b->GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(Transform::FindGameObjectByPath("Root/B"), nullptr);
    EXPECT_EQ(Transform::FindGameObjectByPath("B"), nullptr);
}

TEST_F(TransformTreeQueryTest, DeeplyNestedPathWalksGiveUp)
{
    // Each round goes down into B and back up to Root, so a path of any length would end at B if
    // depth were no concern. 900 rounds must still resolve, while 1100 must give null rather than
    // run on down the stack; the limit lies somewhere between.
    std::string nearLimit;
    for (int i = 0; i < 900; ++i)
        nearLimit += "B/../";
    EXPECT_EQ(root->Find((nearLimit + "B").c_str()), b);
    std::string tooDeep;
    for (int i = 0; i < 1100; ++i)
        tooDeep += "B/../";
    EXPECT_EQ(root->Find((tooDeep + "B").c_str()), nullptr);
    // The nesting count is back to zero afterwards.
    EXPECT_EQ(root->Find("B"), b);
}

TEST_F(TransformTreeQueryTest, FindByName)
{
    // The search covers the starting transform itself, then its subtree. It compares case and does
    // not leave the subtree, so the first A does not find the Z of the second.
    EXPECT_EQ(root->FindByName("Root"), root);
    EXPECT_EQ(root->FindByName("X"), ax) << "pre-order: the first X";
    EXPECT_EQ(b->FindByName("X"), bx);
    EXPECT_EQ(root->FindByName("Z"), a2z);
    EXPECT_EQ(root->FindByName("x"), nullptr);
    EXPECT_EQ(a->FindByName("Z"), nullptr);
}

TEST_F(TransformTreeQueryTest, Paths)
{
    EXPECT_STREQ(root->CalculatePath().c_str(), "Root");
    EXPECT_STREQ(ax->CalculatePath().c_str(), "Root/A/X");
    EXPECT_STREQ(ax->CalculatePath(a).c_str(), "X");
    EXPECT_STREQ(ax->CalculatePath(root).c_str(), "A/X");
    // The walk stops just below the given ancestor, whose name is left out. If it does not meet
    // that transform on the way up, it runs to the root and gives the full path. Stopping at the
    // transform itself leaves nothing to write.
    EXPECT_STREQ(ax->CalculatePath(b).c_str(), "Root/A/X") << "a stop that is no ancestor";
    EXPECT_STREQ(ax->CalculatePath(ax).c_str(), "");

    core::string path;
    // The separator is put in only when the path already has text, so a path built from empty does
    // not start with a slash.
    Transform::AppendPathComponent(path, "first");
    EXPECT_STREQ(path.c_str(), "first");
    Transform::AppendPathComponent(path, "second");
    EXPECT_STREQ(path.c_str(), "first/second");
}
