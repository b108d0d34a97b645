// A line renderer's strip for one camera: built by a geometry job into the shared dynamic vertex
// buffer with exactly the bytes the strip builder writes, handed to its render node, and drawn
// from there as one triangle strip (again for a second pass). Lines without a strip make no node.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererVisibilityListeners.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Camera/RendererSceneEntry.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// Stands in for the graphics device and passes work on to the null device, whose buffers the tests
// read back. It records each buffer draw on the way, and on request keeps geometry jobs back until
// ScheduleHeldJobs.
class StripDrawCapturingDevice : public NullGfxDevice
{
public:
    struct Draw
    {
        GfxBuffer* indexBuffer;
        GfxBuffer* stream;
        uint32_t stride;
        int streamCount;
        // Copied out of the call, since the caller's array need not live on after the draw
        // returns.
        std::vector<DrawBuffersRange> ranges;
    };
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        // Only the first stream is recorded. A draw without streams or strides is noted as null
        // and 0 rather than read through an empty array.
        draws.push_back(Draw{indexBuffer, streamCount > 0 ? vertexBuffers[0] : nullptr,
                             streamCount > 0 && strides != nullptr ? strides[0] : 0, streamCount,
                             std::vector<DrawBuffersRange>(ranges, ranges + rangeCount)});
        NullGfxDevice::DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
    }
    // While holding, geometry jobs are kept instead of scheduled, so a test can change what the
    // renderers hold between the schedule and the jobs' run.
    uint32_t ScheduleDynamicVBOGeometryJobs(uint32_t jobSlot, JobForEachFunc* function, JobFunc* combine,
                                            GeometryJobFenceCallback* notify, DynamicVBOGeometryJobSet* set, int count,
                                            const DynamicVBOBufferDesc* vertexChunk,
                                            const DynamicVBOBufferDesc* indexChunk) override
    {
        if (!holdGeometryJobs)
            return NullGfxDevice::ScheduleDynamicVBOGeometryJobs(jobSlot, function, combine, notify, set, count,
                                                                 vertexChunk, indexChunk);
        // The vertex chunk is copied because only a pointer to it came in. The job set is kept as
        // a pointer, so it has to stay alive until the held jobs are scheduled. The notify
        // callback and the index chunk are not kept and are replayed as null.
        held.push_back(HeldJobs{jobSlot, function, combine, set, count, *vertexChunk});
        return 0;
    }
    void ScheduleHeldJobs()
    {
        // Holding ends here for good: jobs scheduled later go straight to the null device unless
        // the test sets the flag again.
        holdGeometryJobs = false;
        for (HeldJobs& jobs : held)
            NullGfxDevice::ScheduleDynamicVBOGeometryJobs(jobs.slot, jobs.function, jobs.combine, nullptr, jobs.set,
                                                          jobs.count, &jobs.vertices, nullptr);
        held.clear();
    }
    struct HeldJobs
    {
        uint32_t slot;
        JobForEachFunc* function;
        JobFunc* combine;
        DynamicVBOGeometryJobSet* set;
        int count;
        DynamicVBOBufferDesc vertices;
    };
    std::vector<Draw> draws;
    bool holdGeometryJobs = false;
    std::vector<HeldJobs> held;
};

