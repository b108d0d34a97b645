// The client's compute operations and draws without vertex buffers. Programs and constant
// buffers are handed out as records of the client's own, so that a caller holds a usable handle
// at once while the render thread makes the real device's objects later.
#include <cstring>
#include <initializer_list>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/threaded/GfxComputeCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The record is itself a ComputeProgramHandle: the caller's handle points at the record, and the
// record holds the real device's handle. It comes from kMemGfxThread, the label
// DestroyComputeProgram frees it with, and it goes back as raw memory with no destructor call, so
// the type must not come to own anything.
ComputeProgramHandle* NewProgramRecord()
{
    void* memory = TEVRA_MALLOC_ALIGNED(kMemGfxThread, sizeof(ComputeProgramHandle), 8);
    return new (memory) ComputeProgramHandle();
}

// The size is kept in the record because the serialized create command carries only record
// addresses; this is how the requested size travels with each buffer. The real handle stays at its
// initial value until the real device's buffer is stored in it.
ClientComputeConstantBuffer* NewConstantBufferRecord(uint32_t size)
{
    void* memory = TEVRA_MALLOC_ALIGNED(kMemGfxThread, sizeof(ClientComputeConstantBuffer), 8);
    ClientComputeConstantBuffer* record = new (memory) ClientComputeConstantBuffer();
    record->size = size;
    return record;
}

// The cast is unchecked, so the handle must be one that CreateComputeConstantBuffers filled in. A
// handle with a null object gives a null record, which callers test before reading it.
ClientComputeConstantBuffer* ConstantBufferRecordOf(ComputeConstantBufferHandle handle)
{
    return static_cast<ClientComputeConstantBuffer*>(handle.object);
}

// Every array of a group with elements must be there.
bool GroupIsReadable(uint32_t count, std::initializer_list<const void*> arrays)
{
    // An empty group may leave its arrays null, since nothing will be read from them.
    if (count == 0)
        return true;
    for (const void* array : arrays)
        if (array == nullptr)
            return false;
    return true;
}
} // namespace

// ---- compute buffers and random-write targets ---------------------------------------------

void GfxDeviceClient::GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset)
{
    if (!m_Serialize)
    {
        m_RealDevice->GetComputeBufferData(buffer, destination, size, offset);
        return;
    }
    // The render thread fills the destination before it acknowledges.
    Send(kGfxCmdGetComputeBufferData, buffer, uint64_t(size), uint64_t(offset), destination);
    // The command carries the caller's destination pointer rather than a copy, so returning before
    // the acknowledgement would let the caller read or free memory that is still being written.
    SubmitAndWait();
}

void GfxDeviceClient::SetComputeBufferCounter(GfxBuffer* buffer, uint32_t value)
{
    // One argument list serves both routes: the command code is for the stream, the member pointer
    // for a direct call on the real device. The buffer needs no translation, because CreateBuffer
    // hands out the real device's own GfxBuffer, unlike programs and constant buffers, which are
    // client records.
    SendOrForward(kGfxCmdSetComputeBufferCounter, &GfxDevice::SetComputeBufferCounter, buffer, value);
}

void GfxDeviceClient::CopyComputeBufferCount(GfxBuffer* src, GfxBuffer* dst, uint32_t offset)
{
    SendOrForward(kGfxCmdCopyComputeBufferCount, &GfxDevice::CopyComputeBufferCount, src, dst, offset);
}

