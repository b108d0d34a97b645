// The command format as bytes in the ring: where the client puts each piece of a command, how
// data blocks travel, and that the worker refuses an id it cannot read in step.
#include <gtest/gtest.h>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// A threaded client whose render thread is never started, so the ring keeps what it wrote.
class WrittenRingTest : public testing::Test
{
protected:
    WrittenRingTest() : m_Client(true) { m_Client.SetRealDevice(TEVRA_NEW(NullGfxDevice, kMemGfxDevice)()); }

    ThreadedStreamBuffer& Ring() { return *m_Client.GetCommandQueue(); }
    // Nothing is consumed while the layout is checked, so the read pointer stays at the first byte
    // of the ring and serves as offset 0 for the other helpers.
    const uint8_t* Base() { return static_cast<const uint8_t*>(Ring().GetReadDataPointer()); }
    // Moves the write position to `position` (a multiple of 4) with padding bytes.
    void WriteFrom(uint32_t position)
    {
        // Reserving `position` bytes in an untouched ring leaves the write position right behind
        // them. The check below holds only if nothing was written before, so a test calls this
        // ahead of its first command.
        void* p = Ring().GetWriteDataPointer(position, 4);
        ASSERT_EQ(Base(), p);
    }
    // Where the next command would start.
    uint32_t NextPosition()
    {
        // Asking takes 4 bytes from the ring itself, so a second call would answer 4 higher. Ask
        // once, after the last write under test.
        const void* p = Ring().GetWriteDataPointer(4, 4);
        return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - Base());
    }
    uint32_t U32At(uint32_t offset)
    {
        // Copying the bytes out avoids reading ring memory through a pointer of another type, and
        // works at an offset that is not aligned for the value.
        uint32_t value;
        memcpy(&value, Base() + offset, sizeof(value));
        return value;
    }
    uint64_t U64At(uint32_t offset)
    {
        uint64_t value;
        memcpy(&value, Base() + offset, sizeof(value));
        return value;
    }
    float F32At(uint32_t offset)
    {
        float value;
        memcpy(&value, Base() + offset, sizeof(value));
        return value;
    }

    GfxDeviceClient m_Client;
};

TEST_F(WrittenRingTest, ClearAt96LeavesTheNextCommandAt128)
{
    // The command takes 32 bytes: the id at 96, the flags at 100, four colour floats from 104 to
    // 119, the depth at 120 and the stencil at 124. With no padding between them the next command
    // starts at 128.
    WriteFrom(96);
    const ColorRGBAf color(0.25f, 0.5f, 0.75f, 1.0f);
    m_Client.Clear(kGfxClearColor | kGfxClearDepth, &color, 0.5f, 7);
    EXPECT_EQ(uint32_t(kGfxCmdClear), U32At(96));
    EXPECT_EQ(3u, U32At(100));
    EXPECT_EQ(0.25f, F32At(104));
    EXPECT_EQ(1.0f, F32At(116));
    EXPECT_EQ(0.5f, F32At(120));
    EXPECT_EQ(7u, U32At(124));
    EXPECT_EQ(128u, NextPosition());
}

TEST(GfxCommandStreamTest, AnAddressIsAlignedTo8WhereverItsCommandStarts)
{
    // id, padding where needed, the 8-byte address, and the next command at 112 either way.
    for (uint32_t start : {96u, 100u})
    {
        // From 96 the id ends at 100 and 4 bytes of padding follow; from 100 the id ends at 104
        // and none are needed. The address lies at 104 to 111 in both cases, which is why the
        // checks below use fixed offsets. Each start needs a client of its own, because the ring
        // must still be empty.
        GfxDeviceClient client(true);
        client.SetRealDevice(TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
        ThreadedStreamBuffer& ring = *client.GetCommandQueue();
        const uint8_t* base = static_cast<const uint8_t*>(ring.GetReadDataPointer());
        ring.GetWriteDataPointer(start, 4);
        const DeviceBlendState* record = client.CreateBlendState(GfxBlendState());
        uint32_t id;
        uint64_t address;
        memcpy(&id, base + start, 4);
        memcpy(&address, base + 104, 8);
        EXPECT_EQ(uint32_t(kGfxCmdCreateBlendState), id) << start;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record), address) << start;
        EXPECT_EQ(base + 112, ring.GetWriteDataPointer(4, 4)) << start;
    }
}

