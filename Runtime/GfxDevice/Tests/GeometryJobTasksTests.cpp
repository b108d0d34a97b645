// Geometry jobs: slots grow in steps, buffers are mapped for the jobs and ended once, the jobs of
// a dynamic-buffer group write at their own aligned offsets, uploads land at the start of their
// buffer, and the frame's end ends every slot it reserved and restarts the numbering.
#include <gtest/gtest.h>
#include <cstddef>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/Tests/CapturingGfxDevice.h"

namespace
{
GfxBuffer* MakeBuffer(GfxDevice& device, uint64_t size, int target = kGfxBufferTargetVertex)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    return device.CreateBuffer(desc);
}

// A buffer job's data: the pointers and counts the schedule fills, then the byte it writes.
struct FillJob
{
    GeometryJobData header;
    uint8_t value;
};

void FillBuffers(void* data)
{
    FillJob& job = *static_cast<FillJob*>(data);
    if (job.header.vertexWrite != nullptr)
        std::memset(job.header.vertexWrite, job.value, job.header.vertexBytes);
    if (job.header.indexWrite != nullptr)
        std::memset(job.header.indexWrite, job.value + 1, job.header.indexBytes);
}

TEST(GeometryJobTasks, ASlotBeyondTheTableGrowsItInStepsOf128)
{
    NullGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    EXPECT_EQ(tasks.GetSlotCapacity(), 0u);
    GfxBuffer* buffer = MakeBuffer(device, 64);
    FillJob data{{}, 7};
    const GeometryJobInstruction job{300, &data.header, buffer, 0, 16, nullptr, 0, 0};
    tasks.ScheduleGeometryJobs(device, &FillBuffers, &job, 1);
    EXPECT_EQ(tasks.GetSlotCapacity(), 384u);
    tasks.EndGeometryJob(device, 300);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(buffer)[15], 7);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(buffer)[16], 0) << "only the mapped range is written";
    device.DeleteBuffer(buffer);
}

TEST(GeometryJobTasks, AJobWhoseVertexBufferCannotBeMappedRunsWithoutItAndEndsOnlyItsIndices)
{
    NullGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    GfxBuffer* vertices = MakeBuffer(device, 32);
    GfxBuffer* indices = MakeBuffer(device, 32, kGfxBufferTargetIndex);
    FillJob data{{}, 3};
    // 16 bytes at 24 do not fit a buffer of 32.
    const GeometryJobInstruction job{0, &data.header, vertices, 24, 16, indices, 4, 8};
    tasks.ScheduleGeometryJobs(device, &FillBuffers, &job, 1);
    const size_t endsBefore = device.CountCalls("EndBufferWrite");
    tasks.EndGeometryJob(device, 0);
    EXPECT_EQ(device.CountCalls("EndBufferWrite") - endsBefore, 1u) << "the index buffer alone is ended";
    EXPECT_EQ(data.header.vertexWrite, nullptr);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(indices)[4], 4);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(indices)[11], 4);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(indices)[12], 0);

    // Ending it again finds the slot inactive.
    tasks.EndGeometryJob(device, 0);
    EXPECT_EQ(device.CountCalls("EndBufferWrite") - endsBefore, 1u);
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
}

void NoteJob(void* data, unsigned int index)
{
    DynamicVBOGeometryJobSet& set = *static_cast<DynamicVBOGeometryJobSet*>(data);
    DynamicVBOGeometryJob& job = set.jobs[index];
    if (job.vertexWrite != nullptr)
        std::memset(job.vertexWrite, int(index + 1), size_t(job.vertexCount) * job.vertexStride);
}

int g_Combined = 0;
void NoteCombine(void*)
{
    ++g_Combined;
}

