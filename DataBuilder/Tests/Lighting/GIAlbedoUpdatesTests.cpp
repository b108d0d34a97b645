// The pending systems' albedo on the GPU path, on a device whose readbacks the test lands by
// hand: each system is started once, completed once its readbacks arrived (one completion moves
// the next entry into place, which waits a frame), its texels reach the system's texture data and
// the albedo queue; readbacks still in flight hold the update back four frames at most; a system
// that leaves the kit takes its GPU work with it.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "DataBuilder/GIDataFileWriter.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/RendererDeviceDouble.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// A device with asynchronous readback whose requests stay in flight until the test lands them.
class GIAlbedoReadbackDevice : public RendererDeviceDouble
{
public:
    GIAlbedoReadbackDevice() : RendererDeviceDouble(kGfxRendererMetal) {}

    void RequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc& desc, int, int) override
    {
        if (data == nullptr)
            return;
        data->status = GfxAsyncReadbackData::kStatusInFlight;
        requests.push_back({data, desc});
    }
    void UpdateAsyncReadbackData(GfxAsyncReadbackData*, bool) override {}
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override
    {
        requests.erase(std::remove_if(requests.begin(), requests.end(),
                                      [data](const Request& request) { return request.data == data; }),
                       requests.end());
        NullGfxDevice::DeleteAsyncReadbackData(data);
    }

    // Every request in flight arrives: 8-bit texels of the colour, half-float ones of 0.5.
    void LandAll(const uint8_t colour[4])
    {
        for (Request& request : requests)
        {
            if (request.data->status != GfxAsyncReadbackData::kStatusInFlight)
                continue;
            const size_t texels = size_t(request.desc.width) * request.desc.height;
            if (request.desc.destinationFormat == 48)
            {
                auto* halves = static_cast<uint16_t*>(request.desc.destination);
                std::fill(halves, halves + texels * 4, uint16_t(0x3800));
            }
            else
            {
                auto* bytes = static_cast<uint8_t*>(request.desc.destination);
                for (size_t i = 0; i < texels; ++i)
                    memcpy(bytes + i * 4, colour, 4);
            }
            request.data->status = 0;
        }
    }
    size_t InFlight() const
    {
        return size_t(std::count_if(requests.begin(), requests.end(), [](const Request& request) {
            return request.data->status == GfxAsyncReadbackData::kStatusInFlight;
        }));
    }

    struct Request
    {
        GfxAsyncReadbackData* data;
        GfxReadbackDesc desc;
    };
    std::vector<Request> requests;
};

class GIAlbedoUpdatesTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StartObjectModelForTests();
        m_SavedCaps = GetGraphicsCaps();
        FillNullGfxDeviceCaps(GetGraphicsCaps());
        GetGraphicsCaps().hasGIGPUAlbedo = true;
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_OwnContext = GetGlobalShaderPassContextPtr() == nullptr;
        if (m_OwnContext)
        {
            ASSERT_TRUE(CreateGlobalShaderPassContext());
        }
        GIDataAtlasDescription atlas;
        atlas.atlasHash = Hash128(0xA1BED0, 2);
        std::string error;
        for (uint64_t seed = 80; seed < 82; ++seed)
        {
            m_Systems.push_back(MakeGIDataSystem(seed));
            m_Systems.back().atlasOffsetX = seed == 80 ? 0 : 8;
            ASSERT_TRUE(WriteGISystemFiles(m_Root, m_Systems.back(), error)) << error;
        }
        LightmapSettings& settings = m_Settings.Install();
        BuildGISceneMapping(m_Systems, {atlas}, {}, settings.GetEnlightenSceneMapping());
        m_Manager.LoadSceneGIDataForHandle(kScene, m_Root.c_str(), settings.GetEnlightenSceneMapping());
        m_Manager.SyncWithSceneMappingForHandle(kScene, settings.GetEnlightenSceneMapping());
        ASSERT_EQ(2, m_Manager.GetPendingSystemCount());
    }
    void TearDown() override
    {
        m_Manager.SyncWithSceneMappingForHandle(-1, EnlightenSceneMapping());
        // The pool's textures go while their device is still there.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(0);
        if (m_OwnContext)
            DeleteGlobalShaderPassContext();
        SetGfxDevice(m_PreviousDevice);
        GetGraphicsCaps() = m_SavedCaps;
        TemporaryFolderTest::TearDown();
    }

    static constexpr int32_t kScene = 14;
    GIAlbedoReadbackDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    GraphicsCaps m_SavedCaps;
    bool m_OwnContext = false;
    std::vector<GIDataSystemDescription> m_Systems;
    TestManagerSlot<LightmapSettings> m_Settings{ManagerContext::kLightmapSettings};
    EnlightenRuntimeManager m_Manager;
};
} // namespace

