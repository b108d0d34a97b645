// The scene's render settings: the fog values and keywords they push, the repairs of out-of-range
// values, the ambient probe of each mode, the values only the settings in force apply, and the
// stored form (round trips, older versions, damaged bytes).
#include <gtest/gtest.h>
#include <limits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/StoredFormDamages.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// The tree generator, the writers and the readers below all take these same flags, so the bytes
// and the tree that describes them keep one layout. Changing the flags on one side only would make
// them disagree.
constexpr uint32_t kRenderSettingsStoredFields = kTransferNoHierarchyLinks;

// Colour space that the query below reports: the tests use 0 for a gamma project and 1 for a
// linear one. It is a global because the query is a plain function with no access to the fixture.
// SetUp puts it back to 0, so a test that sets 1 does not affect the next.
int g_RenderSettingsTestColorSpace = 0;
int RenderSettingsTestColorSpace()
{
    return g_RenderSettingsTestColorSpace;
}

// Runs each test on a null graphics device with a colour space the test controls. Global state
// that was there before is saved in SetUp and put back in TearDown, in roughly the reverse order.
class RenderSettingsTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        // Read before the replacement on the next lines, as TearDown can only restore what was
        // kept here.
        m_SavedQuery = GetActiveColorSpaceQuery();
        g_RenderSettingsTestColorSpace = 0;
        SetActiveColorSpaceQuery(&RenderSettingsTestColorSpace);
        ASSERT_TRUE(CreateNullGfxDevice());
        // The pass context may already exist in the process. Only one created here is deleted in
        // TearDown, otherwise later tests would lose a context they did not make.
        m_OwnContext = GetGlobalShaderPassContextPtr() == nullptr;
        if (m_OwnContext)
        {
            ASSERT_TRUE(CreateGlobalShaderPassContext());
        }
        // Kept so that whatever settings a test puts in force can be replaced by the earlier
        // manager, which may be null.
        m_Saved = GetManagerFromContext(ManagerContext::kRenderSettings);
    }
    void TearDown() override
    {
        // Done first, so the manager context no longer points at this test's settings when the
        // base class's TearDown runs.
        SetManagerInContext(ManagerContext::kRenderSettings, m_Saved);
        if (m_OwnContext)
            DeleteGlobalShaderPassContext();
        DestroyGfxDevice();
        SetActiveColorSpaceQuery(m_SavedQuery);
        UnloadTestFixture::TearDown();
    }
    // Makes settings with their defaults but does not put them in force, so a test can compare
    // them with, or read into them beside, the ones in force.
    RenderSettings& NewSettings()
    {
        RenderSettings* settings = Make<RenderSettings>(false);
        settings->Reset();
        return *settings;
    }
    // Makes default settings and registers them as the render settings manager, which is where
    // GetRenderSettings finds them. Tests that check applied values start from here.
    RenderSettings& InForce()
    {
        RenderSettings& settings = NewSettings();
        EXPECT_TRUE(SetManagerInContext(ManagerContext::kRenderSettings, &settings));
        return settings;
    }
    // Finds a built-in vector by name and returns a pointer into the device's own storage, not a
    // copy. Each call therefore shows the latest values pushed. The index starts at 0, so a failed
    // lookup that leaves it alone reports the name and still reads a valid element.
    static const float* Builtin(const char* name)
    {
        int32_t index = 0;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return GetGfxDevice().GetBuiltinParamValues().vectors[index];
    }
    // Looks at the keywords of the global pass context, the same set the fog code switches. Create
    // turns the name into the keyword that IsEnabled takes.
    static bool KeywordOn(const char* name)
    {
        return GetGlobalShaderPassContextPtr()->keywords.IsEnabled(GetGlobalKeywordMap().Create(name));
    }

    ActiveColorSpaceQuery m_SavedQuery = nullptr;
    // True only when SetUp created the pass context, and so when TearDown has to delete it.
    bool m_OwnContext = false;
    Object* m_Saved = nullptr;
};

TEST_F(RenderSettingsTest, FogOffWritesTheFarDefaultsAndNoKeyword)
{
    RenderSettings& settings = InForce();
    settings.SetFogColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    settings.SetFogMode(RenderSettings::kFogLinear);
    // Switched on by hand to stand for a keyword left by an earlier fog mode. Without it the last
    // check of this test would pass even if nothing were cleared.
    GetGlobalShaderPassContextPtr()->keywords.Enable(GetGlobalKeywordMap().Create("FOG_EXP2"));
    // Cleared just before the one call under test, so the flag checked below can only have been
    // set by SetUseFog.
    GetGfxDevice().GetBuiltinParamValues().dirty = false;
    settings.SetUseFog(false);
    // The start, end and density are single numbers repeated in all four components, so each
    // component is checked.
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(10000.0f, Builtin("tevra_FogStart")[k]);
        EXPECT_EQ(20000.0f, Builtin("tevra_FogEnd")[k]);
        EXPECT_EQ(0.0f, Builtin("tevra_FogDensity")[k]);
        EXPECT_EQ(0.0f, Builtin("tevra_FogParams")[k]);
    }
    EXPECT_FLOAT_EQ(0.25f, Builtin("tevra_FogColor")[0]) << "the colour is written with fog off too";
    EXPECT_FLOAT_EQ(0.75f, Builtin("tevra_FogColor")[2]);
    EXPECT_TRUE(GetGfxDevice().GetBuiltinParamValues().dirty);
    EXPECT_FALSE(KeywordOn("FOG_LINEAR"));
    EXPECT_FALSE(KeywordOn("FOG_EXP"));
    EXPECT_FALSE(KeywordOn("FOG_EXP2")) << "a keyword of an earlier mode is cleared";
}

