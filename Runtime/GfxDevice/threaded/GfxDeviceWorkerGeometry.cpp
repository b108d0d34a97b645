// The render thread's side of drawing with explicit buffers, geometry jobs and the threaded
// dynamic buffer's chunks.
#include <cstring>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandArguments.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GfxGeometryCommandRecords.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using gfx_command_args::Replay;

namespace
{
// Command records carry addresses as 64-bit numbers, whatever the size of a pointer. Zero becomes
// a null pointer, which is how an optional object is left out.
template <typename T>
T* AddressOf(uint64_t value)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
}

// A streamed block of a chunk: copied into destination, or skipped when there is none.
void ReadChunkBytes(GfxCommandReader& in, void* destination, uint64_t expected)
{
    // The block brings its own size, and that size is always consumed, whether or not the bytes
    // are kept, so the next command is found in the right place. Bytes are copied only when the
    // size is exactly the expected one, so a block can never run past a destination made for
    // expected bytes.
    const uint32_t size = in.ReadValue<uint32_t>();
    in.GetStream().ReadStreamingData(size == expected ? destination : nullptr, size, false, 4, kGfxStreamedPieceSize);
}
} // namespace

// Answers false, with nothing read, for an id that is not handled here. Objects named by address
// in these commands are not copied by the client's write, so they must stay alive until the
// command has run.
bool GfxDeviceWorker::RunGeometryCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmdDrawBuffers:
        {
            const GfxDrawBuffersCommand header = in.ReadValue<GfxDrawBuffersCommand>();
            // Up to 256 streams are gathered on the stack, which spares the usual draw an
            // allocation. Exactly 256 still fits; 257 goes to the temporary array.
            GfxBuffer* buffers[0x100];
            dynamic_array<GfxBuffer*> manyBuffers(kMemTempAlloc);
            GfxBuffer** streams = buffers;
            if (header.streamCount > 0x100)
            {
                // The entries may start uninitialized because the loop below writes every one of
                // them.
                manyBuffers.resize_uninitialized(header.streamCount);
                streams = manyBuffers.data();
            }
            for (uint32_t i = 0; i < header.streamCount; ++i)
                streams[i] = in.ReadAddress<GfxBuffer>();
            // The strides are present in the stream only when the flag is set. Reading them
            // regardless would take the ranges that follow for strides.
            const uint32_t* strides = header.hasStrides != 0
                                          ? static_cast<const uint32_t*>(in.ReadArray(4ull * header.streamCount))
                                          : nullptr;
            // The ranges are used in place in the stream's bytes, so the draw has to happen before
            // anything releases them.
            const DrawBuffersRange* ranges =
                static_cast<const DrawBuffersRange*>(in.ReadArray(sizeof(DrawBuffersRange) * header.rangeCount));
            device.DrawBuffers(AddressOf<GfxBuffer>(header.indexBuffer), header.indexStride, streams, strides,
                               header.streamCount, ranges, int(header.rangeCount),
                               AddressOf<VertexDeclaration>(header.declaration));
            break;
        }
        case kGfxCmdDrawBuffersIndirect:
        {
            const GfxDrawBuffersIndirectCommand header = in.ReadValue<GfxDrawBuffersIndirectCommand>();
            dynamic_array<GfxBuffer*> streams(kMemTempAlloc);
            streams.resize_uninitialized(header.streamCount);
            for (uint32_t i = 0; i < header.streamCount; ++i)
                streams[i] = in.ReadAddress<GfxBuffer>();
            // Points into the stream's bytes, like the strides of a direct draw. There are no
            // ranges here: the device takes the draw's arguments from the buffer named in the
            // header, at argumentsOffset.
            const uint32_t* strides = header.hasStrides != 0
                                          ? static_cast<const uint32_t*>(in.ReadArray(4ull * header.streamCount))
                                          : nullptr;
            device.DrawBuffersIndirect(AddressOf<GfxBuffer>(header.indexBuffer), header.indexStride, streams.data(),
                                       strides, header.streamCount, AddressOf<VertexDeclaration>(header.declaration),
                                       header.arguments, header.argumentsOffset);
            // Comes after the draw, because strides may still point into the bytes that were read.
            in.Release();
            break;
        }
        case kGfxCmdReserveSharedGeometryBuffer:
        {
            const GfxReserveSharedGeometryBufferCommand record = in.ReadValue<GfxReserveSharedGeometryBufferCommand>();
            device.ReserveSharedGeometryBuffer(record.kind, record.elementCount, uint32_t(record.stride));
            break;
        }
        case kGfxCmdBeginDynamicBatching:
        {
            const GfxBeginDynamicBatchingCommand record = in.ReadValue<GfxBeginDynamicBatchingCommand>();
            // channelInfo is handed on as an address, so the client must keep what it points to
            // until this command has run.
            device.BeginDynamicBatching(record.shaderChannels, record.channelsInDynamicVBO, record.stride,
                                        AddressOf<const void>(record.channelInfo), uint32_t(record.vertexCount),
                                        uint32_t(record.indexCount), GfxPrimitiveType(record.topology));
            break;
        }
        case kGfxCmdDynamicBatchMesh:
        {
            // The record is a packed run of 108 bytes, taken apart at fixed offsets: the matrix
            // fills 0 to 63 and the last field starts at 104. The writer must use the same
            // offsets.
            const GfxDynamicBatchMeshCommand record = in.ReadValue<GfxDynamicBatchMeshCommand>();
            Matrix4x4f world;
            uint64_t vertices, indices, layoutWord;
            uint32_t firstVertex, vertexCount, indexCount, flags, color;
            memcpy(static_cast<void*>(&world), record.bytes, 64);
            memcpy(&vertices, record.bytes + 64, 8);
            memcpy(&firstVertex, record.bytes + 72, 4);
            memcpy(&vertexCount, record.bytes + 76, 4);
            memcpy(&indices, record.bytes + 80, 8);
            memcpy(&indexCount, record.bytes + 88, 4);
            // Offset 92 is not a multiple of 8, so this 64-bit field lies unaligned within the
            // record. Copying it with memcpy is valid there, where reading through a uint64_t
            // pointer would not be.
            memcpy(&layoutWord, record.bytes + 92, 8);
            memcpy(&flags, record.bytes + 100, 4);
            memcpy(&color, record.bytes + 104, 4);
            // Only the addresses of the vertices and indices came through the stream. The mesh
            // data itself must remain in place until this call.
            device.DynamicBatchMesh(world, AddressOf<const uint8_t>(vertices), firstVertex, vertexCount,
                                    AddressOf<const uint16_t>(indices), indexCount, layoutWord, flags, color);
            in.Release();
            break;
        }
        case kGfxCmdEndDynamicBatching: device.EndDynamicBatching(in.ReadValue<uint32_t>()); break;
        case kGfxCmdAddBatchingStats: device.AddBatchingStats(); break;
        case kGfxCmdScheduleGeometryJobs:
        {
            const GfxScheduleGeometryJobsCommand header = in.ReadValue<GfxScheduleGeometryJobsCommand>();
            dynamic_array<GeometryJobInstruction> jobs(kMemTempAlloc);
            // A count of zero or below gives an empty array, and then no instruction is read from
            // the stream.
            jobs.resize_uninitialized(size_t(header.count > 0 ? header.count : 0));
            for (GeometryJobInstruction& job : jobs)
                job = in.ReadValue<GeometryJobInstruction>();
            // The instructions live in a temporary array that ends with this case, so the pointer
            // is good only for the duration of the call.
            device.ScheduleGeometryJobs(AddressOf<JobFunc>(header.function), jobs.data(), int(jobs.size()));
            break;
        }
        case kGfxCmdScheduleDynamicVBOGeometryJobs:
        {
            const GfxScheduleDynamicVBOJobsCommand record = in.ReadValue<GfxScheduleDynamicVBOJobsCommand>();
            // A chunk that was not given is passed as null, so the device can tell it from a real
            // one. The chunk pointers lead into the local copy of the record and are valid only
            // during the call.
            device.ScheduleDynamicVBOGeometryJobs(
                record.slot, AddressOf<JobForEachFunc>(record.function), AddressOf<JobFunc>(record.combine),
                AddressOf<GeometryJobFenceCallback>(record.notify), AddressOf<DynamicVBOGeometryJobSet>(record.set),
                record.count, IsChunkGiven(record.vertexChunk) ? &record.vertexChunk : nullptr,
                IsChunkGiven(record.indexChunk) ? &record.indexChunk : nullptr);
            break;
        }
        case kGfxCmdDrawBuffersWithJobFence:
        {
            const GfxDrawBuffersWithJobFenceCommand record = in.ReadValue<GfxDrawBuffersWithJobFenceCommand>();
            // The ranges follow the fixed record directly and are read in place; rangeCount alone
            // fixes how many bytes they take.
            const DrawBuffersRange* ranges =
                static_cast<const DrawBuffersRange*>(in.ReadArray(sizeof(DrawBuffersRange) * record.rangeCount));
            device.DrawBuffersWithJobFence(IsChunkGiven(record.vertexChunk) ? &record.vertexChunk : nullptr,
                                           record.vertexStride,
                                           IsChunkGiven(record.indexChunk) ? &record.indexChunk : nullptr,
                                           record.indexStride, record.slot, ranges, int(record.rangeCount),
                                           AddressOf<VertexDeclaration>(record.declaration));
            break;
        }
        case kGfxCmdReleaseSharedGeometryData:
            device.ReleaseSharedGeometryData(in.ReadAddress<const SharedMeshData>());
            break;
        // No client writes it (the client's own sync reaches no further), but the format has it.
        case kGfxCmdSyncPendingJobFences: Replay(in, device, &GfxDevice::SyncPendingJobFences); break;
        case kGfxCmdReleaseSharedPropertySheet: Replay(in, device, &GfxDevice::ReleaseSharedPropertySheet); break;
        case kGfxCmdReleaseSharedCallbackData: Replay(in, device, &GfxDevice::ReleaseSharedCallbackData); break;
        case kGfxCmdDynamicVBOChunk:
        {
            const DynamicVBOChunkDescription chunk = in.ReadValue<DynamicVBOChunkDescription>();
            // The real chunk is sized to the counts written; a lost device takes none and the
            // bytes are skipped.
            DynamicVBOChunk target;
            // The state is tested first, so a lost device is never asked for its dynamic buffer.
            // target holds usable pointers only when taken is true.
            const bool taken = device.IsValidState() &&
                               device.GetDynamicVBO().GetChunk(chunk.vertexStride, chunk.vertexCount, chunk.indexStride,
                                                               chunk.indexCount, chunk.renderMode, target);
            // A count of zero means that no block was written at all, not even its size, so
            // nothing may be read for it. For 4 vertices with a stride of 24 the expected size is
            // 96 bytes, multiplied in 64 bits so that large chunks do not wrap.
            if (chunk.vertexCount != 0)
                ReadChunkBytes(in, taken ? target.vertices : nullptr, uint64_t(chunk.vertexCount) * chunk.vertexStride);
            if (chunk.indexCount != 0)
                ReadChunkBytes(in, taken ? target.indices : nullptr, uint64_t(chunk.indexCount) * chunk.indexStride);
            // Given back with the same counts it was requested with, and only if it was obtained.
            // This has to follow both copies, which write into the chunk's memory.
            if (taken)
                device.GetDynamicVBO().ReleaseChunk(chunk.vertexCount, chunk.indexCount);
            break;
        }
        case kGfxCmdDynamicVBODrawChunk:
        {
            // Both fields are read before the state is tested: a lost device skips the draw, but
            // its command must still be consumed in full.
            const void* argument = in.ReadAddress<const void>();
            const uint32_t flags = in.ReadValue<uint32_t>();
            if (device.IsValidState())
                device.GetDynamicVBO().DrawChunk(argument, flags);
            break;
        }
        case kGfxCmdDynamicVBODeleteThreadBuffers: device.GetDynamicVBO().ReleaseThreadBuffers(); break;
        default: return false;
    }
    return true;
}
