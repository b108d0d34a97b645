// Rect transforms: layout, updates and their messages, moves made through the transform setters,
// re-parenting, awake modes, the stored form and the animation binding.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Testing/RecordingAnimationInterface.h"
#include "Runtime/Transform/RectTransformAnimationBinding.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestEnvironment.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/OptionalModuleHooks.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// The test components record the two rect transform messages; the animation binding registry
// exists, as it does when the animation module is present.
void RecordRectTransformMessage(Object* receiver, int messageID, MessageData&)
{
    // One callback serves both messages, so the name is looked up from the ID to tell them apart.
    // The recorded value is 0, which gives event strings such as
    // "OnRectTransformDimensionsChange:Rect:0".
    const MessageIdentifier* message = GetMessageHandler().GetMessage(messageID);
    static_cast<TestComponent*>(receiver)->Record(message != nullptr ? message->name : "?", 0);
}

void InitRectTransformTests()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(TypeOf<TestComponent>(), kOnRectTransformDimensionsChange,
                                    &RecordRectTransformMessage, kOnRectTransformDimensionsChange.parameterType);
    handler.RegisterMessageCallback(TypeOf<TestComponent>(), kOnRectTransformRemoved, &RecordRectTransformMessage,
                                    kOnRectTransformRemoved.parameterType);
    handler.BuildSupportTable();
}

void CleanupRectTransformTests() {}

ObjectModelTestStep s_RectTransformTestStep(13, &InitRectTransformTests, &CleanupRectTransformTests);

// Calls that reached the script side since the last reset. Tests set it back to 0 after their own
// preparation when they need an exact count.
int s_ReapplyCalls = 0;
void CountReapply(ScriptingObjectPtr)
{
    ++s_ReapplyCalls;
}

typedef std::vector<std::string> Names;

class RectTransformTest : public GameObjectTestBase
{
protected:
    void SetUp() override
    {
        GameObjectTestBase::SetUp();
        // The class registered its own handlers after the test step built the table.
        GetMessageHandler().BuildSupportTable();
        s_ReapplyCalls = 0;
    }
    void TearDown() override
    {
        GameObjectTestBase::TearDown();
        // The manager slot and the invoker are global, so a test that filled them would otherwise
        // leave them set for the next one.
        SetManagedCodeManagerPresent(false);
    }

    // A game object whose transform is a rect transform, optionally under a parent, with a
    // test component that records messages under the given name.
    RectTransform& MakeRect(const char* name, GameObject* parent = nullptr)
    {
        // The rect transform is requested at creation, so the game object has it from the start
        // and no plain transform has to be replaced.
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "RectTransform", nullptr);
        Track(gameObject);
        RectTransform* rect = gameObject->QueryComponent<RectTransform>();
        EXPECT_NE(nullptr, rect);
        if (parent != nullptr)
        {
            // With false the world position is not kept: the layout values stay at their defaults
            // and the position follows from them under the new parent.
            EXPECT_TRUE(rect->SetParent(parent->QueryTransform(), false));
        }
        // Added after the parenting, so the messages of that step are not recorded. Adding a
        // component can leave events of its own, which is why tests clear the list or filter it by
        // message name.
        Add<TestComponent>(*gameObject, name);
        return *rect;
    }
    // A rect transform whose own rect is (0, 0, width, height): pivot (0, 0) under a plain
    // transform.
    RectTransform& MakeCanvas(const char* name, float width, float height)
    {
        RectTransform& canvas = MakeRect(name);
        // A pivot of (0, 0) puts the rect's origin at 0, so an anchor corner inside it is simply
        // the anchor times the size: (0.5, 0.5) in a 200 by 100 canvas gives (100, 50).
        canvas.SetPivot(Vector2f(0, 0));
        canvas.SetSizeDelta(Vector2f(width, height));
        return canvas;
    }
    static GameObject* Owner(RectTransform& rect) { return rect.GetGameObjectPtr(); }

    // The script side sees calls only while a managed code manager exists.
    void SetManagedCodeManagerPresent(bool present)
    {
        GetManagerContext().m_Managers[ManagerContext::kManagedCodeManager] = present ? m_StandInManager : nullptr;
        // The invokers are copied, changed in one member and written back, so the others keep
        // their values.
        CoreScriptMethodInvokers invokers = GetCoreScriptMethodInvokers();
        invokers.sendReapplyDrivenProperties = present ? &CountReapply : nullptr;
        SetCoreScriptMethodInvokers(invokers);
    }
    // The object does nothing but fill the manager slot with a pointer that is not null; the tests
    // pass the game object of the rect they examine.
    void MakeScriptSideObservable(Object& standIn)
    {
        m_StandInManager = &standIn;
        SetManagedCodeManagerPresent(true);
    }

    // Nonzero while a move made through the transform setters waits to be folded in. The result is
    // the masked bit itself, not 0 or 1, so tests compare it with 0. The change system must be
    // registered, since its -1 from before is no valid shift count.
    uint64_t PendingMove(RectTransform& rect)
    {
        const TransformAccess access = rect.GetTransformAccess();
        return access.hierarchy->changed[access.index] & (uint64_t(1) << RectTransform::GetChangeSystem());
    }

    Object* m_StandInManager = nullptr;
};

// EXPECT_FLOAT_EQ accepts a difference of up to 4 units in the last place, which absorbs the
// rounding of the layout arithmetic.
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

// Steps through neighbouring floats by adding to the bit pattern, which works as long as the sign
// does not change. Floats near 50 are 2^-18 apart, so 10 steps give about 50.000038. For a
// negative value, positive steps lead away from zero.
float NextFloat(float value, int steps)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    bits += steps;
    std::memcpy(&value, &bits, sizeof(bits));
    return value;
}
} // namespace