// Installs the capturing device for one test and offers the two steps the tests share: making a
// line on its own game object, and preparing a single render node for a renderer.
class LineGeometryJobTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        // Makes the default material up front, on the main thread, so that it exists before a line
        // with an empty material slot is prepared.
        Material::MakeDefaultMaterialForEmptySlots();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The queue is emptied while the device is still installed. Then the global device pointer
        // is reset, because m_Device is a member and goes away with the fixture.
        m_Queue.Clear(false);
        SetGfxDevice(nullptr);
        UnloadTestFixture::TearDown();
    }
    LineRenderer& AddLine(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        return *static_cast<LineRenderer*>(AddComponent(go, TypeOf<LineRenderer>()));
    }
    // Puts the renderer into a queue of exactly one node and returns that node's index, 0, or -1
    // when it has no strip. Each call clears the queue, so nodes fetched after an earlier call
    // must not be used any more.
    int32_t AddNode(Renderer& line)
    {
        m_Queue.Clear(true);
        m_Queue.GetNodeArray().resize_initialized(1, RenderNode{});
        // Made anew after every clear, as the cursor hands out pages of the queue's allocator. It
        // is a member because the prepare info holds only a pointer to it.
        m_Cursor = PageAllocatorCursor(m_Queue.GetPageAllocator());
        RenderNodePrepareInfo info{0, 0, &m_Cursor, nullptr};
        return line.AddAsRenderNode(m_Queue, info);
    }

    // Declared before the queue and therefore destroyed after it.
    StripDrawCapturingDevice m_Device;
    RenderNodeQueue m_Queue{kMemRenderer};
    PageAllocatorCursor m_Cursor;
};

TEST_F(LineGeometryJobTest, TheJobWritesTheBuildersStripAndTheNodeDrawsItAsOneStrip)
{
    LineRenderer& line = AddLine("Beam");
    line.SetPositionCount(3);
    line.SetPosition(0, Vector3f(0.0f, 0.0f, 2.0f));
    line.SetPosition(1, Vector3f(1.0f, 0.0f, 2.0f));
    line.SetPosition(2, Vector3f(1.0f, 1.0f, 3.0f));
    SetLineWidthMultiplier(line, 0.5f);
    LineRenderer* lines[] = {&line};
    const Matrix4x4f camera = Matrix4x4f::identity;
    // Stores the strip's place and size in the line and schedules the job that fills it. The
    // vertices themselves may only be read after a draw has waited for that job.
    LineRenderer::PrepareGeometryJobs(lines, 1, camera, false);

    const GeometryJobNodeData state = line.GetGeometryState();
    ASSERT_EQ(6u, state.vertexCount);
    ASSERT_NE(nullptr, state.chunk.buffer);
    EXPECT_FALSE(state.litVertices);
    // A draw addresses vertices by number, not by byte, so the chunk has to start on a whole
    // vertex. Otherwise the division for firstVertex below would lose the remainder.
    EXPECT_EQ(0u, state.chunk.offset % kLineVertexSize);

    std::vector<uint8_t> expected(6 * kLineVertexSize);
    uint8_t* cursor = expected.data();
    const Vector3f positions[] = {line.GetPosition(0), line.GetPosition(1), line.GetPosition(2)};
    // The reference strip uses the same parameters, matrices and positions as the job, so the two
    // results can be compared byte for byte.
    LineBuilder::Build(cursor, *line.GetParameters(), camera, camera, positions, nullptr, 3, false, 0.0f);

    ASSERT_EQ(0, AddNode(line));
    const RenderNode& node = m_Queue.GetNode(0);
    EXPECT_EQ(0xC, node.nodeFlags);
    ASSERT_NE(nullptr, node.drawCallback);
    EXPECT_NE(nullptr, node.batchDrawCallback);
    EXPECT_EQ(nullptr, node.cleanupCallback);

    // The second pass must produce the same draw from the same chunk: drawing a node neither uses
    // up its strip nor builds it again.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        node.drawCallback(m_Queue, 0, 0, 0);
        ASSERT_EQ(size_t(pass + 1), m_Device.draws.size());
        const StripDrawCapturingDevice::Draw& draw = m_Device.draws.back();
        EXPECT_EQ(nullptr, draw.indexBuffer);
        EXPECT_EQ(state.chunk.buffer, draw.stream);
        EXPECT_EQ(1, draw.streamCount);
        EXPECT_EQ(kLineVertexSize, draw.stride);
        ASSERT_EQ(1u, draw.ranges.size());
        EXPECT_EQ(int32_t(kPrimitiveTriangleStrip), draw.ranges[0].topology);
        EXPECT_EQ(state.chunk.offset / kLineVertexSize, draw.ranges[0].firstVertex);
        EXPECT_EQ(6u, draw.ranges[0].vertexCount);
        EXPECT_EQ(0u, draw.ranges[0].indexCount);
    }
    // The draw waited for the job: the buffer holds the builder's bytes.
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(state.chunk.buffer);
    ASSERT_NE(nullptr, bytes);
    // The strip lies at the chunk's offset plus the line's own offset within it. The second is 0
    // for a camera's first line, which is why the firstVertex check above gets by without it.
    EXPECT_EQ(0, std::memcmp(bytes + state.chunk.offset + state.vertexByteOffset, expected.data(), expected.size()));
}

