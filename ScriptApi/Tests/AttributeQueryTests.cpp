// The attribute queries the engine may make on behaviour classes, over the class library's
// attribute reflection, on a small hierarchy of test behaviours.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "ScriptApi/CoreModule/AttributeHelperEngine.h"
#include "ScriptApi/CoreModule/BehaviourAttributes.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace AttributeQueryTests
{
namespace te = TevraEngine;

// Checks attribute lookups on a small tree of behaviour classes by comparing each answer with a
// table of expected classes or numbers. The class definitions attach the attributes, AllClasses
// gathers the resulting runtime classes into one struct, and each test pairs those classes with
// what a query should return. TypeOf turns a class into the type object that the script-side
// queries take, and ClassesOf turns a returned type array back into classes that can be compared.
// The same tree is then put to the engine's ManagedAttributeManager and to the plain reflection
// calls, so a changed attribute here affects several tests at once.
struct Classes
{
    osk::Class* single = nullptr;       // ScriptBehaviour <- Single: Disallow, Require(Transform)
    osk::Class* derived = nullptr;      // Single <- Derived: Disallow, Require(Behaviour)
    osk::Class* leaf = nullptr;         // Derived <- Leaf: nothing
    osk::Class* twice = nullptr;        // ScriptBehaviour <- Twice: Require(Transform, GameObject), Require(Behaviour)
    osk::Class* plain = nullptr;        // ScriptBehaviour <- Plain: nothing
    osk::Class* ordered = nullptr;      // ScriptBehaviour <- Ordered: DefaultExecutionOrder(-20)
    osk::Class* reordered = nullptr;    // Ordered <- Reordered: DefaultExecutionOrder(35)
    osk::Class* orderedChild = nullptr; // Ordered <- OrderedChild: nothing
    osk::Class* always = nullptr;       // ScriptBehaviour <- Always: ExecuteAlways, ExecuteInEditMode
    osk::Class* alwaysChild = nullptr;  // Always <- AlwaysChild: nothing
    osk::Class* editMode = nullptr;     // ScriptBehaviour <- EditMode: ExecuteInEditMode
    osk::Class* onlyHere = nullptr;     // an attribute class that derived classes do not inherit
    osk::Class* carrier = nullptr;      // ScriptBehaviour <- Carrier: OnlyHere
    osk::Class* carrierChild = nullptr; // Carrier <- CarrierChild: nothing
};

// Null passes straight through, so a table row with a null class tests how a query treats a null
// type.
osk::Object* TypeOf(osk::Class* klass)
{
    return klass != nullptr ? te::TypeObjectFromHandle(klass) : nullptr;
}

// Builds an initialiser for one RequireComponent. The class getters are template arguments because
// the initialiser receives nothing but the attribute object, and they are called only when it
// runs.
template <osk::Class* (*First)(), osk::Class* (*Second)() = nullptr>
void Requires(osk::Object* attribute)
{
    auto* require = static_cast<te::RequireComponent*>(attribute);
    // Without a second getter the one-type constructor is used. That is the case behind the
    // expected row of Single, where Transform is followed by two null entries.
    if (Second == nullptr)
        te::RequireComponent::Ctor(require, osk::GetTypeObject(First()));
    else
        te::RequireComponent::Ctor2(require, osk::GetTypeObject(First()), osk::GetTypeObject(Second()));
}

// The order is a template argument for the same reason as the getters of Requires: each value gets
// its own function taking just the attribute.
template <int32_t Order>
void OrderOf(osk::Object* attribute)
{
    te::DefaultExecutionOrder::Ctor(static_cast<te::DefaultExecutionOrder*>(attribute), Order);
}

// Fills in the usage attribute by writing its fields, with no constructor call. The cleared
// inherited flag is what makes a lookup on CarrierChild find nothing while Carrier still reports
// one attribute.
void NotInherited(osk::Object* attribute)
{
    auto* usage = static_cast<osk::AttributeUsageAttribute*>(attribute);
    usage->m_attributeTarget = 4;
    usage->m_allowMultiple = false;
    usage->m_inherited = false;
}

osk::Class* BehaviourClass()
{
    return te::Behaviour::GetClass();
}

// The test behaviours: empty classes, each with its parent and attributes.
#define ATTRIBUTE_TEST_CLASS(Name, Parent) \
    struct Name : Parent \
    { \
        OSK_CLASS(Parent); \
    }
// A parent has to be declared above its children, since C++ needs a complete base class.
ATTRIBUTE_TEST_CLASS(Single, te::ScriptBehaviour);
ATTRIBUTE_TEST_CLASS(Derived, Single);
ATTRIBUTE_TEST_CLASS(Leaf, Derived);
ATTRIBUTE_TEST_CLASS(Twice, te::ScriptBehaviour);
ATTRIBUTE_TEST_CLASS(Plain, te::ScriptBehaviour);
ATTRIBUTE_TEST_CLASS(Ordered, te::ScriptBehaviour);
ATTRIBUTE_TEST_CLASS(Reordered, Ordered);
ATTRIBUTE_TEST_CLASS(OrderedChild, Ordered);
ATTRIBUTE_TEST_CLASS(Always, te::ScriptBehaviour);
ATTRIBUTE_TEST_CLASS(AlwaysChild, Always);
ATTRIBUTE_TEST_CLASS(EditMode, te::ScriptBehaviour);
ATTRIBUTE_TEST_CLASS(OnlyHereAttribute, osk::Attribute);
ATTRIBUTE_TEST_CLASS(Carrier, te::ScriptBehaviour);
ATTRIBUTE_TEST_CLASS(CarrierChild, Carrier);
#undef ATTRIBUTE_TEST_CLASS

// Expands to the head of a definition only. The braces after each use are its body, where d is the
// class declaration being filled in.
#define ATTRIBUTE_TEST_DEFINITION(Name) OSK_DEFINE_CLASS(Name, te::kCoreModuleImageName, "AttributeQueryTests")
ATTRIBUTE_TEST_DEFINITION(Single)
{
    // This mark on Single is the one expected for Derived and Leaf as well, although Derived
    // carries its own.
    d.Attribute(&te::GetDisallowMultipleComponentClass);
    d.Attribute(&te::RequireComponent::GetClass, &Requires<&te::Transform::GetClass>);
}
ATTRIBUTE_TEST_DEFINITION(Derived)
{
    // Together with the Transform required by Single, this gives Derived the list Behaviour,
    // Transform: its own requirement first, then the inherited one.
    d.Attribute(&te::RequireComponent::GetClass, &Requires<&BehaviourClass>);
    d.Attribute(&te::GetDisallowMultipleComponentClass);
}
// Left empty on purpose for the tests: whatever a query reports for Leaf has to come from Derived
// or Single.
ATTRIBUTE_TEST_DEFINITION(Leaf) {}
ATTRIBUTE_TEST_DEFINITION(Twice)
{
    // The order of these two calls shows in the expected result, Transform, GameObject, Behaviour.
    // Swapping them would put Behaviour first.
    d.Attribute(&te::RequireComponent::GetClass, &Requires<&te::Transform::GetClass, &te::GameObject::GetClass>);
    d.Attribute(&te::RequireComponent::GetClass, &Requires<&BehaviourClass>);
}
ATTRIBUTE_TEST_DEFINITION(Plain) {}
ATTRIBUTE_TEST_DEFINITION(Ordered)
{
    d.Attribute(&te::DefaultExecutionOrder::GetClass, &OrderOf<-20>);
}
ATTRIBUTE_TEST_DEFINITION(Reordered)
{
    // Competes with the -20 inherited from Ordered. The queries should give 35, neither the base's
    // value nor a sum of both.
    d.Attribute(&te::DefaultExecutionOrder::GetClass, &OrderOf<35>);
}
ATTRIBUTE_TEST_DEFINITION(OrderedChild) {}
ATTRIBUTE_TEST_DEFINITION(Always)
{
    // Listed before ExecuteAlways, yet the expected mode is 2 and not the 1 of EditMode, so a
    // query that simply took the first attribute would fail.
    d.Attribute(&te::GetExecuteInEditModeClass);
    d.Attribute(&te::GetExecuteAlwaysClass);
}
ATTRIBUTE_TEST_DEFINITION(AlwaysChild) {}
ATTRIBUTE_TEST_DEFINITION(EditMode)
{
    d.Attribute(&te::GetExecuteInEditModeClass);
}
ATTRIBUTE_TEST_DEFINITION(OnlyHereAttribute)
{
    // The attribute usage class is a field of the class library table, not a getter, so a lambda
    // wraps it and reads the field when called.
    d.Attribute([] { return osk::Corlib().attributeUsageAttribute; }, &NotInherited);
}
ATTRIBUTE_TEST_DEFINITION(Carrier)
{
    // No initialiser is given, as this attribute has no values to set.
    d.Attribute(&OnlyHereAttribute::GetClass);
}
ATTRIBUTE_TEST_DEFINITION(CarrierChild) {}
#undef ATTRIBUTE_TEST_DEFINITION

Classes AllClasses()
{
    // Filled by position, so the sequence must match the fields of Classes. All of them have the
    // same pointer type, and the compiler would accept two swapped entries.
    return {Single::GetClass(),       Derived::GetClass(), Leaf::GetClass(),      Twice::GetClass(),
            Plain::GetClass(),        Ordered::GetClass(), Reordered::GetClass(), OrderedChild::GetClass(),
            Always::GetClass(),       AlwaysChild::GetClass(), EditMode::GetClass(), OnlyHereAttribute::GetClass(),
            Carrier::GetClass(),      CarrierChild::GetClass()};
}

// The classes of a type array in order, null entries as null; a null array is told apart.
struct Types
{
    // A default Types stands for a null array, which is what kNone relies on.
    bool isNull = true;
    std::vector<osk::Class*> classes;
    // Compares the null flag as well as the list, so a query returning an empty array does not
    // pass where null is expected.
    bool operator==(const Types&) const = default;
};
// Turns a query's result into a comparable value, keeping order, duplicates and null entries.
Types ClassesOf(osk::Array* types)
{
    Types result;
    if (types == nullptr)
        return result;
    result.isNull = false;
    // The array must be a one-dimensional array of the type class. This is an EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(types->klass, osk::GetArrayClass(osk::Corlib().type, 1));
    for (uintptr_t i = 0; i < types->length; ++i)
        result.classes.push_back(te::ClassFromTypeObject(osk::GetArrayElement(types, static_cast<int64_t>(i))));
    return result;
}
const Types kNone;
// Expects a real array, even for an empty list, which would still differ from kNone.
Types Listed(std::vector<osk::Class*> classes)
{
    return {false, std::move(classes)};
}

// For Leaf the walk finds nothing on the class itself, Behaviour on Derived and Transform on
// Single, which gives the same list as for Derived. Classes with no requirement, and a null type,
// give a null array and not an empty one.
TEST(AttributeHelperEngine, RequiredComponentsAreCollectedFromTheMostDerivedClassUp)
{
    const Classes k = AllClasses();
    osk::Class* transform = te::Transform::GetClass();
    osk::Class* behaviour = te::Behaviour::GetClass();
    osk::Class* gameObject = te::GameObject::GetClass();
    const struct
    {
        osk::Class* klass;
        Types expected;
    } cases[] = {
        // One attribute on a class right below ScriptBehaviour: its three types as they are.
        {k.single, Listed({transform, nullptr, nullptr})},
        // One level further down: the non-null types, this class's first.
        {k.derived, Listed({behaviour, transform})},
        {k.leaf, Listed({behaviour, transform})},
        // Two attributes: every non-null type, in the attributes' order.
        {k.twice, Listed({transform, gameObject, behaviour})},
        {k.plain, kNone},
        {te::ScriptBehaviour::GetClass(), kNone},
        {nullptr, kNone},
    };
    for (const auto& test : cases)
    {
        // Names the failing row. A null class has no name to ask for, hence the fixed text.
        SCOPED_TRACE(test.klass != nullptr ? osk::GetFullName(test.klass) : "(null)");
        EXPECT_EQ(ClassesOf(te::AttributeHelperEngine::GetRequiredComponents(TypeOf(test.klass))), test.expected);
    }
}

// The search may not stop at the first match. From Leaf it meets Derived, which disallows a second
// instance, but the answer is Single because it lies nearer to ScriptBehaviour.
TEST(AttributeHelperEngine, TheClassClosestToScriptBehaviourDisallowsASecondInstance)
{
    const Classes k = AllClasses();
    const struct
    {
        osk::Class* klass;
        osk::Class* expected;
    } cases[] = {
        {k.derived, k.single}, {k.leaf, k.single}, {k.single, k.single},
        {k.plain, nullptr},    {k.twice, nullptr}, {te::ScriptBehaviour::GetClass(), nullptr},
        {nullptr, nullptr},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.klass != nullptr ? osk::GetFullName(test.klass) : "(null)");
        EXPECT_EQ(te::ClassFromTypeObject(
                      te::AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf(test.klass))),
                  test.expected);
    }
}

