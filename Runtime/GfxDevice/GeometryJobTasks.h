#pragma once
// Geometry jobs: job functions that write generated geometry (particles, dynamic batches) straight
// into GPU buffers from job threads. The device maps the destination buffers, hands each job its
// write pointers, schedules it, and later waits for it and ends the buffer writes so the GPU may
// read them. The bookkeeping is one engine-wide table of job slots: the main thread reserves a
// slot number per job and frame, the device operations fill and end slots, and the frame sync
// point ends every slot reserved in the frame and restarts the numbering.
//
// A slot belongs to whoever schedules into it until it is ended: a schedule fills it on the calling
// thread (the render thread for what goes through the command stream, the main thread for a group
// whose chunk the caller already mapped), and the device's thread ends it. Other threads read every
// record meanwhile (a schedule looks for the slots still mapping its buffer), so a record changes
// only under the table's exclusive side and is read under its shared side.
//
//   uint32_t slot = GetGeometryJobTasks().ReserveJobSlot();
//   device.ScheduleDynamicVBOGeometryJobs(slot, WriteJob, FreeJobs, nullptr, &set, count, &vb, &ib);
//   device.DrawBuffersWithJobFence(&vb, stride, &ib, 2, slot, &range, 1, declaration);
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

class GfxBuffer;
class GfxDevice;
struct DynamicVBOBufferDesc;

// What a slot holds.
enum GeometryJobSlotKind : int32_t
{
    kGeometryJobMappedBuffers = 0, // device buffers mapped for writing
    kGeometryJobUpload = 1,        // temporary memory uploaded into a buffer when ended
};

struct GeometryJobSlot
{
    int32_t kind = kGeometryJobMappedBuffers;
    JobFence fence;
    uint8_t active = 0;
    // Mapped buffers: the vertex buffer; upload: the destination buffer.
    GfxBuffer* buffer = nullptr;
    // Mapped buffers: the index buffer (a GfxBuffer); upload: the temporary memory.
    void* second = nullptr;
    // Mapped buffers: bytes to end on the vertex buffer; upload: bytes to upload.
    uint32_t size = 0;
    // Mapped buffers: bytes to end on the index buffer.
    uint32_t secondSize = 0;
    // Where a dynamic-buffer group's space starts in the two buffers.
    uint32_t vertexOffset = 0;
    uint32_t indexOffset = 0;
    // The buffers the jobs wrote, kept once the slot is ended so that every draw of the frame
    // (several nodes or passes) finds the geometry; forgotten at the frame's end.
    GfxBuffer* placedVertices = nullptr;
    GfxBuffer* placedIndices = nullptr;
    uint8_t placed = 0;
};

// The data of a buffer job begins with this; the schedule fills it before the job runs.
struct GeometryJobData
{
    void* vertexWrite;
    void* indexWrite;
    uint32_t vertexBytes;
    uint32_t indexBytes;
};

// One buffer job (either buffer may be null).
struct GeometryJobInstruction
{
    int32_t slot;
    GeometryJobData* data;
    GfxBuffer* vertexBuffer;
    uint32_t vertexOffset;
    uint32_t vertexBytes;
    GfxBuffer* indexBuffer;
    uint32_t indexOffset;
    uint32_t indexBytes;
};
static_assert(sizeof(GeometryJobInstruction) == 48, "buffer-job records are 48 bytes");

// One upload job: the first field of its data receives the temporary memory.
struct GeometryUploadJobInstruction
{
    int32_t slot;
    void** data;
    GfxBuffer* buffer;
    uint32_t bytes;
};
static_assert(sizeof(GeometryUploadJobInstruction) == 32, "upload-job records are 32 bytes");

// One job of a group that writes into the device's dynamic buffer at its own offset.
struct DynamicVBOGeometryJob
{
    void* vertexWrite;
    void* indexWrite;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t vertexStride;
    uint32_t indexStride;
};
static_assert(sizeof(DynamicVBOGeometryJob) == 32, "dynamic-buffer job records are 32 bytes");

// What a dynamic-buffer group is handed: its job records (whose write pointers the schedule
// fills) and the caller's own data. The job function is called with the set and a job index,
// the combine function with the set once every job ran.
struct DynamicVBOGeometryJobSet
{
    DynamicVBOGeometryJob* jobs;
    void* userData;
};

