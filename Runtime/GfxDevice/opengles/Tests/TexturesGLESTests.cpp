// Texture uploads, copies, deletion and the plug-in update on a real context, checked by reading
// the GL textures back through a framebuffer.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/ReadbackGLES.h"
#include "Runtime/Graphics/Format/ConvertImageData.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// Makes repeatable test bytes: the same seed gives the same bytes, and the tests use different
// seeds to tell their textures apart. The generator works modulo 2^32, and each byte is taken from
// the top 8 bits because the low bits of such a generator repeat after short periods.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : bytes)
    {
        x = x * 1664525u + 1013904223u;
        b = uint8_t(x >> 24);
    }
    return bytes;
}

// The member order matters. The recorder is constructed before the context and destroyed after it,
// and the api reference needs m_GLES to be declared first. m_State works on that api, so TearDown
// releases it while the context still exists.
class TexturesGLESTest : public testing::Test
{
protected:
    TexturesGLESTest() : m_Recorder(GLCallRecorder::kRealDriver), m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES32) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_GLES.ok) << m_Capture.Text();
        m_State = std::make_unique<DeviceStateGLES>(m_GLES.api);
        m_State->Invalidate();
        // Drops the calls made during set-up, so a test counts only its own.
        m_Recorder.Reset();
    }
    void TearDown() override
    {
        // Covers ids 100 to 119, whether or not the test used them. A new test on this fixture
        // should take its ids from this range, or delete its textures itself.
        for (TextureID id = 100; id < 120; ++id)
            DeleteTextureGLES(m_GLES.api, *m_State, id);
        m_State.reset();
    }

    LogCapture m_Capture;
    GLCallRecorder m_Recorder;
    RealContextGLES m_GLES;
    ApiGLES& api = m_GLES.api;
    std::unique_ptr<DeviceStateGLES> m_State;
};

TEST_F(TexturesGLESTest, AMipChainUploadsEveryLevelByteForByte)
{
    // Width 256 halves to 1 in nine levels, while height 64 is already 1 at level 6. The levels
    // hold 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 2 + 1 = 21847 pixels, which is 87388 bytes.
    const uint64_t size = ComputeMipChainSize(256, 64, 1, kFormatRGBA8_UNorm, 9);
    const std::vector<uint8_t> pixels = Pattern(size, 1);
    UploadTexture2DGLES(api, *m_State, 100, 2, pixels.data(), size, 256, 64, kFormatRGBA8_UNorm, 9);
    const TextureRecordGLES* record = TextureIdMapGLES::Get(100);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(9, record->mipCount);
    EXPECT_EQ(kFormatRGBA8_UNorm, record->format);
    uint64_t offset = 0;
    for (int level = 0; level < 9; ++level)
    {
        const int w = std::max(1, 256 >> level), h = std::max(1, 64 >> level);
        // Guards the clamp: the height is 64 >> 6 = 1 at level 6, but 64 >> 7 would be 0.
        EXPECT_EQ(level < 7 ? 64 >> level : 1, h);
        const std::vector<uint8_t> got = ReadTextureLevelGLES(api, record->texture, GL_TEXTURE_2D, level, w, h);
        ASSERT_EQ(size_t(w) * h * 4, got.size());
        EXPECT_EQ(0, memcmp(got.data(), pixels.data() + offset, got.size())) << "level " << level;
        // The levels lie one after another without padding, largest first.
        offset += uint64_t(w) * h * 4;
    }
    // The sizes summed level by level must agree with what ComputeMipChainSize promised.
    EXPECT_EQ(size, offset);
}

