// The generic binding cache: game-object activity, plain fields of engine classes found through
// their type tree, the per-class tables, custom bindings offered in registration order, and the
// generic value writer's rounding and thresholds.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationBinder.h"
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/Lights/LightAnimationBinding.h"
#include "Runtime/Graphics/Renderers/RendererAnimationBinding.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Drives the generic binding cache against a two-object hierarchy: a root carrying an Animation
// and a child "Arm" carrying a Light. A test describes a curve with CreateGenericBinding, resolves
// it with BindGeneric against a transform into a BoundCurve, then writes through SetValue and
// reads the component back. The cache is reached through one module-wide pointer, so its class
// tables outlive a single test and are cleared during setup. The value writer tests at the end
// skip the cache and point a BoundCurve at local variables instead.
class GenericAnimationBindingCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeAnimationModule();
        // The classes register their bindings with the interface the module installed (again,
        // should an earlier start have registered them with another cache).
        UnregisterLightAnimationBindings();
        RegisterLightAnimationBindings();
        UnregisterRendererAnimationBindings();
        RegisterRendererAnimationBindings();
        ASSERT_NE(nullptr, GetGenericAnimationBindingCachePtr());
        // Must come before any binding: tables left by an earlier test would break the exact table
        // counts checked below.
        Cache().ClearTables();
        m_Root = CreateGameObject("Root", "Transform", "Animation", nullptr);
        // The Light sits on the child and not on the root, so a Light curve aimed at the root
        // finds no component there.
        m_Child = CreateGameObject("Arm", "Transform", "Light", nullptr);
        m_Child->QueryComponent<Transform>()->SetParent(m_Root->QueryComponent<Transform>(), false);
    }
    // The child is parented under the root, so it goes with it and needs no destroy call of its
    // own.
    void TearDown() override { DestroyObjectHighLevel(m_Root); }

    Transform& RootTransform() { return *m_Root->QueryComponent<Transform>(); }
    Transform& ChildTransform() { return *m_Child->QueryComponent<Transform>(); }

    // Dereferences without a check. The fatal assertion in SetUp keeps a test body from running
    // when the pointer is null.
    static GenericAnimationBindingCache& Cache() { return *GetGenericAnimationBindingCachePtr(); }
    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
};

TEST_F(GenericAnimationBindingCacheTest, ActivityBindsOnlyBelowTheAnimatedRoot)
{
    BoundCurve bound;
    const GenericBinding own = Cache().CreateGenericBinding("", TypeOf<GameObject>(), 0, "m_IsActive", false);
    EXPECT_EQ(kGenericHandlerNone, Cache().BindGeneric(own, RootTransform(), bound))
        << "a component may not switch off its own game object";

    const GenericBinding child = Cache().CreateGenericBinding("Arm", TypeOf<GameObject>(), 0, "m_IsActive", false);
    ASSERT_EQ(kGenericHandlerBool, Cache().BindGeneric(child, ChildTransform(), bound));
    EXPECT_EQ(kBindGameObjectActive, bound.kind);
    EXPECT_EQ(m_Child, bound.targetObject);

    // The result is false although the object has just been switched off, so for activity the
    // return value does not report a change. The state has to be read from the object itself.
    EXPECT_FALSE(GenericAnimationBindingCache::SetValue(bound, 0.0f));
    EXPECT_FALSE(m_Child->IsSelfActive());
    GenericAnimationBindingCache::SetValue(bound, 1.0f);
    EXPECT_TRUE(m_Child->IsSelfActive());

    // Same class and target as the binding that worked, so the refusal comes from the attribute
    // alone.
    const GenericBinding other = Cache().CreateGenericBinding("Arm", TypeOf<GameObject>(), 0, "m_Layer", false);
    EXPECT_EQ(kGenericHandlerNone, Cache().BindGeneric(other, ChildTransform(), bound));
}

