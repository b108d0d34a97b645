// Lights as components: the copy-on-write record, the derived values, validation (table), the
// light list and its listeners, lazy transform refresh, the conversions of old stored lights and
// the animated properties.
#include <gtest/gtest.h>
#include <utility>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Testing/RecordingAnimationInterface.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/Lights/LightAnimationBinding.h"
#include "Runtime/Camera/Lights/LightManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Additions and removals are kept as text in the order they arrive, so a test can compare the
// whole sequence at once. Changes are just counted.
class LightRecordingListener : public LightManager::LightListener
{
public:
    void OnLightAdded(Light& light) override { events.push_back("add " + std::string(light.GetGameObject().GetName())); }
    void OnLightRemoved(Light& light) override
    {
        events.push_back("remove " + std::string(light.GetGameObject().GetName()));
    }
    void OnLightChanged(Light&) override { ++changes; }
    std::vector<std::string> events;
    int changes = 0;
};

class LightComponentTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        ASSERT_NE(GetLightManager(), nullptr);
        // The bindings register with a recording interface for the test, as the class
        // initialisation would with the animation module's.
        UnregisterLightAnimationBindings();
        // The order matters: the earlier bindings are withdrawn first, and registering comes after
        // this object exists, so that the bindings land here, where Animate looks them up.
        s_Animation = new RecordingAnimationInterface();
        RegisterLightAnimationBindings();
    }
    void TearDown() override
    {
        // Unwinds SetUp in reverse: the bindings leave the recording interface while it still
        // exists, and only after it is deleted are they registered again for the code that follows
        // the test.
        UnregisterLightAnimationBindings();
        delete s_Animation;
        s_Animation = nullptr;
        RegisterLightAnimationBindings();
        UnloadTestFixture::TearDown();
    }
    Light& AddLight(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        Light* light = static_cast<Light*>(AddComponent(go, TypeOf<Light>()));
        EXPECT_NE(light, nullptr);
        return *light;
    }
    // Drives one property the way a curve would: the name becomes a generic binding, that is
    // resolved against the light into a bound curve, and the value is written through it. The
    // asserts return from this helper alone, so after a failure the calling test carries on with
    // an unchanged light.
    static void Animate(Light& light, const char* property, float value)
    {
        IAnimationBinding* binding = s_Animation->Find(TypeOf<Light>(), kLightPropertyBinding);
        ASSERT_NE(binding, nullptr);
        GenericBinding generic;
        ASSERT_TRUE(binding->CreateBinding(property, false, generic)) << property;
        BoundCurve bound;
        ASSERT_NE(binding->ResolveBinding(light, generic, bound), nullptr) << property;
        binding->WriteFloat(bound, value);
    }
    static inline RecordingAnimationInterface* s_Animation = nullptr;
};

// Resolving a light property reports its value kind: floats for the intensity and the colour,
// bool for the halo switch; a name the table does not hold resolves to nothing.
TEST_F(LightComponentTest, ResolvedPropertiesReportTheirValueKind)
{
    Light& light = AddLight("Kinds");
    IAnimationBinding* binding = s_Animation->Find(TypeOf<Light>(), kLightPropertyBinding);
    ASSERT_NE(binding, nullptr);
    for (const auto& [property, type] : {std::pair<const char*, AnimatedValueType>{"m_Intensity", kAnimatedFloat},
                                         {"m_Color.g", kAnimatedFloat},
                                         {"m_DrawHalo", kAnimatedBool}})
    {
        GenericBinding generic;
        ASSERT_TRUE(binding->CreateBinding(property, false, generic)) << property;
        BoundCurve bound;
        const AnimatedValueKind* kind = binding->ResolveBinding(light, generic, bound);
        ASSERT_NE(kind, nullptr) << property;
        EXPECT_EQ(kind->type, type) << property;
        EXPECT_EQ(kind, GetAnimatedValueKind(type)) << property;
    }
    GenericBinding unknown;
    // The hash is filled in by hand, bypassing CreateBinding, so that ResolveBinding itself has to
    // turn the name down.
    unknown.attribute = GenericPropertyNameHash("m_Intensity.x");
    BoundCurve bound;
    EXPECT_EQ(binding->ResolveBinding(light, unknown, bound), nullptr);
}

