/*
 * Checks the script-side GameObject calls: creation, layer and active flag, tags, finding,
 * component queries, adding components and SendMessage. Tests resolve a body by its signature,
 * hand it wrappers of real game objects and unwrap what comes back to compare native pointers.
 * Refusals are checked by their exact exception or by captured log text, depending on how the call
 * reports them. The message tests steer receivers through the shared reaction and read the outcome
 * from the shared call list, both of which the fixture resets.
 */
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/Tests/BindingTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

using namespace bindingtests;

namespace
{
// Resolve compares the typeid of these pointer types with that of the registered body, so a
// parameter type changed here fails the check even if it has the same size.
typedef osk::Object* (*GetComponentFn)(osk::Object*, osk::Object*);
typedef osk::Object* (*GetInChildrenFn)(osk::Object*, osk::Object*, ScriptingBool);
// As the calls below show, the first flag picks an array of the searched class over Component[],
// the second widens the search to the hierarchy and the fourth turns it upwards; the third is
// passed as 0 throughout. With a list as the last argument the result goes there and null is
// returned.
typedef osk::Array* (*GetComponentsFn)(osk::Object*, osk::Object*, ScriptingBool, ScriptingBool, ScriptingBool,
                                       ScriptingBool, osk::Object*);
typedef void (*FastPathFn)(osk::Object*, osk::Object*, void*);
// The options enum of the script signature arrives as a plain int32_t.
typedef void (*SendMessageFn)(osk::Object*, osk::String*, osk::Object*, int32_t);

const char* const kSendMessage =
    "TevraEngine.GameObject::SendMessage(System.String,System.Object,TevraEngine.SendMessageOptions)";

// A null wrapper gives null, which FindByNameAndPath relies on for paths that match nothing.
Object* Native(ScriptingObjectPtr wrapper)
{
    return Scripting::GetCachedPtrFromScriptingWrapper(wrapper);
}

// Null gets a visible text of its own, so a failed comparison can tell it from an empty string.
std::string Utf8(osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : std::string("<null>");
}

using GameObjectBindingsTest = BindingTest;

TEST_F(GameObjectBindingsTest, CreatingWithANullNameMakesNewGameObjectBoundToTheScriptObject)
{
    auto create = Resolve<void (*)(osk::Object*, osk::String*)>(
        "TevraEngine.GameObject::Internal_CreateGameObject(TevraEngine.GameObject,System.String)");
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // Only a null name is replaced by the default; an empty one is kept as it is.
    for (const Case& c : {Case{nullptr, "New Game Object"}, Case{"Scout", "Scout"}, Case{"", ""}})
    {
        // The script object exists first and has no native side yet; the call creates the game
        // object and binds the two.
        ScriptingObjectPtr script = Scripting::NewObject(CoreClass("GameObject"));
        create(script.Get(), c.name != nullptr ? osk::NewString(c.name) : nullptr);
        GameObject* created = static_cast<GameObject*>(Native(script.Get()));
        ASSERT_NE(created, nullptr) << c.expected;
        // These objects don't come from MakeGameObject, so they are listed by hand for TearDown to
        // destroy.
        m_Created.push_back(created->GetInstanceID());
        EXPECT_STREQ(created->GetName(), c.expected);
        EXPECT_NE(created->QueryTransform(), nullptr);
        // Native went from script object to game object; this checks the link in the other
        // direction.
        EXPECT_EQ(created->GetCachedScriptingObject(), script);
    }
}

TEST_F(GameObjectBindingsTest, TransformLayerAndActiveFlag)
{
    auto getTransform = Resolve<osk::Object* (*)(osk::Object*)>("TevraEngine.GameObject::get_transform()");
    auto getLayer = Resolve<int32_t (*)(osk::Object*)>("TevraEngine.GameObject::get_layer()");
    auto setLayer = Resolve<void (*)(osk::Object*, int32_t)>("TevraEngine.GameObject::set_layer(System.Int32)");
    auto setActive =
        Resolve<void (*)(osk::Object*, ScriptingBool)>("TevraEngine.GameObject::SetActive(System.Boolean)");
    auto activeSelf = Resolve<ScriptingBool (*)(osk::Object*)>("TevraEngine.GameObject::get_activeSelf()");
    GameObject* parent = MakeGameObject("Parent");
    GameObject* target = MakeGameObject("Target");
    // The parent lets the target's own flag differ from its activity in the hierarchy further
    // down.
    TransformOf(*target).SetParent(&TransformOf(*parent));
    osk::Object* self = Wrap(target).Get();

    EXPECT_EQ(Native(getTransform(self)), target->QueryTransform());

    // 31 is the highest valid layer; 32 and -1 below lie just outside either end of the range.
    setLayer(self, 31);
    EXPECT_EQ(getLayer(self), 31);
    {
        LogCapture capture;
        setLayer(self, 32);
        setLayer(self, -1);
        EXPECT_TRUE(capture.Contains("A game object can only be in one layer. The layer needs to be in the range "
                                     "[0...31]"));
    }
    // The refused values were logged and not clamped or stored.
    EXPECT_EQ(getLayer(self), 31);

    // Any nonzero value is true; activeSelf is the own flag, not activity in the hierarchy.
    parent->SetActive(false);
    setActive(self, 0);
    EXPECT_EQ(activeSelf(self), 0);
    // 2 is read back as 1, so the flag is normalised. The target still isn't active, because its
    // parent was switched off above.
    setActive(self, 2);
    EXPECT_EQ(activeSelf(self), 1);
    EXPECT_FALSE(target->IsActive());
}

TEST_F(GameObjectBindingsTest, TagsAreReadWrittenAndSearched)
{
    auto getTag = Resolve<osk::String* (*)(osk::Object*)>("TevraEngine.GameObject::get_tag()");
    auto setTag = Resolve<void (*)(osk::Object*, osk::String*)>("TevraEngine.GameObject::set_tag(System.String)");
    auto findWithTag =
        Resolve<osk::Object* (*)(osk::String*)>("TevraEngine.GameObject::FindGameObjectWithTag(System.String)");
    // A tag manager is created only if the context has none; an existing one is used and left
    // alone, with tags staying null.
    Object* previous = GetManagerFromContext(ManagerContext::kTagManager);
    TagManager* tags = previous == nullptr ? CreateObjectFromCode<TagManager>() : nullptr;
    if (tags != nullptr)
        SetManagerInContext(ManagerContext::kTagManager, tags);
    // Undoes the setup through a destructor, so it also happens when an ASSERT leaves the test
    // early. It runs at the end of the test body, before the fixture's TearDown, and clears the
    // context before destroying the manager.
    struct Restore
    {
        TagManager* tags;
        ~Restore()
        {
            if (tags != nullptr)
            {
                SetManagerInContext(ManagerContext::kTagManager, nullptr);
                DestroySingleObject(tags);
            }
        }
    } restore{tags};
    ASSERT_NE(GetTagManager(), nullptr);
    GameObject* target = MakeGameObject("Target");
    osk::Object* self = Wrap(target).Get();

    EXPECT_EQ(Utf8(getTag(self)), "Untagged");
    setTag(self, osk::NewString("Player"));
    EXPECT_EQ(Utf8(getTag(self)), "Player");
    EXPECT_EQ(Native(findWithTag(osk::NewString("Player"))), target);
    // "Untagged" is a known tag, so finding nothing gives null; the unknown "Nope" raises an
    // exception further down.
    EXPECT_EQ(findWithTag(osk::NewString("Untagged")), nullptr);
    {
        LogCapture capture;
        // Setting a bad tag only logs and leaves the old one, whereas searching for one raises a
        // script exception.
        setTag(self, osk::NewString("Nope"));
        EXPECT_TRUE(capture.Contains("Tag: Nope is not defined."));
        setTag(self, nullptr);
        EXPECT_TRUE(capture.Contains("Tag: tag name is null or empty."));
    }
    EXPECT_EQ(Utf8(getTag(self)), "Player");

    // Null and empty share one message and the System exception class, while an undefined tag
    // raises the engine's own class.
    EXPECT_TRUE(RaisesScriptException([&] { findWithTag(nullptr); }, "System", "ArgumentException",
                                      "Tag: tag name is null or empty."));
    EXPECT_TRUE(RaisesScriptException([&] { findWithTag(osk::NewString("")); }, "System", "ArgumentException",
                                      "Tag: tag name is null or empty."));
    EXPECT_TRUE(RaisesScriptException([&] { findWithTag(osk::NewString("Nope")); }, "TevraEngine", "TevraException",
                                      "Tag: Nope is not defined."));

    // Sets a tag number directly, without going through a name, to reach a state that set_tag
    // refuses. Reading it back then raises, as no name belongs to it.
    target->SetTag(12345);
    EXPECT_TRUE(
        RaisesScriptException([&] { getTag(self); }, "TevraEngine", "TevraException", "GameObject has undefined tag!"));
}

TEST_F(GameObjectBindingsTest, FindByNameAndPath)
{
    auto find = Resolve<osk::Object* (*)(osk::String*)>("TevraEngine.GameObject::Find(System.String)");
    GameObject* root = MakeGameObject("BindingRoot");
    GameObject* child = MakeGameObject("BindingChild");
    TransformOf(*child).SetParent(&TransformOf(*root));
    struct Case
    {
        const char* path;
        GameObject* expected;
    };
    // A leading slash anchors the path at a root object: "/BindingRoot" matches, but
    // "/BindingChild" does not, because that object has a parent. An empty path finds nothing.
    for (const Case& c :
         {Case{"BindingRoot", root}, Case{"/BindingRoot", root}, Case{"BindingRoot/BindingChild", child},
          Case{"/BindingChild", nullptr}, Case{"", nullptr}, Case{"NoSuchObject", nullptr}})
        EXPECT_EQ(Native(find(osk::NewString(c.path))), c.expected) << c.path;
    // A null name gives null here, unlike FindGameObjectWithTag, which raises on it.
    EXPECT_EQ(find(nullptr), nullptr);
}

TEST_F(GameObjectBindingsTest, ComponentQueriesByEngineTypeScriptClassAndNull)
{
    auto getComponent = Resolve<GetComponentFn>("TevraEngine.GameObject::GetComponent(System.Type)");
    GameObject* target = MakeGameObject("Target");
    BindingScriptHost* receiver = AddReceiver(*target);
    osk::Object* self = Wrap(target).Get();

    EXPECT_EQ(Native(getComponent(self, TypeOf(CoreClass("Transform")).Get())), target->QueryTransform());
    // The search class is a script class, yet the match is the native host that carries an
    // instance of it.
    EXPECT_EQ(Native(getComponent(self, TypeOf(ReceiverClass()).Get())), receiver);
    // A component that isn't there gives null and no exception; only the null type below raises.
    EXPECT_EQ(getComponent(self, TypeOf(CoreClass("BindingProbe")).Get()), nullptr);
    // An interface matches the script classes that implement it.
    ScriptingClassPtr pokeable =
        managertests::FindTestClass(managertests::kCoreModuleImage, "BindingTests", "IPokeable");
    ASSERT_NE(pokeable, nullptr);
    EXPECT_EQ(Native(getComponent(self, TypeOf(pokeable).Get())), receiver);
    EXPECT_TRUE(RaisesScriptException([&] { getComponent(self, nullptr); }, "System", "ArgumentException",
                                      "Type cannot be null."));
}

TEST_F(GameObjectBindingsTest, FastPathStoresTheResultBeforeTheGivenAddress)
{
    FastPathFn fastPath =
        Resolve<FastPathFn>("TevraEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
    GameObject* target = MakeGameObject("Target");
    BindingScriptHost* receiver = AddReceiver(*target);
    osk::Object* self = Wrap(target).Get();
    // The call receives the address of guard and writes one pointer before it, which is where
    // result lies. The two members must therefore stay adjacent and in this order.
    struct
    {
        osk::Object* result;
        osk::Object* guard;
    } slots = {nullptr, nullptr};
    fastPath(self, TypeOf(CoreClass("Transform")).Get(), &slots.guard);
    EXPECT_EQ(Native(slots.result), target->QueryTransform());
    fastPath(self, TypeOf(ReceiverClass()).Get(), &slots.guard);
    EXPECT_EQ(Native(slots.result), receiver);
    // result still holds the receiver from the call before, so null here proves that a miss is
    // written out and not just left unwritten.
    fastPath(self, TypeOf(CoreClass("BindingProbe")).Get(), &slots.guard);
    EXPECT_EQ(slots.result, nullptr);
    // Nothing may be stored at the given address itself, only before it.
    EXPECT_EQ(slots.guard, nullptr);
    // The expected message is taken from the same kind of exception object, so the test does not
    // depend on how the runtime words it.
    EXPECT_TRUE(RaisesScriptException(
        [&] { fastPath(self, TypeOf(CoreClass("Transform")).Get(), nullptr); }, "System", "ArgumentNullException",
        osk::GetExceptionMessage(osk::CreateArgumentNullException("oneFurtherThanResultValue")).c_str()));
}

TEST_F(GameObjectBindingsTest, ChildrenSearchesSkipInactiveChildrenButAlwaysTheStart)
{
    auto inChildren =
        Resolve<GetInChildrenFn>("TevraEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)");
    GameObject* root = MakeGameObject("Root");
    GameObject* hidden = MakeGameObject("Hidden");
    GameObject* below = MakeGameObject("Below");
    // Builds Root > Hidden > Below with the receiver at the bottom. Below keeps its own active
    // flag but is inactive in the hierarchy once Hidden is switched off.
    TransformOf(*hidden).SetParent(&TransformOf(*root));
    TransformOf(*below).SetParent(&TransformOf(*hidden));
    BindingScriptHost* deep = AddReceiver(*below);
    hidden->SetActive(false);
    osk::Object* receiverType = TypeOf(ReceiverClass()).Get();

    // With the flag at 0 the search does not get past Hidden; with 1 it goes through and reaches
    // the receiver.
    EXPECT_EQ(inChildren(Wrap(root).Get(), receiverType, 0), nullptr);
    EXPECT_EQ(Native(inChildren(Wrap(root).Get(), receiverType, 1)), deep);
    // The starting game object is searched even when inactive.
    EXPECT_EQ(Native(inChildren(Wrap(below).Get(), receiverType, 0)), deep);
}

TEST_F(GameObjectBindingsTest, ComponentsAsANewArrayOrIntoAResultList)
{
    auto getComponents = Resolve<GetComponentsFn>(
        "TevraEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
        "System.Boolean,System.Object)");
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child");
    TransformOf(*child).SetParent(&TransformOf(*root));
    // Two receivers on the root and one on the child: a search of the root alone gives 2 matches,
    // one that includes the child gives 3.
    BindingScriptHost* first = AddReceiver(*root);
    BindingScriptHost* second = AddReceiver(*root);
    BindingScriptHost* third = AddReceiver(*child);
    osk::Object* self = Wrap(root).Get();
    osk::Object* receiverType = TypeOf(ReceiverClass()).Get();

    osk::Array* own = getComponents(self, receiverType, 1, 0, 0, 0, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(Scripting::GetArrayLength(own), 2u);
    EXPECT_EQ(Native(*Scripting::GetObjectArrayElementPtr(own, 0)), first);
    EXPECT_EQ(Native(*Scripting::GetObjectArrayElementPtr(own, 1)), second);
    // The array has the searched class as its element type, where the next call, with the first
    // flag at 0, gives Component[].
    EXPECT_EQ(Scripting::GetObjectClass(own), Scripting::GetArrayClass(ReceiverClass(), 1));
    osk::Array* asComponents = getComponents(self, receiverType, 0, 1, 0, 0, nullptr);
    ASSERT_EQ(Scripting::GetArrayLength(asComponents), 3u);
    // The start comes before its children, so the child's receiver is last, at index 2.
    EXPECT_EQ(Native(*Scripting::GetObjectArrayElementPtr(asComponents, 2)), third);
    EXPECT_EQ(Scripting::GetObjectClass(asComponents), Scripting::GetArrayClass(CoreClass("Component"), 1));
    // Upwards from the child: the child, then its parent.
    osk::Array* upwards = getComponents(Wrap(child).Get(), receiverType, 1, 1, 0, 1, nullptr);
    // One receiver on the child plus two on its parent.
    ASSERT_EQ(Scripting::GetArrayLength(upwards), 3u);
    EXPECT_EQ(Native(*Scripting::GetObjectArrayElementPtr(upwards, 0)), third);

    // A result list with a larger item array keeps it; its size becomes the match count.
    osk::ListObject* list = osk::NewList(osk::GetListClass(CoreClass("Component")));
    // Five slots for two matches, so the array need not grow.
    osk::StoreReference(&list->items, osk::NewArray(CoreClass("Component"), 5));
    osk::Array* keptItems = list->items;
    // Lists count their changes in version, by which script code notices that a list changed while
    // it was being enumerated. One fill must raise it by exactly one.
    const int32_t version = list->version;
    // The return value is null because the result went into the list.
    EXPECT_EQ(getComponents(self, receiverType, 1, 0, 0, 0, list), nullptr);
    EXPECT_EQ(list->items, keptItems);
    EXPECT_EQ(list->size, 2);
    EXPECT_EQ(list->version, version + 1);
    EXPECT_EQ(Native(*Scripting::GetObjectArrayElementPtr(list->items, 1)), second);
    // A shorter one is replaced by an array of exactly the match count.
    osk::StoreReference(&list->items, osk::NewArray(CoreClass("Component"), 1));
    EXPECT_EQ(getComponents(self, receiverType, 1, 1, 0, 0, list), nullptr);
    // Three matches did not fit into one slot, so the new array has length 3 with no spare room.
    EXPECT_EQ(Scripting::GetArrayLength(list->items), 3u);
    EXPECT_EQ(list->size, 3);

    EXPECT_EQ(Scripting::GetObjectClass(list->items), Scripting::GetArrayClass(CoreClass("Component"), 1))
        << "the new item array holds what the list holds";
    // A list of the searched class itself is filled too.
    osk::ListObject* receivers = osk::NewList(osk::GetListClass(ReceiverClass()));
    // The list starts without an item array set by the test, so this also covers filling a fresh
    // list.
    EXPECT_EQ(getComponents(self, receiverType, 1, 0, 0, 0, receivers), nullptr);
    EXPECT_EQ(receivers->size, 2);

    // Anything but a List of the searched class or of one of its bases is refused before a
    // wrapper is written into it.
    osk::ListObject* numbers = osk::NewList(osk::GetListClass(osk::Corlib().int32));
    osk::StoreReference(&numbers->items, osk::NewArray(osk::Corlib().int32, 1));
    // Four slots would hold the two matches, so the refusal can't come from a lack of room.
    // Transform is a component class but not a base of Receiver.
    osk::ListObject* transforms = osk::NewList(osk::GetListClass(CoreClass("Transform")));
    osk::StoreReference(&transforms->items, osk::NewArray(CoreClass("Transform"), 4));
    osk::ListObject* texts = osk::NewList(osk::GetListClass(osk::Corlib().string));
    // The last entry is the wrapper of a game object, which is no list at all.
    for (osk::Object* notAList : {static_cast<osk::Object*>(numbers), static_cast<osk::Object*>(transforms),
                                  static_cast<osk::Object*>(texts), Wrap(child).Get()})
        EXPECT_TRUE(RaisesScriptException([&] { getComponents(self, receiverType, 1, 0, 0, 0, notAList); }, "System",
                                          "ArgumentException", "The result list must be a List of components."));
    // Checks that the refusal came before any write: sizes are still 0 and the first slots are
    // unchanged.
    EXPECT_EQ(numbers->size, 0);
    EXPECT_EQ(osk::ArrayElements<int32_t>(numbers->items)[0], 0);
    EXPECT_EQ(transforms->size, 0);
    EXPECT_EQ(*Scripting::GetObjectArrayElementPtr(transforms->items, 0), nullptr)
        << "no receiver is stored where only transforms belong";
}

TEST_F(GameObjectBindingsTest, AddComponentByType)
{
    // Shares GetComponentFn because the body takes and returns the same types; the signature
    // string alone selects the call.
    auto add = Resolve<GetComponentFn>("TevraEngine.GameObject::Internal_AddComponentWithType(System.Type)");
    GameObject* target = MakeGameObject("Target");
    osk::Object* self = Wrap(target).Get();

    osk::Object* added = add(self, TypeOf(CoreClass("BindingProbe")).Get());
    Object* component = Native(added);
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->Is<BindingProbe>());
    // The returned wrapper must stand for the very component that now sits on the game object, not
    // for another instance.
    EXPECT_EQ(target->QueryComponent<BindingProbe>(), component);

    struct Case
    {
        ScriptingClassPtr klass;
        const char* logged;
    };
    // These requests are refused with a log message and a null result, not with an exception.
    // Debug is a script class that exists but is no component.
    const Case refusals[] = {
        {nullptr, "AddComponent asking for invalid type"},
        {CoreClass("ScriptBehaviour"), "AddComponent with ScriptBehaviour is not allowed. Create a class that derives "
                                       "from ScriptBehaviour and add it instead."},
        {managertests::FindTestClass(managertests::kCoreModuleImage, "TevraEngine", "Debug"),
         "AddComponent asking for \"Debug\" which is not a Tevra engine type."},
    };
    for (const Case& c : refusals)
    {
        LogCapture capture;
        // A null class stands for passing a null Type object, since TypeOf needs a class to work
        // on.
        EXPECT_EQ(add(self, c.klass != nullptr ? TypeOf(c.klass).Get() : nullptr), nullptr) << c.logged;
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
    }
    // The Transform and the one BindingProbe: the refused requests added nothing.
    EXPECT_EQ(target->GetComponentCount(), 2);
}

// --- SendMessage ---

struct MessageCase
{
    // Also becomes the test's name once its other characters are replaced, so it has to stay
    // unique in the table.
    const char* name;
    // Up to 3, as expectedCalls has room for three indexes and the closing -1.
    int receivers;
    // What the first receiver does when called; null: nothing.
    void (*reaction)(BindingScriptHost& self);
    // Hosts (by index) expected to be called, in order; -1 ends the list.
    int expectedCalls[4];
    // Checked through the instance ID after the send, since the pointer may no longer be valid.
    bool gameObjectSurvives;
};

// The new host is missing from the list of expected IDs, so a call to it would appear as an extra
// entry.
void AddAnotherReceiver(BindingScriptHost& self)
{
    AttachReceiver(self.GetGameObject());
}

// Called on the first of three hosts, this destroys the second, which leaves hosts 0 and 2 to be
// called.
void RemoveTheNextReceiver(BindingScriptHost& self)
{
    GameObject& owner = self.GetGameObject();
    const int index = owner.GetComponentIndex(&self);
    // Does nothing when the receiver is the last component, as there is no next one to take.
    if (index + 1 < owner.GetComponentCount())
        DestroyObjectHighLevel(owner.GetComponentAtIndex(index + 1));
}

// The receiver's own call still counts, because Record stores it before running the reaction.
void RemoveItself(BindingScriptHost& self)
{
    DestroyObjectHighLevel(&self);
}

// Destroys the owner in the middle of the send. The remaining receivers go with it, so the walk
// has to end after host 0.
void DestroyTheGameObject(BindingScriptHost& self)
{
    DestroyObjectHighLevel(&self.GetGameObject());
}

// The cases change the component list while SendMessage walks it. Expected is a walk over the
// receivers present at the start, from which destroyed ones drop out and which added ones don't
// join.
const MessageCase kMessageCases[] = {
    {"no receivers", 0, nullptr, {-1}, true},
    {"every receiver in order", 3, nullptr, {0, 1, 2, -1}, true},
    {"a receiver added meanwhile is not called", 2, &AddAnotherReceiver, {0, 1, -1}, true},
    {"a receiver removed meanwhile is skipped", 3, &RemoveTheNextReceiver, {0, 2, -1}, true},
    {"the receiver removing itself", 2, &RemoveItself, {0, 1, -1}, true},
    {"the game object destroyed stops the walk", 3, &DestroyTheGameObject, {0, -1}, false},
};

class SendMessageTest : public BindingTest, public testing::WithParamInterface<MessageCase>
{
};

TEST_P(SendMessageTest, CallsEveryReceiverOfTheSnapshot)
{
    const MessageCase& c = GetParam();
    SendMessageFn send = Resolve<SendMessageFn>(kSendMessage);
    GameObject* target = MakeGameObject("Target");
    AddComponent(*target, BindingProbe::GetTypeStatic()); // not scripted: never called
    // IDs and not pointers, since a reaction may destroy the hosts before the results are
    // compared.
    std::vector<int32_t> hosts;
    for (int i = 0; i < c.receivers; ++i)
        hosts.push_back(AddReceiver(*target)->GetInstanceID());
    const int32_t targetID = target->GetInstanceID();
    // Limits the reaction to the first call. Without it, RemoveItself would also run on the second
    // host and AddAnotherReceiver would attach one more receiver per call.
    bool reacted = false;
    // Captures by reference are fine while send runs inside this body; TearDown drops the function
    // before it destroys objects.
    ReceiverReaction() = [&](BindingScriptHost& self)
    {
        if (c.reaction != nullptr && !reacted)
        {
            reacted = true;
            c.reaction(self);
        }
    };

    send(Wrap(target).Get(), osk::NewString("Poke"), nullptr, 0);

    std::vector<int32_t> expected;
    // Turns indexes into instance IDs: {0, 2, -1} becomes the IDs of the first and third host.
    for (int index : c.expectedCalls)
    {
        if (index < 0)
            break;
        expected.push_back(hosts[static_cast<size_t>(index)]);
    }
    std::vector<int32_t> called;
    for (const ReceivedCall& call : GetReceivedCalls())
    {
        EXPECT_EQ(call.method, "Poke");
        called.push_back(call.hostID);
    }
    // Comparing whole vectors checks order, missing calls and surplus calls at once.
    EXPECT_EQ(called, expected);
    EXPECT_EQ(Object::IDToPointer(targetID) != nullptr, c.gameObjectSurvives);
}

// Test names may hold only letters, digits and underscores, so "no receivers" becomes
// "no_receivers".
INSTANTIATE_TEST_SUITE_P(Cases, SendMessageTest, testing::ValuesIn(kMessageCases),
                         [](const testing::TestParamInfo<MessageCase>& info)
                         {
                             std::string name;
                             // The cast to unsigned char is needed because isalnum is undefined
                             // for negative char values.
                             for (const char* p = info.param.name; *p != 0; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(GameObjectBindingsTest, SendMessagePassesTheValueAndSkipsInactiveGameObjects)
{
    SendMessageFn send = Resolve<SendMessageFn>(kSendMessage);
    GameObject* target = MakeGameObject("Target");
    GameObject* payload = MakeGameObject("Payload");
    BindingScriptHost* receiver = AddReceiver(*target);
    osk::Object* self = Wrap(target).Get();

    send(self, osk::NewString("Take"), Wrap(payload).Get(), 1);
    // A method that no receiver has adds no call, so the list still has one entry from the send
    // before.
    send(self, osk::NewString("NoSuchMethod"), nullptr, 1);
    ASSERT_EQ(GetReceivedCalls().size(), 1u);
    EXPECT_EQ(GetReceivedCalls()[0].hostID, receiver->GetInstanceID());
    // The payload arrived as the same object, as its wrapper leads back to the same instance ID.
    EXPECT_EQ(GetReceivedCalls()[0].valueID, payload->GetInstanceID());

    target->SetActive(false);
    send(self, osk::NewString("Poke"), nullptr, 0);
    // Still the single call from before the game object was switched off: the Poke was not
    // delivered.
    EXPECT_EQ(GetReceivedCalls().size(), 1u);
}

TEST_F(GameObjectBindingsTest, SendMessageDuringAwakeWarnsAndStillDelivers)
{
    SendMessageFn send = Resolve<SendMessageFn>(kSendMessage);
    GameObject* target = MakeGameObject("Target");
    AddReceiver(*target);
    // The flag is added with OR so that others already set stay in force; the call hands back the
    // old value for restoring.
    const int32_t previous = SetDestroyImmediateForbidden(GetDestroyImmediateForbidden() | kInsideAwakeOrValidate);
    LogCapture capture;
    send(Wrap(target).Get(), osk::NewString("Poke"), nullptr, 0);
    // Put back right after the send, because the state outlives this test and the fixture's
    // teardown destroys objects.
    SetDestroyImmediateForbidden(previous);
    EXPECT_TRUE(capture.Contains("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate."));
    // The message is only a warning: the receiver was called all the same.
    EXPECT_EQ(GetReceivedCalls().size(), 1u);
}
} // namespace