TEST_F(TexturesGLESTest, CubesAndArraysUploadEachFaceAndSlice)
{
    // Two levels of 8 x 8 per face or slice, every face and slice its own bytes.
    const uint64_t element = ComputeMipChainSize(8, 8, 1, kFormatRGBA8_UNorm, 2);
    const std::vector<uint8_t> cube = Pattern(element * 6, 8);
    UploadTextureCubeGLES(api, *m_State, 114, cube.data(), element, cube.size(), 8, kFormatRGBA8_UNorm, 2);
    const std::vector<uint8_t> slices = Pattern(element * 3, 9);
    UploadTexture2DArrayGLES(api, *m_State, 115, slices.data(), element, 8, 8, 3, kFormatRGBA8_UNorm, 2);
    struct Case
    {
        TextureID id;
        GLenum target;
        int elements;
        const std::vector<uint8_t>* data;
    };
    const Case cases[] = {{114, GL_TEXTURE_CUBE_MAP, 6, &cube}, {115, GL_TEXTURE_2D_ARRAY, 3, &slices}};
    for (const Case& c : cases)
    {
        const TextureRecordGLES* record = TextureIdMapGLES::Get(c.id);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.target, record->target);
        // For a cube the depth in the record is its six faces, for an array its number of slices.
        EXPECT_EQ(c.elements, record->depth);
        EXPECT_EQ(2, record->mipCount);
        for (int e = 0; e < c.elements; ++e)
            for (int level = 0; level < 2; ++level)
            {
                const int side = 8 >> level;
                const std::vector<uint8_t> got =
                    ReadTextureLevelGLES(api, record->texture, c.target, level, side, side, e);
                // Each element stores its whole mip chain before the next one begins. Level 1 of
                // element 2 starts at 2 * 320 + 256 = 896.
                const uint8_t* expected = c.data->data() + e * element + (level == 0 ? 0 : 8 * 8 * 4);
                EXPECT_EQ(0, memcmp(got.data(), expected, got.size())) << c.target << " element " << e << " level " << level;
            }
    }
}

TEST_F(TexturesGLESTest, DataShorterThanTheChainUploadsTheLevelsItHolds)
{
    // Two of seven levels: nothing past the caller's bytes is read (the sanitizer sees the heap).
    const size_t held = 64 * 64 * 4 + 32 * 32 * 4;
    const std::vector<uint8_t> pixels = Pattern(held, 2);
    UploadTexture2DGLES(api, *m_State, 101, 2, pixels.data(), held, 64, 64, kFormatRGBA8_UNorm, 7);
    EXPECT_TRUE(m_Capture.Contains("holds 2 of 7 mip levels")) << m_Capture.Text();
    const TextureRecordGLES* record = TextureIdMapGLES::Get(101);
    ASSERT_NE(nullptr, record);
    // The record counts the levels that were uploaded, not the seven that were asked for.
    EXPECT_EQ(2, record->mipCount);
    const std::vector<uint8_t> level1 = ReadTextureLevelGLES(api, record->texture, GL_TEXTURE_2D, 1, 32, 32);
    EXPECT_EQ(0, memcmp(level1.data(), pixels.data() + 64 * 64 * 4, level1.size()));
}

TEST_F(TexturesGLESTest, WithoutASamplableFallbackNothingIsUploaded)
{
    GraphicsCaps& caps = m_GLES.caps;
    // The capabilities are changed in place, so the usage table is copied first and written back
    // at the end of the test.
    const std::vector<uint32_t> saved(caps.formatUsage, caps.formatUsage + kGraphicsFormatCount);
    for (uint32_t& usage : caps.formatUsage)
        usage &= ~(1u << kUsageSample);
    // The record is made beforehand, so the test can check that a refused upload leaves its format
    // alone.
    TextureRecordGLES* record = TextureIdMapGLES::GetOrCreateTexture(api, GL_TEXTURE_2D, 102);
    ASSERT_NE(nullptr, record);
    const std::vector<uint8_t> pixels = Pattern(16 * 16 * 4, 3);
    m_Recorder.Reset();
    UploadTexture2DGLES(api, *m_State, 102, 2, pixels.data(), pixels.size(), 16, 16, kFormatRGBA8_SRGB, 1);
    EXPECT_TRUE(m_Capture.Contains("No supported upload format found for format RGBA8 sRGB (4)\n")) << m_Capture.Text();
    EXPECT_EQ(8, record->format) << "the record keeps its format";
    // A rectangle has no path either: the same message, nothing uploaded.
    UploadTextureSubData2DGLES(api, *m_State, 102, pixels.data(), pixels.size(), 0, 0, 0, 16, 16, kFormatRGBA8_SRGB);
    // Both refusals go to the same capture, so the second one raises the count from one to two.
    EXPECT_EQ(2, CountOccurrences(m_Capture.Text(), "No supported upload format found for format RGBA8 sRGB (4)\n"));
    // Adding the three counts covers storage as well as data: a refused upload must not even
    // allocate the texture.
    EXPECT_EQ(0, m_Recorder.Count("glTexImage2D") + m_Recorder.Count("glTexSubImage2D") +
                     m_Recorder.Count("glTexStorage2D"));
    std::copy(saved.begin(), saved.end(), caps.formatUsage);
}

