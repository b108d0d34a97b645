/*
 * Manages one contiguous block whose first m_Size bytes hold data. Append picks a geometric target
 * and passes it to Reserve, which rounds it up to whole blocks and reallocates; the fields change
 * only after that succeeds. Growth may move the block, so pointers from GetData must be fetched
 * again afterwards.
 */
#include "Runtime/Containers/GrowableBuffer.h"
#include <cstring>
#include <utility>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

static const size_t kGrowableBufferAlignment = 64;

GrowableBuffer::GrowableBuffer(MemLabelId label, uint64_t blockSize)
    : m_Label(label), m_Data(nullptr), m_Capacity(0), m_Size(0), m_BlockSize(blockSize)
{
    // Zero needs its own test because it also passes the bit test.
    if (m_BlockSize == 0 || (m_BlockSize & (m_BlockSize - 1)) != 0)
    {
        TEVRA_LOG_ERROR("GrowableBuffer block size %llu is not a power of two; using 4096",
                        static_cast<unsigned long long>(blockSize));
        m_BlockSize = 4096;
    }
}

GrowableBuffer::GrowableBuffer(const GrowableBuffer& other)
    : m_Label(other.m_Label),
      m_Data(nullptr),
      m_Capacity(other.m_Capacity),
      m_Size(other.m_Size),
      m_BlockSize(other.m_BlockSize)
{
    if (m_Capacity != 0)
    {
        m_Data = static_cast<uint8_t*>(
            AllocateAligned(m_Capacity, kGrowableBufferAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (m_Size != 0)
            memcpy(m_Data, other.m_Data, m_Size);
    }
}

GrowableBuffer::GrowableBuffer(GrowableBuffer&& other) noexcept
    : m_Label(other.m_Label),
      m_Data(std::exchange(other.m_Data, nullptr)),
      m_Capacity(std::exchange(other.m_Capacity, 0)),
      m_Size(std::exchange(other.m_Size, 0)),
      m_BlockSize(other.m_BlockSize)
{
}

GrowableBuffer& GrowableBuffer::operator=(const GrowableBuffer& other)
{
    if (this != &other)
    {
        // The copy is complete before the old contents are given up; the temporary then frees the
        // old block under its own label.
        GrowableBuffer copy(other);
        swap(copy);
    }
    return *this;
}

GrowableBuffer& GrowableBuffer::operator=(GrowableBuffer&& other) noexcept
{
    if (this != &other)
    {
        // Emptying this buffer first means the swap leaves the source with no block, though with
        // this buffer's label and block size.
        Release();
        swap(other);
    }
    return *this;
}

GrowableBuffer::~GrowableBuffer()
{
    Release();
}

void GrowableBuffer::Release()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
    // With the pointer null, a repeated Release does nothing, and the buffer can be filled again.
    m_Data = nullptr;
    m_Capacity = 0;
    m_Size = 0;
}

bool GrowableBuffer::Reserve(size_t capacity)
{
    if (capacity <= m_Capacity)
        return true;
    // Keeps the rounding sum below from wrapping around.
    FAIL_IF_V(capacity > SIZE_MAX - m_BlockSize, false, "GrowableBuffer cannot grow to %zu bytes", capacity);
    // With 4096-byte blocks, 5000 becomes 8192, while 4096 stays 4096.
    const size_t rounded = (capacity + m_BlockSize - 1) & ~size_t(m_BlockSize - 1);
    void* data = ReallocateAligned(m_Data, rounded, kGrowableBufferAlignment, m_Label,
                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    FAIL_IF_V(data == nullptr, false, "Out of memory growing a GrowableBuffer to %zu bytes", rounded);
    m_Data = static_cast<uint8_t*>(data);
    m_Capacity = rounded;
    return true;
}

bool GrowableBuffer::Append(const void* data, size_t size)
{
    if (size == 0)
        return true;
    // From here on m_Size + size cannot overflow.
    FAIL_IF_V(size > SIZE_MAX - m_Size, false, "GrowableBuffer cannot grow by %zu bytes", size);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    if (m_Size + size > m_Capacity)
    {
        // Bytes taken from this buffer itself move along with it.
        const bool fromSelf = m_Data != nullptr && source >= m_Data && source < m_Data + m_Size;
        // The offset has to be taken before Reserve, which may invalidate the old address.
        const size_t sourceOffset = fromSelf ? static_cast<size_t>(source - m_Data) : 0;
        // Grow geometrically so that many small appends stay cheap.
        size_t wanted = m_Capacity > SIZE_MAX / 2 ? m_Size + size : m_Capacity * 2;
        // Covers the first append, where doubling 0 gives 0, and large ones: at capacity 4096 and
        // size 4000, adding 10000 bytes asks for 14000, not 8192.
        if (wanted < m_Size + size)
            wanted = m_Size + size;
        if (!Reserve(wanted))
            return false;
        if (fromSelf)
            source = m_Data + sourceOffset;
    }
    memmove(m_Data + m_Size, source, size);
    m_Size += size;
    return true;
}

void GrowableBuffer::swap(GrowableBuffer& other) noexcept
{
    // The label travels with the block, which must be freed under the label it was allocated with.
    std::swap(m_Label, other.m_Label);
    std::swap(m_Data, other.m_Data);
    std::swap(m_Capacity, other.m_Capacity);
    std::swap(m_Size, other.m_Size);
    std::swap(m_BlockSize, other.m_BlockSize);
}
