// The GL buffer pool and the device's buffers on a real context: which pooled buffers are
// reused, when released buffers come back (fences, or three frames without them), when pooled
// ones are deleted, how writes reach GL through mappings or the CPU shadow, and the pool shared by
// a thread that takes buffers while another ends frames.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class BuffersGLESTest : public testing::Test
{
protected:
    BuffersGLESTest() : m_Recorder(GLCallRecorder::kRealDriver), m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES32) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_GLES.ok) << m_Capture.Text();
        // A fixed minimum gives the small requests in these tests a known result: 10 bytes become
        // 64.
        m_GLES.caps.glesCaps.minBufferSize = 64;
        m_Pool = TEVRA_NEW(DataBuffersGLES, kMemGfxDevice)(m_GLES.api);
        // Drops the calls made while the context and pool were set up, so the tests count from
        // zero.
        m_Recorder.Reset();
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp fails, and then there is no pool yet. The
        // pool goes here, while the context is still alive, because deleting its buffers needs GL.
        if (m_Pool != nullptr)
            TEVRA_DELETE(m_Pool, kMemGfxDevice);
    }
    // The bytes of a GL buffer, read through a read-only mapping.
    std::vector<uint8_t> Contents(GLuint buffer, size_t size)
    {
        std::vector<uint8_t> bytes(size);
        GLEntryPointsGLES& gl = m_GLES.api.gl;
        // Reading by GL name through the copy target bypasses the pool and BufferGLES, so it also
        // works for a buffer that was released and is still pending, and it leaves the vertex and
        // index bindings alone.
        gl.glBindBuffer(GL_COPY_READ_BUFFER, buffer);
        const void* mapped = gl.glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(size), GL_MAP_READ_BIT);
        // A failed mapping leaves zeros in the result.
        if (mapped != nullptr)
            memcpy(bytes.data(), mapped, size);
        gl.glUnmapBuffer(GL_COPY_READ_BUFFER);
        gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return bytes;
    }
    // Adds up the pools of the valid usages, to show that a buffer landed in none of them.
    size_t AllPooled() const
    {
        size_t count = 0;
        for (uint32_t usage = 0; usage < kDataBufferUsageCount; ++usage)
            count += m_Pool->GetPooledCount(usage);
        return count;
    }

    // The order matters: the log capture and the recorder are constructed before the context and
    // outlive it. Buffers local to a test body are destroyed before TearDown, so they can still
    // hand their GL buffers back to the pool.
    LogCapture m_Capture;
    GLCallRecorder m_Recorder;
    RealContextGLES m_GLES;
    DataBuffersGLES* m_Pool = nullptr;
};

TEST_F(BuffersGLESTest, APooledBufferIsReusedOnlyWhenItFitsClosely)
{
    struct Case
    {
        uint32_t usage;
        uint64_t pooled;
        uint64_t asked;
        bool reused;
    };
    const Case cases[] = {
        {kDataBufferUsageVertexDynamic, 1001, 1000, false}, // dynamic usages take exact fits only
        {kDataBufferUsageVertexDynamic, 1000, 1000, true},
        {kDataBufferUsageVertexStatic, 1500, 1000, true}, // up to 1.5 x the request
        {kDataBufferUsageVertexStatic, 1501, 1000, false},
        {kDataBufferUsageVertexStatic, 999, 1000, false},
        {kDataBufferUsageIndexStatic, 64, 10, true}, // small requests are raised to the minimum
        {kDataBufferUsageCompute, 64, 10, false},   // but not the exact-fit ones
    };
    for (const Case& c : cases)
    {
        DataBufferGLES* pooled = m_Pool->AcquireBuffer(c.pooled, c.usage, false);
        // No use was recorded for this buffer, so the release puts it straight into its pool
        // instead of the pending list.
        m_Pool->ReleaseBuffer(pooled);
        ASSERT_EQ(1u, m_Pool->GetPooledCount(c.usage));
        DataBufferGLES* got = m_Pool->AcquireBuffer(c.asked, c.usage, false);
        EXPECT_EQ(c.reused, got == pooled) << c.usage << " " << c.pooled << " " << c.asked;
        // A refused buffer stays pooled while the request gets a new one; a reused one leaves its
        // pool empty.
        EXPECT_EQ(c.reused ? 0u : 1u, m_Pool->GetPooledCount(c.usage));
        m_Pool->ReleaseBuffer(got);
        // Each case needs an empty pool. Otherwise the 1500-byte buffer of the third case would
        // still be there in the fourth, and the count after the release would be 2.
        TEVRA_DELETE(m_Pool, kMemGfxDevice);
        m_Pool = TEVRA_NEW(DataBuffersGLES, kMemGfxDevice)(m_GLES.api);
    }
}