TEST_F(WrittenRingTest, TextureUploadRecordThenItsBytesPaddedTo4)
{
    WriteFrom(200);
    const uint8_t texels[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The record fills 36 bytes, from 204 to 239, between the id and the texels. The 10 texel
    // bytes end at 250, and rounding up to a multiple of 4 puts the next command at 252.
    m_Client.UploadTexture2D(70001, 2, texels, 10, 4, 2, kFormatNone, 1, 0);
    EXPECT_EQ(uint32_t(kGfxCmdUploadTexture2D), U32At(200));
    EXPECT_EQ(70001u, U32At(204));
    EXPECT_EQ(10u, U32At(212)) << "the length is the record's third value";
    EXPECT_EQ(0, memcmp(texels, Base() + 240, 10));
    EXPECT_EQ(252u, NextPosition());
}

TEST_F(WrittenRingTest, ABlockOfHalfTheRingIsInlineAndOneByteMoreIsStreamed)
{
    const uint32_t half = uint32_t(GfxDeviceClient::kMainRingSize / 2);
    // The largest single write decides between the two forms, so the test pins it to half the ring
    // before relying on it. A change to either value fails here and not in the byte comparisons.
    ASSERT_EQ(half, Ring().GetMaxSingleWrite());
    std::vector<uint8_t> block(half + 1);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 7 + 3);

    // Inline: the bytes follow at once, with no length word.
    WriteFrom(8);
    m_Client.WriteBufferData(block.data(), half, false);
    EXPECT_EQ(0, memcmp(block.data(), Base() + 8, half));
    const uint32_t afterInline = NextPosition();
    EXPECT_EQ(8u + half, afterInline);

    // Streamed: a length word, then 1025 pieces (1024 of 4096 bytes, one of 1 byte padded to 4)
    // back to back.
    GfxDeviceClient client(true);
    // A second client gives the streamed form an empty ring. Both blocks together need more than
    // the whole ring, and with no reader the writer would never get the room.
    client.SetRealDevice(TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    ThreadedStreamBuffer& ring = *client.GetCommandQueue();
    const uint8_t* base = static_cast<const uint8_t*>(ring.GetReadDataPointer());
    ring.GetWriteDataPointer(8, 4);
    client.WriteBufferData(block.data(), half + 1, false);
    uint32_t length;
    memcpy(&length, base + 8, 4);
    EXPECT_EQ(half + 1, length);
    EXPECT_EQ(0, memcmp(block.data(), base + 12, half + 1));
    // The 1024 full pieces cover 4194304 bytes, exactly half the ring, and the one byte left over
    // takes 4 with its padding. The 12 in front are the 8 skipped bytes and the length word.
    EXPECT_EQ(base + 12 + 1024 * 4096 + 4, ring.GetWriteDataPointer(4, 4));

    // Both read back whole; the streamed one takes its length from the caller, not the word.
    for (auto [stream, size] : {std::pair{&Ring(), half}, std::pair{&ring, half + 1}})
    {
        // The reader first steps over the 8 bytes that the writer skipped. It has to be given the
        // same size and the same by-address flag as the writer, since an inline block has nothing
        // in the ring that tells its length or form.
        GfxCommandReader in(*stream);
        in.Reserve(8, 4);
        const void* data = in.ReadBufferData(size, false);
        EXPECT_EQ(0, memcmp(block.data(), data, size)) << size;
        in.ReleaseBufferData();
    }
}

TEST(GfxCommandStreamTest, AStreamedBlockLargerThanTheRingPassesThroughIt)
{
    // Only pieces published one by one let the reader consume the block while it is written.
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 64 * 1024, kMemGfxThread);
    std::vector<uint8_t> block(1024 * 1024 + 3);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 13 + 1);
    std::vector<uint8_t> received;
    // The reader must already be running when the block is written: 1048579 bytes cannot fit into
    // 65536, so the writer depends on space being freed while it is still writing.
    std::thread reader(
        [&]
        {
            GfxCommandReader in(ring);
            const uint32_t id = in.ReadCommand();
            const uint8_t* data = static_cast<const uint8_t*>(in.ReadBufferData(block.size(), false));
            // The bytes are copied while the reader still holds the block, because the pointer is
            // not to be used after ReleaseBufferData.
            received.assign(data, data + block.size());
            in.ReleaseBufferData();
            EXPECT_EQ(uint32_t(kGfxCmdUploadTexture2D), id);
        });
    GfxCommandWriter out(&ring);
    out.WriteCommand(kGfxCmdUploadTexture2D);
    out.WriteBufferData(block.data(), block.size(), false);
    // Submit publishes whatever the writer has not yet made visible. The join that follows has to
    // come before the comparison, since `received` is filled on the other thread.
    out.Submit();
    reader.join();
    EXPECT_TRUE(received == block);
}