TEST_F(LineGeometryJobTest, ALineWithoutAStripMakesNoNodeAndAnOversizedOneIsReported)
{
    LineRenderer& single = AddLine("Dot");
    // One point has no segment, so there is nothing to build.
    single.SetPositionCount(1);
    LineRenderer& huge = AddLine("Huge");
    // 1.1 million points with lighting data: 2.2 million 52-byte vertices, over 100 MiB.
    huge.SetPositionCount(1100000);
    // Parameters can be shared between renderers. Unshare gives this line its own and the result
    // is stored back, so that the lighting flag set next stays with this line.
    huge.GetParametersPointer() = LineParameters::Unshare(huge.GetParametersPointer());
    // The flag is what takes the line over the limit: 2.2 million vertices at 52 bytes are
    // 114,400,000 bytes, against 104,857,600 in 100 MiB. At 24 bytes they would need only
    // 52,800,000.
    huge.GetParameters()->generateLightingData = true;
    LineRenderer* lines[] = {&single, &huge};
    // Has to exist before the jobs are prepared, since that is when the message is logged.
    LogCapture capture;
    LineRenderer::PrepareGeometryJobs(lines, 2, Matrix4x4f::identity, false);
    EXPECT_TRUE(capture.Contains("Attempting to render too many vertices in a LineRenderer. Reduce position count, or "
                                 "corner vertex count."));
    // A count of 0 is how a renderer says it has no strip, both for too few points and for too
    // many vertices. AddAsRenderNode then answers -1.
    EXPECT_EQ(0u, single.GetGeometryState().vertexCount);
    EXPECT_EQ(0u, huge.GetGeometryState().vertexCount);
    EXPECT_EQ(-1, AddNode(single));
    EXPECT_EQ(-1, AddNode(huge));
}
TEST_F(LineGeometryJobTest, OneCamerasLinesShareABufferAtStrideAlignedOffsetsAndBatchPerVertexFormat)
{
    // A new line already has two points, so this one and the lit one make 4 vertices each without
    // further setup.
    LineRenderer& first = AddLine("First");
    LineRenderer& lit = AddLine("Lit");
    LineRenderer& last = AddLine("Last");
    lit.GetParametersPointer() = LineParameters::Unshare(lit.GetParametersPointer());
    lit.GetParameters()->generateLightingData = true;
    last.SetPositionCount(3);
    last.SetPosition(2, Vector3f(1.0f, 0.0f, 1.0f));
    LineRenderer* lines[] = {&first, &lit, &last};
    LineRenderer::PrepareGeometryJobs(lines, 3, Matrix4x4f::identity, false);
    const GeometryJobNodeData a = first.GetGeometryState(), b = lit.GetGeometryState(), c = last.GetGeometryState();
    ASSERT_NE(nullptr, a.chunk.buffer);
    EXPECT_EQ(a.chunk.buffer, b.chunk.buffer);
    EXPECT_EQ(a.chunk.buffer, c.chunk.buffer);
    // The lit line in between does not split the group: all three were prepared in one call and
    // share one chunk.
    EXPECT_EQ(a.jobSlot, c.jobSlot) << "one group of jobs";
    // 4 plain vertices, then 4 lit ones from the next multiple of 52, then 6 plain ones.
    EXPECT_EQ(0, a.vertexByteOffset);
    // The first strip ends at 4 * 24 = 96, which is no multiple of 52, so the lit one starts at
    // 104. It takes 4 * 52 = 208 bytes and ends at 312, which is 13 * 24, so the last strip
    // follows without a gap.
    EXPECT_EQ(104, b.vertexByteOffset);
    EXPECT_TRUE(b.litVertices);
    EXPECT_EQ(312, c.vertexByteOffset);
    EXPECT_EQ(6u, c.vertexCount);

    m_Queue.Clear(true);
    m_Queue.GetNodeArray().resize_initialized(3, RenderNode{});
    m_Cursor = PageAllocatorCursor(m_Queue.GetPageAllocator());
    // The plain lines are put next to each other in the queue, unlike in the buffer, where the lit
    // strip lies between them.
    LineRenderer* order[] = {&first, &last, &lit};
    for (int i = 0; i < 3; ++i)
    {
        RenderNodePrepareInfo info{0, i, &m_Cursor, nullptr};
        ASSERT_EQ(i, order[i]->AddAsRenderNode(m_Queue, info));
    }
    EXPECT_EQ(0xD, m_Queue.GetNode(2).nodeFlags) << "lit";
    const RenderBatchItem items[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}};
    RenderNodeBatch batch;
    batch.slots = items;
    batch.slotCount = 3;
    // One call on the first node's callback draws the whole batch of three, including the strips
    // of the other two nodes.
    m_Queue.GetNode(0).batchDrawCallback(m_Queue, batch, 0);
    // A draw call has one stride for all its ranges and firstVertex counts in that stride. Strips
    // of 24 and 52 bytes per vertex therefore can't share a call.
    ASSERT_EQ(2u, m_Device.draws.size()) << "the plain strips in one call, the lit one in another";
    ASSERT_EQ(2u, m_Device.draws[0].ranges.size());
    EXPECT_EQ(0u, m_Device.draws[0].ranges[0].firstVertex);
    EXPECT_EQ(4u, m_Device.draws[0].ranges[0].vertexCount);
    EXPECT_EQ(13u, m_Device.draws[0].ranges[1].firstVertex) << "312 / 24";
    EXPECT_EQ(6u, m_Device.draws[0].ranges[1].vertexCount);
    EXPECT_EQ(kLineVertexSize, m_Device.draws[0].stride);
    ASSERT_EQ(1u, m_Device.draws[1].ranges.size());
    EXPECT_EQ(2u, m_Device.draws[1].ranges[0].firstVertex) << "104 / 52";
    EXPECT_EQ(kLineVertexLitSize, m_Device.draws[1].stride);
}