TEST_F(BuffersGLESTest, ABufferUsedThisFrameWaitsForTheFenceOfItsFrame)
{
    ASSERT_TRUE(m_GLES.caps.glesCaps.hasFences);
    DataBufferGLES* buffer = m_Pool->AcquireBuffer(256, kDataBufferUsageVertexStatic, true);
    // Marks the buffer as used in the current frame, which is what makes the release below wait.
    buffer->RecordUse();
    m_Pool->ReleaseBuffer(buffer);
    EXPECT_EQ(1u, m_Pool->GetPendingCount());
    EXPECT_EQ(0u, m_Pool->GetPooledCount(kDataBufferUsageVertexStatic));
    // The end of its own frame only sets the fence.
    m_Pool->AdvanceFrame();
    EXPECT_EQ(1, m_Recorder.Count("glFenceSync"));
    EXPECT_EQ(1u, m_Pool->GetPendingCount());
    // Once the GPU is through, the next end of frame finds the fence signalled.
    m_GLES.api.gl.glFinish();
    // This end of frame sets a fence for its own frame as well as finding the first one signalled,
    // so one deletion still leaves one fence.
    m_Pool->AdvanceFrame();
    EXPECT_EQ(1, m_Recorder.Count("glDeleteSync"));
    EXPECT_EQ(0u, m_Pool->GetPendingCount());
    EXPECT_EQ(1u, m_Pool->GetPooledCount(kDataBufferUsageVertexStatic));
    EXPECT_EQ(1u, m_Pool->GetFenceCount()) << "the newest fence stays";
}

TEST_F(BuffersGLESTest, WithoutFencesABufferComesBackAtTheEndOfTheThirdFrameAfterItsOwn)
{
    // The pool already exists at this point, so it has to consult the capability when frames end
    // and not just when it is made.
    m_GLES.caps.glesCaps.hasFences = false;
    DataBufferGLES* buffer = m_Pool->AcquireBuffer(256, kDataBufferUsageVertexStatic, false);
    buffer->RecordUse();
    m_Pool->ReleaseBuffer(buffer);
    // The first end closes the frame that used the buffer. The second, third and fourth close the
    // three frames after it, so the buffer is pending through end 3 and pooled at end 4.
    for (int end = 1; end <= 4; ++end)
    {
        m_Pool->AdvanceFrame();
        EXPECT_EQ(end < 4 ? 1u : 0u, m_Pool->GetPendingCount()) << "end of frame " << end;
    }
    EXPECT_EQ(1u, m_Pool->GetPooledCount(kDataBufferUsageVertexStatic));
    EXPECT_EQ(0, m_Recorder.Count("glFenceSync"));
    EXPECT_EQ(0, m_Recorder.Count("glClientWaitSync"));
}

