// Pixel readback on the Metal device: rectangles of the active target read into CPU images after
// the frame's commands ran on the layer (its clears and stores are real).
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GI/MemorylessAutoFlag.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Each test runs inside an open frame with an 8 x 6 RGBA8 texture as the only colour target. SetUp
// opens the frame and TearDown presents it, so a test needs neither call.
class MetalReadbackTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        // A failed assertion in the base SetUp only returns from that function. Without this check
        // the code below would go on with a device that may not exist.
        if (HasFatalFailure())
            return;
        m_Surface = AsMetalSurface(m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), kWidth, kHeight, 1, 1,
                                                                      -1, 2, kFormatRGBA8_UNorm, 0));
        ASSERT_NE(m_Surface, nullptr);
        ASSERT_NE(m_Surface->mainTexture, nullptr);
        m_Device->BeginFrame();
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Surface;
        setup.colorCount = 1;
        m_Device->SetRenderTargets(setup);
    }
    // The order matters: the projection flag is reset, the back buffer becomes the target again
    // and the frame is presented, and only then is the surface destroyed, when the device no
    // longer renders into it.
    void TearDown() override
    {
        m_Device->SetInvertProjectionMatrix(false);
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Device->GetBackBufferColorSurface();
        setup.depth = m_Device->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        m_Device->SetRenderTargets(setup);
        m_Device->PresentFrame();
        // The surface is handed over through a local of the base type, so m_Surface keeps its old
        // value and must not be used after the destruction.
        RenderSurfaceBase* surface = m_Surface;
        m_Device->DestroyRenderSurface(surface);
        MetalDeviceTest::TearDown();
    }
    // Row r from the top of the texture holds 10 x r in every channel.
    void FillRowsFromTheTop()
    {
        std::vector<uint8_t> texels(kWidth * kHeight * 4);
        for (int r = 0; r < kHeight; ++r)
            memset(texels.data() + r * kWidth * 4, 10 * r, kWidth * 4);
        // Writes the texture directly, with no pass or command buffer. The rows hold 0, 10, 20,
        // 30, 40 and 50 from the top, so a single byte tells which row was read.
        ASSERT_TRUE(m_Surface->mainTexture->replaceRegion(MTLRegionMake2D(0, 0, kWidth, kHeight), 0, texels.data(),
                                                          kWidth * 4));
    }

    // Width and height differ, so exchanging them in a calculation changes the result.
    static constexpr int kWidth = 8;
    static constexpr int kHeight = 6;
    RenderSurfaceMetal* m_Surface = nullptr;
    // Constructed before SetUp and destroyed after TearDown, so objects autoreleased during the
    // frame live until it has been presented.
    NSAutoreleasePool m_FramePool;
};

TEST_F(MetalReadbackTest, AReadbackAfterAClearReturnsTheClearColour)
{
    const ColorRGBAf colour(1.0f, 0.0f, 0.2f, 1.0f);
    // No draw follows the clear, so the readback itself has to see that the clear is carried out
    // before it copies. Blue is expected at 0.2 x 255 = 51, with one step of tolerance for
    // rounding.
    m_Device->Clear(1, &colour, 1.0f, 0);
    // The fill differs from each expected channel, so a pixel that was not written is noticed.
    std::vector<uint8_t> pixels(kWidth * kHeight * 4, 0x11);
    ImageReference image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(m_Device->ReadbackImage(0, 0, kWidth, kHeight, image));
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        ASSERT_EQ(pixels[4 * i], 255) << i;
        ASSERT_EQ(pixels[4 * i + 1], 0) << i;
        ASSERT_NEAR(pixels[4 * i + 2], 51, 1) << i;
        ASSERT_EQ(pixels[4 * i + 3], 255) << i;
    }
}

