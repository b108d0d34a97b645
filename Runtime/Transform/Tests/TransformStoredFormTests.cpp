// The stored form of Transform (all transfer entries) and the load-time repairs of
// CheckConsistency.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Tests/TransformTestHelpers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

using namespace TransformTestHelpers;

namespace
{
// Transforms that belong to game objects act as the source of a stream and loose ones as its
// target, so values and links in the target can only have come from the read.
class TransformStoredFormTest : public GameObjectTestBase
{
protected:
    Transform& T(GameObject& go) { return *go.QueryTransform(); }

    // A registered transform outside any game object, awoken (it has a block of its own).
    Transform& MakeLooseTransform()
    {
        Transform* transform = CreateObjectFromCode<Transform>();
        Track(transform);
        return *transform;
    }

    // Lets a transform that read links the tree does not know forget them before it dies.
    static void ForgetLinks(Transform& transform)
    {
        // The links are wiped on this side only. A transform that got them from a stream or an
        // internal setter is not listed by the father it names, so there is no entry on the other
        // side to take out.
        transform.ClearHierarchy();
        transform.GetChildrenInternal().clear();
        transform.SetParentInternal(nullptr);
        transform.SetGameObjectInternal(nullptr);
    }
};

// Stream offsets of the in-memory form with links: owner 12, rotation 16, position 12,
// scale 12, children count 4 + 12 per child, father 12.
constexpr size_t kFirstChildOffset = 12 + 16 + 12 + 12 + 4;

// Stands in for the id lookup of a remapping pass. It notes the ids and flags in the order they
// arrive, which is what lets a test check the visiting order as well as the set of references.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    struct Visit
    {
        int32_t id;
        uint32_t metaFlags;
    };
    std::vector<Visit> visits;
    // 0 means that the incoming id is handed back unchanged, so a test can't use this functor to
    // map a reference to id 0. Any other value is the answer for every reference alike.
    int32_t replacement = 0;

    int32_t RemapID(int32_t oldInstanceID, uint32_t metaFlags) override
    {
        visits.push_back({oldInstanceID, metaFlags});
        return replacement != 0 ? replacement : oldInstanceID;
    }
};
} // namespace

// Uses a middle transform, with both a father and a child, so that owner, values, children and
// father are all filled in the stream.
TEST_F(TransformStoredFormTest, BinaryRoundTripMovesLiveValuesThroughStaging)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& go = MakeGameObject("Go");
    GameObject& child = MakeGameObject("Child");
    Parent(go, parent);
    Parent(child, go);
    Transform& transform = T(go);
    transform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    transform.SetLocalRotation(Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    transform.SetLocalScale(Vector3f(-4.0f, 5.0f, 6.0f));

    BinaryWrite writer;
    transform.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());
    // The second 16 is the children list: a 4 byte count plus one 12 byte reference. The whole
    // comes to 80 bytes, and a second child would add 12 more.
    EXPECT_EQ(writer.GetSize(), 12u + 16u + 12u + 12u + 16u + 12u);
    // Writing refreshed the staging copy from the slot.
    EXPECT_EQ(transform.GetStagingLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(transform.GetStagingLocalScale(), Vector3f(-4.0f, 5.0f, 6.0f));

    // The target already has a block, so the read has two places to fill: the staging copy that
    // the stream is read into and the slot that the live getters use.
    Transform& copy = MakeLooseTransform();
    ASSERT_NE(copy.GetTransformHierarchy(), nullptr);
    BinaryRead reader(writer.GetData(), writer.GetSize());
    copy.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(copy.GetStagingLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    // The block took the values too, with the scale kind recomputed.
    EXPECT_EQ(copy.GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy.GetLocalRotation(), Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(copy.GetLocalScale(), Vector3f(-4.0f, 5.0f, 6.0f));
    const TransformAccess access = copy.GetTransformAccess();
    // A scale of (-4, 5, 6) has three different lengths and one negative axis, an odd number, so
    // both parts of the kind must be worked out from the values that were read.
    EXPECT_EQ(access.hierarchy->scaleKinds[access.index], 6) << "non-uniform and odd-negative";
    // The stream holds instance ids, so the copy ends up naming the same live transforms as the
    // source. The link is one-sided: the father's list still holds only the source.
    EXPECT_EQ(copy.GetParent(), &T(parent));
    ASSERT_EQ(copy.GetChildCount(), 1);
    EXPECT_EQ(copy.GetChild(0), &T(child));
    ForgetLinks(copy);
}

// The reader takes its layout from the tree instead of from the order of the transfer code. Two
// children are used because the tree describes a list element once, while the number of elements
// comes from the data.
TEST_F(TransformStoredFormTest, CheckedReadThroughTheGeneratedTree)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& go = MakeGameObject("Go");
    GameObject& c1 = MakeGameObject("C1");
    GameObject& c2 = MakeGameObject("C2");
    Parent(go, parent);
    Parent(c1, go);
    Parent(c2, go);
    T(go).SetLocalPosition(Vector3f(-1.0f, 0.5f, 8.0f));
    T(go).SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));

    // Tree and data are made from the same transform with the same options. If the options
    // differed, the tree would describe fields that the data does not hold.
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    T(go).VirtualTransfer(generate);
    BinaryWrite writer;
    T(go).VirtualTransfer(writer);

    Transform& copy = MakeLooseTransform();
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    copy.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(copy.GetLocalPosition(), Vector3f(-1.0f, 0.5f, 8.0f));
    EXPECT_EQ(copy.GetLocalScale(), Vector3f(3.0f, 3.0f, 3.0f));
    const TransformAccess access = copy.GetTransformAccess();
    // Three equal positive factors give the uniform kind, which shows that this reader also
    // refreshes the kind and not just the scale.
    EXPECT_EQ(access.hierarchy->scaleKinds[access.index], kUniformScaleTransform);
    ASSERT_EQ(copy.GetChildCount(), 2);
    EXPECT_EQ(copy.GetChild(0), &T(c1));
    EXPECT_EQ(copy.GetChild(1), &T(c2));
    EXPECT_EQ(copy.GetParent(), &T(parent));
    ForgetLinks(copy);
}

