// What the launch hands the scene loader: a scene that starts its integration takes the on-screen
// keyboard's focus away.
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
class SceneIntegrationTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        // The engine runs here only to write the bundle; it is shut down again so that the test's
        // launch starts it afresh.
        ASSERT_TRUE(InitializeEngineNoGraphics());
        std::string error;
        const bool written = WriteSampleBundle(PathOf("bundle"), error);
        // Cleaned up before the result is asserted, because a failed assertion returns at once and
        // would leave the engine running.
        CleanupEngine();
        ASSERT_TRUE(written) << error;
        // Drops any keyboard left by an earlier test, so its text and status cannot leak into this
        // one.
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

TEST_F(SceneIntegrationTest, TheFirstScenesIntegrationTakesTheKeyboardsFocus)
{
    TevraLaunchNoGraphics(PathOf("bundle").c_str());
    ASSERT_TRUE(TevraIsRunning());
    TevraLaunchGraphics();
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    KeyboardParam param;
    param.text = "name";
    keyboard->setKeyboardParams(param);
    // The keyboard must be visible before the scene loads; otherwise the lost focus below could
    // not be put down to the integration.
    ASSERT_EQ(keyboard->status(), kKeyboardVisible);
    TevraLoadFirstScene();
    ASSERT_TRUE(TevraIsFirstSceneLoaded());
    EXPECT_EQ(keyboard->status(), kKeyboardLostFocus);
    // Losing focus must not discard what was typed.
    EXPECT_EQ(keyboard->getText(), u"name") << "the text stays";
}
