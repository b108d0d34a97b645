// Textures whose pixels DataBuilder puts in a resource file: the settings that choose it, the
// stored form left without pixel bytes, the inspector's account of where they lie, and the
// texture read back from its stored form that uploads them through the upload manager (2D
// textures, volumes and arrays); a crunched texture streamed from its third level on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include "DataBuilder/CrunchStreamWriter.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "DataBuilder/TextureContent.h"
#include "DataBuilder/TextureInspector.h"
#include "External/Crunch/CrunchStreamFormat.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Graphics/Textures/CrunchCompression.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Graphics/Tests/Textures/StoredTexture2DRecord.h"
#include "Runtime/Graphics/Tests/Textures/StoredTextureRecordRead.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace streamed_texture_content_tests
{
// Sends texture pixels out to a resource file and back again. Most tests build a texture or a
// crunch stream, keep a copy of its bytes, put them in a file of a folder made for the process,
// and load a texture whose stored form or stream record names the path, offset and size. The
// device of the base fixture records every upload, and the tests compare that record with the
// copy. The file must be on disk before a load starts, because the load takes the pixels from
// there. Uploads still pending at the end are drained before the folder is deleted.
class StreamedTextureContent : public TextureDeviceTest
{
protected:
    // The skip comes last because gtest still calls TearDown after a skipped SetUp, so the folder
    // name must be set by then.
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        CreateAsyncReadManager();
        // The process ID keeps test processes running side by side out of each other's files. The
        // closing slash matters, since file names are appended directly.
        m_Folder = testing::TempDir() + "streamedcontent-" + std::to_string(getpid()) + "/";
        mkdir(m_Folder.c_str(), 0777);
        if (GetAsyncUploadManagerPtr() == nullptr)
            GTEST_SKIP() << "no engine upload manager in this runtime";
    }
    void TearDown() override
    {
        // The manager is null when SetUp skipped the test. Otherwise the lambda pumps the device
        // itself, as queued uploads may still need the files and textures that are about to go.
        // The result is not checked, so teardown goes on after the time limit as well.
        if (GetAsyncUploadManagerPtr() != nullptr)
            threadtests::WaitUntil(
                [&]
                {
                    GetGfxDevice().AsyncUploadTimeSlicedUpdate(5, AsyncUploadSettings());
                    return GetAsyncUploadManager().GetPendingCount() == 0;
                },
                20.0);
        // The folder goes with its files: a run would otherwise leave one per process behind.
        std::error_code ignored;
        // The error_code overload reports a failure instead of throwing, so a folder that cannot
        // be removed does not keep the base TearDown from running.
        std::filesystem::remove_all(m_Folder, ignored);
        TextureDeviceTest::TearDown();
    }

    // A crunch stream of one square level of blocks drawn from `seed`, in the given format code.
    static void WriteRandomSingleLevelCrunch(uint32_t seed, uint32_t formatCode, uint32_t side,
                                             std::vector<uint8_t>& blocks, std::vector<uint8_t>& stream)
    {
        // A fixed seed gives the same block bytes on every run, so a failure can be repeated.
        std::mt19937 random(seed);
        CrunchStreamDescription description;
        description.formatCode = formatCode;
        description.width = description.height = side;
        description.levels = 1;
        // The level is rounded up to whole blocks: a DXT5 side of 6 takes 2 x 2 blocks of 16
        // bytes, 64 bytes in all. Using assign also drops what an earlier call left in the vector.
        blocks.assign(size_t(GetCrunchLevelSize(side, side, formatCode, 0)), 0);
        for (uint8_t& b : blocks)
            b = uint8_t(random());
        // Copied, not moved: the caller compares its own blocks with what was uploaded or decoded.
        description.blocks.push_back(blocks);
        std::string error;
        // A fatal assertion leaves just this helper, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, and the results come back through
        // references because ASSERT needs a void function.
        ASSERT_TRUE(WriteCrunchStream(description, &stream, &error)) << error;
    }
    // Writes the bytes under the test folder and returns the full path. The stream is a temporary
    // that closes at the end of its statement, so the file is flushed before a caller loads from
    // it.
    std::string WriteResource(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_Folder + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // A not-readable RGBA32 texture of counting pixels with its full chain.
    Texture2D* Counting(int width, int height)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, kTextureCreateMipChain, 1, -1));
        SharedTextureData* data = texture->GetWritableTextureData();
        // As 13 is odd, the values repeat only after 256 bytes (1, 14, 27 and so on, wrapping from
        // 248 at byte 19 to 5 at byte 20). Pixels read back from a slightly wrong offset therefore
        // differ from the expected ones.
        for (uint64_t i = 0; i < data->GetDataSize(); ++i)
            data->GetData()[i] = uint8_t(i * 13 + 1);
        texture->SetIsReadable(false);
        return texture;
    }

    // Ends in a slash, and is removed with its contents by TearDown.
    std::string m_Folder;
};