TEST_F(TexturesGLESTest, ARectangleUploadLandsInItsLevel)
{
    const std::vector<uint8_t> base(32 * 32 * 4, 0x10);
    UploadTexture2DGLES(api, *m_State, 103, 2, base.data(), base.size(), 32, 32, kFormatRGBA8_UNorm, 1);
    const std::vector<uint8_t> patch = Pattern(8 * 4 * 4, 4);
    // The patch goes to level 0 at column 4, row 2, and is 8 wide and 4 high, which is exactly its
    // 128 bytes.
    UploadTextureSubData2DGLES(api, *m_State, 103, patch.data(), patch.size(), 0, 4, 2, 8, 4, kFormatRGBA8_UNorm);
    const std::vector<uint8_t> got =
        ReadTextureLevelGLES(api, TextureIdMapGLES::Get(103)->texture, GL_TEXTURE_2D, 0, 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
            // Inside the rectangle the position is taken relative to its corner: pixel (5, 3) is
            // patch pixel (1, 1), at byte (1 * 8 + 1) * 4 = 36. Outside it every base pixel is
            // alike, so the first one serves for all.
            const uint8_t* expected = inside ? &patch[((y - 2) * 8 + (x - 4)) * 4] : &base[0];
            ASSERT_EQ(0, memcmp(&got[(y * 32 + x) * 4], expected, 4)) << x << "," << y;
        }
    // A rectangle whose bytes are too few is refused.
    UploadTextureSubData2DGLES(api, *m_State, 103, patch.data(), patch.size(), 0, 0, 0, 16, 16, kFormatRGBA8_UNorm);
    EXPECT_TRUE(m_Capture.Contains("needs 1024 bytes, 128 were given")) << m_Capture.Text();
}

TEST_F(TexturesGLESTest, CopiesAreRefusedWithTheirMessages)
{
    const std::vector<uint8_t> pixels = Pattern(16 * 16 * 4, 5);
    UploadTexture2DGLES(api, *m_State, 104, 2, pixels.data(), pixels.size(), 16, 16, kFormatRGBA8_UNorm, 1);
    // One byte per pixel, so only the first 256 bytes of the pattern are used. The smaller block
    // size is what the third case below needs.
    UploadTexture2DGLES(api, *m_State, 105, 2, pixels.data(), 16 * 16, 16, 16, kFormatR8_UNorm, 1);
    TextureIdMapGLES::GetOrCreate(106); // a render texture not created yet: no GL name
    struct Case
    {
        TextureID source, destination;
        const char* message;
    };
    // In order: 107 has no record at all, 106 has a record but no GL texture, and 104 and 105 both
    // exist but differ in block size, 4 bytes against 1.
    const Case cases[] = {
        {107, 104, "Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that "
                   "is not created yet?"},
        {104, 106, "Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture "
                   "that is not created yet?"},
        {104, 105, "Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: "
                   "src=32856, blockSize=4 ; dst=33321, blockSize=1)"},
    };
    for (const Case& c : cases)
    {
        // Each case has its own capture, so a message logged for an earlier case cannot satisfy a
        // later one.
        LogCapture capture;
        m_Recorder.Reset();
        CopyTextureGLES(api, c.source, c.destination);
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        EXPECT_EQ(0, m_Recorder.Count("glCopyImageSubData"));
    }
    // Equal block sizes copy, whatever the channels.
    const std::vector<uint8_t> floats = Pattern(16 * 16 * 4, 6);
    // RGBA8_UInt has the same 4-byte block as the RGBA8_UNorm texture 104, so the pair passes the
    // check that refused 104 and 105. The different seed gives 108 other contents before the copy.
    UploadTexture2DGLES(api, *m_State, 108, 2, floats.data(), floats.size(), 16, 16, kFormatRGBA8_UInt, 1);
    m_Recorder.Reset();
    CopyTextureGLES(api, 104, 108);
    // Where the context cannot copy textures, no GL copy is expected and the readback below is
    // left out.
    EXPECT_EQ(m_GLES.caps.copyTextureSupport != 0 ? 1 : 0, m_Recorder.Count("glCopyImageSubData"));
    if (m_GLES.caps.copyTextureSupport != 0)
    {
        // Read back through the unsigned-normalised source the same bytes in the destination.
        CopyTextureGLES(api, 108, 104);
        EXPECT_EQ(pixels, ReadTextureLevelGLES(api, TextureIdMapGLES::Get(104)->texture, GL_TEXTURE_2D, 0, 16, 16));
    }
}