TEST_F(RectTransformTest, ClassAndSystemsAreRegistered)
{
    EXPECT_STREQ("UI", TypeOf<RectTransform>()->classNamespace);
    EXPECT_EQ(224, TypeOf<RectTransform>()->persistentTypeID);
    // These two must stop the test on failure, because the number is used as a shift count further
    // down.
    ASSERT_GE(RectTransform::GetChangeSystem(), 0);
    ASSERT_GE(RectTransform::GetParentHierarchyChangeSystem(), 0);
    EXPECT_STREQ("gRectTransformGlobalTChangeSystem",
                 GetTransformChangeDispatch().GetSystemName(RectTransform::GetChangeSystem()).c_str());
    EXPECT_STREQ(
        "gRectTransformParentHierarchyChangeSystem",
        GetTransformHierarchyChangeDispatch().GetSystemName(RectTransform::GetParentHierarchyChangeSystem()).c_str());
    EXPECT_EQ(&RectTransform::ProcessMovedRectTransforms, GetOptionalModuleHook(kHookProcessMovedRectTransforms));

    // A rect transform's slot is interested in the rect transform's systems; a plain transform's
    // is not.
    RectTransform& rect = MakeRect("Rect");
    Transform& plain = *MakeGameObject("Plain").QueryTransform();
    const uint64_t bit = uint64_t(1) << RectTransform::GetChangeSystem();
    // The interest mask belongs to one slot of the hierarchy, so it is read at the index of the
    // transform in question.
    EXPECT_NE(0u, rect.GetTransformAccess().hierarchy->interest[rect.GetTransformIndex()] & bit);
    EXPECT_EQ(0u, plain.GetTransformAccess().hierarchy->interest[plain.GetTransformIndex()] & bit);
}

TEST_F(RectTransformTest, NewRectTransformHasTheDefaultLayout)
{
    RectTransform& rect = MakeRect("Rect");
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetAnchorMin());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetAnchorMax());
    EXPECT_EQ(Vector2f(0, 0), rect.GetAnchoredPosition());
    EXPECT_EQ(Vector2f(100, 100), rect.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetPivot());
    // Asked before GetRect, which would bring a dirty rect up to date and hide the difference.
    // Creation alone has to leave the rect current.
    EXPECT_FALSE(rect.IsRectDirty());
    // The origin is minus pivot times size: -0.5 · 100 = -50 on both axes.
    ExpectRect(Rectf(-50, -50, 100, 100), rect.GetRect());
}

// Under a plain transform the parent rectangle is empty at the origin: the local position is the
// anchored position and the size is the size delta, whatever the anchors.
TEST_F(RectTransformTest, PlainTransformParentGivesAnEmptyParentRect)
{
    GameObject& parent = MakeGameObject("Plain");
    // The scale must not show in any result below, because position and rect are expressed in
    // local units.
    parent.QueryTransform()->SetLocalScale(Vector3f(3, 3, 3));
    RectTransform& rect = MakeRect("Rect", &parent);
    rect.SetAnchorMin(Vector2f(0.2f, 0.1f));
    rect.SetAnchorMax(Vector2f(0.9f, 0.7f));
    rect.SetPivot(Vector2f(0.25f, 1.0f));
    rect.SetAnchoredPosition(Vector2f(10, 20));
    rect.SetSizeDelta(Vector2f(30, 40));
    const Vector3f local = rect.GetLocalPosition();
    EXPECT_EQ(10.0f, local.x);
    EXPECT_EQ(20.0f, local.y);
    // -0.25 · 30 = -7.5 and -1 · 40 = -40.
    ExpectRect(Rectf(-7.5f, -40, 30, 40), rect.GetRect());
    // The same rectangle seen from the parent: the local position is added, so 10 - 7.5 = 2.5 and
    // 20 - 40 = -20.
    ExpectRect(Rectf(2.5f, -20, 30, 40), rect.CalculateRect());
}

TEST_F(RectTransformTest, DefaultsUnderAParentRect)
{
    RectTransform& canvas = MakeCanvas("Canvas", 200, 100);
    ExpectRect(Rectf(0, 0, 200, 100), canvas.GetRect());
    RectTransform& rect = MakeRect("Rect", Owner(canvas));

    Vector2f anchorMin, anchorMax;
    rect.GetParentAnchorCorners(anchorMin, anchorMax);
    // Both corners coincide because the default anchors are equal: 0.5 · 200 = 100 and 0.5 · 100 =
    // 50.
    EXPECT_EQ(Vector2f(100, 50), anchorMin);
    EXPECT_EQ(Vector2f(100, 50), anchorMax);
    EXPECT_EQ(Vector3f(100, 50, 0), rect.GetLocalPosition());
    ExpectRect(Rectf(-50, -50, 100, 100), rect.GetRect());

    rect.SetAnchoredPosition(Vector2f(5, -5));
    EXPECT_EQ(Vector3f(105, 45, 0), rect.GetLocalPosition());

    // Stretched anchors follow the parent's size.
    rect.SetAnchorMin(Vector2f(0, 0));
    rect.SetAnchorMax(Vector2f(1, 1));
    rect.SetSizeDelta(Vector2f(-20, -10));
    // The anchor corners now span the canvas, so the size is 200 - 20 = 180 by 100 - 10 = 90, and
    // the centred pivot puts the origin at (-90, -45).
    ExpectRect(Rectf(-90, -45, 180, 90), rect.GetRect());
    // The position is unchanged by the stretching: the pivot picks the point halfway between (0,
    // 0) and (200, 100), again (100, 50), and the anchored position (5, -5) is added.
    EXPECT_EQ(Vector3f(105, 45, 0), rect.GetLocalPosition());
}