TEST_F(BuffersGLESTest, PooledBuffersAreCollectedByAgeAndSize)
{
    m_GLES.caps.glesCaps.hasFences = false;
    // At frame 9 the uses in frames 1 and 2 are old enough for a release to pool the buffers at
    // once, and the collection at frame 10 is still to come.
    while (m_Pool->GetCurrentFrame() != 9)
        m_Pool->AdvanceFrame();
    // Large ones go 9 frames after their last use, small ones after 59.
    struct Entry
    {
        uint64_t size;
        uint32_t lastUse;
        uint32_t goneAtCollection;
    };
    // Collection comes at every tenth frame. The large buffer last used in frame 1 is due at 1 + 9
    // = 10 and goes then; the one from frame 2 is due at 11 and waits until 20. The small ones are
    // due at 60 and 61 and go at 60 and 70.
    const Entry entries[] = {{300000, 1, 10}, {300000, 2, 20}, {100, 1, 60}, {100, 2, 70}};
    std::vector<DataBufferGLES*> buffers;
    for (const Entry& e : entries)
    {
        DataBufferGLES* buffer = m_Pool->AcquireBuffer(e.size, kDataBufferUsageVertexStatic, true);
        buffer->SetLastUseFrame(e.lastUse);
        buffers.push_back(buffer);
    }
    // Released only after all four are acquired; a release inside the first loop would let the
    // second 300000-byte request take the first buffer again.
    for (DataBufferGLES* buffer : buffers)
        m_Pool->ReleaseBuffer(buffer);
    ASSERT_EQ(4u, m_Pool->GetPooledCount(kDataBufferUsageVertexStatic));
    while (m_Pool->GetCurrentFrame() < 70)
    {
        m_Pool->AdvanceFrame();
        const uint32_t frame = m_Pool->GetCurrentFrame();
        // The expected number falls from 4 to 3 at frame 10, to 2 at 20, to 1 at 60 and to 0 at
        // 70.
        size_t alive = 0;
        for (const Entry& e : entries)
            alive += frame < e.goneAtCollection ? 1 : 0;
        ASSERT_EQ(alive, m_Pool->GetPooledCount(kDataBufferUsageVertexStatic)) << "frame " << frame;
    }
    EXPECT_EQ(4, m_Recorder.Count("glDeleteBuffers"));
}

// Meshes made at load take buffers from the pool and give them back on the main thread while the
// render thread ends its frames (which moves pending buffers into the pools and collects old
// ones): both at once leave the pool whole, and every buffer given back comes back to it.
TEST_F(BuffersGLESTest, BuffersTakenOnOneThreadWhileAnotherEndsFramesAllComeBack)
{
    // Without fences a pending buffer is ready by frame number alone, so a fixed number of frame
    // ends brings all of them back.
    m_GLES.caps.glesCaps.hasFences = false;
    constexpr int kRounds = 100000;
    std::thread loader([this] {
        for (int i = 0; i < kRounds; ++i)
        {
            // The sizes run from 64 to 512 in steps of 64, the same ones that are drained below.
            DataBufferGLES* buffer = m_Pool->AcquireBuffer(64 + uint64_t(i % 8) * 64, kDataBufferUsageVertexStatic, false);
            // Every third one was drawn this frame and waits in the pending list.
            if (i % 3 == 0)
                buffer->RecordUse();
            m_Pool->ReleaseBuffer(buffer);
        }
    });
    // Runs while the loader is still taking and releasing, so both threads change the pending list
    // and the pools at once.
    for (int i = 0; i < kRounds; ++i)
        m_Pool->AdvanceFrame();
    loader.join();
    // The last buffer may have been used in the current frame: one end closes that frame and three
    // more make it ready.
    for (int i = 0; i < 4; ++i)
        m_Pool->AdvanceFrame();
    EXPECT_EQ(0u, m_Pool->GetPendingCount());
    // Every pooled buffer can be taken out again, each one once.
    std::vector<DataBufferGLES*> taken;
    // A static request accepts up to 1.5 times its size, so asking for 128 may also take a pooled
    // 192. Since each size in the pool is asked for in turn, the pool still ends up empty.
    for (uint64_t size = 64; size <= 512; size += 64)
    {
        for (;;)
        {
            // A request served from the pool lowers the count by one; an unchanged count means
            // that a new buffer was made. The buffers stay in the list until the end, so none is
            // pooled again during the drain.
            const size_t before = m_Pool->GetPooledCount(kDataBufferUsageVertexStatic);
            taken.push_back(m_Pool->AcquireBuffer(size, kDataBufferUsageVertexStatic, false));
            if (m_Pool->GetPooledCount(kDataBufferUsageVertexStatic) == before)
                break; // a new one: none of this size is left
        }
    }
    EXPECT_EQ(0u, m_Pool->GetPooledCount(kDataBufferUsageVertexStatic));
    // Sorting brings equal pointers together, so a buffer that the pool listed twice shows up as
    // two equal neighbours.
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken.end(), std::adjacent_find(taken.begin(), taken.end()));
    for (DataBufferGLES* buffer : taken)
        m_Pool->ReleaseBuffer(buffer);
}