TEST_F(GenericAnimationBindingCacheTest, EngineFieldsBindThroughTheClassTypeTree)
{
    Animation& animation = *m_Root->QueryComponent<Animation>();
    struct Case
    {
        const char* attribute;
        GenericValueHandler handler;
        int32_t kind;
    };
    const Case cases[] = {
        {"m_PlayAutomatically", kGenericHandlerBool, kBindBool},
        {"m_AnimatePhysics", kGenericHandlerBool, kBindBool},
        {"m_CullingType", kGenericHandlerInt, kBindInt},
        {"m_Animation", kGenericHandlerNone, kBindUnbound},     // an object reference on a float curve
        {"m_NoSuchField", kGenericHandlerNone, kBindUnbound},
    };
    for (const Case& c : cases)
    {
        // A fresh curve per case, so a kind left by an earlier success cannot satisfy a later
        // check.
        BoundCurve bound;
        const GenericBinding binding = Cache().CreateGenericBinding("", TypeOf<Animation>(), 0, c.attribute, false);
        EXPECT_EQ(c.handler, Cache().BindGeneric(binding, RootTransform(), bound)) << c.attribute;
        // The kind is compared for successful binds alone; the kBindUnbound entries in the table
        // are not checked.
        if (c.handler != kGenericHandlerNone)
        {
            EXPECT_EQ(c.kind, bound.kind) << c.attribute;
        }
    }

    BoundCurve bound;
    const GenericBinding cull = Cache().CreateGenericBinding("", TypeOf<Animation>(), 0, "m_CullingType", false);
    ASSERT_EQ(kGenericHandlerInt, Cache().BindGeneric(cull, RootTransform(), bound));
    // 2.6 rounds to 3, which differs from the stored value, so the write reports a change. The
    // later 3.2 also rounds to 3: the comparison is made after rounding, not on the incoming
    // float.
    EXPECT_TRUE(GenericAnimationBindingCache::SetValue(bound, 2.6f));
    EXPECT_EQ(3, animation.GetCullingType()) << "the write reaches the component's own field";
    EXPECT_FALSE(GenericAnimationBindingCache::SetValue(bound, 3.2f)) << "the same stored value is no change";
}

TEST_F(GenericAnimationBindingCacheTest, CurvesOnOneClassShareOneTableAndAnotherClassBuildsItsOwn)
{
    BoundCurve bound;
    EXPECT_EQ(0u, Cache().GetTypeTableCount());
    // Three different attributes of one class, yet the count ends at 1, because tables are counted
    // by class and not by curve.
    for (const char* attribute : {"m_PlayAutomatically", "m_AnimatePhysics", "m_CullingType"})
        Cache().BindGeneric(Cache().CreateGenericBinding("", TypeOf<Animation>(), 0, attribute, false),
                            RootTransform(), bound);
    EXPECT_EQ(1u, Cache().GetTypeTableCount());

    Cache().BindGeneric(Cache().CreateGenericBinding("Arm", TypeOf<Light>(), 0, "m_Type", false),
                        ChildTransform(), bound);
    EXPECT_EQ(2u, Cache().GetTypeTableCount());
    Cache().ClearTables();
    EXPECT_EQ(0u, Cache().GetTypeTableCount());
}

TEST_F(GenericAnimationBindingCacheTest, AMissingComponentOrClassBindsNothing)
{
    BoundCurve bound;
    const GenericBinding light = Cache().CreateGenericBinding("", TypeOf<Light>(), 0, "m_Type", false);
    EXPECT_EQ(kGenericHandlerNone, Cache().BindGeneric(light, RootTransform(), bound)) << "the root has no light";
    GenericBinding unknown = light;
    unknown.typeID = 987654;
    // Bound against the child, which does have a Light, so the failure is due to the type ID and
    // not to a missing component.
    EXPECT_EQ(kGenericHandlerNone, Cache().BindGeneric(unknown, ChildTransform(), bound));
}