TEST_F(TransformStoredFormTest, TypeTreeFieldsInOrder)
{
    GameObject& go = MakeGameObject("Go");
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    T(go).VirtualTransfer(generate);
    EXPECT_STREQ(tree.GetTypeName(0), "Transform");
    EXPECT_STREQ(tree.GetFieldName(0), "Base");

    const struct
    {
        const char* name;
        const char* type;
    } expected[] = {
        {"m_GameObject", "PPtr<GameObject>"}, {"m_LocalRotation", "Quaternionf"}, {"m_LocalPosition", "Vector3f"},
        {"m_LocalScale", "Vector3f"},         {"m_Children", "vector"},           {"m_Father", "PPtr<Transform>"}};
    // The count is checked before the walk, so an extra field at the end can't slip through a loop
    // that stops after the six expected ones.
    ASSERT_EQ(tree.GetChildCount(0), 6);
    // Walking from sibling to sibling checks the order. Looking each field up by name would still
    // pass if two of them changed places, although the bytes of a stream would then be read
    // differently.
    int node = tree.GetFirstChild(0);
    for (const auto& field : expected)
    {
        ASSERT_NE(node, TypeTree::kNone);
        EXPECT_STREQ(tree.GetFieldName(node), field.name);
        EXPECT_STREQ(tree.GetTypeName(node), field.type) << field.name;
        node = tree.GetNextSibling(node);
    }

    // Here too the order matters: x, y, z, w is how the 16 rotation bytes are laid out, with w
    // last.
    const int rotation = tree.FindChild(0, "m_LocalRotation");
    const char* components[] = {"x", "y", "z", "w"};
    int component = tree.GetFirstChild(rotation);
    for (const char* name : components)
    {
        ASSERT_NE(component, TypeTree::kNone);
        EXPECT_STREQ(tree.GetFieldName(component), name);
        EXPECT_STREQ(tree.GetTypeName(component), "float");
        component = tree.GetNextSibling(component);
    }

    const int children = tree.FindChild(0, "m_Children");
    // Masking with 0x41 looks at two flag bits and ignores the rest. The children list must carry
    // both of them.
    EXPECT_EQ(tree.GetNode(children).m_MetaFlag & 0x41u, 0x41u);
    // A list is nested two levels deep: the vector node holds an Array node, whose data child
    // describes one element.
    const int array = tree.FindChild(children, "Array");
    ASSERT_NE(array, TypeTree::kNone);
    const int element = tree.FindChild(array, "data");
    ASSERT_NE(element, TypeTree::kNone);
    EXPECT_STREQ(tree.GetTypeName(element), "PPtr<Transform>");
    const int father = tree.FindChild(0, "m_Father");
    // The father must have the low bit but not 0x40. Comparing the masked value with 0x1 checks
    // both at once, whereas testing for a non-zero result would not notice the extra bit.
    EXPECT_EQ(tree.GetNode(father).m_MetaFlag & 0x41u, 0x1u);
    // An int of 4 bytes and an SInt64 of 8 make up the 12 bytes that each reference takes in the
    // stream sizes used by these tests.
    const int fileID = tree.FindChild(father, "m_FileID");
    const int pathID = tree.FindChild(father, "m_PathID");
    ASSERT_NE(fileID, TypeTree::kNone);
    ASSERT_NE(pathID, TypeTree::kNone);
    EXPECT_STREQ(tree.GetTypeName(fileID), "int");
    EXPECT_STREQ(tree.GetTypeName(pathID), "SInt64");
}