TEST_F(TexturesGLESTest, ADeletedTextureIsForgottenByItsUnit)
{
    const std::vector<uint8_t> pixels(8 * 8 * 4, 1);
    UploadTexture2DGLES(api, *m_State, 109, 2, pixels.data(), pixels.size(), 8, 8, kFormatRGBA8_UNorm, 1);
    // Read now, because the record is gone after the deletion and the GL name is still needed
    // below.
    const GLuint name = TextureIdMapGLES::Get(109)->texture;
    m_State->SetTexture(name, GL_TEXTURE_2D, 3, -1);
    DeleteTextureGLES(api, *m_State, 109);
    EXPECT_EQ(nullptr, TextureIdMapGLES::Get(109));
    m_Recorder.Reset();
    m_State->SetTexture(name, GL_TEXTURE_2D, 3, -1);
    // The same name on the same unit must be bound again. If the state still remembered it, the
    // call would be skipped as redundant, and a new texture given the reused GL name would never
    // be bound.
    EXPECT_EQ(1, m_Recorder.Count("glBindTexture"));
    DeleteTextureGLES(api, *m_State, 109); // no record: nothing
}

// What the callback saw. The callback is a plain function with no state of its own, so the test
// passes the data in and the results out through one global, which is reset for each round.
struct PluginLog
{
    std::vector<int> events;
    uint32_t format = 0, width = 0, height = 0, bytesPerPixel = 0;
    const void* data = nullptr;
};
PluginLog gPluginLog;

// One body serves both block versions, because the fields it uses have the same names in each. It
// notes every event, but overwrites the format and sizes, so the values of the last event remain.
template <typename Block>
void PluginCallback(int eventId, void* parameters)
{
    Block* block = static_cast<Block*>(parameters);
    gPluginLog.events.push_back(eventId);
    gPluginLog.format = block->format;
    gPluginLog.width = block->width;
    gPluginLog.height = block->height;
    gPluginLog.bytesPerPixel = block->bytesPerPixel;
    // Data is handed over only on the first event of each pair, 7 of 7 and 8 or 9 of 9 and 10.
    // When the test gives nothing, the pointer written is null.
    if (eventId == 7 || eventId == 9)
        block->data = const_cast<void*>(gPluginLog.data);
}

TEST_F(TexturesGLESTest, APluginUpdateUploadsOnlyWhatThePluginGives)
{
    const std::vector<uint8_t> base(4 * 4 * 4, 0x20);
    UploadTexture2DGLES(api, *m_State, 110, 2, base.data(), base.size(), 4, 4, kFormatRGBA8_UNorm, 1);
    const std::vector<uint8_t> filled = Pattern(4 * 4 * 4, 7);
    // The rounds share texture 110, so their order matters: version 0 without data, version 0 with
    // data, version 1 without data, version 1 with data.
    for (int version : {0, 1})
        for (bool gives : {false, true})
        {
            gPluginLog = PluginLog();
            gPluginLog.data = gives ? filled.data() : nullptr;
            // The version sits in the first byte and the block starts at offset 8. The array is
            // sized for the second block and used for both versions. It is aligned to 8 because
            // the callback reads the block through a struct pointer.
            alignas(8) uint8_t argument[8 + sizeof(PluginTextureUpdateV2GLES)] = {};
            argument[0] = uint8_t(version);
            if (version == 0)
            {
                PluginTextureUpdateV1GLES block = {};
                block.textureID = 110;
                block.userValue = 77;
                memcpy(argument + 8, &block, sizeof(block));
            }
            else
            {
                PluginTextureUpdateV2GLES block = {};
                block.textureID = 110;
                block.userValue = 77;
                memcpy(argument + 8, &block, sizeof(block));
            }
            // Reset in every round, so the upload count below belongs to this update alone.
            m_Recorder.Reset();
            IssuePluginCustomTextureUpdateGLES(api, *m_State,
                                               version == 0 ? PluginCallback<PluginTextureUpdateV1GLES>
                                                            : PluginCallback<PluginTextureUpdateV2GLES>,
                                               argument);
            const std::vector<int> expected = version == 0 ? std::vector<int>{7, 8} : std::vector<int>{9, 10};
            EXPECT_EQ(expected, gPluginLog.events) << version;
            EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), gPluginLog.format);
            EXPECT_EQ(4u, gPluginLog.width);
            EXPECT_EQ(4u, gPluginLog.bytesPerPixel);
            // The update may either define the level again or write into it. The sum accepts both,
            // but only one call.
            EXPECT_EQ(gives ? 1 : 0, m_Recorder.Count("glTexImage2D") + m_Recorder.Count("glTexSubImage2D"))
                << version << gives;
            uint32_t user = 0;
            // The user value lies 8 bytes into the first block and 16 into the second, so it is
            // read at byte 16 or 24 of the argument. It is copied out because the array holds raw
            // bytes.
            memcpy(&user, argument + 8 + (version == 0 ? 8 : 16), 4);
            EXPECT_EQ(77u, user) << "the user value passes through";
            const std::vector<uint8_t> got =
                ReadTextureLevelGLES(api, TextureIdMapGLES::Get(110)->texture, GL_TEXTURE_2D, 0, 4, 4);
            // Without data the texture keeps what it had: the base in the first round, but the
            // filled bytes in the third, since the second round had already uploaded them.
            EXPECT_EQ(gives ? filled : (version == 0 ? base : filled), got) << version << gives;
        }
}

