// Animated values beyond transforms: script fields bound through the generic cache (enumerations
// as whole values, the bool threshold, fields marked not keyable, one table per script class),
// custom bindings offered in registration order, the script field binder and the property
// evaluator that writes a clip's float curves into a script object.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Modules/Animation/AnimatedPropertyEvaluator.h"
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationState.h"
#include "Modules/Animation/AnimationBinder.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/ScriptFieldBinding.h"
#include "Modules/Animation/Tests/AnimatedFieldTestScripts.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RendererAnimationBinding.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/Tests/BehaviourSceneFixture.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/VerboseConsole.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/AnimationScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using namespace animatedfieldtests;

osk::Class* TestClass(const char* name)
{
    return managertests::FindTestClass(managertests::kCoreModuleImage, kNamespace, name);
}

// Scene for the cache tests: the game object Knob sits below Root and carries one Dial behaviour.
// Bindings name it by the path "Knob", the script asset's instance ID and an attribute, and
// results are read back through the C++ view of the script instance.
class ScriptFieldAnimationTest : public BehaviourSceneTest
{
protected:
    void SetUp() override
    {
        BehaviourSceneTest::SetUp();
        // The animation module's assembly joins the test images, for its attribute classes.
        DestroySingleObject(m_Manager);
        // The base fixture has already made a manager. It is replaced by one with the same
        // assemblies plus the animation module's.
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> types(kMemTempAlloc);
        managertests::GetTestAssemblies(names, types);
        // Names and types are parallel arrays, so an assembly needs an entry in both.
        names.push_back(core::string("TevraEngine.AnimationModule.dll"));
        types.push_back(2);
        m_Manager = MakeManager(names, types);
        InitializeAnimationModule();
        // Cache() dereferences this pointer unchecked, so a null one has to end the setup here.
        ASSERT_NE(nullptr, GetGenericAnimationBindingCachePtr());
        // One of the tests compares exact table counts, which tables left by earlier work would
        // upset.
        Cache().ClearTables();
        m_Root = &MakeGameObject("Root");
        m_Knob = &MakeGameObject("Knob");
        m_Knob->QueryComponent<Transform>()->SetParent(m_Root->QueryComponent<Transform>(), false);
        m_Script = &Script("Dial");
        m_Dial = &AddScript(*m_Knob, *m_Script);
        // Fields() reads through the instance, so a behaviour without one must not get past the
        // setup.
        ASSERT_NE(SCRIPTING_NULL, m_Dial->GetInstance());
    }

    static GenericAnimationBindingCache& Cache() { return *GetGenericAnimationBindingCachePtr(); }
    Transform& Knob() { return *m_Knob->QueryComponent<Transform>(); }
    // The cast holds because the script class was defined with the size and offsets of DialObject.
    // A changed struct member needs its field definition kept in step.
    DialObject& Fields() { return *static_cast<DialObject*>(m_Dial->GetInstance().Get()); }
    // Describes a Dial field the way a float curve names it; the last argument says that the curve
    // holds no object references.
    GenericBinding Field(const char* attribute) const
    {
        return Cache().CreateGenericBinding("Knob", TypeOf<ScriptBehaviour>(), m_Script->GetInstanceID(), attribute,
                                            false);
    }

    GameObject* m_Root = nullptr;
    GameObject* m_Knob = nullptr;
    ScriptAsset* m_Script = nullptr;
    ScriptBehaviour* m_Dial = nullptr;
};

