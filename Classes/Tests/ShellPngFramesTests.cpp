// The player's PNG frames: the frame list, and the writer fed as the OpenGL ES present feeds it
// (asked before the read-back, handed the pixels, then the present), here by a fake frame source.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include "Classes/ShellPngFrames.h"
#include "PlatformDependent/iPhonePlayer/GraphicsContextGLES.h"
#include "PlatformDependent/iPhonePlayer/PresentedFrameSink.h"
#include "Runtime/Graphics/ImageCodecs/PngDecoder.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// An item is a single frame, an inclusive range "first-last", or "first/step", which starts at
// first and has no end. "10/3" picks 10, 13, 16 and so on; 1000000000 belongs to it because 10 + 3
// * 333333330 lands exactly there, while 11 and 12 fall between steps.
TEST(ShellFrameList, ParsesItsThreeKindsOfItem)
{
    struct Case
    {
        const char* text;
        std::vector<uint64_t> in;
        std::vector<uint64_t> out;
    };
    const Case cases[] = {
        {"60", {60}, {1, 59, 61, 120}},
        {"60,120", {60, 120}, {1, 90, 121, 180}},
        {"3-5", {3, 4, 5}, {2, 6}},
        {"7-7", {7}, {6, 8}},
        {"60/60", {60, 120, 180, 600000}, {1, 59, 61, 119, 121}},
        {"1/1", {1, 2, 3, 1000}, {}},
        {"10/3", {10, 13, 16, 1000000000}, {1, 7, 11, 12, 14}},
        {"1,4-6,100/50", {1, 4, 5, 6, 100, 150, 200}, {2, 3, 7, 50, 99, 101, 149}},
        {"1000000000", {1000000000}, {999999999}},
    };
    for (const Case& c : cases)
    {
        ShellFrameList frames;
        ASSERT_TRUE(ParseShellFrameList(c.text, frames)) << c.text;
        for (uint64_t frame : c.in)
            EXPECT_TRUE(frames.Contains(frame)) << c.text << " should pick " << frame;
        for (uint64_t frame : c.out)
            EXPECT_FALSE(frames.Contains(frame)) << c.text << " should not pick " << frame;
    }
}

TEST(ShellFrameList, RefusesWhatIsNotAList)
{
    // Frames count from 1, so 0 is refused as a frame, a range start and a step. One above
    // 1000000000 is refused in either place of a range, and the 23-digit number must not wrap
    // round to a small valid one. "1-3/2" shows that a range takes no step.
    const char* const refused[] = {
        "",      "0",     "-1",   "60,",   ",60",  "60,,120", "5-",  "-5",  "5-4",        "5/",     "/5",
        "5/0",   "0/5",   "0-3",  "1-2-3", "1/2/3", "1-3/2",  " 60", "60 ", "sixty",      "6O",     "+60",
        "60.0",  "1e3",   "0x10", "1000000001", "99999999999999999999999", "3-1000000001", "1;2",
    };
    for (const char* text : refused)
    {
        ShellFrameList frames;
        // The stale item proves that a failed parse empties the list; without it, a parser that
        // left its output untouched would pass as well.
        frames.items.push_back({1, 1, 1});
        EXPECT_FALSE(ParseShellFrameList(text, frames)) << "'" << text << "'";
        EXPECT_TRUE(frames.items.empty()) << "'" << text << "'";
    }
    ShellFrameList frames;
    EXPECT_FALSE(ParseShellFrameList(nullptr, frames));
}

// Six digits is a minimum width: 60 is padded to 000060, and 1234567 keeps all seven digits
// instead of being cut.
TEST(ShellFrameList, FileNamesCarrySixDigitsOrMore)
{
    EXPECT_EQ("out/frame-000060.png", ShellPngFramePath("out", 60));
    EXPECT_EQ("/a/b/frame-000001.png", ShellPngFramePath("/a/b", 1));
    EXPECT_EQ("out/frame-1234567.png", ShellPngFramePath("out", 1234567));
}

// A picture whose every pixel tells its place and its frame.
std::vector<uint8_t> FramePixels(uint32_t width, uint32_t height, uint64_t frame)
{
    // Widening before the multiplication keeps the byte count from being computed in 32 bits.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t* pixel = &pixels[(size_t(y) * width + x) * 4];
            // The casts wrap at 256, so x = 37 gives 259 and is stored as 3. Frames 256 apart
            // would share their third byte, which the small frame numbers used here never reach.
            pixel[0] = uint8_t(x * 7);
            pixel[1] = uint8_t(y * 11);
            pixel[2] = uint8_t(frame);
            // Alpha falls below 255 from the second column on, so a writer that kept the source
            // alpha would fail the comparison with WrittenPixels.
            pixel[3] = uint8_t(255 - x);
        }
    }
    return pixels;
}

