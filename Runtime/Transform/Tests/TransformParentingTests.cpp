// Re-parenting: refusals, the move of the storage within and between hierarchies, the change
// marks and dispatches, keeping the world pose, scene root lists, and detaching on destruction.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Testing/SceneTestHelpers.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Tests/TransformTestHelpers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

using namespace TransformTestHelpers;

namespace
{
// Expected lists are written as (Names{...}) with outer parentheses, since the preprocessor would
// otherwise split the macro argument at the commas inside the braces.
typedef std::vector<std::string> Names;

class TransformParentingTest : public GameObjectTestBase
{
protected:
    Transform& T(GameObject& go) { return *go.QueryTransform(); }

    // Follows the free slots from firstFree through nextIndices until -1 and returns them in the
    // order they will be handed out. The size bound ends the walk after capacity + 1 entries, so a
    // chain that loops shows up as a wrong list instead of an endless loop.
    std::vector<int32_t> FreeChain(const TransformHierarchy& h)
    {
        std::vector<int32_t> slots;
        for (int32_t s = h.firstFree; s != -1 && slots.size() <= h.capacity; s = h.nextIndices[s])
            slots.push_back(s);
        return slots;
    }
};

// The angle is in radians. The axis need not have unit length, as the sine is divided by its
// length, but it must not be zero. Axis (1, 1, 0) with angle 0.3 gives about (0.106, 0.106, 0,
// 0.989).
Quaternionf AxisAngle(Vector3f axis, float angle)
{
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const float s = std::sin(angle * 0.5f) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

// Compares each component on its own. The tolerance is inclusive, so 0 demands equal values.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Same rotation up to the sign of the quaternion.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // and q and -q give 1 and -1, hence the absolute value. The check is coarse near 1: a
    // tolerance of 1e-5 still lets through about 0.009 radians.
    const float dot = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
    EXPECT_NEAR(1.0f, std::fabs(dot), tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ")";
}

// Plain double-precision affine matrices for the reference product.
struct Affine
{
    // Three rows of four columns: the 3x3 part comes first and the translation sits in column 3.
    // The bottom row 0 0 0 1 is implied.
    double m[3][4];

    // Builds translation * rotation * scale, so a point is scaled first, then rotated, then moved.
    // The rotation formula holds for unit quaternions.
    static Affine FromTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
    {
        const double x = q.x, y = q.y, z = q.z, w = q.w;
        const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                                {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                                {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
        const double scale[3] = {s.x, s.y, s.z};
        const double position[3] = {p.x, p.y, p.z};
        Affine a;
        for (int row = 0; row < 3; ++row)
        {
            // Scaling a whole column by one factor puts the scale on the right of the rotation, in
            // the child's own axes.
            for (int column = 0; column < 3; ++column)
                a.m[row][column] = r[row][column] * scale[column];
            a.m[row][3] = position[row];
        }
        return a;
    }

    // The product applies `b` first and then this matrix, so a parent stands on the left and its
    // child on the right.
    Affine operator*(const Affine& b) const
    {
        Affine out;
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                // The implied 1 at the bottom of b's last column adds this matrix's own
                // translation to column 3. The other columns have a 0 there.
                double sum = column == 3 ? m[row][3] : 0.0;
                for (int k = 0; k < 3; ++k)
                    sum += m[row][k] * b.m[k][column];
                out.m[row][column] = sum;
            }
        }
        return out;
    }
};
} // namespace

TEST_F(TransformParentingTest, SettingTheCurrentParentSucceedsWithoutEffect)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& child = MakeGameObject("Child");
    Add<TestComponent>(parent, "parent");
    Add<TestComponent>(child, "child");
    Parent(child, parent);
    GameObject& root = MakeGameObject("Root");
    Add<TestComponent>(root, "root");
    TransformHierarchy* before = T(parent).GetTransformHierarchy();
    const uint32_t capacity = before->capacity;
    // Building the objects has recorded events of its own. They are dropped so that the emptiness
    // check below speaks for the SetParent calls alone.
    GetComponentEvents().clear();
    LogCapture capture;
    // Three ways of asking for what is already the case: the same parent with the default pose
    // handling, the same parent without keeping the world pose, and no parent for a root. They
    // must return true, unlike a refusal.
    EXPECT_TRUE(T(child).SetParent(&T(parent)));
    EXPECT_TRUE(T(child).SetParent(&T(parent), false));
    EXPECT_TRUE(T(root).SetParent(nullptr));
    EXPECT_TRUE(GetComponentEvents().empty());
    EXPECT_TRUE(capture.Text().empty());
    EXPECT_EQ(T(parent).GetTransformHierarchy(), before);
    // An unchanged capacity next to an unchanged pointer shows that the call did not even make
    // room for an arrival.
    EXPECT_EQ(before->capacity, capacity);
}