TEST_F(ScriptFieldAnimationTest, AnEnumerationFieldBindsAsADiscreteValueWrittenRounded)
{
    const GenericBinding mode = Field("mode");
    EXPECT_EQ(1, mode.isIntCurve);
    EXPECT_EQ(0, Field("count").isIntCurve) << "a plain int is not an enumeration";

    BoundCurve bound;
    ASSERT_EQ(kGenericHandlerInt, Cache().BindGeneric(mode, Knob(), bound));
    EXPECT_EQ(kBindDiscrete, bound.kind);
    EXPECT_EQ(m_Dial, bound.targetObject) << "the behaviour is the object the component watches";
    // The values tell rounding from truncation and from rounding halves away from zero: 1.5 must
    // give 2, where truncation gives 1, and -0.5 must give 0, where rounding away from zero gives
    // -1.
    const std::pair<float, int32_t> cases[] = {{1.49f, 1}, {1.5f, 2}, {-0.5f, 0}};
    for (const auto& [value, expected] : cases)
    {
        GenericAnimationBindingCache::SetValue(bound, value);
        EXPECT_EQ(expected, Fields().mode) << value;
    }

    // The handler is the same as for the enumeration. Only the kind tells a plain integer from a
    // discrete value.
    ASSERT_EQ(kGenericHandlerInt, Cache().BindGeneric(Field("count"), Knob(), bound));
    EXPECT_EQ(kBindInt, bound.kind);
}

// A discrete value cannot be blended: the heaviest state's value is written, wherever it stands
// in the list, in the fast path and in the general one (more than 32 states taking part).
TEST_F(ScriptFieldAnimationTest, ADiscreteFieldTakesTheHeaviestStatesValueInBothPaths)
{
    Animation& animation = *static_cast<Animation*>(AddComponent(*m_Root, TypeOf<Animation>()));
    std::vector<AnimationClip*> clips;
    // Makes a looping legacy clip with one flat curve: both keys hold the same value, so the time
    // of sampling has no influence on the result. The curve is added before AwakeFromLoad and
    // AddClip, so both see the complete clip.
    auto addClip = [&](const char* name, const char* path, const TypeRecord* type, const char* attribute,
                       int32_t script, float value) {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName(name);
        clip->SetLegacy(true);
        clip->SetWrapMode(kWrapLoop);
        FloatCurve curve;
        curve.path = path;
        curve.type = type;
        curve.attribute = attribute;
        curve.script.SetInstanceID(script);
        curve.curve.AddKey(Keyframe(0.0f, value));
        curve.curve.AddKey(Keyframe(1.0f, value));
        clip->GetFloatCurves().push_back(curve);
        clip->AwakeFromLoad(kAwakeFromLoadFromFile);
        animation.AddClip(clip);
        clips.push_back(clip);
    };
    addClip("One", "Knob", TypeOf<ScriptBehaviour>(), "mode", m_Script->GetInstanceID(), 1.0f);
    addClip("Two", "Knob", TypeOf<ScriptBehaviour>(), "mode", m_Script->GetInstanceID(), 2.0f);
    auto step = [&](float one, float two) {
        for (const auto& [name, weight] : {std::pair<const char*, float>{"One", one}, {"Two", two}})
        {
            AnimationState* state = animation.GetState(name);
            // A fatal assertion inside a lambda leaves only the lambda; the test body carries on
            // after it.
            ASSERT_NE(nullptr, state);
            state->SetEnabledFlag(true);
            state->SetWeight(weight);
        }
        // The last time and the update time are both 0, so no time passes and the weights alone
        // decide.
        for (size_t i = 0; i < animation.GetAnimationStateCount(); ++i)
            animation.GetAnimationStateAtIndex(i)->SetLastGlobalTime(0.0);
        animation.UpdateAnimation(0.0);
    };
    // The fast pass has to come first, because the fillers added for the general one stay on the
    // component.
    for (const bool general : {false, true})
    {
        if (general)
        {
            // Fillers driving a gain nothing reads back here.
            for (int i = 0; i < Animation::kMaxActiveStates; ++i)
                addClip(("Filler" + std::to_string(100 + i)).c_str(), "Knob", TypeOf<ScriptBehaviour>(), "count",
                        m_Script->GetInstanceID(), 0.0f);
            animation.BuildAnimationStates();
            // With kMaxActiveStates fillers next to One and Two, the enabled states exceed the
            // limit by two. A weight of 0.01 lets the fillers take part without becoming the
            // heaviest; One and Two get their real weights back in step.
            for (size_t i = 0; i < animation.GetAnimationStateCount(); ++i)
            {
                animation.GetAnimationStateAtIndex(i)->SetEnabledFlag(true);
                animation.GetAnimationStateAtIndex(i)->SetWeight(0.01f);
            }
        }
        SCOPED_TRACE(general ? "general path" : "fast path");
        // The heavier state is the later one in the first case and the earlier one in the second,
        // so a rule based on position would fail one of them. In the third the total weight is
        // only 0.5, yet the whole value 1 is expected.
        const struct
        {
            float one, two;
            int32_t mode;
        } cases[] = {{0.4f, 0.6f, 2}, {0.6f, 0.4f, 1}, {0.5f, 0.0f, 1}};
        for (const auto& c : cases)
        {
            // No clip holds 7, so an update that writes nothing is noticed.
            Fields().mode = 7;
            step(c.one, c.two);
            EXPECT_EQ(c.mode, Fields().mode) << c.one << " against " << c.two;
        }
    }
    // The component goes first, while the clips that its states play still exist.
    DestroyObjectHighLevel(&animation);
    for (AnimationClip* clip : clips)
        DestroySingleObject(clip);
}