TEST_F(TransformStoredFormTest, OptionWithoutLinksLeavesOutChildrenAndFather)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& go = MakeGameObject("Go");
    Parent(go, parent);
    BinaryWrite writer(kTransferNoHierarchyLinks);
    T(go).VirtualTransfer(writer);
    // Only rotation, position and scale are left, 40 bytes. The 12 bytes of the owner reference
    // are missing as well as the two link fields, so the option reaches further than the hierarchy
    // links.
    EXPECT_EQ(writer.GetSize(), 16u + 12u + 12u);

    TypeTree tree;
    TypeTreeGenerate generate(tree, kTransferNoHierarchyLinks);
    T(go).VirtualTransfer(generate);
    EXPECT_EQ(tree.FindChild(0, "m_Children"), TypeTree::kNone);
    EXPECT_EQ(tree.FindChild(0, "m_Father"), TypeTree::kNone);

    // Reading such a stream keeps the links.
    Transform& copy = MakeLooseTransform();
    GameObject& other = MakeGameObject("Other");
    // A father is set beforehand because a fresh transform has none: with a null father, a read
    // that cleared the link would look the same as one that left it alone.
    copy.SetParentInternal(&T(other));
    // The reader needs the same option as the writer. Without it the transfer would expect an
    // owner reference first and take the rotation bytes for it.
    BinaryRead reader(writer.GetData(), writer.GetSize(), kTransferNoHierarchyLinks);
    copy.VirtualTransfer(reader);
    EXPECT_EQ(copy.GetParent(), &T(other));
    // The father was set on this side only, so it is taken away the same way before the copy is
    // destroyed.
    copy.SetParentInternal(nullptr);
}

TEST_F(TransformStoredFormTest, ReferencesToOtherClassesReadAsNull)
{
    GameObject& go = MakeGameObject("Go");
    GameObject& child = MakeGameObject("Child");
    Parent(child, go);
    BinaryWrite writer;
    T(go).VirtualTransfer(writer);
    // The writer's buffer is copied so that single references can be patched in place, leaving the
    // size and the children count as they were.
    std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    // Point the child and the father at a game object instead of a transform.
    const int32_t gameObjectID = child.GetInstanceID();
    // The instance id fills the first 4 of the reference's 12 bytes. The child entry begins at 12
    // + 16 + 12 + 12 + 4 = 56 and the father at 56 + 12 = 68. The second offset holds only because
    // there is exactly one child.
    memcpy(&bytes[kFirstChildOffset], &gameObjectID, sizeof(gameObjectID));
    memcpy(&bytes[kFirstChildOffset + 12], &gameObjectID, sizeof(gameObjectID));

    Transform& copy = MakeLooseTransform();
    BinaryRead reader(bytes.data(), bytes.size());
    copy.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    // A reference of the wrong class does not shorten the list. The count from the stream stands
    // and the entry becomes null, so code that runs between the read and CheckConsistency has to
    // expect null children.
    ASSERT_EQ(copy.GetChildCount(), 1);
    EXPECT_EQ(copy.GetChildrenInternal()[0], nullptr);
    EXPECT_EQ(copy.GetParent(), nullptr);
    // CheckConsistency then drops the entry.
    LogCapture capture;
    copy.CheckConsistency();
    EXPECT_EQ(copy.GetChildCount(), 0);
    EXPECT_TRUE(capture.Contains("CheckConsistency: Transform child can't be loaded"));
}