TEST_F(RenderSettingsTest, FogModesGiveTheirParametersAndOneKeyword)
{
    // In the first row the range is 300 wide and starts at 0, which gives -1/300 and 300/300 = 1
    // in the last two parameters. In the second the range is only about 0.00005 wide, and both are
    // expected to be 0 instead of a quotient near 20000. The exponential rows expect 0 there
    // whatever their range is, while the first two parameters scale with the density in every
    // mode.
    const struct
    {
        int32_t mode;
        float start, end, density;
        float params[4];
        const char* keyword;
    } cases[] = {
        {1, 0.0f, 300.0f, 0.01f, {0.01f * 1.2011224f, 0.01f * 1.442695f, -1.0f / 300.0f, 1.0f}, "FOG_LINEAR"},
        {1, 50.0f, 50.00005f, 0.5f, {0.5f * 1.2011224f, 0.5f * 1.442695f, 0.0f, 0.0f}, "FOG_LINEAR"},
        {2, 0.0f, 300.0f, 0.25f, {0.25f * 1.2011224f, 0.25f * 1.442695f, 0.0f, 0.0f}, "FOG_EXP"},
        {3, 10.0f, 20.0f, 1.0f, {1.2011224f, 1.442695f, 0.0f, 0.0f}, "FOG_EXP2"},
    };
    RenderSettings& settings = InForce();
    for (const auto& c : cases)
    {
        settings.SetFogMode(c.mode);
        settings.SetLinearFog(c.start, c.end);
        settings.SetFogDensity(c.density);
        // Comes after the mode, the range and the density, so that the values pushed are those of
        // this row and not a mix with the row before.
        settings.SetUseFog(true);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(c.params[k], Builtin("tevra_FogParams")[k]) << c.mode << " " << c.end << " " << k;
        // The fog-off test already checks that these values fill all four components, so one
        // component of each is enough here.
        EXPECT_EQ(c.start, Builtin("tevra_FogStart")[3]);
        EXPECT_EQ(c.end, Builtin("tevra_FogEnd")[0]);
        EXPECT_EQ(c.density, Builtin("tevra_FogDensity")[1]);
        // Exactly one of the three may be on: the row's own must be set, and the one from the row
        // before must be gone.
        for (const char* keyword : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
            EXPECT_EQ(std::strcmp(keyword, c.keyword) == 0, KeywordOn(keyword)) << c.mode << " " << keyword;
    }
    // A mode outside the three sets no keyword.
    settings.SetFogMode(7);
    // SetFogMode only stores the mode, so the push is asked for here. The last row left FOG_EXP2
    // on, which means this also checks that an unknown mode clears it.
    settings.UpdateFog();
    for (const char* keyword : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"})
        EXPECT_FALSE(KeywordOn(keyword)) << keyword;
    // The factor is 1 - exp(-(density * distance)^2): density 0.5 at distance 4 gives 2, squared
    // 4.
    EXPECT_NEAR(1.0f - std::exp(-4.0f), RenderSettings::ComputeFogFactorExp2(0.5f, 4.0f), 1e-6f);
}

TEST_F(RenderSettingsTest, ConsistencyRepairsOutOfRangeValues)
{
    // The resolution becomes the nearest power of two, kept within 16 to 2048. 80 is 16 away from
    // 64 and 48 away from 128, so it goes down; 96 and 24 lie exactly halfway and go up. Zero and
    // negative values end at 16. The largest int32 must end at 2048, so rounding it up must not
    // overflow into a negative number.
    const struct
    {
        int32_t resolution, expectedResolution;
    } resolutions[] = {{100, 128}, {96, 128}, {80, 64}, {128, 128}, {5000, 2048}, {3, 16}, {0, 16}, {-7, 16},
                       {2048, 2048}, {3000, 2048}, {24, 32}, {0x7FFFFFFF, 2048}};
    RenderSettings& settings = NewSettings();
    for (const auto& c : resolutions)
    {
        settings.SetDefaultReflectionResolution(c.resolution);
        settings.CheckConsistency();
        EXPECT_EQ(c.expectedResolution, settings.GetDefaultReflectionResolution()) << c.resolution;
    }
    // The bounce count is clamped to 1 to 5, so 0 and negative counts become 1.
    const struct
    {
        int32_t bounces, expected;
    } bounces[] = {{0, 1}, {7, 5}, {3, 3}, {-4, 1}};
    for (const auto& c : bounces)
    {
        settings.SetReflectionBounces(c.bounces);
        settings.CheckConsistency();
        EXPECT_EQ(c.expected, settings.GetReflectionBounces()) << c.bounces;
    }
    // The end lies before the start. The start is kept and the end moves to 0.01 beyond it, so 10
    // and 5 become 10 and 10.01. Density and halo strength are clamped to 0 to 1, one tested above
    // the range and one below.
    settings.SetLinearFog(10.0f, 5.0f);
    settings.SetFogDensity(2.0f);
    settings.SetHaloStrength(-1.0f);
    settings.CheckConsistency();
    EXPECT_FLOAT_EQ(10.01f, settings.GetLinearFogEnd());
    EXPECT_EQ(1.0f, settings.GetFogDensity());
    EXPECT_EQ(0.0f, settings.GetHaloStrength());
    // Every ordered comparison with NaN is false, so a plain "end is less than start" test would
    // let it through. With the start at 0 the repaired end is 0.01, and the NaN density becomes
    // the lower bound 0, not the upper bound 1.
    settings.SetLinearFog(0.0f, std::nanf(""));
    settings.SetFogDensity(std::nanf(""));
    settings.CheckConsistency();
    EXPECT_FLOAT_EQ(0.01f, settings.GetLinearFogEnd()) << "a NaN end is repaired like one too near";
    EXPECT_EQ(0.0f, settings.GetFogDensity());
}

TEST_F(RenderSettingsTest, AmbientProbeOfEachMode)
{
    RenderSettings& settings = InForce();
    const ColorRGBAf sky(0.5f, 0.25f, 1.0f, 1.0f), equator(0.2f, 0.2f, 0.2f, 1.0f), ground(0.1f, 0.05f, 0.0f, 1.0f);
    settings.SetAmbientColors(sky, equator, ground);
    // The expected probe uses the sky colour in linear space although the test runs as a gamma
    // project: the ambient probe is held in linear values in both.
    SphericalHarmonicsL2 flat;
    flat.SetZero();
    flat.AddAmbient(ColorRGBAf(GammaToLinearSpace(sky.r), GammaToLinearSpace(sky.g), GammaToLinearSpace(sky.b), 1.0f));

    // Flat, and skybox without a skybox material: the sky colour as a constant term.
    for (int32_t mode : {3, 0})
    {
        settings.SetAmbientMode(mode);
        settings.UpdateAmbientProbe();
        EXPECT_EQ(flat, settings.GetAmbientProbeInUse()) << mode;
    }
    // Custom: the stored probe as it is.
    SphericalHarmonicsL2 stored;
    // Every coefficient gets a different value, so one that is dropped or swapped shows up in the
    // comparison.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        stored.sh[i] = 0.01f * float(i + 1);
    settings.SetAmbientProbe(stored);
    settings.SetAmbientMode(4);
    settings.UpdateAmbientProbe();
    EXPECT_EQ(stored, settings.GetAmbientProbeInUse());

    // Trilight (and mode 2, treated alike) from quantised faces: brighter above than below.
    settings.SetAmbientMode(1);
    settings.UpdateAmbientProbe();
    // Copied by value, because the next UpdateAmbientProbe overwrites the probe in use and the two
    // results have to be compared.
    const SphericalHarmonicsL2 trilight = settings.GetAmbientProbeInUse();
    // Coefficient 1 follows the vertical direction. Channel 2 is used because blue has the widest
    // gap between sky and ground, 1.0 against 0.0, compared with 0.5 against 0.1 for red.
    EXPECT_GT(trilight.GetCoefficient(2, 1), 0.0f) << "blue is strong in the sky, absent on the ground";
    settings.SetAmbientMode(2);
    settings.UpdateAmbientProbe();
    EXPECT_EQ(trilight, settings.GetAmbientProbeInUse());
    // A NaN colour (damaged data) quantises to black, never through an undefined conversion.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    settings.SetAmbientColors(ColorRGBAf(nan, nan, nan, 1.0f), equator, ground);
    settings.UpdateAmbientProbe();
    // A single NaN input could spread to many coefficients through the sums, so all of them are
    // checked, not only the constant terms.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_TRUE(std::isfinite(settings.GetAmbientProbeInUse().sh[i])) << i;
    settings.SetAmbientColors(sky, equator, ground);

    // The analytic form lets colours above 1 through.
    settings.SetAmbientColors(ColorRGBAf(3.0f, 3.0f, 3.0f, 1.0f), equator, ground);
    // The same colours go through both forms. A sky of 3 over a ground of 0.1 keeps its full
    // contrast in the analytic form, while the quantised faces see a sky of 1, so the vertical
    // coefficient of the analytic probe must be the larger one.
    settings.SetUseRadianceAmbientProbe(true);
    settings.SetAmbientMode(1);
    settings.UpdateAmbientProbe();
    // A copy, since switching the flag off and updating again replaces the probe in use.
    const SphericalHarmonicsL2 analytic = settings.GetAmbientProbeInUse();
    settings.SetUseRadianceAmbientProbe(false);
    settings.UpdateAmbientProbe();
    EXPECT_GT(analytic.GetCoefficient(0, 1), settings.GetAmbientProbeInUse().GetCoefficient(0, 1))
        << "the quantised faces clamp the sky at 1";
}

TEST_F(RenderSettingsTest, OnlyTheSettingsInForceApplyTheirValues)
{
    RenderSettings& other = NewSettings();
    other.SetHaloStrength(0.25f);
    other.SetFogMode(RenderSettings::kFogLinear);
    other.SetUseFog(false);
    // The halo manager may not exist in the test process. The checks on it are then skipped, and
    // the rest of the test still runs.
    HaloManager* halos = GetHaloManager();
    const float before = halos != nullptr ? halos->GetHaloStrength() : 0.0f;
    // These settings were never put in the manager context, so their halo strength of 0.25 must
    // not reach the halo manager.
    other.ApplySettings();
    if (halos != nullptr)
    {
        EXPECT_EQ(before, halos->GetHaloStrength()) << "settings not in force change nothing";
    }

    RenderSettings& active = InForce();
    // Differs from the 0.25 of the other settings, so the check below cannot pass on a value that
    // leaked from them.
    active.SetHaloStrength(0.75f);
    LogCapture capture; // the built-in spot cookie cannot be loaded here
    active.ApplySettings();
    if (halos != nullptr)
    {
        EXPECT_EQ(0.75f, halos->GetHaloStrength());
    }
    EXPECT_EQ(&active, GetRenderSettings());
    // Without a skybox material the indirect specular colour is opaque black.
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 1), active.GetIndirectSpecularColor());
}

