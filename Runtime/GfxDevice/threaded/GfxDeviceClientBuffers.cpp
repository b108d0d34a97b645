// The threaded client's GPU buffers. The real device makes and maps buffers on the calling
// thread, so the caller holds the real buffer at once; contents travel through the command
// stream, and a write the real device cannot map from this thread is staged in client memory.
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The open write of a buffer: its staging memory (kMappedByDevice when the real device mapped
// it for this thread, null when no write is open), where it starts and its size.
struct ClientBufferRecord
{
    void* staging;
    uint64_t offset;
    uint64_t size;
};

void* const kMappedByDevice = reinterpret_cast<void*>(~uintptr_t(0));

// Gathered ranges up to this size are built on the stack.
constexpr uint64_t kStackGatherLimit = 1999;

ClientBufferRecord& RecordOf(GfxBuffer* buffer)
{
    return *static_cast<ClientBufferRecord*>(buffer->GetClientRecord());
}
} // namespace

GfxBuffer* GfxDeviceClient::WithClientRecord(GfxBuffer* buffer)
{
    if (buffer != nullptr)
    {
        ClientBufferRecord* record = static_cast<ClientBufferRecord*>(
            TEVRA_MALLOC_ALIGNED(kMemGfxThread, sizeof(ClientBufferRecord), alignof(ClientBufferRecord)));
        *record = ClientBufferRecord{nullptr, 0, 0};
        buffer->SetClientRecord(record);
    }
    return buffer;
}

GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc)
{
    // A buffer programs read or write is cleared as it is made and joins the device's list of
    // them: work on the device's own state, so with the render thread running this thread holds
    // the device meanwhile (other buffers take their storage at their first upload there).
    const bool programVisible = (desc.target & (kGfxBufferTargetCompute | kGfxBufferTargetCounter)) != 0;
    if (programVisible)
        AcquireThreadOwnership();
    GfxBuffer* buffer = WithClientRecord(m_RealDevice->CreateBuffer(desc));
    if (programVisible)
        ReleaseThreadOwnership();
    return buffer;
}

GfxBuffer* GfxDeviceClient::CreateSizedBuffer(void*& sideRecord, uint64_t size, int target, int usage)
{
    // Through the client's own creation, so that the buffer carries its record like any other.
    return WithClientRecord(m_RealDevice->CreateSizedBuffer(sideRecord, size, target, usage));
}

void GfxDeviceClient::UpdateBufferRanges(GfxBuffer* buffer, uint32_t first, uint32_t count)
{
    m_RealDevice->UpdateBufferRanges(buffer, first, count);
}

void* GfxDeviceClient::BeginBufferWriteAll(GfxBuffer* buffer)
{
    // The client's own write, staged or mapped as any other: its end comes through the client.
    return BeginBufferWrite(buffer, 0, 0);
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    FAIL_IF(buffer == nullptr, "UpdateBuffer without a buffer");
    if (!m_Serialize)
    {
        m_RealDevice->UpdateBuffer(buffer, data, flags);
        return;
    }
    Send(kGfxCmdUpdateBuffer, buffer, data != nullptr, flags);
    if (data != nullptr)
        Out().WriteBufferData(data, buffer->GetSize(), (flags & 1) != 0);
    Submit();
}

void GfxDeviceClient::UploadBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    FAIL_IF(buffer == nullptr, "UploadBuffer without a buffer");
    if (!m_Serialize)
    {
        m_RealDevice->UploadBuffer(buffer, data, flags);
        return;
    }
    Send(kGfxCmdUploadBuffer, GfxUploadBufferCommand{uint64_t(uintptr_t(buffer)), flags, data != nullptr});
    if (data != nullptr)
        Out().WriteBufferData(data, buffer->GetSize(), (flags & 1) != 0);
    Submit();
}