// The module marks the cache of every script class built while it runs: derived from the
// state-machine behaviour, and carrying the attribute of classes shared between animators.
TEST_F(ScriptFieldAnimationTest, ScriptCachesOfStateMachineClassesAreMarked)
{
    // Dial is a behaviour but no state machine, so it covers the case in which both flags stay
    // false.
    const struct
    {
        const char* className;
        bool machine;
        bool shared;
    } cases[] = {{"SharedMachine", true, true}, {"PlainMachine", true, false}, {"Dial", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.className);
        ASSERT_NE(nullptr, TestClass(c.className));
        // The test never calls the marking function itself: the flags are set by the callback the
        // module registered at initialisation, while the cache is being built.
        ScriptAssetCache* cache = ScriptAssetCache::Build(TestClass(c.className), nullptr, 0);
        ASSERT_NE(nullptr, cache);
        EXPECT_EQ(c.machine, cache->isStateMachineBehaviour);
        EXPECT_EQ(c.shared, cache->isSharedBetweenAnimators);
        ScriptAssetCache::Release(cache);
    }
}

// The animator and the human stream are not built, so the script assembly lacks their classes:
// a build of the module's table names them only on the verbose console, never as errors, while
// a missing class of what is built (the clip playable here) stays an error either way.
TEST_F(ScriptFieldAnimationTest, TheAnimatorsMissingClassesAreNamedOnlyOnTheVerboseConsole)
{
    (void)GetAnimationScriptingClasses(); // built, so that the rebuild below builds it again
    // The names are searched as substrings and may each match one line at most.
    // "AnimationHumanStream" does not contain "AnimationStream", so the two are counted apart.
    const char* absent[] = {"TevraEngine.AnimatorStateInfo", "TevraEngine.AnimatorTransitionInfo",
                            "TevraEngine.Experimental.Animations.AnimationHumanStream",
                            "TevraEngine.Experimental.Animations.AnimationStream", "TevraEngine.HumanBone",
                            "TevraEngine.SkeletonBone", "OnInvalidateOverrideController"};
    for (const bool verbose : {false, true})
    {
        SCOPED_TRACE(verbose ? "verbose" : "not verbose");
        SetVerboseConsole(verbose);
        // Created after the verbose switch and before the rebuild, so that the captured prints
        // cover the whole rebuild.
        LogCapture capture;
        // Dropping and remaking the common classes forces the animation table to be built again.
        // Otherwise the second pass would find a finished table and nothing would be printed.
        m_Manager->GetCommonClasses().Cleanup();
        m_Manager->GetCommonClasses().Init();
        (void)GetAnimationScriptingClasses();
        // The switch is global, so it is turned off before the first check and cannot stay on for
        // later tests.
        SetVerboseConsole(false);
        for (const char* name : absent)
        {
            int lines = 0;
            for (const LogCapture::Print& print : capture.Prints())
            {
                if (print.text.find(name) == std::string::npos)
                    continue;
                ++lines;
                EXPECT_EQ(kConsoleOutputPlain, print.outputType) << print.text;
                EXPECT_NE(std::string::npos, print.text.find("Unable to find")) << print.text;
            }
            // The exact count also catches a class that is reported twice in the verbose pass.
            EXPECT_EQ(verbose ? 1 : 0, lines) << name << "\n" << capture.Text();
        }
        EXPECT_TRUE(capture.Contains(
            "Unable to find type [TevraEngine.AnimationModule.dll]TevraEngine.Animations.AnimationClipPlayable"))
            << capture.Text();
        // After the rebuild, a class that was not found leaves a null entry, and one that was
        // found is filled in even though its neighbours failed.
        EXPECT_EQ(nullptr, GetAnimationScriptingClasses().animatorStateInfo);
        EXPECT_NE(nullptr, GetAnimationScriptingClasses().stateMachineBehaviour) << "the test image has it";
    }
}

