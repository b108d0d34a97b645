/*
 * Keeps one vertex and one index buffer per device in a process-wide table and replaces a buffer
 * that is too small. One mutex covers lookup and replacement. A returned pointer holds only until
 * a later request of the same kind outgrows it or the device's buffers are released.
 */
#include "Runtime/GfxDevice/DynamicBufferSpace.h"
#include <map>
#include <mutex>
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Larger requests are refused rather than made into buffers no driver can hold.
constexpr uint64_t kMaxStreamingBytes = uint64_t(1) << 30;

struct StreamingBuffers
{
    GfxBuffer* buffers[2] = {};
};

std::mutex& SpaceMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

std::map<const GfxDevice*, StreamingBuffers>& Table()
{
    static std::map<const GfxDevice*, StreamingBuffers> s_Table;
    return s_Table;
}
} // namespace

GfxBuffer* AcquireDynamicBufferSpace(GfxDevice& device, int kind, uint64_t elementCount, uint32_t elementSize)
{
    const bool index = kind == 1;
    FAIL_IF_V(elementCount == 0 || elementSize == 0, nullptr, "Dynamic buffer space of %llu elements of %u bytes",
              (unsigned long long)elementCount, elementSize);
    // Dividing the limit avoids the overflow that multiplying first could cause.
    FAIL_IF_V(elementCount > kMaxStreamingBytes / elementSize, nullptr,
              "Dynamic buffer space of %llu elements of %u bytes is more than a streaming buffer holds",
              (unsigned long long)elementCount, elementSize);
    const uint64_t bytes = elementCount * elementSize;
    std::lock_guard<std::mutex> lock(SpaceMutex());
    GfxBuffer*& buffer = Table()[&device].buffers[index ? 1 : 0];
    if (buffer != nullptr && buffer->GetDesc().size >= bytes)
        return buffer;
    // Doubling keeps slowly rising requests from replacing the buffer each time. The cap below
    // still leaves enough room, as bytes was checked against the same limit.
    uint64_t size = buffer != nullptr ? buffer->GetDesc().size * 2 : 0;
    if (size < bytes)
        size = bytes;
    if (size > kMaxStreamingBytes)
        size = kMaxStreamingBytes;
    // The old contents are not carried over.
    if (buffer != nullptr)
        device.DeleteBuffer(buffer);
    GfxBufferDesc desc;
    desc.size = size;
    desc.stride = elementSize;
    desc.target = index ? kGfxBufferTargetIndex : kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageStream;
    // A null result is stored too, so the next request tries again from size 0.
    buffer = device.CreateBuffer(desc);
    return buffer;
}

void ReleaseDynamicBufferSpace(GfxDevice& device)
{
    std::lock_guard<std::mutex> lock(SpaceMutex());
    auto found = Table().find(&device);
    if (found == Table().end())
        return;
    for (GfxBuffer* buffer : found->second.buffers)
        if (buffer != nullptr)
            device.DeleteBuffer(buffer);
    Table().erase(found);
}