TEST_F(LightComponentTest, ColourSetWhileAJobHoldsTheRecordLeavesTheJobsCopy)
{
    Light& light = AddLight("Held");
    SharedLightData* held = light.GetSharedLightData();
    // With two references the record is shared, so SetColor must copy it before writing. The light
    // then lets the old record go, which takes its count from 2 back to 1.
    held->AddRef();
    light.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_NE(light.GetSharedLightData(), held);
    EXPECT_EQ(light.GetSharedLightData()->GetRefCount(), 1);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(held->m_Color, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(light.GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    held->Release();
}

TEST_F(LightComponentTest, JobsReleasingTheirRecordsWhileTheLightIsEdited)
{
    Light& light = AddLight("Busy");
    constexpr int kRounds = 200;
    std::vector<SharedLightData*> held;
    for (int i = 0; i < kRounds; ++i)
    {
        // Round 0 holds the first record and SetIntensity(0) moves the light to a second; round 1
        // holds that one, and so on. After 200 rounds the vector has 200 different records, each
        // with one reference, and the light has its own with intensity 199.
        SharedLightData* record = light.GetSharedLightData();
        record->AddRef();
        held.push_back(record);
        // Each edit leaves the job's record behind and takes a private one.
        light.SetIntensity(float(i));
    }
    // The jobs drop their references on another thread; every record but the light's is freed
    // there, and the light's own record is untouched.
    std::thread job([&held] {
        for (SharedLightData* record : held)
        {
            EXPECT_GE(record->m_Intensity, 0.0f);
            record->Release();
        }
    });
    job.join();
    EXPECT_EQ(light.GetSharedLightData()->GetRefCount(), 1);
    EXPECT_EQ(light.GetIntensity(), float(kRounds - 1));
}

TEST(SharedLightDataTest, CopiedRecordOwnsItsShadowCullDistances)
{
    SharedLightData original(kMemDefault);
    original.EnsureShadowCullDistances()[3] = 7.0f;
    // Raises the count to 2, so a copy that took the count over along with the other fields would
    // show up below.
    original.AddRef();
    SharedLightData copy(original);
    EXPECT_EQ(copy.GetRefCount(), 1);
    ASSERT_NE(copy.GetShadowCullDistances(), nullptr);
    EXPECT_NE(copy.GetShadowCullDistances(), original.GetShadowCullDistances());
    EXPECT_EQ(copy.GetShadowCullDistances()[3], 7.0f);
}

TEST(SharedLightDataTest, DerivedValues)
{
    SharedLightData data(kMemDefault);
    data.Reset();
    data.m_SpotAngle = 90.0f;
    data.m_Intensity = 2.0f;
    data.m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    // The spot values are stored, so this must run after the angle changes. Half of 90 degrees is
    // 45, whose cotangent is 1 and secant the square root of 2.
    data.UpdateRenderData();
    EXPECT_NEAR(data.GetSpotCotangent(), 1.0f, 1e-6f);
    EXPECT_NEAR(data.GetSpotSecant(), 1.4142135f, 1e-6f);

    // Without conversion each channel is multiplied by the intensity: 0.5 * 2 = 1, and alpha 1 * 2
    // = 2.
    data.ComputeFinalColor(false);
    EXPECT_NEAR(data.GetFinalColor().r, 1.0f, 1e-6f);
    EXPECT_NEAR(data.GetFinalColor().a, 2.0f, 1e-6f);
    data.ComputeFinalColor(true);
    // The colour goes from gamma to linear first and is multiplied afterwards: 0.5 becomes about
    // 0.214, times 2 gives 0.4281. The other order would turn 1 into 1. Alpha is not converted.
    EXPECT_NEAR(data.GetFinalColor().r, 0.4281f, 5e-5f);
    EXPECT_NEAR(data.GetFinalColor().b, 0.4281f, 5e-5f);
    EXPECT_NEAR(data.GetFinalColor().a, 2.0f, 1e-6f);

    data.m_Type = kLightDisc;
    data.m_AreaSize = Vector2f(2, 1);
    data.m_Range = 10.0f;
    data.ComputeAreaRange();
    // The disc adds 1 to its range of 10, not half of the diagonal, which would be about 1.118.
    EXPECT_FLOAT_EQ(data.GetAreaRange(), 11.0f);
    data.m_Type = kLightRectangle;
    data.m_AreaSize = Vector2f(3, 4);
    data.ComputeAreaRange();
    // The rectangle adds half of its diagonal: the square root of 9 + 16 is 5, so 10 + 2.5.
    EXPECT_FLOAT_EQ(data.GetAreaRange(), 12.5f);
}

TEST(SharedLightDataTest, DefaultsOfANewLight)
{
    SharedLightData data(kMemDefault);
    data.Reset();
    EXPECT_EQ(data.m_Type, kLightPoint);
    EXPECT_NEAR(data.m_InnerSpotAngle, 21.80208f, 1e-4f);
    EXPECT_EQ(data.m_CullingMask, 0xFFFFFFFFu);
    EXPECT_EQ(data.m_Lightmapping, kLightBakeRealtime);
    EXPECT_EQ(data.m_BakingOutput.lightmapBakeType, kLightBakeRealtime);
    EXPECT_EQ(data.m_Shadows.m_Resolution, -1);
}

// One setting out of range, what validation leaves.
struct LightValidationCase
{
    const char* what;
    void (*set)(SharedLightData&);
    // Returning float lets integer fields share the table with float ones; the small integers here
    // convert exactly.
    float (*get)(const SharedLightData&);
    float expected;
};

// The near plane rows fit a floor of a hundredth of the range that stops at 0.1: range 5 gives
// 0.05, while 50 would give 0.5 and leaves 0.1. NaN needs a row of its own because it fails every
// ordered comparison, so a plain clamp can let it through. Bake type is a choice among values and
// not a span: 3 becomes 4, and a disc turns 4 into 2.
const LightValidationCase kLightValidationCases[] = {
    {"spot 0", [](SharedLightData& d) { d.m_SpotAngle = 0; }, [](const SharedLightData& d) { return d.m_SpotAngle; }, 1},
    {"spot 200", [](SharedLightData& d) { d.m_SpotAngle = 200; }, [](const SharedLightData& d) { return d.m_SpotAngle; },
     179},
    {"inner above spot", [](SharedLightData& d) { d.m_SpotAngle = 30, d.m_InnerSpotAngle = 50; },
     [](const SharedLightData& d) { return d.m_InnerSpotAngle; }, 30},
    {"near plane 0 range 5", [](SharedLightData& d) { d.m_Range = 5, d.m_Shadows.m_NearPlane = 0; },
     [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane; }, 0.05f},
    {"near plane 0 range 50", [](SharedLightData& d) { d.m_Range = 50, d.m_Shadows.m_NearPlane = 0; },
     [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane; }, 0.1f},
    {"negative range", [](SharedLightData& d) { d.m_Range = -3; }, [](const SharedLightData& d) { return d.m_Range; }, 0},
    {"NaN intensity", [](SharedLightData& d) { d.m_Intensity = std::numeric_limits<float>::quiet_NaN(); },
     [](const SharedLightData& d) { return d.m_Intensity; }, 0},
    {"strength 5", [](SharedLightData& d) { d.m_Shadows.m_Strength = 5; },
     [](const SharedLightData& d) { return d.m_Shadows.m_Strength; }, 1},
    {"disc bakes", [](SharedLightData& d) { d.m_Type = kLightDisc, d.m_Lightmapping = 4; },
     [](const SharedLightData& d) { return float(d.m_Lightmapping); }, 2},
    {"rectangle keeps", [](SharedLightData& d) { d.m_Type = kLightRectangle, d.m_Lightmapping = 1; },
     [](const SharedLightData& d) { return float(d.m_Lightmapping); }, 1},
    {"bake type 3", [](SharedLightData& d) { d.m_Lightmapping = 3; },
     [](const SharedLightData& d) { return float(d.m_Lightmapping); }, 4},
    {"type 9", [](SharedLightData& d) { d.m_Type = 9; }, [](const SharedLightData& d) { return float(d.m_Type); }, 4},
    {"render mode 7", [](SharedLightData& d) { d.m_RenderMode = 7; },
     [](const SharedLightData& d) { return float(d.m_RenderMode); }, 2},
    {"render mode -4", [](SharedLightData& d) { d.m_RenderMode = -4; },
     [](const SharedLightData& d) { return float(d.m_RenderMode); }, 0},
    {"mask channel 9", [](SharedLightData& d) { d.m_BakingOutput.occlusionMaskChannel = 9; },
     [](const SharedLightData& d) { return float(d.m_BakingOutput.occlusionMaskChannel); }, 3},
    {"mask channel -5", [](SharedLightData& d) { d.m_BakingOutput.occlusionMaskChannel = -5; },
     [](const SharedLightData& d) { return float(d.m_BakingOutput.occlusionMaskChannel); }, -1},
};

TEST(SharedLightDataTest, ValidationClampsEachSetting)
{
    for (const LightValidationCase& c : kLightValidationCases)
    {
        // A fresh record for each row keeps one bad setting from affecting the next, and Reset
        // comes before the row's setter so that the setter's values are what Validate sees.
        SharedLightData data(kMemDefault);
        data.Reset();
        c.set(data);
        data.Validate(nullptr);
        EXPECT_NEAR(c.get(data), c.expected, 1e-6f) << c.what;
    }
}

// A stored cookie that names an object of another class (here another light) is no cookie: the
// light never takes that object for a texture.
TEST_F(LightComponentTest, ACookieNamingAnObjectOfAnotherClassIsNone)
{
    Light& light = AddLight("Cookie");
    light.SetType(kLightSpot);
    Light& other = AddLight("NotATexture");
    // An instance ID carries no class, which is how a PPtr<Texture> can name a light here; the
    // mismatch has to be noticed when the cookie is resolved.
    light.SetCookie(PPtr<Texture>::FromInstanceID(other.GetInstanceID()));
    EXPECT_FALSE(light.GetLightData().m_HasCookie);
    EXPECT_EQ(light.GetLightData().m_CookieTextureID, 0);
}

TEST_F(LightComponentTest, NonSquareSpotCookieIsDroppedWithOneError)
{
    Light& light = AddLight("Cookie");
    light.SetType(kLightSpot);
    Texture2D* cookie = Make<Texture2D>(false);
    ASSERT_TRUE(cookie->InitTexture(128, 64, kTexFormatRGBA32, 0, 1, 1));
    LogCapture capture;
    light.SetCookie(PPtr<Texture>(cookie));
    EXPECT_EQ(light.GetLightData().m_Cookie.GetInstanceID(), 0);
    int errors = 0;
    for (const LogCapture::Print& print : capture.Prints())
        errors += print.text.find("Spotlight cookies must be square (width and height must be equal)") != std::string::npos;
    EXPECT_EQ(errors, 1);

    // A point light takes only cube cookies: a 2D one goes without a word.
    light.SetType(kLightPoint);
    capture.Clear();
    // Square, so that the light type is the only reason left to refuse it.
    Texture2D* square = Make<Texture2D>(false);
    ASSERT_TRUE(square->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1));
    light.SetCookie(PPtr<Texture>(square));
    EXPECT_EQ(light.GetLightData().m_Cookie.GetInstanceID(), 0);
    EXPECT_TRUE(capture.Prints().empty());
}

TEST(LightStoredFormTest, OldBakeMasks)
{
    // 0x20001 has the lowest bit set as well, yet gives bake type 1 and mode 0 instead of what
    // mask 1 gives, so the high bit takes precedence. Masks 1 and 0 differ only in whether the
    // light counts as baked.
    struct
    {
        int32_t mask;
        int32_t bakeType;
        int32_t mixedMode;
        bool baked;
    } cases[] = {{0x20001, 1, 0, true}, {8, 1, 2, true}, {4, 1, 1, true}, {2, 2, 2, true}, {1, 4, 2, true}, {0, 4, 2, false}};
    for (const auto& c : cases)
    {
        const LightBakingOutput o = LightBakingOutputFromOldMask(c.mask);
        EXPECT_EQ(o.lightmapBakeType, c.bakeType) << c.mask;
        EXPECT_EQ(o.mixedLightingMode, c.mixedMode) << c.mask;
        EXPECT_EQ(o.isBaked, c.baked) << c.mask;
        EXPECT_EQ(o.probeOcclusionLightIndex, -1);
    }
}

TEST(LightStoredFormTest, OldRectangleRangeIsNeverNaN)
{
    EXPECT_EQ(OldRectangleLightRange(0.0f, Vector2f(2, 4)), 0.0f);
    // The root of 99 expected below fits 0.5 / 0.005 - 1. The same sum for 0.004 is 0.8 - 1 =
    // -0.2, whose root would be NaN, so a light this weak must get 0.
    EXPECT_EQ(OldRectangleLightRange(0.004f, Vector2f(2, 4)), 0.0f);
    EXPECT_NEAR(OldRectangleLightRange(0.5f, Vector2f(2, 4)), std::sqrt(99.0f) * 2.0f, 1e-4f);
}

TEST_F(LightComponentTest, EnablingTwiceListsOnce)
{
    Light& light = AddLight("Twice");
    // Read after AddLight, which has already put the light in the list. Both enabling calls must
    // therefore leave the number alone, and disabling takes off exactly one.
    const size_t before = GetLightManager()->GetLightCount();
    light.SetEnabled(true);
    light.SetEnabled(true);
    EXPECT_EQ(GetLightManager()->GetLightCount(), before);
    EXPECT_TRUE(light.IsInLightList());
    light.SetEnabled(false);
    EXPECT_FALSE(light.IsInLightList());
    EXPECT_EQ(GetLightManager()->GetLightCount(), before - 1);
}

TEST_F(LightComponentTest, LateListenerHearsEveryLightOldestFirst)
{
    AddLight("L1");
    AddLight("L2");
    AddLight("L3");
    LightRecordingListener listener;
    GetLightManager()->AddListener(listener);
    // The second registration must change nothing: each add is expected once, and the single
    // removal below is enough. Leaving also replays a removal for each light, in the same order as
    // the additions.
    GetLightManager()->AddListener(listener);
    GetLightManager()->RemoveListener(listener);
    const std::vector<std::string> expected = {"add L1", "add L2", "add L3", "remove L1", "remove L2", "remove L3"};
    EXPECT_EQ(listener.events, expected);
}

TEST_F(LightComponentTest, AddingAListedLightMovesItToTheEnd)
{
    Light& first = AddLight("First");
    Light& second = AddLight("Second");
    // The component is listed already, so this relinks it: First, Second becomes Second, First.
    GetLightManager()->AddLight(first);
    Light* last = nullptr;
    for (Light* light = GetLightManager()->GetFirstLight(); light != nullptr; light = light->GetNextLight())
        last = light;
    EXPECT_EQ(last, &first);
    EXPECT_NE(GetLightManager()->GetFirstLight(), nullptr);
    (void)second;
}

TEST_F(LightComponentTest, MovedLightKeepsItsMatrixUntilTransformChangesAreHandled)
{
    Light& light = AddLight("Moved");
    // Settles what creating the light left pending, so that the move below is the only outstanding
    // change.
    GetLightManager()->HandleTransformChanges();
    light.QueryTransform()->SetPosition(Vector3f(4, 5, 6));
    // Setting the position only leaves the light out of date; its record keeps the old matrix
    // until the manager handles the changes.
    EXPECT_EQ(light.GetLightData().GetWorldMatrix().GetPosition().x, 0.0f);
    EXPECT_FALSE(GetLightManager()->IsTransformUpToDate(light));
    GetLightManager()->HandleTransformChanges();
    EXPECT_EQ(light.GetLightData().GetWorldMatrix().GetPosition().x, 4.0f);
    EXPECT_EQ(light.GetLightData().GetRenderParams().position.y, 5.0f);
    EXPECT_TRUE(GetLightManager()->IsTransformUpToDate(light));
}

TEST_F(LightComponentTest, AnimatedColourChannelNotifiesOnce)
{
    Light& light = AddLight("Animated");
    LightRecordingListener listener;
    GetLightManager()->AddListener(listener);
    // Writes one channel alone: the other three keep the default 1, and the write ends in one
    // notification.
    Animate(light, "m_Color.g", 0.5f);
    EXPECT_EQ(light.GetColor(), ColorRGBAf(1, 0.5f, 1, 1));
    EXPECT_EQ(listener.changes, 1);
    // The listener lives on the stack, so it has to leave the manager before the test returns.
    GetLightManager()->RemoveListener(listener);
}

// Animated values do not skip the limits: -2 becomes 0, 200 becomes 179 and a normal bias of 9
// becomes 3. The temperature of 4000 arrives unchanged.
TEST_F(LightComponentTest, AnimatedSettingsKeepTheirRanges)
{
    Light& light = AddLight("Ranges");
    Animate(light, "m_Range", -2.0f);
    EXPECT_EQ(light.GetRange(), 0.0f);
    Animate(light, "m_SpotAngle", 200.0f);
    EXPECT_EQ(light.GetSpotAngle(), 179.0f);
    Animate(light, "m_Shadows.m_Strength", 5.0f);
    EXPECT_EQ(light.GetLightData().m_Shadows.m_Strength, 1.0f);
    Animate(light, "m_Shadows.m_Bias", -1.0f);
    EXPECT_EQ(light.GetLightData().m_Shadows.m_Bias, 0.0f);
    Animate(light, "m_Shadows.m_NormalBias", 9.0f);
    EXPECT_EQ(light.GetLightData().m_Shadows.m_NormalBias, 3.0f);
    Animate(light, "m_ColorTemperature", 4000.0f);
    EXPECT_EQ(light.GetLightData().m_ColorTemperature, 4000.0f);
}

TEST_F(LightComponentTest, AnimatedHaloSwitchHasADeadBand)
{
    Light& light = AddLight("Halo");
    Animate(light, "m_DrawHalo", 0.002f);
    EXPECT_TRUE(light.GetLightData().m_DrawHalo);
    // Handle 0 stands for no halo, so switching on must register one with the halo manager and
    // switching off must give it back.
    EXPECT_NE(light.GetHaloHandle(), 0);
    ASSERT_NE(GetHaloManager()->FindHalo(light.GetHaloHandle()), nullptr);
    // Small but not zero, and still off, while 0.002 was on: the switch point lies between the
    // two.
    Animate(light, "m_DrawHalo", 0.0005f);
    EXPECT_FALSE(light.GetLightData().m_DrawHalo);
    EXPECT_EQ(light.GetHaloHandle(), 0);
}

TEST(HaloManagerTest, HandlesFollowTheLastRecord)
{
    HaloManager halos;
    EXPECT_EQ(halos.AddHalo(1), 1);
    EXPECT_EQ(halos.AddHalo(1), 2);
    EXPECT_EQ(halos.AddHalo(1), 3);
    // Removes a middle record. The last one still has handle 3, so the next is 4 and the gap at 2
    // is not filled; a lookup of 2 finds nothing.
    halos.RemoveHalo(2);
    EXPECT_EQ(halos.AddHalo(1), 4);
    EXPECT_EQ(halos.GetHaloCount(), 3u);
    EXPECT_EQ(halos.FindHalo(2), nullptr);
}

TEST(HaloManagerTest, HalosFadeAsTheCameraComesClose)
{
    EXPECT_EQ(HaloManager::ComputeFadeSteps(-1.5f, 1.0f), 129);
    const ColorRGBA32 faded = HaloManager::ComputeDrawnColor(ColorRGBA32(200, 100, 255, 255), -1.5f, 1.0f, false);
    // Each channel, alpha included, is scaled in whole numbers as value * 129 / 256, rounding
    // down: 200 becomes 100 and 255 becomes 128.
    EXPECT_EQ(faded, ColorRGBA32(200 * 129 / 256, 100 * 129 / 256, 255 * 129 / 256, 255 * 129 / 256));
    EXPECT_EQ(HaloManager::ComputeDrawnColor(ColorRGBA32(10, 20, 30, 40), -3.0f, 1.0f, false), ColorRGBA32(10, 20, 30, 40));
    EXPECT_TRUE(HaloManager::IsHaloDrawn(-1.5f, 1.0f, 1, 0xFFFFFFFFu));
    // At -0.9 the camera is closer than 1, so nothing is drawn. The next check fails on the layers
    // instead: 4 & ~4 is 0, although the distance of 5 would do.
    EXPECT_FALSE(HaloManager::IsHaloDrawn(-0.9f, 1.0f, 1, 0xFFFFFFFFu));
    EXPECT_FALSE(HaloManager::IsHaloDrawn(-5.0f, 1.0f, 4, ~4u));
}
} // namespace