// Moving a rect transform through the transform setters and reading the anchored position gives
// the value that reproduces the new position.
TEST_F(RectTransformTest, MovesThroughTransformSettersFoldIntoTheAnchoredPosition)
{
    RectTransform& canvas = MakeCanvas("Canvas", 200, 100);
    RectTransform& rect = MakeRect("Rect", Owner(canvas));
    rect.SetAnchorMin(Vector2f(0, 0));
    rect.SetAnchorMax(Vector2f(1, 1));

    rect.SetLocalPosition(Vector3f(30, 20, 7));
    // The transform setter only marks the move. This has to be checked before the next line, whose
    // getter consumes the mark.
    EXPECT_NE(0u, PendingMove(rect));
    // The anchor point is (100, 50), so 30 - 100 = -70 and 20 - 50 = -30. z has no part in the
    // anchored position.
    EXPECT_EQ(Vector2f(-70, -30), rect.GetAnchoredPosition());
    EXPECT_EQ(0u, PendingMove(rect));
    EXPECT_EQ(Vector3f(30, 20, 7), rect.GetLocalPosition());
    // Computed from the layout values alone, so it shows that the folded position leads back to
    // the same place.
    EXPECT_EQ(Vector3f(30, 20, 7), rect.CalculateLocalPosition());

    // The optional-module hook folds every pending move in.
    rect.SetPosition(Vector3f(50, 60, 7));
    EXPECT_NE(0u, PendingMove(rect));
    EXPECT_TRUE(CallOptionalModuleHook(kHookProcessMovedRectTransforms));
    EXPECT_EQ(0u, PendingMove(rect));
    // The canvas sits at the origin without scale, so world and local position agree: 50 - 100 =
    // -50 and 60 - 50 = 10.
    EXPECT_EQ(Vector2f(-50, 10), rect.GetAnchoredPosition());

    // A moved parent: its pending move is folded in when a child asks.
    canvas.SetLocalPosition(Vector3f(1, 2, 0));
    RectTransform& child = MakeRect("Child", Owner(rect));
    // Moved a second time because parenting the child already folds pending moves in; the mark
    // checked next comes from this move.
    canvas.SetLocalPosition(Vector3f(4, 6, 0));
    EXPECT_NE(0u, PendingMove(canvas));
    // The child's own value is untouched by the canvas's move, yet the call clears the mark two
    // levels further up.
    EXPECT_EQ(Vector2f(0, 0), child.GetAnchoredPosition());
    EXPECT_EQ(0u, PendingMove(canvas));
    // The canvas has no parent rect, so its anchor point is the origin and the anchored position
    // equals the local one.
    EXPECT_EQ(Vector2f(4, 6), canvas.GetAnchoredPosition());
}

TEST_F(RectTransformTest, LayoutSettersCompareWithinTenUnitsInTheLastPlace)
{
    RectTransform& rect = MakeRect("Rect");
    rect.SetSizeDelta(Vector2f(50, 0.0f));
    GetComponentEvents().clear();

    EXPECT_FALSE(rect.SetSizeDelta(Vector2f(50, 0.0f)));
    // x lies exactly at the limit of 10 steps, and the two zeros compare as equal although their
    // signs differ.
    EXPECT_FALSE(rect.SetSizeDelta(Vector2f(NextFloat(50, 10), -0.0f)));
    EXPECT_FALSE(rect.SetSizeDelta(Vector2f(NextFloat(50, -10), 0.0f)));
    EXPECT_TRUE(ComponentEventStrings().empty());
    // A refused value is dropped, not stored, so a run of small steps is still measured from 50
    // and cannot creep away unnoticed.
    EXPECT_EQ(Vector2f(50, 0), rect.GetSizeDelta());

    EXPECT_TRUE(rect.SetSizeDelta(Vector2f(NextFloat(50, 11), 0.0f)));
    EXPECT_EQ(Names({"OnRectTransformDimensionsChange:Rect:0"}), ComponentEventStrings());

    // Different signs are equal only when exactly equal: the smallest negative is a change.
    GetComponentEvents().clear();
    // x repeats the held value, so the change comes from y alone: the literal becomes the negative
    // float nearest to zero, one step from zero in size but of the other sign.
    EXPECT_TRUE(rect.SetSizeDelta(Vector2f(NextFloat(50, 11), -1e-45f)));
    EXPECT_EQ(Names({"OnRectTransformDimensionsChange:Rect:0"}), ComponentEventStrings());

    // The anchored position moves the rect without resizing it: no message.
    GetComponentEvents().clear();
    EXPECT_TRUE(rect.SetAnchoredPosition(Vector2f(3, 4)));
    EXPECT_FALSE(rect.SetAnchoredPosition(Vector2f(3, 4)));
    EXPECT_TRUE(ComponentEventStrings().empty());
}

// A change of a rect reaches every descendant whose rect changes, children announcing it before
// their parents; a descendant whose rect stays stops the walk below it.
TEST_F(RectTransformTest, DimensionChangesAreAnnouncedChildrenFirst)
{
    // The tree is Root > A, with B, C and Plain under A, D under C and E under Plain. B and C test
    // siblings, D a level below a rect that keeps its size, and E a plain transform in between.
    RectTransform& root = MakeCanvas("Root", 200, 100);
    RectTransform& a = MakeRect("A", Owner(root));
    RectTransform& b = MakeRect("B", Owner(a));
    RectTransform& c = MakeRect("C", Owner(a));
    RectTransform& d = MakeRect("D", Owner(c));
    GameObject& plain = MakeGameObject("Plain");
    Parent(plain, *Owner(a));
    Add<TestComponent>(plain, "Plain");
    RectTransform& e = MakeRect("E", &plain);
    // C is left out on purpose: it keeps its centred anchors, so a change of A's size cannot
    // change its own.
    for (RectTransform* stretched : {&a, &b, &d, &e})
    {
        stretched->SetAnchorMin(Vector2f(0, 0));
        stretched->SetAnchorMax(Vector2f(1, 1));
        stretched->SetSizeDelta(Vector2f(0, 0));
    }
    c.SetSizeDelta(Vector2f(10, 10)); // fixed size, anchored at the centre
    // The setup above resized rects as well; its messages must not count.
    GetComponentEvents().clear();

    ASSERT_TRUE(root.SetSizeDelta(Vector2f(300, 100)));
    // C is absent because its rect stays the same, and D because the walk ends at C. A follows B
    // since a rect announces itself after its children.
    EXPECT_EQ(Names({"OnRectTransformDimensionsChange:B:0", "OnRectTransformDimensionsChange:A:0",
                     "OnRectTransformDimensionsChange:Root:0"}),
              ComponentEventStrings("OnRectTransformDimensionsChange"));
    // Stretched to Root, A is 300 wide, so its origin is -0.5 · 300 = -150.
    ExpectRect(Rectf(-150, -50, 300, 100), a.GetRect());
    EXPECT_EQ(Vector3f(150, 50, 0), a.GetLocalPosition());
    ExpectRect(Rectf(-150, -50, 300, 100), b.GetRect());
    // E is under a plain transform: its parent rect is empty and the walk does not reach it.
    ExpectRect(Rectf(0, 0, 0, 0), e.GetRect());
    // C stays at the centre of A with its size; so does D inside it.
    ExpectRect(Rectf(-5, -5, 10, 10), c.GetRect());
    // A's rect runs from -150 to 150, so its centre is at 0 in A's own space. The wider parent
    // therefore moves C neither in position nor in size.
    EXPECT_EQ(Vector3f(0, 0, 0), c.GetLocalPosition());
    ExpectRect(Rectf(-5, -5, 10, 10), d.GetRect());
}