TEST_F(GIAlbedoUpdatesTest, FinishedReadbacksCompleteOneSystemPerPositionAndFrame)
{
    const Hash128 first = m_Manager.GetPendingSystems()[0];
    const Hash128 second = m_Manager.GetPendingSystems()[1];
    // Frame 1: both systems start; the walk reaches the end with the last one waiting.
    EXPECT_TRUE(m_Manager.ProcessPendingSystems(1000));
    EXPECT_EQ(2u, m_Manager.GetGPUAlbedoTargetCount());
    EXPECT_EQ(2, m_Manager.GetPendingSystemCount());
    ASSERT_GE(m_Device.InFlight(), 2u) << "at least the albedo readback of each system";
    const uint8_t orange[4] = {200, 100, 50, 255};
    m_Device.LandAll(orange);

    // Frame 2: the first completes; the second moves into its place and waits.
    EXPECT_TRUE(m_Manager.ProcessPendingSystems(1000));
    ASSERT_EQ(1, m_Manager.GetPendingSystemCount());
    EXPECT_EQ(second, m_Manager.GetPendingSystems()[0]);
    ASSERT_EQ(1u, m_Manager.GetAlbedoQueue().size());
    EXPECT_EQ(first, m_Manager.GetAlbedoQueue()[0]);
    EXPECT_EQ(1u, m_Manager.GetGPUAlbedoTargetCount());

    // Frame 3: completing the last entry reports the frame unfinished; frame 4 has nothing left.
    EXPECT_FALSE(m_Manager.ProcessPendingSystems(1000));
    EXPECT_EQ(0, m_Manager.GetPendingSystemCount());
    EXPECT_EQ(2u, m_Manager.GetAlbedoQueue().size());
    EXPECT_EQ(0u, m_Manager.GetGPUAlbedoTargetCount());
    EXPECT_TRUE(m_Manager.ProcessPendingSystems(1000));

    // The read-back texels, reduced to the output size, are the system's albedo.
    const GIDataSystemDescription& system = m_Systems[0].kitGuid == first ? m_Systems[0] : m_Systems[1];
    RadiosityData* data = m_Manager.GetRegistry().GetRadiosityData(system.systemHash);
    ASSERT_NE(nullptr, data);
    ASSERT_NE(nullptr, data->albedoTextureData);
    for (int32_t texel : {0, 8 * 8 - 1})
        EXPECT_EQ(0, memcmp(orange, data->albedoTextureData + texel * 4, 4)) << "texel " << texel;
    EXPECT_TRUE(m_Manager.ApplyAlbedo(first));
}

TEST_F(GIAlbedoUpdatesTest, ReadbacksInFlightHoldTheUpdateBackForFourFramesAtMost)
{
    // A budget spent at once: every frame stops after its first visit.
    GISettings gi = m_Settings.Get()->GetGISettings();
    gi.m_Reserved0 = 0;
    m_Settings.Get()->SetGISettings(gi);
    m_Manager.GetUpdateManager()->FlushCommands();
    for (int frame = 1; frame <= 4; ++frame)
    {
        m_Manager.RunFrameUpdate();
        EXPECT_EQ(frame, m_Manager.GetUnfinishedFrameCount());
        EXPECT_EQ(0, m_Manager.GetKitUpdateCount()) << "frame " << frame;
    }
    m_Manager.RunFrameUpdate();
    EXPECT_EQ(1, m_Manager.GetKitUpdateCount()) << "the fifth stalled frame runs the update";
    EXPECT_EQ(0, m_Manager.GetUnfinishedFrameCount());
    EXPECT_TRUE(m_Manager.AreOutputsReady()) << "solved and uploaded in that frame";
    EXPECT_EQ(2, m_Manager.GetPendingSystemCount()) << "the readbacks are still on their way";
}

TEST_F(GIAlbedoUpdatesTest, ASystemLeavingTheKitTakesItsGPUWorkAlong)
{
    EXPECT_TRUE(m_Manager.ProcessPendingSystems(1000));
    ASSERT_EQ(2u, m_Manager.GetGPUAlbedoTargetCount());
    m_Manager.SyncWithSceneMappingForHandle(-1, EnlightenSceneMapping());
    EXPECT_EQ(0, m_Manager.GetPendingSystemCount());
    EXPECT_EQ(0u, m_Manager.GetGPUAlbedoTargetCount());
    EXPECT_EQ(0u, m_Device.requests.size()) << "its readbacks were released";
}