// The settings in force hand their default reflection to the probe manager, whose default record
// is what objects outside every probe reflect: the custom cube in mode 1, at the settings'
// intensity, and the black cube once there is none.
TEST_F(RenderSettingsTest, TheDefaultReflectionReachesTheProbeManager)
{
    // Like the pass context in SetUp, the probe manager is created only if there is none, and
    // cleaned up at the end only if it was created here.
    const bool madeProbes = GetReflectionProbes() == nullptr;
    if (madeProbes)
        ReflectionProbes::Initialize();
    Cubemap* cube = Make<Cubemap>(false);
    // The size and content of the cube do not matter to the test. It needs a real texture only so
    // that there is an ID to look for in the default record.
    ASSERT_TRUE(cube->InitTexture(4, 4, kFormatRGBA8_UNorm, 0, 1));
    RenderSettings& settings = InForce();
    settings.SetDefaultReflectionMode(1);
    settings.SetCustomReflection(PPtr<Cubemap>(cube));
    settings.SetReflectionIntensity(0.5f);
    LogCapture capture; // the built-in spot cookie cannot be loaded here
    settings.ApplySettings();
    ReflectionProbes* probes = GetReflectionProbes();
    ASSERT_NE(nullptr, probes);
    EXPECT_EQ(0.5f, probes->GetDefaultIntensity());
    // The record keeps the texture ID as a signed 32-bit number, so the cube's ID is converted
    // before the comparison.
    EXPECT_EQ(int32_t(cube->GetTextureID()), probes->GetDefaultData()[0].textureID);

    settings.SetCustomReflection(PPtr<Cubemap>());
    settings.ApplySettings();
    // The check is that the record no longer names the custom cube; the black cube's own ID is not
    // looked up.
    EXPECT_NE(int32_t(cube->GetTextureID()), probes->GetDefaultData()[0].textureID);
    if (madeProbes)
        ReflectionProbes::Cleanup();
}

