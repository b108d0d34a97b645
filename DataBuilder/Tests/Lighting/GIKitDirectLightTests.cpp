// The GI kit lights a system's texels with the lights the runtime sends it: a 4 x 4 system whose
// input points lie on a plane facing -z (one point a texel), lit through the runtime's light list
// and a kit update, read back from the atlas texture. Directional lights by their angle to the
// plane, point lights by the falloff over their range, spot lights by their cone; the sky is
// black, so the texels hold the direct light alone. A probe set's probes take the same lights
// as spherical harmonics at their positions.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "DataBuilder/GIDataFileWriter.h"
#include "Platform/GIKit/InputLighting.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Camera/Lights/LightFalloff.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/GIDataReaders.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightProbes/LightProbesAccess.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Utilities/SortedHashArray.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
constexpr int32_t kKitLightSide = 4;

// Point i of the system lies at the centre of texel (i % 4, i / 4) of a plane from -2 to 2.
Vector3f KitLightPointPosition(int32_t texel)
{
    return Vector3f(float(texel % kKitLightSide) - 1.5f, float(texel / kKitLightSide) - 1.5f, 0.0f);
}

// One texel's irradiance in either output format: shared-exponent RGB, or RGBM over a range of 5.
void KitLightDecode(const uint8_t* texel, bool rgb9e5, float rgb[3])
{
    if (rgb9e5)
    {
        uint32_t packed = 0;
        memcpy(&packed, texel, 4);
        const float scale = std::ldexp(1.0f, int(packed >> 27) - 15 - 9);
        for (int c = 0; c < 3; ++c)
            rgb[c] = float((packed >> (9 * c)) & 511u) * scale;
        return;
    }
    for (int c = 0; c < 3; ++c)
        rgb[c] = float(texel[c]) / 255.0f * float(texel[3]) / 255.0f * 5.0f;
}

struct KitLightCase
{
    const char* name;
    int32_t type;
    Vector3f position;
    Vector3f euler; // radians
    float range;
    float spotAngle; // degrees
    int32_t texel;
    float expected; // red, green and blue alike (white light)
};

class GIKitDirectLightTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StartObjectModelForTests();
        m_System = MakeGIDataSystem(130);
        m_System.outputWidth = m_System.outputHeight = kKitLightSide;
        m_System.inputPoints = kKitLightSide * kKitLightSide;
        for (int32_t i = 0; i < m_System.inputPoints; ++i)
        {
            Enlighten::InputSamplePoint point;
            const Vector3f position = KitLightPointPosition(i);
            point.m_Position[0] = position.x;
            point.m_Position[1] = position.y;
            point.m_Normal[2] = -1.0f;
            m_System.inputPlacement.push_back(point);
        }
        // Probe 0 a unit in front of the plane's middle, probe 1 far from it.
        m_ProbeSet = MakeGIDataProbeSet(131, 2);
        m_ProbeSet.positions = {{0.0f, 0.0f, -1.0f, 1.0f}, {40.0f, 0.0f, -1.0f, 1.0f}};
    }

    // Writes the scene's GI data and loads it into the runtime. A cut workspace claims one point
    // more than its placement holds records for.
    void Load(bool cutPlacement = false)
    {
        std::string error;
        ASSERT_TRUE(WriteGISystemFiles(m_Root, m_System, error)) << error;
        if (cutPlacement)
        {
            std::vector<uint8_t> bytes = BuildGIInputWorkspaceFile(m_System);
            const int32_t claimed = m_System.inputPoints + 1;
            memcpy(bytes.data() + 32, &claimed, sizeof(claimed)); // after the preamble, GUID and block header
            const std::string path =
                m_Root + "/" +
                BuildGIFileRelativePath(m_System.systemHash, BuildGIFileTag("iws", kGIDataPlatformCurrent).c_str())
                    .c_str();
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            ASSERT_TRUE(file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())));
        }
        ASSERT_TRUE(WriteGIProbeSetFiles(m_Root, m_ProbeSet, error)) << error;
        GIDataAtlasDescription atlas;
        atlas.atlasHash = Hash128(0xA71A5, 13);
        atlas.atlasSize = kKitLightSide;
        LightmapSettings& settings = m_Settings.Install();
        BuildGISceneMapping({m_System}, {atlas}, {m_ProbeSet}, settings.GetEnlightenSceneMapping());
        m_Manager.LoadSceneGIDataForHandle(kScene, m_Root.c_str(), settings.GetEnlightenSceneMapping());
        m_Manager.SyncWithSceneMappingForHandle(kScene, settings.GetEnlightenSceneMapping());
        ASSERT_EQ(1u, m_Manager.GetKitSystemCount());
    }

    // The light list of one camera, then the kit's update and the upload.
    void LightAndSolve(const SharedLightData* const* lights, size_t count)
    {
        m_Manager.SetLights(lights, count);
        m_Manager.UpdateLights();
        m_Manager.GetUpdateManager()->EnqueueUpdate();
        m_Manager.GetUpdateManager()->FlushCommands();
        m_Manager.UploadOutputTextures();
    }

    void ReadTexel(int32_t texel, float rgb[3])
    {
        Texture2D* irradiance = m_Manager.GetSystemOutputTexture(m_System.systemHash, 0);
        ASSERT_NE(nullptr, irradiance);
        const SharedTextureData* pixels = irradiance->GetSharedTextureData();
        ASSERT_NE(nullptr, pixels);
        KitLightDecode(pixels->GetData() + size_t(texel) * 4, irradiance->GetTextureFormat() != kTexFormatRGBA32, rgb);
    }

    static constexpr int32_t kScene = 14;
    GIDataSystemDescription m_System;
    GIDataProbeSetDescription m_ProbeSet;
    TestManagerSlot<LightmapSettings> m_Settings{ManagerContext::kLightmapSettings};
    EnlightenRuntimeManager m_Manager;
};

