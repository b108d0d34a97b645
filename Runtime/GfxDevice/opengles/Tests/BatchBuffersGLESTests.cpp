// The uniform data of batched draws on Mesa's driver: item constants at the aligned stride and
// per-instance arrays in chunks at aligned offsets, through a mapping or a CPU copy.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/opengles/BatchBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<uint8_t> Read(DataBufferGLES& buffer, uint64_t offset, uint64_t size)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const void* mapped = buffer.Map(offset, size, GL_MAP_READ_BIT);
    // An empty result cannot equal the bytes a test expects, so a failed mapping shows up as a
    // failed comparison.
    if (mapped == nullptr)
        return {};
    std::memcpy(bytes.data(), mapped, bytes.size());
    buffer.Unmap();
    return bytes;
}

// The parameter switches range mapping on or off, so each test runs once through a mapping and
// once through the CPU copy.
class BatchBuffersGLESTest : public testing::TestWithParam<bool>
{
protected:
    BatchBuffersGLESTest() : m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES30), m_Pool(m_GLES.api)
    {
        // These limits replace the driver's own, which keeps the strides, chunk counts and offsets
        // below the same on any machine.
        GraphicsCapsGLES& caps = m_GLES.caps.glesCaps;
        caps.uniformBufferOffsetAlignment = 256;
        caps.maxUniformBlockSize = 16384;
        caps.batchArrayLimit = 128;
        caps.hasMapBufferRange = GetParam();
    }
    RealContextGLES m_GLES;
    DataBuffersGLES m_Pool;
};

TEST_P(BatchBuffersGLESTest, ItemConstantsLieAtTheAlignedStride)
{
    ASSERT_TRUE(m_GLES.ok);
    // Bytes 1 to 60 all differ, so an item read from the wrong place cannot match.
    std::vector<uint8_t> blocks(60);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<uint8_t>(i + 1);
    uint32_t stride = 0;
    DataBufferGLES* buffer = UploadBatchConstantsGLES(m_Pool, m_GLES.caps.glesCaps, blocks.data(), 20, 3, stride);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(256u, stride);
    // The last item needs no padding after it: 2 x 256 + 20 = 532.
    EXPECT_GE(buffer->GetSize(), 532u);
    for (uint32_t item = 0; item < 3; ++item)
        EXPECT_EQ(std::vector<uint8_t>(blocks.begin() + item * 20, blocks.begin() + item * 20 + 20),
                  Read(*buffer, item * 256u, 20))
            << "item " << item;
    m_Pool.ReleaseBuffer(buffer);
    // Blocks of 0 bytes give no buffer.
    EXPECT_EQ(nullptr, UploadBatchConstantsGLES(m_Pool, m_GLES.caps.glesCaps, blocks.data(), 0, 3, stride));
}

TEST_P(BatchBuffersGLESTest, InstanceArraysAreChunkedToTheBlockAndTheBatchLimit)
{
    ASSERT_TRUE(m_GLES.ok);
    // 300 instances of 64 bytes, then an item without an array, then 3 instances of 16 bytes.
    std::vector<uint32_t> first(300 * 16), last(3 * 4);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<uint32_t>(i);
    for (size_t i = 0; i < last.size(); ++i)
        last[i] = static_cast<uint32_t>(90000 + i);
    // The empty entry yields no chunk but still counts as item 1, so the last chunk belongs to
    // item 2.
    const BatchArrayGLES arrays[3] = {{300, 64, first.data()}, {}, {3, 16, last.data()}};
    std::vector<BatchChunkGLES> chunks;
    DataBufferGLES* buffer = UploadBatchArraysGLES(m_Pool, m_GLES.caps.glesCaps, arrays, 3, chunks);
    ASSERT_NE(nullptr, buffer);
    ASSERT_EQ(4u, chunks.size());
    // A block has room for 16384 / 64 = 256 instances, so the batch limit of 128 decides: 300
    // splits into 128, 128 and 44. A full chunk takes 128 x 64 = 8192 bytes, and the third takes
    // 44 x 64 = 2816, which is 11 x 256, so the fourth follows without padding.
    const uint32_t counts[4] = {128, 128, 44, 3};
    const uint64_t offsets[4] = {0, 8192, 16384, 16384 + 2816};
    const uint32_t items[4] = {0, 0, 0, 2};
    for (size_t c = 0; c < 4; ++c)
    {
        EXPECT_EQ(counts[c], chunks[c].count) << c;
        EXPECT_EQ(offsets[c], chunks[c].offset) << c;
        EXPECT_EQ(items[c], chunks[c].item) << c;
        EXPECT_EQ(0u, chunks[c].offset % 256) << c;
    }
    // Each chunk holds its own run of the array.
    const std::vector<uint8_t> third = Read(*buffer, chunks[2].offset, chunks[2].bytes);
    ASSERT_EQ(44u * 64, third.size());
    // The third chunk starts at instance 256, and each instance is 16 words.
    EXPECT_EQ(0, std::memcmp(third.data(), first.data() + 256 * 16, third.size()));
    const std::vector<uint8_t> tail = Read(*buffer, chunks[3].offset, chunks[3].bytes);
    ASSERT_EQ(48u, tail.size());
    EXPECT_EQ(0, std::memcmp(tail.data(), last.data(), tail.size()));
    m_Pool.ReleaseBuffer(buffer);

    // An element larger than a block is refused.
    LogCapture capture;
    // 20000 bytes exceed the 16384 of a block. The array behind the pointer has only 19200 bytes,
    // so the refusal must come before anything is copied.
    const BatchArrayGLES huge[1] = {{2, 20000, first.data()}};
    EXPECT_EQ(nullptr, UploadBatchArraysGLES(m_Pool, m_GLES.caps.glesCaps, huge, 1, chunks));
    // The list still held the four chunks of the call above, so a refused upload has to empty it.
    EXPECT_TRUE(chunks.empty());
    EXPECT_NE("", capture.Text());
}

INSTANTIATE_TEST_SUITE_P(Writes, BatchBuffersGLESTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Mapped" : "Copied"; });
} // namespace