TEST_F(TexturesGLESTest, ASparseTextureTheDriverRefusesHasOneByOneTilesAndTakesNoTiles)
{
    // Turned off by hand, so the refusal is tested even on a driver that has sparse textures.
    m_GLES.caps.hasSparseTextures = false;
    // Zero is not the expected answer, so the call itself must write the ones.
    int tileWidth = 0, tileHeight = 0;
    CreateSparseTextureGLES(api, *m_State, 112, 256, 256, kFormatRGBA8_UNorm, 1, tileWidth, tileHeight);
    EXPECT_EQ(1, tileWidth);
    EXPECT_EQ(1, tileHeight);
    EXPECT_EQ(nullptr, GetSparseTextureInfoGLES(112));
    const std::vector<uint8_t> tile(128 * 128 * 4, 3);
    m_Recorder.Reset();
    UploadSparseTextureTileGLES(api, *m_State, 112, 0, 0, 0, tile.data());
    // The tile pointer is valid, so the upload is dropped because of the texture and not for want
    // of data. It must make no GL call at all, not even a bind.
    EXPECT_EQ(0, m_Recorder.TotalCount());
}

TEST_F(TexturesGLESTest, LabelsNameTheGLObjects)
{
    if (!m_GLES.caps.glesCaps.hasDebugLabels)
        GTEST_SKIP() << "no object labels on this driver";
    // Reads a label back from the driver. A negative length is raised to 0 first, since converted
    // to size_t it would become a huge string size.
    auto label = [&](int kind, GLuint name)
    {
        char text[64] = {};
        GLsizei length = 0;
        api.GetObjectLabel(kind, name, sizeof(text), &length, text);
        return std::string(text, size_t(std::max<GLsizei>(length, 0)));
    };
    const std::vector<uint8_t> pixels(4 * 4 * 4, 1);
    UploadTexture2DGLES(api, *m_State, 113, 2, pixels.data(), pixels.size(), 4, 4, kFormatRGBA8_UNorm, 1);
    SetTextureNameGLES(api, 113, "insignia");
    // The first argument is the object kind: 7 goes with a texture name here, 8 with a
    // renderbuffer and 0 with a buffer.
    EXPECT_EQ("insignia", label(7, TextureIdMapGLES::Get(113)->texture));

    RenderSurfaceGLES surface = {};
    surface.width = surface.height = 4;
    surface.samples = 1;
    surface.colorSurface = 1;
    // The surface has no texture id, and its label is then read from the renderbuffer the call
    // created.
    CreateColorSurfaceGLES(api, surface, kFormatRGBA8_UNorm);
    SetRenderSurfaceNameGLES(api, &surface, "shadow map");
    EXPECT_EQ("shadow map", label(8, surface.renderbuffer));
    DestroyRenderSurfaceGLES(api, *m_State, surface);

    // Declared before the buffer that is given its address, so it is destroyed after that buffer.
    DataBuffersGLES pool(api);
    GfxBufferDesc desc;
    desc.size = 64;
    BufferGLES buffer(0, desc, &pool);
    EXPECT_EQ(0u, GetNativeBufferPointerGLES(&buffer));
    // The buffer has no GL name before this call, as the zero above shows, so it has to come
    // before the label. The 4 x 4 pixels supply exactly the 64 bytes of the description.
    buffer.Initialize(pixels.data());
    EXPECT_NE(0u, GetNativeBufferPointerGLES(&buffer));
    SetBufferNameGLES(api, &buffer, "vertices");
    EXPECT_EQ("vertices", label(0, buffer.GetGLName()));
}