// Separates what a class carries itself from what it inherits: AlwaysChild has an own mode of 0
// but an editor mode of 2, and OrderedChild takes the order -20 from its base.
TEST(AttributeHelperEngine, ExecutionModesAndDefaultOrders)
{
    const Classes k = AllClasses();
    const struct
    {
        osk::Class* klass;
        int32_t ownMode; // ExecutionModeOf: the class's own attributes
        int32_t editor;  // CheckIsEditorScript: the first mode up the hierarchy
        int32_t order;
    } cases[] = {
        {k.always, 2, 2, 0},     {k.alwaysChild, 0, 2, 0},
        {k.editMode, 1, 1, 0},   {k.plain, 0, 0, 0},
        {k.ordered, 0, 0, -20},  {k.orderedChild, 0, 0, -20},
        {k.reordered, 0, 0, 35}, {te::ScriptBehaviour::GetClass(), 0, 0, 0},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(osk::GetFullName(test.klass));
        EXPECT_EQ(te::AttributeHelperEngine::ExecutionModeOf(TypeOf(test.klass)), test.ownMode);
        EXPECT_EQ(te::AttributeHelperEngine::CheckIsEditorScript(TypeOf(test.klass)), test.editor);
        EXPECT_EQ(te::AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf(test.klass)), test.order);
    }
    // A null type is accepted here and counts as no mode, while the queries below raise a script
    // exception for it.
    EXPECT_EQ(te::AttributeHelperEngine::CheckIsEditorScript(nullptr), 0);
    for (auto query :
         {&te::AttributeHelperEngine::GetDefaultExecutionOrderFor, &te::AttributeHelperEngine::ExecutionModeOf})
        EXPECT_EQ(CatchScriptException([&] { query(nullptr); }).className, "System.NullReferenceException");
    EXPECT_EQ(
        CatchScriptException([] { te::AttributeHelperEngine::FirstAttributeOf<te::DefaultExecutionOrder>(nullptr); })
            .className,
        "System.NullReferenceException");
    te::DefaultExecutionOrder* first =
        te::AttributeHelperEngine::FirstAttributeOf<te::DefaultExecutionOrder>(TypeOf(k.reordered));
    // Stops the test before get_order is called on a null attribute.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(te::DefaultExecutionOrder::get_order(first), 35);
    EXPECT_EQ(te::AttributeHelperEngine::FirstAttributeOf<te::DefaultExecutionOrder>(TypeOf(k.plain)), nullptr);
}