TEST(GeometryJobTasks, JobsOfADynamicGroupStartAtMultiplesOfTheirOwnStride)
{
    NullGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    DynamicVBOGeometryJob jobs[2] = {{nullptr, nullptr, 3, 0, 12, 2}, {nullptr, nullptr, 2, 0, 16, 2}};
    DynamicVBOGeometryJobSet set{jobs, nullptr};
    const DynamicVBOBufferDesc vertexChunk = device.GetDynamicVBO().AllocateBufferChunk(kDynamicVBOVertices, 80, 1);
    ASSERT_NE(vertexChunk.buffer, nullptr);
    g_Combined = 0;
    tasks.ScheduleDynamicVBOGeometryJobs(device, 5, &NoteJob, &NoteCombine, nullptr, &set, 2, &vertexChunk, nullptr);
    // 36 bytes rounded up to 48 for the second job; 48 + 32 = 80 in all.
    EXPECT_EQ(static_cast<uint8_t*>(jobs[1].vertexWrite) - static_cast<uint8_t*>(jobs[0].vertexWrite), 48);
    GeometryJobSlot slot;
    ASSERT_TRUE(tasks.GetSlot(5, slot));
    EXPECT_EQ(slot.size, 80u);
    EXPECT_EQ(slot.second, nullptr) << "no index chunk";
    tasks.EndGeometryJob(device, 5);
    EXPECT_EQ(g_Combined, 1);
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(vertexChunk.buffer) + vertexChunk.offset;
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[35], 1);
    EXPECT_EQ(bytes[36], 0) << "the gap before the second job";
    EXPECT_EQ(bytes[48], 2);
    EXPECT_EQ(bytes[79], 2);
    EXPECT_FALSE(tasks.GetSlot(5, slot)) << "ended";
}

TEST(GeometryJobTasks, AGroupAskingMoreThanItsChunkHoldsWritesNothing)
{
    NullGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    DynamicVBOGeometryJob job{nullptr, nullptr, 10, 0, 12, 2};
    DynamicVBOGeometryJobSet set{&job, nullptr};
    const DynamicVBOBufferDesc vertexChunk = device.GetDynamicVBO().AllocateBufferChunk(kDynamicVBOVertices, 9, 12);
    tasks.ScheduleDynamicVBOGeometryJobs(device, 0, &NoteJob, nullptr, nullptr, &set, 1, &vertexChunk, nullptr);
    EXPECT_EQ(job.vertexWrite, nullptr);
    tasks.EndGeometryJob(device, 0);
}

// Like a GPU buffer, one write mapping per buffer at a time: a second begin before the end fails.
class SingleMappingGfxDevice : public NullGfxDevice
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
    {
        for (const GfxBuffer* held : m_Mapped)
            if (held == buffer)
                return nullptr;
        void* write = NullGfxDevice::BeginBufferWrite(buffer, offset, size);
        if (write != nullptr)
            m_Mapped.push_back(buffer);
        return write;
    }
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override
    {
        for (size_t i = 0; i < m_Mapped.size(); ++i)
            if (m_Mapped[i] == buffer)
            {
                m_Mapped.erase(m_Mapped.begin() + std::ptrdiff_t(i));
                break;
            }
        NullGfxDevice::EndBufferWrite(buffer, bytesWritten);
    }

private:
    std::vector<const GfxBuffer*> m_Mapped;
};

// Remembers the range of each mapping and the bytes of each end.
class MappedRangeGfxDevice : public NullGfxDevice
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
    {
        begins.push_back({offset, size});
        return NullGfxDevice::BeginBufferWrite(buffer, offset, size);
    }
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override
    {
        ends.push_back(bytesWritten);
        NullGfxDevice::EndBufferWrite(buffer, bytesWritten);
    }
    std::vector<std::pair<uint32_t, uint32_t>> begins;
    std::vector<uint32_t> ends;
};

TEST(GeometryJobTasks, AChunkThatIsItsWholeBufferIsMappedWholeAndEndedWithWhatTheJobsWrote)
{
    MappedRangeGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    GfxBuffer* own = MakeBuffer(device, 256);
    DynamicVBOBufferDesc whole;
    whole.buffer = own;
    whole.count = 256;
    whole.elementSize = 1;
    DynamicVBOGeometryJob job{nullptr, nullptr, 3, 0, 12, 2};
    DynamicVBOGeometryJobSet set{&job, nullptr};
    tasks.ScheduleDynamicVBOGeometryJobs(device, 0, &NoteJob, nullptr, nullptr, &set, 1, &whole, nullptr);
    ASSERT_EQ(1u, device.begins.size());
    EXPECT_EQ(std::make_pair(0u, 256u), device.begins[0]) << "nobody's bytes around the range are kept";
    tasks.EndGeometryJob(device, 0);
    ASSERT_EQ(1u, device.ends.size());
    EXPECT_EQ(36u, device.ends[0]) << "what the jobs wrote";

    // A chunk of a shared buffer maps only the jobs' bytes: the rest is other chunks'.
    const DynamicVBOBufferDesc shared = device.GetDynamicVBO().AllocateBufferChunk(kDynamicVBOVertices, 10, 12);
    ASSERT_NE(nullptr, shared.buffer);
    ASSERT_LT(uint64_t(120), shared.buffer->GetSize());
    tasks.ScheduleDynamicVBOGeometryJobs(device, 1, &NoteJob, nullptr, nullptr, &set, 1, &shared, nullptr);
    ASSERT_EQ(2u, device.begins.size());
    EXPECT_EQ(std::make_pair(shared.offset, 36u), device.begins[1]);
    tasks.EndGeometryJob(device, 1);
    device.DeleteBuffer(own);
}