TEST_F(BuffersGLESTest, AnInvalidUsageIsReportedAndKeptOutOfThePools)
{
    // Usage 11 is reported, yet the caller still gets a working buffer, as the upload shows. With
    // no pool to return to, it is deleted when released.
    DataBufferGLES* buffer = m_Pool->AcquireBuffer(100, 11, false);
    EXPECT_TRUE(m_Capture.Contains("ERROR: Invalid DataBufferGLES usage: 11"));
    buffer->Upload(0, 100, std::vector<uint8_t>(100, 1).data());
    m_Pool->ReleaseBuffer(buffer);
    EXPECT_EQ(0u, AllPooled());
    EXPECT_EQ(1, m_Recorder.Count("glDeleteBuffers")) << "deleted on release";
    // Released while in flight: pending first, then deleted.
    DataBufferGLES* busy = m_Pool->AcquireBuffer(100, 12, false);
    busy->RecordUse();
    m_Pool->ReleaseBuffer(busy);
    // Turning fences off makes the wait a matter of frame numbers: the buffer's own frame and
    // three more, hence the four ends below.
    m_GLES.caps.glesCaps.hasFences = false;
    for (int i = 0; i < 4; ++i)
        m_Pool->AdvanceFrame();
    EXPECT_EQ(0u, m_Pool->GetPendingCount());
    EXPECT_EQ(0u, AllPooled());
}

TEST_F(BuffersGLESTest, AFirstWholeUploadIsOneBufferDataAndABusyBufferIsExchanged)
{
    GfxBufferDesc desc;
    desc.size = 512;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    BufferGLES buffer(0, desc, m_Pool);
    EXPECT_EQ(kDataBufferUsageVertexDynamic, buffer.GetUsage());
    std::vector<uint8_t> bytes(512, 7);
    buffer.Initialize(bytes.data());
    // The whole content goes along with the allocation in one call, with no separate write after
    // it.
    EXPECT_EQ(1, m_Recorder.Count("glBufferData"));
    EXPECT_EQ(0, m_Recorder.Count("glBufferSubData"));
    EXPECT_EQ(bytes, Contents(buffer.GetGLName(), 512));

    // The GPU reads it this frame: the next write goes to another GL buffer.
    const GLuint first = buffer.GetGLName();
    // Stands for a draw in this frame, after which the contents must not be overwritten in place.
    buffer.GetDataBuffer()->RecordUse();
    std::vector<uint8_t> next(512, 9);
    // A size of 0 means the whole buffer, as the comparison of all 512 bytes below confirms.
    buffer.UploadRange(next.data(), 0, 0);
    EXPECT_NE(first, buffer.GetGLName());
    // The replaced GL buffer waits here until the GPU is through with it.
    EXPECT_EQ(1u, m_Pool->GetPendingCount());
    EXPECT_EQ(next, Contents(buffer.GetGLName(), 512));
}

