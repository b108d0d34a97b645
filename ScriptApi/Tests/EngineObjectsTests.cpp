// Script-side methods of Object, GameObject, Component and Behaviour on real engine objects,
// through the internal calls the engine registers.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

// Gives null a text of its own, so a missing string shows up in a failed comparison and differs
// from an empty one.
std::string Text(osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : "<null>";
}

// Results are compared by pointer, which works because wrapping the same engine object again gives
// the same script object.
TEST_F(EngineObjectsTest, ComponentsAreFoundByTypeFromGameObjectsAndFromComponents)
{
    ::GameObject* walker = MakeGameObject("Walker");
    ScriptApiProbe* probe = AddProbe(*walker);
    ASSERT_NE(probe, nullptr);
    te::GameObject* gameObject = Wrap<te::GameObject>(walker);
    te::Behaviour* behaviour = Wrap<te::Behaviour>(probe);
    te::Transform* transform = Wrap<te::Transform>(walker->QueryComponent<::Transform>());
    // Forces a collection while only local variables hold the three wrappers; the class checks
    // below then read through them.
    osk::Collect();
    ASSERT_EQ(gameObject->klass, te::GameObject::GetClass());
    ASSERT_EQ(behaviour->klass, te::Behaviour::GetClass());
    ASSERT_EQ(transform->klass, te::Transform::GetClass());

    // The fast path, from either side, and the lookups by type object.
    EXPECT_EQ(te::GameObject::GetComponent<te::Transform>(gameObject), transform);
    EXPECT_EQ(te::GameObject::GetComponent<te::Behaviour>(gameObject), behaviour);
    EXPECT_EQ(te::Component::GetComponent<te::Transform>(behaviour), transform);
    EXPECT_EQ(te::Component::GetComponent<te::Behaviour>(transform), behaviour);
    EXPECT_EQ(te::GameObject::GetComponent(gameObject, te::TypeObjectFromHandle(te::Transform::GetClass())), transform);
    EXPECT_EQ(te::Component::GetComponent(behaviour, te::TypeObjectFromHandle(te::Behaviour::GetClass())), behaviour);
    // A type the object lacks gives null.
    EXPECT_EQ(te::GameObject::GetComponent<te::ScriptBehaviour>(gameObject), nullptr);
    // The probe is wrapped as a plain Behaviour, so a search for ScriptBehaviour must not settle
    // for it.
    EXPECT_EQ(te::Component::GetComponent<te::ScriptBehaviour>(transform), nullptr);

    // The links back: a component's game object and transform; a game object is its own.
    EXPECT_EQ(te::Component::get_gameObject(behaviour), gameObject);
    EXPECT_EQ(te::Component::get_transform(behaviour), transform);
    EXPECT_EQ(te::GameObject::get_transform(gameObject), transform);
    EXPECT_EQ(te::GameObject::get_gameObject(gameObject), gameObject);
}

// Root has a probe, and so have its active and its inactive child. That gives 1 behaviour on the
// root alone, 2 with active children and 3 with inactive ones. The transform search also gives 3,
// one for each object.
TEST_F(EngineObjectsTest, ComponentArraysHoldTheSearchedTypeAndSkipInactiveChildrenUnlessAsked)
{
    ::GameObject* root = MakeGameObject("Root");
    ::GameObject* active = MakeGameObject("Active");
    ::GameObject* inactive = MakeGameObject("Inactive");
    AddProbe(*root);
    AddProbe(*active);
    AddProbe(*inactive);
    active->QueryComponent<::Transform>()->SetParent(root->QueryComponent<::Transform>());
    inactive->QueryComponent<::Transform>()->SetParent(root->QueryComponent<::Transform>());
    inactive->Deactivate();
    te::GameObject* gameObject = Wrap<te::GameObject>(root);

    const struct
    {
        const char* what;
        osk::Array* (*query)(te::GameObject*);
        uintptr_t length;
        // Held as a function rather than a class pointer, so the class is asked for only when a
        // case is checked.
        osk::Class* (*elementClass)();
    } cases[] = {
        {"own components only", [](te::GameObject* g) { return te::GameObject::GetComponents<te::Behaviour>(g); }, 1,
         &te::Behaviour::GetClass},
        {"children, active only",
         [](te::GameObject* g) { return te::GameObject::GetComponentsInChildren<te::Behaviour>(g); }, 2,
         &te::Behaviour::GetClass},
        {"children with inactive",
         [](te::GameObject* g) { return te::GameObject::GetComponentsInChildren<te::Behaviour>(g, true); }, 3,
         &te::Behaviour::GetClass},
        {"transforms of children",
         [](te::GameObject* g) { return te::GameObject::GetComponentsInChildren<te::Transform>(g, true); }, 3,
         &te::Transform::GetClass},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        osk::Array* found = test.query(gameObject);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->length, test.length);
        // The array is held only by a local here, and its class is read after the collection to
        // show that it survived.
        osk::Collect();
        // The generic form makes an array of the searched type itself, even when the call goes
        // through a shared signature returning a plain array.
        EXPECT_EQ(found->klass->elementClass, test.elementClass());
    }
    // Starting from a component must give the same counts as starting from its game object: 2 with
    // active children, 1 for its own object.
    te::Behaviour* rootProbe = te::GameObject::GetComponent<te::Behaviour>(gameObject);
    EXPECT_EQ(te::Component::GetComponentsInChildren<te::Behaviour>(rootProbe)->length, 2u);
    EXPECT_EQ(te::Component::GetComponents<te::Behaviour>(rootProbe)->length, 1u);
}