// Follows one texture all the way: streamed into a byte vector, written to disk, stored, described
// by the inspector, read into a second object and uploaded from the file.
TEST_F(StreamedTextureContent, StreamedPixelsLeaveTheStoredFormAndComeBackThroughTheUploadManager)
{
    // The chain is 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1, which is 171 pixels or 684 bytes of
    // RGBA32.
    Texture2D* built = Counting(16, 8);
    // Copied before the streaming call, so the later comparisons do not depend on what the texture
    // still holds after it.
    const std::vector<uint8_t> pixels(built->GetSharedTextureData()->GetData(),
                                      built->GetSharedTextureData()->GetData() +
                                          built->GetSharedTextureData()->GetDataSize());
    // Five bytes already in the resource force the alignment: 11 bytes of padding follow and the
    // pixels start at 16, so the vector ends at 16 + 684 = 700 bytes.
    std::vector<uint8_t> resource(5, 0xAB);
    std::string error;
    const std::string path = m_Folder + "pictures.resS";
    ASSERT_TRUE(StreamTexturePixels(*built, path, resource, error)) << error;
    EXPECT_EQ(16u, built->GetStreamData().offset) << "a 16-byte boundary behind what was there";
    EXPECT_EQ(pixels.size(), built->GetStreamData().size);
    ASSERT_EQ(16 + pixels.size(), resource.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), resource.begin() + 16));
    // StreamTexturePixels fills just the vector here and records the path, so the test has to
    // write the file itself before the second texture loads.
    WriteResource("pictures.resS", resource);

    // The type tree is the layout of the stored bytes. The inspector and SafeBinaryRead both need
    // it beside the bytes, and it is made from the same object that is written.
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    built->VirtualTransfer(generate);
    BinaryWrite writer;
    built->VirtualTransfer(writer);
    EXPECT_LT(writer.GetSize(), pixels.size()) << "the stored form holds no pixel bytes";
    // The size appears twice in the line: first as the size of the image, then as the length of
    // the range in the resource file.
    EXPECT_EQ("texture: 16 x 8, RGBA32, 5 mips, not readable, " + std::to_string(pixels.size()) + " bytes in '" + path +
                  "' at offset 16, " + std::to_string(pixels.size()) + " bytes",
              DescribeStoredTexture(tree, writer.GetData(), writer.GetSize(), false));

    // A fresh object owns none of the original pixels, so whatever it uploads must have come from
    // the file.
    Texture2D* loaded = CreateObjectFromCode<Texture2D>(kMemTexture);
    m_Made.push_back(loaded->GetInstanceID());
    LogCapture log;
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    loaded->VirtualTransfer(reader);
    ASSERT_EQ(16u, loaded->GetStreamData().offset) << log.Text();
    // The loading-thread step comes before AwakeFromLoad, as in a load from a file. The upload is
    // expected to be recorded once the second call returns, with no pumping by the test.
    loaded->AwakeOnLoadingThread();
    loaded->AwakeFromLoad(kAwakeFromLoadFromFile);
    // One upload carries all five levels, so its bytes can be compared with the whole chain at
    // once.
    ASSERT_EQ(1u, Device().uploads.size()) << log.Text();
    EXPECT_EQ(pixels, Device().uploads[0].bytes);
    EXPECT_EQ(16, Device().uploads[0].width);
    EXPECT_EQ(5, Device().uploads[0].mipCount);
    EXPECT_TRUE(loaded->IsUploadedToGfxDevice());
    EXPECT_FALSE(log.Contains("No texture data available")) << log.Text();
}

