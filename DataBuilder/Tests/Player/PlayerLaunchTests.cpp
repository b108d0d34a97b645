// The player's launch steps over bundles written by DataBuilder: without and with graphics (on
// the null device), the first scene, and the cleanup; and the launches that must stop.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include "DataBuilder/SampleBundle.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
class PlayerLaunchTest : public TemporaryFolderTest
{
protected:
    void TearDown() override
    {
        PlayerCleanup(true);
        DestroyGfxDevice();
        ShutdownScriptingRuntime();
        TemporaryFolderTest::TearDown();
    }

    void WriteBundle(bool packed)
    {
        // The bundle is written from engine objects, by an engine brought up and down again for it
        // as the DataBuilder command does, before the launch brings up its own.
        ASSERT_TRUE(InitializeEngineNoGraphics());
        std::string error;
        const bool written = WriteSampleBundle(PathOf("bundle"), error);
        CleanupEngine();
        ASSERT_TRUE(written) << error;
        if (packed)
        {
            // The player finds its files in the data archive only.
            for (const std::string& name : GetSampleBundleDataFiles())
                ASSERT_TRUE(std::filesystem::remove(PathOf("bundle/Data/" + name))) << name;
        }
    }

    core::string Data() const { return core::string(PathOf("bundle/Data").c_str()); }
    core::string Bundle() const { return core::string(PathOf("bundle").c_str()); }
};

TEST_F(PlayerLaunchTest, WithoutAManagersFileTheLaunchStopsBeforeAnyManagerLoads)
{
    MakeFolder("bundle");
    MakeFolder("bundle/Data");
    LogCapture capture;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(Data(), Bundle()));
    EXPECT_TRUE(
        capture.Contains("No GlobalGameManagers file was found at " + PathOf("bundle/Data") + ", quitting player!\n"))
        << capture.Text();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(nullptr, GetManagerFromContext(slot)) << slot;
    EXPECT_TRUE(PlayerCleanup(true)) << "the engine that did start is shut down";
    EXPECT_FALSE(IsEngineInitialized());
    EXPECT_FALSE(PlayerCleanup(true)) << "cleanup happens once";
}

class PlayerLaunchBundleTest : public PlayerLaunchTest, public testing::WithParamInterface<bool>
{
};

TEST_P(PlayerLaunchBundleTest, TheSampleBundleLaunchesAndLoadsItsFirstScene)
{
    WriteBundle(GetParam());
    EXPECT_TRUE(InitializeScriptingRuntime(core::string(PathOf("bundle/Data/Managed").c_str())));

    LogCapture capture;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data(), Bundle())) << capture.Text();
    EXPECT_NE(nullptr, DynamicObjectCast<PlayerSettings>(GetManagerFromContext(ManagerContext::kPlayerSettings)));
    EXPECT_NE(nullptr, DynamicObjectCast<InputManager>(GetManagerFromContext(ManagerContext::kInputManager)));
    EXPECT_NE(nullptr, DynamicObjectCast<BuildSettings>(GetManagerFromContext(ManagerContext::kBuildSettings)));
    EXPECT_NE(nullptr, DynamicObjectCast<GraphicsSettings>(GetManagerFromContext(ManagerContext::kGraphicsSettings)));
    EXPECT_NE(nullptr, DynamicObjectCast<QualitySettings>(GetManagerFromContext(ManagerContext::kQualitySettings)));
    EXPECT_NE(nullptr, DynamicObjectCast<RuntimeInitializeOnLoadManager>(
                           GetManagerFromContext(ManagerContext::kRuntimeInitializeOnLoadManager)));
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kTagManager)) << "the others load with graphics";

    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics()) << capture.Text();
    EXPECT_TRUE(capture.Contains("Initialize engine version: ")) << capture.Text();
    EXPECT_NE(nullptr, DynamicObjectCast<TagManager>(GetManagerFromContext(ManagerContext::kTagManager)));

    ASSERT_TRUE(PlayerLoadFirstScene(false)) << capture.Text();
    TevraScene* scene = GetSceneManager().GetActiveScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(GetBuildSettings().scenes[0], scene->GetPath());

    EXPECT_TRUE(PlayerCleanup(true));
    EXPECT_FALSE(IsEngineInitialized());
    EXPECT_FALSE(IsScriptingRuntimeInitialized());
    EXPECT_EQ(2, PlayerGetState());
}

TEST_P(PlayerLaunchBundleTest, AFirstSceneQueuedAsAnOperationLoadsWhenPumped)
{
    WriteBundle(GetParam());
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data(), Bundle()));
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics());
    LoadSceneOperation* operation = nullptr;
    ASSERT_TRUE(PlayerLoadFirstScene(true, &operation));
    ASSERT_NE(nullptr, operation);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    EXPECT_NE(nullptr, GetSceneManager().GetActiveScene());
}

INSTANTIATE_TEST_SUITE_P(LooseAndPacked, PlayerLaunchBundleTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "packed" : "loose"; });

TEST_F(PlayerLaunchTest, ABuildWithoutScenesCannotLoadItsFirstScene)
{
    WriteBundle(false);
    ASSERT_TRUE(PlayerInitEngineNoGraphics(Data(), Bundle()));
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics());
    GetBuildSettings().scenes.clear();
    LogCapture capture;
    EXPECT_FALSE(PlayerLoadFirstScene(false));
    EXPECT_TRUE(capture.Contains("the build settings list no scene")) << capture.Text();
    EXPECT_EQ(nullptr, GetSceneManager().GetActiveScene());
}

TEST_F(PlayerLaunchTest, AManagersFileWithoutAnEarlyManagerStopsTheLaunchWithItsSlot)
{
    WriteBundle(false);
    // Another bundle's preload data in place of the managers: no object 1 of class PlayerSettings.
    std::filesystem::copy_file(PathOf("bundle/Data/globalgamemanagers.assets"),
                               PathOf("bundle/Data/globalgamemanagers"),
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(std::filesystem::remove(PathOf(std::string("bundle/Data/") + kSampleBundleArchiveName)));
    LogCapture capture;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(Data(), Bundle()));
    EXPECT_TRUE(capture.Contains("PlayerInitEngineNoGraphics settings: Failed to load PlayerSettings (internal index "
                                 "#0)"))
        << capture.Text();
}

TEST(ScriptingRuntimeStandIn, StartsOnAnExistingFolderAndFindsNothing)
{
    LogCapture capture;
    EXPECT_FALSE(InitializeScriptingRuntime(core::string("/nonexistent/Data/Managed")));
    EXPECT_TRUE(capture.Contains("/nonexistent/Data/Managed")) << capture.Text();
    EXPECT_FALSE(IsScriptingRuntimeInitialized());
    EXPECT_FALSE(InitializeScriptingRuntime(core::string()));

    EXPECT_TRUE(InitializeScriptingRuntime(core::string("/tmp")));
    EXPECT_TRUE(IsScriptingRuntimeInitialized());
    EXPECT_EQ(nullptr, FindScriptingClass("Game.dll", "Mechs", "Boot"));
    EXPECT_EQ(nullptr, FindScriptingMethod(nullptr, "Start", -1));
    EXPECT_FALSE(InvokeScriptingStaticMethod(nullptr));
    ShutdownScriptingRuntime();
    EXPECT_FALSE(IsScriptingRuntimeInitialized());
}
} // namespace