void GfxDeviceClient::CopyBuffer(GfxBuffer* src, GfxBuffer* dst)
{
    SendOrForward(kGfxCmdCopyBuffer, &GfxDevice::CopyBuffer, src, dst);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID id)
{
    // The flag is kept on the client's side so that HasActiveRandomWriteTarget can answer without
    // waiting for the render thread. It is a single flag for all indices and is set whatever index
    // and id are passed.
    m_HasRandomWriteTarget = true;
    SendOrForward(kGfxCmdSetRandomWriteTargetTexture, &GfxDevice::SetRandomWriteTargetTexture, index, id);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    m_HasRandomWriteTarget = true;
    SendOrForward(kGfxCmdSetRandomWriteTargetBuffer, &GfxDevice::SetRandomWriteTargetBuffer, index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    // Clearing drops every index at once, which is why one flag is enough and no count of targets
    // is kept.
    m_HasRandomWriteTarget = false;
    SendOrForward(kGfxCmdClearRandomWriteTargets, &GfxDevice::ClearRandomWriteTargets);
}

bool GfxDeviceClient::HasActiveRandomWriteTarget() const
{
    // Both conditions must hold: on a device without the random-write capability the answer stays
    // false even after a target has been set.
    return (GetGraphicsCaps().shaderCapsFlags & kShaderCapsRandomWrite) != 0 && m_HasRandomWriteTarget;
}

// ---- programs ---------------------------------------------------------------------------

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, uint32_t size, const char* name)
{
    // The record is made before the route is chosen, so both routes return a handle of the same
    // shape. On the serialized route the real handle inside is filled in later, so a non-null
    // handle here does not show that the real program exists yet.
    ComputeProgramHandle* record = NewProgramRecord();
    ComputeProgramHandle handle;
    handle.object = record;
    if (!m_Serialize)
    {
        *record = m_RealDevice->CreateComputeProgram(code, size, name);
        return handle;
    }
    GfxCreateComputeProgramCommand command = {};
    // The address tells the render thread where to store the real program. The record must
    // therefore outlive this command; its destruction travels through the same stream, behind it.
    command.record = reinterpret_cast<uintptr_t>(record);
    // The terminating zero is counted, so "Blur" sends 5 bytes, an empty name 1 and a null name 0.
    // The reader can thus tell a missing name from an empty one.
    command.nameLength = name != nullptr ? strlen(name) + 1 : 0;
    // Null code forces the length to 0, whatever size says, so that the data write below is never
    // asked to read from a null pointer.
    command.codeLength = code != nullptr ? size : 0;
    Send(kGfxCmdCreateComputeProgram, command);
    // The name goes before the code, and both lengths are already in the command. The reader must
    // take them in this same order.
    m_Writer.WriteArray(name, command.nameLength);
    // The code is copied: the caller may free it at once. The data block publishes the command.
    m_Writer.WriteBufferData(code, command.codeLength, false);
    return handle;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramHandle* record = ClientComputeProgramRecord(program);
    if (record == nullptr)
        return;
    if (m_Serialize)
    {
        // The render thread destroys the real program and frees the record.
        Send(kGfxCmdDestroyComputeProgram, record);
        Submit();
    }
    else
    {
        // The real program is destroyed first, because its handle lives in the record that the
        // next line frees.
        m_RealDevice->DestroyComputeProgram(*record);
        TEVRA_FREE(kMemGfxThread, record);
    }
    // Only the caller's handle is cleared. Any copy of it still points at a record that is freed
    // or about to be, and must not be used again.
    program.object = nullptr;
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle program, void* uniforms, void* blocks,
                                                     void* resources, bool flag)
{
    // The record is dereferenced only on the direct route. The serialized route passes its
    // address, because the real handle may not have been stored yet when this thread gets here.
    ComputeProgramHandle* record = ClientComputeProgramRecord(program);
    if (record == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->ResolveComputeProgramResources(*record, uniforms, blocks, resources, flag);
        return;
    }
    // Pointers travel as integers and the bool as 0 or 1. The three outputs stay the caller's
    // memory, which is why this call has to wait.
    GfxResolveComputeProgramResourcesCommand command = {};
    command.record = reinterpret_cast<uintptr_t>(record);
    command.uniforms = reinterpret_cast<uintptr_t>(uniforms);
    command.blocks = reinterpret_cast<uintptr_t>(blocks);
    command.resources = reinterpret_cast<uintptr_t>(resources);
    command.flag = flag ? 1 : 0;
    Send(kGfxCmdResolveComputeProgramResources, command);
    // The outputs are filled when the render thread acknowledges.
    SubmitAndWait();
}

