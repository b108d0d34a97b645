/*
 * Calls the native bodies behind the script side's Object functions, each resolved from its script
 * signature and called through a plain function pointer. The tests build game objects with the
 * fixture's helpers, hand their script wrappers to the call and then look at the engine side:
 * names, transforms, scenes, hide flags, log text, or whether an instance ID still leads to an
 * object. Deferred destruction shows only once RunFrameAt has run a pass, so those tests look both
 * before and after it. Copies made by a binding are added to m_Created by hand, because no fixture
 * helper made them.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/BindingTestFixture.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

using namespace bindingtests;

namespace
{
typedef void (*DestroyFn)(osk::Object*, float);
typedef osk::String* (*ObjectToStringFn)(osk::Object*);
typedef void (*SetNameFn)(osk::Object*, osk::String*);
typedef osk::Object* (*CloneFn)(osk::Object*);
// Position and rotation arrive as untyped addresses, matching the two by-reference parameters in
// the signature of the injected call.
typedef osk::Object* (*InstantiateFn)(osk::Object*, const void*, const void*);
typedef osk::Object* (*FromIDFn)(int32_t);
typedef osk::Array* (*FindFn)(osk::Object*);

// A null string becomes "<null>", which differs from the text "null" that ToString is expected to
// return, so the two outcomes cannot be confused in a comparison.
std::string Utf8(osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : std::string("<null>");
}

using ObjectBindingsTest = DelayedCallBindingTest;

// Two kinds of nothing are tried: a plain null, and a wrapper whose engine object is already gone.
// Neither may raise or log, whether the delay is 0 or 1.
TEST_F(ObjectBindingsTest, DestroyOfNothingIsSilent)
{
    DestroyFn destroy = Resolve<DestroyFn>("TevraEngine.Object::Destroy(TevraEngine.Object,System.Single)");
    GameObject* gone = MakeGameObject("Gone");
    // The wrapper has to be taken while the object still lives; after the destruction it is a
    // script object with no engine object behind it.
    ScriptingObjectPtr stale = Wrap(gone);
    DestroyObjectHighLevel(gone);
    // The capture starts after the engine's own destruction, so the empty text speaks for the two
    // binding calls alone.
    LogCapture capture;
    EXPECT_TRUE(RaisesNothing([&] { destroy(nullptr, 0.0f); }));
    EXPECT_TRUE(RaisesNothing([&] { destroy(stale.Get(), 1.0f); }));
    EXPECT_EQ(capture.Text(), "");
}

// An undelayed Destroy works in two stages: behaviours are switched off during the call itself,
// while the object stays reachable until the next delayed-call pass removes it.
TEST_F(ObjectBindingsTest, DestroyWithoutDelayStopsBehavioursAtOnceAndDestroysInTheNextPass)
{
    DestroyFn destroy = Resolve<DestroyFn>("TevraEngine.Object::Destroy(TevraEngine.Object,System.Single)");
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child");
    TransformOf(*child).SetParent(&TransformOf(*root));
    Component* own = AddComponent(*root, BindingProbe::GetTypeStatic());
    Component* childs = AddComponent(*child, BindingProbe::GetTypeStatic());
    // The ID is kept as a plain number because the pointer may not be used once the object is
    // gone; looking the ID up then gives null.
    const int32_t rootID = root->GetInstanceID();

    destroy(Wrap(root).Get(), 0.0f);
    EXPECT_FALSE(own->GetEnabled());
    // Only the root was passed, so the probe on the child is reached through the transform
    // hierarchy.
    EXPECT_FALSE(childs->GetEnabled());
    EXPECT_NE(Object::IDToPointer(rootID), nullptr);
    // Time has not advanced, yet with a delay of 0 the call is already due, and running the pass
    // is enough.
    RunFrameAt(0.0);
    EXPECT_EQ(Object::IDToPointer(rootID), nullptr);
}

// With a delay of 2 the frame at 1.0 comes too early and the frame at 2.5 is past the due time.
// Until then the component stays enabled, unlike in the undelayed case.
TEST_F(ObjectBindingsTest, DestroyWithDelayWaitsAndLeavesBehavioursRunning)
{
    DestroyFn destroy = Resolve<DestroyFn>("TevraEngine.Object::Destroy(TevraEngine.Object,System.Single)");
    GameObject* target = MakeGameObject("Target");
    Component* probe = AddComponent(*target, BindingProbe::GetTypeStatic());
    const int32_t probeID = probe->GetInstanceID();
    destroy(Wrap(probe).Get(), 2.0f);
    EXPECT_TRUE(probe->GetEnabled());
    RunFrameAt(1.0);
    EXPECT_NE(Object::IDToPointer(probeID), nullptr);
    RunFrameAt(2.5);
    EXPECT_EQ(Object::IDToPointer(probeID), nullptr);
    EXPECT_NE(target->QueryTransform(), nullptr); // only the component went
}

// With these hide flags both ways of destroying must refuse and leave the object alive, even when
// DestroyImmediate gets 1 as its second argument.
TEST_F(ObjectBindingsTest, AnObjectThatMayNotBeDestroyedNowIsKept)
{
    DestroyFn destroy = Resolve<DestroyFn>("TevraEngine.Object::Destroy(TevraEngine.Object,System.Single)");
    auto destroyImmediate = Resolve<void (*)(osk::Object*, ScriptingBool)>(
        "TevraEngine.Object::DestroyImmediate(TevraEngine.Object,System.Boolean)");
    GameObject* target = MakeGameObject("Pinned");
    target->SetHideFlags(64);
    const int32_t id = target->GetInstanceID();
    LogCapture capture;
    destroy(Wrap(target).Get(), 0.0f);
    destroyImmediate(Wrap(target).Get(), 1);
    // A frame is run so that a destruction wrongly queued by Destroy would take effect before the
    // ID is looked up.
    RunFrameAt(1.0);
    EXPECT_NE(Object::IDToPointer(id), nullptr);
    EXPECT_TRUE(capture.Contains("Destroying object \"Pinned\" is not allowed at this time."));
    // Clearing the flags lifts the refusal again, so the object does not stay pinned beyond this
    // test.
    target->SetHideFlags(0);
}

// No frame runs between the call and the checks, so the object must be gone by the time the call
// returns. The wrapper outlives it, but its cached engine pointer must read as null.
TEST_F(ObjectBindingsTest, DestroyImmediateDestroysNowAndIgnoresNull)
{
    auto destroyImmediate = Resolve<void (*)(osk::Object*, ScriptingBool)>(
        "TevraEngine.Object::DestroyImmediate(TevraEngine.Object,System.Boolean)");
    GameObject* target = MakeGameObject("Target");
    const int32_t id = target->GetInstanceID();
    ScriptingObjectPtr wrapper = Wrap(target);
    EXPECT_TRUE(RaisesNothing([&] { destroyImmediate(nullptr, 0); }));
    destroyImmediate(wrapper.Get(), 0);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), nullptr);
}

// The same wrapper is used before and after the destruction. ToString has to cope with a missing
// engine object and return the real text "null", while GetName treats the same wrapper as an
// error.
TEST_F(ObjectBindingsTest, ToStringSaysNullForADestroyedObjectWhileGetNameRaises)
{
    ObjectToStringFn toString = Resolve<ObjectToStringFn>("TevraEngine.Object::ToString(TevraEngine.Object)");
    ObjectToStringFn getName = Resolve<ObjectToStringFn>("TevraEngine.Object::GetName(TevraEngine.Object)");
    GameObject* target = MakeGameObject("Walker");
    ScriptingObjectPtr wrapper = Wrap(target);
    EXPECT_EQ(Utf8(toString(wrapper.Get())), "Walker (TevraEngine.GameObject)");
    EXPECT_EQ(Utf8(getName(wrapper.Get())), "Walker");
    DestroyObjectHighLevel(target);
    EXPECT_EQ(Utf8(toString(wrapper.Get())), "null");
    EXPECT_EQ(Utf8(toString(nullptr)), "null");
    EXPECT_TRUE(RaisesScriptException([&] { getName(wrapper.Get()); }, "System", "NullReferenceException", ""));
}

TEST_F(ObjectBindingsTest, SetNameStoresTheTextAndANullNameAsEmpty)
{
    SetNameFn setName = Resolve<SetNameFn>("TevraEngine.Object::SetName(TevraEngine.Object,System.String)");
    GameObject* target = MakeGameObject("Before");
    ScriptingObjectPtr wrapper = Wrap(target);
    // The two escaped bytes are the UTF-8 form of an accented e, so the name goes from UTF-8 into
    // a script string and must come back as the same bytes.
    setName(wrapper.Get(), osk::NewString("Mech \xC3\xA9lite"));
    EXPECT_STREQ(target->GetName(), "Mech \xC3\xA9lite");
    // A null name is no error here. It replaces the earlier name, and GetName must then return an
    // empty string rather than a null pointer, which EXPECT_STREQ would tell apart.
    setName(wrapper.Get(), nullptr);
    EXPECT_STREQ(target->GetName(), "");
}

// Cloning a component copies the whole game object that carries it, and the answer is the copy's
// own counterpart of that component rather than the new game object.
TEST_F(ObjectBindingsTest, CloneNamesTheCopyAfterTheSourceAndAnswersTheCounterpartComponent)
{
    CloneFn clone = Resolve<CloneFn>("TevraEngine.Object::Internal_CloneSingle(TevraEngine.Object)");
    GameObject* source = MakeGameObject("Enemy");
    Component* probe = AddComponent(*source, BindingProbe::GetTypeStatic());

    osk::Object* copy = clone(Wrap(source).Get());
    GameObject* copied = static_cast<GameObject*>(Scripting::GetCachedPtrFromScriptingWrapper(copy));
    ASSERT_NE(copied, nullptr);
    // The binding made this object, so its ID is recorded by hand among the fixture's created
    // objects.
    m_Created.push_back(copied->GetInstanceID());
    EXPECT_NE(copied, source);
    EXPECT_STREQ(copied->GetName(), "Enemy(Clone)");

    osk::Object* copiedProbe = clone(Wrap(probe).Get());
    Component* component = static_cast<Component*>(Scripting::GetCachedPtrFromScriptingWrapper(copiedProbe));
    ASSERT_NE(component, nullptr);
    // The owner's ID is recorded instead of the component's, because the clone produced a complete
    // game object.
    m_Created.push_back(component->GetGameObject().GetInstanceID());
    EXPECT_TRUE(component->Is<BindingProbe>());
    EXPECT_NE(component, probe);
    // The second clone again starts from the source "Enemy" and not from the first copy, so the
    // suffix appears once.
    EXPECT_STREQ(component->GetGameObject().GetName(), "Enemy(Clone)");
}

// The source stands at (9, 9, 9), which differs from the requested (1, 2, 3) on each axis, so a
// position merely copied from the source would fail all three checks.
TEST_F(ObjectBindingsTest, InstantiatePlacesTheCloneAtThePositionAndRotation)
{
    InstantiateFn instantiate = Resolve<InstantiateFn>(
        "TevraEngine.Object::Internal_InstantiateSingle_Injected(TevraEngine.Object,TevraEngine.Vector3&,"
        "TevraEngine.Quaternion&)");
    GameObject* source = MakeGameObject("Turret");
    TransformOf(*source).SetPosition(Vector3f(9, 9, 9));
    const Vector3f position(1, 2, 3);
    // A turn of 90 degrees about y: the y and w parts are the sine and cosine of half the angle,
    // 45 degrees, both about 0.7071.
    const Quaternionf rotation(0, 0.70710677f, 0, 0.70710677f);
    osk::Object* copy = instantiate(Wrap(source).Get(), &position, &rotation);
    GameObject* copied = static_cast<GameObject*>(Scripting::GetCachedPtrFromScriptingWrapper(copy));
    ASSERT_NE(copied, nullptr);
    m_Created.push_back(copied->GetInstanceID());
    const Vector3f placed = TransformOf(*copied).GetPosition();
    EXPECT_FLOAT_EQ(placed.x, 1);
    EXPECT_FLOAT_EQ(placed.y, 2);
    EXPECT_FLOAT_EQ(placed.z, 3);
    const Quaternionf turned = TransformOf(*copied).GetRotation();
    EXPECT_NEAR(turned.y, 0.70710677f, 1e-5f);
    EXPECT_NEAR(turned.w, 0.70710677f, 1e-5f);
    EXPECT_FLOAT_EQ(TransformOf(*source).GetPosition().x, 9); // the source stays
}

// Null is the answer for ID 0, for an ID that no object carries and for the ID of a destroyed
// object; none of them is treated as an error.
TEST_F(ObjectBindingsTest, FindObjectFromInstanceIDFindsOnlyLiveObjects)
{
    FromIDFn find = Resolve<FromIDFn>("TevraEngine.Object::FindObjectFromInstanceID(System.Int32)");
    GameObject* target = MakeGameObject("Target");
    // Script object pointers are compared here, so the call must return the very wrapper that
    // already stands for the object and not a second one.
    EXPECT_EQ(find(target->GetInstanceID()), Wrap(target).Get());
    EXPECT_EQ(find(0), nullptr);
    EXPECT_EQ(find(0x7ffffff0), nullptr);
    const int32_t id = target->GetInstanceID();
    DestroyObjectHighLevel(target);
    EXPECT_EQ(find(id), nullptr);
}

// The script side finds the ID by adding this offset to the engine pointer, so a wrong offset
// would yield a wrong number without any error. The test does the same read by hand and compares
// it with GetInstanceID.
TEST_F(ObjectBindingsTest, TheInstanceIDSitsAtTheOffsetTheScriptSideReads)
{
    auto offset = Resolve<int32_t (*)()>("TevraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()");
    GameObject* target = MakeGameObject("Target");
    // Objects of several class hierarchies (a game object, an engine component, a scripted one):
    // the offset is where every one of them keeps its ID.
    Object* const objects[] = {target, target->QueryTransform(), AddComponent(*target, BindingProbe::GetTypeStatic()),
                               AddReceiver(*target)};
    for (Object* object : objects)
    {
        ASSERT_NE(object, nullptr);
        SCOPED_TRACE(object->GetClassName());
        int32_t stored = 0;
        // Copying the bytes reads the value at a raw address without forming an int32_t pointer to
        // it.
        memcpy(&stored, reinterpret_cast<const char*>(object) + offset(), sizeof(stored));
        EXPECT_EQ(stored, object->GetInstanceID());
        // A nonzero value shows that a real ID was compared and not two zeros.
        EXPECT_NE(stored, 0);
    }
}

TEST_F(ObjectBindingsTest, FindObjectsOfTypeSkipsInactiveGameObjectsAndRefusesBadTypes)
{
    FindFn find = Resolve<FindFn>("TevraEngine.Object::FindObjectsOfType(System.Type)");
    GameObject* active = MakeGameObject("Active");
    GameObject* inactive = MakeGameObject("Inactive");
    inactive->SetActive(false);
    osk::Array* found = find(TypeOf(CoreClass("GameObject")).Get());
    ASSERT_NE(found, nullptr);
    bool sawActive = false;
    bool sawInactive = false;
    // Other game objects may be alive as well, so the loop looks for the two known ones instead of
    // relying on the length of the array.
    for (uint32_t i = 0; i < Scripting::GetArrayLength(found); ++i)
    {
        Object* object = Scripting::GetCachedPtrFromScriptingWrapper(*Scripting::GetObjectArrayElementPtr(found, i));
        sawActive |= object == active;
        sawInactive |= object == inactive;
    }
    EXPECT_TRUE(sawActive);
    EXPECT_FALSE(sawInactive);
    // The array must have the requested class as its element type, with one dimension, so that
    // script code can treat it as an array of GameObject.
    EXPECT_EQ(Scripting::GetObjectClass(found), Scripting::GetArrayClass(CoreClass("GameObject"), 1));

    LogCapture capture;
    EXPECT_EQ(find(nullptr), nullptr);
    EXPECT_TRUE(capture.Contains("FindAllObjectsOfType: Invalid Type"));
    // String is a valid type but does not derive from the engine's Object, so it is refused with
    // its own message. Both refusals return null instead of an empty array.
    EXPECT_EQ(find(TypeOf(osk::Corlib().string).Get()), nullptr);
    EXPECT_TRUE(capture.Contains("FindAllObjectsOfType: The type has to be derived from TevraEngine.Object. Type is "
                                 "String."));
}

// The child is tried first and must be refused with a log message. The call on the root's
// component must then move the whole root to the kept scene.
TEST_F(ObjectBindingsTest, DontDestroyOnLoadKeepsRootsOnly)
{
    auto keep = Resolve<void (*)(osk::Object*)>("TevraEngine.Object::DontDestroyOnLoad(TevraEngine.Object)");
    ASSERT_NE(GetSceneManagerPtr(), nullptr);
    // Held by reference, because the checks below compare scene addresses.
    TevraScene& kept = GetSceneManager().GetDontDestroyOnLoadScene();
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child");
    TransformOf(*child).SetParent(&TransformOf(*root));
    Component* probe = AddComponent(*root, BindingProbe::GetTypeStatic());

    LogCapture capture;
    keep(Wrap(child).Get());
    EXPECT_TRUE(capture.Contains("DontDestroyOnLoad only works for root GameObjects or components on root "
                                 "GameObjects."));
    // This is checked while the root is still in its first scene, since the child hangs below that
    // root.
    EXPECT_NE(TransformOf(*child).GetScene(), &kept);
    keep(Wrap(probe).Get()); // a component stands for its game object
    EXPECT_EQ(TransformOf(*root).GetScene(), &kept);
}

TEST_F(ObjectBindingsTest, HideFlagsAreStored)
{
    auto setHideFlags =
        Resolve<void (*)(osk::Object*, int32_t)>("TevraEngine.Object::set_hideFlags(TevraEngine.HideFlags)");
    GameObject* target = MakeGameObject("Target");
    setHideFlags(Wrap(target).Get(), 4);
    // The flags are passed in as a signed 32-bit value and read back as an unsigned one, hence 4u.
    EXPECT_EQ(target->GetHideFlags(), 4u);
}
} // namespace