// The two vertices of each strip pair lie apart by the width there: equal when it is zero.
std::vector<float> PairGaps(const uint8_t* vertices, size_t count)
{
    std::vector<float> gaps;
    // Steps by pairs and needs both vertices to be there, so an odd last one is left out.
    for (size_t v = 0; v + 1 < count; v += 2)
    {
        float a[3], b[3];
        // The position is the first three floats of a vertex. The step is the unlit stride, so lit
        // strips can't be measured with this.
        std::memcpy(a, vertices + v * kLineVertexSize, sizeof(a));
        std::memcpy(b, vertices + (v + 1) * kLineVertexSize, sizeof(b));
        // Adds up the differences per axis instead of taking a root. The sum is 0 exactly when the
        // two positions are equal, and never smaller than the true distance.
        gaps.push_back(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]));
    }
    return gaps;
}

// A trail that stopped emitting still gets its full vertex count, a node and a draw. Only its
// width goes to zero, so both vertices of a pair fall on the same spot.
TEST_F(LineGeometryJobTest, ATrailThatIsNotEmittingBuildsAStripOfZeroWidth)
{
    for (const bool emitting : {true, false})
    {
        SCOPED_TRACE(emitting);
        GameObject& go = MakeGameObject("Tracer");
        auto& trail = *static_cast<TrailRenderer*>(AddComponent(go, TypeOf<TrailRenderer>()));
        trail.SetEmitting(emitting);
        trail.AddPoint(Vector3f(0.0f, 0.0f, 5.0f), 0.0f);
        trail.AddPoint(Vector3f(1.0f, 0.0f, 5.0f), 0.1f);
        TrailRenderer* trails[] = {&trail};
        // The last argument is the time at which the strip is built, shortly after the two points
        // recorded at 0 and 0.1.
        TrailRenderer::PrepareGeometryJobs(trails, 1, Matrix4x4f::identity, false, 0.2f);
        const GeometryJobNodeData state = trail.GetGeometryState();
        // The trail's current position counts as a further point ahead of the recorded ones: 3
        // points with 2 vertices each.
        ASSERT_EQ(6u, state.vertexCount) << "the head and two points";
        ASSERT_EQ(0, AddNode(trail));
        EXPECT_EQ(0xA, m_Queue.GetNode(0).nodeFlags);
        // The draw comes before the bytes are read, because it is the step that waits for the job.
        m_Queue.GetNode(0).drawCallback(m_Queue, 0, 0, 0);
        const uint8_t* bytes = NullGfxDevice::GetBufferBytes(state.chunk.buffer);
        ASSERT_NE(nullptr, bytes);
        for (float gap : PairGaps(bytes + state.chunk.offset + state.vertexByteOffset, 6))
        {
            if (emitting)
                EXPECT_GT(gap, 0.5f);
            else
                EXPECT_EQ(0.0f, gap);
        }
    }
}
} // namespace