// The names of the game objects whose components an array holds, in array order.
std::vector<std::string> OwnerNames(osk::Array* components)
{
    // The array must not be null, and each component in it needs a game object, whose name is what
    // gets collected.
    std::vector<std::string> names;
    for (uintptr_t i = 0; i < components->length; ++i)
    {
        auto* component = osk::ArrayElements<te::Component*>(components)[i];
        names.push_back(Text(te::Object::get_name(te::Component::get_gameObject(component))));
    }
    return names;
}

TEST_F(EngineObjectsTest, ComponentsInChildrenComeInHierarchyOrderAndActiveOnlyByDefault)
{
    // Root > A > A1, Root > B (inactive) > B1, Root > C; every object has a probe.
    ::GameObject* root = MakeGameObject("Root");
    // Parents the new object before adding its probe. Siblings keep the order of these calls,
    // which the expected name lists depend on.
    const auto child = [&](const char* name, ::GameObject* parent)
    {
        ::GameObject* made = MakeGameObject(name);
        made->QueryComponent<::Transform>()->SetParent(parent->QueryComponent<::Transform>());
        AddProbe(*made);
        return made;
    };
    AddProbe(*root);
    ::GameObject* a = child("A", root);
    child("A1", a);
    ::GameObject* b = child("B", root);
    child("B1", b);
    child("C", root);
    // Only B's own flag is cleared. B1 keeps its active flag, which matters for the search that
    // starts from B further down.
    b->Deactivate();

    te::GameObject* gameObject = Wrap<te::GameObject>(root);
    te::Behaviour* rootProbe = te::GameObject::GetComponent<te::Behaviour>(gameObject);
    osk::Object* behaviourType = te::TypeObjectFromHandle(te::Behaviour::GetClass());
    using Names = std::vector<std::string>;
    // The order is depth first: A1 follows its parent A and comes before C. B1 is missing although
    // its own flag is set, because the search does not go below the inactive B.
    const Names activeOnly{"Root", "A", "A1", "C"};
    const Names everything{"Root", "A", "A1", "B", "B1", "C"};
    EXPECT_EQ(OwnerNames(te::GameObject::GetComponentsInChildren<te::Behaviour>(gameObject)), activeOnly);
    EXPECT_EQ(OwnerNames(te::GameObject::GetComponentsInChildren<te::Behaviour>(gameObject, true)), everything);
    EXPECT_EQ(OwnerNames(te::Component::GetComponentsInChildren<te::Behaviour>(rootProbe)), activeOnly);

    // The form by type object answers an array of components.
    osk::Array* byType = te::Component::GetComponentsInChildren(rootProbe, behaviourType);
    EXPECT_EQ(OwnerNames(byType), activeOnly);
    // The array's element class is Component here even though Behaviour was asked for; the generic
    // form answers an array of the searched type.
    EXPECT_EQ(byType->klass->elementClass, te::Component::GetClass());
    EXPECT_EQ(OwnerNames(te::Component::GetComponentsInChildren(rootProbe, behaviourType, true)), everything);

    // The object searched from is always searched; its children by their own active flags.
    te::Behaviour* bProbe = Wrap<te::Behaviour>(b->QueryComponent<ScriptApiProbe>());
    // B is inactive but is where the search starts, so it counts, and B1 is reached through it.
    // The search from Root found neither.
    EXPECT_EQ(OwnerNames(te::Component::GetComponentsInChildren<te::Behaviour>(bProbe)), (Names{"B", "B1"}));
    EXPECT_EQ(te::Component::GetComponentInChildren<te::Behaviour>(bProbe), bProbe);
    // An inactive child is passed over for the next active one.
    ::GameObject* bare = MakeGameObject("Bare");
    // Moves B, with B1 below it, from Root to Bare, so that the inactive child comes before Later
    // in the search.
    b->QueryComponent<::Transform>()->SetParent(bare->QueryComponent<::Transform>());
    ::GameObject* later = MakeGameObject("Later");
    later->QueryComponent<::Transform>()->SetParent(bare->QueryComponent<::Transform>());
    AddProbe(*later);
    // Bare has no probe of its own, so the search starts from its transform and has to go down to
    // the children.
    te::Transform* bareTransform = Wrap<te::Transform>(bare->QueryComponent<::Transform>());
    te::Behaviour* found = te::Component::GetComponentInChildren<te::Behaviour>(bareTransform);
    // Stops the test here on null, as the next line passes the result on.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Text(te::Object::get_name(te::Component::get_gameObject(found))), "Later");
}

