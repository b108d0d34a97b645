// The render thread's side of compute: buffer reads and counters, random-write targets,
// programs and constant buffers behind the client's handle records, resources, dispatches and
// draws without vertex buffers.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandArguments.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxComputeCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using gfx_command_args::Replay;

namespace
{
// Reads n client constant-buffer record addresses.
void ReadConstantBufferRecords(GfxCommandReader& in, uint32_t count, ClientComputeConstantBuffer** records)
{
    // Addresses are taken in the order the client wrote them, so records[i] belongs to the i-th
    // buffer of the command. The caller's array needs room for count entries, and an entry may
    // come back null.
    for (uint32_t i = 0; i < count; ++i)
        records[i] = in.ReadAddress<ClientComputeConstantBuffer>();
}

// Answers a pointer to count 32-bit words in the stream's own bytes, without a copy. A count of
// zero reads nothing and gives null, so the writer must leave the array out in that case too.
// Widening before the multiplication keeps a large count from wrapping: 0x40000000 words are 4
// GiB, not 0 bytes.
const uint32_t* ReadWords(GfxCommandReader& in, uint32_t count)
{
    return count > 0 ? static_cast<const uint32_t*>(in.ReadArray(uint64_t(count) * 4)) : nullptr;
}

// The same rule for raw bytes: size zero leaves the read position where it is and gives null.
const void* ReadBytes(GfxCommandReader& in, uint64_t size)
{
    return size > 0 ? in.ReadArray(size) : nullptr;
}
} // namespace