void GfxDeviceClient::SetComputeProgramActive(ComputeProgramHandle program)
{
    // A handle without a record is ignored, and nothing is sent or forwarded for it.
    ComputeProgramHandle* record = ClientComputeProgramRecord(program);
    if (record == nullptr)
        return;
    if (!m_Serialize)
        m_RealDevice->SetComputeProgramActive(*record);
    else
        Send(kGfxCmdSetComputeProgramActive, record);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z)
{
    ComputeProgramHandle* record = ClientComputeProgramRecord(program);
    if (record == nullptr)
        return;
    if (!m_Serialize)
        m_RealDevice->DispatchComputeProgram(*record, x, y, z);
    else
    {
        // The record's address is sent even if the program's creation is still queued: commands
        // are read in order, so the real handle is in place by the time the dispatch is carried
        // out.
        Send(kGfxCmdDispatchComputeProgram, record, x, y, z);
        Submit();
    }
}

void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments,
                                                     uint32_t offset)
{
    ComputeProgramHandle* record = ClientComputeProgramRecord(program);
    if (record == nullptr)
        return;
    if (!m_Serialize)
        m_RealDevice->DispatchComputeProgramIndirect(*record, arguments, offset);
    else
    {
        // The group counts are not known on this thread; the arguments buffer and the offset take
        // the place of x, y and z.
        Send(kGfxCmdDispatchComputeProgramIndirect, record, arguments, offset);
        Submit();
    }
}

void GfxDeviceClient::ExecuteCommandBufferQueue(int queue)
{
    SendOrForward(kGfxCmdExecuteCommandBufferQueue, &GfxDevice::ExecuteCommandBufferQueue, queue);
}

// ---- constant buffers and resources ---------------------------------------------------------