TEST_F(TransformParentingTest, ParentingIntoTheOwnSubtreeIsRefusedSilently)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    GameObject& grandChild = MakeGameObject("Grand");
    Parent(child, root);
    Parent(grandChild, child);
    LogCapture capture;
    // Covers a descendant two levels down, the transform itself and a direct child. Accepting one
    // of these would close a father loop and cut the subtree off from a root.
    EXPECT_FALSE(T(root).SetParent(&T(grandChild)));
    EXPECT_FALSE(T(child).SetParent(&T(child)));
    EXPECT_FALSE(T(child).SetParent(&T(grandChild), false));
    // These refusals log nothing, in contrast to the ones in ARefusalLeavesTheTreeAsItWas, which
    // explain themselves with a message.
    EXPECT_TRUE(capture.Text().empty());
    EXPECT_EQ(T(root).GetParent(), nullptr);
    EXPECT_EQ(T(grandChild).GetParent(), &T(child));
    ExpectHierarchyMatchesTree(T(root));
}

TEST_F(TransformParentingTest, ARootJoiningATreeBringsItsWholeHierarchy)
{
    HierarchyChangeRecorder recorder;
    GameObject& parent = MakeGameObject("Parent");
    GameObject& mover = MakeGameObject("Mover");
    GameObject& moverChild = MakeGameObject("MoverChild");
    Parent(moverChild, mover);
    T(moverChild).SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Drops the entries made while the tree was set up, so that the lists below describe the one
    // move.
    recorder.entries.clear();

    ASSERT_TRUE(T(mover).SetParent(&T(parent), false));
    // Room for 1 + 2 transforms, doubled.
    EXPECT_EQ(T(parent).GetTransformHierarchy()->capacity, 6u);
    // The mover's child has to change storage together with it; its local position must come
    // through the copy unchanged.
    EXPECT_EQ(T(moverChild).GetTransformHierarchy(), T(parent).GetTransformHierarchy());
    EXPECT_EQ(T(moverChild).GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    ExpectHierarchyMatchesTree(T(parent));
    // Moved to another hierarchy: kinds 4 and 1 together, then the new parent's chain.
    EXPECT_EQ(recorder.Of(kHierarchyChangeParent), (Names{"Mover", "MoverChild"}));
    EXPECT_EQ(recorder.Of(kHierarchyChangeStorage), (Names{"Parent", "Mover", "MoverChild"}))
        << "the reallocation, then the move";
    // The mover had no parent before, so there is no old chain to notify and "Parent" appears
    // once.
    EXPECT_EQ(recorder.Of(kHierarchyChangeChildren), (Names{"Parent"}));
}

TEST_F(TransformParentingTest, MovingWithinOneHierarchyKeepsItsCapacityAndPreOrder)
{
    HierarchyChangeRecorder recorder;
    GameObject& root = MakeGameObject("Root");
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    GameObject& a1 = MakeGameObject("A1");
    GameObject& a2 = MakeGameObject("A2");
    GameObject& b1 = MakeGameObject("B1");
    Parent(a, root);
    Parent(b, root);
    Parent(a1, a);
    Parent(a2, a);
    Parent(b1, b);
    TransformHierarchy* hierarchy = T(root).GetTransformHierarchy();
    // Remembered to show that a move inside one hierarchy needs no extra room: the same six
    // transforms stay in the same block.
    const uint32_t capacity = hierarchy->capacity;
    recorder.entries.clear();

    // A (with its children) goes under B1; it lands right after B1's last descendant.
    ASSERT_TRUE(T(a).SetParent(&T(b1), false));
    EXPECT_EQ(T(root).GetTransformHierarchy(), hierarchy);
    EXPECT_EQ(hierarchy->capacity, capacity);
    ExpectHierarchyMatchesTree(T(root));
    // The whole moved subtree is told, parents before children, although A alone got a new parent.
    EXPECT_EQ(recorder.Of(kHierarchyChangeParent), (Names{"A", "A1", "A2"}));
    // The storage block stays the same, so this kind has nothing to report.
    EXPECT_TRUE(recorder.Of(kHierarchyChangeStorage).empty());
    // The chain of the old parent comes first, which here is just Root. Then comes the chain of
    // the new parent from the bottom up: B1, B, Root. Root lies on both and is therefore told
    // twice.
    EXPECT_EQ(recorder.Of(kHierarchyChangeChildren), (Names{"Root", "B1", "B", "Root"}));
    // An entry consists of the kind and the name, so this is the parent kind reported for A.
    EXPECT_EQ(recorder.entries.front(), "4:A") << "the moved subtree hears first";

    // Out of the middle, back to the root: the new child is last among its siblings.
    ASSERT_TRUE(T(a2).SetParent(&T(root), false));
    // After the first move Root has B as its one remaining child, so A2 is appended at index 1.
    EXPECT_EQ(T(root).GetChild(1), &T(a2));
    ExpectHierarchyMatchesTree(T(root));
    EXPECT_EQ(hierarchy->capacity, capacity);
}

TEST_F(TransformParentingTest, MovingToAnotherHierarchyGrowsItAndFreesTheOldSlotsFirst)
{
    GameObject& left = MakeGameObject("Left");
    GameObject& l1 = MakeGameObject("L1");
    GameObject& l2 = MakeGameObject("L2");
    GameObject& l21 = MakeGameObject("L21");
    GameObject& l3 = MakeGameObject("L3");
    Parent(l1, left);
    Parent(l2, left);
    Parent(l21, l2);
    Parent(l3, left);
    T(left).RebuildHierarchy(); // exactly 5 slots, in pre-order 0..4
    GameObject& right = MakeGameObject("Right");
    GameObject& r1 = MakeGameObject("R1");
    Parent(r1, right);
    T(right).RebuildHierarchy(); // exactly 2 slots
    // The slot numbers expected below depend on this layout: Left 0, L1 1, L2 2, L21 3, L3 4.
    ASSERT_EQ(T(l2).GetTransformIndex(), 2u);
    TransformHierarchy* leftHierarchy = T(left).GetTransformHierarchy();

    ASSERT_TRUE(T(l2).SetParent(&T(r1), false));
    // Two more than the right tree holds: grown to twice the need.
    EXPECT_EQ(T(right).GetTransformHierarchy()->capacity, 8u);
    // The tree that loses a subtree keeps its block and its capacity of 5. The two slots are put
    // on the free chain instead of the storage being shrunk.
    EXPECT_EQ(T(left).GetTransformHierarchy(), leftHierarchy);
    EXPECT_EQ(leftHierarchy->capacity, 5u);
    // L2 and L21 leave slots 2 and 3, chained in ascending order, so slot 2 is the next to be
    // given out.
    EXPECT_EQ(FreeChain(*leftHierarchy), (std::vector<int32_t>{2, 3}));
    // A freed slot must not keep a pointer to the transform that moved away.
    EXPECT_EQ(leftHierarchy->transforms[2], nullptr);
    ExpectHierarchyMatchesTree(T(left));
    ExpectHierarchyMatchesTree(T(right));

    // The freed slots are taken first by the next arrival.
    GameObject& extra = MakeGameObject("Extra");
    ASSERT_TRUE(T(extra).SetParent(&T(l1), false));
    // Three transforms are left in five slots, so the newcomer fits without a reallocation and
    // takes the head of the free chain.
    EXPECT_EQ(T(extra).GetTransformIndex(), 2u);
    EXPECT_EQ(T(left).GetTransformHierarchy(), leftHierarchy);
    ExpectHierarchyMatchesTree(T(left));
}

TEST_F(TransformParentingTest, BecomingARootGivesAnExactBlockAtSlotZero)
{
    HierarchyChangeRecorder recorder;
    GameObject& root = MakeGameObject("Root");
    GameObject& mover = MakeGameObject("Mover");
    GameObject& c1 = MakeGameObject("C1");
    GameObject& c2 = MakeGameObject("C2");
    Parent(mover, root);
    Parent(c1, mover);
    Parent(c2, mover);
    // A non-uniform scale is chosen because the storage also keeps a scale kind per slot, and both
    // have to be copied.
    T(c2).SetLocalScale(Vector3f(1.0f, 2.0f, 3.0f));
    recorder.entries.clear();

    ASSERT_TRUE(T(mover).SetParent(nullptr, false));
    TransformHierarchy* own = T(mover).GetTransformHierarchy();
    ASSERT_NE(own, T(root).GetTransformHierarchy());
    // Exactly the mover and its two children. A block made for a new root has no spare room,
    // whereas a join that has to grow doubles the need.
    EXPECT_EQ(own->capacity, 3u);
    EXPECT_EQ(T(mover).GetTransformIndex(), 0u);
    // With no slot left over, the free chain is empty.
    EXPECT_EQ(own->firstFree, -1);
    EXPECT_EQ(T(c2).GetLocalScale(), Vector3f(1.0f, 2.0f, 3.0f));
    // The index is asked for again after the move, as the slot in the new block need not be the
    // old one.
    EXPECT_EQ(own->scaleKinds[T(c2).GetTransformIndex()], kNonUniformScaleTransform);
    ExpectHierarchyMatchesTree(T(mover));
    ExpectHierarchyMatchesTree(T(root));
    EXPECT_EQ(recorder.Of(kHierarchyChangeStorage), (Names{"Mover", "C1", "C2"}));
    // The mover has no new parent, so the old one is alone in hearing about changed children.
    EXPECT_EQ(recorder.Of(kHierarchyChangeChildren), (Names{"Root"}));
}

TEST_F(TransformParentingTest, ParentingMarksTheMovedSubtreeForItsSystems)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    // Two systems watch the same type for different kinds of change, so one move can be seen to
    // mark one kind and not the other.
    int32_t parentSystem =
        dispatch.RegisterSystemForType("TestParentKind", TypeOf<Transform>(), kTransformChangeParent);
    int32_t localSystem =
        dispatch.RegisterSystemForType("TestLocalKind", TypeOf<Transform>(), kTransformChangeLocalOnly);
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    GameObject& child = MakeGameObject("Child");
    // A child the new parent already has. It must not be marked when A arrives next to it.
    GameObject& bystander = MakeGameObject("Bystander");
    Parent(child, a);
    Parent(bystander, b);
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // Setting up the objects has left marks. Reading the changes consumes them, so the next
    // reading shows what the move alone has marked.
    dispatch.GetChangedTransforms(parentSystem, changed);
    dispatch.GetChangedTransforms(localSystem, changed);

    ASSERT_TRUE(T(a).SetParent(&T(b), false));
    dispatch.GetChangedTransforms(parentSystem, changed);
    std::vector<std::string> names;
    // A TransformAccess is a hierarchy and a slot index, so the name is found through the
    // transform stored in that slot.
    for (const TransformAccess& access : changed)
        names.push_back(access.hierarchy->transforms[access.index]->GetName());
    // Sorted so that the comparison does not depend on the order in which the dispatch returns the
    // transforms.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"A", "Child"}));
    EXPECT_EQ(dispatch.GetChangedTransforms(localSystem, changed), 0u) << "a new parent is no local change";
    // The dispatch is shared and outlives the test, so the systems have to be taken out again.
    dispatch.UnregisterSystem(parentSystem);
    dispatch.UnregisterSystem(localSystem);
}

