// Steps of the launch: the callbacks after the launch without graphics, the refusal of a device
// below the minimum, and what the launch hands the scene loader (a scene that starts its
// integration takes the on-screen keyboard's focus away).
#include <gtest/gtest.h>
#include <string>
#include "Classes/LibEntryPoint.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "DataBuilder/SampleBundle.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
int s_AfterNoGraphics = 0;
void CountAfterNoGraphics()
{
    ++s_AfterNoGraphics;
}

class LaunchStepsTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        ASSERT_TRUE(InitializeEngineNoGraphics());
        std::string error;
        const bool written = WriteSampleBundle(PathOf("bundle"), error);
        CleanupEngine();
        ASSERT_TRUE(written) << error;
        KeyboardDelegate::Destroy();
    }
    void TearDown() override
    {
        PlayerCleanup(true);
        DestroyGfxDevice();
        CleanupScriptingRuntime();
        TevraUnmountAssetCatalog();
        KeyboardDelegate::Destroy();
        TemporaryFolderTest::TearDown();
    }
};
} // namespace

TEST_F(LaunchStepsTest, TheFirstScenesIntegrationTakesTheKeyboardsFocus)
{
    TevraLaunchNoGraphics(PathOf("bundle").c_str());
    ASSERT_TRUE(TevraIsRunning());
    TevraLaunchGraphics();
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    KeyboardParam param;
    param.text = "name";
    keyboard->setKeyboardParams(param);
    ASSERT_EQ(keyboard->status(), kKeyboardVisible);
    TevraLoadFirstScene();
    ASSERT_TRUE(TevraIsFirstSceneLoaded());
    EXPECT_EQ(keyboard->status(), kKeyboardLostFocus);
    EXPECT_EQ(keyboard->getText(), u"name") << "the text stays";
}

TEST_F(LaunchStepsTest, TheCallbacksAfterTheLaunchWithoutGraphicsRunOnceAtItsEnd)
{
    s_AfterNoGraphics = 0;
    GetPlayerAfterNoGraphicsInitCallbacks().Register(&CountAfterNoGraphics);
    TevraLaunchNoGraphics(PathOf("bundle").c_str());
    GetPlayerAfterNoGraphicsInitCallbacks().Unregister(&CountAfterNoGraphics);
    ASSERT_TRUE(TevraIsRunning());
    EXPECT_EQ(s_AfterNoGraphics, 1);
}

TEST_F(LaunchStepsTest, ADeviceBelowTheMinimumIsRefusedWithItsReason)
{
    TevraLaunchNoGraphics(PathOf("bundle").c_str());
    ASSERT_TRUE(TevraIsRunning());
    ASSERT_TRUE(CreateNullGfxDevice());
    static_cast<NullGfxDevice&>(GetGfxDevice()).SetUnsupportedReason("no compute shaders");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(PlayerInitEngineGraphics());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("PlayerInitEngineGraphics: GPU not supported; no compute shaders\n"), std::string::npos)
        << output;
}
