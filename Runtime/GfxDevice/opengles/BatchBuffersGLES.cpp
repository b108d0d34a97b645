/*
 * Packs the data of many items into one pooled uniform buffer, placing each piece at an offset
 * that satisfies the uniform buffer alignment. Both upload functions work out the layout and total
 * size first, then pass a copying callback to FillPooledBuffer, which runs it on mapped memory or
 * on a CPU copy. They return null when there is nothing to upload or no buffer could be acquired.
 */
#include "Runtime/GfxDevice/opengles/BatchBuffersGLES.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DrawRangesGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

namespace
{
// Rounds up to a multiple of alignment, which need not be a power of two but must not be 0. With
// 256, a value of 300 gives 512 and 256 stays 256.
uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// A missing or zero capability becomes 1, which keeps AlignUp from dividing by zero.
uint64_t AlignmentOf(const GraphicsCapsGLES& caps)
{
    return caps.uniformBufferOffsetAlignment > 0 ? static_cast<uint64_t>(caps.uniformBufferOffsetAlignment) : 1;
}

// A pooled uniform buffer of total bytes filled by write(destination) through a mapping that
// discards the old contents, or through a CPU copy where ranges cannot be mapped.
template <typename Write>
DataBufferGLES* FillPooledBuffer(DataBuffersGLES& pool, const GraphicsCapsGLES& caps, uint64_t total, Write write)
{
    DataBufferGLES* buffer = pool.AcquireBuffer(total, kDataBufferUsageConstantDynamic, false);
    if (buffer == nullptr)
        return nullptr;
    if (caps.hasMapBufferRange)
    {
        // GL neither keeps the old contents nor waits for earlier commands, so bytes that the
        // callback skips, such as alignment gaps, are undefined.
        void* mapped = buffer->Map(0, total, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (mapped != nullptr)
        {
            write(static_cast<uint8_t*>(mapped));
            buffer->Unmap();
            buffer->RecordWrite();
            return buffer;
        }
    }
    // A failed mapping ends up here as well, not just a driver without range mapping.
    dynamic_array<uint8_t> staging(static_cast<size_t>(total), kMemTempAlloc);
    std::memset(staging.data(), 0, staging.size());
    write(staging.data());
    buffer->Upload(0, total, staging.data());
    return buffer;
}
} // namespace

DataBufferGLES* UploadBatchConstantsGLES(DataBuffersGLES& pool, const GraphicsCapsGLES& caps, const void* data,
                                         uint32_t size, uint32_t itemCount, uint32_t& stride)
{
    // The stride is set even when the function then returns null.
    stride = static_cast<uint32_t>(AlignUp(size, AlignmentOf(caps)));
    if (size == 0 || itemCount == 0 || data == nullptr)
        return nullptr;
    // The last item needs no padding after it. Three items of 80 bytes at a stride of 256 take 80
    // + 2 * 256 = 592 bytes.
    const uint64_t total = size + static_cast<uint64_t>(stride) * (itemCount - 1);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    const uint32_t itemStride = stride;
    return FillPooledBuffer(pool, caps, total,
                            [&](uint8_t* destination)
                            {
                                // When the stride equals the size there are no gaps, and one copy
                                // covers all items.
                                if (itemStride == size)
                                    std::memcpy(destination, source, static_cast<size_t>(total));
                                else
                                    for (uint32_t i = 0; i < itemCount; ++i)
                                        std::memcpy(destination + static_cast<uint64_t>(i) * itemStride,
                                                    source + static_cast<uint64_t>(i) * size, size);
                            });
}

// Splits each array into chunks and reports where each one landed. Check the returned pointer, not
// the list: chunks stays filled if acquiring the buffer fails.
DataBufferGLES* UploadBatchArraysGLES(DataBuffersGLES& pool, const GraphicsCapsGLES& caps, const BatchArrayGLES* arrays,
                                      uint32_t itemCount, std::vector<BatchChunkGLES>& chunks)
{
    chunks.clear();
    if (arrays == nullptr)
        return nullptr;
    const uint64_t alignment = AlignmentOf(caps);
    uint64_t total = 0;
    for (uint32_t item = 0; item < itemCount; ++item)
    {
        const BatchArrayGLES& array = arrays[item];
        // Skipped items leave no chunk, so readers must go by the chunk's item index, not its
        // position.
        if (array.count == 0 || array.data == nullptr)
            continue;
        const std::vector<uint32_t> counts = SplitInstanceArrayGLES(array.count, array.elementSize, caps);
        // One array that cannot be split cancels the whole upload, so no partial list is returned.
        if (counts.empty())
        {
            chunks.clear();
            return nullptr;
        }
        for (uint32_t count : counts)
        {
            // With an alignment of 256, a first chunk of 1600 bytes at offset 0 puts the next one
            // at 1792.
            total = AlignUp(total, alignment);
            const uint64_t bytes = static_cast<uint64_t>(count) * array.elementSize;
            chunks.push_back(BatchChunkGLES{item, total, bytes, count});
            total += bytes;
        }
    }
    if (chunks.empty())
        return nullptr;
    return FillPooledBuffer(pool, caps, total,
                            [&](uint8_t* destination)
                            {
                                // The source is contiguous while the destination has gaps, so read
                                // advances by chunk bytes alone and restarts at each new item.
                                // This relies on an item's chunks being adjacent in the list.
                                uint32_t item = ~0u;
                                uint64_t read = 0;
                                for (const BatchChunkGLES& chunk : chunks)
                                {
                                    if (chunk.item != item)
                                    {
                                        item = chunk.item;
                                        read = 0;
                                    }
                                    std::memcpy(destination + chunk.offset,
                                                static_cast<const uint8_t*>(arrays[item].data) + read,
                                                static_cast<size_t>(chunk.bytes));
                                    read += chunk.bytes;
                                }
                            });
}