// Takes the way a camera takes instead of calling PrepareGeometryJobs directly: the listeners
// registered for a renderer type have to start the jobs themselves.
TEST_F(LineGeometryJobTest, AViewThatSeesLinesAndTrailsBuildsTheirStripsThroughTheirTypesListeners)
{
    LineRenderer& line = AddLine("Beam");
    line.SetPositionCount(3);
    line.SetPosition(0, Vector3f(0.0f, 0.0f, 2.0f));
    line.SetPosition(1, Vector3f(1.0f, 0.0f, 2.0f));
    line.SetPosition(2, Vector3f(1.0f, 1.0f, 3.0f));
    GameObject& go = MakeGameObject("Tracer");
    auto& trail = *static_cast<TrailRenderer*>(AddComponent(go, TypeOf<TrailRenderer>()));
    trail.AddPoint(Vector3f(0.0f, 0.0f, 5.0f), 0.0f);
    trail.AddPoint(Vector3f(1.0f, 0.0f, 5.0f), 0.0f);
    // Recording points builds nothing yet. The counts of 0 here show that the strips found later
    // come from the listeners.
    ASSERT_EQ(0u, line.GetGeometryState().vertexCount);
    ASSERT_EQ(0u, trail.GetGeometryState().vertexCount);

    // What a camera's render hands the listeners of each renderer type it found visible.
    ListenerViewParameters view{};
    view.worldToCamera = Matrix4x4f::identity;
    view.viewMatrix = Matrix4x4f::identity;
    BaseRenderer* lines[] = {&line};
    BaseRenderer* trails[] = {&trail};
    // Listeners are looked up by renderer type and get an array with renderers of that type alone,
    // so lines and trails go in by separate calls.
    GetRendererVisibilityListeners(kRendererLine).Invoke(lines, 1, view);
    GetRendererVisibilityListeners(kRendererTrail).Invoke(trails, 1, view);
    EXPECT_EQ(6u, line.GetGeometryState().vertexCount);
    EXPECT_EQ(6u, trail.GetGeometryState().vertexCount) << "the head and two points";
    EXPECT_EQ(0, AddNode(line));
    EXPECT_EQ(0, AddNode(trail));
    // Nothing draws these nodes: the frame's end waits for their jobs, as the player's frame does,
    // before the device and its buffers go.
    EndFrameGeometryJobs(m_Device);
}

