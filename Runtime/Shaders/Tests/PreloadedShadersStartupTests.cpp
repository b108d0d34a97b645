// The graphics start-up's step for the graphics settings: the warm-up of the preloaded shader
// variant collections registered once on the event before the first scene, the defines of the
// device's shader platform chosen, and the tier the device's capabilities select.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
class PreloadedShadersStartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // This fixture brings the engine up itself: the tests' shared object model goes first.
        StopObjectModelForTests();
        EngineInitializationOptions options;
        options.linkedClassModule = "Tests";
        ASSERT_TRUE(InitializeEngineNoGraphics(options));
        ASSERT_TRUE(CreateNullGfxDevice());
    }
    void TearDown() override
    {
        CleanupEngine();
        DestroyGfxDevice();
    }

    // The settings as the global managers' load leaves them: in slot 6.
    GraphicsSettings& InstallSettings()
    {
        GraphicsSettings* settings = CreateObjectFromCode<GraphicsSettings>();
        EXPECT_TRUE(SetManagerInContext(ManagerContext::kGraphicsSettings, settings));
        return *settings;
    }

    ShaderVariantCollection& MakeCollection()
    {
        ShaderVariantCollection* collection = CreateObjectFromCode<ShaderVariantCollection>();
        EXPECT_TRUE(collection->AddVariant(PPtr<Shader>::FromInstanceID(11), {}, 4));
        return *collection;
    }

    NullGfxDevice& Device() { return static_cast<NullGfxDevice&>(GetRealGfxDevice()); }
};
} // namespace

TEST_F(PreloadedShadersStartupTest, TheResolvedCollectionsWarmUpBeforeTheFirstSceneAndTheOthersAreSkipped)
{
    GraphicsSettings& settings = InstallSettings();
    ShaderVariantCollection& first = MakeCollection();
    ShaderVariantCollection& second = MakeCollection();
    GraphicsSettings::VariantCollectionList& preloaded = settings.GetPreloadedShaders();
    preloaded.push_back(PPtr<ShaderVariantCollection>::FromInstanceID(first.GetInstanceID()));
    preloaded.push_back(PPtr<ShaderVariantCollection>()); // none
    // An object that is no collection, and one that does not exist (nor loads from anywhere).
    preloaded.push_back(PPtr<ShaderVariantCollection>::FromInstanceID(settings.GetInstanceID()));
    preloaded.push_back(PPtr<ShaderVariantCollection>::FromInstanceID(first.GetInstanceID() + 1000001));
    preloaded.push_back(PPtr<ShaderVariantCollection>::FromInstanceID(second.GetInstanceID()));

    ASSERT_TRUE(InitializeEngineGraphics());
    EXPECT_FALSE(first.IsWarmedUp()) << "not before the first scene";
    const uint64_t frames = Device().GetFrameCount();
    GlobalCallbacks::Get().beforeFirstSceneLoad.Invoke();
    EXPECT_TRUE(first.IsWarmedUp());
    EXPECT_TRUE(second.IsWarmedUp());
    EXPECT_EQ(frames + 2, Device().GetFrameCount()) << "one frame for each collection warmed up";
}

TEST_F(PreloadedShadersStartupTest, TheWarmUpIsRegisteredOnceHoweverOftenGraphicsStart)
{
    InstallSettings();
    CallbackArray& beforeFirstScene = GlobalCallbacks::Get().beforeFirstSceneLoad;
    const uint32_t before = beforeFirstScene.GetCount();
    ASSERT_TRUE(InitializeEngineGraphics());
    const uint32_t registered = beforeFirstScene.GetCount();
    // Earlier launches in this process may have registered it already.
    EXPECT_LE(registered, before + 1);
    EXPECT_GE(registered, 1u);
    for (int restart = 0; restart < 3; ++restart)
    {
        ASSERT_TRUE(CleanupEngineGraphics());
        ASSERT_TRUE(InitializeEngineGraphics());
        EXPECT_EQ(registered, beforeFirstScene.GetCount()) << restart;
    }
}

TEST_F(PreloadedShadersStartupTest, WithoutTheManagerTheStepIsSkippedSilently)
{
    ASSERT_EQ(nullptr, GetGraphicsSettingsPtr());
    CallbackArray& beforeFirstScene = GlobalCallbacks::Get().beforeFirstSceneLoad;
    const uint32_t before = beforeFirstScene.GetCount();
    LogCapture capture;
    ASSERT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ(before, beforeFirstScene.GetCount());
    capture.Clear();
    beforeFirstScene.Invoke();
    EXPECT_EQ("", capture.Text()) << "a registered warm-up finds no manager and does nothing";
}

TEST_F(PreloadedShadersStartupTest, TheDefinesOfTheDevicesPlatformAreChosen)
{
    GraphicsSettings& settings = InstallSettings();
    settings.GetShaderDefinesPerShaderCompiler().push_back(PlatformShaderDefines{14, 1u, 1u, 1u});
    // The null device runs no platform's programs of its own.
    settings.GetShaderDefinesPerShaderCompiler().push_back(PlatformShaderDefines{21, 0x10u, 0x20u, 0x40u});
    ASSERT_TRUE(InitializeEngineGraphics());
    const PlatformShaderDefines& current = settings.GetCurrentPlatformShaderDefines();
    EXPECT_EQ(21, current.shaderPlatform);
    EXPECT_EQ(0x10u, current.defines_Tier1);
    EXPECT_EQ(0x40u, current.defines_Tier3);
}

TEST_F(PreloadedShadersStartupTest, TierSettingsAreReadAtTheNullDevicesTier)
{
    GraphicsSettings& settings = InstallSettings();
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
    {
        TierGraphicsSettings values;
        values.renderingPath = 10 + tier;
        settings.SetTierSettings(tier, values);
    }
    // The null device leaves the capabilities' default tier, the third.
    EXPECT_EQ(2, GetGraphicsCaps().activeTier);
    EXPECT_EQ(12, settings.GetTierSettings(GetGraphicsCaps().activeTier).renderingPath);
}