TEST_F(TransformParentingTest, WorldPositionStaysKeepsTheWorldPose)
{
    GameObject& oldParent = MakeGameObject("Old");
    GameObject& newParent = MakeGameObject("New");
    GameObject& child = MakeGameObject("Child");
    Parent(child, oldParent);
    T(oldParent).SetLocalPosition(Vector3f(1.0f, -2.0f, 3.0f));
    T(oldParent).SetLocalRotation(AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 0.7f));
    T(newParent).SetLocalPosition(Vector3f(-4.0f, 0.5f, 2.0f));
    T(newParent).SetLocalRotation(AxisAngle(Vector3f(1.0f, 0.0f, 1.0f), -1.1f));
    // The scale is uniform on purpose. A non-uniform scale combined with rotations could make a
    // shear that a local position, rotation and scale cannot express, and the world pose could not
    // be kept.
    T(newParent).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    T(child).SetLocalPosition(Vector3f(0.5f, 1.5f, -1.0f));
    T(child).SetLocalRotation(AxisAngle(Vector3f(1.0f, 1.0f, 0.0f), 0.3f));
    // The pose is read while the child is still below the old parent, as the reference for the
    // values after the move.
    const Vector3f position = T(child).GetPosition();
    const Quaternionf rotation = T(child).GetRotation();
    const Vector3f lossyScale = T(child).GetWorldScaleLossy();

    ASSERT_TRUE(T(child).SetParent(&T(newParent), true));
    ExpectNear(position, T(child).GetPosition(), 1e-4f);
    ExpectSameRotation(rotation, T(child).GetRotation(), 1e-5f);
    ExpectNear(lossyScale, T(child).GetWorldScaleLossy(), 1e-4f);
    // Old parent and child have scale 1 and the new parent has 2, so the child needs a local scale
    // of 1/2 to keep its world size.
    ExpectNear(Vector3f(0.5f, 0.5f, 0.5f), T(child).GetLocalScale(), 1e-5f);

    // Without it, the local values stay and the world pose follows the new parent.
    const Vector3f local = T(child).GetLocalPosition();
    ASSERT_TRUE(T(child).SetParent(nullptr, false));
    EXPECT_EQ(T(child).GetLocalPosition(), local);
    // A root has no parent to go through, so its world position must equal the local one exactly;
    // hence the tolerance of 0.
    ExpectNear(local, T(child).GetPosition(), 0.0f);
}