TEST_F(EngineObjectsTest, FindObjectsOfTypeListsLiveActiveObjectsInInstanceIDOrder)
{
    osk::Object* behaviourType = te::TypeObjectFromHandle(te::Behaviour::GetClass());
    // No match gives an empty array, not null. The count of 0 also relies on earlier tests having
    // left no live behaviours behind.
    osk::Array* none = te::Object::FindObjectsOfType(behaviourType);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->length, 0u);

    std::vector<ScriptApiProbe*> probes;
    for (const char* name : {"First", "Second", "Hidden", "Gone", "Last"})
        probes.push_back(AddProbe(*MakeGameObject(name)));
    // Index 2 is "Hidden": it stays alive but inactive, so the searches must leave it out.
    probes[2]->GetGameObject().Deactivate();
    // Index 3 is "Gone". Its game object is destroyed at once, so probes[3] must not be used after
    // this line.
    te::Object::DestroyImmediate(Wrap<te::Object>(&probes[3]->GetGameObject()));
    std::vector<int32_t> expected;
    // What remains is "First", "Second" and "Last", at indices 0, 1 and 4.
    for (size_t i : {0u, 1u, 4u})
        expected.push_back(probes[i]->GetInstanceID());
    // Sorted by value, so the test does not assume that IDs rise in creation order. Comparing the
    // whole vectors then checks order as well as membership.
    std::sort(expected.begin(), expected.end());

    osk::Array* found = te::Object::FindObjectsOfType(behaviourType);
    ASSERT_NE(found, nullptr);
    std::vector<int32_t> ids;
    for (uintptr_t i = 0; i < found->length; ++i)
        ids.push_back(te::Object::GetInstanceID(osk::ArrayElements<te::Object*>(found)[i]));
    EXPECT_EQ(ids, expected);
    // The single-object form must agree with the array form: it gives the object with the lowest
    // instance ID.
    EXPECT_EQ(te::Object::FindObjectOfType<te::Behaviour>(), te::Object::FindObjectFromInstanceID(expected.front()));

    // Finding by name sees active game objects only.
    EXPECT_EQ(te::GameObject::Find(osk::NewString("Second")), Wrap<te::GameObject>(&probes[1]->GetGameObject()));
    // "Hidden" still exists, so null here comes from its being inactive, while "Gone" below no
    // longer exists at all.
    EXPECT_EQ(te::GameObject::Find(osk::NewString("Hidden")), nullptr);
    EXPECT_EQ(te::GameObject::Find(osk::NewString("Gone")), nullptr);
}