// The engine's own reader of these attributes finds the same answers in the engine's classes.
TEST_F(EngineObjectsTest, TheEnginesAttributeManagerReadsTheEngineAttributeClasses)
{
    ManagedAttributeManager* attributes = GetManagedAttributeManager();
    ASSERT_NE(attributes, nullptr);
    // Cleared here and again at the end, so results cached for other tests do not mix with the
    // ones for these classes.
    attributes->ClearCaches();
    const Classes k = AllClasses();
    // Which classes, whatever the engine's walk repeats.
    auto requiredOf = [&](osk::Class* klass)
    {
        dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
        attributes->GetRequiredComponents(klass, required);
        // The set drops order and repeats, which this test leaves open. A null entry would remain
        // in it and fail the comparison.
        return std::set<osk::Class*>(required.begin(), required.end());
    };
    EXPECT_EQ(requiredOf(k.leaf), (std::set<osk::Class*>{te::Behaviour::GetClass(), te::Transform::GetClass()}));
    EXPECT_EQ(requiredOf(k.twice), (std::set<osk::Class*>{te::Behaviour::GetClass(), te::Transform::GetClass(),
                                                          te::GameObject::GetClass()}));
    EXPECT_TRUE(requiredOf(k.plain).empty());
    EXPECT_EQ(attributes->GetParentTypeDisallowingMultipleInclusion(k.leaf), k.single);
    EXPECT_EQ(attributes->GetParentTypeDisallowingMultipleInclusion(k.plain), nullptr);
    EXPECT_EQ(attributes->GetDefaultExecutionOrderFor(k.reordered), 35);
    // A class without the attribute reports 0, the same as the script-side query does for Plain.
    EXPECT_EQ(attributes->GetDefaultExecutionOrderFor(k.plain), 0);
    attributes->ClearCaches();
}