namespace
{
// A light with a stored flare asset holds a flare slot while it is enabled: the slot names the
// asset, the light's layer, the ignored layers 1 and 2 and whether it is directional; the asset's
// texture and elements are what the manager draws, and a destroyed asset draws nothing.
TEST_F(LightComponentTest, AStoredFlareAssetGivesTheLightAFlareSlotThatDrawsIt)
{
    FlareManager* flares = GetFlareManager();
    ASSERT_NE(flares, nullptr);
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    Track(texture);
    ASSERT_TRUE(texture->InitTexture(32, 16, kTexFormatRGBA32, 0, 1, 1));
    Flare* flare = CreateObjectFromCode<Flare>();
    Track(flare);
    flare->SetTexture(texture);
    flare->SetTextureLayout(9);
    flare->CheckConsistency();
    EXPECT_EQ(flare->GetTextureLayout(), kFlareLayoutCount - 1) << "layouts end at 5";
    flare->GetElements().push_back(FlareElement());

    Light& light = AddLight("Flared");
    light.GetGameObject().SetLayer(5);
    light.SetType(kLightDirectional);
    EXPECT_EQ(light.GetFlareSlot(), -1) << "no asset, no slot";
    light.SetFlare(flare);
    const int32_t slot = light.GetFlareSlot();
    ASSERT_GE(slot, 0);
    const FlareRecord* record = flares->GetFlare(slot);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->used);
    EXPECT_EQ(record->flareInstanceID, flare->GetInstanceID());
    EXPECT_EQ(record->layerMask, 1 << 5);
    EXPECT_EQ(record->ignoreLayers, 6);
    EXPECT_TRUE(record->directional);
    EXPECT_EQ(record->transform, light.QueryTransform());
    EXPECT_EQ(record->hierarchySystem, 1);