namespace
{
// Copies a strip out of the device's buffer, assuming unlit vertices. The job must have run, so
// the callers draw the node first.
std::vector<uint8_t> HeldStripJobBytes(const GeometryJobNodeData& state)
{
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(state.chunk.buffer) + state.chunk.offset + state.vertexByteOffset;
    return std::vector<uint8_t>(bytes, bytes + state.vertexCount * kLineVertexSize);
}
} // namespace

TEST_F(LineGeometryJobTest, AJobBuildsThePositionsItWasGivenWhateverTheLineDoesBeforeItRuns)
{
    LineRenderer& moved = AddLine("Moved");
    LineRenderer& still = AddLine("Still");
    // Both lines get the same points, so one expected strip serves for the two.
    for (LineRenderer* line : {&moved, &still})
    {
        line->SetPositionCount(3);
        line->SetPosition(0, Vector3f(0.0f, 0.0f, 2.0f));
        line->SetPosition(1, Vector3f(1.0f, 0.0f, 2.0f));
        line->SetPosition(2, Vector3f(1.0f, 1.0f, 3.0f));
    }
    // Built before the line is changed, so it holds the strip of the points at the time of the
    // schedule.
    std::vector<uint8_t> expected(6 * kLineVertexSize);
    uint8_t* cursor = expected.data();
    const Vector3f positions[] = {moved.GetPosition(0), moved.GetPosition(1), moved.GetPosition(2)};
    LineBuilder::Build(cursor, *moved.GetParameters(), Matrix4x4f::identity, Matrix4x4f::identity, positions, nullptr,
                       3, false, 0.0f);

    // From here on a scheduled job only waits in the device, which opens the gap between schedule
    // and run that this test needs.
    m_Device.holdGeometryJobs = true;
    LineRenderer* lines[] = {&moved, &still};
    LineRenderer::PrepareGeometryJobs(lines, 2, Matrix4x4f::identity, false);
    // Plain pointers that add no reference, or the counts checked next would be off. After the
    // first write only the held job keeps movedHeld alive, so it is not used again once the jobs
    // are let go.
    const LinePositions* movedHeld = moved.GetPositions();
    const LinePositions* stillHeld = still.GetPositions();
    EXPECT_EQ(2, movedHeld->refCount.load()) << "the job holds the line's own positions, no copy";
    EXPECT_EQ(2, stillHeld->refCount.load());

    // The moved line writes while its job still holds the positions: it writes into a copy.
    moved.SetPosition(0, Vector3f(5.0f, 5.0f, 5.0f));
    moved.SetPositionCount(2);
    EXPECT_NE(movedHeld, moved.GetPositions());
    EXPECT_EQ(1, moved.GetPositions()->refCount.load());
    EXPECT_EQ(1, movedHeld->refCount.load()) << "only the job holds the old ones";
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 2.0f), movedHeld->points[0]);

    // Only now can the jobs run, after the line has moved and lost a point. A job that read the
    // line itself would build 2 points instead of 3.
    m_Device.ScheduleHeldJobs();
    ASSERT_EQ(0, AddNode(moved));
    m_Queue.GetNode(0).drawCallback(m_Queue, 0, 0, 0);
    EXPECT_EQ(expected, HeldStripJobBytes(moved.GetGeometryState())) << "the strip of the positions at the schedule";
    ASSERT_EQ(0, AddNode(still));
    m_Queue.GetNode(0).drawCallback(m_Queue, 0, 0, 0);
    EXPECT_EQ(expected, HeldStripJobBytes(still.GetGeometryState()));
    // No one wrote to this line, so no copy was made, and its count is back at 1 once the job is
    // done.
    EXPECT_EQ(stillHeld, still.GetPositions()) << "an unchanged line keeps its positions";
    EXPECT_EQ(1, still.GetPositions()->refCount.load()) << "the job gave its reference back";
}