TEST_F(TransformParentingTest, ChainOf32MatchesTheProductOfLocalMatrices)
{
    std::vector<GameObject*> chain;
    // The identity, so that the first multiplication yields the root's own matrix.
    Affine reference = Affine::FromTRS(Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1));
    Quaternionf referenceRotation = Quaternionf::identity();
    // A fixed start value makes the chain repeat the same numbers on every run.
    uint32_t state = 12345;
    // A linear congruential generator that relies on unsigned wrap-around. The upper 24 bits,
    // which a float holds exactly, are mapped to [-1, 1). The first call turns 12345 into
    // 87628868; shifted by 8 that is 342300, which gives about -0.959.
    auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    };
    for (int depth = 0; depth < 32; ++depth)
    {
        GameObject& go = MakeGameObject(("Level" + std::to_string(depth)).c_str());
        if (!chain.empty())
            Parent(go, *chain.back());
        chain.push_back(&go);
        // The compiler may evaluate the three calls in either direction, so which component gets
        // which number is open. The reference is built from the same vector, so the result does
        // not depend on it.
        const Vector3f position(next() * 2.0f, next() * 2.0f, next() * 2.0f);
        // Adding 2.5 keeps the z component within 1.5 and 3.5, so the axis can never be zero,
        // which AxisAngle could not normalise.
        const Quaternionf rotation = AxisAngle(Vector3f(next(), next(), next() + 2.5f), next() * 3.0f);
        // Positive scales near one keep the product well conditioned over 32 levels.
        const Vector3f scale(1.0f + 0.05f * next(), 1.0f + 0.05f * next(), 1.0f + 0.05f * next());
        T(go).SetLocalPosition(position);
        T(go).SetLocalRotation(rotation);
        T(go).SetLocalScale(scale);
        // The reference takes the rotation the transform actually holds, not the one passed in, so
        // that a difference made on storing it does not count as an error of the chain.
        const Quaternionf stored = T(go).GetLocalRotation();
        // Each new level is multiplied on the right, because its local matrix is applied before
        // those of its ancestors.
        reference = reference * Affine::FromTRS(position, stored, scale);
        referenceRotation = referenceRotation * stored;
    }
    Transform& leaf = T(*chain.back());
    // The root has depth 0, so the last of 32 levels has 31.
    EXPECT_EQ(leaf.GetDepth(), 31);
    EXPECT_EQ(T(*chain.front()).GetHierarchyCount(), 32);
    ExpectHierarchyMatchesTree(T(*chain.front()));

    const Vector3f position = leaf.GetPosition();
    // Single precision over 32 levels: a few units in the last place per level.
    auto tolerance = [](double value) { return 1e-5 * 32 * (1.0 + std::fabs(value)); };
    // The world position is the translation column of the product. The tolerance grows with the
    // value: for 10 it is 1e-5 * 32 * 11, about 0.0035.
    EXPECT_NEAR(reference.m[0][3], position.x, tolerance(reference.m[0][3]));
    EXPECT_NEAR(reference.m[1][3], position.y, tolerance(reference.m[1][3]));
    EXPECT_NEAR(reference.m[2][3], position.z, tolerance(reference.m[2][3]));
    ExpectSameRotation(referenceRotation, leaf.GetRotation(), 1e-4f);

    // Lossy scale: the diagonal of (world rotation)ᵀ · (product of the 3x3 parts).
    Matrix3x3f rotationMatrix;
    QuaternionToMatrix(leaf.GetRotation(), rotationMatrix);
    const Vector3f lossy = leaf.GetWorldScaleLossy();
    for (int axis = 0; axis < 3; ++axis)
    {
        // One diagonal element of the product needs one column of each matrix, and transposing the
        // rotation turns its row into that column. The elements off the diagonal would hold shear,
        // which the lossy scale leaves out.
        double sum = 0.0;
        for (int k = 0; k < 3; ++k)
            sum += rotationMatrix.Get(k, axis) * reference.m[k][axis];
        const float actual = axis == 0 ? lossy.x : axis == 1 ? lossy.y : lossy.z;
        EXPECT_NEAR(sum, actual, tolerance(sum)) << "axis " << axis;
    }
}