// Streaming and readability exclude each other, for a volume as for a texture with no kind named.
// The last case is refused for another reason: the number 1 is not taken for true.
TEST_F(StreamedTextureContent, OnlyTexturesThatAreNotReadableStream)
{
    const struct
    {
        const char* json;
        bool accepted;
    } cases[] = {
        {R"({"streamed": true})", true},
        {R"({"streamed": true, "kind": "Cubemap"})", true},
        {R"({"streamed": true, "kind": "Texture3D"})", true},
        {R"({"streamed": true, "kind": "Texture2DArray"})", true},
        {R"({"streamed": true, "kind": "CubemapArray"})", true},
        {R"({"streamed": true, "kind": "Texture3D", "readable": true})", false},
        {R"({"streamed": true, "readable": true})", false},
        {R"({"streamed": 1})", false},
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop so that a setting read by one case cannot carry over into the
        // next.
        AuthoredTextureSettings settings;
        std::string error;
        EXPECT_EQ(c.accepted, ParseTextureSettings(c.json, settings, error)) << c.json << ": " << error;
        if (c.accepted)
        {
            EXPECT_TRUE(settings.streamed) << c.json;
        }
    }
}

// Uploads one texture directly and an identical one through a resource file, then matches the two
// records upload by upload, in order.
TEST_F(StreamedTextureContent, PixelsTheDeviceCannotTakeAtTheirSizeStreamAsTheDirectUploadSendsThem)
{
    // Restricted non-power-of-two support: a 100 x 60 texture with mips goes up as 128 x 64.
    GetGraphicsCaps().npotSupport = 1;
    const struct
    {
        int usageMode;
        size_t uploads; // scaled copy and padded copy, or the padded copy alone
    } cases[] = {{0, 2}, {6, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.usageMode);
        // Counting is deterministic, so this texture and the streamed one below start from equal
        // bytes. Each side is rounded up to a power of two, 100 to 128 and 60 to 64.
        Texture2D* direct = Counting(100, 60);
        direct->SetLightmapFormat(c.usageMode);
        Device().uploads.clear();
        direct->UploadToGfxDevice();
        // Taken as a copy, since the device's list is cleared and filled again by the streamed
        // texture.
        const std::vector<TextureRecordingDevice::Upload> expected = Device().uploads;
        ASSERT_EQ(c.uploads, expected.size());

        Texture2D* streamed = Counting(100, 60);
        // The usage mode is set before streaming, as it was before the direct upload: it decides
        // whether one copy or two are sent.
        streamed->SetLightmapFormat(c.usageMode);
        std::vector<uint8_t> resource;
        std::string error;
        const std::string path = m_Folder + "converted" + std::to_string(c.usageMode) + ".resS";
        ASSERT_TRUE(StreamTexturePixels(*streamed, path, resource, error)) << error;
        WriteResource("converted" + std::to_string(c.usageMode) + ".resS", resource);
        Device().uploads.clear();
        LogCapture log;
        // The object that was streamed is woken directly here, with no stored form in between; its
        // stream data alone leads to the file.
        streamed->AwakeOnLoadingThread();
        streamed->AwakeFromLoad(kAwakeFromLoadFromFile);
        // Fatal on a mismatch, because the loop below indexes both lists by the same number.
        ASSERT_EQ(expected.size(), Device().uploads.size()) << log.Text();
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(expected[i].width, Device().uploads[i].width);
            EXPECT_EQ(expected[i].height, Device().uploads[i].height);
            EXPECT_EQ(expected[i].mipCount, Device().uploads[i].mipCount);
            EXPECT_TRUE(expected[i].bytes == Device().uploads[i].bytes) << "the same pixels as the direct upload";
        }
        EXPECT_EQ(128, streamed->GetGPUWidth());
        EXPECT_EQ(64, streamed->GetGPUHeight());
        // In mode 0 both getters give the same ID although two copies went up; in mode 6 they must
        // differ.
        EXPECT_EQ(c.usageMode != 6, streamed->GetTextureID() == streamed->GetAlternateTextureID())
            << "rendering samples the padded copy through the second ID";
        EXPECT_FLOAT_EQ(direct->GetTexelSizeX(), streamed->GetTexelSizeX());
        EXPECT_FALSE(log.Contains("cannot")) << log.Text();
    }
}