TEST_F(BuffersGLESTest, ARangeWrittenIntoABusyBufferKeepsTheBytesAroundIt)
{
    GfxBufferDesc desc;
    desc.size = 256;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    BufferGLES buffer(0, desc, m_Pool);
    std::vector<uint8_t> bytes(256);
    // Each byte equals its own index, so a byte lost or moved in the exchange is noticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    buffer.Initialize(bytes.data());
    const GLuint first = buffer.GetGLName();
    buffer.GetDataBuffer()->RecordUse();
    const std::vector<uint8_t> patch(16, 0xEE);
    // UploadRange takes the size before the offset: these are 16 bytes at offset 64. BeginWrite
    // below takes the offset first.
    buffer.UploadRange(patch.data(), 16, 64);
    // The write does not wait for the GPU (another GL buffer takes it), and nothing else changes.
    EXPECT_NE(first, buffer.GetGLName());
    std::vector<uint8_t> expected = bytes;
    std::copy(patch.begin(), patch.end(), expected.begin() + 64);
    EXPECT_EQ(expected, Contents(buffer.GetGLName(), 256));
    // The first GL buffer is pending and not deleted, so its old bytes can still be read by name.
    EXPECT_EQ(bytes, Contents(first, 256)) << "what the GPU reads this frame";

    // The same for a range written through a mapping.
    const GLuint second = buffer.GetGLName();
    // The exchanged buffer has no recorded use of its own yet, so it needs one here to count as
    // busy and force a second exchange.
    buffer.GetDataBuffer()->RecordUse();
    // The returned pointer already stands at offset 200, so the fill starts at index 0.
    uint8_t* mapped = static_cast<uint8_t*>(buffer.BeginWrite(200, 8));
    ASSERT_NE(nullptr, mapped);
    std::fill(mapped, mapped + 8, uint8_t(0x11));
    buffer.EndWrite(8);
    EXPECT_NE(second, buffer.GetGLName());
    std::fill(expected.begin() + 200, expected.begin() + 208, uint8_t(0x11));
    EXPECT_EQ(expected, Contents(buffer.GetGLName(), 256));
}

TEST_F(BuffersGLESTest, WritesMapByModeOrGoThroughTheShadow)
{
    GfxBufferDesc desc;
    desc.size = 1024;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageStatic;
    {
        BufferGLES buffer(0, desc, m_Pool);
        buffer.Initialize(nullptr);
        // Range mapping is still available here, and the static usage alone makes the call return
        // null.
        EXPECT_EQ(nullptr, buffer.BeginWrite(0, 0)) << "a static buffer is not mapped";
    }
    m_GLES.caps.glesCaps.hasMapBufferRange = false;
    BufferGLES buffer(0, desc, m_Pool);
    buffer.Initialize(std::vector<uint8_t>(1024, 0xAA).data());
    // The pointer lies 256 bytes into a shadow of the full 1024, which is why the start of the
    // shadow is at p - 256.
    uint8_t* p = static_cast<uint8_t*>(buffer.BeginWrite(256, 64));
    ASSERT_NE(nullptr, p) << "without range mapping the shadow is handed out";
    EXPECT_TRUE(buffer.HasShadow());
    // The rest of the shadow holds other bytes that must not reach the buffer.
    memset(p - 256, 0x55, 1024);
    for (int i = 0; i < 64; ++i)
        p[i] = uint8_t(i);
    m_Recorder.Reset();
    buffer.EndWrite(64);
    // One partial write must carry just the 64 bytes of the range.
    EXPECT_EQ(1, m_Recorder.Count("glBufferSubData"));
    EXPECT_FALSE(buffer.HasShadow()) << "a static buffer frees its shadow";
    m_GLES.caps.glesCaps.hasMapBufferRange = true;
    const std::vector<uint8_t> got = Contents(buffer.GetGLName(), 1024);
    // Bytes 256 to 319 hold 0 to 63 and all others keep the initial 0xAA. A 0x55 anywhere would
    // mean that more of the shadow than the range was uploaded.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(i >= 256 && i < 320 ? uint8_t(i - 256) : 0xAA, got[i]) << i;
}