TEST_F(TransformStoredFormTest, ReferenceRemappingVisitsChildrenThenFatherWithTheirFlags)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& go = MakeGameObject("Go");
    GameObject& c1 = MakeGameObject("C1");
    GameObject& c2 = MakeGameObject("C2");
    Parent(go, parent);
    Parent(c1, go);
    Parent(c2, go);

    RecordingFunctor functor;
    // With false the pass only reports references to the functor. With true, as used further down,
    // the ids it returns are written back into the transform.
    PPtrRemapTransfer collect(&functor, false);
    T(go).VirtualTransfer(collect);
    // The four visits are the owner at index 0, the two children at 1 and 2 in list order, and the
    // father at 3. The owner is a reference like the others, which is why the children start at 1.
    ASSERT_EQ(functor.visits.size(), 4u);
    EXPECT_EQ(functor.visits[1].id, T(c1).GetInstanceID());
    EXPECT_EQ(functor.visits[2].id, T(c2).GetInstanceID());
    EXPECT_EQ(functor.visits[1].metaFlags & 0x41u, 0x41u);
    EXPECT_EQ(functor.visits[3].id, T(parent).GetInstanceID());
    EXPECT_EQ(functor.visits[3].metaFlags & 0x41u, 0x1u);

    // Written back: a reference that resolves to another class reads as null.
    Transform& copy = MakeLooseTransform();
    copy.GetChildrenInternal().push_back(&T(c1));
    copy.SetParentInternal(&T(parent));
    functor.visits.clear();
    // This is the id of the game object C2, not of its transform. It is a valid object, so the
    // nulls below come from the class check and not from a failed lookup.
    functor.replacement = c2.GetInstanceID();
    PPtrRemapTransfer remap(&functor, true);
    copy.VirtualTransfer(remap);
    ASSERT_EQ(copy.GetChildCount(), 1);
    EXPECT_EQ(copy.GetChildrenInternal()[0], nullptr);
    EXPECT_EQ(copy.GetParent(), nullptr);
    functor.replacement = T(c2).GetInstanceID();
    PPtrRemapTransfer toTransform(&functor, true);
    // The first pass turned the entry into null, so it is filled again. The father is left null
    // and still ends up as C2's transform, which shows that null references go through the functor
    // too.
    copy.GetChildrenInternal()[0] = &T(c1);
    copy.VirtualTransfer(toTransform);
    EXPECT_EQ(copy.GetChildrenInternal()[0], &T(c2));
    EXPECT_EQ(copy.GetParent(), &T(c2));
    ForgetLinks(copy);
}