TEST(GeometryJobTasks, TwoGroupsWritingIntoOneSharedBufferBothLandTheirGeometry)
{
    SingleMappingGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    DynamicVBO& vbo = device.GetDynamicVBO();
    const DynamicVBOBufferDesc first = vbo.AllocateBufferChunk(kDynamicVBOVertices, 2, 12);
    const DynamicVBOBufferDesc second = vbo.AllocateBufferChunk(kDynamicVBOVertices, 3, 12);
    ASSERT_EQ(first.buffer, second.buffer) << "one shared buffer";
    DynamicVBOGeometryJob firstJob{nullptr, nullptr, 2, 0, 12, 2};
    DynamicVBOGeometryJob secondJob[2] = {{nullptr, nullptr, 1, 0, 12, 2}, {nullptr, nullptr, 2, 0, 12, 2}};
    DynamicVBOGeometryJobSet firstSet{&firstJob, nullptr};
    DynamicVBOGeometryJobSet secondSet{secondJob, nullptr};
    // Both groups are scheduled before either is ended, as renderers do within a frame.
    tasks.ScheduleDynamicVBOGeometryJobs(device, 0, &NoteJob, nullptr, nullptr, &firstSet, 1, &first, nullptr);
    tasks.ScheduleDynamicVBOGeometryJobs(device, 1, &NoteJob, nullptr, nullptr, &secondSet, 2, &second, nullptr);
    EXPECT_NE(secondJob[0].vertexWrite, nullptr) << "the second group gets somewhere to write";
    tasks.EndGeometryJob(device, 1);
    tasks.EndGeometryJob(device, 0);
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(first.buffer);
    EXPECT_EQ(bytes[first.offset], 1);
    EXPECT_EQ(bytes[first.offset + 23], 1);
    EXPECT_EQ(bytes[second.offset], 1);
    EXPECT_EQ(bytes[second.offset + 12], 2);
    EXPECT_EQ(bytes[second.offset + 35], 2);
}

// A group whose chunk its caller already mapped fills its slot on the caller's thread (the main
// thread, while the render thread schedules and ends groups of its own, each schedule looking
// through every slot for the ones that still map its buffer): each record is whole, placed at its
// offset, and holds nothing for the device to end, since the mapping is the caller's.
TEST(GeometryJobTasks, GroupsOnCallerMappedChunksFillTheirSlotsWhileTheDeviceThreadSchedulesOthers)
{
    NullGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    constexpr uint32_t kCallerSlots = 64;
    constexpr uint32_t kChunkBytes = 48;
    GfxBuffer* callers = MakeBuffer(device, kCallerSlots * kChunkBytes);
    std::vector<uint8_t> mapped(kCallerSlots * kChunkBytes, 0);
    // Many rounds on both threads, so that the two hold the table at once and the sanitizer sees
    // the fills and the scans side by side. Each fill has its own job records: a job of an earlier
    // round may still be reading its own.
    constexpr uint32_t kRounds = 40;
    std::vector<DynamicVBOGeometryJob> callerJobs(kCallerSlots * kRounds,
                                                  DynamicVBOGeometryJob{nullptr, nullptr, 4, 0, 12, 2});
    std::vector<DynamicVBOGeometryJobSet> callerSets(kCallerSlots * kRounds);
    std::atomic<bool> go{false};
    std::thread caller([&] {
        while (!go.load(std::memory_order_acquire))
            std::this_thread::yield();
        for (uint32_t i = 0; i < kCallerSlots * kRounds; ++i)
        {
            const uint32_t index = i % kCallerSlots;
            DynamicVBOBufferDesc chunk;
            chunk.buffer = callers;
            chunk.offset = index * kChunkBytes;
            chunk.count = kChunkBytes;
            chunk.elementSize = 1;
            chunk.writePointer = mapped.data() + index * kChunkBytes;
            callerSets[i] = DynamicVBOGeometryJobSet{&callerJobs[i], nullptr};
            tasks.ScheduleDynamicVBOGeometryJobs(device, 1 + index, &NoteJob, nullptr, nullptr, &callerSets[i], 1,
                                                 &chunk, nullptr);
        }
    });
    go.store(true, std::memory_order_release);
    for (uint32_t round = 0; round < kCallerSlots * kRounds / 4; ++round)
    {
        const DynamicVBOBufferDesc chunk = device.GetDynamicVBO().AllocateBufferChunk(kDynamicVBOVertices, 2, 12);
        DynamicVBOGeometryJob job{nullptr, nullptr, 2, 0, 12, 2};
        DynamicVBOGeometryJobSet set{&job, nullptr};
        tasks.ScheduleDynamicVBOGeometryJobs(device, 0, &NoteJob, nullptr, nullptr, &set, 1, &chunk, nullptr);
        tasks.EndGeometryJob(device, 0);
        EXPECT_NE(job.vertexWrite, nullptr) << "round " << round;
    }
    caller.join();
    for (uint32_t i = 0; i < kCallerSlots; ++i)
    {
        tasks.EndGeometryJob(device, 1 + i);
        GeometryJobSlot slot;
        ASSERT_TRUE(tasks.GetPlacedSlot(1 + i, slot)) << "slot " << 1 + i;
        EXPECT_EQ(slot.placedVertices, callers);
        EXPECT_EQ(slot.vertexOffset, i * kChunkBytes);
        EXPECT_EQ(slot.buffer, nullptr) << "the caller ends its own mapping";
        EXPECT_EQ(mapped[i * kChunkBytes], 1);
        EXPECT_EQ(mapped[i * kChunkBytes + 47], 1);
    }
    device.DeleteBuffer(callers);
}