TEST_F(TransformParentingTest, MessagesInOrder)
{
    GameObject& oldParent = MakeGameObject("Old");
    GameObject& newParent = MakeGameObject("New");
    GameObject& child = MakeGameObject("Child");
    GameObject& grandChild = MakeGameObject("Grand");
    Parent(child, oldParent);
    Parent(grandChild, child);
    Add<TestComponent>(oldParent, "old");
    Add<TestComponent>(newParent, "new");
    Add<TestComponent>(child, "child");
    Add<TestComponent>(grandChild, "grand");
    GetComponentEvents().clear();
    ASSERT_TRUE(T(child).SetParent(&T(newParent)));
    // The messages come in phases: the subtree is told before the move, parent before child, then
    // again after it, and last the old and the new parent hear about their children. Receivers of
    // the first phase still see the old tree.
    EXPECT_EQ(ComponentEventStrings(),
              (Names{"OnBeforeTransformParentChanged:child:0", "OnBeforeTransformParentChanged:grand:0",
                     "OnTransformParentChanged:child:0", "OnTransformParentChanged:grand:0",
                     "OnTransformChildrenChanged:old:0", "OnTransformChildrenChanged:new:0"}));
    GetComponentEvents().clear();
    ASSERT_TRUE(T(child).SetParent(nullptr));
    // Without a new parent there is one message about changed children, for the parent that was
    // left.
    EXPECT_EQ(ComponentEventStrings(),
              (Names{"OnBeforeTransformParentChanged:child:0", "OnBeforeTransformParentChanged:grand:0",
                     "OnTransformParentChanged:child:0", "OnTransformParentChanged:grand:0",
                     "OnTransformChildrenChanged:new:0"}));
}