TEST_F(RectTransformTest, AwakeModesDecideMessagesAndScriptNotification)
{
    RectTransform& rect = MakeRect("Rect");
    MakeScriptSideObservable(*Owner(rect));
    struct Case
    {
        int mode;
        bool message;
        int notifications;
    };
    // The mode is tested against the bits 1, 4 and 8. Mode 3 contains 1 and stays silent, while 0
    // and 16 contain none of them and send the message. Mode 8 sends no message but still notifies
    // the script side.
    const Case cases[] = {{4, false, 0}, {0, true, 1}, {8, false, 1}, {1, false, 0}, {3, false, 0}, {16, true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // A size other than the default makes the recomputation change the rect from 50 to 100;
        // with an unchanged rect there would be no message to look for.
        rect.SetSizeDelta(Vector2f(50, 50));
        rect.Reset();
        EXPECT_TRUE(rect.IsRectDirty());
        // Cleared only now, so that the setter's message and notifications are not attributed to
        // the awake call.
        GetComponentEvents().clear();
        s_ReapplyCalls = 0;
        rect.AwakeFromLoad(static_cast<AwakeFromLoadMode>(c.mode));
        EXPECT_FALSE(rect.IsRectDirty());
        // Read without an update, so the values can only come from the awake call itself.
        ExpectRect(Rectf(-50, -50, 100, 100), rect.GetRectNoUpdate());
        EXPECT_EQ(c.message ? Names({"OnRectTransformDimensionsChange:Rect:0"}) : Names(),
                  ComponentEventStrings("OnRectTransformDimensionsChange"));
        EXPECT_EQ(c.notifications, s_ReapplyCalls);
    }

    // Without a managed code manager nothing reaches the script side.
    SetManagedCodeManagerPresent(false);
    s_ReapplyCalls = 0;
    rect.AwakeFromLoad(kAwakeFromLoadDefault);
    EXPECT_EQ(0, s_ReapplyCalls);
}

// Awaking with a pending move keeps the position the anchors give.
TEST_F(RectTransformTest, AwakeReplacesAPendingMoveByTheAnchoredPosition)
{
    RectTransform& rect = MakeRect("Rect");
    rect.SetAnchoredPosition(Vector2f(10, 10));
    // Leaves a pending move that contradicts the anchored position (10, 10); the mode of the awake
    // call decides which of the two wins.
    rect.SetLocalPosition(Vector3f(40, 40, 0));
    rect.AwakeFromLoad(kAwakeFromLoadFromCode);
    // Without a parent the anchor point is the origin, so the anchored position (10, 10) is also
    // the local position.
    EXPECT_EQ(Vector3f(10, 10, 0), rect.GetLocalPosition());

    // Activation folds the move in first.
    rect.SetLocalPosition(Vector3f(40, 40, 0));
    rect.AwakeFromLoad(kAwakeFromLoadActivation);
    EXPECT_EQ(Vector3f(40, 40, 0), rect.GetLocalPosition());
    EXPECT_EQ(Vector2f(40, 40), rect.GetAnchoredPosition());
}

TEST_F(RectTransformTest, ResetAndReplacementDefaults)
{
    RectTransform& rect = MakeRect("Rect");
    // Gives the five layout values something other than their defaults, so that a value the reset
    // missed would show. It is used again for the replacement case below.
    auto scramble = [&]
    {
        rect.SetAnchorMin(Vector2f(0.1f, 0.2f));
        rect.SetAnchorMax(Vector2f(0.3f, 0.4f));
        rect.SetAnchoredPosition(Vector2f(7, 8));
        rect.SetSizeDelta(Vector2f(9, 10));
        rect.SetPivot(Vector2f(0, 1));
    };
    scramble();
    rect.Reset();
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetAnchorMin());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetAnchorMax());
    EXPECT_EQ(Vector2f(0, 0), rect.GetAnchoredPosition());
    EXPECT_EQ(Vector2f(100, 100), rect.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetPivot());
    // Reset itself computes no rect. The checks above leave the flag alone, and GetRect on the
    // next line is what does the work.
    EXPECT_TRUE(rect.IsRectDirty());
    ExpectRect(Rectf(-50, -50, 100, 100), rect.GetRect());

    // After replacing a plain transform the anchored position stays; without a sprite renderer
    // the context changes nothing.
    scramble();
    rect.OnTransformReplaced();
    // The one value that survives: code replacing a transform has already turned its local
    // position into an anchored position, which the defaults would wipe out.
    EXPECT_EQ(Vector2f(7, 8), rect.GetAnchoredPosition());
    EXPECT_EQ(Vector2f(100, 100), rect.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetPivot());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetAnchorMin());
}

