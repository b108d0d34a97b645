// Steps of the launch: the callbacks after the launch without graphics, the screen manager's
// blit texture made before the engine's graphics half, the refusal of a device below the
// minimum, and what the launch hands the scene loader (a scene that starts its integration takes
// the on-screen keyboard's focus away).
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "Classes/LibEntryPoint.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "DataBuilder/SampleBundle.h"
#include "DataBuilder/Tests/SampleBundleCopy.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
int s_AfterNoGraphics = 0;
void CountAfterNoGraphics()
{
    ++s_AfterNoGraphics;
}

// The blit textures that exist now.
size_t CountBlitTextures()
{
    // Searches the live objects instead of asking the screen manager, whose GetBlitTexture makes a
    // texture when there is none and would spoil the count.
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<LowerResBlitTexture>(), found, false);
    return found.size();
}

// Written from inside the graphics launch by the callback below, which as a plain function needs a
// global to report through.
size_t s_BlitTexturesAtGraphicsInit = 0;
void CountBlitTexturesAtGraphicsInit()
{
    s_BlitTexturesAtGraphicsInit = CountBlitTextures();
}

// Each test launches the engine itself from its own copy of the sample bundle. TearDown therefore
// has to undo the whole launch, or the next test would not start from an unlaunched process.
class LaunchStepsTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        // This fixture brings the engine up itself: the tests' shared object model goes first.
        StopObjectModelForTests();
        std::string error;
        // A failure here skips the test body, but TearDown still runs, so its calls are also
        // reached when nothing was launched.
        ASSERT_TRUE(CopySampleBundleWrittenByItsOwnEngine(PathOf("bundle"), error)) << error;
        KeyboardDelegate::Destroy();
    }
    void TearDown() override
    {
        // The engine is cleaned up first, while the graphics device and the scripting runtime
        // still exist. The temporary folder goes last because the bundle copy lies in it and the
        // catalog must be unmounted by then.
        PlayerCleanup(true);
        DestroyGfxDevice();
        CleanupScriptingRuntime();
        TevraUnmountAssetCatalog();
        KeyboardDelegate::Destroy();
        TevraForgetLaunchForTests();
        TemporaryFolderTest::TearDown();
    }
};
} // namespace

TEST_F(LaunchStepsTest, TheFirstScenesIntegrationTakesTheKeyboardsFocus)
{
    TevraLaunchNoGraphics(PathOf("bundle").c_str());
    ASSERT_TRUE(TevraIsRunning());
    // The launch runs in three steps: without graphics, graphics, first scene. The keyboard opens
    // between the last two, so the scene load alone can account for the change of status.
    TevraLaunchGraphics();
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    KeyboardParam param;
    param.text = "name";
    keyboard->setKeyboardParams(param);
    // Without this check a keyboard that had not become visible could hide the reason for a later
    // failure.
    ASSERT_EQ(keyboard->status(), kKeyboardVisible);
    TevraLoadFirstScene();
    ASSERT_TRUE(TevraIsFirstSceneLoaded());
    EXPECT_EQ(keyboard->status(), kKeyboardLostFocus);
    EXPECT_EQ(keyboard->getText(), u"name") << "the text stays";
}

TEST_F(LaunchStepsTest, TheCallbacksAfterTheLaunchWithoutGraphicsRunOnceAtItsEnd)
{
    s_AfterNoGraphics = 0;
    // Registered ahead of the launch, since the callbacks run before TevraLaunchNoGraphics
    // returns, and removed straight after so that launches in other tests do not touch the
    // counter.
    GetPlayerAfterNoGraphicsInitCallbacks().Register(&CountAfterNoGraphics);
    TevraLaunchNoGraphics(PathOf("bundle").c_str());
    GetPlayerAfterNoGraphicsInitCallbacks().Unregister(&CountAfterNoGraphics);
    ASSERT_TRUE(TevraIsRunning());
    EXPECT_EQ(s_AfterNoGraphics, 1);
}

