// The component rules over the build's classes and over the test classes' declarations.
#include <gtest/gtest.h>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/ComponentRequirement.h"

namespace
{
// A failed lookup is reported but not fatal, so the null goes back to the caller. The rule queries
// accept null, answering with an empty list or false, so a misspelt name shows up as a failed test
// and not a crash.
const TypeRecord* Named(const char* name)
{
    const TypeRecord* type = TypeManager::Get().FindTypeByName(name);
    EXPECT_NE(type, nullptr) << name;
    return type;
}

// Compares addresses, so a copied record with the same contents does not count as listed.
bool Lists(const ComponentTypeList& list, const TypeRecord* type)
{
    for (const TypeRecord* entry : list)
    {
        if (entry == type)
            return true;
    }
    return false;
}
} // namespace

TEST(ComponentRequirement, EngineClassesRequireTheirDeclaredClasses)
{
    const struct
    {
        const char* component;
        const char* required;
    } cases[] = {
        {"MeshRenderer", "Transform"}, {"GUILayer", "Camera"},         {"Camera", "Transform"},
        {"AudioSource", "Transform"},  {"BoxCollider", "Transform"},   {"ParticleSystemRenderer", "Transform"},
        {"Rigidbody", "Transform"},    {"TrailRenderer", "Transform"}, {"Light", "Transform"},
    };
    for (const auto& test : cases)
    {
        const ComponentTypeList& required = GetRequiredComponents(Named(test.component));
        // Must be the fatal form, because the next line reads required[0].
        ASSERT_FALSE(required.empty()) << test.component;
        EXPECT_EQ(required[0], Named(test.required)) << test.component;
        // The list may hold the same class more than once, so each entry is compared and the size
        // is left open.
        for (const TypeRecord* type : required)
            EXPECT_EQ(type, Named(test.required)) << test.component;
    }
    // MeshRenderer hears it from Renderer and from itself.
    EXPECT_GE(GetRequiredComponents(Named("MeshRenderer")).size(), 2u);
}

TEST(ComponentRequirement, ClassesWithoutDeclarationsRequireNothing)
{
    EXPECT_TRUE(GetRequiredComponents(TypeOf<Transform>()).empty());
    EXPECT_TRUE(GetRequiredComponents(TypeOf<GameObject>()).empty());
    EXPECT_TRUE(GetRequiredComponents(nullptr).empty());
}

TEST(ComponentRequirement, AllowMultipleIsByExactClass)
{
    EXPECT_TRUE(AllowsMultipleInstances(Named("BoxCollider")));
    EXPECT_TRUE(AllowsMultipleInstances(Named("SphereCollider")));
    EXPECT_TRUE(AllowsMultipleInstances(Named("AudioSource")));
    EXPECT_TRUE(AllowsMultipleInstances(Named("ScriptBehaviour")));
    EXPECT_FALSE(AllowsMultipleInstances(Named("Collider")));
    EXPECT_FALSE(AllowsMultipleInstances(Named("Camera")));
    EXPECT_FALSE(AllowsMultipleInstances(TypeOf<Transform>()));
    // TestDerivedComponent derives from TestComponent yet gets the opposite answer: permission to
    // repeat is not inherited, unlike a requirement.
    EXPECT_TRUE(AllowsMultipleInstances(TypeOf<TestComponent>()));
    EXPECT_FALSE(AllowsMultipleInstances(TypeOf<TestDerivedComponent>()));
    EXPECT_FALSE(AllowsMultipleInstances(nullptr));
}