TEST_F(RenderSettingsTest, AmbientShaderValuesFollowTheColourSpace)
{
    RenderSettings& settings = InForce();
    settings.SetAmbientColors(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.8f), ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f),
                              ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
    settings.SetupAmbientShaderValues(GetGfxDevice());
    // The light model ambient is the sky colour halved, alpha included: 0.5 becomes 0.25 and 0.8
    // becomes 0.4. tevra_AmbientSky carries the colour without the halving.
    EXPECT_FLOAT_EQ(0.25f, Builtin("glstate_lightmodel_ambient")[0]);
    EXPECT_FLOAT_EQ(0.4f, Builtin("glstate_lightmodel_ambient")[3]);
    EXPECT_FLOAT_EQ(0.5f, Builtin("tevra_AmbientSky")[1]);
    // The project turns linear in the middle of the test, so the next call has to ask for the
    // colour space again and not use a remembered one.
    g_RenderSettingsTestColorSpace = 1;
    settings.SetupAmbientShaderValues(GetGfxDevice());
    // The colour is converted first and halved afterwards: 0.5 becomes 0.214 and then 0.107.
    // Halving first would convert 0.25 and give about 0.051.
    EXPECT_NEAR(0.21404114f * 0.5f, Builtin("glstate_lightmodel_ambient")[0], 1e-6f);
    EXPECT_NEAR(0.21404114f, Builtin("tevra_AmbientSky")[2], 1e-6f);
    EXPECT_FLOAT_EQ(0.8f, Builtin("tevra_AmbientSky")[3]) << "alpha is never converted";
}

