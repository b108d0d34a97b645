// The Metal device's buffers: rotating storage, the compute counter header, readback, counter
// copies, waits for GPU writers and the compute buffer registry.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class MetalBuffersTest : public MetalDeviceTest
{
protected:
    // Buffers go back through the device, so this has to happen before the base TearDown.
    void TearDown() override
    {
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        MetalDeviceTest::TearDown();
    }
    // CreateBuffer alone gives no storage; the UpdateBuffer call makes it, also when the data is
    // null. The buffer is recorded for TearDown, so a test that deletes it early must take it off
    // the list.
    BufferMetal* MakeMetalTestBuffer(uint64_t size, int32_t target, int32_t usage, const void* data)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.usage = usage;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Buffers.push_back(buffer);
        m_Device->UpdateBuffer(buffer, data, 0);
        return static_cast<BufferMetal*>(buffer);
    }
    // Adds the base offset because a buffer's storage need not begin at the start of its Metal
    // buffer. For compute buffers this points at the counter, not at the first data byte.
    static const uint8_t* StorageBytes(const BufferMetal& buffer)
    {
        return static_cast<const uint8_t*>(buffer.GetMTLBuffer()->contents()) + buffer.GetBaseOffset();
    }

    std::vector<GfxBuffer*> m_Buffers;
};

TEST_F(MetalBuffersTest, RotatingBuffersMoveWhileTheGpuMayReadThemAndStayOnceItIsDone)
{
    const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    BufferMetal* buffer = MakeMetalTestBuffer(16, kGfxBufferTargetVertex, kGfxBufferUsageDynamic, data);
    ASSERT_NE(buffer->GetMTLBuffer(), nullptr);
    EXPECT_EQ(0, memcmp(StorageBytes(*buffer), data, 16));

    // Twice in one frame: a fresh storage each time, the contents carried over.
    std::vector<MTLBuffer*> storages = {buffer->GetMTLBuffer()};
    // No frame ends between the two writes, so the GPU may still read the storage each time and
    // both must move. Only bytes 0 to 3 are asked for, yet byte 5 must hold its old value 6: the
    // whole contents are carried over, not just the written range.
    for (uint8_t value : {40, 41})
    {
        uint8_t* bytes = static_cast<uint8_t*>(m_Device->BeginBufferWrite(buffer, 0, 4));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes[5], 6) << "the previous contents were copied into the new storage";
        bytes[0] = value;
        m_Device->EndBufferWrite(buffer, 4);
        EXPECT_NE(buffer->GetMTLBuffer(), storages.back());
        storages.push_back(buffer->GetMTLBuffer());
    }
    EXPECT_EQ(StorageBytes(*buffer)[0], 41);

    // Once the frames that used it completed, the write goes in place.
    RunDeviceFrames(3);
    // Running frames only submits work; waiting for the device makes sure those frames have
    // completed, without which the next write could move again.
    m_Shell.device->waitUntilIdle();
    MTLBuffer* settled = buffer->GetMTLBuffer();
    ASSERT_NE(m_Device->BeginBufferWrite(buffer, 0, 0), nullptr);
    m_Device->EndBufferWrite(buffer, 16);
    EXPECT_EQ(buffer->GetMTLBuffer(), settled);

    // A static buffer is written in place from the start.
    BufferMetal* still = MakeMetalTestBuffer(16, kGfxBufferTargetIndex, kGfxBufferUsageStatic, data);
    MTLBuffer* first = still->GetMTLBuffer();
    ASSERT_NE(m_Device->BeginBufferWrite(still, 0, 0), nullptr);
    m_Device->EndBufferWrite(still, 16);
    EXPECT_EQ(still->GetMTLBuffer(), first);
}

