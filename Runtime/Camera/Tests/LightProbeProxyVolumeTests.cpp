// Proxy volume grids: the automatic and custom resolution per axis (table), bounds from the
// renderers under the volume or the unit box, and no textures where volumes are unusable.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lights/LightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/LightProbes/LightProbesAccess.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
TEST(LightProbeProxyVolume, ResolutionPerAxis)
{
    struct Case
    {
        float density, size;
        uint32_t expected;
    };
    const Case automatic[] = {
        {1.0f, 5.2f, 4},   {1.0f, 12.4f, 16}, {1.0f, 100.0f, 32}, {1.0f, 1.0f, 1},
        {1.0f, 0.0f, 1},   {1.0f, 3.0f, 4},   {5.0f, 5.2f, 4},    {0.001f, 500.0f, 4},
        {1.0f, -8.0f, 1},  {1.0f, std::nanf(""), 1}, {1.0f, 1e30f, 32},
    };
    for (const Case& c : automatic)
        EXPECT_EQ(LightProbeProxyAutomaticResolution(c.density, c.size), c.expected) << c.density << " " << c.size;
    const int32_t customIn[] = {0, 1, 2, 40, -5, 32};
    const uint32_t customOut[] = {1, 1, 2, 32, 1, 32};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(LightProbeProxyCustomResolution(customIn[i]), customOut[i]) << customIn[i];
}

class LightProbeProxyVolumeTest : public UnloadTestFixture
{
};

TEST_F(LightProbeProxyVolumeTest, BoundsAndResolutionUpdateWithoutTextures)
{
    LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    ASSERT_NE(manager, nullptr);
    GameObject& go = MakeGameObject("Volume");
    go.QueryTransform()->SetPosition(Vector3f(3, 4, 5));
    LightProbeProxyVolume world;
    world.gameObject = &go;
    world.boundsMode = kProxyBoundsAutomaticWorld;
    LightProbeProxyVolume custom;
    custom.gameObject = &go;
    custom.boundsMode = kProxyBoundsCustom;
    custom.customSize = Vector3f(5.2f, 12.4f, 100.0f);
    LightProbeProxyVolume customResolution;
    customResolution.gameObject = &go;
    customResolution.resolutionMode = 1;
    customResolution.customResolution[0] = 0;
    customResolution.customResolution[1] = 40;
    customResolution.customResolution[2] = 7;
    manager->AddVolume(world);
    manager->AddVolume(custom);
    manager->AddVolume(customResolution);
    manager->UpdateAll();

    // No qualifying renderer: the unit box around the position.
    EXPECT_EQ(world.boundsCenter, Vector3f(3, 4, 5));
    EXPECT_EQ(world.boundsExtents, Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(world.index, 0);
    EXPECT_EQ(custom.resolution[0], 4u);
    EXPECT_EQ(custom.resolution[1], 16u);
    EXPECT_EQ(custom.resolution[2], 32u);
    EXPECT_EQ(customResolution.resolution[0], 1u);
    EXPECT_EQ(customResolution.resolution[1], 32u);
    EXPECT_EQ(customResolution.resolution[2], 7u);
    EXPECT_EQ(customResolution.index, 2);

    // No light probes object and no capable device here: no textures, default records.
    EXPECT_FALSE(manager->IsUsable());
    ASSERT_EQ(manager->GetGPURecords().size(), 3u);
    for (const LightProbeProxyVolumeGPURecord& record : manager->GetGPURecords())
    {
        EXPECT_EQ(record.combinedTextureID, 0);
        EXPECT_TRUE(std::isinf(record.gridExtents.x));
    }
    EXPECT_EQ(world.textureIDs[0], 0);

    // A probes change marks every volume dirty outside play mode.
    world.dirty = custom.dirty = false;
    LightProbes probes(0);
    probes.SetRealtimeProbeOutput(nullptr, 0);
    EXPECT_TRUE(world.dirty);
    EXPECT_TRUE(custom.dirty);

    manager->RemoveVolume(world);
    manager->RemoveVolume(custom);
    manager->RemoveVolume(customResolution);
    EXPECT_EQ(world.index, -1);
}
} // namespace

namespace
{
// A renderer finds the volume of its own game object first, then its anchor's; never one while
// volumes are not enabled for the frame (no probes on this device), nor for a usage other than 2.
TEST(LightProbeProxyVolumeLookup, ARendererFindsItsOwnVolumeThenItsAnchorsOnlyWhenVolumesAreEnabled)
{
    LightProbeProxyVolumeManager manager;
    GameObject* own = reinterpret_cast<GameObject*>(uintptr_t(0x1000));
    GameObject* other = reinterpret_cast<GameObject*>(uintptr_t(0x2000));
    LightProbeProxyVolume first, second;
    first.gameObject = other;
    first.index = 0;
    second.gameObject = own;
    second.index = 1;
    manager.AddVolume(first);
    manager.AddVolume(second);
    EXPECT_EQ(1, manager.GetVolumeIndex(own));
    EXPECT_EQ(0, manager.GetVolumeIndex(other));
    EXPECT_EQ(-1, manager.GetVolumeIndex(nullptr));
    EXPECT_EQ(-1, manager.GetVolumeIndex(reinterpret_cast<GameObject*>(uintptr_t(0x3000))));
    manager.RemoveVolume(second);
    EXPECT_EQ(-1, manager.GetVolumeIndex(own)) << "a removed volume is no longer found";

    ASSERT_FALSE(AreLightProbeProxyVolumesEnabled()) << "no light probes exist in this build";
    for (uint32_t usage : {0u, 1u, 2u, 3u, 4u})
        EXPECT_EQ(-1, GetRendererProxyVolumeIndex(other, 0, usage)) << usage;
}
} // namespace