TEST_F(TransformParentingTest, ARefusalLeavesTheTreeAsItWas)
{
    const struct
    {
        const char* name;
        int who; // 0 child destroying, 1 new parent destroying, 2 old parent deactivating, 3 new parent deactivating
        const char* message;
    } cases[] = {
        {"child destroying", 0, "Cannot set the parent of the GameObject 'Child' while it is being destroyed."},
        {"new parent destroying", 1,
         "Cannot set the parent of the GameObject 'Child' while its new parent 'New' is being destroyed"},
        {"old parent deactivating", 2,
         "Cannot set the parent of the GameObject 'Child' while activating or deactivating the parent GameObject "
         "'Old'."},
        {"new parent deactivating", 3,
         "Cannot set the parent of the GameObject 'Child' while activating or deactivating the parent GameObject "
         "'New'."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& oldParent = MakeGameObject("Old");
        GameObject& newParent = MakeGameObject("New");
        GameObject& child = MakeGameObject("Child");
        Parent(child, oldParent);
        // Starts as true, so that a hook that is never called fails the check below instead of
        // looking like a refusal.
        bool result = true;
        std::string log;
        // The same attempt is used in two ways: called directly for the destroying cases, and from
        // inside the hook for the deactivating ones.
        auto attempt = [&]()
        {
            LogCapture capture;
            result = T(child).SetParent(&T(newParent));
            // The text is copied out because the capture ends with the lambda, while the
            // comparison happens later.
            log = capture.Text();
        };
        if (c.who == 0 || c.who == 1)
        {
            (c.who == 0 ? child : newParent).WillDestroyGameObject();
            attempt();
        }
        else
        {
            // A parent counts as deactivating just while SetActive is at work, so the attempt has
            // to be made from within a component's deactivation hook.
            GameObject& deactivated = c.who == 2 ? oldParent : newParent;
            TestComponent& hook = Add<TestComponent>(deactivated);
            hook.onDeactivate = [&](TestComponent& self)
            {
                self.onDeactivate = nullptr;
                attempt();
            };
            deactivated.SetActive(false);
        }
        EXPECT_FALSE(result);
        // A search rather than a comparison, as the log may hold more than the message.
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(T(child).GetParent(), &T(oldParent));
        EXPECT_EQ(T(newParent).GetChildCount(), 0);
        ExpectHierarchyMatchesTree(T(oldParent));
        ExpectHierarchyMatchesTree(T(newParent));
    }
}

TEST_F(TransformParentingTest, SceneRootLists)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* first = manager.CreateEmptyScene(0);
    TevraScene* second = manager.CreateEmptyScene(0);
    // Whatever happens below, later tests find no scenes.
    struct SceneGuard
    {
        // A destructor does the cleaning up because a fatal assertion returns from the middle of
        // the test, where code at the end would be skipped.
        RuntimeSceneManager& manager;
        TevraScene* scenes[2];
        ~SceneGuard()
        {
            for (TevraScene* scene : scenes)
                RemoveSceneForTest(scene);
        }
    } guard{manager, {first, second}};
    // One call of the scene callback, with the name copied, since the game object may be gone when
    // the entry is checked.
    struct Move
    {
        std::string name;
        TevraScene* to;
        TevraScene* from;
    };
    // Static, because the callback is passed on as a plain function pointer: a lambda that
    // captures nothing can still use a static, but not an ordinary local variable. It keeps its
    // content if the test is repeated in one process, hence the clear that follows.
    static std::vector<Move> moves;
    moves.clear();
    auto onMoved = [](void*, GameObject* gameObject, TevraScene* to, TevraScene* from) {
        moves.push_back({gameObject->GetName(), to, from});
    };
    manager.RegisterSceneChangedCallback(onMoved, nullptr);

    ASSERT_TRUE(manager.SetActiveScene(first));
    GameObject& a = MakeGameObject("A");
    GameObject& child = MakeGameObject("Child");
    ASSERT_TRUE(manager.SetActiveScene(second));
    GameObject& b = MakeGameObject("B");
    EXPECT_EQ(T(a).GetScene(), first);
    EXPECT_EQ(T(b).GetScene(), second);
    // New game objects join the root list of the scene that is active when they are made: A and
    // Child here, B in the second one.
    EXPECT_EQ(first->GetRootCount(), 2u);
    EXPECT_EQ(FindSceneOfRoot(T(child)), first);
    // One call each for A, Child and B. A new object comes from no scene, so `from` is null.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].name, "A");
    EXPECT_EQ(moves[0].to, first);
    EXPECT_EQ(moves[0].from, nullptr);
    moves.clear();

    // A root that gets a parent leaves its list; across scenes the game object is told.
    Parent(child, b);
    EXPECT_FALSE(T(child).IsInSceneRootList());
    // GetScene answers for roots. For a child the scene has to be looked up through its root, as
    // FindSceneOfRoot does below.
    EXPECT_EQ(T(child).GetScene(), nullptr);
    EXPECT_EQ(first->GetRootCount(), 1u);
    EXPECT_EQ(FindSceneOfRoot(T(child)), second);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].name, "Child");
    EXPECT_EQ(moves[0].to, second);
    EXPECT_EQ(moves[0].from, first);
    moves.clear();

    // Back to a root: it joins the list of the scene it was in.
    ASSERT_TRUE(T(child).SetParent(nullptr));
    EXPECT_EQ(T(child).GetScene(), second);
    EXPECT_EQ(second->GetRootCount(), 2u);
    // The child was already in the second scene through B, so returning to the root list is no
    // change of scene and nobody is called.
    EXPECT_TRUE(moves.empty());

    // Destroying a root takes it out of the list.
    DestroyObjectHighLevel(&b);
    EXPECT_EQ(second->GetRootCount(), 1u);

    // Taken out with the same function and user pointer as it was registered with, and before the
    // scenes go.
    manager.UnregisterSceneChangedCallback(onMoved, nullptr);
    RemoveSceneForTest(first);
    // Removing the scene leaves A alive but without a scene or a place in a root list.
    EXPECT_EQ(T(a).GetScene(), nullptr);
    EXPECT_FALSE(T(a).IsInSceneRootList());
}