// Builds the kind with counting pixels, streams it, writes and reads its stored form back, and
// loads it: the one upload of its kind carries exactly the streamed bytes.
template <class T>
void ExpectStreamedElementTextureRoundTrip(T* built, const std::string& folder, const char* kind,
                                           TextureRecordingDevice& device, std::vector<int32_t>& made)
{
    ASSERT_NE(nullptr, built->GetImageDataPointer());
    // The bytes run 3, 10, 17 and so on, so elements or levels put back in the wrong place are
    // unlikely to match.
    for (uint64_t i = 0; i < built->GetImageDataSize(); ++i)
        built->GetImageDataPointer()[i] = uint8_t(i * 7 + 3);
    const std::vector<uint8_t> pixels(built->GetImageDataPointer(),
                                      built->GetImageDataPointer() + built->GetImageDataSize());
    std::vector<uint8_t> resource(3, 0xCD);
    std::string error;
    // The kind names the file, so each call within a test needs a name of its own or it would
    // overwrite an earlier resource.
    const std::string path = folder + kind + ".resS";
    ASSERT_TRUE(StreamElementTexturePixels(*built, path, resource, error)) << error;
    EXPECT_EQ(nullptr, built->GetImageDataPointer()) << "the buffer left with the pixels";
    // The flag was not touched here, and a freshly initialised texture counts as readable, so it
    // was the streaming call that cleared it.
    EXPECT_FALSE(built->IsReadable());
    EXPECT_EQ(16u, built->GetStreamData().offset);
    ASSERT_EQ(16 + pixels.size(), resource.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), resource.begin() + 16));
    // Written before the second streaming attempt, so the file holds the result of the first call
    // alone.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(resource.data()), std::streamsize(resource.size()));
    std::string again;
    EXPECT_FALSE(StreamElementTexturePixels(*built, path, resource, again)) << "nothing left to stream";

    TypeTree tree;
    TypeTreeGenerate generate(tree);
    built->VirtualTransfer(generate);
    BinaryWrite writer;
    built->VirtualTransfer(writer);
    EXPECT_LT(writer.GetSize(), pixels.size()) << "the stored form holds no pixel bytes";

    T* loaded = CreateObjectFromCode<T>(kMemTexture);
    made.push_back(loaded->GetInstanceID());
    LogCapture log;
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    loaded->VirtualTransfer(reader);
    ASSERT_EQ(pixels.size(), loaded->GetStreamData().size) << log.Text();
    EXPECT_EQ(built->GetDataWidth(), loaded->GetDataWidth());
    // The calls of one test share a device and its list keeps growing, so the upload is found by
    // counting from here.
    const size_t before = device.kindUploads.size();
    loaded->AwakeOnLoadingThread();
    loaded->AwakeFromLoad(kAwakeFromLoadFromFile);
    ASSERT_EQ(before + 1, device.kindUploads.size()) << log.Text();
    EXPECT_EQ(pixels, device.kindUploads.back().bytes);
    EXPECT_FALSE(log.Contains("stored data is refused")) << log.Text();
    EXPECT_FALSE(log.Contains("async texture load")) << log.Text();
}

// Sends all three kinds through the same round trip. The one-level volume holds 8 x 4 x 3 pixels,
// or 384 bytes, and the one-level cube array 12 faces of 64 bytes, or 768.
TEST_F(StreamedTextureContent, VolumesAndArraysStreamTheirWholeBufferAndUploadItBack)
{
    GiveElementTextureSupport();
    Texture3D* volume = CreateObjectFromCode<Texture3D>(kMemTexture);
    m_Made.push_back(volume->GetInstanceID());
    ASSERT_TRUE(volume->InitTexture(8, 4, 3, kFormatRGBA8_UNorm, 0, 1));
    ExpectStreamedElementTextureRoundTrip(volume, m_Folder, "volume", Device(), m_Made);

    Texture2DArray* array = CreateObjectFromCode<Texture2DArray>(kMemTexture);
    m_Made.push_back(array->GetInstanceID());
    // Each element has levels of 64, 16, 4 and 1 pixels, 340 bytes, so the three elements stream
    // 1020 bytes as one block.
    ASSERT_TRUE(array->InitTexture(8, 8, 3, kFormatRGBA8_UNorm, 1, -1)); // with mips
    ExpectStreamedElementTextureRoundTrip(array, m_Folder, "array", Device(), m_Made);

    CubemapArray* cubes = CreateObjectFromCode<CubemapArray>(kMemTexture);
    m_Made.push_back(cubes->GetInstanceID());
    ASSERT_TRUE(cubes->InitTexture(4, 4, 2, kFormatRGBA8_UNorm, 0, 1));
    ExpectStreamedElementTextureRoundTrip(cubes, m_Folder, "cubes", Device(), m_Made);
}

