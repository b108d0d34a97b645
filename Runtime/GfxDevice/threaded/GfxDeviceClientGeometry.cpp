// The client's drawing with explicit buffers and its geometry jobs. Unlike most operations these
// decide by whether a render thread runs, not by whether commands are written: without one they
// call the real device at once (even while a display list records). With one they go into the
// stream, except while the calling thread holds the real device outside a recording: then they
// are drawn at once on that thread, like every other operation, for the render thread has given
// the device up and must not touch it until it is handed back.
#include <cstring>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxGeometryCommandRecords.h"
#include "Runtime/GfxDevice/SharedCallbackData.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Logging/LogAssert.h"

// Sends draws from explicit buffers, dynamic batches, geometry jobs and the release of the shared
// data they use, either straight to the real device or as records for the render thread. A
// streamed call writes a fixed-size header with Send, then its variable-length arrays, and usually
// ends with Submit. The header holds the counts by which the reader finds the end of each array,
// so the order of the writes is part of the format. Objects cross as addresses and must outlive
// the command, while ranges, strides and job instructions are copied.
void GfxDeviceClient::DrawBatch(const GfxBatchDescription& batch)
{
    // A batch description has no stream form here, so it is drawn only when the call can go
    // directly to the real device.
    FAIL_IF(!ForwardsSynchronous(), "DrawBatch is not supported while the render thread runs the graphics commands");
    m_RealDevice->DrawBatch(batch);
}

// With two streams, strides and three ranges, the stream gets the header, two buffer addresses,
// two 32-bit strides and three ranges, in that order.
void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                  const uint32_t* strides, int streamCount, const DrawBuffersRange* ranges,
                                  int rangeCount, VertexDeclaration* declaration)
{
    if (DrawsForward())
    {
        m_RealDevice->DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                  declaration);
        return;
    }
    // Checked before Send, so that a refused draw never leaves a header without its arrays in the
    // stream. The upper limit comes from the header's 16-bit stream count: 65535 fits, while 65536
    // would be stored as 0. A null array is accepted as long as its count is zero.
    FAIL_IF(streamCount < 0 || streamCount > 0xFFFF || rangeCount < 0 || (streamCount > 0 && vertexBuffers == nullptr) ||
                (rangeCount > 0 && ranges == nullptr),
            "DrawBuffers: %d streams and %d ranges refused", streamCount, rangeCount);
    // The flag after the index stride tells the reader whether a stride array follows the
    // addresses; without it the ranges could not be located.
    Send(kGfxCmdDrawBuffers,
         GfxDrawBuffersCommand{uint64_t(uintptr_t(indexBuffer)), uint8_t(indexStride), uint8_t(strides != nullptr),
                               uint16_t(streamCount), uint32_t(rangeCount), uint64_t(uintptr_t(declaration))});
    // Only the buffers' addresses are written, not their contents, so each buffer must still exist
    // when the render thread draws.
    for (int i = 0; i < streamCount; ++i)
        Out().WriteAddress(vertexBuffers[i]);
    if (strides != nullptr)
        Out().WriteArray(strides, sizeof(uint32_t) * uint64_t(streamCount));
    // Copied by value, so the caller may reuse its range array as soon as the call returns.
    Out().WriteArray(ranges, sizeof(DrawBuffersRange) * uint64_t(rangeCount));
    Submit();
}

// Works like DrawBuffers, but no ranges follow the strides: the draw's arguments come from a
// buffer named by its ID and an offset, both held in the header.
void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                          const uint32_t* strides, int streamCount, VertexDeclaration* declaration,
                                          ComputeBufferID arguments, uint32_t argumentsOffset)
{
    if (DrawsForward())
    {
        m_RealDevice->DrawBuffersIndirect(indexBuffer, indexStride, vertexBuffers, strides, streamCount, declaration,
                                          arguments, argumentsOffset);
        return;
    }
    // There is no range count to check here; the stream limit is again what the 16-bit header
    // field can hold.
    FAIL_IF(streamCount < 0 || streamCount > 0xFFFF || (streamCount > 0 && vertexBuffers == nullptr),
            "DrawBuffersIndirect: %d streams refused", streamCount);
    GfxDrawBuffersIndirectCommand header = {};
    header.indexBuffer = uint64_t(uintptr_t(indexBuffer));
    header.indexStride = uint8_t(indexStride);
    header.hasStrides = strides != nullptr ? 1 : 0;
    header.streamCount = uint16_t(streamCount);
    header.declaration = uint64_t(uintptr_t(declaration));
    header.arguments = arguments;
    header.argumentsOffset = argumentsOffset;
    Send(kGfxCmdDrawBuffersIndirect, header);
    // Addresses first, then the optional strides, matching the order in DrawBuffers.
    for (int i = 0; i < streamCount; ++i)
        Out().WriteAddress(vertexBuffers[i]);
    if (strides != nullptr)
        Out().WriteArray(strides, sizeof(uint32_t) * uint64_t(streamCount));
    Submit();
}