// Swaps the process-wide command line for one with -no-extensions. The context is built in the
// test body, not held as a member, because members are constructed before SetUp and would still
// see the old arguments. TearDown restores the old ones while m_Arguments is still alive.
class NoExtensionsTexturesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedArgc = GetArgc();
        m_SavedArgv = GetArgv();
        SetupArgv(2, m_Arguments);
    }
    void TearDown() override { SetupArgv(m_SavedArgc, m_SavedArgv); }

    int m_SavedArgc = 0;
    const char* const* m_SavedArgv = nullptr;
    const char* m_Arguments[2] = {"OpenGLESTests", "-no-extensions"};
};

TEST_F(NoExtensionsTexturesTest, AnUnsupportedCompressedTextureIsDecodedOnUpload)
{
    LogCapture capture;
    // An OpenGL ES 3.0 context samples ASTC only through its extension.
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok) << capture.Text();
    ASSERT_EQ(kGLES30, gles.level);
    // Without this the texture could be uploaded as it is, and the decoding would not be tested.
    ASSERT_FALSE(gles.caps.IsFormatSupported(kFormatRGBA_ASTC4X4_UNorm, kUsageSample, 0));
    DeviceStateGLES state(gles.api);
    state.Invalidate();
    // 16 x 16 in three levels of constant-colour blocks, each block its own colour.
    std::vector<uint8_t> blocks;
    // Blocks cover 4 x 4 pixels, so the levels of 16, 8 and 4 pixels take 16, 4 and 1 blocks: 21
    // blocks of 16 bytes, 336 in all.
    for (int level = 0, count = 16; level < 3; ++level, count /= 4)
        for (int b = 0; b < count; ++b)
        {
            const uint8_t head[8] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            blocks.insert(blocks.end(), head, head + 8);
            // The values stay within 16 bits: at level 0, block 15 has 15 * 4000 = 60000 and 60000
            // - 45000 = 15000, and at level 2 the third channel is 40000.
            const uint16_t rgba[4] = {uint16_t(b * 4000 + level * 900), uint16_t(60000 - b * 3000),
                                      uint16_t(level * 20000), 0xFFFF};
            blocks.insert(blocks.end(), reinterpret_cast<const uint8_t*>(rgba), reinterpret_cast<const uint8_t*>(rgba) + 8);
        }
    UploadTexture2DGLES(gles.api, state, 111, 2, blocks.data(), blocks.size(), 16, 16, kFormatRGBA_ASTC4X4_UNorm, 3);
    EXPECT_TRUE(capture.Contains("WARNING: RGBA Compressed ASTC4X4 UNorm format is not supported, decompressing "
                                 "texture\n"))
        << capture.Text();
    const TextureRecordGLES* record = TextureIdMapGLES::Get(111);
    ASSERT_NE(nullptr, record);
    // Which format replaces the compressed one is left open. The expected bytes below are made in
    // whatever format the record names.
    EXPECT_NE(kFormatRGBA_ASTC4X4_UNorm, record->format);
    std::vector<uint8_t> expected(4 * 4 * 4);
    // The last level is the single block after 16 + 4 = 20 others, at byte 320. Checking this
    // level shows that the offsets step by compressed sizes and not by decoded ones.
    ASSERT_TRUE(ConvertImageData(kFormatRGBA_ASTC4X4_UNorm, blocks.data() + 20 * 16, GraphicsFormat(record->format),
                                 expected.data(), 16, 4, 4, 1));
    EXPECT_EQ(expected, ReadTextureLevelGLES(gles.api, record->texture, GL_TEXTURE_2D, 2, 4, 4));
    // This fixture does not delete textures in its TearDown, so the test does it while its own
    // context is alive.
    DeleteTextureGLES(gles.api, state, 111);
}
} // namespace