void KitLightPlace(SharedLightData& light, const Vector3f& position, const Vector3f& euler)
{
    Matrix4x4f world;
    world.SetTRS(position, EulerToQuaternion(euler), Vector3f(1, 1, 1));
    Matrix4x4f inverse;
    ASSERT_TRUE(world.Invert_Full(inverse));
    light.SetTransform(world, inverse);
}
} // namespace

TEST_F(GIKitDirectLightTest, EachLightKindLightsTheTexelsItReaches)
{
    Load();
    const float kPi = 3.14159265f;
    // Spot at (0, 0, -2) along +z, 60 degrees: the middle texels (19.5 degrees off the axis) are
    // inside its inner cone, the corners (46.7 degrees) outside the outer one.
    const float middleDistance = std::sqrt(0.5f + 4.0f);
    const KitLightCase cases[] = {
        {"directional facing the plane", kLightDirectional, Vector3f(0, 0, -3), Vector3f(0, 0, 0), 10, 30, 5, 1.0f},
        {"directional at 60 degrees", kLightDirectional, Vector3f(0, 0, -3), Vector3f(kPi / 3, 0, 0), 10, 30, 5, 0.5f},
        {"directional behind the plane", kLightDirectional, Vector3f(0, 0, -3), Vector3f(0, kPi, 0), 10, 30, 5, 0.0f},
        {"point one unit in front of a corner", kLightPoint, Vector3f(-1.5f, -1.5f, -1), Vector3f(0, 0, 0), 2, 30, 0,
         LightFalloff(0.25f)},
        {"point out of range of the far corner", kLightPoint, Vector3f(-1.5f, -1.5f, -1), Vector3f(0, 0, 0), 2, 30, 15,
         0.0f},
        {"spot on a middle texel", kLightSpot, Vector3f(0, 0, -2), Vector3f(0, 0, 0), 5, 60, 5,
         LightFalloff(middleDistance * middleDistance / 25.0f) * 2.0f / middleDistance},
        {"spot outside its cone", kLightSpot, Vector3f(0, 0, -2), Vector3f(0, 0, 0), 5, 60, 0, 0.0f},
    };
    for (const KitLightCase& c : cases)
    {
        SharedLightData light(kMemDefault);
        light.m_Type = c.type;
        light.m_Range = c.range;
        light.m_SpotAngle = c.spotAngle;
        KitLightPlace(light, c.position, c.euler);
        const SharedLightData* list[] = {&light};
        LightAndSolve(list, 1);
        float rgb[3];
        ReadTexel(c.texel, rgb);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(c.expected, rgb[channel], 0.01f + c.expected * 0.02f) << c.name << ", channel " << channel;
    }
}

TEST_F(GIKitDirectLightTest, ChangingOrRemovingALightChangesTheTexelsAndTheInputLighting)
{
    Load();
    SharedLightData sun(kMemDefault);
    sun.m_Type = kLightDirectional;
    sun.m_Color = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    KitLightPlace(sun, Vector3f(0, 0, -3), Vector3f(0, 0, 0));
    const SharedLightData* list[] = {&sun};
    LightAndSolve(list, 1);
    float rgb[3];
    ReadTexel(10, rgb);
    EXPECT_NEAR(1.0f, rgb[0], 0.02f);
    EXPECT_NEAR(0.21404114f, rgb[1], 0.01f) << "the gamma colour 0.5 in linear light";
    EXPECT_NEAR(0.0f, rgb[2], 0.01f);

    // The input lighting the debug view reads holds the same light at the placed points.
    const RadiosityData* data = m_Manager.GetRegistry().GetRadiosityData(m_System.systemHash);
    ASSERT_NE(nullptr, data);
    std::vector<uint8_t> memory(Enlighten::CalcInputLightingBufferSize(data->inputWorkspace));
    Enlighten::InputLightingBuffer* buffer = Enlighten::CreateInputLightingBuffer(data->inputWorkspace, memory.data());
    Enlighten::CopyInputLightingBufferInfo info;
    info.m_SystemId = Geo::GeoGuid::Create(m_System.kitGuid.hashData.u64[0], m_System.kitGuid.hashData.u64[1]);
    info.m_InputLightingBuffer = buffer;
    m_Manager.GetUpdateManager()->EnqueueCopyInputLightingBuffer(info);
    m_Manager.GetUpdateManager()->FlushCommands();
    Enlighten::InputWorkspaceLitDebugPoint point;
    ASSERT_TRUE(Enlighten::GetInputWorkspaceLitDebugPoint(data->inputWorkspace, &point, 6, buffer));
    EXPECT_FLOAT_EQ(0.5f, point.m_Point.m_Position[0]);
    EXPECT_FLOAT_EQ(-0.5f, point.m_Point.m_Position[1]);
    EXPECT_FLOAT_EQ(-1.0f, point.m_Point.m_Normal[2]);
    EXPECT_FLOAT_EQ(1.0f, point.m_Colour[0]);

    // Half the intensity: the new light replaces the old one in the kit.
    sun.m_Intensity = 0.5f;
    sun.ComputeFinalColor(false);
    LightAndSolve(list, 1);
    ReadTexel(10, rgb);
    EXPECT_NEAR(0.21404114f, rgb[0], 0.01f);
    EXPECT_EQ(1u, m_Manager.GetUpdateManager()->GetLightCount());

    // No light any more: the texels go dark.
    LightAndSolve(nullptr, 0);
    ReadTexel(10, rgb);
    EXPECT_NEAR(0.0f, rgb[0], 0.005f);
}