TEST(GfxCommandStreamTest, ABlockByAddressCarriesOnlyTheAddress)
{
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 4096, kMemGfxThread);
    static const uint8_t s_Data[4000] = {9};
    GfxCommandWriter out(&ring);
    out.WriteCommand(kGfxCmdUploadTexture2D);
    out.WriteBufferData(s_Data, sizeof(s_Data), true);
    // The 4-byte id, 4 bytes of padding and the 8-byte address make 16, whatever the size of the
    // block. The reader hands back the very same pointer, so the memory has to stay valid until
    // the command has been read.
    EXPECT_EQ(static_cast<const uint8_t*>(ring.GetReadDataPointer()) + 16, ring.GetWriteDataPointer(4, 4));
    GfxCommandReader in(ring);
    in.ReadCommand();
    EXPECT_EQ(s_Data, in.ReadBufferData(sizeof(s_Data), true));
}

TEST(GfxCommandIdTest, OnlyAssignedIdsAreKnown)
{
    // The known ids have gaps, so a test for a range would not do: 10137 and 10139 are assigned
    // while 10138 between them is not. The cases sit on both sides of such gaps and at the two
    // ends, 10001 and 10214.
    struct Case
    {
        uint32_t id;
        bool known;
    } cases[] = {{10000, false}, {10001, true},  {10050, false}, {10130, false}, {10137, true}, {10138, false},
                 {10144, false}, {10145, true},  {10152, false}, {10159, false}, {10160, true}, {10191, false},
                 {10214, true},  {10215, false}, {0, false},     {10139, true},  {10141, true}, {10142, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.known, IsKnownGfxCommand(c.id)) << c.id;
}

TEST(GfxDeviceWorkerTest, TheLoopEndsAtItsEndingCommandsAndNestedStreamsRunInPlace)
{
    for (GfxCommand ending : {kGfxCmdQuit, kGfxCmdEndOfDisplayList, kGfxCmdEndOfLoop})
    {
        ThreadedStreamBuffer nested(ThreadedStreamBuffer::kModeThreaded, 4096, kMemGfxThread);
        GfxCommandWriter inner(&nested);
        inner.WriteCommand(kGfxCmdBlendBarrier);
        inner.WriteCommand(kGfxCmdEndOfLoop);
        // Both streams are complete and submitted before RunCommands starts. It runs on this same
        // thread, so nobody could supply a missing command once it is reading.
        inner.Submit();

        ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 4096, kMemGfxThread);
        GfxCommandWriter out(&ring);
        out.WriteCommand(kGfxCmdNestedStream);
        out.WriteAddress(static_cast<ThreadedStreamBuffer*>(nullptr)); // nothing to run
        out.WriteCommand(kGfxCmdDisableScissor);
        out.WriteCommand(kGfxCmdNestedStream);
        out.WriteAddress(&nested);
        out.WriteCommand(kGfxCmdFlushCommands);
        out.WriteCommand(ending);
        out.WriteCommand(kGfxCmdInvalidateState); // never read
        out.Submit();

        NullGfxDevice* real = TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
        GfxDeviceWorker worker(&ring);
        worker.SetRealDevice(real);
        worker.RunCommands(ring);
        // The nested stream's own kGfxCmdEndOfLoop ends that stream alone. The outer loop goes on
        // to FlushCommands and stops at `ending`, which is therefore the last command reported.
        EXPECT_EQ(uint32_t(ending), worker.GetLastCommand());
        const dynamic_array<NullGfxDevice::CallRecord>& calls = real->GetCalls();
        // Three calls show that the null nested stream ran nothing and that the command after the
        // ending was left alone. BlendBarrier in the middle shows that the nested stream ran where
        // it was met and not after the outer one.
        ASSERT_EQ(3u, calls.size()) << ending;
        EXPECT_STREQ("DisableScissor", calls[0].name);
        EXPECT_STREQ("BlendBarrier", calls[1].name);
        EXPECT_STREQ("FlushCommands", calls[2].name);
    }
}

using GfxDeviceWorkerDeathTest = testing::Test;

TEST_F(GfxDeviceWorkerDeathTest, AnUnknownCommandIsFatalWithItsValue)
{
    // Its payload cannot be skipped, so reading on would replay garbage.
    for (uint32_t unknown : {10050u, 10215u, 12345678u})
    {
        // The whole set-up stands inside the statement, so it runs in the process that is meant to
        // die. EXPECT_DEATH matches the text against standard error, hence the dup2, which sends
        // standard output there as well. The last command in the message, 10031, is the
        // DisableScissor that was read before the unknown id.
        EXPECT_DEATH(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 4096, kMemGfxThread);
                GfxCommandWriter out(&ring);
                out.WriteCommand(kGfxCmdDisableScissor);
                out.WriteCommand(static_cast<GfxCommand>(unknown));
                out.WriteCommand(kGfxCmdQuit);
                out.Submit();
                GfxDeviceWorker worker(&ring);
                worker.SetRealDevice(TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
                worker.RunCommands(ring);
            },
            "Gfx command not handled: " + std::to_string(unknown) + " \\(Last command: 10031\\)");
    }
}
} // namespace