// What the file holds of a frame: its colours, opaque (the view's layer is).
std::vector<uint8_t> WrittenPixels(std::vector<uint8_t> pixels)
{
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return pixels;
}

// Answers tightly packed RGBA rows, or an empty vector when the file cannot be opened or decoded,
// which never equals an expected picture. When the open fails, width and height stay as the caller
// set them, so callers that check them start from 0.
std::vector<uint8_t> ReadPng(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::vector<uint8_t> file;
    FILE* stream = fopen(path.c_str(), "rb");
    if (stream == nullptr)
        return {};
    uint8_t block[4096];
    size_t count = 0;
    while ((count = fread(block, 1, sizeof(block), stream)) > 0)
        file.insert(file.end(), block, block + count);
    fclose(stream);
    PngDecoder decoder;
    decoder.SetMemorySource(file.data(), file.size());
    width = decoder.GetWidth();
    height = decoder.GetHeight();
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    decoder.Decode(pixels.data(), size_t(width) * 4, false, kTexFormatRGBA32);
    // The failure flag is read after Decode, so a half-decoded picture is not passed on as a good
    // one.
    return decoder.HasFailed() ? std::vector<uint8_t>() : pixels;
}

class ShellPngFrameWriterTest : public TemporaryFolderTest
{
protected:
    void TearDown() override
    {
        // The writer is a local of the test body, so a sink pointer left set would outlive it and
        // a later present would call into a destroyed object.
        SetPresentedFrameSink(nullptr);
        TemporaryFolderTest::TearDown();
    }

    // Presents count frames as the device does; the frames the sink wants get their pixels
    // read back (here: made) and handed over first. Answers the frames that were read back.
    std::vector<uint64_t> PresentFrames(int count, uint32_t width, uint32_t height)
    {
        std::vector<uint64_t> readBack;
        // The present count carries on from whatever was presented before, so frames are answered
        // relative to this call. With 40 presents already done, first is 41 and frame 43 is
        // recorded as 3.
        const uint64_t first = GetPresentCountGLES() + 1;
        for (int i = 0; i < count; ++i)
        {
            const uint64_t frame = first + uint64_t(i);
            // The question and the hand-over concern the frame about to be presented, so both must
            // come before PresentGLES moves the count on.
            if (IsPresentedFrameWantedGLES())
            {
                readBack.push_back(frame - first + 1);
                HandPresentedFrameGLES(width, height, FramePixels(width, height, frame - first + 1));
            }
            PresentGLES(FrameStatsGLES());
        }
        return readBack;
    }
};

TEST_F(ShellPngFrameWriterTest, WritesTheFramesOfTheListAndNoOthers)
{
    ShellFrameList frames;
    ASSERT_TRUE(ParseShellFrameList("3,5-6", frames));
    const uint64_t before = GetPresentCountGLES();
    // Frame numbers are the present count's: shift the list to this test's first present.
    ShellFrameList shifted;
    // Both ends move by the same amount and the step stays. After 40 earlier presents, "5-6"
    // becomes 45 to 46.
    for (const ShellFrameList::Item& item : frames.items)
        shifted.items.push_back({item.first + before, item.last + before, item.step});
    ShellPngFrameWriter writer(m_Root, shifted);
    SetPresentedFrameSink(&writer);
    const std::vector<uint64_t> readBack = PresentFrames(8, 24, 10);
    EXPECT_EQ((std::vector<uint64_t>{3, 5, 6}), readBack) << "only wanted frames are read back";
    // The sink is detached before Finish, so no present can reach a finished writer. The files are
    // looked at only after Finish.
    SetPresentedFrameSink(nullptr);
    writer.Finish();
    EXPECT_EQ(3, writer.GetFilesWritten());
    for (uint64_t frame = 1; frame <= 8; ++frame)
    {
        // The file name carries the absolute present number, but the pixels were made from the
        // number relative to this test, hence before + frame here and plain frame in FramePixels.
        const std::string path = ShellPngFramePath(m_Root, before + frame);
        const bool wanted = frame == 3 || frame == 5 || frame == 6;
        EXPECT_EQ(wanted, access(path.c_str(), F_OK) == 0) << path;
        if (!wanted)
            continue;
        uint32_t width = 0, height = 0;
        const std::vector<uint8_t> pixels = ReadPng(path, width, height);
        EXPECT_EQ(24u, width);
        EXPECT_EQ(10u, height);
        EXPECT_EQ(WrittenPixels(FramePixels(24, 10, frame)), pixels) << "RGB unchanged, opaque, top row first: " << path;
        EXPECT_NE(0, access((path + ".part").c_str(), F_OK)) << "no temporary file is left";
    }
}