TEST_F(TransformParentingTest, DestroyingASubtreeFreesItsSlots)
{
    HierarchyChangeRecorder recorder;
    GameObject& root = MakeGameObject("Root");
    GameObject& a = MakeGameObject("A");
    GameObject& a1 = MakeGameObject("A1");
    GameObject& b = MakeGameObject("B");
    Parent(a, root);
    Parent(a1, a);
    Parent(b, root);
    // Packs the tree in pre-order: Root 0, A 1, A1 2, B 3. The free slots expected below follow
    // from this.
    T(root).RebuildHierarchy();
    Add<TestComponent>(root, "root");
    TransformHierarchy* hierarchy = T(root).GetTransformHierarchy();
    recorder.entries.clear();
    GetComponentEvents().clear();

    // The ID is saved beforehand, because `a1` refers to a destroyed object after the next call.
    const int32_t a1ID = a1.GetInstanceID();
    DestroyObjectHighLevel(&a);
    EXPECT_FALSE(ObjectExists(a1ID));
    EXPECT_EQ(T(root).GetTransformHierarchy(), hierarchy);
    EXPECT_EQ(T(root).GetHierarchyCount(), 2);
    // A and A1 give back slots 1 and 2. B stays in slot 3, as the block is not packed again.
    EXPECT_EQ(FreeChain(*hierarchy), (std::vector<int32_t>{1, 2}));
    ExpectHierarchyMatchesTree(T(root));
    EXPECT_EQ(recorder.Of(kHierarchyChangeDestroy), (Names{"A", "A1"}));
    EXPECT_EQ(recorder.Of(kHierarchyChangeChildren), (Names{"Root"}));
    // The remaining parent gets one message for the whole subtree, not one per destroyed
    // transform.
    EXPECT_EQ(ComponentEventStrings("OnTransformChildrenChanged"), (Names{"OnTransformChildrenChanged:root:0"}));

    recorder.entries.clear();
    DestroyObjectHighLevel(&root);
    // A and A1 are gone by now, so Root and its remaining child B are reported.
    EXPECT_EQ(recorder.Of(kHierarchyChangeDestroy), (Names{"Root", "B"}));
}