TEST_F(RectTransformTest, DeactivateAnnouncesRemovalToTheSubtree)
{
    RectTransform& rect = MakeRect("Rect");
    MakeRect("Child", Owner(rect));
    MakeScriptSideObservable(*Owner(rect));
    GetComponentEvents().clear();

    // An ordinary deactivation leaves the component in place, so no removal is announced, but the
    // script side is told anyway.
    rect.Deactivate(kNormalDeactivate);
    EXPECT_TRUE(ComponentEventStrings("OnRectTransformRemoved").empty());
    EXPECT_EQ(1, s_ReapplyCalls);

    rect.Deactivate(kWillDestroySingleComponentDeactivate);
    // The removal goes to the parent before the child, the reverse of the order used for dimension
    // changes.
    EXPECT_EQ(Names({"OnRectTransformRemoved:Rect:0", "OnRectTransformRemoved:Child:0"}),
              ComponentEventStrings("OnRectTransformRemoved"));
    // The counter was not reset, so this is one call for each of the two deactivations.
    EXPECT_EQ(2, s_ReapplyCalls);
}

TEST_F(RectTransformTest, SetLocalPositionZ)
{
    RectTransform& rect = MakeRect("Rect");
    rect.SetAnchoredPosition(Vector2f(3, 4));
    MakeScriptSideObservable(*Owner(rect));
    // z is already 0, so neither an update nor a notification may follow.
    rect.SetLocalPositionZ(0.0f);
    EXPECT_EQ(0, s_ReapplyCalls);
    rect.SetLocalPositionZ(-2.5f);
    EXPECT_EQ(Vector3f(3, 4, -2.5f), rect.GetLocalPosition());
    EXPECT_EQ(1, s_ReapplyCalls);
    // The full update started by the new z must leave the anchored position as it was.
    EXPECT_EQ(Vector2f(3, 4), rect.GetAnchoredPosition());
}

// A new parent recomputes the layout under the new parent's rect.
TEST_F(RectTransformTest, NewParentUpdatesTheLayout)
{
    RectTransform& small = MakeCanvas("Small", 100, 50);
    RectTransform& large = MakeCanvas("Large", 400, 300);
    RectTransform& rect = MakeRect("Rect", Owner(small));
    rect.SetAnchorMin(Vector2f(0, 0));
    rect.SetAnchorMax(Vector2f(1, 1));
    rect.SetSizeDelta(Vector2f(0, 0));
    // Both anchors span the parent and the size delta is zero, so the rect has the parent's size,
    // 100 by 50, around a centred pivot.
    ExpectRect(Rectf(-50, -25, 100, 50), rect.GetRect());
    GetComponentEvents().clear();

    ASSERT_TRUE(rect.SetParent(large.GetGameObjectPtr()->QueryTransform(), false));
    // GetRectNoUpdate proves that re-parenting did the update, not the read. The new parent gives
    // 400 by 300, hence the origin (-200, -150).
    ExpectRect(Rectf(-200, -150, 400, 300), rect.GetRectNoUpdate());
    // The point halfway across the new parent: 0.5 · 400 = 200 and 0.5 · 300 = 150.
    EXPECT_EQ(Vector3f(200, 150, 0), rect.GetLocalPosition());
    EXPECT_EQ(Names({"OnRectTransformDimensionsChange:Rect:0"}),
              ComponentEventStrings("OnRectTransformDimensionsChange"));
}

// Re-parenting with the world position kept keeps the world position and the size.
TEST_F(RectTransformTest, ReparentingKeepsWorldPositionAndSize)
{
    RectTransform& first = MakeCanvas("First", 200, 100);
    RectTransform& second = MakeCanvas("Second", 50, 80);
    // An offset and a scale make the second parent's space differ from the world, so keeping the
    // local values by mistake would fail the test.
    second.SetLocalPosition(Vector3f(30, -20, 0));
    second.SetLocalScale(Vector3f(2, 2, 2));
    RectTransform& rect = MakeRect("Rect", Owner(first));
    rect.SetAnchorMin(Vector2f(0.25f, 0));
    rect.SetAnchorMax(Vector2f(0.75f, 1));
    rect.SetAnchoredPosition(Vector2f(12, 6));
    // The anchors span 100 by 100 units of the first canvas, so the rect is 90 by 80 with its
    // pivot at (112, 56).
    rect.SetSizeDelta(Vector2f(-10, -20));
    const Vector3f world = rect.GetPosition();
    // Copied by value: GetRect returns a reference to the stored rectangle, which the re-parenting
    // may rewrite.
    const Rectf before = rect.GetRect();

    ASSERT_TRUE(rect.SetParent(second.GetGameObjectPtr()->QueryTransform(), true));
    const Vector3f after = rect.GetPosition();
    // World (112, 56) becomes local ((112 - 30) / 2, (56 + 20) / 2) = (41, 38) under the second
    // canvas. The tolerance allows for rounding on the way there and back.
    EXPECT_NEAR(world.x, after.x, 1e-4f);
    EXPECT_NEAR(world.y, after.y, 1e-4f);
    EXPECT_NEAR(world.z, after.z, 1e-4f);
    // The size is compared in local units; the new parent's scale of 2 is not divided out of it.
    EXPECT_NEAR(before.width, rect.GetRect().width, 1e-4f);
    EXPECT_NEAR(before.height, rect.GetRect().height, 1e-4f);
    // The layout values describe the new place.
    const Vector3f fromLayout = rect.CalculateLocalPosition();
    const Vector3f local = rect.GetLocalPosition();
    // Guards against a position that was restored without adjusting the layout values: the next
    // update would then move the rect away.
    EXPECT_NEAR(fromLayout.x, local.x, 1e-4f);
    EXPECT_NEAR(fromLayout.y, local.y, 1e-4f);
}