void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* out)
{
    // The limit protects the fixed stack arrays below, which have kMaxComputeConstantBuffers
    // elements. Larger sets have to be split over several calls.
    FAIL_IF(count < 0 || count > kMaxComputeConstantBuffers,
            "CreateComputeConstantBuffers: %d buffers (at most %d in one call)", count, kMaxComputeConstantBuffers);
    // Zero returns before the pointer checks, so an empty call may pass null arrays.
    if (count == 0)
        return;
    FAIL_IF(sizes == nullptr || out == nullptr, "CreateComputeConstantBuffers without sizes or handles");
    ClientComputeConstantBuffer* records[kMaxComputeConstantBuffers];
    // All records exist and all handles are filled in before anything is sent, so the caller's
    // handles are usable on return by either route.
    for (int i = 0; i < count; ++i)
    {
        records[i] = NewConstantBufferRecord(sizes[i]);
        out[i].object = records[i];
    }
    if (m_Serialize)
    {
        // The stream holds the count and then exactly that many record addresses, in the caller's
        // order.
        Send(kGfxCmdCreateComputeConstantBuffers, uint32_t(count));
        for (int i = 0; i < count; ++i)
            m_Writer.WriteAddress(records[i]);
        Submit();
        return;
    }
    // The real handles are gathered in a local array because the device fills one contiguous
    // array, while the records are separate allocations. The loop then stores each handle in its
    // own record.
    ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
    for (int i = 0; i < count; ++i)
        records[i]->real = real[i];
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles)
{
    FAIL_IF(count < 0 || count > kMaxComputeConstantBuffers,
            "DestroyComputeConstantBuffers: %d buffers (at most %d in one call)", count, kMaxComputeConstantBuffers);
    if (count == 0)
        return;
    FAIL_IF(handles == nullptr, "DestroyComputeConstantBuffers without handles");
    if (m_Serialize)
    {
        // The render thread destroys the real buffers and frees the records.
        Send(kGfxCmdDestroyComputeConstantBuffers, uint32_t(count));
        // Null records are written too, so that the number of addresses always matches the count
        // sent ahead of them.
        for (int i = 0; i < count; ++i)
            m_Writer.WriteAddress(ConstantBufferRecordOf(handles[i]));
        Submit();
    }
    else
    {
        // A handle without a record leaves its slot at the initial value. With handles {A, null,
        // B} the device receives three entries: A's real buffer, an empty handle and B's real
        // buffer.
        ComputeConstantBufferHandle real[kMaxComputeConstantBuffers] = {};
        for (int i = 0; i < count; ++i)
            if (ClientComputeConstantBuffer* record = ConstantBufferRecordOf(handles[i]))
            {
                // The real handle is copied out first, so the record can be freed before the
                // device destroys the buffer.
                real[i] = record->real;
                TEVRA_FREE(kMemGfxThread, record);
            }
        m_RealDevice->DestroyComputeConstantBuffers(count, real);
    }
    // Both routes clear the caller's handles. After a submit the render thread may already have
    // freed the records, so they must not be read here.
    for (int i = 0; i < count; ++i)
        handles[i].object = nullptr;
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles,
                                                   uint32_t dirtyMask, uint64_t dataSize, const uint8_t* data,
                                                   const uint32_t* sizes, const uint32_t* offsets,
                                                   const int* bindPoints)
{
    // A negative count is quietly ignored here, whereas the create and destroy calls refuse it
    // with a message.
    if (count <= 0)
        return;
    FAIL_IF(count > kMaxComputeConstantBuffers, "UpdateComputeConstantBuffers: %d buffers (at most %d)", count,
            kMaxComputeConstantBuffers);
    FAIL_IF(handles == nullptr || sizes == nullptr || offsets == nullptr || bindPoints == nullptr,
            "UpdateComputeConstantBuffers without its arrays");
    // Without data the size becomes 0 for both routes, so neither is told to read bytes from a
    // null pointer.
    if (data == nullptr)
        dataSize = 0;
    if (m_Serialize)
    {
        // The layout is the count and mask, four values per buffer, the data size, then the data.
        // With count 2 the reader finds two groups of address, size, offset and bind point before
        // the size. A change in order or width must be matched on the reading side.
        Send(kGfxCmdUpdateComputeConstantBuffers, uint32_t(count), dirtyMask);
        for (int i = 0; i < count; ++i)
        {
            // The record's address goes out untranslated, since its real buffer may not have been
            // made yet; the bind point travels with it.
            m_Writer.WriteAddress(handles[i].object);
            m_Writer.WriteValue<uint32_t>(sizes[i]);
            m_Writer.WriteValue<uint32_t>(offsets[i]);
            m_Writer.WriteValue<int32_t>(bindPoints[i]);
        }
        m_Writer.WriteValue<uint64_t>(dataSize);
        m_Writer.WriteBufferData(data, dataSize, false);
        return;
    }
    // A bound buffer is named by its real buffer; anything else is passed as the caller gave it.
    ComputeConstantBufferHandle buffers[kMaxComputeConstantBuffers];
    for (int i = 0; i < count; ++i)
    {
        ClientComputeConstantBuffer* record = ConstantBufferRecordOf(handles[i]);
        // With bindPoints {2, -1} and two valid records, buffers[0] becomes the first record's
        // real handle and buffers[1] stays the caller's second handle. The null test comes first,
        // so a missing record is never read.
        buffers[i] = record != nullptr && bindPoints[i] >= 0 ? record->real : handles[i];
    }
    m_RealDevice->UpdateComputeConstantBuffers(count, buffers, dirtyMask, dataSize, data, sizes, offsets, bindPoints);
}

