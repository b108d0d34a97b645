// The client's drawing with explicit buffers and its geometry jobs. Unlike most operations these
// decide by whether a render thread runs, not by whether commands are written: without one they
// call the real device at once (even while a display list records), and with one they go into the
// stream even while the calling thread holds the real device.
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxGeometryCommandRecords.h"
#include "Runtime/Logging/LogAssert.h"

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                  const uint32_t* strides, int streamCount, const DrawBuffersRange* ranges,
                                  int rangeCount, VertexDeclaration* declaration)
{
    if (!m_Threaded)
    {
        m_RealDevice->DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                  declaration);
        return;
    }
    FAIL_IF(streamCount < 0 || streamCount > 0xFFFF || rangeCount < 0 || (streamCount > 0 && vertexBuffers == nullptr) ||
                (rangeCount > 0 && ranges == nullptr),
            "DrawBuffers: %d streams and %d ranges refused", streamCount, rangeCount);
    Send(kGfxCmdDrawBuffers,
         GfxDrawBuffersCommand{uint64_t(uintptr_t(indexBuffer)), uint8_t(indexStride), uint8_t(strides != nullptr),
                               uint16_t(streamCount), uint32_t(rangeCount), uint64_t(uintptr_t(declaration))});
    for (int i = 0; i < streamCount; ++i)
        Out().WriteAddress(vertexBuffers[i]);
    if (strides != nullptr)
        Out().WriteArray(strides, sizeof(uint32_t) * uint64_t(streamCount));
    Out().WriteArray(ranges, sizeof(DrawBuffersRange) * uint64_t(rangeCount));
    Submit();
}

void GfxDeviceClient::ScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count)
{
    if (!m_Threaded)
    {
        m_RealDevice->ScheduleGeometryJobs(function, jobs, count);
        return;
    }
    FAIL_IF(count < 0 || (count > 0 && jobs == nullptr), "ScheduleGeometryJobs: %d jobs refused", count);
    Send(kGfxCmdScheduleGeometryJobs, GfxScheduleGeometryJobsCommand{uint64_t(uintptr_t(function)), count, 0});
    for (int i = 0; i < count; ++i)
        Out().WriteValue(jobs[i]);
    Submit();
}

uint32_t GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(uint32_t jobSlot, JobForEachFunc* function,
                                                         JobFunc* combine, GeometryJobFenceCallback* notify,
                                                         DynamicVBOGeometryJobSet* set, int count,
                                                         const DynamicVBOBufferDesc* vertexChunk,
                                                         const DynamicVBOBufferDesc* indexChunk)
{
    // Chunks already mapped (or none) need nothing of the render thread.
    const bool unmapped = (vertexChunk != nullptr && vertexChunk->writePointer == nullptr) ||
                          (indexChunk != nullptr && indexChunk->writePointer == nullptr);
    if (!m_Threaded || !unmapped)
        return m_RealDevice->ScheduleDynamicVBOGeometryJobs(jobSlot, function, combine, notify, set, count,
                                                            vertexChunk, indexChunk);
    GfxScheduleDynamicVBOJobsCommand record{};
    record.slot = jobSlot;
    record.function = uint64_t(uintptr_t(function));
    record.combine = uint64_t(uintptr_t(combine));
    record.notify = uint64_t(uintptr_t(notify));
    record.set = uint64_t(uintptr_t(set));
    record.count = count;
    if (vertexChunk != nullptr)
        record.vertexChunk = *vertexChunk;
    if (indexChunk != nullptr)
        record.indexChunk = *indexChunk;
    Send(kGfxCmdScheduleDynamicVBOGeometryJobs, record);
    Submit();
    return 0;
}

void GfxDeviceClient::DrawBuffersWithJobFence(const DynamicVBOBufferDesc* vertexChunk, uint32_t vertexStride,
                                              const DynamicVBOBufferDesc* indexChunk, uint32_t indexStride,
                                              uint32_t jobSlot, const DrawBuffersRange* ranges, int rangeCount,
                                              VertexDeclaration* declaration)
{
    if (!m_Threaded)
    {
        m_RealDevice->DrawBuffersWithJobFence(vertexChunk, vertexStride, indexChunk, indexStride, jobSlot, ranges,
                                              rangeCount, declaration);
        return;
    }
    FAIL_IF(rangeCount < 0 || (rangeCount > 0 && ranges == nullptr), "DrawBuffersWithJobFence: %d ranges refused",
            rangeCount);
    GfxDrawBuffersWithJobFenceCommand record{};
    if (vertexChunk != nullptr)
        record.vertexChunk = *vertexChunk;
    if (indexChunk != nullptr)
        record.indexChunk = *indexChunk;
    record.vertexStride = vertexStride;
    record.indexStride = indexStride;
    record.slot = jobSlot;
    record.rangeCount = uint32_t(rangeCount);
    record.declaration = uint64_t(uintptr_t(declaration));
    Send(kGfxCmdDrawBuffersWithJobFence, record);
    Out().WriteArray(ranges, sizeof(DrawBuffersRange) * uint64_t(rangeCount));
    Submit();
}

void GfxDeviceClient::ReleaseSharedGeometryData(const SharedMeshData* data)
{
    if (!m_Threaded)
    {
        m_RealDevice->ReleaseSharedGeometryData(data);
        return;
    }
    // The render thread drops the reference once the jobs written before have used the data.
    Send(kGfxCmdReleaseSharedGeometryData, data);
}