TEST(GeometryJobTasks, BufferJobsNamingOneBufferMapItOnceAndItsLastSlotEndsItAfterEveryWriter)
{
    SingleMappingGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    GfxBuffer* vertices = MakeBuffer(device, 64);
    GfxBuffer* indices = MakeBuffer(device, 32, kGfxBufferTargetIndex);
    FillJob first{{}, 1};
    FillJob second{{}, 5};
    // Both jobs write the vertex buffer, at 8 and at 32; only the first writes indices.
    const GeometryJobInstruction jobs[2] = {{0, &first.header, vertices, 8, 16, indices, 0, 8},
                                            {1, &second.header, vertices, 32, 16, nullptr, 0, 0}};
    const size_t beginsBefore = device.CountCalls("BeginBufferWrite");
    tasks.ScheduleGeometryJobs(device, &FillBuffers, jobs, 2);
    EXPECT_EQ(device.CountCalls("BeginBufferWrite") - beginsBefore, 2u) << "each buffer once";
    ASSERT_NE(first.header.vertexWrite, nullptr);
    ASSERT_NE(second.header.vertexWrite, nullptr) << "the second job writes into the same mapping";
    EXPECT_EQ(static_cast<uint8_t*>(second.header.vertexWrite) - static_cast<uint8_t*>(first.header.vertexWrite), 24);

    // Ending the second slot ends the vertex mapping, once the first job wrote too.
    const size_t endsBefore = device.CountCalls("EndBufferWrite");
    tasks.EndGeometryJob(device, 1);
    EXPECT_EQ(device.CountCalls("EndBufferWrite") - endsBefore, 1u);
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(vertices);
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[23], 1);
    EXPECT_EQ(bytes[24], 0);
    EXPECT_EQ(bytes[32], 5);
    EXPECT_EQ(bytes[47], 5);
    tasks.EndGeometryJob(device, 0);
    EXPECT_EQ(device.CountCalls("EndBufferWrite") - endsBefore, 2u) << "the first slot ends the index buffer alone";
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(indices)[7], 2);

    // The buffer is free to be mapped again.
    FillJob again{{}, 9};
    const GeometryJobInstruction next{2, &again.header, vertices, 0, 8, nullptr, 0, 0};
    tasks.ScheduleGeometryJobs(device, &FillBuffers, &next, 1);
    EXPECT_NE(again.header.vertexWrite, nullptr);
    tasks.EndGeometryJob(device, 2);
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
}

