#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

namespace
{
uint32_t RoundUpTo(uint32_t value, uint32_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}
} // namespace

GeometryJobTasks::GeometryJobTasks(MemLabelId label) : m_Slots(label) {}

GeometryJobTasks::~GeometryJobTasks() = default;

uint32_t GeometryJobTasks::ReserveJobSlot()
{
    if (Thread::IsMainThread() && IsGfxDevice())
    {
        if (const uint32_t fence = m_PendingFence.exchange(0, std::memory_order_acq_rel); fence != 0)
            GetGfxDevice().WaitOnCPUFence(fence);
    }
    return m_NextSlot.fetch_add(1, std::memory_order_relaxed);
}

size_t GeometryJobTasks::GetSlotCapacity()
{
    ReadWriteSpinLock::AutoReadLock lock(m_SlotsLock);
    return m_Slots.size();
}

namespace
{
// How many slots a set of jobs needs (one past the highest slot it names), or -1, logged, for a
// set that cannot be scheduled: no job function, a bad count, or a job without a slot or data.
template <class Job>
int SlotsNeeded(bool hasFunction, const Job* jobs, int count, const char* what)
{
    FAIL_IF_V(!hasFunction || count < 0 || (count > 0 && jobs == nullptr), -1, "ScheduleGeometryJobs: %d %ss refused",
              count, what);
    int needed = 0;
    for (int i = 0; i < count; ++i)
    {
        FAIL_IF_V(jobs[i].slot < 0 || jobs[i].data == nullptr, -1, "ScheduleGeometryJobs: %s %d has no slot or data",
                  what, i);
        needed = std::max(needed, jobs[i].slot + 1);
    }
    return needed;
}

// A slot taken for a new job: active, of its kind, with no buffer to end yet.
void StartSlot(GeometryJobSlot& slot, GeometryJobSlotKind kind)
{
    slot.kind = kind;
    slot.active = 1;
    slot.buffer = nullptr;
    slot.second = nullptr;
    slot.size = slot.secondSize = 0;
    slot.placedVertices = slot.placedIndices = nullptr;
    slot.placed = 1;
}
} // namespace

void GeometryJobTasks::EnsureCapacity(uint32_t slotCount)
{
    const size_t wanted = RoundUpTo(slotCount, kSlotGrowth);
    {
        ReadWriteSpinLock::AutoReadLock lock(m_SlotsLock);
        if (m_Slots.size() >= wanted)
            return;
    }
    ReadWriteSpinLock::AutoWriteLock lock(m_SlotsLock);
    if (m_Slots.size() < wanted)
        m_Slots.resize_initialized(wanted, GeometryJobSlot());
}

namespace
{
// One buffer the jobs of a schedule write into: mapped once over the range they name together,
// and ended by the slot of the last job naming it, which runs after every other job writing it.
struct GeometryJobMapping
{
    GfxBuffer* buffer;
    uint64_t begin;
    uint64_t end;
    uint8_t* write;
    int lastJob;
};

GeometryJobMapping* FindMapping(dynamic_array<GeometryJobMapping>& mappings, const GfxBuffer* buffer)
{
    for (GeometryJobMapping& mapping : mappings)
    {
        if (mapping.buffer == buffer)
            return &mapping;
    }
    return nullptr;
}

// A range past the end of a buffer of known size is not mapped: its job gets no pointer there.
bool JobRangeFits(const GfxBuffer& buffer, uint32_t offset, uint32_t bytes)
{
    return buffer.GetSize() == 0 || uint64_t(offset) + bytes <= buffer.GetSize();
}

void AddJobRange(dynamic_array<GeometryJobMapping>& mappings, GfxBuffer* buffer, uint32_t offset, uint32_t bytes,
                 int jobIndex)
{
    if (buffer == nullptr)
        return;
    FAIL_IF(!JobRangeFits(*buffer, offset, bytes),
            "ScheduleGeometryJobs: job %d writes %u bytes at %u into a buffer of %llu; it writes none there", jobIndex,
            bytes, offset, (unsigned long long)buffer->GetSize());
    if (GeometryJobMapping* mapping = FindMapping(mappings, buffer))
    {
        mapping->begin = std::min<uint64_t>(mapping->begin, offset);
        mapping->end = std::max<uint64_t>(mapping->end, uint64_t(offset) + bytes);
        mapping->lastJob = jobIndex;
        return;
    }
    mappings.push_back(GeometryJobMapping{buffer, offset, uint64_t(offset) + bytes, nullptr, jobIndex});
}

// The job's pointer into its mapped buffer, or null when the buffer was not mapped for it.
void* JobWritePointer(dynamic_array<GeometryJobMapping>& mappings, const GfxBuffer* buffer, uint32_t offset,
                      uint32_t bytes)
{
    if (buffer == nullptr || !JobRangeFits(*buffer, offset, bytes))
        return nullptr;
    const GeometryJobMapping* mapping = FindMapping(mappings, buffer);
    return mapping != nullptr && mapping->write != nullptr ? mapping->write + (offset - mapping->begin) : nullptr;
}
} // namespace

