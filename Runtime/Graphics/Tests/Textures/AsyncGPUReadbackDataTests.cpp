/*
 * Checks asynchronous GPU read-back, from the validation of a request to the memory that receives
 * its bytes. Some tests call the free validation functions directly; these return the byte count
 * of a region, or 0 with a logged message. Others drive AsyncGPUReadbackData, which is prepared
 * with a size, then given a request, then released. On the fixture's device a valid request still
 * ends as failed, so those tests read the descriptor that was filled in on the way. The last test
 * installs a device whose copies stay in flight, which shows that a release waits for them.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/AsyncGPUReadbackData.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class AsyncGPUReadback : public TextureDeviceTest
{
protected:
    // The ID is listed before InitTexture runs, so the texture is known to m_Made even when the
    // expectation fails. The check is an EXPECT because gtest's fatal ASSERT macros cannot be used
    // in a function that returns a value.
    Texture2D* MakeTexture2D(int width, int height)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, kTextureCreateMipChain, 1, -1));
        return texture;
    }
    static GraphicsFormat RGBA8() { return GetGraphicsFormat(kTexFormatRGBA32, false); }
};

TEST_F(AsyncGPUReadback, SixteenBytesLiveInlineAndSixtyFiveAllocateWithTheChosenLabel)
{
    AsyncGPUReadbackData readback;
    readback.Prepare(16, true);
    EXPECT_TRUE(readback.IsInline());
    EXPECT_EQ(16u, readback.GetSize());
    EXPECT_EQ(1, AsyncGPUReadbackData::CountLiveRequests());
    // 64 bytes is the largest size that still lives inside the object; the 65 bytes prepared next
    // are the first to be allocated.
    readback.Prepare(64, false);
    EXPECT_TRUE(readback.IsInline());
    // The second argument picks the label of the allocation: true gives the temporary background
    // job label, false the default one. Preparing again replaces the earlier memory but keeps the
    // single entry in the live list.
    readback.Prepare(65, true);
    EXPECT_FALSE(readback.IsInline());
    EXPECT_EQ(kMemTempBackgroundJobAllocId, readback.GetLabel().identifier);
    EXPECT_EQ(1, AsyncGPUReadbackData::CountLiveRequests()) << "prepared again, listed once";
    readback.Prepare(65, false);
    EXPECT_EQ(kMemDefaultId, readback.GetLabel().identifier);

    GfxBuffer buffer(7, 256);
    LogCapture capture;
    // The range is valid, since 100 + 65 = 165 lies within 256 bytes, so the failure comes from
    // the device and not from validation. The descriptor is filled before the device is asked,
    // which is why it can be read below.
    EXPECT_EQ(AsyncGPUReadbackData::kStatusFailed, readback.RequestBuffer(&buffer, 65, 100));
    EXPECT_NE(std::string::npos, capture.Text().find("This GfxDevice does not support asynchronous readback"));
    EXPECT_EQ(7u, readback.GetDesc().source);
    // For a buffer the descriptor reuses the texture fields: x carries the byte offset and width
    // the byte count.
    EXPECT_EQ(100u, readback.GetDesc().x);
    EXPECT_EQ(65u, readback.GetDesc().width);
    EXPECT_EQ(readback.GetBuffer(), readback.GetDesc().destination);
    EXPECT_EQ(65u, readback.GetLayerSize());
    readback.Release();
    EXPECT_EQ(0, AsyncGPUReadbackData::CountLiveRequests());
    EXPECT_EQ(nullptr, readback.GetBuffer());
}

TEST_F(AsyncGPUReadback, BufferRequestsOutsideTheBufferAreRefused)
{
    GfxBuffer buffer(7, 64);
    // An ID of 0 marks a buffer the device does not know; its size is the same as the other's, so
    // only the ID can cause the refusal.
    GfxBuffer unnamed(0, 64);
    struct Case
    {
        GfxBuffer* buffer;
        uint32_t size, offset;
        const char* message;
    };
    // Size 0 is refused as out of bounds even at offset 0. In the last row 5 + 60 = 65 passes the
    // end of the 64 bytes by one.
    const Case cases[] = {
        {nullptr, 4, 0, "AsyncGPUReadback - ComputeBuffer is NULL"},
        {&unnamed, 4, 0, "AsyncGPUReadback - ComputeBufferID is invalid"},
        {&buffer, 0, 0, "AsyncGPUReadback - Out of bounds arguments - src offset:0 dst size:0 src size:64"},
        {&buffer, 60, 5, "AsyncGPUReadback - Out of bounds arguments - src offset:5 dst size:60 src size:64"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_EQ(0u, ValidateBufferReadback(c.buffer, c.size, c.offset));
        EXPECT_NE(std::string::npos, capture.Text().find(c.message)) << c.message;
    }
    // 4 + 60 = 64 ends exactly at the end of the buffer and is accepted, which fixes the bound as
    // inclusive.
    EXPECT_EQ(60u, ValidateBufferReadback(&buffer, 60, 4));

    AsyncGPUReadbackData small;
    small.Prepare(8, true);
    LogCapture capture;
    // 16 bytes fit the source of 64 but not the 8 prepared, so this reaches the destination check.
    // The message gives the needed size first, then the available one.
    EXPECT_EQ(AsyncGPUReadbackData::kStatusFailed, small.RequestBuffer(&buffer, 16, 0));
    EXPECT_NE(std::string::npos, capture.Text().find("Not enough space in the destination buffer: 16/8"));
}

TEST_F(AsyncGPUReadback, Mip3Of100By40AllowsRegionsInside12By5)
{
    GetGraphicsCaps().npotSupport = 2; // a mipmapped 100 x 40 stays 100 x 40 on the device
    Texture2D* texture = MakeTexture2D(100, 40);
    ASSERT_EQ(100, texture->GetGPUWidth());
    // The arguments after the mip and its element come in pairs of offset and extent for x, y and
    // z. At mip 3 the size is 100 >> 3 = 12 by 40 >> 3 = 5, so the whole level is 12 * 5 * 4 = 240
    // bytes.
    EXPECT_EQ(12u * 5u * 4u, ValidateTextureReadback(texture, 3, 0, 12, 0, 5, 0, 1, RGBA8()));
    // A region touching the far corner: 8 + 4 = 12 and 4 + 1 = 5 both land on the edge.
    EXPECT_EQ(4u * 4u, ValidateTextureReadback(texture, 3, 8, 4, 4, 1, 0, 1, RGBA8()));
    LogCapture capture;
    EXPECT_EQ(0u, ValidateTextureReadback(texture, 3, 0, 13, 0, 5, 0, 1, RGBA8()));
    EXPECT_NE(std::string::npos,
              capture.Text().find("AsyncGPUReadback - Out of bounds arguments - src offset:(0,0,0) dst "
                                  "dim:(13,5,1) src dim:(12,5,1)"))
        << capture.Text();
}

TEST_F(AsyncGPUReadback, TextureRequestsAreRefusedInTheirOrder)
{
    Texture2D* texture = MakeTexture2D(16, 16);
    struct Case
    {
        Texture* texture;
        uint32_t mip, width, height, depth;
        uint32_t format;
        const char* message;
    };
    // Each row with a texture breaks one rule of an otherwise valid request. A 16 x 16 chain has
    // levels 0 to 4, so mip 5 is the first invalid one, and a depth of 2 exceeds the single slice
    // of a 2D texture.
    const Case cases[] = {
        {nullptr, 0, 1, 1, 1, RGBA8(), "AsyncGPUReadback - Texture is NULL"},
        {texture, 0, 1, 1, 1, kFormatRGBA_DXT1_UNorm, "is a compressed format which is not supported"},
        {texture, 0, 1, 1, 1, kFormatD16_UNorm, "graphics format is not supported as destination"},
        {texture, 5, 1, 1, 1, RGBA8(), "AsyncGPUReadback - Invalid mipIndex: 5"},
        {texture, 0, 0, 1, 1, RGBA8(), "AsyncGPUReadback - width, height and depth cannot be 0"},
        {texture, 0, 1, 1, 2, RGBA8(), "src dim:(16,16,1)"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        EXPECT_EQ(0u, ValidateTextureReadback(c.texture, c.mip, 0, c.width, 0, c.height, 0, c.depth, c.format));
        EXPECT_NE(std::string::npos, capture.Text().find(c.message)) << c.message << ": " << capture.Text();
    }

    AsyncGPUReadbackData readback;
    readback.Prepare(16 * 16 * 4, true);
    LogCapture capture;
    // The overload without a region asks for the whole level. It fails at the device, after the
    // descriptor has been filled.
    EXPECT_EQ(AsyncGPUReadbackData::kStatusFailed, readback.RequestTexture(texture, 0));
    const GfxReadbackDesc& desc = readback.GetDesc();
    EXPECT_EQ(texture->GetTextureID(), desc.source);
    EXPECT_EQ(1u, desc.dimension);
    EXPECT_EQ(16u, desc.width);
    EXPECT_EQ(16u, desc.height);
    EXPECT_EQ(1u, desc.depth);
    // With no format given, the destination takes the texture's own format, including whether its
    // colour space is sRGB.
    EXPECT_EQ(uint32_t(GetGraphicsFormat(kTexFormatRGBA32, texture->GetActiveTextureColorSpace() != 0)),
              desc.destinationFormat);
    EXPECT_EQ(16u * 16u * 4u, readback.GetLayerSize());
}

// Every kind reads back in its own format: a volume's whole level names its format and all its
// slices, a 2D array's element format, and a compressed array is refused as a source.
TEST_F(AsyncGPUReadback, VolumeAndArraySourcesReadBackInTheirOwnFormat)
{
    GiveElementTextureSupport();
    Texture3D* volume = CreateObjectFromCode<Texture3D>();
    m_Made.push_back(volume->GetInstanceID());
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kFormatRGBA8_UNorm, 0, 1));
    EXPECT_EQ(4u * 4u * 4u * 4u, ValidateTextureReadback(volume, 0, 0, 4, 0, 4, 0, 4, RGBA8()));

    AsyncGPUReadbackData readback;
    readback.Prepare(4 * 4 * 4 * 4, true);
    readback.RequestTexture(volume, 0);
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), readback.GetDesc().destinationFormat);
    EXPECT_EQ(4u, readback.GetDesc().depth);

    Texture2DArray* compressed = CreateObjectFromCode<Texture2DArray>();
    m_Made.push_back(compressed->GetInstanceID());
    ASSERT_TRUE(compressed->InitTexture(4, 4, 2, kFormatRGBA_ETC2_UNorm, 0, 1));
    LogCapture capture;
    // The destination format is the uncompressed RGBA8, so the refusal can only come from the ETC2
    // format of the source.
    EXPECT_EQ(0u, ValidateTextureReadback(compressed, 0, 0, 4, 0, 4, 0, 1, RGBA8()));
    EXPECT_TRUE(capture.Contains("is a compressed format which is not supported by async read back"))
        << capture.Text();
}

TEST(CheckReadbackDesc, OnlyVolumesShiftTheirDepthByTheMip)
{
    // Only the address matters here: the check needs a destination that is not null.
    int destination = 0;
    GfxReadbackDesc desc;
    desc.source = 3;
    desc.destination = &destination;
    desc.destinationFormat = 8;
    desc.width = desc.height = 1;
    desc.mip = 2;
    desc.depth = 4;
    desc.dimension = 2; // volume: 8 >> 2 = 2 slices
    // The arguments after the descriptor are the size 8 x 8 x 8 and 4 mips. A depth of 4 passes
    // the 2 slices left at mip 2, so the volume is refused.
    EXPECT_FALSE(CheckReadbackDesc(desc, 8, 8, 8, 4));
    desc.dimension = 4; // array: 8 slices at every mip
    EXPECT_TRUE(CheckReadbackDesc(desc, 8, 8, 8, 4));
    desc.mip = 4;
    EXPECT_FALSE(CheckReadbackDesc(desc, 8, 8, 8, 4)) << "mip not below the count";
    desc.mip = 0;
    desc.dimension = 0; // a format without a dimension
    EXPECT_FALSE(CheckReadbackDesc(desc, 8, 8, 8, 4));
    desc.dimension = 1;
    desc.destination = nullptr;
    EXPECT_FALSE(CheckReadbackDesc(desc, 8, 8, 8, 4));
}

// A device whose copies stay in progress until a waiting update.
class SlowReadbackDevice : public TextureRecordingDevice
{
public:
    // Leaves the request in flight, so that RequestBuffer returns with a copy still open.
    void RequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc&, int, int) override
    {
        data->status = GfxAsyncReadbackData::kStatusInFlight;
    }
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override
    {
        waits += wait ? 1 : 0;
        polls += wait ? 0 : 1;
        // Polling leaves the status alone; only a waiting update ends the copy, so a release that
        // merely polled would be seen in the counters.
        if (wait)
            data->status = 0;
    }
    int waits = 0;
    int polls = 0;
};

TEST(AsyncGPUReadbackRelease, ACopyInProgressIsWaitedForBeforeItsMemoryGoes)
{
    StartObjectModelForTests();
    SetGfxThreadingMode(0);
    SlowReadbackDevice* device = TEVRA_NEW(SlowReadbackDevice, kMemGfxDevice)();
    InstallGfxDevice(*device);
    {
        // The inner scope ends the read-back and the buffer before DestroyGfxDevice, while the
        // device they use still exists.
        GfxBuffer buffer(9, 512);
        AsyncGPUReadbackData readback;
        readback.Prepare(256, true);
        EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusInFlight), readback.RequestBuffer(&buffer, 256, 0));
        EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusInFlight), readback.Update(false));
        EXPECT_EQ(1, device->polls);
        EXPECT_EQ(0, device->waits);
        // The release must make one waiting update before it gives up the 256 bytes, because the
        // device could still write into them. Afterwards the status reads as failed, as no request
        // is left.
        readback.Release();
        EXPECT_EQ(1, device->waits);
        EXPECT_EQ(AsyncGPUReadbackData::kStatusFailed, readback.GetStatus());
    }
    DestroyGfxDevice();
}
} // namespace