// Answers false for an id that is not handled here, and then nothing has been read from the
// stream. For its own ids a case must read exactly the fields the client wrote, in the same order,
// because the next command starts right behind them.
bool GfxDeviceWorker::RunComputeCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmdGetComputeBufferData:
        {
            // The stream holds the size and offset ahead of the destination, whereas the device
            // takes the destination first, so the fields are read into locals before the call.
            // Both numbers travel as 64 bits and are narrowed to the 32 bits that the device
            // accepts.
            GfxBuffer* buffer = in.ReadAddress<GfxBuffer>();
            const uint64_t size = in.ReadValue<uint64_t>();
            const uint32_t offset = static_cast<uint32_t>(in.ReadValue<uint64_t>());
            void* destination = in.ReadAddress<void>();
            device.GetComputeBufferData(buffer, destination, static_cast<uint32_t>(size), offset);
            // Signalled only once the device call has returned. A client blocked in
            // WaitForAcknowledgement may then use the destination memory; an earlier signal would
            // let it read or release that memory while it is still being filled.
            m_AcknowledgeSemaphore.Signal();
            break;
        }
        case kGfxCmdSetComputeBufferCounter: Replay(in, device, &GfxDevice::SetComputeBufferCounter); break;
        case kGfxCmdCopyComputeBufferCount: Replay(in, device, &GfxDevice::CopyComputeBufferCount); break;
        case kGfxCmdCopyBuffer: Replay(in, device, &GfxDevice::CopyBuffer); break;
        case kGfxCmdSetRandomWriteTargetTexture: Replay(in, device, &GfxDevice::SetRandomWriteTargetTexture); break;
        case kGfxCmdSetRandomWriteTargetBuffer: Replay(in, device, &GfxDevice::SetRandomWriteTargetBuffer); break;
        case kGfxCmdClearRandomWriteTargets: Replay(in, device, &GfxDevice::ClearRandomWriteTargets); break;
        case kGfxCmdCreateComputeProgram:
        {
            const GfxCreateComputeProgramCommand command = in.ReadValue<GfxCreateComputeProgramCommand>();
            // The name is copied out first: reading a large code block frees the ring space behind it.
            dynamic_array<char> name(kMemTempAlloc);
            // With no name the array stays empty, and the device is given null instead of an empty
            // string.
            if (command.nameLength > 0)
            {
                const char* inRing = static_cast<const char*>(ReadBytes(in, command.nameLength));
                name.assign(inRing, inRing + command.nameLength);
                // The length counts the terminator, whose place is overwritten here: a four-letter
                // name arrives with nameLength 5 and keeps its four letters, with the zero at
                // index 4.
                name.back() = '\0';
            }
            // Called even when codeLength is zero, so that the ReleaseBufferData below always has
            // its matching read; the device then gets null for the code.
            const void* code = in.ReadBufferData(command.codeLength, false);
            // The record is memory shared with the client, which names the program by this
            // address. The real handle is stored in it here, and the later commands on the program
            // read it from there. No acknowledgement is sent, so the handle can be relied on only
            // by commands that come after this one in the stream.
            ComputeProgramHandle* record = reinterpret_cast<ComputeProgramHandle*>(uintptr_t(command.record));
            *record = device.CreateComputeProgram(command.codeLength > 0 ? static_cast<const uint8_t*>(code) : nullptr,
                                                  static_cast<uint32_t>(command.codeLength),
                                                  name.empty() ? nullptr : name.data());
            // Must follow the creation, since the code pointer refers to data held by the reader
            // until this call.
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdDestroyComputeProgram:
        {
            ComputeProgramHandle* record = in.ReadAddress<ComputeProgramHandle>();
            device.DestroyComputeProgram(*record);
            // The record is freed here, when the command runs, because commands written earlier
            // still read the handle through it. No later command may name this record.
            TEVRA_FREE(kMemGfxThread, record);
            break;
        }
        case kGfxCmdResolveComputeProgramResources:
        {
            const GfxResolveComputeProgramResourcesCommand command =
                in.ReadValue<GfxResolveComputeProgramResourcesCommand>();
            const ComputeProgramHandle* record = reinterpret_cast<ComputeProgramHandle*>(uintptr_t(command.record));
            // The three addresses point at the client's own objects and are passed on as they are,
            // so those must stay alive until the acknowledgement below.
            device.ResolveComputeProgramResources(*record, reinterpret_cast<void*>(uintptr_t(command.uniforms)),
                                                  reinterpret_cast<void*>(uintptr_t(command.blocks)),
                                                  reinterpret_cast<void*>(uintptr_t(command.resources)),
                                                  command.flag != 0);
            m_AcknowledgeSemaphore.Signal();
            break;
        }
        case kGfxCmdCreateComputeConstantBuffers:
        {
            // The local arrays are of fixed size, so count must not exceed
            // kMaxComputeConstantBuffers.
            const uint32_t count = in.ReadValue<uint32_t>();
            ClientComputeConstantBuffer* records[kMaxComputeConstantBuffers] = {};
            ReadConstantBufferRecords(in, count, records);
            // The client has to fill in each record's size before it writes this command. Every
            // record is dereferenced here, so unlike in the destroy command none may be null.
            uint32_t sizes[kMaxComputeConstantBuffers] = {};
            for (uint32_t i = 0; i < count; ++i)
                sizes[i] = records[i]->size;
            ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
            device.CreateComputeConstantBuffers(int(count), sizes, real);
            // All the arrays share one index: sizes[i] described the buffer whose handle comes
            // back in real[i] and is stored in records[i]. Later commands reach the real buffer
            // through that record.
            for (uint32_t i = 0; i < count; ++i)
                records[i]->real = real[i];
            break;
        }
        case kGfxCmdDestroyComputeConstantBuffers:
        {
            const uint32_t count = in.ReadValue<uint32_t>();
            ClientComputeConstantBuffer* records[kMaxComputeConstantBuffers] = {};
            ReadConstantBufferRecords(in, count, records);
            ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
            // A null record keeps its place as a zero-initialised handle. With records {A, null,
            // B} the device still gets a count of 3, with an empty handle in the middle. Each
            // handle is copied out before its record is freed, so the device call below no longer
            // needs the records.
            for (uint32_t i = 0; i < count; ++i)
                if (records[i] != nullptr)
                {
                    real[i] = records[i]->real;
                    TEVRA_FREE(kMemGfxThread, records[i]);
                }
            device.DestroyComputeConstantBuffers(int(count), real);
            break;
        }
        case kGfxCmdUpdateComputeConstantBuffers:
        {
            const uint32_t count = in.ReadValue<uint32_t>();
            const uint32_t dirtyMask = in.ReadValue<uint32_t>();
            ComputeConstantBufferHandle buffers[kMaxComputeConstantBuffers] = {};
            uint32_t sizes[kMaxComputeConstantBuffers] = {}, offsets[kMaxComputeConstantBuffers] = {};
            int bindPoints[kMaxComputeConstantBuffers] = {};
            for (uint32_t i = 0; i < count; ++i)
            {
                // For a record R with bind point 2 the device gets R->real. With bind point -1 the
                // address R itself is passed on in the object field and never dereferenced.
                ClientComputeConstantBuffer* record = in.ReadAddress<ClientComputeConstantBuffer>();
                sizes[i] = in.ReadValue<uint32_t>();
                offsets[i] = in.ReadValue<uint32_t>();
                bindPoints[i] = in.ReadValue<int32_t>();
                // A bound buffer is named by its real buffer, anything else as the caller gave it.
                if (record != nullptr && bindPoints[i] >= 0)
                    buffers[i] = record->real;
                else
                    buffers[i].object = record;
            }
            const uint64_t dataSize = in.ReadValue<uint64_t>();
            const void* data = in.ReadBufferData(dataSize, false);
            device.UpdateComputeConstantBuffers(int(count), buffers, dirtyMask, dataSize,
                                                dataSize > 0 ? static_cast<const uint8_t*>(data) : nullptr, sizes,
                                                offsets, bindPoints);
            // The device has been given a pointer into this data, so it is released only after the
            // update.
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdUpdateComputeResources:
        {
            // Each group is a count followed by its parallel arrays, whose lengths all derive from
            // that count, so the groups must be read in exactly this order. The bindings only
            // point into the stream's bytes; nothing is released before the device call.
            ComputeResourceBindings r;
            r.textureCount = in.ReadValue<uint32_t>();
            // The loop variable is a reference to the pointer, so the assignment fills the member
            // of r itself. With a textureCount of 2, each array takes 8 bytes.
            for (const uint32_t*& values : r.textureValues)
                values = ReadWords(in, r.textureCount);
            r.bufferCount = in.ReadValue<uint32_t>();
            for (const uint32_t*& values : r.bufferValues)
                values = ReadWords(in, r.bufferCount);
            r.constantCount = in.ReadValue<uint32_t>();
            for (const uint32_t*& values : r.constantValues)
                values = ReadWords(in, r.constantCount);
            // One 8-byte value per constant, so 3 constants take 24 bytes.
            r.constantWideValues = ReadBytes(in, uint64_t(r.constantCount) * 8);
            r.imageCount = in.ReadValue<uint32_t>();
            for (const uint32_t*& values : r.imageValues)
                values = ReadWords(in, r.imageCount);
            // One byte per image here, unlike the 4-byte arrays around it.
            r.imageFlags = static_cast<const uint8_t*>(ReadBytes(in, r.imageCount));
            r.imageMoreValues = ReadWords(in, r.imageCount);
            r.imageWideValues = ReadBytes(in, uint64_t(r.imageCount) * 8);
            device.UpdateComputeResources(r);
            break;
        }
        case kGfxCmdSetComputeProgramActive:
            // The handle is fetched from the record when the command runs, not when it was
            // written. The client can therefore queue this right after the creation, without
            // knowing the real handle.
            device.SetComputeProgramActive(*in.ReadAddress<ComputeProgramHandle>());
            break;
        case kGfxCmdDispatchComputeProgram:
        {
            const ComputeProgramHandle program = *in.ReadAddress<ComputeProgramHandle>();
            const uint32_t x = in.ReadValue<uint32_t>();
            const uint32_t y = in.ReadValue<uint32_t>();
            const uint32_t z = in.ReadValue<uint32_t>();
            device.DispatchComputeProgram(program, x, y, z);
            break;
        }
        case kGfxCmdDispatchComputeProgramIndirect:
        {
            const ComputeProgramHandle program = *in.ReadAddress<ComputeProgramHandle>();
            // The argument buffer is named by its id, not by an address as the program record is.
            const ComputeBufferID arguments = in.ReadValue<uint32_t>();
            const uint32_t offset = in.ReadValue<uint32_t>();
            device.DispatchComputeProgramIndirect(program, arguments, offset);
            break;
        }
        case kGfxCmdExecuteCommandBufferQueue: Replay(in, device, &GfxDevice::ExecuteCommandBufferQueue); break;
        case kGfxCmdDrawNullGeometry: Replay(in, device, &GfxDevice::DrawNullGeometry); break;
        case kGfxCmdDrawNullGeometryIndirect: Replay(in, device, &GfxDevice::DrawNullGeometryIndirect); break;
        case kGfxCmdDrawProceduralIndexed: Replay(in, device, &GfxDevice::DrawProceduralIndexed); break;
        case kGfxCmdDrawProceduralIndexedIndirect:
            Replay(in, device, &GfxDevice::DrawProceduralIndexedIndirect);
            break;
        default: return false;
    }
    return true;
}