TEST_F(GenericAnimationBindingCacheTest, ALightIntensityIsOfferedToTheLightBindingAndResolvesThroughIt)
{
    const GenericBinding intensity = Cache().CreateGenericBinding("Arm", TypeOf<Light>(), 0, "m_Intensity", false);
    // The custom type is already chosen when the binding is created. BindGeneric then carries the
    // same 25 into bound.kind, which SetValue uses to reach the light.
    ASSERT_EQ(25, intensity.customType);
    BoundCurve bound;
    ASSERT_EQ(kGenericHandlerCustom, Cache().BindGeneric(intensity, ChildTransform(), bound));
    EXPECT_EQ(25, bound.kind);
    GenericAnimationBindingCache::SetValue(bound, 2.5f);
    EXPECT_FLOAT_EQ(2.5f, m_Child->QueryComponent<Light>()->GetIntensity());

    // A component suffix stops the name from matching the light binding, so the custom type stays
    // 0. The lookup of a plain field fails as well.
    const GenericBinding swizzled =
        Cache().CreateGenericBinding("Arm", TypeOf<Light>(), 0, "m_Intensity.x", false);
    EXPECT_EQ(0, swizzled.customType);
    EXPECT_EQ(kGenericHandlerNone, Cache().BindGeneric(swizzled, ChildTransform(), bound));
}

TEST(GenericAnimationBindingValueWriter, IntegersRoundHalfUpAndBoolsNeedMoreThanOneThousandth)
{
    int32_t integer = 7;
    BoundCurve discrete;
    discrete.kind = kBindDiscrete;
    // The writer stores straight through this address, so the variable's type must fit the kind:
    // int32_t here, uint8_t for kBindBool, float for kBindFloat.
    discrete.targetAddress = &integer;
    // Halves go towards positive infinity, as floor(value + 0.5) does: -0.5 gives 0 and -0.51
    // gives -1. 1e20 does not fit and is clamped to the largest int32_t.
    const std::pair<float, int32_t> rounded[] = {{1.49f, 1}, {1.5f, 2}, {-0.5f, 0}, {-0.51f, -1}, {1e20f, 2147483647}};
    for (const auto& [value, expected] : rounded)
    {
        GenericAnimationBindingCache::SetValue(discrete, value);
        EXPECT_EQ(expected, integer) << value;
    }
    integer = 5;
    EXPECT_FALSE(GenericAnimationBindingCache::SetValue(discrete, std::nanf(""))) << "NaN leaves the field alone";
    EXPECT_EQ(5, integer);

    // Starts at neither 0 nor 1, so the first write must really store something to pass.
    uint8_t flag = 9;
    BoundCurve boolean;
    boolean.kind = kBindBool;
    boolean.targetAddress = &flag;
    // The magnitude counts, not the sign, and exactly 0.001 is still false. Expected values
    // alternate, so a skipped write would show up in the next check.
    const std::pair<float, uint8_t> thresholds[] = {{0.0011f, 1}, {0.001f, 0}, {-0.0011f, 1}, {-0.001f, 0}};
    for (const auto& [value, expected] : thresholds)
    {
        GenericAnimationBindingCache::SetValue(boolean, value);
        EXPECT_EQ(expected, flag) << value;
    }

    float number = 0.0f;
    BoundCurve real;
    real.kind = kBindFloat;
    real.targetAddress = &number;
    EXPECT_TRUE(GenericAnimationBindingCache::SetValue(real, 0.25f));
    EXPECT_FALSE(GenericAnimationBindingCache::SetValue(real, 0.25f));
    EXPECT_EQ(0.25f, number);

    BoundCurve unbound;
    EXPECT_FALSE(GenericAnimationBindingCache::SetValue(unbound, 1.0f)) << "nothing bound, nothing written";
}

TEST(GenericAnimationBindingValueWriter, HumanCurvesAreAnimatorBindingsOfCustomTypeEight)
{
    GenericBinding binding;
    binding.typeID = 95;
    binding.customType = kHumanCurveCustomType;
    EXPECT_TRUE(GenericAnimationBindingCache::IsHumanCurve(binding));
    binding.customType = 0;
    EXPECT_FALSE(GenericAnimationBindingCache::IsHumanCurve(binding));
    // The custom type is right again but the type ID is not, which shows that both must match: 95
    // with 0 fails, and so does 4 with the human curve type.
    binding.typeID = 4;
    binding.customType = kHumanCurveCustomType;
    EXPECT_FALSE(GenericAnimationBindingCache::IsHumanCurve(binding));
}
} // namespace