void GeometryJobTasks::ScheduleGeometryJobs(GfxDevice& device, JobFunc* function, const GeometryJobInstruction* jobs,
                                            int count)
{
    const int slotCount = SlotsNeeded(function != nullptr, jobs, count, "job");
    if (slotCount <= 0)
        return;
    // Every buffer is mapped once for all the jobs that name it, before the slot table is held:
    // ending an earlier slot that still maps one of them waits for its jobs, and a wait while
    // holding the table would stall its growth on another thread for as long.
    dynamic_array<GeometryJobMapping> mappings(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
    {
        AddJobRange(mappings, jobs[i].vertexBuffer, jobs[i].vertexOffset, jobs[i].vertexBytes, i);
        AddJobRange(mappings, jobs[i].indexBuffer, jobs[i].indexOffset, jobs[i].indexBytes, i);
    }
    for (GeometryJobMapping& mapping : mappings)
    {
        EndSlotsMapping(device, mapping.buffer);
        mapping.write = static_cast<uint8_t*>(
            device.BeginBufferWrite(mapping.buffer, uint32_t(mapping.begin), uint32_t(mapping.end - mapping.begin)));
    }
    EnsureCapacity(uint32_t(slotCount));

    // The table is held only to read and write slot records: waiting for a slot's earlier job and
    // scheduling (which runs a job at once when there is no job queue) happen without it.
    dynamic_array<JobFence> fences(kMemTempAlloc);
    fences.resize_initialized(size_t(count), JobFence());
    dynamic_array<JobFence> earlier(kMemTempAlloc);
    JobBatch batch(JobBatch::kFlagNoDefaultDependency);
    for (int i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& job = jobs[i];
        WaitForSlotFence(uint32_t(job.slot));

        void* vertexWrite = JobWritePointer(mappings, job.vertexBuffer, job.vertexOffset, job.vertexBytes);
        void* indexWrite = JobWritePointer(mappings, job.indexBuffer, job.indexOffset, job.indexBytes);
        earlier.clear();
        {
            ReadWriteSpinLock::AutoWriteLock lock(m_SlotsLock);
            GeometryJobSlot& slot = m_Slots[size_t(job.slot)];
            StartSlot(slot, kGeometryJobMappedBuffers);
            slot.fence = JobFence();
            slot.vertexOffset = job.vertexOffset;
            slot.indexOffset = job.indexOffset;
            if (vertexWrite != nullptr)
                slot.placedVertices = job.vertexBuffer;
            if (indexWrite != nullptr)
                slot.placedIndices = job.indexBuffer;
            // The slot of a buffer's last job ends its mapping, so that job waits for the earlier
            // jobs writing the same buffer.
            for (const GeometryJobMapping& mapping : mappings)
            {
                if (mapping.lastJob != i || mapping.write == nullptr)
                    continue;
                if (mapping.buffer == job.vertexBuffer)
                {
                    slot.buffer = mapping.buffer;
                    slot.size = uint32_t(mapping.end - mapping.begin);
                }
                else
                {
                    slot.second = mapping.buffer;
                    slot.secondSize = uint32_t(mapping.end - mapping.begin);
                }
                for (int j = 0; j < i; ++j)
                {
                    if (jobs[j].vertexBuffer == mapping.buffer || jobs[j].indexBuffer == mapping.buffer)
                        earlier.push_back(fences[size_t(j)]);
                }
            }
        }
        job.data->vertexWrite = vertexWrite;
        job.data->vertexBytes = job.vertexBytes;
        job.data->indexWrite = indexWrite;
        job.data->indexBytes = job.indexBytes;
        JobFence dependency;
        if (!earlier.empty())
            CombineJobFences(dependency, &batch, earlier.data(), uint32_t(earlier.size()));
        JobFence fence;
        batch.ScheduleJob(fence, function, job.data, dependency);
        fences[size_t(i)] = fence;
        SetSlotFence(uint32_t(job.slot), fence);
    }
    batch.Kick(true);
}

void GeometryJobTasks::ScheduleGeometryUploadJobs(JobFunc* function, GeometryJobFenceCallback* notify,
                                                  const GeometryUploadJobInstruction* jobs, int count)
{
    const int slotCount = SlotsNeeded(function != nullptr, jobs, count, "upload job");
    if (slotCount <= 0)
        return;
    EnsureCapacity(uint32_t(slotCount));
    JobBatch batch(JobBatch::kFlagNoDefaultDependency);
    for (int i = 0; i < count; ++i)
    {
        const GeometryUploadJobInstruction& job = jobs[i];
        WaitForSlotFence(uint32_t(job.slot));
        void* memory = nullptr;
        if (job.buffer != nullptr && job.bytes > 0)
            memory = TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, job.bytes, 16);
        {
            ReadWriteSpinLock::AutoWriteLock lock(m_SlotsLock);
            GeometryJobSlot& slot = m_Slots[size_t(job.slot)];
            StartSlot(slot, kGeometryJobUpload);
            slot.fence = JobFence();
            if (memory != nullptr)
            {
                slot.buffer = job.buffer;
                slot.second = memory;
                slot.size = job.bytes;
            }
        }
        *job.data = memory;
        JobFence fence;
        batch.ScheduleJob(fence, function, job.data);
        SetSlotFence(uint32_t(job.slot), fence);
        if (notify != nullptr)
            notify(fence);
    }
    batch.Kick(true);
}

