// The launch with the start-up splash enabled, on the sample bundle and an injected splash clock:
// the first scene loads underneath and activates only once the splash starts to fade, and the
// fade then runs over the game's first frames.
#include <gtest/gtest.h>
#include <string>
#include "Classes/LibEntryPoint.h"
#include "DataBuilder/SampleBundle.h"
#include "DataBuilder/Tests/SampleBundleCopy.h"
#include "PlatformDependent/iPhonePlayer/NewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SplashScreenSettings.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Threads/Thread.h"

namespace
{
double s_Now = 0.0;
double TestClock()
{
    return s_Now;
}

class SplashLaunchTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        // The bundle is written by an engine brought up and down for it, as DataBuilder does.
        // This fixture brings the engine up itself: the tests' shared object model goes first.
        StopObjectModelForTests();
        std::string error;
        ASSERT_TRUE(CopySampleBundleWrittenByItsOwnEngine(PathOf("bundle"), error)) << error;
        SetSplashScreenClock(&TestClock);
        // The process-wide splash starts as a new process's would, whatever ran before.
        GetSplashScreen().Reset();
    }
    void TearDown() override
    {
        PlayerCleanup(true);
        DestroyGfxDevice();
        CleanupScriptingRuntime();
        TevraUnmountAssetCatalog();
        SetSplashScreenClock(nullptr);
        TevraForgetLaunchForTests();
        TemporaryFolderTest::TearDown();
    }

    static bool FirstSceneActive()
    {
        const TevraScene* scene = GetSceneManager().GetActiveScene();
        return scene != nullptr && scene->GetBuildIndex() == 0;
    }
};

struct LaunchStep
{
    double time;
    int frames;       // run at that time
    int splashState;  // afterwards
    bool sceneLoaded; // afterwards
};

TEST_F(SplashLaunchTest, TheFirstSceneActivatesOnlyOnceTheSplashFades)
{
    TevraLaunchNoGraphics(PathOf("bundle").c_str());
    ASSERT_TRUE(TevraIsRunning());
    // The sample starts without a splash; this launch shows the default one: the engine logo
    // alone for 2 s, then the fade.
    GetPlayerSettings()->GetSplashScreenSettings().m_ShowTevraSplashScreen = true;
    // In the linear colour space the device writes sRGB from the graphics launch on.
    GetPlayerSettings()->m_ActiveColorSpace = 1;
    TevraLaunchGraphics();
    NullGfxDevice& device = static_cast<NullGfxDevice&>(GetRealGfxDevice());
    EXPECT_TRUE(device.GetSRGBWrite());
    TevraLoadFirstScene();
    TevraLoadFirstScene(); // while it loads, asking again does nothing
    EXPECT_FALSE(TevraIsFirstSceneLoaded());
    EXPECT_EQ(GetSplashScreen().GetState(), 0);

    const LaunchStep beforeFade[] = {
        {0.0, 1, 1, false},
        {1.0, 1, 1, false},
        // However long loading runs, the scene stays held back while the logo shows.
        {1.99, 200, 1, false},
        // The frame that reaches the fade draws it; the scene is let go from the next frame.
        {2.0, 1, 2, false},
    };
    for (const LaunchStep& step : beforeFade)
    {
        s_Now = step.time;
        for (int i = 0; i < step.frames; ++i)
        {
            TevraFrame();
            if (step.frames > 1)
                Thread::Sleep(0.001);
        }
        EXPECT_EQ(GetSplashScreen().GetState(), step.splashState) << "at " << step.time;
        EXPECT_EQ(TevraIsFirstSceneLoaded(), step.sceneLoaded) << "at " << step.time;
        EXPECT_EQ(FirstSceneActive(), step.sceneLoaded) << "at " << step.time;
        ASSERT_GT(device.GetDraws().size(), 0u) << "the splash drew";
        EXPECT_FALSE(device.GetDraws()[0].sRGBWrite) << "the splash draws with sRGB writes off";
        EXPECT_TRUE(device.GetSRGBWrite()) << "and the device's mode comes back";
    }

    // The splash stands still while the scene activates: its fade is held at full background.
    for (int frame = 0; frame < 100000 && !TevraIsFirstSceneLoaded(); ++frame)
    {
        TevraFrame();
        EXPECT_EQ(GetSplashScreen().GetState(), 2);
        if (!TevraIsFirstSceneLoaded())
            Thread::Sleep(0.0005);
    }
    ASSERT_TRUE(TevraIsFirstSceneLoaded());
    EXPECT_TRUE(FirstSceneActive());

    // The fade then runs its half second over the game's frames.
    const LaunchStep afterActivation[] = {
        {2.25, 1, 2, true},
        {2.49, 1, 2, true},
        {2.5, 1, 3, true},
        {3.0, 1, 3, true},
    };
    for (const LaunchStep& step : afterActivation)
    {
        s_Now = step.time;
        TevraFrame();
        EXPECT_EQ(GetSplashScreen().GetState(), step.splashState) << "at " << step.time;
        EXPECT_TRUE(TevraIsFirstSceneLoaded());
    }
    EXPECT_TRUE(device.GetDraws().empty()) << "a finished splash draws nothing";
}
} // namespace

// The same launch harness, for the input start-up of the graphics launch: the new input system's
// back end exists only when the project asks for it, and goes with the player's cleanup.
TEST_F(SplashLaunchTest, TheGraphicsLaunchStartsTheNewInputBackEndWhenTheProjectAsksForIt)
{
    TevraLaunchNoGraphics(PathOf("bundle").c_str());
    ASSERT_TRUE(TevraIsRunning());
    EXPECT_EQ(GetNewInputBackend(), nullptr);
    GetPlayerSettings()->enableNativePlatformBackendsForNewInputSystem = true;
    TevraLaunchGraphics();
    EXPECT_NE(GetNewInputBackend(), nullptr);
    EXPECT_TRUE(GetTouchInput().IsLegacyTrackingEnabled()) << "the old input manager stays on";
    PlayerCleanup(true);
    EXPECT_EQ(GetNewInputBackend(), nullptr);
}