TEST_F(BuffersGLESTest, AMappedDynamicWriteLandsInTheBuffer)
{
    GfxBufferDesc desc;
    desc.size = 128;
    desc.target = kGfxBufferTargetIndex;
    desc.usage = kGfxBufferUsageDynamic;
    BufferGLES buffer(0, desc, m_Pool);
    buffer.Initialize(nullptr);
    // Offset 0 and size 0 ask for the whole buffer.
    uint8_t* p = static_cast<uint8_t*>(buffer.BeginWrite(0, 0));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 128; ++i)
        p[i] = uint8_t(255 - i);
    buffer.EndWrite(128);
    // The written range is flushed explicitly, so the size given to EndWrite has to cover
    // everything written; GL does not define the contents of written bytes that such a mapping
    // leaves unflushed.
    EXPECT_EQ(1, m_Recorder.Count("glFlushMappedBufferRange"));
    const std::vector<uint8_t> got = Contents(buffer.GetGLName(), 128);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(uint8_t(255 - i), got[i]) << i;
}

TEST_F(BuffersGLESTest, APersistentBufferStaysMappedAndItsWritesLandWithoutAnEnd)
{
    // Mesa's OpenGL ES contexts offer buffer storage.
    ASSERT_TRUE(BufferGLES::SupportsPersistentMapping(m_GLES.api));
    GfxBufferDesc desc;
    desc.size = 256;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsagePersistent;
    GLuint copy = 0;
    {
        BufferGLES buffer(0, desc, m_Pool);
        buffer.Initialize(nullptr);
        ASSERT_TRUE(buffer.IsPersistentlyMapped());
        uint8_t* p = static_cast<uint8_t*>(buffer.BeginWrite(0, 0));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(p + 64, buffer.BeginWrite(64, 16)) << "every write goes through the one mapping";
        // 250 + 16 = 266 passes the end at 256.
        EXPECT_EQ(nullptr, buffer.BeginWrite(250, 16)) << "nothing past the end";
        for (int i = 0; i < 256; ++i)
            p[i] = uint8_t(i * 7);
        buffer.EndWrite(256);
        const uint8_t head[4] = {1, 2, 3, 4};
        // Writes 4 bytes at offset 8 over the pattern, through the same mapping.
        buffer.UploadRange(head, 4, 8);
        // Initialize, the writes and the upload together map once and neither unmap nor flush, so
        // the bytes must reach GL without any further call.
        EXPECT_EQ(1, m_Recorder.Count("glMapBufferRange"));
        EXPECT_EQ(0, m_Recorder.Count("glUnmapBuffer"));
        EXPECT_EQ(0, m_Recorder.Count("glFlushMappedBufferRange"));
        // The persistent mapping needs immutable storage, which glBufferData does not create.
        EXPECT_EQ(0, m_Recorder.Count("glBufferData"));

        // What the GPU reads: the buffer copied into an ordinary one.
        GLEntryPointsGLES& gl = m_GLES.api.gl;
        // A buffer that is already mapped cannot be mapped again, so Contents cannot read it
        // directly; GL copies it into an ordinary buffer first.
        gl.glGenBuffers(1, &copy);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, copy);
        gl.glBufferData(GL_COPY_WRITE_BUFFER, 256, nullptr, GL_STATIC_DRAW);
        gl.glBindBuffer(GL_COPY_READ_BUFFER, buffer.GetGLName());
        gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, 256);
        gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        EXPECT_EQ(GLenum(GL_NO_ERROR), gl.glGetError());
        const std::vector<uint8_t> got = Contents(copy, 256);
        // The upload put 1 to 4 into bytes 8 to 11, which is i - 7; the rest keep i * 7 cut to 8
        // bits.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(i >= 8 && i < 12 ? uint8_t(i - 7) : uint8_t(i * 7), got[i]) << i;
    }
    m_GLES.api.gl.glDeleteBuffers(1, &copy);
    EXPECT_EQ(0u, AllPooled()) << "immutable storage never goes back to the pool";

    // Without buffer storage the usage is an ordinary dynamic buffer.
    m_GLES.caps.glesCaps.hasBufferStorage = false;
    m_Recorder.Reset();
    BufferGLES plain(0, desc, m_Pool);
    plain.Initialize(nullptr);
    EXPECT_FALSE(plain.IsPersistentlyMapped());
    void* mapped = plain.BeginWrite(0, 0);
    ASSERT_NE(nullptr, mapped);
    plain.EndWrite(256);
    // The same description now gives a mapping that lasts only until EndWrite.
    EXPECT_EQ(1, m_Recorder.Count("glUnmapBuffer"));
}