// Re-parenting any rect transform first folds in the moves still pending everywhere.
TEST_F(RectTransformTest, ParentChangeProcessesPendingMoves)
{
    RectTransform& moved = MakeRect("Moved");
    RectTransform& other = MakeRect("Other");
    GameObject& parent = MakeGameObject("Parent");
    // The moved rect is no relative of the one that gets a new parent, so only a pass over the
    // pending moves of other hierarchies can reach it.
    moved.SetLocalPosition(Vector3f(5, 6, 0));
    EXPECT_NE(0u, PendingMove(moved));
    ASSERT_TRUE(other.SetParent(parent.QueryTransform()));
    EXPECT_EQ(0u, PendingMove(moved));
    EXPECT_EQ(Vector2f(5, 6), moved.GetAnchoredPosition());
}

TEST_F(RectTransformTest, StoredFormRoundTrips)
{
    RectTransform& rect = MakeRect("Rect");
    rect.SetAnchorMin(Vector2f(0.1f, 0.2f));
    rect.SetAnchorMax(Vector2f(0.7f, 0.8f));
    rect.SetAnchoredPosition(Vector2f(-3, 4));
    rect.SetSizeDelta(Vector2f(33, 44));
    rect.SetPivot(Vector2f(0.25f, 0.75f));

    TypeTree tree;
    TypeTreeGenerate generate(tree);
    // The same transfer function describes, writes and reads the fields, depending on the object
    // passed to it; here it builds the tree.
    rect.VirtualTransfer(generate);
    const char* const names[] = {"m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"};
    int previous = -1;
    for (const char* name : names)
    {
        const int node = tree.FindChild(0, name);
        ASSERT_NE(TypeTree::kNone, node) << name;
        // Rising node indices show that the fields are stored in the order of the name list. Plain
        // binary reading depends on that order, because the data carries no names.
        EXPECT_GT(node, previous) << name;
        previous = node;
        EXPECT_STREQ("Vector2f", tree.GetTypeName(node));
        EXPECT_EQ(0x200000u, tree.GetNode(node).m_MetaFlag & 0x200000u) << name;
        EXPECT_EQ(2, tree.GetChildCount(node));
        EXPECT_EQ(4, tree.GetNode(tree.FindChild(node, "x")).m_ByteSize);
        EXPECT_EQ(4, tree.GetNode(tree.FindChild(node, "y")).m_ByteSize);
    }
    // The transform's own fields come before those added by the rect transform.
    EXPECT_LT(tree.FindChild(0, "m_LocalScale"), tree.FindChild(0, "m_AnchorMin"));

    // The links to parent and children are left out, so the data can be read into another object.
    // Readers need the same flag, or they would expect fields that were not written.
    BinaryWrite writer(kTransferNoHierarchyLinks);
    rect.VirtualTransfer(writer);
    auto check = [](RectTransform& back)
    {
        EXPECT_EQ(Vector2f(0.1f, 0.2f), back.GetAnchorMin());
        EXPECT_EQ(Vector2f(0.7f, 0.8f), back.GetAnchorMax());
        EXPECT_EQ(Vector2f(-3, 4), back.GetAnchoredPosition());
        EXPECT_EQ(Vector2f(33, 44), back.GetSizeDelta());
        EXPECT_EQ(Vector2f(0.25f, 0.75f), back.GetPivot());
        // Reading fills in the layout values only; the rect is left to be computed on next use.
        EXPECT_TRUE(back.IsRectDirty());
    };
    {
        RectTransform& back = MakeRect("Plain read");
        BinaryRead reader(writer.GetData(), writer.GetSize(), kTransferNoHierarchyLinks);
        back.VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
        check(back);
    }
    {
        RectTransform& back = MakeRect("Checked read");
        // The first tree includes the hierarchy links and so does not describe this data. The
        // checked reader needs a tree generated with the flag used for writing.
        TypeTree treeWithoutLinks;
        TypeTreeGenerate withoutLinks(treeWithoutLinks, kTransferNoHierarchyLinks);
        rect.VirtualTransfer(withoutLinks);
        SafeBinaryRead reader(treeWithoutLinks, writer.GetData(), writer.GetSize(), kTransferNoHierarchyLinks);
        back.VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
        check(back);

        // Older data stored the anchored position as "m_Position".
        const int node = treeWithoutLinks.FindChild(0, "m_AnchoredPosition");
        ASSERT_NE(TypeTree::kNone, node);
        // Only the name in the tree changes, not the bytes, so the reader has to match the old
        // name to today's field.
        treeWithoutLinks.SetFieldName(node, "m_Position");
        RectTransform& old = MakeRect("Old read");
        SafeBinaryRead oldReader(treeWithoutLinks, writer.GetData(), writer.GetSize(), kTransferNoHierarchyLinks);
        old.VirtualTransfer(oldReader);
        EXPECT_FALSE(oldReader.HasError());
        check(old);
    }
}