void GeometryJobTasks::ScheduleDynamicVBOGeometryJobs(GfxDevice& device, uint32_t slotNumber, JobForEachFunc* function,
                                                      JobFunc* combine, GeometryJobFenceCallback* notify,
                                                      DynamicVBOGeometryJobSet* set, int count,
                                                      const DynamicVBOBufferDesc* vertexChunk,
                                                      const DynamicVBOBufferDesc* indexChunk)
{
    // A refused group never runs, so its clean-up runs here: the group owns its job data.
    if (function == nullptr || set == nullptr || count < 0 || (count > 0 && set->jobs == nullptr) ||
        slotNumber == uint32_t(-1))
    {
        TEVRA_LOG_ERROR("ScheduleDynamicVBOGeometryJobs: %d jobs refused", count);
        if (combine != nullptr && set != nullptr)
            combine(set);
        return;
    }
    // The space of the whole group; each job starts at a multiple of its own stride.
    uint64_t vertexTotal = 0;
    uint64_t indexTotal = 0;
    for (int i = 0; i < count; ++i)
    {
        const DynamicVBOGeometryJob& job = set->jobs[i];
        vertexTotal = RoundUpTo(uint32_t(vertexTotal), job.vertexStride) + uint64_t(job.vertexCount) * job.vertexStride;
        indexTotal = RoundUpTo(uint32_t(indexTotal), job.indexStride) + uint64_t(job.indexCount) * job.indexStride;
    }

    // Descriptions made where the device does not run take their space now.
    DynamicVBOBufferDesc vertices = vertexChunk != nullptr ? *vertexChunk : DynamicVBOBufferDesc();
    DynamicVBOBufferDesc indices = indexChunk != nullptr ? *indexChunk : DynamicVBOBufferDesc();
    if (vertexChunk != nullptr && vertices.buffer == nullptr && vertices.count > 0)
        vertices = device.GetDynamicVBO().AllocateBufferChunk(vertices.kind, vertices.count, vertices.elementSize);
    if (indexChunk != nullptr && indices.buffer == nullptr && indices.count > 0)
        indices = device.GetDynamicVBO().AllocateBufferChunk(indices.kind, indices.count, indices.elementSize);
    auto map = [&](DynamicVBOBufferDesc& desc, uint64_t total) -> uint8_t* {
        if (desc.buffer == nullptr)
            return nullptr;
        if (desc.writePointer != nullptr)
            return static_cast<uint8_t*>(desc.writePointer);
        const uint64_t room = uint64_t(desc.count) * desc.elementSize;
        FAIL_IF_V(total > room, nullptr,
                  "ScheduleDynamicVBOGeometryJobs: the jobs write %llu bytes into a chunk of %llu; nothing is written",
                  (unsigned long long)total, (unsigned long long)room);
        if (total == 0)
            return nullptr;
        // An earlier group that writes into the same shared buffer holds its mapping until it is
        // ended: end it first (waiting for its jobs) rather than lose this group's geometry.
        EndSlotsMapping(device, desc.buffer);
        // A chunk that is its whole buffer is mapped whole: no byte of it outside the jobs' range
        // is anyone's, so a device may give the write fresh storage instead of keeping (copying)
        // what the buffer held around the range.
        const bool wholeBuffer = desc.offset == 0 && room == desc.buffer->GetSize();
        desc.writePointer =
            device.BeginBufferWrite(desc.buffer, desc.offset, uint32_t(wholeBuffer ? room : total));
        FAIL_IF_V(desc.writePointer == nullptr, nullptr,
                  "ScheduleDynamicVBOGeometryJobs: %llu bytes at %u could not be mapped; the group writes nothing",
                  (unsigned long long)total, desc.offset);
        return static_cast<uint8_t*>(desc.writePointer);
    };
    uint8_t* vertexWrite = map(vertices, vertexTotal);
    uint8_t* indexWrite = map(indices, indexTotal);

    uint64_t vertexAt = 0;
    uint64_t indexAt = 0;
    for (int i = 0; i < count; ++i)
    {
        DynamicVBOGeometryJob& job = set->jobs[i];
        vertexAt = RoundUpTo(uint32_t(vertexAt), job.vertexStride);
        indexAt = RoundUpTo(uint32_t(indexAt), job.indexStride);
        job.vertexWrite = vertexWrite != nullptr && job.vertexCount > 0 ? vertexWrite + vertexAt : nullptr;
        job.indexWrite = indexWrite != nullptr && job.indexCount > 0 ? indexWrite + indexAt : nullptr;
        vertexAt += uint64_t(job.vertexCount) * job.vertexStride;
        indexAt += uint64_t(job.indexCount) * job.indexStride;
    }

    EnsureCapacity(slotNumber + 1);
    WaitForSlotFence(slotNumber);
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_SlotsLock);
        GeometryJobSlot& slot = m_Slots[slotNumber];
        slot.fence = JobFence();
        slot.kind = kGeometryJobMappedBuffers;
        slot.active = 1;
        slot.placed = 1;
        slot.placedVertices = vertexWrite != nullptr ? vertices.buffer : nullptr;
        slot.placedIndices = indexWrite != nullptr ? indices.buffer : nullptr;
        // Only mapped buffers are ended; a buffer already mapped by the caller is the caller's to end.
        const bool vertexMappedHere =
            vertexWrite != nullptr && (vertexChunk == nullptr || vertexChunk->writePointer == nullptr);
        const bool indexMappedHere =
            indexWrite != nullptr && (indexChunk == nullptr || indexChunk->writePointer == nullptr);
        slot.buffer = vertexMappedHere ? vertices.buffer : nullptr;
        slot.second = indexMappedHere ? indices.buffer : nullptr;
        slot.size = vertexMappedHere ? uint32_t(vertexTotal) : 0;
        slot.secondSize = indexMappedHere ? uint32_t(indexTotal) : 0;
        slot.vertexOffset = vertices.offset;
        slot.indexOffset = indices.offset;
    }
    JobFence fence;
    ScheduleJobForEach(fence, function, set, uint32_t(count), combine);
    SetSlotFence(slotNumber, fence);
    if (notify != nullptr)
        notify(fence);
}

