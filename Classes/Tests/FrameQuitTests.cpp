// A quit or unload asked for while a frame runs: the frame ends, the engine is cleaned up, and
// the shell then quits or stops its frame pump.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "Classes/LibEntryPoint.h"
#include "Classes/TevraAppController.h"
#include "DataBuilder/SampleBundle.h"
#include "DataBuilder/Tests/SampleBundleCopy.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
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
        // This fixture brings the engine up itself: the tests' shared object model goes first.
        StopObjectModelForTests();
        std::string error;
        ASSERT_TRUE(CopySampleBundleWrittenByItsOwnEngine(PathOf("bundle"), error)) << error;
        s_Quits = 0;
        m_Controller.SetQuitHandler(&CountQuit, nullptr);
    }
    void TearDown() override { TemporaryFolderTest::TearDown(); }

    // The player launches once per process, and a quit shuts the runtime down as the player's
    // does: each test launches in a process of its own (its death-test child).
    void Launch()
    {
        TevraLaunchNoGraphics(PathOf("bundle").c_str());
        ASSERT_TRUE(TevraIsRunning());
        TevraLaunchGraphics();
        TevraLoadFirstScene();
        ASSERT_TRUE(TevraIsFirstSceneLoaded());
    }

    // One frame that draws and presents; then the request, and the frame that sees it.
    void RunFrameThenRequest(bool quit)
    {
        Launch();
        const NullGfxDevice& device = static_cast<const NullGfxDevice&>(GetRealGfxDevice());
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

    // A death-test child reports through its exit status: each condition that does not hold is
    // printed, and the child exits 1 if any did not.
    void Check(bool condition, const char* what)
    {
        if (!condition)
            fprintf(stderr, "not so: %s\n", what);
        m_AllHeld = m_AllHeld && condition;
    }
    void CheckEngineGone()
    {
        Check(!TevraIsRunning(), "the engine was cleaned up");
        Check(!IsEngineInitialized(), "the engine is not initialised");
    }
    [[noreturn]] void ExitWithVerdict() { std::_Exit(m_AllHeld ? 0 : 1); }

    TevraAppController m_Controller{GetTevraEngineEntries()};
    bool m_AllHeld = true;
};

TEST_F(FrameQuitTest, AQuitAskedForDuringAFrameCleansUpAndQuits)
{
    EXPECT_EXIT(
        {
            RunFrameThenRequest(true);
            CheckEngineGone();
            Check(s_Quits == 1, "then the shell quit");
            TevraFrame();
            Check(s_Quits == 1, "a stopped engine runs no frame and quits no more");
            ExitWithVerdict();
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(FrameQuitTest, AnUnloadAskedForDuringAFrameCleansUpAndStopsTheFramePump)
{
    EXPECT_EXIT(
        {
            RunFrameThenRequest(false);
            CheckEngineGone();
            Check(s_Quits == 0, "the process keeps running");
            Check(!m_Controller.IsEngineReady(), "the controller knows the engine is gone");
            Check(!m_Controller.HasDisplayLink(), "the frame pump stopped");
            ExitWithVerdict();
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
