// The particle geometry buffer pool: which devices it serves, how a miss grows it (the wanted
// size and count), the rebuild at the next frame and the reuse of a buffer two frames after it
// was taken. The device is the threaded client (without a render thread, so that each frame's
// callbacks run here) in front of a null device that draws from mapped buffers.
#include <gtest/gtest.h>
#include <cstring>
#include "Modules/ParticleSystem/ParticleGeometryBufferPool.h"
#include "Modules/ParticleSystem/ParticleGeometryRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
namespace bufferpool = ParticleGeometryBufferPool;

class MappedDrawNullDevice : public NullGfxDevice
{
public:
    explicit MappedDrawNullDevice(bool drawsMapped) : m_DrawsMapped(drawsMapped) {}
    bool DrawsFromMappedBuffers() const override { return m_DrawsMapped; }

private:
    bool m_DrawsMapped;
};

class ParticleGeometryBufferPoolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Client = CreateGfxDeviceClient(TEVRA_NEW(MappedDrawNullDevice, kMemGfxDevice)(true), false);
        ASSERT_NE(nullptr, m_Client);
    }
    void TearDown() override
    {
        bufferpool::Shutdown();
        if (m_Client != nullptr)
            TEVRA_DELETE(m_Client, kMemGfxDevice);
    }
    // The frame's end as the frame sync point runs it: the device callbacks, both phases.
    void EndFrame() { m_Client->InvokeRegisteredDeviceCallbacks(); }
    // The first request makes the pool (and misses: its buffers come with the frame's end).
    void StartPool()
    {
        EXPECT_EQ(nullptr, Vertices(1).buffer);
        EndFrame();
    }
    GeometryChunk Vertices(uint64_t bytes) { return bufferpool::Acquire(*m_Client, kDynamicVBOVertices, bytes); }

    GfxDeviceClient* m_Client = nullptr;
};

TEST(ParticleGeometryBufferPoolSizes, TheWantedSizeIsThePowerOfOneAndAHalfAtOrAboveTheRequest)
{
    const struct
    {
        uint64_t request;
        uint32_t wanted;
    } cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {32768, 37876}, {40000, 56815}, {60000, 85222},
        {uint64_t(1) << 40, UINT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.wanted, bufferpool::WantedSizeFor(c.request)) << c.request;
}

TEST_F(ParticleGeometryBufferPoolTest, ARequestOverTheFirstBufferMissesAndTheNextFrameRebuildsAtTheWantedSize)
{
    EXPECT_EQ(nullptr, Vertices(40000).buffer);
    bufferpool::Stats stats = bufferpool::GetStats(kDynamicVBOVertices);
    EXPECT_EQ(56815u, stats.wantedSize);
    EXPECT_EQ(uint64_t(bufferpool::kInitialVertexBytes), stats.firstBufferSize);
    // The index pool keeps its own size.
    EXPECT_EQ(bufferpool::kInitialIndexBytes, bufferpool::GetStats(kDynamicVBOIndices).wantedSize);

    EndFrame();
    stats = bufferpool::GetStats(kDynamicVBOVertices);
    EXPECT_EQ(56815u, stats.firstBufferSize);
    EXPECT_EQ(1u, stats.bufferCount);
    const GeometryChunk chunk = Vertices(40000);
    ASSERT_NE(nullptr, chunk.buffer);
    ASSERT_NE(nullptr, chunk.mapped);
    EXPECT_EQ(1, chunk.ownsBuffer);
    EXPECT_EQ(int(kDynamicVBOVertices), chunk.kind);
    EXPECT_EQ(56815u, chunk.buffer->GetSize());
    EXPECT_EQ(int(kGfxBufferUsagePersistent), chunk.buffer->GetDesc().usage);
    // The jobs write the whole range through the pointer.
    std::memset(chunk.mapped, 0x5A, 40000);
}

TEST_F(ParticleGeometryBufferPoolTest, TwoPassesOfOneFrameWithOneBufferAskForASecond)
{
    StartPool();
    const GeometryChunk first = Vertices(1000);
    ASSERT_NE(nullptr, first.buffer);
    EXPECT_EQ(nullptr, Vertices(1000).buffer);
    EXPECT_EQ(2u, bufferpool::GetStats(kDynamicVBOVertices).wantedCount);
    EndFrame();
    EXPECT_EQ(2u, bufferpool::GetStats(kDynamicVBOVertices).bufferCount);
    // The new buffer serves at once; the one of the last frame is still being drawn from.
    const GeometryChunk next = Vertices(1000);
    ASSERT_NE(nullptr, next.buffer);
    EXPECT_NE(first.buffer, next.buffer);
}