TEST_F(ScriptFieldAnimationTest, BoolAndFloatFieldsOfTheInstanceAreWrittenInPlace)
{
    BoundCurve lit;
    ASSERT_EQ(kGenericHandlerBool, Cache().BindGeneric(Field("lit"), Knob(), lit));
    EXPECT_EQ(kBindBool, lit.kind);
    // The comparison is strict: 0.0011 lies past the threshold and sets the field, while 0.001
    // lies on it and clears the field. SetValue reports success in both cases, so its result is
    // not the value written.
    EXPECT_TRUE(GenericAnimationBindingCache::SetValue(lit, 0.0011f));
    EXPECT_EQ(1, Fields().lit);
    EXPECT_TRUE(GenericAnimationBindingCache::SetValue(lit, 0.001f));
    EXPECT_EQ(0, Fields().lit);

    BoundCurve gain;
    ASSERT_EQ(kGenericHandlerFloat, Cache().BindGeneric(Field("gain"), Knob(), gain));
    GenericAnimationBindingCache::SetValue(gain, 0.75f);
    EXPECT_EQ(0.75f, Fields().gain);

    BoundCurve level;
    ASSERT_EQ(kGenericHandlerFloat, Cache().BindGeneric(Field("trim.level"), Knob(), level))
        << "a field of an embedded value, by its dotted path";
    GenericAnimationBindingCache::SetValue(level, -2.0f);
    EXPECT_EQ(-2.0f, Fields().trim.level);
    // bias lies directly after level in memory, so its unchanged 0 shows that just one float was
    // written.
    EXPECT_EQ(0.0f, Fields().trim.bias);
}

TEST_F(ScriptFieldAnimationTest, AFieldMarkedNotKeyableCannotBeBound)
{
    // The mark is confirmed on the field first. If the attribute class were missing, the refusal
    // below would have another cause.
    ScriptingFieldPtr locked = Scripting::GetFieldByName(TestClass("Dial"), "locked");
    ASSERT_NE(nullptr, locked);
    ASSERT_NE(nullptr, GetAnimationScriptingClasses().notKeyableAttribute);
    ASSERT_TRUE(Scripting::FieldHasAttribute(locked, GetAnimationScriptingClasses().notKeyableAttribute));
    BoundCurve bound;
    EXPECT_EQ(kGenericHandlerNone, Cache().BindGeneric(Field("locked"), Knob(), bound));
    EXPECT_EQ(kBindUnbound, bound.kind);
    // An unknown field name is refused with the same handler value as a marked field.
    EXPECT_EQ(kGenericHandlerNone, Cache().BindGeneric(Field("nothing"), Knob(), bound));
}

TEST_F(ScriptFieldAnimationTest, BehavioursOfOneScriptClassShareOneTable)
{
    GameObject& other = MakeGameObject("Other");
    other.QueryComponent<Transform>()->SetParent(m_Root->QueryComponent<Transform>(), false);
    AddScript(other, *m_Script);
    BoundCurve bound;
    // Two behaviours exist by now, but adding them builds no table; that waits for the first bind.
    EXPECT_EQ(0u, Cache().GetScriptTableCount());
    Cache().BindGeneric(Field("gain"), Knob(), bound);
    // This bind goes to the other game object's behaviour. A table kept per behaviour would raise
    // the count to 2.
    Cache().BindGeneric(Field("lit"), *other.QueryComponent<Transform>(), bound);
    EXPECT_EQ(1u, Cache().GetScriptTableCount());

    // The attribute "gain" does exist on Dial, so the script's instance ID is what must rule the
    // match out.
    const GenericBinding stranger =
        Cache().CreateGenericBinding("Knob", TypeOf<ScriptBehaviour>(), Script("Recorder").GetInstanceID(), "gain",
                                     false);
    EXPECT_EQ(kGenericHandlerNone, Cache().BindGeneric(stranger, Knob(), bound))
        << "no behaviour of the game object runs that script";
    Cache().ClearScriptTables();
    EXPECT_EQ(0u, Cache().GetScriptTableCount());
}