TEST_F(LaunchStepsTest, TheBlitTextureIsMadeOnceBeforeTheGraphicsHalfAndGoesAtCleanup)
{
    TevraLaunchNoGraphics(PathOf("bundle").c_str());
    ASSERT_TRUE(TevraIsRunning());
    EXPECT_EQ(0u, CountBlitTextures()) << "not before the graphics launch";
    s_BlitTexturesAtGraphicsInit = 0;
    // Counting has to happen during the launch. Once TevraLaunchGraphics has returned, a texture
    // made early could not be told from one made late.
    GlobalCallbacks::Get().afterEngineGraphicsInit.Register(&CountBlitTexturesAtGraphicsInit);
    TevraLaunchGraphics();
    GlobalCallbacks::Get().afterEngineGraphicsInit.Unregister(&CountBlitTexturesAtGraphicsInit);
    EXPECT_EQ(1u, s_BlitTexturesAtGraphicsInit) << "made before the engine's graphics half starts";

    ScreenManager& screen = GetScreenManager();
    // GetBlitTexture returns the base type, and the checked cast gives null if the object is of
    // another class, which the next line catches.
    LowerResBlitTexture* texture = DynamicObjectCast<LowerResBlitTexture>(screen.GetBlitTexture());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(61u, texture->GetHideFlags());
    EXPECT_EQ(texture, static_cast<Texture*>(screen.GetBlitTexture())) << "made once";
    EXPECT_EQ(1u, CountBlitTextures());

    // Destroyed by someone else, it is made again when next asked for.
    const int32_t first = texture->GetInstanceID();
    // Leaves texture dangling, which is why its instance ID was read beforehand.
    DestroySingleObject(texture);
    Texture* again = screen.GetBlitTexture();
    ASSERT_NE(nullptr, again);
    // IDs are compared because the new object may be given the freed address, and equal pointers
    // would then prove nothing.
    EXPECT_NE(first, again->GetInstanceID());

    const int32_t id = again->GetInstanceID();
    // The object dies in here, so from now on it is looked up by the saved ID and not through the
    // pointer. TearDown calls PlayerCleanup a second time.
    PlayerCleanup(true);
    EXPECT_EQ(nullptr, Object::IDToPointer(id)) << "gone after the engine's cleanup";
    EXPECT_EQ(0u, CountBlitTextures());
}

TEST_F(LaunchStepsTest, ADeviceBelowTheMinimumIsRefusedWithItsReason)
{
    TevraLaunchNoGraphics(PathOf("bundle").c_str());
    ASSERT_TRUE(TevraIsRunning());
    ASSERT_TRUE(CreateNullGfxDevice());
    // The device is created by hand so that the reason is in place before the graphics half
    // starts. The cast relies on the null device made just above being the current real device.
    static_cast<NullGfxDevice&>(GetRealGfxDevice()).SetUnsupportedReason("no compute shaders");
    // Starts after the device exists, so the captured text holds only what the initialization
    // prints. Reading it back ends the capture.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(PlayerInitEngineGraphics());
    const std::string output = testing::internal::GetCapturedStdout();
    // Searches instead of comparing, so other output may surround the message. The newline in the
    // pattern makes sure that the line ends with the reason.
    EXPECT_NE(output.find("PlayerInitEngineGraphics: GPU not supported; no compute shaders\n"), std::string::npos)
        << output;
}

