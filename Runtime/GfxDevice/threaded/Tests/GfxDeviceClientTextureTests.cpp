// Texture operations through the threaded client reach the real device with the same arguments
// and the same bytes in every mode, however small the ring they pass through.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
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

// An array upload's size is one element (a slice, a face); the data holds them all, and every
// byte of it reaches the real device in every mode, also through a ring smaller than the data.
TEST(GfxDeviceClientTextureTest, ArrayUploadsCarryEverySliceAndEveryFaceInEveryMode)
{
    constexpr int kSliceBytes = 2000;
    constexpr int kSlices = 3;
    constexpr int kFaceBytes = 256;
    constexpr int kCubes = 2;
    // Two versions of the contents that differ only in the last byte of the last element.
    std::vector<uint8_t> slices[2], faces[2];
    for (int version = 0; version < 2; ++version)
    {
        slices[version].resize(kSliceBytes * kSlices);
        for (size_t i = 0; i < slices[version].size(); ++i)
            slices[version][i] = uint8_t(i * 7 + 3);
        slices[version].back() = uint8_t(version);
        faces[version].resize(size_t(kFaceBytes) * kCubes * 6);
        EXPECT_EQ(faces[version].size(), 3072u);
        for (size_t i = 0; i < faces[version].size(); ++i)
            faces[version][i] = uint8_t(i * 11 + 5);
        faces[version].back() = uint8_t(version);
    }
    std::vector<std::vector<std::pair<std::string, uint64_t>>> logs;
    const std::pair<int, size_t> runs[] = {{0, 0}, {1, 0}, {2, GfxDeviceClient::kMainRingSize}, {2, 4096}};
    for (auto [mode, ringSize] : runs)
    {
        NullGfxDevice* real = TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
        GfxDeviceClient* client = mode == 0 ? nullptr : CreateGfxDeviceClient(real, mode == 2, ringSize);
        GfxDevice& device = client != nullptr ? static_cast<GfxDevice&>(*client) : *real;
        for (int version = 0; version < 2; ++version)
        {
            device.UploadTexture2DArray(90030, slices[version].data(), kSliceBytes, 25, 20, kSlices, kFormatNone, 1, 0);
            // The size arguments name one face; six per cube follow.
            device.UploadTextureCubeArray(90031, faces[version].data(), kFaceBytes, kFaceBytes, 8, kCubes, kFormatNone,
                                          1, 0);
        }
        device.FinishRendering();
        std::vector<std::pair<std::string, uint64_t>> log = CallsNamed(*real, "UploadTexture2DArray");
        const std::vector<std::pair<std::string, uint64_t>> cubes = CallsNamed(*real, "UploadTextureCubeArray");
        log.insert(log.end(), cubes.begin(), cubes.end());
        ASSERT_EQ(4u, log.size()) << mode;
        EXPECT_NE(log[0].second, log[1].second) << "mode " << mode << ": the last slice arrives";
        EXPECT_NE(log[2].second, log[3].second) << "mode " << mode << ": the last face of the last cube arrives";
        logs.push_back(log);
        if (client != nullptr)
            TEVRA_DELETE(client, kMemGfxDevice);
        else
            TEVRA_DELETE(real, kMemGfxDevice);
    }
    for (size_t run = 1; run < logs.size(); ++run)
        EXPECT_EQ(logs[0], logs[run]) << "run " << run;
}
} // namespace