TEST_F(MetalReadbackTest, RectanglesReachingOutsideTheTargetAreRefusedAndWriteNothing)
{
    struct Case
    {
        // The edges of the rectangle, not a size. Right and top are exclusive: kWidth is a valid
        // right edge, kWidth + 1 is not.
        int left, bottom, right, top;
    };
    const Case cases[] = {
        {1, 0, kWidth + 1, 2}, // one past the right edge
        {0, 1, 2, kHeight + 1}, // one past the top
        {-1, 0, 2, 2},
        {0, -1, 2, 2},
    };
    for (const Case& c : cases)
    {
        // The image is larger than any of the rectangles, so the refusal can only come from the
        // bounds of the target.
        std::vector<uint8_t> pixels(16 * 16 * 4, 0x11);
        ImageReference image(16, 16, 16 * 4, kTexFormatRGBA32, pixels.data());
        LogCapture capture;
        EXPECT_FALSE(m_Device->ReadbackImage(c.left, c.bottom, c.right, c.top, image)) << c.left << " " << c.bottom;
        EXPECT_TRUE(capture.Contains("Reading pixels out of bounds of the current active render texture"))
            << c.left << " " << c.bottom << ": " << capture.Text();
        EXPECT_EQ(pixels, std::vector<uint8_t>(16 * 16 * 4, 0x11));
    }
}

TEST_F(MetalReadbackTest, TheRectangleIsMeasuredFromTheBottomUnlessTheProjectionIsInverted)
{
    FillRowsFromTheTop();
    struct Case
    {
        bool inverted;
        // Texture rows (from the top) that image rows 0 and 1 receive.
        int row0, row1;
    };
    // The call below asks for rows 1 and 2. Counted from the bottom of six rows these are texture
    // rows 4 and 3, so the image starts with 40 and goes on with 30. With the inverted projection
    // they are counted from the top, and the image starts with 20 and goes on with 10.
    const Case cases[] = {
        {false, kHeight - 2, kHeight - 3}, // rows 1 and 2 from the bottom, the bottom one first
        {true, 2, 1},                      // rows 1 and 2 from the top, image row 0 the lower
    };
    for (const Case& c : cases)
    {
        m_Device->SetInvertProjectionMatrix(c.inverted);
        std::vector<uint8_t> pixels(3 * 2 * 4, 0xEE);
        ImageReference image(3, 2, 3 * 4, kTexFormatRGBA32, pixels.data());
        // Columns 2 to 4 and rows 1 to 2, which fills the 3 x 2 image exactly.
        ASSERT_TRUE(m_Device->ReadbackImage(2, 1, 5, 3, image)) << c.inverted;
        EXPECT_EQ(pixels[0], 10 * c.row0) << c.inverted;
        // Byte 11 is the last of image row 0 and byte 12 the first of row 1, so together the
        // checks pin the place where the rows change.
        EXPECT_EQ(pixels[3 * 4 - 1], 10 * c.row0) << c.inverted;
        EXPECT_EQ(pixels[3 * 4], 10 * c.row1) << c.inverted;
    }
}

TEST_F(MetalReadbackTest, ScreenCapturesReadTheBackBufferWhateverTargetIsActive)
{
    // The back buffer is cleared by its load action, then a render texture becomes the target.
    GfxRenderTargetSetup backBuffer;
    backBuffer.color[0] = m_Device->GetBackBufferColorSurface();
    backBuffer.depth = m_Device->GetBackBufferDepthSurface();
    backBuffer.colorCount = 1;
    m_Device->SetRenderTargets(backBuffer);
    const ColorRGBAf screen(0.0f, 1.0f, 0.0f, 1.0f);
    // Green on the screen and red in the texture below: the colour that comes back tells which of
    // the two was read.
    m_Device->Clear(kGfxClearColor, &screen, 1.0f, 0);
    GfxRenderTargetSetup texture;
    texture.color[0] = m_Surface;
    texture.colorCount = 1;
    m_Device->SetRenderTargets(texture);
    const ColorRGBAf other(1.0f, 0.0f, 0.0f, 1.0f);
    m_Device->Clear(kGfxClearColor, &other, 1.0f, 0);

    // This frame's drawable can be read (the layer's default is a write-only back buffer).
    MTLTexture* drawable = GetMetalShellServices().acquireMainDrawableTexture();
    ASSERT_NE(drawable, nullptr);
    drawable->setFramebufferOnly(false);
    std::vector<uint8_t> pixels(3 * 2 * 4, 0x11);
    GfxDevice& device = *m_Device;
    // The rectangle covers columns 60 to 62 and rows 29 to 30, close to the far corner of the back
    // buffer but still inside it.
    ASSERT_TRUE(device.CaptureScreenImage(60, 29, 3, 2, pixels.data()));
    for (int i = 0; i < 3 * 2; ++i)
    {
        EXPECT_EQ(pixels[4 * i], 0) << i;
        EXPECT_EQ(pixels[4 * i + 1], 255) << i;
        EXPECT_EQ(pixels[4 * i + 2], 0) << i;
        EXPECT_EQ(pixels[4 * i + 3], 255) << i;
    }
    // The capture makes the back buffer the active target and does not restore the former one, so
    // a caller that wants to go on drawing into its texture must set it again.
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), m_Device->GetBackBufferColorSurface());

    // Rectangles reaching outside the 64 x 32 back buffer are refused and write nothing.
    struct Case
    {
        int x, y, width, height;
    };
    // In turn: 62 + 3 = 65 is past the width of 64, 31 + 2 = 33 is past the height of 32, a
    // negative start, and an empty width, which is refused with the same message.
    for (const Case& c : {Case{62, 0, 3, 1}, Case{0, 31, 1, 2}, Case{-1, 0, 1, 1}, Case{0, 0, 0, 1}})
    {
        LogCapture log;
        std::vector<uint8_t> untouched(16, 0x22);
        EXPECT_FALSE(device.CaptureScreenImage(c.x, c.y, c.width, c.height, untouched.data())) << c.x << " " << c.y;
        EXPECT_TRUE(log.Contains("Reading pixels out of bounds")) << log.Text();
        EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0x22));
    }
}

