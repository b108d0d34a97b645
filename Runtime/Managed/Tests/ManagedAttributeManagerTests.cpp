// The attribute manager's answers for behaviour classes (required components, the class that
// disallows several components, the default execution order), their caching, and the attribute
// queries under them: usages and the walks over classes, bases and methods.
#include <gtest/gtest.h>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Runtime/Managed/Tests/ScriptCacheFixture.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingAttributeQuery.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

using cachetests::EngineClass;
using cachetests::TestClass;

namespace
{
osk::Class* Rigidbody()
{
    return managertests::FindTestClass(managertests::kPhysicsModuleImage, "TevraEngine", "Rigidbody");
}

// The output starts with one element that does not belong in the answer, so a manager that
// appended without clearing would fail every case, even Plain's empty one. The result is copied
// into a std::vector so that it can be compared with the expected list.
std::vector<ScriptingClassPtr> Required(ScriptingClassPtr klass)
{
    dynamic_array<ScriptingClassPtr> output(kMemTempAlloc);
    output.push_back(klass); // emptied first
    GetManagedAttributeManager()->GetRequiredComponents(klass, output);
    return std::vector<ScriptingClassPtr>(output.begin(), output.end());
}
} // namespace

// The answer is a plain concatenation along the chain: Needs gives its own Transform and
// GameObject, then its parent's Rigidbody. Repeats are not removed, as the two Rigidbody entries
// of NeedsOnlyParent show, so code that uses the list must expect the same class twice.
TEST_F(ScriptCacheTest, RequiredComponentsComeFromTheClassThenEachBase)
{
    struct
    {
        const char* className;
        std::vector<ScriptingClassPtr> expected;
    } cases[] = {
        // The class's types in field order (a null type skipped), then the parent's.
        {"Needs", {EngineClass("Transform"), EngineClass("GameObject"), Rigidbody()}},
        // Declared on the parent only: found through the child's inherited scan and the parent's.
        {"NeedsOnlyParent", {Rigidbody(), Rigidbody()}},
        {"NeedsBase", {Rigidbody()}},
        {"Plain", {}},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(test.expected, Required(TestClass(test.className))) << test.className;
        // The cached answer is the same.
        EXPECT_EQ(test.expected, Required(TestClass(test.className))) << test.className;
    }
}

// The answer is the class that carries the rule, not a yes or no. For DisallowedGrandChild it is
// Disallowed rather than the nearer DisallowedChild, so the whole family shares one answer. A
// chain without a match gives null.
TEST_F(ScriptCacheTest, TheHighestClassOfTheChainThatMatchesDisallowsMultipleComponents)
{
    ManagedAttributeManager& manager = *GetManagedAttributeManager();
    struct
    {
        const char* className;
        const char* expected;
    } cases[] = {
        {"DisallowedGrandChild", "Disallowed"},
        {"DisallowedChild", "Disallowed"},
        {"Disallowed", "Disallowed"},
        {"Plain", nullptr},
    };
    for (const auto& test : cases)
    {
        ScriptingClassPtr expected = test.expected != nullptr ? TestClass(test.expected) : nullptr;
        EXPECT_EQ(expected, manager.GetParentTypeDisallowingMultipleInclusion(TestClass(test.className)))
            << test.className;
    }
}

TEST_F(ScriptCacheTest, DefaultExecutionOrdersAreSearchedOncePerClass)
{
    ManagedAttributeManager& manager = *GetManagedAttributeManager();
    // The manager outlives a single test, so its scan count is read first and only differences are
    // checked. The first difference of 3 also needs these three classes to be uncached when the
    // test starts.
    const uint32_t scans = manager.GetScanCount();
    EXPECT_EQ(-50, manager.GetDefaultExecutionOrderFor(TestClass("Ordered")));
    // OrderedChild costs a scan of its own although the answer for Ordered is already cached: the
    // cache is kept by the class asked about, not by the class that carries the attribute.
    EXPECT_EQ(-50, manager.GetDefaultExecutionOrderFor(TestClass("OrderedChild")));
    EXPECT_EQ(0, manager.GetDefaultExecutionOrderFor(TestClass("Plain")));
    EXPECT_EQ(scans + 3, manager.GetScanCount());

    for (const char* name : {"Ordered", "OrderedChild", "Plain"})
        manager.GetDefaultExecutionOrderFor(TestClass(name));
    // The two questions are cached apart. Plain's execution order is known by now, yet asking
    // which class disallows multiple components takes one more scan, 3 + 1 = 4, and the second
    // call takes none.
    manager.GetParentTypeDisallowingMultipleInclusion(TestClass("Plain"));
    manager.GetParentTypeDisallowingMultipleInclusion(TestClass("Plain"));
    EXPECT_EQ(scans + 4, manager.GetScanCount()) << "answers are cached, missing ones too";

    // The caches empty before the scripting domain unloads.
    GlobalCallbacks::Get().beforeDomainUnload.Invoke();
    // Plain has no attribute, so its order is 0 both before and after the flush. Only the scan
    // count, 4 + 1 = 5, shows that the remembered answer was dropped and searched again.
    EXPECT_EQ(0, manager.GetDefaultExecutionOrderFor(TestClass("Plain")));
    EXPECT_EQ(scans + 5, manager.GetScanCount());
}