void GfxDeviceClient::UpdateComputeResources(const ComputeResourceBindings& r)
{
    const ComputeResourceBindings& b = r;
    // The check covers all four groups before the first write. Refusing halfway would leave a
    // truncated command in the stream, and the reader would take whatever came next for its
    // remainder.
    FAIL_IF(!GroupIsReadable(b.textureCount, {b.textureValues[0], b.textureValues[1], b.textureValues[2],
                                              b.textureValues[3]}) ||
                !GroupIsReadable(b.bufferCount, {b.bufferValues[0], b.bufferValues[1]}) ||
                !GroupIsReadable(b.constantCount, {b.constantValues[0], b.constantValues[1], b.constantWideValues}) ||
                !GroupIsReadable(b.imageCount, {b.imageValues[0], b.imageValues[1], b.imageValues[2], b.imageFlags,
                                                b.imageMoreValues, b.imageWideValues}),
            "UpdateComputeResources: a group has elements but lacks one of its arrays");
    if (!m_Serialize)
    {
        m_RealDevice->UpdateComputeResources(r);
        return;
    }
    m_Writer.WriteCommand(kGfxCmdUpdateComputeResources);
    // Each group is written as its count followed by its arrays, one whole array after another.
    // With textureCount 3 that is the count and four arrays of 12 bytes; with 0 it is the count
    // and empty arrays.
    m_Writer.WriteValue<uint32_t>(b.textureCount);
    for (const uint32_t* values : b.textureValues)
        m_Writer.WriteArray(values, uint64_t(b.textureCount) * 4);
    m_Writer.WriteValue<uint32_t>(b.bufferCount);
    for (const uint32_t* values : b.bufferValues)
        m_Writer.WriteArray(values, uint64_t(b.bufferCount) * 4);
    m_Writer.WriteValue<uint32_t>(b.constantCount);
    for (const uint32_t* values : b.constantValues)
        m_Writer.WriteArray(values, uint64_t(b.constantCount) * 4);
    // The wide values take 8 bytes per element, unlike the 4-byte arrays before them: two
    // constants give two arrays of 8 bytes and then one of 16.
    m_Writer.WriteArray(b.constantWideValues, uint64_t(b.constantCount) * 8);
    m_Writer.WriteValue<uint32_t>(b.imageCount);
    for (const uint32_t* values : b.imageValues)
        m_Writer.WriteArray(values, uint64_t(b.imageCount) * 4);
    // The flags take a single byte per image. One image therefore adds 12 bytes from the first
    // three arrays, then 1, 4 and 8, which is 25 bytes without any padding the writer may add.
    m_Writer.WriteArray(b.imageFlags, b.imageCount);
    m_Writer.WriteArray(b.imageMoreValues, uint64_t(b.imageCount) * 4);
    m_Writer.WriteArray(b.imageWideValues, uint64_t(b.imageCount) * 8);
}

// ---- draws without vertex buffers -----------------------------------------------------------

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    SubmitOrForward(kGfxCmdDrawNullGeometry, &GfxDevice::DrawNullGeometry, topology, vertexCount, instanceCount);
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset)
{
    // The vertex and instance counts are not passed; the arguments buffer and the offset stand in
    // for them.
    SubmitOrForward(kGfxCmdDrawNullGeometryIndirect, &GfxDevice::DrawNullGeometryIndirect, topology, arguments,
                    offset);
}

void GfxDeviceClient::DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                            int instanceCount, uint32_t firstIndex)
{
    // The index buffer pointer is passed on as it is, because it already names the real device's
    // buffer. It has to stay alive until the draw has been carried out; a DeleteBuffer sent later
    // through the same stream keeps that order.
    SubmitOrForward(kGfxCmdDrawProceduralIndexed, &GfxDevice::DrawProceduralIndexed, topology, indexBuffer,
                    indexCount, instanceCount, firstIndex);
}

void GfxDeviceClient::DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                    ComputeBufferID arguments, uint32_t offset)
{
    SubmitOrForward(kGfxCmdDrawProceduralIndexedIndirect, &GfxDevice::DrawProceduralIndexedIndirect, topology,
                    indexBuffer, arguments, offset);
}