TEST(GeometryJobTasks, ABufferJobOnABufferAnEarlierSlotStillMapsEndsThatSlotFirst)
{
    SingleMappingGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    GfxBuffer* vertices = MakeBuffer(device, 64);
    FillJob first{{}, 3};
    FillJob second{{}, 4};
    const GeometryJobInstruction earlier{0, &first.header, vertices, 0, 16, nullptr, 0, 0};
    const GeometryJobInstruction later{1, &second.header, vertices, 16, 16, nullptr, 0, 0};
    tasks.ScheduleGeometryJobs(device, &FillBuffers, &earlier, 1);
    tasks.ScheduleGeometryJobs(device, &FillBuffers, &later, 1);
    ASSERT_NE(second.header.vertexWrite, nullptr) << "the later job gets somewhere to write";
    GeometryJobSlot slot;
    EXPECT_FALSE(tasks.GetSlot(0, slot)) << "the earlier slot was ended";
    tasks.EndGeometryJob(device, 1);
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(vertices);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[15], 3);
    EXPECT_EQ(bytes[16], 4);
    EXPECT_EQ(bytes[31], 4);
    device.DeleteBuffer(vertices);
}

// A buffer job that holds its slot until released (or, should the release never come, for ten
// seconds at most, so a stall shows as a failure instead of a hang).
struct GatedGeometryJob
{
    GeometryJobData header;
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> releasedInTime{false};
};

void FillWhenReleased(void* data)
{
    GatedGeometryJob& job = *static_cast<GatedGeometryJob*>(data);
    job.started.store(true);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!job.release.load() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    job.releasedInTime.store(job.release.load());
    if (job.header.vertexWrite != nullptr)
        std::memset(job.header.vertexWrite, 6, job.header.vertexBytes);
}

void WriteNothing(void*) {}

// The job system for one test, when the executable runs without one (the job must run on a worker
// while the schedule waits for it).
struct GeometryJobWorkersScope
{
    bool made = !IsJobSystemCreated();
    GeometryJobWorkersScope()
    {
        if (made)
            CreateJobSystem(2);
    }
    ~GeometryJobWorkersScope()
    {
        if (made)
            DestroyJobSystem();
    }
};

TEST(GeometryJobTasks, ABufferJobScheduleWaitingForAnEarlierSlotLetsTheTableGrowMeanwhile)
{
    GeometryJobWorkersScope workers;
    SingleMappingGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    GfxBuffer* vertices = MakeBuffer(device, 64);
    GatedGeometryJob earlier;
    const GeometryJobInstruction first{0, &earlier.header, vertices, 0, 16, nullptr, 0, 0};
    tasks.ScheduleGeometryJobs(device, &FillWhenReleased, &first, 1);

    // While the next schedule waits for the earlier slot, another thread grows the slot table and
    // only then lets the earlier job finish: a wait that held the table would stall the growth.
    void* uploadData = nullptr;
    std::thread grower([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!earlier.started.load() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const GeometryUploadJobInstruction grow{700, &uploadData, nullptr, 0};
        tasks.ScheduleGeometryUploadJobs(&WriteNothing, nullptr, &grow, 1);
        earlier.release.store(true);
    });
    FillJob later{{}, 8};
    const GeometryJobInstruction second{1, &later.header, vertices, 16, 16, nullptr, 0, 0};
    tasks.ScheduleGeometryJobs(device, &FillBuffers, &second, 1);
    grower.join();
    EXPECT_TRUE(earlier.releasedInTime.load()) << "the table grew while the schedule waited";
    EXPECT_GE(tasks.GetSlotCapacity(), 768u);
    ASSERT_NE(later.header.vertexWrite, nullptr);
    tasks.EndGeometryJob(device, 1);
    tasks.EndGeometryJob(device, 700);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(vertices)[0], 6);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(vertices)[16], 8);
    device.DeleteBuffer(vertices);
}

TEST(GeometryJobTasks, ARefusedGroupStillRunsItsCleanUp)
{
    NullGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    DynamicVBOGeometryJob job{nullptr, nullptr, 1, 0, 12, 2};
    DynamicVBOGeometryJobSet set{&job, nullptr};
    const DynamicVBOBufferDesc chunk = device.GetDynamicVBO().AllocateBufferChunk(kDynamicVBOVertices, 1, 12);
    struct RefusedGroup
    {
        const char* name;
        JobForEachFunc* function;
        uint32_t slot;
        int count;
    };
    const RefusedGroup groups[] = {{"no job function", nullptr, 0, 1},
                                   {"no slot", &NoteJob, uint32_t(-1), 1},
                                   {"negative count", &NoteJob, 0, -1}};
    for (const RefusedGroup& group : groups)
    {
        SCOPED_TRACE(group.name);
        g_Combined = 0;
        tasks.ScheduleDynamicVBOGeometryJobs(device, group.slot, group.function, &NoteCombine, nullptr, &set,
                                             group.count, &chunk, nullptr);
        EXPECT_EQ(g_Combined, 1) << "the clean-up frees the job data";
        GeometryJobSlot slot;
        EXPECT_FALSE(tasks.GetSlot(0, slot)) << "nothing scheduled";
    }
}