// The trail's counterpart of the test above: its recorded points are shared with the job and
// copied at the first write while the job holds them.
TEST_F(LineGeometryJobTest, ATrailRecordingWhileItsJobHoldsTheRingRecordsIntoACopy)
{
    GameObject& go = MakeGameObject("Tracer");
    auto& trail = *static_cast<TrailRenderer*>(AddComponent(go, TypeOf<TrailRenderer>()));
    trail.AddPoint(Vector3f(0.0f, 0.0f, 5.0f), 0.0f);
    trail.AddPoint(Vector3f(1.0f, 0.0f, 5.0f), 0.1f);
    trail.AddPoint(Vector3f(2.0f, 1.0f, 5.0f), 0.2f);
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<float> scales(kMemTempAlloc);
    // Gathers what the job should see: the head at the origin, where the new game object stands,
    // and the three points, at the same time of 0.3 that is passed to PrepareGeometryJobs. That
    // makes 4 points and 8 vertices.
    trail.CollectStripPoints(Vector3f(0.0f, 0.0f, 0.0f), 0.3f, positions, scales);
    std::vector<uint8_t> expected(8 * kLineVertexSize);
    uint8_t* cursor = expected.data();
    // Unlike a line, a trail passes a scale per point, so the expected strip needs the collected
    // scales as well.
    LineBuilder::Build(cursor, *trail.GetParameters(), Matrix4x4f::identity, Matrix4x4f::identity, positions.data(),
                       scales.data(), positions.size(), false, 0.0f);

    m_Device.holdGeometryJobs = true;
    TrailRenderer* trails[] = {&trail};
    TrailRenderer::PrepareGeometryJobs(trails, 1, Matrix4x4f::identity, false, 0.3f);
    const TrailPoints* held = trail.GetPoints();
    EXPECT_EQ(2, held->refCount.load()) << "the job holds the trail's own ring, no copy";
    // A full ring is laid out again and grown by the point: in a copy, not under the job.
    trail.AddPoint(Vector3f(9.0f, 9.0f, 5.0f), 0.25f);
    // Emission is also taken at the schedule. Had the job asked the trail when it ran, the strip
    // would have zero width and differ from the expected one.
    trail.SetEmitting(false);
    EXPECT_NE(held, trail.GetPoints());
    EXPECT_EQ(3u, held->points.size());

    m_Device.ScheduleHeldJobs();
    // Still the count from the schedule, although the trail has recorded a fourth point by now.
    ASSERT_EQ(8u, trail.GetGeometryState().vertexCount);
    ASSERT_EQ(0, AddNode(trail));
    m_Queue.GetNode(0).drawCallback(m_Queue, 0, 0, 0);
    EXPECT_EQ(expected, HeldStripJobBytes(trail.GetGeometryState()));
}