void GeometryJobTasks::WaitForSlotFence(uint32_t slotNumber)
{
    JobFence previous;
    {
        ReadWriteSpinLock::AutoReadLock lock(m_SlotsLock);
        previous = m_Slots[slotNumber].fence;
    }
    SyncFence(previous);
}

void GeometryJobTasks::SetSlotFence(uint32_t slotNumber, const JobFence& fence)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_SlotsLock);
    m_Slots[slotNumber].fence = fence;
}

bool GeometryJobTasks::GetSlot(uint32_t slotNumber, GeometryJobSlot& out)
{
    ReadWriteSpinLock::AutoReadLock lock(m_SlotsLock);
    if (slotNumber >= m_Slots.size() || !m_Slots[slotNumber].active)
        return false;
    out = m_Slots[slotNumber];
    return true;
}

bool GeometryJobTasks::GetPlacedSlot(uint32_t slotNumber, GeometryJobSlot& out)
{
    ReadWriteSpinLock::AutoReadLock lock(m_SlotsLock);
    if (slotNumber >= m_Slots.size() || !m_Slots[slotNumber].placed)
        return false;
    out = m_Slots[slotNumber];
    return true;
}

void GeometryJobTasks::ForgetPlacements(uint32_t count)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_SlotsLock);
    for (size_t i = 0; i < std::min<size_t>(count, m_Slots.size()); ++i)
    {
        GeometryJobSlot& slot = m_Slots[i];
        if (slot.active)
            continue;
        slot.placed = 0;
        slot.placedVertices = slot.placedIndices = nullptr;
    }
}