TEST(ComponentRequirement, NoEngineClassConflictsInThisBuild)
{
    dynamic_array<const TypeRecord*> components(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(TypeOf<Component>(), components, false);
    // Without a lower bound the loop below would pass on an empty class list.
    ASSERT_GT(components.size(), 10u);
    for (const TypeRecord* type : components)
    {
        // Classes with ids of 900000 and up are passed over. TestConflictA declares a conflict,
        // checked after the loop, so a bound that let it in would fail here.
        if (type->persistentTypeID < 900000)
        {
            EXPECT_TRUE(GetConflictingComponents(type).empty()) << type->className;
        }
    }
    // The mechanism applies declared conflicts: only the declaring class names the other.
    EXPECT_TRUE(Lists(GetConflictingComponents(TypeOf<TestConflictA>()), TypeOf<TestConflictB>()));
    EXPECT_TRUE(GetConflictingComponents(TypeOf<TestConflictB>()).empty());
}

TEST(ComponentRequirement, DeclarationsForABaseClassHoldForEveryDerivedClass)
{
    // The list names the abstract class itself. Picking a concrete class is no part of this table;
    // adding such a component is refused until a concrete one is present.
    EXPECT_TRUE(Lists(GetRequiredComponents(TypeOf<TestRequiresAbstract>()), TypeOf<TestAbstractComponent>()));
    // Requirements of an abstract engine base (Renderer, Collider) reach their subclasses.
    EXPECT_TRUE(Lists(GetRequiredComponents(Named("LineRenderer")), TypeOf<Transform>()));
    EXPECT_TRUE(Lists(GetRequiredComponents(Named("SphereCollider")), TypeOf<Transform>()));
}

TEST(ComponentRequirement, TablesAreRebuiltAfterTheDeclarationsChange)
{
    const ComponentTypeList& before = GetRequiredComponents(TypeOf<TestRequiresRequirer>());
    // The list is a reference into the tables, so it is read here, ahead of the rule change that
    // drops them.
    ASSERT_EQ(before.size(), 2u);
    EXPECT_TRUE(AreComponentRequirementTablesBuilt());

    const ComponentRequirementPair extra[] = {{TypeOf<TestConcreteA>(), TypeOf<TestMultiComponent>()}};
    // Three pointer and count pairs; the first carries one requirement and the other two are
    // empty.
    const ComponentRuleDeclarations rules{extra, 1, nullptr, 0, nullptr, 0};
    // The new set replaces the earlier additional rules and is not merged with them.
    // TestRequiresRequirer loses its requirements and TestMultiComponent its permission to repeat,
    // while BoxCollider, a build class, keeps its own.
    SetAdditionalComponentRules(&rules);
    // Setting rules just drops the tables; the query on the next line builds them again.
    EXPECT_FALSE(AreComponentRequirementTablesBuilt());
    EXPECT_TRUE(Lists(GetRequiredComponents(TypeOf<TestConcreteA>()), TypeOf<TestMultiComponent>()));
    EXPECT_TRUE(GetRequiredComponents(TypeOf<TestRequiresRequirer>()).empty());
    EXPECT_FALSE(AllowsMultipleInstances(TypeOf<TestMultiComponent>()));
    EXPECT_TRUE(AllowsMultipleInstances(Named("BoxCollider")));

    // Back to the test classes' own declarations (installed by their start-up step).
    RestoreComponentTestRules();
    EXPECT_TRUE(Lists(GetRequiredComponents(TypeOf<TestRequiresRequirer>()), TypeOf<TestRequiresTransform>()));
}

TEST(ComponentRequirement, APairNamingAnUnregisteredClassAddsNothing)
{
    // A class record that was never registered, requiring and required by registered classes.
    TypeRecord unregistered = TEVRA_UNREGISTERED_TYPE_RECORD;
    const TypeRecord* audioBehaviour = Named("AudioBehaviour");
    const ComponentRequirementPair pairs[] = {{&unregistered, audioBehaviour},
                                              {TypeOf<TestConcreteA>(), &unregistered}};
    const ComponentRuleDeclarations rules{pairs, 2, nullptr, 0, nullptr, 0};
    SetAdditionalComponentRules(&rules);
    // Here the required side is unregistered, so the pair must leave no entry, not even a null
    // one.
    EXPECT_TRUE(GetRequiredComponents(TypeOf<TestConcreteA>()).empty());
    // No registered class requires AudioBehaviour: its dependants are none of the build's.
    dynamic_array<const TypeRecord*> components(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(TypeOf<Component>(), components, false);
    // Here the requiring side is unregistered. Had the pair been booked under some registered
    // class by mistake, AudioBehaviour would turn up in that class's list, so the whole set is
    // walked.
    for (const TypeRecord* type : components)
        EXPECT_FALSE(Lists(GetRequiredComponents(type), audioBehaviour)) << type->className;
    // A pair declared twice answers as once: Light requires exactly Transform.
    for (const TypeRecord* required : GetRequiredComponents(Named("Light")))
        EXPECT_EQ(TypeOf<Transform>(), required);
    RestoreComponentTestRules();
}