TEST_F(EngineObjectsTest, AComponentWithoutGameObjectRaisesOnTheScriptSideBeforeTheGameObjectCall)
{
    // Created directly instead of through AddProbe, so it belongs to no game object.
    ScriptApiProbe* loose = CreateObjectFromCode<ScriptApiProbe>();
    // No game object will take this probe down with it, so its own ID has to be recorded for
    // TearDown.
    m_Created.push_back(loose->GetInstanceID());
    te::Behaviour* behaviour = Wrap<te::Behaviour>(loose);

    // Asking for the missing game object is not an error in itself; it just gives null. The forms
    // below raise because they go on to use that null.
    EXPECT_EQ(te::Component::get_gameObject(behaviour), nullptr);
    // Each of these first fetches the component's game object and then calls a method on it, so
    // all of them fail at the same null check.
    const struct
    {
        const char* what;
        void (*call)(te::Behaviour*);
    } twoCallForms[] = {
        {"get_tag", [](te::Behaviour* b) { te::Component::get_tag(b); }},
        {"set_tag", [](te::Behaviour* b) { te::Component::set_tag(b, osk::NewString("Player")); }},
        {"GetComponent", [](te::Behaviour* b) { te::Component::GetComponent(b, nullptr); }},
        {"GetComponents<T>", [](te::Behaviour* b) { te::Component::GetComponents<te::Transform>(b); }},
    };
    for (const auto& form : twoCallForms)
    {
        // The script side's null check raises without a message, unlike the engine's checks.
        const RaisedScriptException raised = CatchScriptException([&] { form.call(behaviour); });
        EXPECT_EQ(raised.className, "System.NullReferenceException") << form.what;
        EXPECT_EQ(raised.message, "") << form.what;
    }
    // Here the error comes from the engine instead, with its own exception class and a message, so
    // the two kinds of failure can be told apart.
    const RaisedScriptException transform = CatchScriptException([&] { te::Component::get_transform(behaviour); });
    EXPECT_EQ(transform.className, "TevraEngine.TevraException");
    EXPECT_EQ(transform.message, "The component is not attached to any game object!");
}

TEST_F(EngineObjectsTest, TagsLayersActivityAndEnabledReachTheEngine)
{
    ::GameObject* walker = MakeGameObject("Walker");
    ScriptApiProbe* probe = AddProbe(*walker);
    te::GameObject* gameObject = Wrap<te::GameObject>(walker);
    te::Behaviour* behaviour = Wrap<te::Behaviour>(probe);

    // A new object reads as "Untagged" from either side, since a component reports the tag of its
    // game object.
    EXPECT_EQ(Text(te::Component::get_tag(behaviour)), "Untagged");
    EXPECT_EQ(Text(te::GameObject::get_tag(gameObject)), "Untagged");
    // Set through the component and read back through the game object, which shows that both reach
    // the same tag.
    te::Component::set_tag(behaviour, osk::NewString("Player"));
    EXPECT_EQ(Text(te::GameObject::get_tag(gameObject)), "Player");
    EXPECT_EQ(te::GameObject::FindGameObjectWithTag(osk::NewString("Player")), gameObject);
    te::GameObject::set_layer(gameObject, 5);
    // Checked on the engine object as well as through the script getter, so a setter and getter
    // that agreed only with each other would not pass.
    EXPECT_EQ(walker->GetLayer(), 5);
    EXPECT_EQ(te::GameObject::get_layer(gameObject), 5);

    // Enabled belongs to the behaviour, unlike the active flag below, which belongs to the game
    // object.
    te::Behaviour::set_enabled(behaviour, false);
    EXPECT_FALSE(probe->GetEnabled());
    EXPECT_FALSE(te::Behaviour::get_enabled(behaviour));
    te::Behaviour::set_enabled(behaviour, true);
    EXPECT_TRUE(probe->GetEnabled());
    EXPECT_TRUE(te::Behaviour::get_enabled(behaviour));

    te::GameObject::SetActive(gameObject, false);
    EXPECT_FALSE(te::GameObject::get_activeSelf(gameObject));
    EXPECT_FALSE(walker->IsActive());
    te::GameObject::SetActive(gameObject, true);
    EXPECT_TRUE(te::GameObject::get_activeSelf(gameObject));
}