TEST_F(ScriptFieldAnimationTest, TheBinderResolvesScriptFieldsAndActivityOfTheAnimatedHierarchy)
{
    // Through the binder as the Animation component uses it.
    CurveKeyLookup lookup;
    // The members are path, type, attribute and script instance ID, followed by a flag. An empty
    // path means the animated root itself.
    const CurveKey gain = {"Knob", TypeOf<ScriptBehaviour>(), "gain", m_Script->GetInstanceID(), 0};
    const CurveKey active = {"Knob", TypeOf<GameObject>(), "m_IsActive", 0, 0};
    const CurveKey own = {"", TypeOf<GameObject>(), "m_IsActive", 0, 0};
    // The results come back in the order of insertion, which is what the indices into bound below
    // rely on.
    AnimationBinder::InsertCurveKey(lookup, gain);
    AnimationBinder::InsertCurveKey(lookup, active);
    AnimationBinder::InsertCurveKey(lookup, own);
    dynamic_array<BoundCurve> bound(kMemTempAlloc);
    dynamic_array<Transform*> roots(kMemTempAlloc);
    AnimationBinder::BindCurves(lookup, *m_Root->QueryComponent<Transform>(), bound, roots);
    ASSERT_EQ(3u, bound.size());
    EXPECT_EQ(kBindFloat, bound[0].kind);
    // The instance ID is that of the behaviour, not of the Knob game object the path leads to.
    EXPECT_EQ(m_Dial->GetInstanceID(), bound[0].targetInstanceID);
    EXPECT_EQ(kBindGameObjectActive, bound[1].kind);
    EXPECT_EQ(kBindUnbound, bound[2].kind) << "the animated root's own activity";
}

// A binding that accepts every attribute and counts the questions it was asked.
class AcceptingBinding : public IAnimationBinding
{
public:
    float ReadFloat(const BoundCurve&) const override { return 0.0f; }
    void WriteFloat(const BoundCurve&, float value) const override { m_Written = value; }
    void WriteObjectReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadObjectReference(const BoundCurve&) const override { return 0; }
    bool CreateBinding(const char*, bool, GenericBinding& binding) const override
    {
        // Counted before the answer is given, so a refusing binding shows that it was asked. The
        // counter is mutable because the interface method is const.
        ++m_Asked;
        // A recognisable value that the test finds again in the created binding, which proves that
        // an accepting binding filled it.
        binding.attribute = 77;
        return m_Accepts;
    }
    const AnimatedValueKind* ResolveBinding(Object&, const GenericBinding&, BoundCurve&) const override
    {
        return GetAnimatedValueKind(kAnimatedFloat);
    }
    core::string NameQuery(Object&, const char*) const override { return core::string(); }
    core::string PathQuery(const BoundCurve&) const override { return core::string(); }

    bool m_Accepts = true;
    mutable int m_Asked = 0;
    mutable float m_Written = 0.0f;
};