// Told the fence of what was just scheduled.
typedef void GeometryJobFenceCallback(const JobFence& fence);

class GeometryJobTasks
{
public:
    static constexpr uint32_t kSlotGrowth = 128;

    explicit GeometryJobTasks(MemLabelId label);
    ~GeometryJobTasks();
    GeometryJobTasks(const GeometryJobTasks&) = delete;
    GeometryJobTasks& operator=(const GeometryJobTasks&) = delete;

    // The next slot number. On the main thread it first waits (through the main device) for the
    // fence the last frame end left, so that numbers are not reused while the render thread
    // still ends the last frame's slots.
    uint32_t ReserveJobSlot();

    // Maps each buffer the jobs name once, over the range they name together (an earlier slot that
    // still maps it is ended first), fills each job's data and schedules it; the jobs run once
    // this returns. The slot of a buffer's last job ends the buffer, after every job writing it.
    void ScheduleGeometryJobs(GfxDevice& device, JobFunc* function, const GeometryJobInstruction* jobs, int count);
    // Gives each job temporary memory that is uploaded into its buffer when the slot ends.
    void ScheduleGeometryUploadJobs(JobFunc* function, GeometryJobFenceCallback* notify,
                                    const GeometryUploadJobInstruction* jobs, int count);
    // Maps one region of the dynamic buffer for the whole group (resolving descriptions that name
    // no buffer yet through the device's dynamic buffer) and schedules the group in the slot.
    void ScheduleDynamicVBOGeometryJobs(GfxDevice& device, uint32_t slot, JobForEachFunc* function, JobFunc* combine,
                                        GeometryJobFenceCallback* notify, DynamicVBOGeometryJobSet* set, int count,
                                        const DynamicVBOBufferDesc* vertexChunk, const DynamicVBOBufferDesc* indexChunk);
    // Waits for the slot's jobs and ends its buffers; nothing for an inactive slot.
    void EndGeometryJob(GfxDevice& device, uint32_t slot);

    // The buffers and offsets of an active slot (false when it is not active).
    bool GetSlot(uint32_t slot, GeometryJobSlot& out);
    // The slot's record while its geometry is placed: from its schedule until the frame's end,
    // ended or not (false otherwise).
    bool GetPlacedSlot(uint32_t slot, GeometryJobSlot& out);
    // Frame end, after slots 0 to count - 1 were ended: their geometry is no longer drawable.
    void ForgetPlacements(uint32_t count);

    // Frame end: the number of slots reserved this frame, leaving 0.
    uint32_t TakeReservedSlotCount() { return m_NextSlot.exchange(0, std::memory_order_acq_rel); }
    // The CPU fence the next reservation on the main thread waits for (0: none).
    void SetPendingFence(uint32_t fence) { m_PendingFence.store(fence, std::memory_order_release); }
    uint32_t GetPendingFence() const { return m_PendingFence.load(std::memory_order_acquire); }
    size_t GetSlotCapacity();

private:
    void EnsureCapacity(uint32_t slotCount);
    // Ends every active slot that still holds a write mapping of the buffer, so that it can be
    // mapped again (a buffer takes one write mapping at a time).
    void EndSlotsMapping(GfxDevice& device, const GfxBuffer* buffer);
    // Waits, without holding the table, for a job the slot's fence still names (a slot taken
    // again); then the schedule stores the new job's fence. Records are read under the table's
    // shared side and changed under its exclusive side, held only for that: nothing waits, runs
    // jobs or calls the device while holding it.
    void WaitForSlotFence(uint32_t slotNumber);
    void SetSlotFence(uint32_t slotNumber, const JobFence& fence);

    dynamic_array<GeometryJobSlot> m_Slots;
    std::atomic<uint32_t> m_NextSlot{0};
    std::atomic<uint32_t> m_PendingFence{0};
    ReadWriteSpinLock m_SlotsLock;
    ReadWriteSpinLock m_EndLock;
};

// The engine-wide table, made by the device layer's initialisation (or on first use).
GeometryJobTasks& GetGeometryJobTasks();
// Ends the frame's geometry jobs on the device: every slot reserved this frame, then a CPU fence
// that the next frame's first reservation waits for.
void EndFrameGeometryJobs(GfxDevice& device);