TEST_F(EngineObjectsTest, ADestroyedObjectEqualsNullAndHasNoInstanceID)
{
    ::GameObject* walker = MakeGameObject("Walker");
    // Saved before the destruction, because afterwards walker dangles and the wrapper answers 0.
    const int32_t instanceID = walker->GetInstanceID();
    te::GameObject* gameObject = Wrap<te::GameObject>(walker);
    te::GameObject* sameAgain = Wrap<te::GameObject>(walker);
    // Wrapping the same object twice must give one script object; the pointer comparisons in these
    // tests depend on it.
    EXPECT_EQ(sameAgain, gameObject);

    EXPECT_EQ(te::Object::GetInstanceID(gameObject), instanceID);
    // Once an ID has been read, the static offset must no longer be -1. The read after this must
    // give the same ID with the offset in place.
    EXPECT_NE(te::Object::OffsetOfInstanceIDInCPlusPlusObject, -1);
    EXPECT_EQ(te::Object::GetInstanceID(gameObject), instanceID);
    EXPECT_TRUE(te::Object::op_Implicit(gameObject));
    EXPECT_FALSE(te::Object::op_Equality(gameObject, nullptr));
    EXPECT_EQ(te::Object::FindObjectFromInstanceID(instanceID), gameObject);

    // Destroys the engine object, while the script object stays reachable through the local and
    // can still be asked questions.
    te::Object::DestroyImmediate(gameObject);
    osk::Collect();
    // The ID no longer leads to an object, so TearDown will pass over the entry MakeGameObject
    // recorded.
    EXPECT_EQ(::Object::IDToPointer(instanceID), nullptr);
    // Equality treats a destroyed object as null with the operands in either order, although the
    // script pointer itself is not null.
    EXPECT_TRUE(te::Object::op_Equality(gameObject, nullptr));
    EXPECT_TRUE(te::Object::op_Equality(nullptr, gameObject));
    EXPECT_FALSE(te::Object::op_Inequality(gameObject, nullptr));
    EXPECT_FALSE(te::Object::op_Implicit(gameObject));
    EXPECT_TRUE(te::Object::Equals(gameObject, nullptr));
    // Compared with itself, a destroyed object is still equal.
    EXPECT_TRUE(te::Object::op_Equality(gameObject, gameObject));
    EXPECT_EQ(te::Object::GetInstanceID(gameObject), 0);
    // Its methods now fail in the engine.
    EXPECT_EQ(CatchScriptException([&] { te::GameObject::get_tag(gameObject); }).className,
              "System.NullReferenceException");
}

TEST_F(EngineObjectsTest, CreatingNamingAndCloningGameObjects)
{
    // Allocation and construction are separate steps here. The constructor called next is what
    // gives the script object its engine object, which the conversion to true then confirms.
    te::GameObject* created = static_cast<te::GameObject*>(osk::AllocateObject(te::GameObject::GetClass()));
    te::GameObject::CtorWithName(created, osk::NewString("Turret"));
    ASSERT_TRUE(te::Object::op_Implicit(created));
    // Objects made from the script side bypass MakeGameObject, so this test records their IDs
    // itself, here and for both copies.
    m_Created.push_back(te::Object::GetInstanceID(created));
    EXPECT_EQ(Text(te::Object::get_name(created)), "Turret");
    EXPECT_NE(te::GameObject::get_transform(created), nullptr);
    EXPECT_EQ(te::GameObject::Find(osk::NewString("Turret")), created);

    // Renamed before cloning, so the expected "Cannon(Clone)" shows that a copy takes the current
    // name, not the "Turret" it was created with.
    te::Object::set_name(created, osk::NewString("Cannon"));
    te::GameObject* clone = te::Object::Instantiate<te::GameObject>(created);
    ASSERT_NE(clone, nullptr);
    m_Created.push_back(te::Object::GetInstanceID(clone));
    EXPECT_NE(clone, created);
    EXPECT_EQ(Text(te::Object::get_name(clone)), "Cannon(Clone)");
    // The copy has an identity of its own, even though it was made from the same object.
    EXPECT_FALSE(te::Object::op_Equality(clone, created));

    // At a position and rotation.
    te::Object* placed =
        te::Object::Instantiate(created, te::Vector3{5.0f, 0.0f, 0.0f}, te::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_NE(placed, nullptr);
    m_Created.push_back(te::Object::GetInstanceID(placed));
    // The rotation passed is the identity, and only x is non-zero in the position, so 5 must come
    // back as the world x.
    EXPECT_EQ(te::Transform::get_position(te::GameObject::get_transform(static_cast<te::GameObject*>(placed))).x, 5.0f);
    // A null original raises an argument error rather than a null reference error.
    EXPECT_EQ(
        CatchScriptException(
            [] {
                te::Object::Instantiate(nullptr, te::Vector3{0.0f, 0.0f, 0.0f}, te::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
            })
            .className,
        "System.ArgumentException");

    // Collects while the original and both copies are still alive, unlike the collection in
    // TearDown, which follows their destruction. No expectation follows; it only has to complete.
    osk::Collect();
}

TEST_F(EngineObjectsTest, FindObjectOfTypeGivesTheFirstOrNull)
{
    // With no behaviour alive the single-object form gives null, where the array form gives an
    // empty array.
    EXPECT_EQ(te::Object::FindObjectOfType<te::Behaviour>(), nullptr);
    ::GameObject* walker = MakeGameObject("Walker");
    ScriptApiProbe* probe = AddProbe(*walker);
    // With one probe alive the search must return that probe's existing wrapper, not a second
    // script object for it.
    EXPECT_EQ(te::Object::FindObjectOfType<te::Behaviour>(), Wrap<te::Behaviour>(probe));
}
} // namespace