TEST_F(RenderSettingsTest, AnActiveSceneChangeAppliesTheSettingsInForce)
{
    RenderSettings& settings = InForce();
    settings.SetFogMode(RenderSettings::kFogLinear);
    settings.SetUseFog(true);
    ASSERT_TRUE(KeywordOn("FOG_LINEAR"));
    // A change of the stored mode alone reaches nothing until the settings are applied again.
    settings.SetFogMode(RenderSettings::kFogExp);
    EXPECT_TRUE(KeywordOn("FOG_LINEAR"));
    LogCapture capture; // the built-in spot cookie cannot be loaded here
    // The only push between the two sets of checks. ApplySettings is never called by the test
    // itself, so FOG_EXP can only come on through the scene change callback. Neither scene is
    // needed for that, hence the two nulls.
    GlobalCallbacks::Get().activeSceneChanged.Invoke(nullptr, nullptr);
    EXPECT_FALSE(KeywordOn("FOG_LINEAR"));
    EXPECT_TRUE(KeywordOn("FOG_EXP"));
}

TEST_F(RenderSettingsTest, IndirectSpecularColourFromTheProbeWithASkybox)
{
    RenderSettings& settings = InForce();
    // Made without a shader: the settings only need a skybox material to be present, as these
    // tests compute colours and draw nothing.
    Material* skybox = Material::CreateMaterial(nullptr, 0);
    settings.SetSkyboxMaterial(skybox);
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    // The probe keeps nine coefficients per channel one after the other, so 0, 9 and 18 are the
    // constant terms of red, green and blue. The colour is these times the reflection intensity:
    // 0.8, 0.4 and 0.2 at 0.5 give 0.4, 0.2 and 0.1.
    probe.sh[0] = 0.8f;
    probe.sh[9] = 0.4f;
    probe.sh[18] = 0.2f;
    settings.SetAmbientProbe(probe);
    settings.SetReflectionIntensity(0.5f);
    settings.UpdateIndirectSpecularColor();
    const ColorRGBAf gamma = settings.GetIndirectSpecularColor();
    EXPECT_NEAR(LinearToGammaSpace(0.4f), gamma.r, 1e-6f);
    EXPECT_NEAR(LinearToGammaSpace(0.2f), gamma.g, 1e-6f);
    EXPECT_NEAR(LinearToGammaSpace(0.1f), gamma.b, 1e-6f);
    // Alpha holds the reflection intensity itself, which is not converted to gamma space with the
    // colour.
    EXPECT_EQ(0.5f, gamma.a);
    g_RenderSettingsTestColorSpace = 1;
    settings.UpdateIndirectSpecularColor();
    // A linear project takes the products without conversion. Halving a float is exact, so plain
    // equality is enough here.
    EXPECT_EQ(ColorRGBAf(0.4f, 0.2f, 0.1f, 0.5f), settings.GetIndirectSpecularColor());
    // Skybox mode with a material: the stored probe scaled by the linear ambient intensity.
    settings.SetAmbientMode(RenderSettings::kAmbientSkybox);
    settings.SetAmbientIntensity(0.5f);
    settings.UpdateAmbientProbe();
    // The intensity of 0.5 is about 0.214 in linear space, so the first coefficient goes from 0.8
    // to about 0.171.
    EXPECT_NEAR(0.8f * GammaToLinearSpace(0.5f), settings.GetAmbientProbeInUse().sh[0], 1e-6f);
    // The settings let go of the material before it is destroyed, so they never refer to a dead
    // object.
    settings.SetSkyboxMaterial(nullptr);
    DestroySingleObject(skybox);
}

