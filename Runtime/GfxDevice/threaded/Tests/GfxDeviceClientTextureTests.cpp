// Texture operations through the threaded client reach the real device with the same arguments
// and the same bytes in every mode, however small the ring they pass through.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
std::vector<std::pair<std::string, uint64_t>> CallsNamed(const NullGfxDevice& device, const char* name)
{
    std::vector<std::pair<std::string, uint64_t>> calls;
    for (const NullGfxDevice::CallRecord& call : device.GetCalls())
        if (std::string(call.name) == name)
            calls.emplace_back(call.name, call.digest);
    return calls;
}

TEST(GfxDeviceClientTextureTest, ExternalTextureContentsArriveWholeInEveryMode)
{
    std::vector<uint8_t> contents(6000);
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = uint8_t(i * 13 + 1);
    std::vector<std::vector<std::pair<std::string, uint64_t>>> logs;
    // Mode 2 also through a 4 KiB ring, which the contents pass in pieces.
    const std::pair<int, size_t> runs[] = {{0, 0}, {1, 0}, {2, GfxDeviceClient::kMainRingSize}, {2, 4096}};
    for (auto [mode, ringSize] : runs)
    {
        NullGfxDevice* real = TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
        GfxDeviceClient* client = mode == 0 ? nullptr : CreateGfxDeviceClient(real, mode == 2, ringSize);
        GfxDevice& device = client != nullptr ? static_cast<GfxDevice&>(*client) : *real;
        device.UpdateExternalTexture(90020, 1, 2, 3, contents.data(), uint32_t(contents.size()), 4);
        device.UpdateExternalTexture(90020, 5, 6, 7, nullptr, 0, 8);
        device.UpdateExternalTexture(90020, 5, 6, 7, contents.data(), 0, 8);
        device.FinishRendering();
        logs.push_back(CallsNamed(*real, "UpdateExternalTexture"));
        EXPECT_EQ(3u, logs.back().size()) << mode;
        if (client != nullptr)
            TEVRA_DELETE(client, kMemGfxDevice);
        else
            TEVRA_DELETE(real, kMemGfxDevice);
    }
    for (size_t run = 1; run < logs.size(); ++run)
        EXPECT_EQ(logs[0], logs[run]) << "run " << run;
    EXPECT_EQ(logs[0][1], logs[0][2]) << "no data, whatever the address";
    EXPECT_NE(logs[0][0].second, logs[0][1].second);
}
} // namespace