TEST_F(MetalBuffersTest, ComputeBuffersKeepACounterBeforeTheirData)
{
    const uint32_t values[3] = {0xA1A1A1A1u, 0xB2B2B2B2u, 0xC3C3C3C3u};
    BufferMetal* buffer = MakeMetalTestBuffer(12, kGfxBufferTargetCompute, kGfxBufferUsageStatic, values);
    ASSERT_NE(buffer->GetMTLBuffer(), nullptr);
    // The storage is 4 bytes larger than the 12 of data: the counter comes first and values[0]
    // sits at byte 4.
    uint32_t stored[4];
    memcpy(stored, StorageBytes(*buffer), 16);
    EXPECT_EQ(stored[0], 0u) << "counter";
    EXPECT_EQ(stored[1], values[0]);
    EXPECT_EQ(stored[3], values[2]);
    EXPECT_EQ(m_Device->FindComputeBuffer(buffer->GetComputeBufferID()), buffer);
    EXPECT_EQ(buffer->GetMTLBuffer()->label(), "Compute_" + std::to_string(buffer->GetComputeBufferID()));

    // Readback: offsets near or past the end copy what exists after them, never more.
    struct Case
    {
        // With 12 bytes of data, asking for 12 at offset 8 copies 4, and offset 12 copies none.
        // Offset 400 would wrap around if the remaining size were computed unsigned without a
        // check.
        uint32_t size;
        uint32_t offset;
        uint32_t copied;
    } cases[] = {{12, 0, 12}, {12, 8, 4}, {4, 12, 0}, {8, 400, 0}};
    for (const Case& c : cases)
    {
        uint8_t out[16];
        // The fill value shows any byte written beyond the expected count.
        memset(out, 0xEE, sizeof(out));
        m_Device->GetComputeBufferData(buffer, out, c.size, c.offset);
        for (uint32_t i = 0; i < 16; ++i)
        {
            const uint8_t expected =
                i < c.copied ? reinterpret_cast<const uint8_t*>(values)[c.offset + i] : static_cast<uint8_t>(0xEE);
            ASSERT_EQ(out[i], expected) << "size " << c.size << " offset " << c.offset << " byte " << i;
        }
    }
}

TEST_F(MetalBuffersTest, CounterCopiesMoveFourBytesAndReadbackWaitsForTheWriter)
{
    BufferMetal* counter = MakeMetalTestBuffer(8, kGfxBufferTargetCompute | kGfxBufferTargetCounter,
                                               kGfxBufferUsageStatic, nullptr);
    static_cast<GfxDevice*>(m_Device)->SetComputeBufferCounter(counter, 77);
    const uint32_t values[4] = {1, 2, 3, 4};
    BufferMetal* target = MakeMetalTestBuffer(16, kGfxBufferTargetCompute, kGfxBufferUsageStatic, values);

    // The offset counts from the data, not from the counter in front of it, so 4 is the second
    // value, which readback returns as out[1].
    m_Device->CopyComputeBufferCount(counter, target, 4);
    MTLCommandBuffer* writer = target->m_Writer;
    ASSERT_NE(writer, nullptr) << "the copy's command buffer writes the target";
    // The readback clears the buffer's writer, so the test holds its own reference to read the
    // status afterwards.
    writer->retain();
    EXPECT_LT(writer->status(), MTLCommandBufferStatusCommitted);
    uint32_t out[4] = {};
    m_Device->GetComputeBufferData(target, out, 16, 0);
    EXPECT_EQ(writer->status(), MTLCommandBufferStatusCompleted) << "committed and waited for";
    writer->release();
    EXPECT_EQ(target->m_Writer, nullptr);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[1], 77u) << "the counter landed at the offset";
    EXPECT_EQ(out[2], 3u) << "exactly four bytes were copied";

    // Without a writer nothing is committed.
    MTLCommandBuffer* open = m_Device->GetCommandContext().GetCommandBuffer(true);
    m_Device->GetComputeBufferData(target, out, 4, 0);
    EXPECT_EQ(open->status(), MTLCommandBufferStatusNotEnqueued);
}