// The links are left out so that the stream is nothing but 4 byte floats. References contain an 8
// byte part, which the simple swap below would not reverse correctly.
TEST_F(TransformStoredFormTest, CheckedReadOfTheOtherByteOrder)
{
    GameObject& go = MakeGameObject("Go");
    T(go).SetLocalPosition(Vector3f(1.5f, -2.0f, 1e10f));
    T(go).SetLocalRotation(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
    T(go).SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
    TypeTree tree;
    TypeTreeGenerate generate(tree, kTransferNoHierarchyLinks);
    T(go).VirtualTransfer(generate);
    BinaryWrite writer(kTransferNoHierarchyLinks);
    T(go).VirtualTransfer(writer);
    ASSERT_EQ(writer.GetSize(), 40u);
    std::vector<uint8_t> swapped(writer.GetData(), writer.GetData() + writer.GetSize());
    // Each group of four is reversed: bytes 0 1 2 3 become 3 2 1 0. The 40 bytes give ten groups,
    // four for the rotation and three each for position and scale, with no remainder, so i + 3
    // stays in range.
    for (size_t i = 0; i < swapped.size(); i += 4)
    {
        std::swap(swapped[i], swapped[i + 3]);
        std::swap(swapped[i + 1], swapped[i + 2]);
    }

    Transform& copy = MakeLooseTransform();
    // Only the data is in the other byte order; the tree is used as generated. The values can be
    // compared exactly because swapping moves bytes and does no arithmetic.
    SafeBinaryRead reader(tree, swapped.data(), swapped.size(), kTransferSwapEndian | kTransferNoHierarchyLinks);
    copy.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(copy.GetLocalPosition(), Vector3f(1.5f, -2.0f, 1e10f));
    EXPECT_EQ(copy.GetLocalRotation(), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(copy.GetLocalScale(), Vector3f(2.0f, 3.0f, 4.0f));
}

TEST_F(TransformStoredFormTest, TruncatedStreamsAreRefused)
{
    GameObject& go = MakeGameObject("Go");
    GameObject& child = MakeGameObject("Child");
    Parent(child, go);
    T(go).SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    T(go).VirtualTransfer(generate);
    BinaryWrite writer;
    T(go).VirtualTransfer(writer);

    Transform& copy = MakeLooseTransform();
    copy.SetLocalPosition(Vector3f(9.0f, 9.0f, 9.0f));
    LogCapture capture;
    // With one child the full stream has 80 bytes, so 75 remain and the cut falls inside the
    // father reference, which begins at byte 68. Rotation, position and scale are all still
    // complete.
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize() - 5);
    copy.VirtualTransfer(reader);
    EXPECT_TRUE(reader.HasError());
    // The position could have been read in full, yet the old one must survive. A stream that fails
    // anywhere must not leave the transform half updated.
    EXPECT_EQ(copy.GetLocalPosition(), Vector3f(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(copy.GetChildCount(), 0);
    ForgetLinks(copy);
}

TEST_F(TransformStoredFormTest, ResetTouchesOnlyStaging)
{
    GameObject& go = MakeGameObject("Go");
    Transform& transform = T(go);
    transform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Staging gets values that differ from both the defaults and the live ones, so the checks can
    // tell a reset from a copy out of the slot.
    transform.SetStagingLocalPosition(Vector3f(4.0f, 4.0f, 4.0f));
    transform.SetStagingLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    transform.SetStagingLocalRotation(Quaternionf(1.0f, 0.0f, 0.0f, 0.0f));
    transform.Reset();
    EXPECT_EQ(transform.GetStagingLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(transform.GetStagingLocalScale(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(transform.GetStagingLocalRotation(), Quaternionf::identity());
    // Staging and the slot are separate stores. After Reset they disagree, and the live getters go
    // on reporting the slot.
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
}

TEST_F(TransformStoredFormTest, CheckConsistencyRepairsStagingValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Bad components turn into 0 one by one, in a scale as well, where 1 might be expected.
    // Replacing NaN first matters: (0, 0, 0, 2) divided by its length 2 gives w = 1, while a NaN
    // in the length would spread to all four components. A rotation of length 5, (0, 3, 0, 4),
    // becomes (0, 0.6, 0, 0.8). One of length 0.000001 counts as zero and becomes the identity,
    // although dividing would have given (1, 0, 0, 0).
    const struct
    {
        const char* name;
        Quaternionf rotation;
        Vector3f position;
        Vector3f scale;
        Quaternionf expectedRotation;
        Vector3f expectedPosition;
        Vector3f expectedScale;
    } cases[] = {
        {"NaN in the rotation becomes 0 before the normalisation", Quaternionf(nan, 0.0f, 0.0f, 2.0f),
         Vector3f(0, 0, 0), Vector3f(1, 1, 1), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Vector3f(0, 0, 0),
         Vector3f(1, 1, 1)},
        {"zero rotation", Quaternionf(0.0f, 0.0f, 0.0f, 0.0f), Vector3f(0, 0, 0), Vector3f(1, 1, 1),
         Quaternionf::identity(), Vector3f(0, 0, 0), Vector3f(1, 1, 1)},
        {"nearly unit rotation is kept", Quaternionf(0.0f, 0.0f, 0.0f, 1.000005f), Vector3f(0, 0, 0), Vector3f(1, 1, 1),
         Quaternionf(0.0f, 0.0f, 0.0f, 1.000005f), Vector3f(0, 0, 0), Vector3f(1, 1, 1)},
        {"long rotation is normalised", Quaternionf(0.0f, 3.0f, 0.0f, 4.0f), Vector3f(0, 0, 0), Vector3f(1, 1, 1),
         Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), Vector3f(0, 0, 0), Vector3f(1, 1, 1)},
        {"tiny rotation", Quaternionf(0.000001f, 0.0f, 0.0f, 0.0f), Vector3f(0, 0, 0), Vector3f(1, 1, 1),
         Quaternionf::identity(), Vector3f(0, 0, 0), Vector3f(1, 1, 1)},
        {"infinite position and NaN scale", Quaternionf::identity(), Vector3f(inf, 2.0f, -inf),
         Vector3f(nan, 2.0f, 3.0f), Quaternionf::identity(), Vector3f(0.0f, 2.0f, 0.0f), Vector3f(0.0f, 2.0f, 3.0f)},
    };
    GameObject& go = MakeGameObject("Go");
    Transform& transform = T(go);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All three values are set for every case, so none of them starts from what the previous
        // case left behind.
        transform.SetStagingLocalRotation(c.rotation);
        transform.SetStagingLocalPosition(c.position);
        transform.SetStagingLocalScale(c.scale);
        transform.CheckConsistency();
        const Quaternionf& q = transform.GetStagingLocalRotation();
        // Rotations need a tolerance because of the division. It is still tight enough to tell the
        // kept 1.000005 from 1, a difference of 0.000005. Position and scale are compared exactly,
        // as their components are either untouched or 0.
        EXPECT_NEAR(q.x, c.expectedRotation.x, 1e-6f);
        EXPECT_NEAR(q.y, c.expectedRotation.y, 1e-6f);
        EXPECT_NEAR(q.z, c.expectedRotation.z, 1e-6f);
        EXPECT_NEAR(q.w, c.expectedRotation.w, 1e-6f);
        EXPECT_EQ(transform.GetStagingLocalPosition(), c.expectedPosition);
        EXPECT_EQ(transform.GetStagingLocalScale(), c.expectedScale);
    }
}

TEST_F(TransformStoredFormTest, CheckConsistencyRepairsChildLinks)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    GameObject& stranger = MakeGameObject("Stranger");
    GameObject& elsewhere = MakeGameObject("Elsewhere");
    Parent(a, parent);
    Parent(stranger, elsewhere);
    Transform& p = T(parent);
    // The blocks are cleared before the links are edited by hand, since a block built earlier
    // would describe links that no longer hold.
    p.ClearHierarchy();
    T(elsewhere).ClearHierarchy();

    // Listed: A three times, a null, a child of another parent. Not listed: B, whose father is
    // the parent.
    Transform::TransformComList& children = p.GetChildrenInternal();
    // Parenting already put A in the list, so it now reads A, null, A, Stranger, A. The first A
    // must stay, the null, both later As and Stranger must go, and B must come in behind A.
    children.push_back(nullptr);
    children.push_back(&T(a));
    children.push_back(&T(stranger));
    children.push_back(&T(a));
    T(b).ClearHierarchy();
    T(b).SetParentInternal(&p);

    LogCapture capture;
    // Nothing in the parent's list names B, so the missing link can only be noticed from B's side.
    // That is why B is checked as well as the parent.
    T(b).CheckConsistency();
    p.CheckConsistency();
    ASSERT_EQ(p.GetChildCount(), 2);
    EXPECT_EQ(p.GetChild(0), &T(a));
    EXPECT_EQ(p.GetChild(1), &T(b));
    const std::string text = capture.Text();
    EXPECT_NE(text.find("CheckConsistency: Transform child can't be loaded"), std::string::npos);
    EXPECT_NE(text.find("CheckConsistency: Transform child has another parent"), std::string::npos);
    const std::string duplicate =
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent";
    const size_t first = text.find(duplicate);
    ASSERT_NE(first, std::string::npos);
    // A was listed twice too often, but the second search, which starts one character after the
    // first hit, must find nothing.
    EXPECT_EQ(text.find(duplicate, first + 1), std::string::npos) << "one message for all duplicates";
    // The links alone are not enough: the parent must have a block again, and it must match the
    // repaired list.
    ExpectHierarchyMatchesTree(p);
}