// The stored form.
class RenderSettingsStoredFormTest : public RenderSettingsTest
{
protected:
    // Settings for the round trips. Every value already lies within the limits that
    // CheckConsistency enforces, for example a resolution of 256, 3 bounces and a fog end beyond
    // its start. A repair while reading would therefore leave them alone, and any difference comes
    // from the stored form.
    RenderSettings& Configured()
    {
        RenderSettings& settings = NewSettings();
        settings.SetUseFog(true);
        settings.SetFogMode(RenderSettings::kFogLinear);
        settings.SetFogColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
        settings.SetLinearFog(5.0f, 250.0f);
        settings.SetFogDensity(0.125f);
        settings.SetAmbientColors(ColorRGBAf(0.9f, 0.8f, 0.7f, 1.0f), ColorRGBAf(0.6f, 0.5f, 0.4f, 1.0f),
                                  ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f));
        settings.SetAmbientIntensity(0.5f);
        settings.SetAmbientMode(1);
        settings.SetSubtractiveShadowColor(ColorRGBAf(0.5f, 0.5f, 0.25f, 1.0f));
        settings.SetHaloStrength(0.3f);
        settings.SetFlareStrength(0.7f);
        settings.SetFlareFadeSpeed(2.0f);
        settings.SetDefaultReflectionMode(1);
        settings.SetDefaultReflectionResolution(256);
        settings.SetReflectionBounces(3);
        settings.SetReflectionIntensity(0.5f);
        SphericalHarmonicsL2 probe;
        // Multiples of 0.5 starting at -3, which a float holds exactly, with negative values and a
        // zero among them.
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            probe.sh[i] = float(i) * 0.5f - 3.0f;
        settings.SetAmbientProbe(probe);
        settings.SetUseRadianceAmbientProbe(true);
        return settings;
    }
    // Compares exactly, since a stored float must come back bit for bit. References to other
    // objects, such as the skybox material and the textures, are not compared. A new plain field
    // needs a line here and a value in Configured to be covered by the round trips.
    static void ExpectSame(const RenderSettings& a, const RenderSettings& b)
    {
        EXPECT_EQ(a.GetUseFog(), b.GetUseFog());
        EXPECT_EQ(a.GetFogMode(), b.GetFogMode());
        EXPECT_EQ(a.GetFogColor(), b.GetFogColor());
        EXPECT_EQ(a.GetLinearFogStart(), b.GetLinearFogStart());
        EXPECT_EQ(a.GetLinearFogEnd(), b.GetLinearFogEnd());
        EXPECT_EQ(a.GetFogDensity(), b.GetFogDensity());
        EXPECT_EQ(a.GetAmbientSkyColor(), b.GetAmbientSkyColor());
        EXPECT_EQ(a.GetAmbientEquatorColor(), b.GetAmbientEquatorColor());
        EXPECT_EQ(a.GetAmbientGroundColor(), b.GetAmbientGroundColor());
        EXPECT_EQ(a.GetAmbientIntensity(), b.GetAmbientIntensity());
        EXPECT_EQ(a.GetAmbientMode(), b.GetAmbientMode());
        EXPECT_EQ(a.GetSubtractiveShadowColor(), b.GetSubtractiveShadowColor());
        EXPECT_EQ(a.GetHaloStrength(), b.GetHaloStrength());
        EXPECT_EQ(a.GetFlareStrength(), b.GetFlareStrength());
        EXPECT_EQ(a.GetFlareFadeSpeed(), b.GetFlareFadeSpeed());
        EXPECT_EQ(a.GetDefaultReflectionMode(), b.GetDefaultReflectionMode());
        EXPECT_EQ(a.GetDefaultReflectionResolution(), b.GetDefaultReflectionResolution());
        EXPECT_EQ(a.GetReflectionBounces(), b.GetReflectionBounces());
        EXPECT_EQ(a.GetReflectionIntensity(), b.GetReflectionIntensity());
        EXPECT_EQ(a.GetAmbientProbe(), b.GetAmbientProbe());
        EXPECT_EQ(a.GetUseRadianceAmbientProbe(), b.GetUseRadianceAmbientProbe());
        EXPECT_EQ(a.GetIndirectSpecularColor(), b.GetIndirectSpecularColor());
    }
    // Makes data that claims to be of an older version. The tree and the bytes have today's layout
    // and only the version number in the root node differs, so a test sees what the conversion for
    // that version does to known values. Fields the old version lacked are still present in the
    // bytes. The result is a new object and the settings passed in stay as they were.
    RenderSettings& ReadAsVersion(RenderSettings& settings, int16_t version)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree, kRenderSettingsStoredFields);
        settings.VirtualTransfer(generate);
        tree.GetNode(0).m_Version = version;
        BinaryWrite writer(kRenderSettingsStoredFields);
        settings.VirtualTransfer(writer);
        RenderSettings& read = NewSettings();
        // This reader matches fields through the tree and takes the version from it, which is why
        // the number is changed in the tree and not in the bytes.
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize(), kRenderSettingsStoredFields);
        read.VirtualTransfer(reader);
        return read;
    }
};

