#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"
#include <cstring>
#include <ctime>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"

static inline uint32_t EntrySize(uint32_t length)
{
    return (length + 7u) & ~3u;
}

static inline bool IsValidRingSize(uint32_t size)
{
    return size >= 16 && (size & (size - 1)) == 0;
}

static uint32_t ValidRingSize(uint32_t size)
{
    if (IsValidRingSize(size))
        return size;
    uint32_t valid = 16;
    while (valid < size && valid < 0x80000000u)
        valid <<= 1;
    TEVRA_LOG_ERROR("Circular buffer size %u is not a power of two of at least 16 bytes; using %u", size, valid);
    return valid;
}

MultiWriterSingleReaderAtomicCircularBuffer::MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size)
    : m_Size(ValidRingSize(size)), m_ReadOffset(0), m_CommittedOffset(0), m_ReservedOffset(0)
{
    m_Buffer = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemThread, m_Size, 16));
    m_BufferEnd = m_Buffer + m_Size;
}

MultiWriterSingleReaderAtomicCircularBuffer::~MultiWriterSingleReaderAtomicCircularBuffer()
{
    TEVRA_FREE(kMemThread, m_Buffer);
}

uint32_t MultiWriterSingleReaderAtomicCircularBuffer::EntryOffset(const void* entry) const
{
    return static_cast<uint32_t>(static_cast<const uint8_t*>(entry) - m_Buffer);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyIn(uint32_t position, const void* source, uint32_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    uint32_t first = m_Size - position < length ? m_Size - position : length;
    memcpy(m_Buffer + position, bytes, first);
    if (first < length)
        memcpy(m_Buffer, bytes + first, length - first);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyOut(uint32_t position, void* destination, uint32_t length) const
{
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    uint32_t first = m_Size - position < length ? m_Size - position : length;
    memcpy(bytes, m_Buffer + position, first);
    if (first < length)
        memcpy(bytes + first, m_Buffer, length - first);
}

void* MultiWriterSingleReaderAtomicCircularBuffer::Reserve(uint32_t length)
{
    FAIL_IF_V(length > m_Size || EntrySize(length) >= m_Size, nullptr,
              "Circular buffer entry of %u bytes can never fit in a ring of %u bytes", length, m_Size);
    const uint32_t entrySize = EntrySize(length);
    uint32_t reserved = AtomicLoad(&m_ReservedOffset);
    for (;;)
    {
        const uint32_t read = AtomicLoad(&m_ReadOffset);
        const uint32_t end = reserved + entrySize;
        // The entry may not reach the oldest unread byte, or full and empty would look alike.
        if (reserved < read)
        {
            if (end >= read)
                return nullptr;
        }
        else if (end >= m_Size && end - m_Size >= read)
            return nullptr;
        if (AtomicCompareExchange(&m_ReservedOffset, &reserved, end & (m_Size - 1)))
            break;
    }
    // Offsets are multiples of 4 and the ring's size is a power of two, so the length word
    // never straddles the end.
    uint8_t* entry = m_Buffer + reserved;
    memcpy(entry, &length, sizeof(length));
    return entry;
}

void MultiWriterSingleReaderAtomicCircularBuffer::Write(void* entry, const void* source, uint32_t offset,
                                                        uint32_t length)
{
    FAIL_IF(entry == nullptr, "Circular buffer write without an entry");
    uint32_t entryLength;
    memcpy(&entryLength, entry, sizeof(entryLength));
    FAIL_IF(offset > entryLength || length > entryLength - offset,
            "Circular buffer write of %u bytes at offset %u overruns an entry of %u bytes", length, offset,
            entryLength);
    CopyIn((EntryOffset(entry) + 4 + offset) & (m_Size - 1), source, length);
}

void MultiWriterSingleReaderAtomicCircularBuffer::Commit(void* entry, const void* source, uint32_t offset,
                                                         uint32_t length)
{
    FAIL_IF(entry == nullptr, "Circular buffer commit without an entry");
    if (source != nullptr)
        Write(entry, source, offset, length);
    uint32_t entryLength;
    memcpy(&entryLength, entry, sizeof(entryLength));
    const uint32_t position = EntryOffset(entry);
    const uint32_t next = (position + EntrySize(entryLength)) & (m_Size - 1);
    for (;;)
    {
        uint32_t expected = position;
        if (AtomicCompareExchange(&m_CommittedOffset, &expected, next))
            return;
        // An earlier entry is not committed yet.
        timespec pause = {0, 1000};
        nanosleep(&pause, nullptr);
    }
}

bool MultiWriterSingleReaderAtomicCircularBuffer::Read(void* destination, uint32_t capacity, uint32_t* outLength)
{
    const uint32_t read = m_ReadOffset;
    if (read == AtomicLoad(&m_CommittedOffset))
        return false;
    uint32_t length;
    memcpy(&length, m_Buffer + read, sizeof(length));
    if (outLength != nullptr)
        *outLength = length;
    FAIL_IF_V(length > capacity, false, "Circular buffer entry of %u bytes does not fit the reader's %u bytes", length,
              capacity);
    if (length > 0)
        CopyOut((read + 4) & (m_Size - 1), destination, length);
    AtomicStore(&m_ReadOffset, (read + EntrySize(length)) & (m_Size - 1));
    return true;
}

MultiWriterSingleReaderAtomicCircularBuffer* CreateMultiWriterSingleReaderAtomicCircularBuffer(uint32_t size)
{
    FAIL_IF_V(!IsValidRingSize(size), nullptr, "Circular buffer size %u is not a power of two of at least 16 bytes",
              size);
    return TEVRA_NEW(MultiWriterSingleReaderAtomicCircularBuffer, kMemThread)(size);
}

void DestroyMultiWriterSingleReaderAtomicCircularBuffer(MultiWriterSingleReaderAtomicCircularBuffer* buffer)
{
    TEVRA_DELETE(buffer, kMemThread);
}