    const FlareAsset& view = flare->GetAsset();
    EXPECT_EQ(view.textureInstanceID, texture->GetInstanceID());
    EXPECT_EQ(view.textureWidth, 32);
    EXPECT_EQ(view.textureHeight, 16);
    EXPECT_EQ(view.elements.size(), 1u);

    // Seen straight ahead by a camera looking down -z: one quad of the asset's texture.
    const int32_t camera = 4242;
    // The camera must be known before the next line can ask for its visibility entry, which is set
    // by hand to fully visible.
    flares->AddCamera(camera);
    *flares->GetVisibilityForWrite(camera, slot) = 1.0f;
    // Placed straight into the manager's record, so the drawing does not depend on where the
    // light's transform is.
    const_cast<FlareRecord*>(record)->worldPosition = Vector3f(0, 0, 1);
    FlareCameraView seen;
    seen.cameraInstanceID = camera;
    seen.worldToCamera.SetIdentity();
    seen.worldToClip.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
    FlareGeometry geometry;
    flares->BuildFlareGeometry(seen, geometry);
    ASSERT_EQ(geometry.runs.size(), 1u);
    EXPECT_EQ(geometry.runs[0].textureInstanceID, texture->GetInstanceID());

    // The slot still names the instance ID after this. The same geometry object is passed again,
    // so the build must also empty the run left from the first call.
    DestroySingleObject(flare);
    flares->BuildFlareGeometry(seen, geometry);
    EXPECT_TRUE(geometry.runs.empty()) << "the slot names an asset that is gone";
    light.SetEnabled(false);
    EXPECT_EQ(light.GetFlareSlot(), -1);
    // Looked up by the saved number, since the light reports -1 by now; a freed record stays
    // readable and is only marked unused.
    EXPECT_FALSE(flares->GetFlare(slot)->used);
    flares->RemoveCamera(camera);
}

