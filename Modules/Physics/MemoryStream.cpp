/*
 * Keeps one buffer with two separate positions: writes append at the written length, reads advance
 * their own. Growing moves the written bytes to a new owned block, so a pointer taken from GetData
 * is stale after a write that grew the stream.
 */
#include "Modules/Physics/MemoryStream.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"

MemoryStream::MemoryStream(uint8_t* data, uint32_t size, MemLabelId label)
    : m_Data(data),
      m_Capacity(size),
      m_Written(0),
      m_ReadPosition(0),
      m_WrappedSize(data != nullptr ? size : 0),
      m_Owned(data == nullptr),
      m_Label(label)
{
    if (m_Owned)
        m_Data = size > 0 ? static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(label, size, 16)) : nullptr;
}

MemoryStream::~MemoryStream()
{
    // An owned stream of size 0 has no block until its first write, hence both tests.
    if (m_Owned && m_Data != nullptr)
        TEVRA_FREE(m_Label, m_Data);
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    if (count == 0)
        return 0;
    if (!(uint64_t(m_Written) + count < m_Capacity))
    {
        const uint64_t increment = count <= 4096 ? 4096 : 2 * uint64_t(count);
        // Summed in 64 bits so that a request past UINT32_MAX is refused with 0 before the stream
        // changes. From capacity 0, writing 100 bytes gives 4096 and writing 5000 gives 10000.
        const uint64_t capacity = m_Capacity + increment;
        if (capacity > UINT32_MAX)
            return 0;
        uint8_t* grown = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(m_Label, capacity, 16));
        if (m_Written > 0)
            std::memcpy(grown, m_Data, m_Written);
        if (m_Owned && m_Data != nullptr)
            TEVRA_FREE(m_Label, m_Data);
        m_Data = grown;
        m_Owned = true;
        // Only written bytes were copied, so the rest of a wrapped buffer is no longer readable.
        m_WrappedSize = 0;
        m_Capacity = static_cast<uint32_t>(capacity);
    }
    std::memcpy(m_Data + m_Written, source, count);
    m_Written += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // Only what was written (or the wrapped buffer's bytes): the rest of a grown buffer's
    // capacity is not data.
    const uint32_t limit = std::max(m_Written, m_WrappedSize);
    const uint32_t available = limit - std::min(m_ReadPosition, limit);
    const uint32_t n = std::min(count, available);
    if (n > 0)
        std::memcpy(destination, m_Data + m_ReadPosition, n);
    m_ReadPosition += n;
    return n;
}