// Only plain numbers cross, so nothing of the caller's has to outlive the call.
void GfxDeviceClient::ReserveSharedGeometryBuffer(int kind, uint64_t elementCount, uint32_t stride)
{
    if (DrawsForward())
    {
        m_RealDevice->ReserveSharedGeometryBuffer(kind, elementCount, stride);
        return;
    }
    GfxReserveSharedGeometryBufferCommand record = {};
    record.kind = kind;
    record.elementCount = elementCount;
    record.stride = int32_t(stride);
    Send(kGfxCmdReserveSharedGeometryBuffer, record);
    Submit();
}

// Opens a batch that DynamicBatchMesh fills and EndDynamicBatching closes. All three choose their
// path separately through DrawsForward, so its answer must not change between them, or one batch
// would be split between the stream and direct calls.
void GfxDeviceClient::BeginDynamicBatching(uint32_t shaderChannels, uint32_t channelsInDynamicVBO, uint32_t stride,
                                           const void* channelInfo, uint32_t vertexCount, uint32_t indexCount,
                                           GfxPrimitiveType topology)
{
    if (DrawsForward())
    {
        m_RealDevice->BeginDynamicBatching(shaderChannels, channelsInDynamicVBO, stride, channelInfo, vertexCount,
                                           indexCount, topology);
        return;
    }
    GfxBeginDynamicBatchingCommand record = {};
    record.shaderChannels = shaderChannels;
    record.channelsInDynamicVBO = channelsInDynamicVBO;
    record.stride = stride;
    // The channel description crosses as an address, so it must stay readable until the render
    // thread has run this command.
    record.channelInfo = uint64_t(uintptr_t(channelInfo));
    record.vertexCount = vertexCount;
    record.indexCount = indexCount;
    record.topology = uint32_t(topology);
    // Not submitted here: the Submit of the next mesh or of the batch's end hands this record over
    // with its own.
    Send(kGfxCmdBeginDynamicBatching, record);
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& world, const uint8_t* vertices, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                       uint64_t layoutWord, uint32_t flags, uint32_t color)
{
    if (DrawsForward())
    {
        m_RealDevice->DynamicBatchMesh(world, vertices, firstVertex, vertexCount, indices, indexCount, layoutWord,
                                       flags, color);
        return;
    }
    // The vertex and index memory travels by address: the caller keeps it until the batch is drawn.
    GfxDynamicBatchMeshCommand record = {};
    const uint64_t vertexAddress = uint64_t(uintptr_t(vertices)), indexAddress = uint64_t(uintptr_t(indices));
    // Packed by hand without gaps, so the offsets are the format and the reader must use the same
    // ones. The matrix fills bytes 0 to 63, the vertex address 64 to 71, and the color ends the
    // record at byte 108. The layout word starts at 92, which is not a multiple of 8, so it is
    // copied bytewise instead of being stored through a 64-bit pointer.
    memcpy(record.bytes, &world, 64);
    memcpy(record.bytes + 64, &vertexAddress, 8);
    memcpy(record.bytes + 72, &firstVertex, 4);
    memcpy(record.bytes + 76, &vertexCount, 4);
    memcpy(record.bytes + 80, &indexAddress, 8);
    memcpy(record.bytes + 88, &indexCount, 4);
    memcpy(record.bytes + 92, &layoutWord, 8);
    memcpy(record.bytes + 100, &flags, 4);
    memcpy(record.bytes + 104, &color, 4);
    Send(kGfxCmdDynamicBatchMesh, record);
    Submit();
}

void GfxDeviceClient::EndDynamicBatching(uint32_t transformType)
{
    if (DrawsForward())
    {
        m_RealDevice->EndDynamicBatching(transformType);
        return;
    }
    // The transform type is the whole payload; the meshes were already written by the calls before
    // it.
    Send(kGfxCmdEndDynamicBatching, transformType);
    Submit();
}

// The streamed form is left without a Submit, so it travels with whatever is submitted next.
void GfxDeviceClient::AddBatchingStats()
{
    if (DrawsForward())
        m_RealDevice->AddBatchingStats();
    else
        Send(kGfxCmdAddBatchingStats);
}

void GfxDeviceClient::ScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count)
{
    if (DrawsForward())
    {
        m_RealDevice->ScheduleGeometryJobs(function, jobs, count);
        return;
    }
    // A negative count must not reach the header, where the reader takes it as the number of
    // instructions that follow.
    FAIL_IF(count < 0 || (count > 0 && jobs == nullptr), "ScheduleGeometryJobs: %d jobs refused", count);
    Send(kGfxCmdScheduleGeometryJobs, GfxScheduleGeometryJobsCommand{uint64_t(uintptr_t(function)), count, 0});
    // Each instruction is copied into the stream, so the array itself may go once the call
    // returns; whatever an instruction points to is not copied.
    for (int i = 0; i < count; ++i)
        Out().WriteValue(jobs[i]);
    Submit();
}