TEST_F(RenderSettingsStoredFormTest, FieldsInTheirStoredOrder)
{
    TypeTree tree;
    TypeTreeGenerate generate(tree, kRenderSettingsStoredFields);
    NewSettings().VirtualTransfer(generate);
    EXPECT_EQ(RenderSettings::kStoredVersion, tree.GetNode(0).m_Version);
    const char* const expected[] = {"m_Fog",
                                    "m_FogColor",
                                    "m_FogMode",
                                    "m_FogDensity",
                                    "m_LinearFogStart",
                                    "m_LinearFogEnd",
                                    "m_AmbientSkyColor",
                                    "m_AmbientEquatorColor",
                                    "m_AmbientGroundColor",
                                    "m_AmbientIntensity",
                                    "m_AmbientMode",
                                    "m_SubtractiveShadowColor",
                                    "m_SkyboxMaterial",
                                    "m_HaloStrength",
                                    "m_FlareStrength",
                                    "m_FlareFadeSpeed",
                                    "m_HaloTexture",
                                    "m_SpotCookie",
                                    "m_DefaultReflectionMode",
                                    "m_DefaultReflectionResolution",
                                    "m_ReflectionBounces",
                                    "m_ReflectionIntensity",
                                    "m_CustomReflection",
                                    "m_AmbientProbe",
                                    "m_GeneratedSkyboxReflection",
                                    "m_Sun",
                                    "m_IndirectSpecularColor",
                                    "m_UseRadianceAmbientProbe"};
    std::vector<std::string> names;
    // Node 0 is the settings object itself. Level 1 holds its direct fields; deeper nodes are the
    // parts of a field, such as the channels of a colour, and are left out.
    for (int i = 1; i < tree.GetNodeCount(); ++i)
    {
        if (tree.GetNode(i).m_Level == 1)
            names.push_back(tree.GetFieldName(i));
    }
    // The base class's fields come first.
    ASSERT_GE(names.size(), std::size(expected));
    // Lines the list up with the end of the names. With 28 expected names and 30 found, the
    // comparison starts at index 2. The assertion above keeps this unsigned subtraction from
    // wrapping around.
    const size_t first = names.size() - std::size(expected);
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(expected[i], names[first + i]) << i;
}

TEST_F(RenderSettingsStoredFormTest, PlainReaderInBothByteOrdersAndOwnTree)
{
    RenderSettings& settings = Configured();
    // The byte order flag has to be given to the writer and the reader alike. The first pass uses
    // the machine's own order and the second the swapped one.
    for (uint32_t order : {0u, uint32_t(kTransferSwapEndian)})
    {
        BinaryWrite writer(kRenderSettingsStoredFields | order);
        settings.VirtualTransfer(writer);
        ASSERT_FALSE(writer.HasError());
        RenderSettings& read = NewSettings();
        BinaryRead reader(writer.GetData(), writer.GetSize(), kRenderSettingsStoredFields | order);
        read.VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError()) << order;
        // Reading must end exactly at the last byte. A field skipped by the reader could otherwise
        // go unnoticed when the values before it are right.
        EXPECT_EQ(reader.GetPosition(), writer.GetSize()) << order;
        ExpectSame(read, settings);
    }
    // The same settings once more through the tree-driven reader. At the current version no
    // conversion may change anything.
    ExpectSame(ReadAsVersion(settings, RenderSettings::kStoredVersion), settings);
}

TEST_F(RenderSettingsStoredFormTest, OlderVersionsAreConverted)
{
    RenderSettings& settings = Configured();
    // Version 8 and older had no radiance probe flag.
    EXPECT_TRUE(ReadAsVersion(settings, 9).GetUseRadianceAmbientProbe());
    // The bytes do hold a true flag, as the version 9 read shows, so the false result comes from
    // the conversion.
    EXPECT_FALSE(ReadAsVersion(settings, 8).GetUseRadianceAmbientProbe());
    // Version 6: the ambient colours are scaled by the intensity.
    const RenderSettings& v6 = ReadAsVersion(settings, 6);
    // The sky's red of 0.9 times the intensity 0.5 gives 0.45. Alpha is scaled as well, so the
    // ground's 1.0 becomes 0.5.
    EXPECT_FLOAT_EQ(0.45f, v6.GetAmbientSkyColor().r);
    EXPECT_FLOAT_EQ(0.5f, v6.GetAmbientGroundColor().a);
    // Version 5 in a gamma project: the reflection intensity goes to gamma space, the ambient
    // intensity of trilight mode stays.
    const RenderSettings& v5 = ReadAsVersion(settings, 5);
    // 0.5 in linear space is about 0.735 in gamma space.
    EXPECT_NEAR(LinearToGammaSpace(0.5f), v5.GetReflectionIntensity(), 1e-6f);
    EXPECT_EQ(0.5f, v5.GetAmbientIntensity());
    // Version 4 in flat mode: the sky takes the equator colour.
    settings.SetAmbientMode(3);
    // Version 4 data also passes through the colour scaling of version 6. An intensity of 1 makes
    // that step neutral, so the equator colour arrives unchanged in the sky.
    settings.SetAmbientIntensity(1.0f);
    const RenderSettings& v4 = ReadAsVersion(settings, 4);
    EXPECT_EQ(ColorRGBAf(0.6f, 0.5f, 0.4f, 1.0f), v4.GetAmbientSkyColor());
    // Version 5 in a linear project converts a flat mode's intensity too.
    g_RenderSettingsTestColorSpace = 1;
    // Back to 0.5, because an intensity of 1 is the same in both spaces and would hide the
    // conversion. The mode is still flat from the version 4 check.
    settings.SetAmbientIntensity(0.5f);
    EXPECT_NEAR(LinearToGammaSpace(0.5f), ReadAsVersion(settings, 5).GetAmbientIntensity(), 1e-6f);
}