TEST_F(ParticleGeometryBufferPoolTest, ABufferComesBackTwoFramesAfterItWasTaken)
{
    StartPool();
    const GeometryChunk a = Vertices(1000);
    ASSERT_NE(nullptr, a.buffer);
    const uint32_t parityA = bufferpool::GetStats(kDynamicVBOVertices).parity;
    EndFrame();
    EXPECT_NE(parityA, bufferpool::GetStats(kDynamicVBOVertices).parity);
    // The next frame must not write what the last one's draws read.
    EXPECT_EQ(nullptr, Vertices(1000).buffer);
    EndFrame();
    EXPECT_EQ(parityA, bufferpool::GetStats(kDynamicVBOVertices).parity);
    const GeometryChunk again = Vertices(1000);
    EXPECT_EQ(a.buffer, again.buffer);
    EXPECT_EQ(a.mapped, again.mapped);
}

TEST_F(ParticleGeometryBufferPoolTest, TheRangeComesFromThePoolOnceItHasABufferElseFromTheDynamicBuffer)
{
    const DynamicVBOBufferDesc first = AcquireParticleGeometryRange(*m_Client, kDynamicVBOVertices, 2000);
    ASSERT_NE(nullptr, first.buffer);
    EXPECT_NE(int(kGfxBufferUsagePersistent), first.buffer->GetDesc().usage);
    EXPECT_EQ(first.buffer->GetSize(), uint64_t(first.count)) << "a job buffer of its own is the set's end to end";
    EndFrame();
    m_Client->GetDynamicVBO().EndFrame();
    const DynamicVBOBufferDesc pooled = AcquireParticleGeometryRange(*m_Client, kDynamicVBOVertices, 2000);
    ASSERT_NE(nullptr, pooled.buffer);
    EXPECT_EQ(int(kGfxBufferUsagePersistent), pooled.buffer->GetDesc().usage);
    EXPECT_NE(nullptr, pooled.writePointer);
    EXPECT_EQ(2000u, pooled.count);
    EXPECT_EQ(1u, pooled.elementSize);
    EXPECT_EQ(0u, pooled.offset);
}

TEST(ParticleGeometryBufferPoolDevices, OnlyTheThreadedClientOverADeviceDrawingFromMappedBuffersIsServed)
{
    StartObjectModelForTests();
    // The device itself, without a client: never.
    MappedDrawNullDevice* direct = TEVRA_NEW(MappedDrawNullDevice, kMemGfxDevice)(true);
    EXPECT_FALSE(bufferpool::AppliesTo(*direct));
    EXPECT_EQ(nullptr, bufferpool::Acquire(*direct, kDynamicVBOVertices, 100).buffer);
    direct->InvokeRegisteredDeviceCallbacks();
    EXPECT_EQ(nullptr, bufferpool::Acquire(*direct, kDynamicVBOVertices, 100).buffer);
    // No pool was made for it.
    EXPECT_EQ(0u, bufferpool::GetStats(kDynamicVBOVertices).wantedSize);
    TEVRA_DELETE(direct, kMemGfxDevice);

    // A client over a device that must unmap before it draws: never either.
    GfxDeviceClient* client = CreateGfxDeviceClient(TEVRA_NEW(MappedDrawNullDevice, kMemGfxDevice)(false), false);
    ASSERT_NE(nullptr, client);
    EXPECT_FALSE(bufferpool::AppliesTo(*client));
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(nullptr, bufferpool::Acquire(*client, kDynamicVBOVertices, 100).buffer);
        client->InvokeRegisteredDeviceCallbacks();
    }
    const DynamicVBOBufferDesc range = AcquireParticleGeometryRange(*client, kDynamicVBOVertices, 100);
    ASSERT_NE(nullptr, range.buffer);
    EXPECT_NE(int(kGfxBufferUsagePersistent), range.buffer->GetDesc().usage);
    EXPECT_EQ(0u, bufferpool::GetStats(kDynamicVBOVertices).wantedSize);
    client->GetDynamicVBO().EndFrame();
    TEVRA_DELETE(client, kMemGfxDevice);
}

TEST_F(ParticleGeometryBufferPoolTest, ShutdownReleasesEveryBufferAndAFreshPoolStartsOver)
{
    StartPool();
    ASSERT_NE(nullptr, Vertices(1000).buffer);
    EXPECT_EQ(nullptr, Vertices(100000).buffer);
    EndFrame(); // the rebuild retires the first buffer
    bufferpool::Shutdown();
    EXPECT_EQ(0u, bufferpool::GetStats(kDynamicVBOVertices).bufferCount);
    // The frame callback is gone with the pool; a new request makes a new pool.
    EndFrame();
    EXPECT_EQ(nullptr, Vertices(1000).buffer);
    EXPECT_EQ(uint64_t(bufferpool::kInitialVertexBytes), bufferpool::GetStats(kDynamicVBOVertices).firstBufferSize);
}
} // namespace