// Goes through the stream only when a chunk still has to be mapped; otherwise the calling thread
// schedules on the real device itself, even while a render thread runs.
uint32_t GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(uint32_t jobSlot, JobForEachFunc* function,
                                                         JobFunc* combine, GeometryJobFenceCallback* notify,
                                                         DynamicVBOGeometryJobSet* set, int count,
                                                         const DynamicVBOBufferDesc* vertexChunk,
                                                         const DynamicVBOBufferDesc* indexChunk)
{
    // Chunks already mapped (or none) need nothing of the render thread.
    const bool unmapped = (vertexChunk != nullptr && vertexChunk->writePointer == nullptr) ||
                          (indexChunk != nullptr && indexChunk->writePointer == nullptr);
    // One unmapped chunk is enough to stream the whole call: with a mapped vertex chunk and an
    // index chunk whose write pointer is null, both go into the record.
    if (DrawsForward() || !unmapped)
        return m_RealDevice->ScheduleDynamicVBOGeometryJobs(jobSlot, function, combine, notify, set, count,
                                                            vertexChunk, indexChunk);
    GfxScheduleDynamicVBOJobsCommand record{};
    record.slot = jobSlot;
    record.function = uint64_t(uintptr_t(function));
    record.combine = uint64_t(uintptr_t(combine));
    record.notify = uint64_t(uintptr_t(notify));
    // The job set crosses by address, so it must stay alive until the render thread has read it,
    // unlike the two chunk descriptions, which are copied below.
    record.set = uint64_t(uintptr_t(set));
    record.count = count;
    // A missing chunk leaves the record's description at its initial value, since the record has
    // no separate flag for it.
    if (vertexChunk != nullptr)
        record.vertexChunk = *vertexChunk;
    if (indexChunk != nullptr)
        record.indexChunk = *indexChunk;
    Send(kGfxCmdScheduleDynamicVBOGeometryJobs, record);
    Submit();
    // The jobs are not scheduled yet at this point, so the streamed path has no result of the real
    // device to return and always gives 0.
    return 0;
}

// Draws from chunks that geometry jobs fill, with the slot naming the jobs concerned. Since the
// command is written after the one that scheduled them, the render thread meets the two in that
// order.
void GfxDeviceClient::DrawBuffersWithJobFence(const DynamicVBOBufferDesc* vertexChunk, uint32_t vertexStride,
                                              const DynamicVBOBufferDesc* indexChunk, uint32_t indexStride,
                                              uint32_t jobSlot, const DrawBuffersRange* ranges, int rangeCount,
                                              VertexDeclaration* declaration)
{
    if (DrawsForward())
    {
        m_RealDevice->DrawBuffersWithJobFence(vertexChunk, vertexStride, indexChunk, indexStride, jobSlot, ranges,
                                              rangeCount, declaration);
        return;
    }
    FAIL_IF(rangeCount < 0 || (rangeCount > 0 && ranges == nullptr), "DrawBuffersWithJobFence: %d ranges refused",
            rangeCount);
    GfxDrawBuffersWithJobFenceCommand record{};
    // The descriptions are copied as they are now; later changes to the caller's chunks do not
    // reach this draw.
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
    if (DrawsForward())
    {
        m_RealDevice->ReleaseSharedGeometryData(data);
        return;
    }
    // The render thread drops the reference once the jobs written before have used the data.
    Send(kGfxCmdReleaseSharedGeometryData, data);
}

void GfxDeviceClient::ReleaseSharedPropertySheet(const ShaderPropertySheet* sheet)
{
    if (DrawsForward())
    {
        m_RealDevice->ReleaseSharedPropertySheet(sheet);
        return;
    }
    // After the commands written before it, which may still read the sheet.
    Send(kGfxCmdReleaseSharedPropertySheet, sheet);
}

void GfxDeviceClient::ReleaseSharedCallbackData(SharedCallbackData* data, void* a, void* b, void* c)
{
    if (DrawsForward())
    {
        m_RealDevice->ReleaseSharedCallbackData(data, a, b, c);
        return;
    }
    Send(kGfxCmdReleaseSharedCallbackData, data, a, b, c);
}

namespace
{
// Gives the texture data's release the three-pointer shape that a callback record calls. Only the
// first pointer is used.
void ReleaseTextureDataOnWorker(void* data, void*, void*)
{
    static_cast<const SharedTextureData*>(data)->Release();
}
} // namespace

// Chooses its path by m_Serialize, not by DrawsForward as the other releases here do, because it
// has to follow the same route as the uploads that read the pixels.
void GfxDeviceClient::ReleaseSharedTextureData(const SharedTextureData* data)
{
    // Needed because the worker's callback dereferences the pointer without a check of its own.
    if (data == nullptr)
        return;
    // Uploads go out as soon as they are not serialized; the release keeps their order.
    if (!m_Serialize)
    {
        m_RealDevice->ReleaseSharedTextureData(data);
        return;
    }
    // The command format has no record of its own for pixel blocks: the release rides on a
    // one-owner callback record, which the worker runs after the commands written before it.
    SharedCallbackData* release = SharedCallbackData::Create(kMemGfxDevice, &ReleaseTextureDataOnWorker);
    // The pixel block goes in the first pointer slot, where the callback expects it. The slot is a
    // plain void pointer, hence the const_cast; the callback restores the const before releasing.
    Send(kGfxCmdReleaseSharedCallbackData, release, const_cast<SharedTextureData*>(data), nullptr, nullptr);
}