TEST_F(LaunchStepsTest, TheLaunchFillsThePlayersSystemsAndTheModulesOnly)
{
    TevraLaunchNoGraphics(PathOf("bundle").c_str());
    ASSERT_TRUE(TevraIsRunning());
    TevraLaunchGraphics();
    // The player's 45 systems, the one of the legacy input module, the one of Game Center, the
    // three of physics, the two of navigation and the director's ten; every other module of the
    // table is not part of this build, so its slot stays empty.
    const std::set<std::string> expected = {
        "Initialization/PlayerUpdateTime",
        "Initialization/AsyncUploadTimeSlicedUpdate",
        "EarlyUpdate/GpuTimestamp",
        "EarlyUpdate/ExecuteMainThreadJobs",
        "EarlyUpdate/ProcessMouseInWindow",
        "EarlyUpdate/ClearLines",
        "EarlyUpdate/PresentBeforeUpdate",
        "EarlyUpdate/ResetFrameStatsAfterPresent",
        "EarlyUpdate/UpdateTextureStreamingManager",
        "EarlyUpdate/UpdateAsyncReadbackManager",
        "EarlyUpdate/UpdatePreloading",
        "EarlyUpdate/RendererNotifyInvisible",
        "EarlyUpdate/PlayerCleanupCachedData",
        "EarlyUpdate/UpdateInputManager",
        "EarlyUpdate/ScriptRunDelayedStartupFrame",
        "EarlyUpdate/DeliverIosPlatformEvents",
        "EarlyUpdate/PhysicsResetInterpolatedTransformPosition",
        "FixedUpdate/ClearLines",
        "FixedUpdate/PhysicsFixedUpdate",
        "FixedUpdate/ScriptRunBehaviourFixedUpdate",
        "FixedUpdate/ScriptRunDelayedFixedFrameRate",
        "PreUpdate/PhysicsUpdate",
        "PreUpdate/CheckTexFieldInput",
        "PreUpdate/SendMouseEvents",
        "PreUpdate/AIUpdate",
        "Update/ScriptRunBehaviourUpdate",
        "Update/ScriptRunDelayedDynamicFrameRate",
        "Update/ScriptRunDelayedTasks",
        "PreLateUpdate/AIUpdatePostScript",
        "PreLateUpdate/ScriptRunBehaviourLateUpdate",
        "PostLateUpdate/PlayerSendFrameStarted",
        "PostLateUpdate/ScriptRunDelayedDynamicFrameRate",
        "PostLateUpdate/PlayerUpdateCanvases",
        "PostLateUpdate/UpdateCustomRenderTextures",
        "PostLateUpdate/UpdateAllRenderers",
        "PostLateUpdate/ProcessWebSendMessages",
        "PostLateUpdate/PlayerEmitCanvasGeometry",
        "PostLateUpdate/FinishFrameRendering",
        "PostLateUpdate/BatchModeUpdate",
        "PostLateUpdate/PlayerSendFrameComplete",
        "PostLateUpdate/PresentAfterDraw",
        "PostLateUpdate/ClearImmediateRenderers",
        "PostLateUpdate/PlayerSendFramePostPresent",
        "PostLateUpdate/UpdateResolution",
        "PostLateUpdate/InputEndFrame",
        "PostLateUpdate/TriggerEndOfFrameCallbacks",
        // Game Center's results reach scripts one per frame.
        "PostLateUpdate/ExecuteGameCenterCallbacks",
        "PostLateUpdate/GUIClearEvents",
        "PostLateUpdate/ShaderHandleErrors",
        "PostLateUpdate/ResetInputAxis",
        "PostLateUpdate/MemoryFrameMaintenance",
        "PostLateUpdate/ProfilerEndFrame",
        // The director evaluates playable graphs (none in the shipped game).
        "EarlyUpdate/DirectorSampleTime",
        "FixedUpdate/DirectorFixedSampleTime",
        "FixedUpdate/DirectorFixedUpdate",
        "FixedUpdate/DirectorFixedUpdatePostPhysics",
        "Update/DirectorUpdate",
        "PreLateUpdate/DirectorUpdateAnimationBegin",
        "PreLateUpdate/DirectorUpdateAnimationEnd",
        "PreLateUpdate/DirectorDeferredEvaluate",
        "PostLateUpdate/DirectorLateUpdate",
        "PostLateUpdate/DirectorRenderImage",
    };
    // The parts named above add up: 45 + 1 + 1 + 3 + 2 + 10 = 62. A set silently drops repeats, so
    // this check catches a name listed twice, which the final comparison could not show.
    ASSERT_EQ(62u, expected.size());
    std::set<std::string> filled;
    // Collects the name of each slot that has a function. The phase in front of the name matters:
    // ClearLines appears under both EarlyUpdate and FixedUpdate, and without the phase the two
    // would merge into one entry.
    for (size_t slot = 0; slot < kPlayerLoopSystemCount; ++slot)
    {
        if (GetPlayerLoopSystemFunction(slot) != nullptr)
            filled.insert(GetPlayerLoopSystemName(slot));
    }
    // Fails for a missing system as well as for an unexpected one. The order of the slots is not
    // checked, because sets sort their entries.
    EXPECT_EQ(expected, filled);
}