TEST_F(RectTransformTest, AnimationBindingReadsAndWritesTheLayout)
{
    // The class registers its binding with the animation interface, here a recording one.
    UnregisterRectTransformAnimationBinding();
    IAnimationBinding* binding = nullptr;
    {
        RecordingAnimationInterface animation;
        RegisterRectTransformAnimationBinding();
        binding = animation.Find(TypeOf<RectTransform>(), 28);
    }
    ASSERT_NE(nullptr, binding);
    // The pointer stays usable after the recording interface has gone out of scope, because the
    // binding's own source file keeps the object.
    EXPECT_EQ(GetRectTransformAnimationBinding(), binding);

    RectTransform& rect = MakeRect("Rect");
    MakeScriptSideObservable(*Owner(rect));
    struct Case
    {
        const char* attribute;
        float value;
    };
    // Listed in the order of registration, since the loop compares the property index with a
    // running count. The values differ from the defaults (0 for the positions, 0.5 for anchors and
    // pivot, 100 for the size), so a first write is a real change.
    const Case cases[] = {
        {"m_LocalPosition.z", -3}, {"m_AnchoredPosition.x", 11}, {"m_AnchoredPosition.y", 12}, {"m_AnchorMin.x", 0.1f},
        {"m_AnchorMin.y", 0.2f},   {"m_AnchorMax.x", 0.8f},      {"m_AnchorMax.y", 0.9f},      {"m_SizeDelta.x", 50},
        {"m_SizeDelta.y", 60},     {"m_Pivot.x", 0.0f},          {"m_Pivot.y", 1.0f},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        GenericBinding generic;
        ASSERT_TRUE(binding->CreateBinding(c.attribute, false, generic));
        // The binding identifies a property by the hash of its name, which is what ResolveBinding
        // later looks up.
        EXPECT_EQ(GenericPropertyNameHash(c.attribute), generic.attribute);
        BoundCurve bound;
        EXPECT_EQ(GetAnimatedValueKind(kAnimatedFloat), binding->ResolveBinding(rect, generic, bound));
        EXPECT_EQ(index++, bound.propertyIndex);
        s_ReapplyCalls = 0;
        binding->WriteFloat(bound, c.value);
        EXPECT_EQ(c.value, binding->ReadFloat(bound));
        EXPECT_EQ(1, s_ReapplyCalls);
        // The same value once more: the setter reports no change, so the count must stay at 1.
        binding->WriteFloat(bound, c.value);
        EXPECT_EQ(1, s_ReapplyCalls) << "an unchanged value does not reach the script side";
    }
    // x and y were written one after the other; had the write of y not kept the other axis, x
    // would no longer be 11.
    EXPECT_EQ(Vector2f(11, 12), rect.GetAnchoredPosition());
    EXPECT_EQ(Vector2f(50, 60), rect.GetSizeDelta());
    EXPECT_EQ(-3.0f, rect.GetLocalPosition().z);

    GenericBinding unknown;
    // Of the local position only z is registered, since x and y follow from the anchored position.
    EXPECT_FALSE(binding->CreateBinding("m_LocalPosition.x", false, unknown));
    BoundCurve bound;
    // The hash is set by hand because CreateBinding refuses unknown names; this reaches the lookup
    // with a hash the table does not hold.
    unknown.attribute = GenericPropertyNameHash("m_Rect.width");
    EXPECT_EQ(nullptr, binding->ResolveBinding(rect, unknown, bound));
    EXPECT_EQ(0, binding->ReadObjectReference(bound));
    binding->WriteObjectReference(bound, 5);
    EXPECT_TRUE(binding->NameQuery(rect, "m_AnchorMin.x").empty());
    EXPECT_TRUE(binding->PathQuery(bound).empty());
}

TEST(GenericPropertyBinding, TableRefusesOverflowAndDuplicates)
{
    struct Accessors
    {
        static float Get(Object&) { return 1.0f; }
        static void Set(Object&, float) {}
    };
    // Room for two entries is the smallest table in which a duplicate can be refused while a place
    // is still free.
    GenericPropertyBindingT<2ul> table;
    EXPECT_TRUE(table.Register("a", kGenericPropertyFloat, &Accessors::Get, &Accessors::Set));
    LogCapture capture;
    // One place is free here, so the refusal is due to the repeated name and not to the capacity.
    EXPECT_FALSE(table.Register("a", kGenericPropertyFloat, &Accessors::Get, &Accessors::Set));
    EXPECT_TRUE(table.Register("b", kGenericPropertyFloat, &Accessors::Get, &Accessors::Set));
    EXPECT_FALSE(table.Register("c", kGenericPropertyFloat, &Accessors::Get, &Accessors::Set));
    EXPECT_FALSE(table.Register("d", kGenericPropertyFloat, nullptr, &Accessors::Set));
    EXPECT_TRUE(capture.Contains("registered twice"));
    EXPECT_TRUE(capture.Contains("at most 2 properties"));
    // Refused entries take no place: "b" still received index 1 after the second "a" was turned
    // down.
    EXPECT_EQ(2u, table.GetCount());
    EXPECT_EQ(1, table.FindPropertyIndex("b"));
    EXPECT_EQ(-1, table.FindPropertyIndex("c"));
    // The cast gives the null pointer the type of a name, and a null name is reported as not
    // found.
    EXPECT_EQ(-1, table.FindPropertyIndex(static_cast<const char*>(nullptr)));
}

namespace
{
// The layout setters one by one, against the value they hold.
class RectTransformSetterTest : public RectTransformTest
{
};

struct LayoutSetter
{
    const char* what;
    bool (RectTransform::*set)(const Vector2f&);
    // A plain function instead of a member pointer, because GetAnchoredPosition returns by value
    // and is not const, unlike the other getters.
    const Vector2f& (*get)(RectTransform&);
    bool announcesChange; // a changed value changes the rect's offset or size
};

const Vector2f& HeldAnchoredPosition(RectTransform& rect)
{
    // Static storage gives the returned reference something to point at. The next call overwrites
    // it, so a result has to be used before asking again.
    static Vector2f value;
    value = rect.GetAnchoredPosition();
    return value;
}
const Vector2f& HeldSizeDelta(RectTransform& rect)
{
    return rect.GetSizeDelta();
}
const Vector2f& HeldPivot(RectTransform& rect)
{
    return rect.GetPivot();
}

// The anchored position moves the rect without changing its offset or size in its own space, hence
// false. A new pivot shifts the offset even though the size stays.
const LayoutSetter kLayoutSetters[] = {
    {"anchored position", &RectTransform::SetAnchoredPosition, &HeldAnchoredPosition, false},
    {"size delta", &RectTransform::SetSizeDelta, &HeldSizeDelta, true},
    {"pivot", &RectTransform::SetPivot, &HeldPivot, true},
};

// Stricter than ==: it tells +0 from -0, which shows whether a value was stored exactly or an
// almost equal one was kept.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}
} // namespace