// Five visible renderers end in three nodes. The dot has no strip, and the leaving line has one
// but is about to be removed from the scene, so both are skipped without leaving a gap in the
// queue.
TEST_F(LineGeometryJobTest, TheKindsOwnFillsMakeStripNodesOfOneSubMeshAndSkipLinesWithoutAStrip)
{
    LineRenderer& drawn = AddLine("Drawn");
    LineRenderer& dot = AddLine("Dot");
    dot.SetPositionCount(1);
    LineRenderer& leaving = AddLine("Leaving");
    LineRenderer& unfinished = AddLine("Unfinished");
    unfinished.SetMaterialCount(1); // an empty slot: its default material is the main thread's to make
    GameObject& go = MakeGameObject("Tracer");
    auto& trail = *static_cast<TrailRenderer*>(AddComponent(go, TypeOf<TrailRenderer>()));
    // One recorded point is enough for a trail, since the head supplies the second.
    trail.AddPoint(Vector3f(0.0f, 0.0f, 5.0f), 0.0f);
    LineRenderer* lines[] = {&drawn, &dot, &leaving, &unfinished};
    LineRenderer::PrepareGeometryJobs(lines, 4, Matrix4x4f::identity, false);
    TrailRenderer* trails[] = {&trail};
    TrailRenderer::PrepareGeometryJobs(trails, 1, Matrix4x4f::identity, false, 0.0f);

    BaseRenderer* visible[] = {&drawn, &dot, &leaving, &unfinished, &trail};
    std::vector<RendererSceneEntry> entries;
    std::vector<int32_t> indices;
    for (BaseRenderer* renderer : visible)
    {
        RendererSceneEntry entry{};
        entry.renderer = renderer;
        entry.staticSlot = -1;
        // Only the leaving line is marked, so nothing but this flag sets it apart from the drawn
        // one.
        entry.packed = renderer == &leaving ? kSceneRemovalPending : 0u;
        indices.push_back(int32_t(entries.size()));
        entries.push_back(entry);
    }
    // Taken after the loop has finished: the list and the scene data point into the two vectors,
    // and a later push_back could move their storage.
    const RenderNodeVisibleList list{indices.data(), int32_t(indices.size()), 0};
    const RenderNodeListSceneData sceneData{nullptr, entries.data(), int32_t(entries.size())};
    RenderNodeCullResults results;
    results.lists = &list;
    results.sceneData = &sceneData;
    results.listCount = 1;
    m_Queue.Clear(true);
    PrepareRenderNodes(results, 0, m_Queue);

    struct ExpectedNode
    {
        Renderer* renderer;
        int32_t flags;
    };
    // The unfinished line was left to the main thread, so its node comes after the job's.
    const ExpectedNode expectedNodes[] = {{&drawn, 0xC}, {&trail, 0xA}, {&unfinished, 0xC}};
    ASSERT_EQ(3u, m_Queue.GetNodeCount());
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const RenderNode& node = m_Queue.GetNode(i);
        const ExpectedNode& want = expectedNodes[i];
        EXPECT_EQ(want.renderer->GetInstanceID(), node.rendererInstanceID);
        EXPECT_EQ(want.flags, node.nodeFlags);
        EXPECT_EQ(1, node.rendererData.staticBatchInfo.subMeshCount);
        EXPECT_EQ(want.renderer->GetMaterialCount(), node.materialCount);
        ASSERT_NE(nullptr, node.drawCallback);
        EXPECT_NE(nullptr, node.batchDrawCallback);
        EXPECT_EQ(nullptr, node.cleanupCallback);
        const GeometryJobNodeData& state = want.renderer == &trail ? trail.GetGeometryState()
                                                                   : static_cast<LineRenderer*>(want.renderer)->GetGeometryState();
        ASSERT_NE(nullptr, node.customData);
        // The node has to bring along what its draw needs, the job to wait for and the place of
        // the vertices, and this must agree with the renderer's own state.
        const auto& data = *static_cast<const GeometryJobNodeData*>(node.customData);
        EXPECT_EQ(state.vertexCount, data.vertexCount);
        EXPECT_EQ(state.vertexByteOffset, data.vertexByteOffset);
        EXPECT_EQ(state.jobSlot, data.jobSlot);
        // The device collects draws over the whole test, so each node is checked by the increase
        // of one.
        const size_t drawsBefore = m_Device.draws.size();
        node.drawCallback(m_Queue, i, 0, 0);
        ASSERT_EQ(drawsBefore + 1, m_Device.draws.size());
        EXPECT_EQ(state.vertexCount, m_Device.draws.back().ranges.at(0).vertexCount);
    }
    // Node 2 is the unfinished line. Its slot was empty, so material data here means that the
    // default material was filled in on the main thread.
    ASSERT_NE(nullptr, m_Queue.GetNode(2).materials);
    EXPECT_NE(nullptr, m_Queue.GetNode(2).materials[0].sharedMaterialData) << "the default material";
    // The leaving line's job was scheduled too, but no node draws its strip, so no draw has waited
    // for it. This does so before the device goes.
    EndFrameGeometryJobs(m_Device);
}
