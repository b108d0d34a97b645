/*
 * Stores the bytes of in-memory files, either in a table of separately allocated blocks or in one
 * contiguous buffer. A call that changes the data takes the object's mutex, checks the wanted end
 * against the size limit or the lent capacity, makes room, copies, and moves m_Size last. Space
 * that was never written must read as zeros: the block store keeps its blocks zeroed past m_Size
 * in advance, while the single buffer clears the new bytes when it grows. A successful Lock leaves
 * the mutex held, so an Unlock has to follow it.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystemData.h"
#include <cstring>
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
typedef unsigned long long ull;

// Used when the machine does not tell its memory size.
const uint64_t kFallbackSizeLimit = 4ull << 30;

// end = position + size, false when that does not fit 64 bits.
bool EndOf(uint64_t position, uint64_t size, uint64_t& end)
{
    // Unsigned addition wraps, so a sum below position means the true end needs more than 64 bits.
    // Position 2^64 - 1 with size 2 gives end 1, which is less than position, hence false.
    end = position + size;
    return end >= position;
}
} // namespace

MemoryFileData::~MemoryFileData() = default;

uint64_t GetMemoryFileSizeLimit()
{
    static const uint64_t s_Limit = []
    {
        const int megabytes = GetPhysicalMemoryMB();
        // Shifting by 20 turns megabytes into bytes: 2048 gives 2147483648. The cast comes first
        // because that value no longer fits an int.
        return megabytes > 0 ? static_cast<uint64_t>(megabytes) << 20 : kFallbackSizeLimit;
    }();
    return s_Limit;
}

// --- MultiBlocksMemoryFileData ----------------------------------------------------------------

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelId label, MemLabelId blockLabel, uint64_t blockSize)
    : MemoryFileData(label),
      m_BlockLabel(blockLabel),
      m_BlockSize(blockSize != 0 ? blockSize : static_cast<uint64_t>(kDefaultBlockSize)),
      m_Blocks(label),
      m_Size(0)
{
    // Room for 64 block pointers, which is 512 KiB of data at the default block size. No block is
    // allocated yet.
    m_Blocks.reserve(64, true);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    // The table holds raw pointers, so its own destructor would not free the blocks.
    FreeBlocksFrom(0);
}

// Leaves the freed slots null, which Read takes for zeros, and keeps the table's length. SetLength
// therefore shrinks the table after this call; shrinking first would lose the pointers.
void MultiBlocksMemoryFileData::FreeBlocksFrom(size_t index)
{
    for (size_t i = index; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] != nullptr)
            TEVRA_FREE(m_BlockLabel, m_Blocks[i]);
        m_Blocks[i] = nullptr;
    }
}

// Pass false only when the whole block is overwritten at once, as Clone does and Write does for a
// full piece. Otherwise leftover heap bytes would show up as file data.
uint8_t* MultiBlocksMemoryFileData::AllocateBlock(bool zero)
{
    uint8_t* block = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(m_BlockLabel, static_cast<size_t>(m_BlockSize), 16));
    if (zero)
        memset(block, 0, static_cast<size_t>(m_BlockSize));
    return block;
}

// Runs before Write or SetLength sizes the block table from the end, so a refused call has changed
// nothing.
bool MultiBlocksMemoryFileData::CheckEnd(uint64_t position, uint64_t size, const char* operation) const
{
    uint64_t end;
    const bool fits = EndOf(position, size, end) && end <= GetMemoryFileSizeLimit();
    FAIL_IF_V(!fits, false,
              "Memory file %s of %llu bytes at position %llu refused: it would pass the limit of %llu bytes", operation,
              static_cast<ull>(size), static_cast<ull>(position), static_cast<ull>(GetMemoryFileSizeLimit()));
    return true;
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size || size == 0)
        return 0;
    // Compares with the bytes left instead of adding position and size, which could wrap.
    const uint64_t count = size < m_Size - position ? size : m_Size - position;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    // Each turn goes up to the next block border. With 8192-byte blocks, 500 bytes at position
    // 8000 are 192 bytes from block 0 at offset 8000, then 308 bytes from the start of block 1.
    while (done < count)
    {
        const uint64_t at = position + done;
        const size_t blockIndex = static_cast<size_t>(at / m_BlockSize);
        const uint64_t inBlock = at % m_BlockSize;
        const uint64_t piece = m_BlockSize - inBlock < count - done ? m_BlockSize - inBlock : count - done;
        // A hole only fills the caller's buffer with zeros; its slot stays null, so Read allocates
        // nothing.
        const uint8_t* block = blockIndex < m_Blocks.size() ? m_Blocks[blockIndex] : nullptr;
        if (block != nullptr)
            memcpy(out + done, block + inBlock, static_cast<size_t>(piece));
        else
            memset(out + done, 0, static_cast<size_t>(piece));
        done += piece;
    }
    return count;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size == 0)
        return 0;
    if (!CheckEnd(position, size, "write"))
        return 0;
    const uint64_t end = position + size;
    // One slot more than the bytes need when end lies on a block border: with 8192-byte blocks,
    // end 8191 gives 1 slot and end 8192 gives 2. SetLength uses the same formula, so a slot for
    // index m_Size / m_BlockSize exists after either call.
    const size_t needed = static_cast<size_t>(end / m_BlockSize + 1);
    if (m_Blocks.size() < needed)
        m_Blocks.resize_initialized(needed, nullptr);

    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t at = position + done;
        const size_t blockIndex = static_cast<size_t>(at / m_BlockSize);
        const uint64_t inBlock = at % m_BlockSize;
        const uint64_t piece = m_BlockSize - inBlock < size - done ? m_BlockSize - inBlock : size - done;
        if (m_Blocks[blockIndex] == nullptr)
        {
            // Bytes of the block this write does not cover were zeros and must stay so.
            m_Blocks[blockIndex] = AllocateBlock(piece != m_BlockSize);
        }
        memcpy(m_Blocks[blockIndex] + inBlock, in + done, static_cast<size_t>(piece));
        done += piece;
    }
    // A write inside the existing data must not shorten it.
    if (end > m_Size)
        m_Size = end;
    return size;
}

// A cut frees the blocks beyond the new end; an extension adds null slots, so it costs table
// entries but no blocks.
bool MultiBlocksMemoryFileData::SetLength(uint64_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!CheckEnd(0, length, "length"))
        return false;
    const size_t count = static_cast<size_t>(length / m_BlockSize + 1);
    if (count < m_Blocks.size())
    {
        FreeBlocksFrom(count);
        m_Blocks.resize_uninitialized(count);
    }
    else if (count > m_Blocks.size())
    {
        m_Blocks.resize_initialized(count, nullptr);
    }
    // Bytes cut off must not come back when the data grows again: they read as zeros.
    if (length < m_Size)
    {
        // A cut to 10000 with 8192-byte blocks keeps block 1 and clears it from offset 1808 on; a
        // cut to 8192 clears block 1 from offset 0. The index is valid because the table now has
        // exactly lastIndex + 1 slots.
        const size_t lastIndex = static_cast<size_t>(length / m_BlockSize);
        const uint64_t inBlock = length % m_BlockSize;
        if (m_Blocks[lastIndex] != nullptr)
            memset(m_Blocks[lastIndex] + inBlock, 0, static_cast<size_t>(m_BlockSize - inBlock));
    }
    m_Size = length;
    return true;
}

uint64_t MultiBlocksMemoryFileData::Size()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

// Data that fits one block is given in place, larger data as a temporary contiguous copy. No
// scoped lock is used because the mutex must outlast a successful call.
bool MultiBlocksMemoryFileData::Lock(void** bytes)
{
    m_Mutex.Lock();
    if (m_Size == 0)
    {
        *bytes = nullptr;
        // Empty data counts as locked too: the mutex is held and Unlock must be called with the
        // null pointer.
        return true;
    }
    if (m_Size <= m_BlockSize)
    {
        // A length set without writes leaves the first block unallocated; it still has bytes
        // (zeros) to give.
        if (m_Blocks.empty())
            m_Blocks.resize_initialized(1, nullptr);
        if (m_Blocks[0] == nullptr)
            m_Blocks[0] = AllocateBlock(true);
        *bytes = m_Blocks[0];
        return true;
    }
    // Allocated with m_BlockLabel because Unlock frees the copy with that label.
    void* whole = AllocateAligned(static_cast<size_t>(m_Size), 16, m_BlockLabel, kAllocateOptionReturnNullIfOutOfMemory,
                                  __FILE__, __LINE__);
    if (whole == nullptr)
    {
        // A caller that gets false does not call Unlock, so the mutex has to be released here.
        m_Mutex.Unlock();
        *bytes = nullptr;
        TEVRA_LOG_ERROR("Could not lock a memory file of %llu bytes: out of memory", static_cast<ull>(m_Size));
        return false;
    }
    // Read takes m_Mutex again on the thread that already holds it, so this step needs Mutex to be
    // recursive.
    Read(0, m_Size, whole);
    *bytes = whole;
    return true;
}

void MultiBlocksMemoryFileData::Unlock(void* bytes)
{
    // The address tells the two results of Lock apart: block 0 stays in the table, anything else
    // is the temporary copy, which is freed without being written back. SetLength keeps at least
    // one slot, so block 0 lives until the destructor.
    if (bytes != nullptr && (m_Blocks.empty() || bytes != m_Blocks[0]))
        TEVRA_FREE(m_BlockLabel, bytes);
    m_Mutex.Unlock();
}

// Holes stay null slots in the copy, so a sparse file stays sparse. The copy uses kMemFile
// whatever labels the source has, and its mutex is not taken because no other thread knows it yet.
MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = TEVRA_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, kMemFile, m_BlockSize);
    copy->m_Blocks.resize_initialized(m_Blocks.size(), nullptr);
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] == nullptr)
            continue;
        // Not zeroed, since the whole block is overwritten next. That includes the zeros past
        // m_Size, which the copy will show if it grows.
        copy->m_Blocks[i] = copy->AllocateBlock(false);
        memcpy(copy->m_Blocks[i], m_Blocks[i], static_cast<size_t>(m_BlockSize));
    }
    copy->m_Size = m_Size;
    return copy;
}

size_t MultiBlocksMemoryFileData::GetBlockCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.size();
}

bool MultiBlocksMemoryFileData::IsBlockAllocated(size_t index)
{
    Mutex::AutoLock lock(m_Mutex);
    return index < m_Blocks.size() && m_Blocks[index] != nullptr;
}

// --- SingleBlockMemoryFileData ----------------------------------------------------------------

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelId label, void* bytes, uint64_t size, bool takeOwnership)
    : MemoryFileData(label), m_Bytes(nullptr), m_Size(0), m_Capacity(0), m_Owned(true)
{
    // Given bytes count as content at once, so size and capacity start equal. With takeOwnership
    // they are later reallocated and freed with this object's label, so they must have been
    // allocated to match it.
    if (bytes != nullptr)
    {
        m_Bytes = static_cast<uint8_t*>(bytes);
        m_Size = size;
        m_Capacity = size;
        m_Owned = takeOwnership;
    }
    else if (size != 0)
    {
        // m_Owned is still true here, whatever takeOwnership says, so Reserve may allocate. m_Size
        // stays 0.
        Reserve(size);
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Bytes != nullptr)
        TEVRA_FREE(GetMemoryLabel(), m_Bytes);
}

// Changes only the buffer and its capacity, never m_Size. New bytes are not cleared, which is why
// Write and SetLength clear what they expose. The buffer may move.
bool SingleBlockMemoryFileData::Reserve(uint64_t capacity)
{
    if (capacity <= m_Capacity)
        return true;
    FAIL_IF_V(!m_Owned, false, "Memory file over lent memory cannot grow from %llu to %llu bytes",
              static_cast<ull>(m_Capacity), static_cast<ull>(capacity));
    FAIL_IF_V(capacity > GetMemoryFileSizeLimit(), false,
              "Memory file of %llu bytes refused: it would pass the limit of %llu bytes", static_cast<ull>(capacity),
              static_cast<ull>(GetMemoryFileSizeLimit()));
    // Growth by doubling keeps a run of appends linear.
    uint64_t grown = m_Capacity * 2 > capacity ? m_Capacity * 2 : capacity;
    // From capacity 100, a request for 101 gets 200 and a request for 500 gets 500. If the doubled
    // size passes the limit, just the requested amount is taken, so a file can still grow close to
    // the limit.
    if (grown > GetMemoryFileSizeLimit())
        grown = capacity;
    void* bytes = ReallocateAligned(m_Bytes, static_cast<size_t>(grown), 16, GetMemoryLabel(),
                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    FAIL_IF_V(bytes == nullptr, false, "Could not grow a memory file to %llu bytes: out of memory",
              static_cast<ull>(grown));
    // Set only after the allocation succeeded, so a failure leaves the old buffer and capacity in
    // use.
    m_Bytes = static_cast<uint8_t*>(bytes);
    m_Capacity = grown;
    return true;
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size || size == 0)
        return 0;
    const uint64_t count = size < m_Size - position ? size : m_Size - position;
    memcpy(buffer, m_Bytes + position, static_cast<size_t>(count));
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size == 0)
        return 0;
    uint64_t end;
    FAIL_IF_V(!EndOf(position, size, end), 0,
              "Memory file write of %llu bytes at position %llu refused: past the end of the address range",
              static_cast<ull>(size), static_cast<ull>(position));
    uint64_t count = size;
    if (!m_Owned)
    {
        // Lent memory is never reallocated.
        FAIL_IF_V(position >= m_Capacity, 0,
                  "Memory file write at position %llu refused: the lent memory holds only %llu bytes",
                  static_cast<ull>(position), static_cast<ull>(m_Capacity));
        if (end > m_Capacity)
        {
            // With 100 lent bytes, a write of 64 at position 80 is cut to 20. The check above
            // guarantees position < m_Capacity, so at least one byte remains.
            count = m_Capacity - position;
            TEVRA_LOG_ERROR("Memory file write of %llu bytes at position %llu cut to %llu bytes: the lent memory holds "
                            "only %llu bytes",
                            static_cast<ull>(size), static_cast<ull>(position), static_cast<ull>(count),
                            static_cast<ull>(m_Capacity));
            end = m_Capacity;
        }
    }
    else if (!Reserve(end))
    {
        return 0;
    }
    // A gap between the old end and the write reads as zeros.
    if (position > m_Size)
        memset(m_Bytes + m_Size, 0, static_cast<size_t>(position - m_Size));
    memcpy(m_Bytes + position, data, static_cast<size_t>(count));
    if (end > m_Size)
        m_Size = end;
    return count;
}

// A cut keeps the buffer and its old bytes; they are cleared when the length grows over them
// again.
bool SingleBlockMemoryFileData::SetLength(uint64_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!Reserve(length))
        return false;
    if (length > m_Size)
        memset(m_Bytes + m_Size, 0, static_cast<size_t>(length - m_Size));
    m_Size = length;
    return true;
}

uint64_t SingleBlockMemoryFileData::Size()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

bool SingleBlockMemoryFileData::Lock(void** bytes)
{
    // Held until Unlock, so no other thread can make Reserve move the buffer while the caller uses
    // its address.
    m_Mutex.Lock();
    *bytes = m_Size != 0 ? m_Bytes : nullptr;
    return true;
}

void SingleBlockMemoryFileData::Unlock(void*)
{
    m_Mutex.Unlock();
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    // Null bytes make the constructor reserve a buffer of its own, so a copy of lent data owns its
    // memory and can grow although the source cannot.
    SingleBlockMemoryFileData* copy = TEVRA_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, m_Size, false);
    // If the reservation failed, the copy stays empty and nothing is copied into a missing buffer.
    if (m_Size != 0 && copy->m_Capacity >= m_Size)
    {
        memcpy(copy->m_Bytes, m_Bytes, static_cast<size_t>(m_Size));
        copy->m_Size = m_Size;
    }
    return copy;
}