TEST_F(RectTransformSetterTest, TheHeldValueChangesNothingAndOneUnitInTheLastPlaceIsAChange)
{
    for (const LayoutSetter& setter : kLayoutSetters)
    {
        SCOPED_TRACE(setter.what);
        RectTransform& canvas = MakeCanvas("Canvas", 200, 100);
        RectTransform& rect = MakeRect("Rect", Owner(canvas));
        // These values differ from the defaults of the three setters, so the first write must
        // report a change.
        ASSERT_TRUE((rect.*setter.set)(Vector2f(0.25f, 0.75f)));
        // Taken as copies, so that the later comparison is not made between the stored rect and
        // itself.
        const Rectf rectBefore = rect.GetRect();
        const Vector3f positionBefore = rect.GetLocalPosition();
        GetComponentEvents().clear();

        // The value it holds: false, nothing recomputed, nothing sent.
        EXPECT_FALSE((rect.*setter.set)(Vector2f(0.25f, 0.75f)));
        EXPECT_TRUE(ComponentEventStrings().empty());
        EXPECT_EQ(rect.GetRect(), rectBefore);
        EXPECT_EQ(rect.GetLocalPosition(), positionBefore);

        // x 5 units away, y held: no change, and x keeps its old bits.
        EXPECT_FALSE((rect.*setter.set)(Vector2f(NextFloat(0.25f, 5), 0.75f)));
        EXPECT_TRUE(SameBits(setter.get(rect).x, 0.25f));
        EXPECT_TRUE(ComponentEventStrings().empty());

        // One unit in the last place past the tolerance is a change, stored whole.
        const float changed = NextFloat(0.25f, 11);
        // The step is about 3.3e-7, yet it still reaches the rect: with the pivot, the offset goes
        // from -25 to roughly -25.00003, which a float can represent.
        EXPECT_TRUE((rect.*setter.set)(Vector2f(changed, 0.75f)));
        EXPECT_TRUE(SameBits(setter.get(rect).x, changed));
        EXPECT_EQ(setter.announcesChange, !ComponentEventStrings().empty());

        // x 5 units away and y 20: both new components are stored.
        GetComponentEvents().clear();
        // y exceeds the tolerance while x alone would not. A setter that decided for each
        // component separately would keep the old x.
        const Vector2f both(NextFloat(changed, 5), NextFloat(0.75f, 20));
        EXPECT_TRUE((rect.*setter.set)(both));
        EXPECT_TRUE(SameBits(setter.get(rect).x, both.x));
        EXPECT_TRUE(SameBits(setter.get(rect).y, both.y));
        if (setter.announcesChange)
        {
            EXPECT_EQ(Names({"OnRectTransformDimensionsChange:Rect:0"}),
                      ComponentEventStrings("OnRectTransformDimensionsChange"));
        }
        else
        {
            EXPECT_TRUE(ComponentEventStrings().empty());
        }
        // The depth must be back at zero after writes that changed something and after writes that
        // did not; a leftover count would stop pending moves from being folded in.
        EXPECT_EQ(0, gRectTransformUpdateDepth);
    }
}

TEST_F(RectTransformSetterTest, PendingMovesAreFoldedInEvenWhenTheWriteChangesNothing)
{
    RectTransform& canvas = MakeCanvas("Canvas", 200, 100);
    RectTransform& rect = MakeRect("Rect", Owner(canvas));
    rect.SetLocalPosition(Vector3f(140, 60, 0)); // through the plain transform setter
    EXPECT_NE(0u, PendingMove(rect));
    // The held value is written back, so the call reports no change, but the pending move must be
    // folded in before that decision.
    EXPECT_FALSE(rect.SetSizeDelta(rect.GetSizeDelta()));
    EXPECT_EQ(0u, PendingMove(rect));
    // The anchor point is (100, 50), so 140 - 100 = 40 and 60 - 50 = 10.
    EXPECT_EQ(Vector2f(40, 10), rect.GetAnchoredPosition());
}

TEST(EqualWithinUlps, TenUnitsInTheLastPlaceAndTheSignRule)
{
    // Steps along the bit pattern. Starting from -1 the same addition leads downwards, which the
    // last case uses.
    auto up = [](float value, int steps) {
        int32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        bits += steps;
        std::memcpy(&value, &bits, sizeof(bits));
        return value;
    };
    const float nan = std::nanf("");
    struct Case
    {
        const char* what;
        Vector2f a, b;
        bool equal;
    };
    // The expectations follow from comparing bit patterns. Infinity comes directly after the
    // largest float, one step away, and so counts as equal. A NaN equals itself here, unlike with
    // ==. The subnormals of opposite sign are tiny, but the sign rule separates them. The two
    // cases with one differing component show that x and y must both match.
    const Case cases[] = {
        {"10 steps above 1", Vector2f(1, 0), Vector2f(up(1.0f, 10), 0), true},
        {"11 steps above 1", Vector2f(1, 0), Vector2f(up(1.0f, 11), 0), false},
        {"+0 and -0", Vector2f(0.0f, 0.0f), Vector2f(-0.0f, -0.0f), true},
        {"smallest subnormals of both signs", Vector2f(1e-45f, 0), Vector2f(-1e-45f, 0), false},
        {"the same NaN", Vector2f(nan, 0), Vector2f(nan, 0), true},
        {"NaN and 1", Vector2f(nan, 0), Vector2f(1, 0), false},
        {"infinity and the largest float", Vector2f(INFINITY, 0), Vector2f(3.4028235e38f, 0), true},
        {"equal x, y differs", Vector2f(2, 1), Vector2f(2, 3), false},
        {"x differs, equal y", Vector2f(1, 2), Vector2f(3, 2), false},
        {"-1 and 10 steps below", Vector2f(-1, 0), Vector2f(up(-1.0f, 10), 0), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EqualWithinUlps(c.a, c.b, 10), c.equal) << c.what;
}