void GfxDeviceClient::UpdateBufferSubRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int count, uint64_t begin,
                                            uint64_t end, uint32_t flags)
{
    FAIL_IF(buffer == nullptr || count < 0 || (count > 0 && ranges == nullptr),
            "UpdateBufferSubRanges: %d ranges refused", count);
    if (!m_Serialize)
    {
        m_RealDevice->UpdateBufferSubRanges(buffer, ranges, count, begin, end, flags);
        return;
    }
    Send(kGfxCmdUpdateBufferSubRanges,
         GfxUpdateBufferSubRangesCommand{uint64_t(uintptr_t(buffer)), flags, uint32_t(count), begin, end});
    if (count == 0)
    {
        Submit();
        return;
    }
    if ((flags & 1) != 0)
    {
        Out().WriteBufferData(ranges, uint64_t(count) * sizeof(GfxBufferRange), true);
        Submit();
        return;
    }
    // One block: the {offset, size} pairs, then every range's bytes back to back.
    uint64_t total = 8ull * uint64_t(count);
    for (int i = 0; i < count; ++i)
        total += ranges[i].size;
    uint8_t stackBlock[kStackGatherLimit];
    uint8_t* block =
        total <= kStackGatherLimit ? stackBlock : static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemTempAlloc, total, 8));
    uint8_t* bytes = block + 8ull * uint64_t(count);
    for (int i = 0; i < count; ++i)
    {
        const uint32_t pair[2] = {ranges[i].offset, ranges[i].size};
        memcpy(block + 8 * i, pair, sizeof(pair));
        if (ranges[i].size > 0)
            memcpy(bytes, ranges[i].source, ranges[i].size);
        bytes += ranges[i].size;
    }
    Out().WriteValue<uint64_t>(total);
    Out().WriteBufferData(block, total, false);
    Submit();
    if (block != stackBlock)
        TEVRA_FREE(kMemTempAlloc, block);
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    FAIL_IF_V(buffer == nullptr, nullptr, "BeginBufferWrite without a buffer");
    if (!m_Serialize)
        return m_RealDevice->BeginBufferWrite(buffer, offset, size);
    ClientBufferRecord& record = RecordOf(buffer);
    FAIL_IF_V(record.staging != nullptr, nullptr, "BeginBufferWrite: the buffer's previous write has not ended");
    if (m_ThreadableRealDevice != nullptr)
    {
        if (void* mapped = m_ThreadableRealDevice->BeginBufferWriteThreadSafe(buffer, offset, size))
        {
            record = ClientBufferRecord{kMappedByDevice, offset, size};
            return mapped;
        }
    }
    if (offset == 0 && size == 0)
        size = uint32_t(buffer->GetSize());
    FAIL_IF_V(uint64_t(offset) + size > buffer->GetSize(), nullptr,
              "BeginBufferWrite: %u bytes at %u do not fit a buffer of %llu bytes", size, offset,
              (unsigned long long)buffer->GetSize());
    void* staging = TEVRA_MALLOC_ALIGNED(kMemGfxThread, std::max<uint32_t>(size, 1), 32);
    record = ClientBufferRecord{staging, offset, size};
    return staging;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten)
{
    FAIL_IF(buffer == nullptr, "EndBufferWrite without a buffer");
    if (!m_Serialize)
    {
        m_RealDevice->EndBufferWrite(buffer, bytesWritten);
        return;
    }
    ClientBufferRecord& record = RecordOf(buffer);
    FAIL_IF(record.staging == nullptr, "EndBufferWrite without BeginBufferWrite");
    if (record.staging == kMappedByDevice)
        m_ThreadableRealDevice->EndBufferWriteThreadSafe(buffer, bytesWritten);
    else
    {
        // Never more than was staged.
        const uint64_t size = std::min<uint64_t>(bytesWritten, record.size);
        if (size > 0)
        {
            Send(kGfxCmdBufferWrite, GfxBufferWriteCommand{uint64_t(uintptr_t(buffer)), record.offset, size});
            Out().WriteBufferData(record.staging, size, false);
            Submit();
        }
        TEVRA_FREE(kMemGfxThread, record.staging);
    }
    record = ClientBufferRecord{nullptr, 0, 0};
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    if (void* record = buffer->GetClientRecord())
    {
        if (ClientBufferRecord& open = *static_cast<ClientBufferRecord*>(record);
            open.staging != nullptr && open.staging != kMappedByDevice)
            TEVRA_FREE(kMemGfxThread, open.staging);
        TEVRA_FREE(kMemGfxThread, record);
        buffer->SetClientRecord(nullptr);
    }
    SubmitOrForward(kGfxCmdDeleteBuffer, &GfxDevice::DeleteBuffer, buffer);
}