// MethodAttributeChild gives the same three values as MethodAttribute, so a usage is taken over
// whole from the base: targets, allowMultiple and inherited together.
TEST_F(ScriptCacheTest, AnAttributeUsageComesFromTheClassOrItsNearestBase)
{
    struct
    {
        ScriptingClassPtr attribute;
        int32_t targets;
        bool allowMultiple;
        bool inherited;
    } cases[] = {
        {osk::Corlib().attributeUsageAttribute, kAttributeTargetClass, false, true},
        // Without AttributeUsageAttribute anywhere in its chain: everywhere, inherited, single.
        {TestClass("FreeAttribute"), kAttributeTargetAll, false, true},
        {TestClass("MethodAttribute"), kAttributeTargetMethod, true, false},
        {TestClass("MethodAttributeChild"), kAttributeTargetMethod, true, false},
    };
    for (const auto& test : cases)
    {
        const ScriptingAttributeUsage usage = ScriptingAttributeQuery::GetUsage(test.attribute);
        EXPECT_EQ(test.targets, usage.validTargets) << test.attribute->name;
        EXPECT_EQ(test.allowMultiple, usage.allowMultiple) << test.attribute->name;
        EXPECT_EQ(test.inherited, usage.inherited) << test.attribute->name;
    }

    ScriptingAttributeQuery query;
    // The same class is added each time, so the limit counts additions and not distinct
    // attributes. The next one is refused with false, and so is a null attribute, even by an empty
    // query.
    for (int i = 0; i < ScriptingAttributeQuery::kMaxAttributes; ++i)
        EXPECT_TRUE(query.AddAttribute(TestClass("FreeAttribute")));
    EXPECT_FALSE(query.AddAttribute(TestClass("FreeAttribute"))) << "a query holds 16 attributes";
    EXPECT_FALSE(ScriptingAttributeQuery().AddAttribute(nullptr));
}

TEST_F(ScriptCacheTest, MethodAttributesAreFoundOnTheClassAndWithTheParentWalkOnItsBases)
{
    ScriptingAttributeQuery query;
    query.flags = ScriptingAttributeQuery::kSearchClasses | ScriptingAttributeQuery::kSearchMethods;
    query.AddAttribute(TestClass("MethodAttribute"));

    ScriptingAttributeQueryIterator own(TestClass("Annotated"), query);
    // Both searches were requested, but MethodAttribute can only sit on methods, so the iterator
    // drops the class search from its flags before it starts.
    EXPECT_EQ(ScriptingAttributeQuery::kSearchMethods, own.GetEffectiveFlags()) << "no attribute targets classes";
    ASSERT_NE(nullptr, own.Next());
    EXPECT_EQ(TestClass("MethodAttribute"), own.GetAttributeClass());
    EXPECT_EQ(TestClass("Annotated"), own.GetOwnerClass());
    // Instances are indexed from 0 to GetInstanceCount() - 1. With one instance, index 0 gives an
    // object and index 1 gives null.
    EXPECT_EQ(1, own.GetInstanceCount());
    EXPECT_NE(nullptr, own.GetInstance(0));
    EXPECT_EQ(nullptr, own.GetInstance(1));
    EXPECT_EQ(nullptr, own.Next());
    EXPECT_EQ(nullptr, own.Next()) << "done stays done";

    ScriptingAttributeQueryIterator childOnly(TestClass("AnnotatedChild"), query);
    EXPECT_EQ(nullptr, childOnly.Next()) << "without the parent walk the bases' methods are not searched";

    // MethodAttribute's usage says it is not inherited, yet the walk finds it on the base:
    // walkParents searches each base's methods in their own right and does not depend on the
    // inherited setting. The owner reported is the base, Annotated, and it comes up once.
    query.walkParents = true;
    ScriptingAttributeQueryIterator walked(TestClass("AnnotatedChild"), query);
    ASSERT_NE(nullptr, walked.Next());
    EXPECT_EQ(TestClass("Annotated"), walked.GetOwnerClass());
    EXPECT_EQ(nullptr, walked.Next());
}

// walkParents stays off here. The class attribute is reached through inheritance instead, and the
// owner is still Ordered, the class that carries it, not the OrderedChild that was asked about.
TEST_F(ScriptCacheTest, AnInheritedClassAttributeMatchesOnTheFirstBaseThatCarriesIt)
{
    ScriptingAttributeQuery query;
    query.flags = ScriptingAttributeQuery::kSearchClasses;
    query.AddAttribute(EngineClass("DefaultExecutionOrder"));
    ScriptingAttributeQueryIterator iterator(TestClass("OrderedChild"), query);
    ASSERT_NE(nullptr, iterator.Next());
    EXPECT_EQ(TestClass("Ordered"), iterator.GetOwnerClass());
    ASSERT_EQ(1, iterator.GetInstanceCount());
    // The iterator's handle keeps the constructed attributes alive.
    Scripting::GCCollect();
    Scripting::GCCollect();
    ScriptingFieldPtr order = Scripting::GetFieldByName(EngineClass("DefaultExecutionOrder"), "m_Order");
    EXPECT_EQ(-50, iterator.GetInt32Field(0, order));
    // A null field and an instance index past the end both read as 0, which is also a valid order.
    // A caller that must tell them apart has to check the field and the instance count itself.
    EXPECT_EQ(0, iterator.GetInt32Field(0, nullptr));
    EXPECT_EQ(0, iterator.GetInt32Field(1, order)) << "no second instance";
    EXPECT_EQ(nullptr,
              iterator.GetObjectField(0, Scripting::GetFieldByName(EngineClass("RequireComponent"), "m_Type0")))
        << "a field of another class";
    EXPECT_EQ(nullptr, iterator.Next());
}