TEST_F(GIKitDirectLightTest, ProbesTakeTheLightsTheySeeAsSphericalHarmonics)
{
    Load();
    // The scene's light probes hold the probe set's two probes.
    LightProbes probes(2);
    probes.GetProbeSets().push_back({m_ProbeSet.probeSetHash, 0});
    dynamic_array<LightProbeSetIndexEntry> indexMap(kMemTempAlloc);
    m_Manager.PrepareProbeOutput(&probes, indexMap);
    SortedHashArray<Hash128> wanted(kMemTempAlloc);
    wanted.push_back(m_ProbeSet.probeSetHash);
    m_Manager.SyncProbeSets(wanted, indexMap, false);
    ASSERT_EQ(1u, m_Manager.GetKitProbeSetCount());
    ASSERT_EQ(2u, m_Manager.GetProbeOutput().size());

    // A white sun shining along +x, and a white point light a unit behind probe 0 (range 2).
    SharedLightData sun(kMemDefault);
    sun.m_Type = kLightDirectional;
    KitLightPlace(sun, Vector3f(0, 0, 0), Vector3f(0, 3.14159265f / 2, 0));
    SharedLightData point(kMemDefault);
    point.m_Type = kLightPoint;
    point.m_Range = 2.0f;
    KitLightPlace(point, Vector3f(0, 0, -2), Vector3f(0, 0, 0));
    const SharedLightData* list[] = {&sun, &point};
    LightAndSolve(list, 2);

    // Converted by their band weights, the kit's coefficients are the engine's own directional
    // lights from the directions towards the lights: the sun for both, the point light (at half
    // its range: the falloff there) for probe 0 only.
    SphericalHarmonicsL2 near, far;
    near.SetZero();
    far.SetZero();
    near.AddDirectionalLight(Vector3f(-1, 0, 0), ColorRGBAf(1, 1, 1, 1));
    far.AddDirectionalLight(Vector3f(-1, 0, 0), ColorRGBAf(1, 1, 1, 1));
    const float falloff = LightFalloff(0.25f);
    near.AddDirectionalLight(Vector3f(0, 0, -1), ColorRGBAf(falloff, falloff, falloff, 1));
    const SphericalHarmonicsL2* expected[2] = {&near, &far};
    for (int probe = 0; probe < 2; ++probe)
        for (int channel = 0; channel < 3; ++channel)
            for (int k = 0; k < SphericalHarmonicsL2::kCoeffCount; ++k)
                EXPECT_NEAR(expected[probe]->GetCoefficient(channel, k),
                            m_Manager.GetProbeOutput()[size_t(probe)].GetCoefficient(channel, k) * kSHBandWeights[k],
                            0.01f)
                    << "probe " << probe << ", channel " << channel << ", coefficient " << k;
    m_Manager.PrepareProbeOutput(nullptr, indexMap);
}

TEST_F(GIKitDirectLightTest, AWorkspaceWhosePlacementIsCutShortIsReportedAndLitByTheSkyAlone)
{
    LogCapture capture;
    Load(true);
    EXPECT_TRUE(
        capture.Contains("Input workspace placement is cut short: 17 points need 424 bytes, the block holds 400"))
        << capture.Text();
    std::vector<float> sky(EnlightenRuntimeManager::kEnvironmentFloatCount, 0.25f);
    ASSERT_TRUE(m_Manager.SetEnvironmentData(sky.data(), sky.size()));
    SharedLightData sun(kMemDefault);
    sun.m_Type = kLightDirectional;
    KitLightPlace(sun, Vector3f(0, 0, -3), Vector3f(0, 0, 0));
    const SharedLightData* list[] = {&sun};
    LightAndSolve(list, 1);
    float rgb[3];
    ReadTexel(5, rgb);
    EXPECT_NEAR(0.25f, rgb[0], 0.01f) << "the sky times white albedo, and no sun";
}