TEST_F(MetalReadbackTest, ReadPixelsWritesAtTheDestinationOffsetOnly)
{
    FillRowsFromTheTop();
    // The destination is an RGBA image reaching just to the far corner of the rectangle placed at
    // (1, 2): 3 x 3 pixels here.
    std::vector<uint8_t> destination(3 * 3 * 4, 0xEE);
    // Reads 2 x 1 pixels from (0, 0) and places them at (1, 2). The call is told no image size;
    // the row length of 3 pixels follows from offset plus width, 1 + 2, and the height from 2 + 1.
    ASSERT_TRUE(m_Device->ReadPixels(destination.data(), 0, 0, 2, 1, 1, 2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            // Only the last two pixels of row 2 are written. They come from the bottom row of the
            // target, texture row 5, which holds 50.
            const uint8_t want = (y == 2 && x >= 1) ? uint8_t(10 * (kHeight - 1)) : uint8_t(0xEE);
            EXPECT_EQ(destination[(y * 3 + x) * 4], want) << x << " " << y;
        }
}

TEST_F(MetalReadbackTest, AnAsyncCubeReadbackCopiesTheAskedFacesInOrder)
{
    // Face f of a 2 x 2 cube holds 20 x f + 1 in every byte.
    const int faceBytes = 2 * 2 * 4;
    // The faces lie one after another and hold 1, 21, 41, 61, 81 and 101, so a byte identifies its
    // face.
    std::vector<uint8_t> faces(6 * faceBytes);
    for (int f = 0; f < 6; ++f)
        memset(faces.data() + f * faceBytes, 20 * f + 1, faceBytes);
    const TextureID cube = m_Device->AllocTextureID();
    m_Device->UploadTextureCube(cube, faces.data(), int(faces.size()), faceBytes, 2, kFormatRGBA8_UNorm, 1, 0);

    GfxAsyncReadbackData* data = m_Device->CreateAsyncReadbackData();
    ASSERT_NE(data, nullptr);
    // A new record counts as failed until a request has been accepted.
    EXPECT_EQ(data->status, GfxAsyncReadbackData::kStatusFailed);
    // Must outlive the request, because the bytes are only relied on after the update below has
    // waited for them.
    std::vector<uint8_t> destination(3 * faceBytes, 0xEE);
    GfxReadbackDesc request;
    request.source = cube;
    request.destination = destination.data();
    request.destinationFormat = kFormatRGBA8_UNorm;
    request.dimension = 3; // cube
    // For a cube, z is the first face and depth the number of faces. Starting at 2 with 3 faces
    // gives faces 2, 3 and 4, so the images begin with 41, 61 and 81.
    request.z = 2;
    request.width = 2;
    request.height = 2;
    request.depth = 3;
    m_Device->RequestAsyncReadbackData(data, request, 6, 1);
    EXPECT_EQ(data->status, GfxAsyncReadbackData::kStatusInFlight);
    // Passing true waits for the copy to finish. A status of 0 then means that the destination
    // holds the data.
    m_Device->UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(data->status, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(destination[i * faceBytes], 20 * (2 + i) + 1) << "image " << i;
    // The last byte belongs to face 4, so the third image was copied to its end.
    EXPECT_EQ(destination.back(), 20 * 4 + 1);
    m_Device->DeleteAsyncReadbackData(data);
    m_Device->DeleteTexture(cube);
}

// There are two ways to be turned down: an unknown kind marks the record as failed, while an
// invalid region, source or format leaves the status as it was. The test sets the status to 0 by
// hand before these requests so that either outcome can be seen.
TEST_F(MetalReadbackTest, AsyncRequestsOfUnknownKindsFailAndInvalidOnesLeaveTheStatus)
{
    GfxAsyncReadbackData* data = m_Device->CreateAsyncReadbackData();
    ASSERT_NE(data, nullptr);
    uint8_t destination[64] = {};
    GfxReadbackDesc request;
    request.source = m_Surface->textureID;
    request.destination = destination;
    request.destinationFormat = kFormatRGBA8_UNorm;
    request.width = 2;
    request.height = 2;
    request.depth = 1;

    data->status = 0;
    request.dimension = 6;
    m_Device->RequestAsyncReadbackData(data, request, 1, 1);
    EXPECT_EQ(data->status, GfxAsyncReadbackData::kStatusFailed) << "kind 6 fails at once";

    // A region past the texture, and a texture ID without one, change nothing.
    data->status = 0;
    request.dimension = 1;
    // Starting at column 7 with a width of 2 reaches column 9 of a texture 8 wide.
    request.x = kWidth - 1;
    m_Device->RequestAsyncReadbackData(data, request, 1, 1);
    EXPECT_EQ(data->status, 0);
    // Puts the region back in range, so the unknown texture ID is the only reason left for a
    // refusal.
    request.x = 0;
    request.source = 987654;
    m_Device->RequestAsyncReadbackData(data, request, 1, 1);
    EXPECT_EQ(data->status, 0);

    // A destination format without an image form would receive nothing and pass for data.
    ASSERT_EQ(GetTextureFormat(kFormatR32_UInt), kTexFormatNone);
    request.source = m_Surface->textureID;
    request.destinationFormat = kFormatR32_UInt;
    data->status = 0;
    {
        LogCapture capture;
        m_Device->RequestAsyncReadbackData(data, request, 1, 1);
        EXPECT_TRUE(capture.Contains("cannot be converted")) << capture.Text();
    }
    EXPECT_EQ(data->status, 0);

    // Waiting on a failed record returns at once.
    data->status = GfxAsyncReadbackData::kStatusFailed;
    m_Device->UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(data->status, GfxAsyncReadbackData::kStatusFailed);
    m_Device->DeleteAsyncReadbackData(data);
}

// For a buffer, x and width count bytes. Offset 8 skips two values of 4 bytes, and 12 bytes then
// cover the values 102, 103 and 104.
TEST_F(MetalReadbackTest, AnAsyncBufferReadbackCopiesTheBytesAfterTheOffset)
{
    GfxBufferDesc desc;
    desc.size = 8 * 4;
    desc.stride = 4;
    desc.target = kGfxBufferTargetCompute;
    GfxBuffer* buffer = m_Device->CreateBuffer(desc);
    uint32_t values[8];
    for (uint32_t i = 0; i < 8; ++i)
        values[i] = 100 + i;
    m_Device->SetComputeBufferData(buffer, values, sizeof(values), 0);
    // The first write into the fresh buffer lands after its counter, where every read takes it.
    uint32_t direct[3] = {};
    // Reads the same range directly first. If the upload were at fault, this check would fail
    // before the asynchronous path is tried.
    m_Device->GetComputeBufferData(buffer, direct, 12, 8);
    EXPECT_EQ(direct[0], 102u);
    GfxAsyncReadbackData* data = m_Device->CreateAsyncReadbackData();
    uint32_t destination[3] = {};
    GfxReadbackDesc request;
    // The source is the compute buffer's ID and not a texture ID. The dimension and the format
    // keep their defaults, as the copy moves plain bytes.
    request.source = buffer->GetComputeBufferID();
    request.destination = destination;
    request.x = 8;
    request.width = 12;
    request.height = request.depth = 1;
    m_Device->RequestAsyncReadbackData(data, request, 1, 1);
    EXPECT_EQ(data->status, GfxAsyncReadbackData::kStatusInFlight);
    m_Device->UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(data->status, 0);
    EXPECT_EQ(destination[0], 102u);
    EXPECT_EQ(destination[2], 104u);
    m_Device->DeleteAsyncReadbackData(data);
    m_Device->DeleteBuffer(buffer);
}

// The grab copies a rectangle of the active target, measured from its bottom, to the origin of a
// render texture: by a blit in the same format, through the CPU into another.
TEST_F(MetalReadbackTest, GrabsCopyTheRectangleFromTheBottomIntoTheTextureOrigin)
{
    FillRowsFromTheTop();
    struct Case
    {
        GraphicsFormat format;
        bool half;
    };
    // The first format equals that of the target and the second does not, so the cases cover both
    // ways of copying. Both must give the same picture.
    const Case cases[] = {{kFormatRGBA8_UNorm, false}, {kFormatRGBA16_SFloat, true}};
    for (const Case& c : cases)
    {
        RenderSurfaceBase* grab =
            m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), 3, 2, 1, 1, -1, 2, c.format, 0);
        ASSERT_NE(grab, nullptr);
        MTLTexture* texture = AsMetalSurface(grab)->mainTexture;
        ASSERT_NE(texture, nullptr);
        LogCapture capture;
        m_Device->GrabIntoRenderTexture(grab, nullptr, 1, 1, 3, 2);
        // The grab may only have recorded its copy so far. The commands must be flushed and the
        // device idle before getBytes, or the texture could be read before the copy has run.
        m_Device->FlushCommands();
        m_Shell.device->waitUntilIdle();
        EXPECT_EQ(capture.Text(), "") << c.half;
        // Rows 1 and 2 from the bottom are rows 4 and 3 from the top; the texture keeps their
        // top-down order.
        const int want[2] = {30, 40};
        for (int row = 0; row < 2; ++row)
        {
            if (c.half)
            {
                uint16_t texel[4] = {};
                // A row of the grabbed texture is 3 texels of four 2-byte halves, hence 3 x 8
                // bytes; the 8-bit case below has 3 x 4. Column 2 is the last one, so the full
                // width must have arrived.
                ASSERT_TRUE(texture->getBytes(texel, 3 * 8, MTLRegionMake2D(2, uint64_t(row), 1, 1), 0));
                // The stored value is the normalised colour, for example 30 / 255 = 0.118, and a
                // half cannot hold it exactly.
                EXPECT_NEAR(HalfToFloat(texel[0]), want[row] / 255.0f, 0.002f) << "row " << row;
            }
            else
            {
                uint8_t texel[4] = {};
                ASSERT_TRUE(texture->getBytes(texel, 3 * 4, MTLRegionMake2D(2, uint64_t(row), 1, 1), 0));
                EXPECT_EQ(texel[0], want[row]) << "row " << row;
            }
        }
        m_Device->DestroyRenderSurface(grab);
    }
}