TEST_F(StreamedTextureContent, ACrunchedTextureWithTwoLevelsStrippedUploadsFromLevel2)
{
    std::mt19937 random(11);
    CrunchStreamDescription description;
    description.formatCode = 2; // DXT5
    description.width = description.height = 64;
    description.levels = 7;
    for (uint32_t level = 0; level < 7; ++level)
    {
        // DXT5 levels take 4096, 1024, 256 and 64 bytes and then 16 for each of the last three,
        // since a level smaller than a block still fills one.
        std::vector<uint8_t> blocks(size_t(GetCrunchLevelSize(64, 64, 2, level)));
        for (uint8_t& b : blocks)
            b = uint8_t(random());
        description.blocks.push_back(std::move(blocks));
    }
    std::vector<uint8_t> stream;
    std::string error;
    ASSERT_TRUE(WriteCrunchStream(description, &stream, &error)) << error;
    // The 32 bytes in front make the stream start at an offset other than zero, so a load that
    // ignored the offset would not find it.
    std::vector<uint8_t> file(32, 0);
    file.insert(file.end(), stream.begin(), stream.end());
    // A stored 2D texture of a crunched format whose stream lies in a resource file.
    StoredTexture2DRecord stored;
    stored.name = core::string("Crunched");
    stored.width = stored.height = 64;
    stored.format = kTexFormatDXT5Crunched;
    stored.mipCount = 7;
    // For a crunched format the image size is the length of the packed stream, not of the blocks
    // it unpacks to.
    stored.imageSize = int32_t(stream.size());
    stored.stream.path = WriteResource("crunched.resS", file).c_str();
    stored.stream.offset = 32;
    stored.stream.size = uint32_t(stream.size());

    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    m_Made.push_back(texture->GetInstanceID());
    LogCapture log;
    ReadStoredTextureRecord(stored, TypeOf<Texture2D>(), *texture);
    ASSERT_EQ(stream.size(), texture->GetStreamData().size) << log.Text();
    // The 2 is the first level to upload: 64 halved twice is 16, and 7 - 2 leaves 5 levels.
    ASSERT_TRUE(Texture::BeginAsyncUpload(*texture, 2, true)) << log.Text();
    EXPECT_TRUE(texture->FinishAsyncUpload());
    ASSERT_EQ(1u, Device().uploads.size()) << log.Text();
    const TextureRecordingDevice::Upload& upload = Device().uploads[0];
    EXPECT_EQ(16, upload.width);
    EXPECT_EQ(16, upload.height);
    EXPECT_EQ(5, upload.mipCount);
    EXPECT_EQ(kFormatRGBA_DXT5_UNorm, upload.format);
    std::vector<uint8_t> expected;
    // Levels 2 to 6 lie end to end in the upload: 256 + 64 + 16 + 16 + 16 = 368 bytes.
    for (uint32_t level = 2; level < 7; ++level)
        expected.insert(expected.end(), description.blocks[level].begin(), description.blocks[level].end());
    EXPECT_EQ(expected, upload.bytes) << "the unpacked blocks from level 2 on";
}
// A crunched texture whose size is not a whole number of blocks is unpacked before it is
// converted, whether its pixels stream from a resource file or are held by the texture: its own ID
// gets the scaled RGBA32 copy, the second ID (the one it samples) the padded blocks, which are the
// unpacked blocks themselves (6 x 6 already fills two blocks a side).
TEST_F(StreamedTextureContent, ACrunchedTextureOfAnOddSizeIsUnpackedBeforeItsConversion)
{
    std::vector<uint8_t> blocks, stream;
    ASSERT_NO_FATAL_FAILURE(WriteRandomSingleLevelCrunch(5, 2 /* DXT5 */, 6, blocks, stream));
    const std::string path = WriteResource("oddcrunched.resS", stream);
    // Both passes use the same crunch stream and must end in the same two uploads; just the place
    // the bytes come from and the way the load is started differ.
    for (bool streamed : {true, false})
    {
        SCOPED_TRACE(streamed ? "streamed" : "held");
        Device().uploads.clear();
        StoredTexture2DRecord stored;
        stored.name = core::string("OddCrunched");
        stored.width = stored.height = 6;
        stored.format = kTexFormatDXT5Crunched;
        stored.mipCount = 1;
        stored.imageSize = int32_t(stream.size());
        if (streamed)
        {
            stored.stream.path = path.c_str();
            stored.stream.size = uint32_t(stream.size());
        }
        else
        {
            stored.readable = true;
            stored.images = stream;
        }

        Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
        m_Made.push_back(texture->GetInstanceID());
        LogCapture log;
        ReadStoredTextureRecord(stored, TypeOf<Texture2D>(), *texture);
        if (streamed)
        {
            ASSERT_TRUE(Texture::BeginAsyncUpload(*texture, 0, true)) << log.Text();
            EXPECT_TRUE(texture->FinishAsyncUpload());
            // The test pumps the device until this texture's own handle is done, as the uploads
            // are checked straight afterwards. The held texture needs no wait, since AwakeFromLoad
            // uploads it.
            ASSERT_TRUE(threadtests::WaitUntil(
                [&]
                {
                    GetGfxDevice().AsyncUploadTimeSlicedUpdate(5, AsyncUploadSettings());
                    return AsyncUploadManager::IsDone(texture->GetAsyncUploadHandle());
                },
                20.0));
        }
        else
            texture->AwakeFromLoad(kAwakeFromLoadFromFile);
        // The order is fixed: the scaled copy first, the padded one second. The references below
        // rely on it.
        ASSERT_EQ(2u, Device().uploads.size()) << log.Text();
        const TextureRecordingDevice::Upload& scaled = Device().uploads[0];
        EXPECT_NE(texture->GetTextureID(), scaled.id);
        // 6 rounds up to 8. The scaled copy is uncompressed, 256 bytes, while the padded one keeps
        // the 64 bytes of its four DXT5 blocks.
        EXPECT_EQ(8, scaled.width);
        EXPECT_EQ(8, scaled.height);
        EXPECT_EQ(size_t(8 * 8 * 4), scaled.bytes.size()) << "RGBA32";
        const TextureRecordingDevice::Upload& padded = Device().uploads[1];
        EXPECT_EQ(texture->GetTextureID(), padded.id);
        EXPECT_EQ(kFormatRGBA_DXT5_UNorm, padded.format);
        EXPECT_EQ(blocks, padded.bytes) << "the unpacked blocks, not the crunch stream";
        EXPECT_FALSE(log.Contains("async texture load")) << log.Text();
        EXPECT_FALSE(log.Contains("cannot be resized")) << log.Text();
    }
}
// Mend: pixels read out of a texture that holds a crunch stream come from the blocks it unpacks
// to (the unpacking was given a stream of no length, and every such read failed).
TEST_F(StreamedTextureContent, PixelsReadFromACrunchedTextureAreThoseOfItsUnpackedBlocks)
{
    std::vector<uint8_t> blocks, stream;
    ASSERT_NO_FATAL_FAILURE(WriteRandomSingleLevelCrunch(9, 12 /* ETC2 RGBA8 */, 8, blocks, stream));
    StoredTexture2DRecord stored;
    stored.width = stored.height = 8;
    stored.format = kTexFormatETC2_RGBA8Crunched;
    stored.imageSize = int32_t(stream.size());
    stored.readable = true;
    stored.images = stream;
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    m_Made.push_back(texture->GetInstanceID());
    ReadStoredTextureRecord(stored, TypeOf<Texture2D>(), *texture);
    ASSERT_NE(nullptr, texture->GetSharedTextureData());

    LogCapture log;
    // The two buffers start with different fillers, so they cannot compare equal merely because
    // neither was written.
    std::vector<uint8_t> read(8 * 8 * 4, 0x11), expected(8 * 8 * 4, 0x22);
    // The image reference points at the vector's own memory, with rows of 8 pixels x 4 bytes = 32
    // bytes, so the extraction writes straight into it.
    ASSERT_TRUE(texture->GetSharedTextureData()->ExtractImage(ImageReference(8, 8, 32, kTexFormatRGBA32, read.data()),
                                                              kBlitModeCopy, false, 0))
        << log.Text();
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA32, 8, 8, blocks.data(), 8, 8,
                                              expected.data()));
    // Exact equality is right here: both sides decode the same ETC2 blocks, and the expected side
    // never went through the crunch stream.
    EXPECT_EQ(expected, read);
}
} // namespace streamed_texture_content_tests