struct UploadJob
{
    void* memory;
    uint8_t value;
};
void WriteUpload(void* data)
{
    UploadJob& job = *static_cast<UploadJob*>(data);
    if (job.memory != nullptr)
        std::memset(job.memory, job.value, 24);
}
int g_Notified = 0;
void NoteFence(const JobFence&)
{
    ++g_Notified;
}

TEST(GeometryJobTasks, AnUploadLandsAtTheStartOfItsBufferWhenTheSlotEnds)
{
    NullGfxDevice device;
    GeometryJobTasks tasks(kMemGfxDevice);
    GfxBuffer* buffer = MakeBuffer(device, 64);
    UploadJob data{nullptr, 9};
    const GeometryUploadJobInstruction job{2, &data.memory, buffer, 24};
    g_Notified = 0;
    tasks.ScheduleGeometryUploadJobs(&WriteUpload, &NoteFence, &job, 1);
    EXPECT_EQ(g_Notified, 1);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(buffer)[0], 0) << "nothing reaches the buffer before the end";
    tasks.EndGeometryJob(device, 2);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(buffer)[0], 9);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(buffer)[23], 9);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(buffer)[24], 0);
    device.DeleteBuffer(buffer);
}

TEST(GeometryJobTasks, TheFrameSyncEndsEverySlotOfTheFrameAndNumberingRestarts)
{
    CapturingDevice device;
    MainDeviceScope scope(device);
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    device.SetFrameSyncPoint(kFrameSyncEndOfFrame);
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncForce); // whatever earlier code reserved
    GfxBuffer* buffer = MakeBuffer(device, 64);
    std::vector<FillJob> data(5, FillJob{{}, 1});
    std::vector<uint32_t> slots;
    for (int i = 0; i < 5; ++i)
    {
        slots.push_back(tasks.ReserveJobSlot());
        data[size_t(i)].value = uint8_t(i + 1);
    }
    EXPECT_EQ(slots, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    // Slot 3 maps bytes 24 to 31; the others map nothing.
    const GeometryJobInstruction job{3, &data[3].header, buffer, 24, 8, nullptr, 0, 0};
    device.ScheduleGeometryJobs(&FillBuffers, &job, 1);
    const size_t endsBefore = device.CountCalls("EndGeometryJob");
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncEndOfFrame);
    EXPECT_EQ(device.CountCalls("EndGeometryJob") - endsBefore, 5u);
    EXPECT_EQ(NullGfxDevice::GetBufferBytes(buffer)[24], 4);
    EXPECT_EQ(tasks.ReserveJobSlot(), 0u);
    EXPECT_EQ(tasks.TakeReservedSlotCount(), 1u);
    device.DeleteBuffer(buffer);
}

// A frame whose slots were never ended by a frame sync (a test, or a shutdown mid-frame): the
// device's destruction ends them while their buffers still exist, so the next device's first
// frame end finds no slot naming a deleted buffer.
TEST(GeometryJobTasks, DestroyingTheDeviceEndsTheSlotsItsFrameLeftOpen)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncForce); // whatever earlier code reserved
    const uint32_t slot = tasks.ReserveJobSlot();
    DynamicVBOGeometryJob job{nullptr, nullptr, 3, 0, 12, 2};
    DynamicVBOGeometryJobSet set{&job, nullptr};
    const DynamicVBOBufferDesc chunk = GetGfxDevice().GetDynamicVBO().AllocateBufferChunk(kDynamicVBOVertices, 3, 12);
    ASSERT_NE(nullptr, chunk.buffer);
    GetGfxDevice().ScheduleDynamicVBOGeometryJobs(slot, &NoteJob, nullptr, nullptr, &set, 1, &chunk, nullptr);
    GeometryJobSlot open;
    ASSERT_TRUE(tasks.GetSlot(slot, open)) << "scheduled and mapped";
    DestroyGfxDevice();
    EXPECT_FALSE(tasks.GetSlot(slot, open)) << "ended with its device";
    EXPECT_EQ(0u, tasks.TakeReservedSlotCount());
}

TEST(GeometryJobTasks, EndingSlotMinusOneDoesNothing)
{
    NullGfxDevice device;
    uint32_t slot = uint32_t(-1);
    device.EndGeometryJob(slot);
    EXPECT_EQ(slot, uint32_t(-1));
}
} // namespace
