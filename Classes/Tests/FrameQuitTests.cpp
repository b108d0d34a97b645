// A quit or unload asked for while a frame runs: the frame ends, the engine is cleaned up, and
// the shell then quits or stops its frame pump.
#include <gtest/gtest.h>
#include <string>
#include "Classes/LibEntryPoint.h"
#include "Classes/TevraAppController.h"
#include "DataBuilder/SampleBundle.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
int s_Quits = 0;
void CountQuit(void*)
{
    ++s_Quits;
}

class FrameQuitTest : public TemporaryFolderTest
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
        s_Quits = 0;
        m_Controller.SetQuitHandler(&CountQuit, nullptr);

        TevraLaunchNoGraphics(PathOf("bundle").c_str());
        ASSERT_TRUE(TevraIsRunning());
        TevraLaunchGraphics();
        TevraLoadFirstScene();
        ASSERT_TRUE(TevraIsFirstSceneLoaded());
    }
    void TearDown() override
    {
        PlayerCleanup(true);
        DestroyGfxDevice();
        CleanupScriptingRuntime();
        TevraUnmountAssetCatalog();
        TemporaryFolderTest::TearDown();
    }

    // One frame that draws and presents; then the request, and the frame that sees it.
    void RunFrameThenRequest(bool quit)
    {
        const NullGfxDevice& device = static_cast<const NullGfxDevice&>(GetGfxDevice());
        const uint64_t presents = device.GetPresentCount();
        TevraFrame();
        EXPECT_EQ(device.GetPresentCount(), presents + 1) << "the frame was drawn and presented";
        ASSERT_TRUE(TevraIsRunning());
        InputManager* input = GetInputManagerPtr();
        ASSERT_NE(input, nullptr);
        if (quit)
            input->SetShouldQuit(true);
        else
            input->SetShouldUnload(true);
        TevraFrame();
    }

    TevraAppController m_Controller{GetTevraEngineEntries()};
};

TEST_F(FrameQuitTest, AQuitAskedForDuringAFrameCleansUpAndQuits)
{
    RunFrameThenRequest(true);
    EXPECT_FALSE(TevraIsRunning()) << "the engine was cleaned up";
    EXPECT_FALSE(IsEngineInitialized());
    EXPECT_EQ(s_Quits, 1) << "then the shell quit";
    TevraFrame();
    EXPECT_EQ(s_Quits, 1) << "a stopped engine runs no frame and quits no more";
}

TEST_F(FrameQuitTest, AnUnloadAskedForDuringAFrameCleansUpAndStopsTheFramePump)
{
    RunFrameThenRequest(false);
    EXPECT_FALSE(TevraIsRunning());
    EXPECT_FALSE(IsEngineInitialized());
    EXPECT_EQ(s_Quits, 0) << "the process keeps running";
    EXPECT_FALSE(m_Controller.IsEngineReady());
    EXPECT_FALSE(m_Controller.HasDisplayLink());
}
} // namespace