TEST_F(BuffersGLESTest, ACounterCarryingBufferOwnsAFourByteCounter)
{
    GfxBufferDesc desc;
    desc.size = 256;
    // The two target bits combine: the usage stays the compute one, and the counter bit adds a
    // second, separate GL buffer.
    desc.target = kGfxBufferTargetCompute | kGfxBufferTargetCounter;
    BufferGLES buffer(0, desc, m_Pool);
    EXPECT_EQ(kDataBufferUsageCompute, buffer.GetUsage());
    buffer.Initialize(nullptr);
    ASSERT_NE(nullptr, buffer.GetCounterBuffer());
    EXPECT_EQ(4u, buffer.GetCounterBuffer()->GetSize());
    EXPECT_NE(0u, buffer.GetCounterBuffer()->GetBuffer());
    EXPECT_NE(buffer.GetGLName(), buffer.GetCounterBuffer()->GetBuffer());
    // Both buffers are initialized without data, so the counter must start at 0.
    EXPECT_EQ(std::vector<uint8_t>(4, 0), Contents(buffer.GetCounterBuffer()->GetBuffer(), 4));
    EXPECT_EQ(std::vector<uint8_t>(256, 0), Contents(buffer.GetGLName(), 256)) << "compute buffers start zeroed";

    GfxBufferDesc plain;
    plain.size = 256;
    plain.target = kGfxBufferTargetCompute;
    BufferGLES other(0, plain, m_Pool);
    other.Initialize(nullptr);
    // The compute bit alone brings no counter.
    EXPECT_EQ(nullptr, other.GetCounterBuffer());
}
} // namespace

namespace
{
TEST_F(BuffersGLESTest, BuffersWithoutAPoolOfTheirOwnShareTheProcesssPool)
{
    // No API is passed to the shared pool in this test, so the current one has to be the
    // fixture's.
    ASSERT_EQ(&m_GLES.api, gCurrentApiGLES);
    GfxBufferDesc desc;
    desc.size = 96;
    desc.target = kGfxBufferTargetConstant;
    {
        // Leaving out the pool argument selects the shared pool. The end of the block destroys the
        // buffer, which returns its GL buffer there and not to m_Pool.
        BufferGLES buffer(0, desc);
        EXPECT_EQ(kDataBufferUsageConstantStatic, buffer.GetUsage());
        buffer.Initialize(std::vector<uint8_t>(96, 4).data());
    }
    EXPECT_EQ(1u, DataBuffersGLES::Get().GetPooledCount(kDataBufferUsageConstantStatic));
    m_Recorder.Reset();
    DataBuffersGLES::Destroy();
    EXPECT_EQ(1, m_Recorder.Count("glDeleteBuffers")) << "the pool's buffers go with it";
    EXPECT_EQ(0u, DataBuffersGLES::Get().GetPooledCount(kDataBufferUsageConstantStatic)) << "a new pool";
    // The Get above made another pool. It is destroyed while this context is alive, so that no
    // later test inherits a pool tied to a context that is gone.
    DataBuffersGLES::Destroy();
}
} // namespace