TEST_F(TransformParentingTest, DestroyingATransformAloneLeavesTheRestOfItsTreeWorking)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& middle = MakeGameObject("Middle");
    GameObject& child = MakeGameObject("Child");
    GameObject& sibling = MakeGameObject("Sibling");
    Parent(middle, parent);
    Parent(child, middle);
    Parent(sibling, parent);
    T(child).SetLocalPosition(Vector3f(1.0f, 1.0f, 1.0f));
    T(sibling).SetLocalPosition(Vector3f(2.0f, 2.0f, 2.0f));
    // Destroys the transform component by itself, not its game object, so its children are not
    // destroyed with it.
    DestroySingleObject(&T(middle));
    EXPECT_EQ(T(parent).GetChildCount(), 1);
    // The child becomes a root of its own; it is not handed up to the grandparent.
    EXPECT_EQ(T(child).GetParent(), nullptr);
    // Both local positions are checked because the child ends up in a separate tree while the
    // sibling stays with the parent.
    EXPECT_EQ(T(sibling).GetLocalPosition(), Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(T(child).GetLocalPosition(), Vector3f(1.0f, 1.0f, 1.0f));
    ExpectHierarchyMatchesTree(T(parent));
    ExpectHierarchyMatchesTree(T(child));
}

TEST_F(TransformParentingTest, ReceiversThatDestroyObjectsDoNotBreakTheMove)
{
    // The new parent goes away while the child hears that it is about to move.
    {
        GameObject& newParent = MakeGameObject("New");
        GameObject& child = MakeGameObject("Child");
        TestComponent& listener = Add<TestComponent>(child, "child");
        // The hook looks the object up by its ID, and the ID can still be asked about once the
        // object is gone.
        const int32_t newParentID = newParent.GetInstanceID();
        listener.onMessage = [&](TestComponent& self)
        {
            self.onMessage = nullptr;
            DestroyObjectHighLevel(Object::IDToPointer(newParentID));
        };
        // The new parent has to be checked again after the first messages, since a receiver may
        // have destroyed it. The move is then given up and the child stays a root.
        EXPECT_FALSE(T(child).SetParent(&T(newParent)));
        EXPECT_FALSE(ObjectExists(newParentID));
        EXPECT_EQ(T(child).GetParent(), nullptr);
        ExpectHierarchyMatchesTree(T(child));
    }
    // The moved object destroys itself once it has moved.
    {
        GameObject& oldParent = MakeGameObject("Old");
        GameObject& newParent = MakeGameObject("New");
        GameObject& child = MakeGameObject("Child");
        Parent(child, oldParent);
        TestComponent& listener = Add<TestComponent>(child, "child");
        const int32_t childID = child.GetInstanceID();
        listener.onMessage = [&](TestComponent& self)
        {
            const std::vector<ComponentEvent>& events = GetComponentEvents();
            // The hook runs for other messages too. It waits until the newest event says that the
            // parent has changed, so the destruction falls after the move and not before it.
            if (events.empty() || events.back().what != "OnTransformParentChanged")
                return;
            self.onMessage = nullptr;
            DestroyObjectHighLevel(Object::IDToPointer(childID));
        };
        // The move itself was completed, so the result is true even though the moved object no
        // longer exists.
        EXPECT_TRUE(T(child).SetParent(&T(newParent)));
        EXPECT_FALSE(ObjectExists(childID));
        // Neither parent may keep an entry for the destroyed child.
        EXPECT_EQ(T(newParent).GetChildCount(), 0);
        EXPECT_EQ(T(oldParent).GetChildCount(), 0);
        ExpectHierarchyMatchesTree(T(newParent));
        ExpectHierarchyMatchesTree(T(oldParent));
    }
}
