/*
 * Loads resource files whole into memory through ResourceImage and checks the bytes, the range
 * checks and the outcome when a file is missing or can't be read. The last test passes images to a
 * CachedReader as a group, from which they are fetched by slot number. Failures are told apart by
 * the state of the image and by the captured log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstring>
#include <string>
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
using ResourceImageTest = TemporaryFolderTest;
} // namespace

TEST_F(ResourceImageTest, ReadsTheWholeFileIntoAlignedMemory)
{
    std::string content(70000, '\0');
    // The pattern repeats only every 256 bytes, so a block that is missing or shifted by another
    // amount changes the comparison.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    WriteFile("level0.resG", content);
    LogCapture capture;
    ResourceImage image(core::string(PathOf("level0.resG").c_str()));
    EXPECT_TRUE(image.IsComplete());
    ASSERT_EQ(content.size(), image.GetSize());
    ASSERT_NE(nullptr, image.GetData());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(image.GetData()) % 16);
    EXPECT_EQ(0, memcmp(content.data(), image.GetData(), content.size()));
    EXPECT_TRUE(capture.Text().empty()) << capture.Text();
}

TEST_F(ResourceImageTest, RangesOutsideTheImageAreRefused)
{
    WriteFile("level0.res", "0123456789");
    ResourceImage image(core::string(PathOf("level0.res").c_str()));
    ASSERT_EQ(10u, image.GetSize());
    struct Case
    {
        uint64_t offset;
        uint64_t size;
        bool inside;
    };
    // An empty range may start at the very end, 10, but not behind it. In the last two cases
    // offset + size wraps around to 0, so a check of the plain sum against 10 would let them
    // through.
    const Case cases[] = {{0, 10, true},  {3, 4, true},           {10, 0, true},         {9, 2, false},
                          {11, 0, false}, {1, UINT64_MAX, false}, {UINT64_MAX, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size);
        LogCapture capture;
        const uint8_t* bytes = image.GetRange(c.offset, c.size);
        if (c.inside)
        {
            // The range points into the image itself; nothing is copied.
            EXPECT_EQ(image.GetData() + c.offset, bytes);
            EXPECT_TRUE(capture.Text().empty());
        }
        else
        {
            EXPECT_EQ(nullptr, bytes);
            EXPECT_TRUE(capture.Contains("has no bytes")) << capture.Text();
        }
    }
}

TEST_F(ResourceImageTest, UnreadableFileIsReportedAndLeavesZeros)
{
    WriteFile("locked.resG", std::string(64, 'x'));
    // Without permissions the file can't be opened, but its size can still be queried.
    ASSERT_EQ(0, chmod(PathOf("locked.resG").c_str(), 0));
    const core::string path(PathOf("locked.resG").c_str());
    // A privileged user could read the file in spite of its mode, so the check runs without
    // privileges and reports through its return value.
    EXPECT_TRUE(RunWithoutPrivileges(
        [&]
        {
            LogCapture capture;
            ResourceImage image(path);
            // The size is known although no byte was read, so the image has its full 64 bytes of
            // memory but is incomplete.
            if (image.IsComplete() || image.GetSize() != 64 || image.GetData() == nullptr)
                return false;
            for (uint32_t i = 0; i < image.GetSize(); ++i)
            {
                if (image.GetData()[i] != 0)
                    return false;
            }
            return capture.Contains("Resource image couldn't be loaded completely");
        }));
}

TEST_F(ResourceImageTest, MissingFileGivesAnEmptyIncompleteImage)
{
    LogCapture capture;
    ResourceImage image(core::string(PathOf("absent.res").c_str()));
    EXPECT_FALSE(image.IsComplete());
    // Unlike a locked file, a missing one has no size, so there is no memory either.
    EXPECT_EQ(0u, image.GetSize());
    EXPECT_EQ(nullptr, image.GetData());
    EXPECT_TRUE(capture.Contains("Resource image couldn't be loaded completely")) << capture.Text();
}

TEST_F(ResourceImageTest, CachedReaderCarriesTheGroupAcrossReadings)
{
    WriteFile("a.resG", "G");
    WriteFile("a.res", "R");
    ResourceImage global(core::string(PathOf("a.resG").c_str()));
    ResourceImage resource(core::string(PathOf("a.res").c_str()));
    ResourceImageGroup group;
    // The group holds plain pointers, so the images must outlive the reader's use of them. The
    // streamed slot stays unset and is expected to give null below.
    group.images[kResourceImageGlobal] = &global;
    group.images[kResourceImageResource] = &resource;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_initialized(8, uint8_t(0));
    MemoryCacheReader source(bytes);
    CachedReader reader;
    EXPECT_EQ(nullptr, reader.GetResourceImage(kResourceImageGlobal));
    reader.SetResourceImageGroup(group);
    reader.InitRead(source);
    reader.EndRead();
    // A second reading without setting the group again: EndRead and InitRead must leave it in
    // place.
    reader.InitRead(source, 4, 4);
    EXPECT_EQ(&global, reader.GetResourceImage(kResourceImageGlobal));
    EXPECT_EQ(&resource, reader.GetResourceImage(kResourceImageResource));
    EXPECT_EQ(nullptr, reader.GetResourceImage(kResourceImageStreamed));
    // Slot numbers just outside both ends give null and are not used as an index.
    EXPECT_EQ(nullptr, reader.GetResourceImage(-1));
    EXPECT_EQ(nullptr, reader.GetResourceImage(kResourceImageSlotCount));
    reader.EndRead();
}