// Over a memoryless depth buffer the grab copies nothing (the pass could not keep its depth), and
// the back buffers made after it store their depth also in the automatic memoryless mode.
TEST_F(MetalReadbackTest, AGrabOverMemorylessDepthCopiesNothingAndEndsAutomaticMemorylessDepth)
{
    FillRowsFromTheTop();
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = MTLPixelFormatDepth32Float_Stencil8;
    descriptor.width = kWidth;
    descriptor.height = kHeight;
    descriptor.usage = MTLTextureUsageRenderTarget;
    // Memoryless textures have no storage outside a pass: their contents are lost when the pass
    // ends. Interrupting the pass for a copy would therefore lose the depth.
    descriptor.storageMode = MTLStorageModeMemoryless;
    MTLTexture* depth = m_Shell.device->newTextureWithDescriptor(&descriptor);
    ASSERT_NE(depth, nullptr);
    SetDisplaySurfaceTexture(m_Shell.depth, depth);
    // The test gives up its own reference here and reaches the texture only through the shell's
    // depth surface afterwards.
    depth->release();
    GfxRenderTargetSetup setup;
    setup.color[0] = m_Surface;
    setup.colorCount = 1;
    setup.depth = &m_Shell.depth;
    m_Device->SetRenderTargets(setup);
    RenderSurfaceBase* grab =
        m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), 3, 2, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    ASSERT_NE(grab, nullptr);
    // Switched on by hand so that the grab can be seen switching it off.
    SetMemorylessAutoFlag(true);
    LogCapture capture;
    m_Device->GrabIntoRenderTexture(grab, nullptr, 1, 1, 3, 2);
    m_Device->FlushCommands();
    m_Shell.device->waitUntilIdle();
    EXPECT_FALSE(GetMemorylessAutoFlag());
    // Starts at 1, so the zero expected below must have been read from the texture. A copy would
    // have put 30 there, the value of texture row 3.
    uint8_t texel[4] = {1, 1, 1, 1};
    ASSERT_TRUE(AsMetalSurface(grab)->mainTexture->getBytes(texel, 3 * 4, MTLRegionMake2D(2, 0, 1, 1), 0));
    EXPECT_EQ(texel[0], 0) << "nothing is copied";
    m_Device->DestroyRenderSurface(grab);
}