TEST(GenericAnimationBindingRegistration, TheFirstBindingOfTheClassOrABaseInRegistrationOrderWins)
{
    // A cache of its own keeps these registrations away from the module's shared one.
    GenericAnimationBindingCache cache(kMemAnimation);
    AcceptingBinding refusing, onComponent, onLight;
    refusing.m_Accepts = false;
    // The order of the calls decides, not the index: 30 is asked and refuses, 31 accepts for the
    // base class, and 29 is never reached. Sorting by index would have let 29 win.
    EXPECT_TRUE(cache.RegisterCustomBinding(TypeOf<Light>(), 30, &refusing));
    EXPECT_TRUE(cache.RegisterCustomBinding(TypeOf<Component>(), 31, &onComponent));
    EXPECT_TRUE(cache.RegisterCustomBinding(TypeOf<Light>(), 29, &onLight));

    const GenericBinding light = cache.CreateGenericBinding("", TypeOf<Light>(), 0, "anything", false);
    EXPECT_EQ(31, light.customType) << "the base class's binding was registered before the second Light one";
    EXPECT_EQ(77u, light.attribute);
    // The counters show the search itself: the refusing binding was asked once, and the search
    // stopped before the second Light binding.
    EXPECT_EQ(1, refusing.m_Asked);
    EXPECT_EQ(0, onLight.m_Asked);

    const GenericBinding transform = cache.CreateGenericBinding("", TypeOf<GameObject>(), 0, "anything", false);
    EXPECT_EQ(0, transform.customType) << "a game object is no component";
    // Lookup by index finds a binding even if the search for an attribute never got to it.
    EXPECT_EQ(&onLight, cache.GetCustomBinding(29));

    // Refusals: no class, no binding, indices outside the table and the human-curve index.
    EXPECT_FALSE(cache.RegisterCustomBinding(nullptr, 21, &onLight));
    EXPECT_FALSE(cache.RegisterCustomBinding(TypeOf<Light>(), 21, nullptr));
    for (int32_t index : {0, -1, 8, 41})
        EXPECT_FALSE(cache.RegisterCustomBinding(TypeOf<Light>(), index, &onLight)) << index;
    // A refused index leaves no entry behind, and asking for it gives null.
    EXPECT_EQ(nullptr, cache.GetCustomBinding(41));
}

TEST_F(ScriptFieldAnimationTest, RendererKeysAreOfferedToTheMaterialSlotPropertyAndSettingsBindingsInOrder)
{
    // Removing the bindings first and adding them again gives a known registration order, whatever
    // was registered before.
    UnregisterRendererAnimationBindings();
    RegisterRendererAnimationBindings();
    struct Case
    {
        const char* attribute;
        bool isReference;
        int expected;
    };
    // The reference flag counts as much as the name. The material slot path is accepted as an
    // object reference, while the same path as a float curve gets 0, the value for no custom
    // binding. An added ".x" likewise keeps a property name from matching.
    const Case cases[] = {
        {"m_Materials.Array.data[1]", true, kRendererMaterialSlotBinding},
        {"material._Color.r", false, kRendererMaterialPropertyBinding},
        {"m_ReceiveShadows", false, kRendererPropertyBinding},
        {"m_SortingOrder", false, kRendererPropertyBinding},
        {"m_Materials.Array.data[1]", false, 0},
        {"m_CastShadows.x", false, 0},
    };
    for (const Case& c : cases)
    {
        const GenericBinding binding =
            Cache().CreateGenericBinding("", TypeOf<MeshRenderer>(), 0, c.attribute, c.isReference);
        EXPECT_EQ(c.expected, binding.customType) << c.attribute;
    }
    EXPECT_EQ(1, Cache().CreateGenericBinding("", TypeOf<MeshRenderer>(), 0, "m_SortingOrder", false).isIntCurve)
        << "the sorting order is marked integer";
}

// --- The script field binder ---

class ScriptFieldBinderTest : public BehaviourSceneTest
{
protected:
    // Hands out the raw object, which the tests cast to the C++ struct that the class was laid out
    // from.
    static osk::Object* New(const char* className) { return Scripting::NewObject(TestClass(className)).Get(); }
};

