// The automatic memoryless depth mode: once a pixel grab has asked for stored depth, the display's
// depth keeps its memory until a scene is unloaded, after which memoryless depth is wanted again.
#include <gtest/gtest.h>
#include "PlatformDependent/iPhonePlayer/RenderSurfaceSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/MemorylessAutoFlag.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/SceneTestHelpers.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
class MemorylessAutoFlagTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        GfxDeviceSurfaceCaps caps;
        caps.hasMemorylessRenderTextures = true;
        SetGfxDeviceSurfaceCaps(caps);
        m_Settings.Install().framebufferDepthMemorylessMode = kFramebufferDepthMemorylessAutomatic;
    }
    void TearDown() override
    {
        m_Settings.Remove();
        SetGfxDeviceSurfaceCaps(GfxDeviceSurfaceCaps());
        SetMemorylessAutoFlag(true);
    }
    TestManagerSlot<PlayerSettings> m_Settings{ManagerContext::kPlayerSettings};
};

TEST_F(MemorylessAutoFlagTest, ASceneUnloadWantsMemorylessDepthAgainAfterAGrabGaveItUp)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* kept = manager.CreateEmptyScene(0);
    TevraScene* unloaded = manager.CreateEmptyScene(0);
    ASSERT_TRUE(manager.SetActiveScene(kept));

    // What the Metal device does when it grabs from a target with memoryless depth.
    SetMemorylessAutoFlag(false);
    EXPECT_EQ(0, TevraMemorylessDepthWanted());
    EXPECT_TRUE(manager.UnloadScene(unloaded, true));
    EXPECT_EQ(1, TevraMemorylessDepthWanted()) << "an unload gives the automatic mode memoryless depth back";

    // Lowered again, it stays lowered while no scene unloads.
    SetMemorylessAutoFlag(false);
    manager.SetActiveScene(kept);
    EXPECT_EQ(0, TevraMemorylessDepthWanted());

    RemoveSceneForTest(kept);
}
} // namespace