TEST_F(RenderSettingsStoredFormTest, VersionOneAmbientLightGivesFlatAmbientOfThatColour)
{
    RenderSettings& settings = Configured();
    settings.SetAmbientIntensity(0.5f);
    TypeTree tree;
    TypeTreeGenerate generate(tree, kRenderSettingsStoredFields);
    settings.VirtualTransfer(generate);
    tree.GetNode(0).m_Version = 1;
    // The old field is added as the last direct field of the object: 16 bytes, made of four floats
    // of 4 bytes each. Being last in the tree, its value must also be last in the bytes, which is
    // why it is appended below.
    tree.AddNode("ColorRGBA", "m_AmbientLight", 1, 16, 0);
    for (const char* channel : {"r", "g", "b", "a"})
        tree.AddNode("float", channel, 2, 4, 0);
    BinaryWrite writer(kRenderSettingsStoredFields);
    settings.VirtualTransfer(writer);
    // Copied into a vector because the writer's own buffer cannot be extended with the extra
    // field.
    std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    const float ambient[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(ambient);
    // The floats are added in the machine's byte order, which matches the writer, as no swap flag
    // is set.
    bytes.insert(bytes.end(), raw, raw + sizeof(ambient));
    RenderSettings& read = NewSettings();
    SafeBinaryRead reader(tree, bytes.data(), bytes.size(), kRenderSettingsStoredFields);
    read.VirtualTransfer(reader);
    // The stored mode is trilight with three different colours, so a flat mode with one shared
    // colour can only come from m_AmbientLight.
    EXPECT_EQ(RenderSettings::kAmbientFlat, read.GetAmbientMode());
    // In a gamma project the intensity stays 0.5 and scales every component.
    const ColorRGBAf expected(0.1f, 0.2f, 0.3f, 0.5f);
    EXPECT_EQ(expected, read.GetAmbientSkyColor());
    EXPECT_EQ(expected, read.GetAmbientEquatorColor());
    EXPECT_EQ(expected, read.GetAmbientGroundColor());
}

TEST_F(RenderSettingsStoredFormTest, DamagedInputIsRefusedOrRepaired)
{
    BinaryWrite writer(kRenderSettingsStoredFields);
    Configured().VirtualTransfer(writer);
    // The undamaged bytes stay untouched and each damage works on its own copy, so the damages do
    // not add up.
    const std::vector<uint8_t> good(writer.GetData(), writer.GetData() + writer.GetSize());
    const StoredFormDamage damages[] = {
        kStoredFormEmpty,
        kStoredFormCutInHalf,
        kStoredFormLastByteGone,
        kStoredFormAllBytesFF,
        kStoredFormAllWordsNaN,
        kStoredFormAllWords7F,
    };
    // The built-in spot cookie cannot be loaded here: its error is expected.
    LogCapture capture;
    for (const StoredFormDamage& damage : damages)
    {
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes);
        RenderSettings& read = NewSettings();
        BinaryRead reader(bytes.data(), bytes.size(), kRenderSettingsStoredFields);
        read.VirtualTransfer(reader);
        // The ranges checked below are promised only after this call, not by the read alone.
        read.CheckConsistency();
        // Only input that became shorter must be reported as an error. Damage that keeps the
        // length can still be read as numbers, however wrong, and then the repairs have to deal
        // with it.
        if (bytes.size() < good.size())
        {
            EXPECT_TRUE(reader.HasError()) << damage.what;
        }
        // Both bounds are tested as conditions that must hold, so a NaN that survived the repair
        // fails here too.
        EXPECT_TRUE(read.GetFogDensity() >= 0.0f && read.GetFogDensity() <= 1.0f) << damage.what;
        EXPECT_TRUE(read.GetHaloStrength() >= 0.0f && read.GetHaloStrength() <= 1.0f) << damage.what;
        EXPECT_TRUE(read.GetReflectionBounces() >= 1 && read.GetReflectionBounces() <= 5) << damage.what;
        // A power of two shares no bit with the number before it: 256 & 255 is 0, while 100 & 99
        // is 96.
        const int32_t resolution = read.GetDefaultReflectionResolution();
        EXPECT_TRUE(resolution >= 16 && resolution <= 2048 && (resolution & (resolution - 1)) == 0) << damage.what;
        // With a start of NaN or infinity there is no meaningful end 0.01 beyond it, so the
        // distance is only required for a finite start.
        EXPECT_TRUE(read.GetLinearFogEnd() >= read.GetLinearFogStart() + 0.01f ||
                    !std::isfinite(read.GetLinearFogStart()))
            << damage.what;
        // Applying damaged settings must not crash either.
        SetManagerInContext(ManagerContext::kRenderSettings, &read);
        // The settings were put in force just before, as otherwise ApplySettings would leave out
        // the values that only the settings in force apply.
        read.ApplySettings();
        // Taken out of force before the next damage makes its own settings. TearDown later puts
        // back the manager saved in SetUp.
        SetManagerInContext(ManagerContext::kRenderSettings, nullptr);
    }
}
} // namespace