TEST_F(ScriptFieldBinderTest, APathBindsTheMostDerivedFieldAndWalksEmbeddedValues)
{
    osk::Object* fine = New("FineTuning");
    ScriptFieldBinding binding;
    ASSERT_TRUE(BindScriptField("gain", fine, binding));
    EXPECT_EQ(kScriptFieldSingle, binding.typeCode);
    EXPECT_EQ(osk::OffsetOf(&FineTuningObject::fineGain), binding.fieldOffset)
        << "the derived class's field, not the base's of the same name";

    // The path goes through an embedded value, so one offset from the start of the outer object is
    // enough to reach the float.
    ASSERT_TRUE(BindScriptField("trim.bias", fine, binding));
    // The value type's own offset for bias is 16 + 4, counted with a 16-byte header. An embedded
    // value has none, so 16 comes off again and bias lies 4 bytes after trim.
    EXPECT_EQ(osk::OffsetOf(&FineTuningObject::trim) + (16 + 4) - 16,
              binding.fieldOffset);
    WriteScriptField(binding, fine, 3.5f);
    EXPECT_EQ(3.5f, static_cast<FineTuningObject*>(fine)->trim.bias);

    ASSERT_TRUE(BindScriptField("on", fine, binding)) << "a base class's field";
    EXPECT_EQ(kScriptFieldBoolean, binding.typeCode);

    // Reset so that the type code and offset checked below must come from the failing call and not
    // from the bind of "on".
    binding = ScriptFieldBinding();
    EXPECT_FALSE(BindScriptField("steps", fine, binding)) << "an int field cannot be bound";
    EXPECT_NE(0, binding.typeCode);
    EXPECT_EQ(osk::OffsetOf(&TuningObject::steps), binding.fieldOffset);

    // One path for each way to fail: empty, a mere prefix of a name, a component below a float, an
    // unknown member, a step through a reference and a trailing dot. "link.gain" has to fail
    // because link points to another object, which no offset within this one can reach.
    for (const char* path : {"", "gai", "gain.x", "trim.nothing", "link.gain", "trim."})
        EXPECT_FALSE(BindScriptField(path, fine, binding)) << path;
    EXPECT_FALSE(BindScriptField("gain", SCRIPTING_NULL, binding));
}

TEST_F(ScriptFieldBinderTest, TheWriterStoresFloatsDoublesAndBoolsPastOneThousandth)
{
    osk::Object* object = New("Tuning");
    TuningObject& fields = *static_cast<TuningObject*>(object);
    ScriptFieldBinding on;
    ASSERT_TRUE(BindScriptField("on", object, on));
    // The threshold applies to the magnitude, so -0.002 sets the bool although it is negative, and
    // 0.001 itself still counts as false.
    const std::pair<float, uint8_t> cases[] = {{0.0005f, 0}, {-0.002f, 1}, {0.001f, 0}, {0.0011f, 1}};
    for (const auto& [value, expected] : cases)
    {
        WriteScriptField(on, object, value);
        EXPECT_EQ(expected, fields.on) << value;
    }

    ScriptFieldBinding wide;
    ASSERT_TRUE(BindScriptField("wide", object, wide));
    EXPECT_EQ(kScriptFieldDouble, wide.typeCode);
    // 0.25 is exact in both float and double, so the widened value can be compared for equality.
    WriteScriptField(wide, object, 0.25f);
    EXPECT_EQ(0.25, fields.wide);

    ScriptFieldBinding steps;
    // The bind fails but still fills in the offset of steps. The write below therefore has a real
    // place to hit, and only the type code holds it back.
    EXPECT_FALSE(BindScriptField("steps", object, steps));
    fields.steps = 4;
    WriteScriptField(steps, object, 9.0f);
    EXPECT_EQ(4, fields.steps) << "other field types are not written";
    // Null memory is ignored by the writer; getting past this call is the whole check.
    WriteScriptField(on, nullptr, 1.0f);
}

// --- The property evaluator ---

class AnimatedPropertyEvaluatorTest : public ScriptFieldBinderTest
{
protected:
    void SetUp() override
    {
        ScriptFieldBinderTest::SetUp();
        // The binder tests do without the module, but evaluators are made through its interface,
        // which has to be installed first.
        InitializeAnimationModule();
        m_Clip = CreateObjectFromCode<AnimationClip>();
    }
    void TearDown() override
    {
        // The clip was made after the base setup, so it goes before the base teardown.
        DestroySingleObject(m_Clip);
        ScriptFieldBinderTest::TearDown();
    }
    // Path, type and script keep their defaults: the evaluator finds the field by the attribute
    // alone, on the object it is given.
    void AddCurve(const char* attribute, std::initializer_list<std::pair<float, float>> keys)
    {
        FloatCurve curve;
        curve.attribute = attribute;
        for (const auto& [time, value] : keys)
            curve.curve.AddKey(KeyframeTpl<float>(time, value));
        m_Clip->GetFloatCurves().push_back(curve);
    }