TEST_F(LightComponentTest, TheFlareReferenceIsStoredAsAFlare)
{
    Light& light = AddLight("Stored");
    TypeTree tree;
    TypeTreeGenerate generate(tree, kTransferNoHierarchyLinks);
    light.VirtualTransfer(generate);
    bool found = false;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (std::string(tree.GetFieldName(i)) == "m_Flare")
        {
            EXPECT_STREQ(tree.GetTypeName(i), "PPtr<Flare>");
            found = true;
        }
    }
    // Without this the loop would pass silently if the field were never transferred.
    EXPECT_TRUE(found);
}
} // namespace

namespace
{
// A destroyed light gives its flare slot back, so no record keeps pointing at its transform.
TEST_F(LightComponentTest, DestroyingAFlaredLightFreesItsSlot)
{
    FlareManager* flares = GetFlareManager();
    ASSERT_NE(flares, nullptr);
    Flare* flare = CreateObjectFromCode<Flare>();
    Track(flare);
    Light& light = AddLight("Doomed");
    light.SetFlare(flare);
    // Kept as a number because the light cannot be asked once it is destroyed.
    const int32_t slot = light.GetFlareSlot();
    ASSERT_GE(slot, 0);
    DestroyObjectHighLevel(&light.GetGameObject());
    const FlareRecord* record = flares->GetFlare(slot);
    // Freeing a slot leaves its record in place, so it can still be read here.
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->used);
    EXPECT_EQ(record->transform, nullptr);
}
} // namespace