// When the rectangle is the whole target and only the format differs, the device draws the copy
// with a single indexed draw and does not go through the CPU.
TEST_F(MetalReadbackTest, AWholeTargetGrabIntoAnotherFormatIsADrawnCopy)
{
    RenderSurfaceBase* grab = m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), kWidth, kHeight, 1, 1, -1,
                                                                 2, kFormatRGBA16_SFloat, 0);
    ASSERT_NE(grab, nullptr);
    // Enabled after the destination is created and just before the grab, so the draws counted
    // below are the grab's own.
    m_Shell.device->setJournalEnabled(true);
    LogCapture capture;
    m_Device->GrabIntoRenderTexture(grab, nullptr, 0, 0, kWidth, kHeight);
    EXPECT_EQ(capture.Text(), "");
    int draws = 0;
    // rfind with position 0 matches only at the start of the selector, so every variant of the
    // indexed draw counts, whatever arguments its name goes on with.
    for (const MTLCall& call : m_Shell.device->journal())
        draws += call.selector.rfind("drawIndexedPrimitives", 0) == 0;
    EXPECT_EQ(draws, 1) << MTLFormatCalls(m_Shell.device->journal());
    m_Device->DestroyRenderSurface(grab);
}

TEST_F(MetalReadbackTest, AMultisampledGrabWithoutStoreAndResolveWarnsAndStillCopies)
{
    // With both capabilities off, a pass cannot keep its samples and resolve them as well, which
    // is the situation the warning is about.
    GetGraphicsCaps().metalCaps.hasDeferredStoreActions = false;
    GetGraphicsCaps().metalCaps.hasStoreAndResolve = false;
    RenderSurfaceMetal* msaa = AsMetalSurface(
        m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), 4, 4, 4, 1, -1, 2, kFormatRGBA8_UNorm, 0));
    ASSERT_NE(msaa, nullptr);
    ASSERT_NE(msaa->resolveTexture, nullptr);
    std::vector<uint8_t> texels(4 * 4 * 4, 77);
    // The value is put straight into the resolve texture, without rendering. Finding 77 in the
    // grab therefore shows that the copy was taken from there.
    ASSERT_TRUE(msaa->resolveTexture->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, texels.data(), 16));
    GfxRenderTargetSetup setup;
    setup.color[0] = msaa;
    setup.colorCount = 1;
    m_Device->SetRenderTargets(setup);
    RenderSurfaceBase* grab = m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), 2, 2, 1, 1, -1, 2,
                                                                 kFormatRGBA8_UNorm, 0);
    ASSERT_NE(grab, nullptr);
    LogCapture capture;
    m_Device->GrabIntoRenderTexture(grab, nullptr, 0, 0, 2, 2);
    EXPECT_TRUE(capture.Contains("Metal: GrabPass was requested with MSAA RenderTarget")) << capture.Text();
    m_Device->FlushCommands();
    m_Shell.device->waitUntilIdle();
    uint8_t texel[4] = {};
    // Reads the far corner of the 2 x 2 result, whose rows are 2 texels of 4 bytes.
    ASSERT_TRUE(AsMetalSurface(grab)->mainTexture->getBytes(texel, 8, MTLRegionMake2D(1, 1, 1, 1), 0));
    EXPECT_EQ(texel[0], 77) << "the resolved pixels are copied";
    // The multisampled surface must stop being the active target before it is destroyed below. The
    // fixture's own surface takes its place.
    GfxRenderTargetSetup back;
    back.color[0] = m_Surface;
    back.colorCount = 1;
    m_Device->SetRenderTargets(back);
    m_Device->DestroyRenderSurface(grab);
    RenderSurfaceBase* msaaBase = msaa;
    m_Device->DestroyRenderSurface(msaaBase);
}
} // namespace