    AnimationClip* m_Clip = nullptr;
};

TEST_F(AnimatedPropertyEvaluatorTest, CurvesNamingNoFieldAreSkippedAndTheRestWrittenAtTheTime)
{
    AddCurve("gain", {{0.0f, 0.0f}, {1.0f, 2.0f}});
    AddCurve("nothing", {{0.0f, 5.0f}});
    // Both values lie close to the bool threshold, one inside it and one beyond it on the negative
    // side, so the evaluator has to apply the same rule as the field writer.
    AddCurve("on", {{0.0f, 0.0005f}, {1.0f, -0.002f}});
    osk::Object* object = New("Tuning");
    TuningObject& fields = *static_cast<TuningObject*>(object);

    IAnimation* animation = GetAnimationInterface();
    ASSERT_NE(nullptr, animation);
    AnimatedPropertyEvaluator* evaluator = animation->CreatePropertyEvaluator(m_Clip, object);
    ASSERT_NE(nullptr, evaluator);
    // Three curves went in, but "nothing" names no field of Tuning and gets no entry.
    EXPECT_EQ(2u, evaluator->GetEntryCount());

    // The checks use times that have a key, where the curve gives the key's value whatever its
    // tangents are.
    evaluator->Evaluate(object, 0.0f);
    EXPECT_EQ(0.0f, fields.gain);
    EXPECT_EQ(0, fields.on) << "0.0005 is within the threshold";
    evaluator->Evaluate(object, 1.0f);
    EXPECT_EQ(2.0f, fields.gain);
    EXPECT_EQ(1, fields.on) << "-0.002 is past it";
    // A null object is passed over, so gain keeps the 2 from the evaluation before. At time 0.5 a
    // write would have left a different value.
    evaluator->Evaluate(nullptr, 0.5f);
    EXPECT_EQ(2.0f, fields.gain);

    // The evaluator goes back through the interface that made it, which also sets the caller's
    // pointer to null.
    animation->DestroyPropertyEvaluator(evaluator);
    EXPECT_EQ(nullptr, evaluator);
}

TEST_F(AnimatedPropertyEvaluatorTest, AOneKeyCurveGivesItsKeyAtEveryTimeAndOnlyClipsMakeEvaluators)
{
    AddCurve("gain", {{0.5f, 4.0f}});
    osk::Object* object = New("Tuning");
    IAnimation* animation = GetAnimationInterface();
    ASSERT_NE(nullptr, animation);
    AnimatedPropertyEvaluator* evaluator = animation->CreatePropertyEvaluator(m_Clip, object);
    ASSERT_NE(nullptr, evaluator);
    // The only key sits at 0.5; the times lie before it, on it and after it.
    for (float time : {-10.0f, 0.0f, 0.5f, 99.0f})
    {
        // Cleared in each round, so the 4 must be written again and cannot be left over from the
        // time before.
        static_cast<TuningObject*>(object)->gain = 0.0f;
        evaluator->Evaluate(object, time);
        EXPECT_EQ(4.0f, static_cast<TuningObject*>(object)->gain) << time;
    }
    animation->DestroyPropertyEvaluator(evaluator);

    // A game object fails the cast to a clip, so it ends like the null clip in the next check: no
    // evaluator at all.
    GameObject& notAClip = MakeGameObject("NotAClip");
    EXPECT_EQ(nullptr, animation->CreatePropertyEvaluator(&notAClip, object));
    EXPECT_EQ(nullptr, animation->CreatePropertyEvaluator(nullptr, object));
    AnimatedPropertyEvaluator* empty = animation->CreatePropertyEvaluator(m_Clip, SCRIPTING_NULL);
    ASSERT_NE(nullptr, empty) << "a clip with no object gives an evaluator with nothing to write";
    // The clip still has its gain curve, but with no object there is no field to find, so the list
    // stays empty. The evaluator exists all the same and has to be destroyed.
    EXPECT_EQ(0u, empty->GetEntryCount());
    animation->DestroyPropertyEvaluator(empty);
}
} // namespace