TEST_F(ShellPngFrameWriterTest, RefusesFramesOfAWrongSizeAndFramesAfterFinishing)
{
    ShellFrameList frames;
    // "1/1" wants every frame, so a refusal below comes from the size or from the finished state
    // and not from the list.
    ASSERT_TRUE(ParseShellFrameList("1/1", frames));
    ShellPngFrameWriter writer(m_Root, frames);
    LogCapture log;
    // A 4 x 4 picture needs 64 bytes and gets 63. In the next call the byte count agrees, since 0
    // * 4 * 4 is 0, so the zero width itself has to be refused.
    writer.TakeFrame(1, 4, 4, std::vector<uint8_t>(4 * 4 * 4 - 1));
    writer.TakeFrame(2, 0, 4, std::vector<uint8_t>());
    EXPECT_TRUE(log.Contains("PNG frames: frame 1 of 4 x 4 pixels comes with 63 bytes")) << log.Text();
    writer.TakeFrame(3, 2, 2, FramePixels(2, 2, 3));
    writer.Finish();
    EXPECT_FALSE(writer.WantsFrame(4)) << "a finished writer wants nothing";
    writer.TakeFrame(4, 2, 2, FramePixels(2, 2, 4));
    EXPECT_TRUE(log.Contains("PNG frames: frame 4 comes after the writing has finished")) << log.Text();
    // A second Finish must be harmless and leave the count at the one good frame.
    writer.Finish();
    EXPECT_EQ(1, writer.GetFilesWritten());
    EXPECT_EQ(0, access(ShellPngFramePath(m_Root, 3).c_str(), F_OK));
    for (uint64_t frame : {1, 2, 4})
        EXPECT_NE(0, access(ShellPngFramePath(m_Root, frame).c_str(), F_OK)) << frame;
}

TEST_F(ShellPngFrameWriterTest, MoreFramesThanTheQueueHoldsWaitAndAreAllWritten)
{
    ShellFrameList frames;
    ASSERT_TRUE(ParseShellFrameList("1/1", frames));
    ShellPngFrameWriter writer(m_Root, frames);
    // Frames go straight to the writer without a pause, so their numbers are simply 1 to 12. A
    // full queue may delay TakeFrame but not drop or mix up a picture, which is why each file is
    // compared pixel by pixel.
    for (uint64_t frame = 1; frame <= 12; ++frame)
        writer.TakeFrame(frame, 64, 64, FramePixels(64, 64, frame));
    writer.Finish();
    EXPECT_EQ(12, writer.GetFilesWritten());
    for (uint64_t frame = 1; frame <= 12; ++frame)
    {
        uint32_t width = 0, height = 0;
        EXPECT_EQ(WrittenPixels(FramePixels(64, 64, frame)), ReadPng(ShellPngFramePath(m_Root, frame), width, height)) << frame;
    }
}

TEST_F(ShellPngFrameWriterTest, AFolderThatGoesAwayCostsTheFramesNotTheRun)
{
    ShellFrameList frames;
    ASSERT_TRUE(ParseShellFrameList("1-3", frames));
    // The test never makes this folder, so every file fails to be created. TakeFrame and Finish
    // must still return, with a logged message and a count of 0.
    const std::string gone = PathOf("gone");
    ShellPngFrameWriter writer(gone, frames);
    LogCapture log;
    for (uint64_t frame = 1; frame <= 3; ++frame)
        writer.TakeFrame(frame, 2, 2, FramePixels(2, 2, frame));
    writer.Finish();
    EXPECT_EQ(0, writer.GetFilesWritten());
    EXPECT_TRUE(log.Contains("PNG writing: cannot create")) << log.Text();
}

TEST_F(ShellPngFrameWriterTest, TheFolderIsMadeWithItsParentsOrRefused)
{
    std::string error;
    EXPECT_TRUE(PrepareShellPngFolder(PathOf("a/b/c"), error)) << error;
    EXPECT_EQ(0, access(PathOf("a/b/c").c_str(), W_OK));
    EXPECT_TRUE(PrepareShellPngFolder(PathOf("a/b/c"), error)) << "an existing folder is fine";
    WriteFile("file", "x");
    // A plain file in the folder's place is refused, and its message is checked before the next
    // calls can change error. A file as a parent and an empty name are refused too.
    EXPECT_FALSE(PrepareShellPngFolder(PathOf("file"), error));
    EXPECT_NE(std::string::npos, error.find("is not a folder")) << error;
    EXPECT_FALSE(PrepareShellPngFolder(PathOf("file/under"), error));
    EXPECT_FALSE(PrepareShellPngFolder("", error));
}
} // namespace