void GeometryJobTasks::EndSlotsMapping(GfxDevice& device, const GfxBuffer* buffer)
{
    dynamic_array<uint32_t> holders(kMemTempAlloc);
    {
        ReadWriteSpinLock::AutoReadLock lock(m_SlotsLock);
        for (size_t i = 0; i < m_Slots.size(); ++i)
        {
            const GeometryJobSlot& slot = m_Slots[i];
            if (slot.active && slot.kind == kGeometryJobMappedBuffers && (slot.buffer == buffer || slot.second == buffer))
                holders.push_back(uint32_t(i));
        }
    }
    for (uint32_t slot : holders)
        EndGeometryJob(device, slot);
}

void GeometryJobTasks::EndGeometryJob(GfxDevice& device, uint32_t slotNumber)
{
    JobFence fence;
    {
        ReadWriteSpinLock::AutoReadLock lock(m_SlotsLock);
        if (slotNumber >= m_Slots.size() || !m_Slots[slotNumber].active)
            return;
        fence = m_Slots[slotNumber].fence;
    }
    if (fence.HasGroup())
    {
        SyncFence(fence);
        SetSlotFence(slotNumber, fence);
    }
    // The buffers are ended from a copy of the record, without holding the table (a device call
    // may copy a whole upload); the record stays active until they are, so no schedule maps them
    // again in between, and ends are one at a time.
    ReadWriteSpinLock::AutoWriteLock endLock(m_EndLock);
    GeometryJobSlot slot;
    {
        ReadWriteSpinLock::AutoReadLock lock(m_SlotsLock);
        slot = m_Slots[slotNumber];
    }
    if (!slot.active)
        return;
    if (slot.kind == kGeometryJobMappedBuffers)
    {
        if (slot.buffer != nullptr)
            device.EndBufferWrite(slot.buffer, slot.size);
        if (slot.second != nullptr)
            device.EndBufferWrite(static_cast<GfxBuffer*>(slot.second), slot.secondSize);
    }
    else if (slot.buffer != nullptr && slot.second != nullptr)
    {
        // The job's bytes land at the start of the destination buffer; a buffer that programs
        // read (a particle renderer's instance data) takes them as compute buffers take data.
        if ((slot.buffer->GetDesc().target & kGfxBufferTargetCompute) != 0)
            device.SetComputeBufferData(slot.buffer, slot.second, slot.size, 0);
        else if (void* mapped = device.BeginBufferWrite(slot.buffer, 0, slot.size))
        {
            memcpy(mapped, slot.second, slot.size);
            device.EndBufferWrite(slot.buffer, slot.size);
        }
        TEVRA_FREE(kMemTempJobAlloc, slot.second);
    }
    ReadWriteSpinLock::AutoWriteLock lock(m_SlotsLock);
    GeometryJobSlot& ended = m_Slots[slotNumber];
    ended.buffer = nullptr;
    ended.second = nullptr;
    ended.active = 0;
}

GeometryJobTasks& GetGeometryJobTasks()
{
    static GeometryJobTasks s_Tasks(kMemGfxDevice);
    return s_Tasks;
}

void EndFrameGeometryJobs(GfxDevice& device)
{
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    device.EndGeometryJobs(int(tasks.TakeReservedSlotCount()));
    device.InvokeRegisteredDeviceCallbacks();
    tasks.SetPendingFence(device.InsertCPUFence());
}