TEST_F(MetalBuffersTest, DiscardingWritesNeedTheirUsageAndStorage)
{
    GfxBufferDesc desc;
    desc.size = 32;
    desc.usage = 4;
    // Created without UpdateBuffer, so it has no storage yet and the discarding write must fail
    // with a message. The update further down makes the storage, and the same call then succeeds.
    GfxBuffer* early = m_Device->CreateBuffer(desc);
    m_Buffers.push_back(early);
    LogCapture capture;
    EXPECT_EQ(m_Device->BeginBufferWriteDiscard(early, 0, 32), nullptr) << "refused instead of waiting";
    EXPECT_TRUE(capture.Contains("before its storage exists")) << capture.Text();
    m_Device->UpdateBuffer(early, nullptr, 0);
    void* bytes = m_Device->BeginBufferWriteDiscard(early, 0, 32);
    EXPECT_NE(bytes, nullptr);
    m_Device->EndBufferWriteDiscard(early, 32);

    BufferMetal* dynamic = MakeMetalTestBuffer(32, kGfxBufferTargetVertex, kGfxBufferUsageDynamic, nullptr);
    EXPECT_EQ(m_Device->BeginBufferWriteDiscard(dynamic, 0, 32), nullptr);
    // 16 plus 32 is 48, more than the 32 bytes of the buffer, so the write is refused even though
    // the offset alone is valid.
    EXPECT_EQ(m_Device->BeginBufferWrite(dynamic, 16, 32), nullptr) << "past the end";
}

TEST_F(MetalBuffersTest, ReleasingStorageKeepsAnotherBuffersRegistryEntry)
{
    BufferMetal* first = MakeMetalTestBuffer(8, kGfxBufferTargetCompute, kGfxBufferUsageStatic, nullptr);
    const uint32_t id = first->GetComputeBufferID();
    GfxBufferDesc desc;
    desc.size = 8;
    desc.target = kGfxBufferTargetCompute;
    // Constructed directly to force a second buffer with an ID already in use. It is not on the
    // fixture's list, so the test deletes it itself.
    BufferMetal* twin = TEVRA_NEW(BufferMetal, kMemGfxDevice)(m_Device, id, desc);
    m_Device->InitBufferStorage(*twin, nullptr, false);
    EXPECT_EQ(m_Device->FindComputeBuffer(id), first) << "an ID present keeps its entry";
    // Deleting the twin may remove the registry entry only if the entry points to the twin;
    // removing by ID alone would drop the first buffer.
    m_Device->DeleteBuffer(twin);
    EXPECT_EQ(m_Device->FindComputeBuffer(id), first);

    // Re-initialising leaves and re-enters; deleting leaves no entry.
    m_Device->UpdateBuffer(first, nullptr, 0);
    EXPECT_EQ(m_Device->FindComputeBuffer(id), first);
    // Emptied before the delete so that TearDown does not delete the buffer a second time.
    m_Buffers.clear();
    m_Device->DeleteBuffer(first);
    EXPECT_EQ(m_Device->FindComputeBuffer(id), nullptr);
}
} // namespace

namespace
{
TEST_F(MetalBuffersTest, BuffersOutlivingTheirDeviceAreDeletedSafely)
{
    GfxBufferDesc desc;
    desc.size = 32;
    desc.target = kGfxBufferTargetCompute;
    desc.usage = kGfxBufferUsageDynamic;
    // Kept off the fixture's list on purpose: it is deleted below, after its device, and TearDown
    // must not see it.
    GfxBuffer* late = m_Device->CreateBuffer(desc);
    const uint32_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    m_Device->UpdateBuffer(late, data, 0);
    ASSERT_NE(static_cast<BufferMetal*>(late)->GetMTLBuffer(), nullptr);
    TEVRA_DELETE(m_Device, kMemGfxDevice);
    m_Device = nullptr;
    EXPECT_EQ(static_cast<BufferMetal*>(late)->GetMTLBuffer(), nullptr) << "the storage went with the device";
    // Deleted directly, since the device that would normally do it is gone. The destructor must
    // cope with storage that was already released.
    TEVRA_DELETE(static_cast<BufferMetal*>(late), kMemGfxDevice);
    // A replacement device, so that TearDown finds one to work with.
    m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    ASSERT_NE(m_Device, nullptr);
}
} // namespace