// Covers how a base's attributes join those of a class. Leaf with inheritance finds two
// requirements, from Derived and Single, and none without it; Reordered finds one order, since its
// own hides the one of Ordered.
TEST(TypeAttributeReflection, InheritedAttributesFollowTheirUsage)
{
    const Classes k = AllClasses();
    osk::Class* require = te::RequireComponent::GetClass();
    osk::Class* order = te::DefaultExecutionOrder::GetClass();
    const struct
    {
        osk::Class* klass;
        osk::Class* attribute;
        bool inherit;
        size_t count;
    } cases[] = {
        // Several allowed: the class's own, then its bases'.
        {k.leaf, require, true, 2},
        {k.leaf, require, false, 0},
        {k.derived, require, false, 1},
        // One allowed: the nearest hides the bases'.
        {k.reordered, order, true, 1},
        {k.orderedChild, order, true, 1},
        // Not inherited: only on the class that carries it.
        {k.carrier, k.onlyHere, true, 1},
        {k.carrierChild, k.onlyHere, true, 0},
        // A base attribute class matches every attribute deriving from it.
        {k.twice, osk::Corlib().attribute, false, 2},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(osk::GetFullName(test.klass) + " " + osk::GetFullName(test.attribute));
        osk::Array* found = osk::GetCustomAttributes(test.klass, test.attribute, test.inherit);
        // A lookup that finds nothing must still return an array, of length 0.
        ASSERT_NE(found, nullptr);
        // The element type follows the attribute class asked for, so the row for Twice expects an
        // array of the base attribute class although it holds RequireComponent objects.
        EXPECT_EQ(found->klass, osk::GetArrayClass(test.attribute, 1));
        EXPECT_EQ(found->length, test.count);
        // The yes-or-no query has to agree with the count in every row.
        EXPECT_EQ(osk::IsAttributeDefined(test.klass, test.attribute, test.inherit), test.count != 0);
    }
    // The count of 1 above does not tell which order survived. Reading 35 shows that it is the one
    // on Reordered and not the -20 of its base.
    osk::Array* orders = osk::GetCustomAttributes(k.reordered, order, true);
    EXPECT_EQ(
        te::DefaultExecutionOrder::get_order(static_cast<te::DefaultExecutionOrder*>(osk::GetArrayElement(orders, 0))),
        35);
    // Each request makes new attribute objects.
    EXPECT_NE(osk::GetArrayElement(osk::GetCustomAttributes(k.single, require, false), 0),
              osk::GetArrayElement(osk::GetCustomAttributes(k.single, require, false), 0));
}
} // namespace AttributeQueryTests
