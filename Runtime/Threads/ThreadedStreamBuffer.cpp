/*
 * Passes a byte stream from one writer to one reader through a ring, or through a growable or
 * read-only block used without waiting. Each side keeps a private base, position and limit, and
 * asks for space or data with a plain comparison until it reaches its limit. Only then does it
 * look at the other side's published position, wrap to the next lap, spin, and finally sleep on
 * its semaphore. Written bytes become readable at WriteSubmitData, and read bytes become writable
 * again at ReadReleaseData. Both sides must request the same sizes and alignments in the same
 * order, because each works out padding and wrap points by itself.
 */
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include <climits>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/SpinWait.h"

// Positions are 32-bit and compared by wrapping differences, so a ring stays well below 2 GB.
static constexpr size_t kMaxBufferSize = 1u << 30;

static inline uint32_t RoundUp(uint32_t value, uint32_t alignment)
{
    // Holds for powers of two only: 13 with alignment 8 gives (13 + 7) & ~7 = 16.
    return (value + alignment - 1) & ~(alignment - 1);
}
static inline bool IsValidAlignment(uint32_t alignment)
{
    // Blocks the buffer allocates start on a 64-byte boundary, so up to that alignment an aligned
    // offset is also an aligned address.
    return alignment != 0 && (alignment & (alignment - 1)) == 0 && alignment <= 64;
}

// Bytes between a published position and a side's base, clamped to [0, size].
static inline uint32_t ClampedDistance(uint32_t to, uint32_t from, uint32_t size)
{
    // The signed difference survives the 32-bit wrap: from 0xFFFFFFF0 to 0x10 is 32. It is
    // negative when a side has moved its base to a lap the other has not reached, for example
    // written 1000 against base 1024, and that means nothing is available yet.
    int32_t distance = static_cast<int32_t>(to - from);
    if (distance < 0)
        return 0;
    return static_cast<uint32_t>(distance) < size ? static_cast<uint32_t>(distance) : size;
}

static PlatformSemaphore* CreateSemaphoreRecord()
{
    PlatformSemaphore* semaphore = TEVRA_NEW(PlatformSemaphore, kMemThread)();
    semaphore->Create();
    return semaphore;
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, size_t size, MemLabelId label) : m_Label(label)
{
    // Create saves the hooks and frees the old memory and semaphores, so all of these need defined
    // values first. If Create refuses its arguments, the object remains a read-only buffer with
    // m_MaxSingleWrite 0.
    Reset();
    m_OwnedMemory = nullptr;
    m_WriterSemaphore = m_ReaderSemaphore = nullptr;
    m_Mode = kModeReadOnly;
    Create(mode, size);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(MemLabelId label) : m_Label(label)
{
    Reset();
    m_OwnedMemory = nullptr;
    m_WriterSemaphore = m_ReaderSemaphore = nullptr;
    m_Mode = kModeReadOnly;
    m_MaxSingleWrite = INT_MAX;
}

ThreadedStreamBuffer::ThreadedStreamBuffer(const void* memory, size_t size) : m_Label(kMemThread)
{
    // m_OwnedMemory stays null for a view, so the caller's memory is never freed here and must
    // outlive the buffer.
    Reset();
    m_OwnedMemory = nullptr;
    m_WriterSemaphore = m_ReaderSemaphore = nullptr;
    m_Mode = kModeReadOnly;
    m_MaxSingleWrite = INT_MAX;
    if (size > kMaxBufferSize)
    {
        TEVRA_LOG_ERROR("Stream buffer view of %zu bytes is larger than the %zu bytes a buffer can address", size,
                        kMaxBufferSize);
        size = 0;
    }
    m_Reader.memory = static_cast<char*>(const_cast<void*>(memory));
    m_Reader.size = static_cast<uint32_t>(size);
    m_Reader.limit = static_cast<uint32_t>(size);
    // A read beyond the limit recomputes it from the published position, so the view's whole size
    // is published as already written.
    AtomicStore(&m_SharedWrite.writePosition, static_cast<uint32_t>(size));
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    FreeMemory();
}

void ThreadedStreamBuffer::Reset()
{
    // Leaves m_OwnedMemory, the semaphores and m_Mode alone; resetting before FreeMemory would not
    // lose them, but the hooks are cleared and must be saved by the caller.
    m_MaxSingleWrite = 0;
    m_SharedRead = SharedReadState{};
    m_SharedWrite = SharedWriteState{};
    m_Reader = ReaderBlock{};
    m_Writer = WriterBlock{};
    m_WaitHook = nullptr;
}

void ThreadedStreamBuffer::FreeMemory()
{
    if (m_OwnedMemory != nullptr)
        TEVRA_FREE(m_Label, m_OwnedMemory);
    m_OwnedMemory = nullptr;
    TEVRA_DELETE(m_WriterSemaphore, kMemThread);
    TEVRA_DELETE(m_ReaderSemaphore, kMemThread);
    m_WriterSemaphore = m_ReaderSemaphore = nullptr;
}

bool ThreadedStreamBuffer::Create(Mode mode, size_t size)
{
    // The arguments are checked before anything is freed, so a refused call leaves the existing
    // contents usable.
    FAIL_IF_V(mode != kModeThreaded && mode != kModeReadOnly && mode != kModeGrowable, false,
              "Invalid stream buffer mode %d", static_cast<int>(mode));
    FAIL_IF_V(size > kMaxBufferSize, false,
              "Stream buffer of %zu bytes is larger than the %zu bytes a buffer can address", size, kMaxBufferSize);
    FAIL_IF_V(mode == kModeThreaded && size < 16, false, "Threaded stream buffer of %zu bytes is too small", size);

    IdleHook readerIdle = m_Reader.idleHook, writerIdle = m_Writer.idleHook;
    void *readerIdleData = m_Reader.idleUserData, *writerIdleData = m_Writer.idleUserData;
    StallHook stall = m_Writer.stallHook;
    void* stallData = m_Writer.stallUserData;
    const uint32_t stallInterval = m_Writer.stallIntervalMs;
    SpinHook spin = m_Reader.spinHook;
    void* spinData = m_Reader.spinUserData;
    WaitHook wait = m_WaitHook;
    FreeMemory();
    Reset();
    m_Reader.idleHook = readerIdle;
    m_Reader.idleUserData = readerIdleData;
    m_Reader.spinHook = spin;
    m_Reader.spinUserData = spinData;
    m_Writer.idleHook = writerIdle;
    m_Writer.idleUserData = writerIdleData;
    m_Writer.stallHook = stall;
    m_Writer.stallUserData = stallData;
    m_Writer.stallIntervalMs = stallInterval;
    m_WaitHook = wait;

    m_Mode = mode;
    // A growable buffer may start with size 0 and no memory; its first nonempty write then goes
    // past the limit and allocates.
    if (size > 0)
        m_OwnedMemory = static_cast<char*>(TEVRA_MALLOC_ALIGNED(m_Label, size, 64));
    const uint32_t size32 = static_cast<uint32_t>(size);
    m_Reader.memory = m_Writer.memory = m_OwnedMemory;
    m_Reader.size = m_Writer.size = size32;
    m_Writer.limit = size32;
    if (mode == kModeThreaded)
    {
        m_WriterSemaphore = CreateSemaphoreRecord();
        m_ReaderSemaphore = CreateSemaphoreRecord();
        // Half the ring is the most that can find room after a wrap. With 600 of 1024 bytes
        // written, an item of 1000 would wrap and need the reader to pass 1000, yet only 600 bytes
        // are published, so both sides would wait forever. An item of 512 wraps only from beyond
        // 512, which the reader can reach.
        m_MaxSingleWrite = size32 / 2;
    }
    else
        m_MaxSingleWrite = INT_MAX;
    return true;
}

size_t ThreadedStreamBuffer::GetCurrentSize() const
{
    // The growable size counts bytes handed out to the writer, submitted or not, rather than the
    // capacity.
    return m_Mode == kModeGrowable ? m_Writer.position : m_Writer.size;
}

// The idle, spin and stall hooks are plain fields, so set them before the side that uses them runs
// on another thread. The wait hook is stored atomically and can be changed while a reader waits.
void ThreadedStreamBuffer::SetReaderIdleHook(IdleHook hook, void* userData)
{
    m_Reader.idleHook = hook;
    m_Reader.idleUserData = userData;
}

void ThreadedStreamBuffer::SetReaderSpinHook(SpinHook hook, void* userData)
{
    m_Reader.spinHook = hook;
    m_Reader.spinUserData = userData;
}

void ThreadedStreamBuffer::SetWriterIdleHook(IdleHook hook, void* userData)
{
    m_Writer.idleHook = hook;
    m_Writer.idleUserData = userData;
}

void ThreadedStreamBuffer::SetWriterStallHook(StallHook hook, void* userData, uint32_t intervalMs)
{
    m_Writer.stallHook = hook;
    m_Writer.stallUserData = userData;
    // An interval of 0 would leave the waited time reported to the hook at 0 for good.
    m_Writer.stallIntervalMs = intervalMs > 0 ? intervalMs : 1;
}

void ThreadedStreamBuffer::SetWaitHook(WaitHook hook)
{
    __atomic_store_n(&m_WaitHook, hook, __ATOMIC_RELEASE);
}

void ThreadedStreamBuffer::CallWaitHook()
{
    if (WaitHook hook = __atomic_load_n(&m_WaitHook, __ATOMIC_ACQUIRE))
        hook(this);
}

// ---- writer ------------------------------------------------------------------------------

void* ThreadedStreamBuffer::GetWriteDataPointer(uint32_t size, uint32_t alignment)
{
    FAIL_IF_V(m_Mode == kModeReadOnly, nullptr, "Writing to a read-only stream buffer");
    FAIL_IF_V(size > m_MaxSingleWrite, nullptr,
              "Stream buffer write of %u bytes is larger than the largest single write (%u bytes)", size,
              m_MaxSingleWrite);
    FAIL_IF_V(!IsValidAlignment(alignment), nullptr, "Stream buffer alignment %u is not a power of two of at most 64",
              alignment);
    uint32_t position = RoundUp(m_Writer.position, alignment);
    // This sum cannot wrap: the position is at most 1 GB plus padding and the size at most
    // INT_MAX.
    uint32_t end = position + size;
    if (end > m_Writer.limit)
    {
        BufferPosition placed = HandleWriteOverflow(position, end);
        if (PositionOf(placed) == kOverflowFailed)
            return nullptr;
        position = PositionOf(placed);
        end = EndOf(placed);
    }
    // The space is only reserved: the caller fills it and then submits. In growable mode a later
    // write may move the block, so the pointer must not be kept across writes.
    m_Writer.position = end;
    return m_Writer.memory + position;
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    // The position is stored before the flag is read, with a barrier between; the reader sets its
    // flag, then reads the position. At least one of them therefore sees the other's store, and a
    // reader about to sleep is not missed.
    AtomicStore(&m_SharedWrite.writePosition, m_Writer.base + m_Writer.position);
    AtomicMemoryBarrier();
    if (AtomicLoad(&m_SharedWrite.readerWaiting) != 0)
        WakeReader();
}

void ThreadedStreamBuffer::WakeReader()
{
    // The exchange lets just one caller take the flag from 1 to 0, so one wait gets one signal.
    if (AtomicExchange(&m_SharedWrite.readerWaiting, 0u) != 0 && m_ReaderSemaphore != nullptr)
        m_ReaderSemaphore->Signal();
}

void ThreadedStreamBuffer::WakeWriter()
{
    if (AtomicExchange(&m_SharedRead.writerWaiting, 0u) != 0 && m_WriterSemaphore != nullptr)
        m_WriterSemaphore->Signal();
}

void ThreadedStreamBuffer::ResetWriter()
{
    FAIL_IF(m_Mode != kModeGrowable, "Only a growable stream buffer can reset its writer");
    // The memory is kept, so the next round of writes reuses the capacity already grown.
    m_Writer.position = 0;
    m_Writer.base = 0;
    m_Writer.limit = m_Writer.size;
    AtomicStore(&m_SharedWrite.writePosition, 0u);
    AtomicStore(&m_SharedWrite.readerWaiting, 0u);
}

uint32_t ThreadedStreamBuffer::ComputeWriterLimit() const
{
    // The writer may fill up to where the reader is, one lap ahead.
    uint32_t read = AtomicLoad(&m_SharedRead.readPosition);
    // In a ring of 1024 with the writer's base at 1024 and the reader at 300, the limit is 300 +
    // 1024 - 1024 = 300. Once the reader reaches 1100, the result is cut to 1024, the end of the
    // lap.
    return ClampedDistance(read + m_Writer.size, m_Writer.base, m_Writer.size);
}

ThreadedStreamBuffer::BufferPosition ThreadedStreamBuffer::GrowForWrite(uint32_t position, uint32_t end)
{
    FAIL_IF_V(end > kMaxBufferSize, PackPosition(kOverflowFailed, 0), "Growable stream buffer cannot grow to %u bytes",
              end);
    // Doubling keeps the number of reallocations low, with a floor of 4096 and a ceiling of
    // kMaxBufferSize. A write ending at 100 in an empty buffer gives 4096; from 4096, an end of
    // 5000 gives 8192 and an end of 10000 gives 10000.
    uint64_t newSize = static_cast<uint64_t>(m_Writer.size) * 2;
    uint64_t wanted = end < 4096 ? 4096 : end;
    if (wanted > newSize)
        newSize = wanted;
    if (newSize > kMaxBufferSize)
        newSize = kMaxBufferSize;
    char* memory = static_cast<char*>(TEVRA_REALLOC_ALIGNED(m_Label, m_OwnedMemory, newSize, 64));
    FAIL_IF_V(memory == nullptr, PackPosition(kOverflowFailed, 0),
              "Growable stream buffer could not grow to %llu bytes", static_cast<unsigned long long>(newSize));
    // Nothing is changed until the reallocation has succeeded. The reader shares the block, so its
    // pointer must move too; its limit can stay, as it follows the published position and not the
    // capacity.
    m_OwnedMemory = memory;
    m_Reader.memory = m_Writer.memory = memory;
    m_Reader.size = m_Writer.size = static_cast<uint32_t>(newSize);
    m_Writer.limit = static_cast<uint32_t>(newSize);
    return PackPosition(position, end);
}

ThreadedStreamBuffer::BufferPosition ThreadedStreamBuffer::HandleWriteOverflow(uint32_t position, uint32_t end)
{
    if (m_Mode == kModeGrowable)
        return GrowForWrite(position, end);
    FAIL_IF_V(m_Mode != kModeThreaded, PackPosition(kOverflowFailed, 0),
              "Writing past the end of a read-only stream buffer");

    // Whatever is written but not yet published goes to the reader first: a writer that filled
    // the ring without publishing would otherwise wait for room that only the reader can free.
    WriteSubmitData();

    // An item is never split. In a ring of 1024, 100 bytes at position 1000 would end at 1100, so
    // the last 24 bytes stay unused, the base grows by 1024 and the item takes 0 to 100. The
    // submit above must come first, as it publishes the position relative to the old base.
    if (end > m_Writer.size)
    {
        // The item continues at the start of the next lap; the reader wraps at the same point.
        m_Writer.position = 0;
        m_Writer.base += m_Writer.size;
        end -= position;
        position = 0;
    }

    uint32_t limit = ComputeWriterLimit();
    m_Writer.limit = limit;
    if (limit >= end)
        return PackPosition(position, end);

    // The reader often frees room shortly, and a brief spin then avoids the cost of sleeping and
    // being signalled.
    for (uint32_t spin = 0; spin < kSpinCount; ++spin)
    {
        SpinWait::CpuRelax();
        limit = ComputeWriterLimit();
        if (limit >= end)
        {
            m_Writer.limit = limit;
            return PackPosition(position, end);
        }
    }

    for (;;)
    {
        // Loaded before the flag is raised, so that any release the reader makes from here on
        // shows up as a changed position in the check below.
        uint32_t seenRead = AtomicLoad(&m_SharedRead.readPosition);
        AtomicStore(&m_SharedRead.writerWaiting, 1u);
        AtomicMemoryBarrier();
        limit = ComputeWriterLimit();
        m_Writer.limit = limit;
        if (limit >= end || AtomicLoad(&m_SharedRead.readPosition) != seenRead)
        {
            // The reader moved: take the flag back unless the reader is already signalling us.
            if (AtomicExchange(&m_SharedRead.writerWaiting, 0u) != 0)
            {
                // With the flag taken back no signal will come, so the writer returns or tries
                // again. If the flag was already gone, the code goes on to the wait, which
                // consumes the signal the reader is sending.
                if (limit >= end)
                    return PackPosition(position, end);
                continue;
            }
        }
        // Never sleep while the reader sleeps too.
        if (AtomicExchange(&m_SharedWrite.readerWaiting, 0u) != 0)
            m_ReaderSemaphore->Signal();
        if (m_Writer.idleHook != nullptr)
            m_Writer.idleHook(m_Writer.idleUserData, true);
        if (m_Writer.stallHook == nullptr)
            m_WriterSemaphore->WaitForSignal(-1);
        else
        {
            // A wake-up by time-out is like a spurious one: the loop checks the room again.
            uint32_t waitedMs = 0;
            while (!m_WriterSemaphore->WaitForSignal(static_cast<int>(m_Writer.stallIntervalMs)))
            {
                // With an interval of 500 the hook is told 500, 1000, 1500 and so on; the count
                // starts over each time the outer loop waits again.
                waitedMs += m_Writer.stallIntervalMs;
                m_Writer.stallHook(m_Writer.stallUserData, waitedMs);
                // Leaving without a signal may let one arrive later with nobody waiting. The next
                // wait then ends early, which the outer loop tolerates.
                if (ComputeWriterLimit() >= end)
                    break;
            }
        }
        if (m_Writer.idleHook != nullptr)
            m_Writer.idleHook(m_Writer.idleUserData, false);
        // A signal says only that the reader moved, not that it freed enough, so the room is
        // measured again.
        limit = ComputeWriterLimit();
        m_Writer.limit = limit;
        if (limit >= end)
            return PackPosition(position, end);
    }
}

uint32_t ThreadedStreamBuffer::ChunkSizeFor(uint32_t chunkSize, uint32_t alignment) const
{
    // The limit is rounded down to the padding step so that a padded chunk still fits: with
    // m_MaxSingleWrite 500 and alignment 16 it is 496, and a chunk of 495 pads to 496. Writer and
    // reader both get their chunk size here, so equal arguments give equal chunks.
    const uint32_t step = alignment > 4 ? alignment : 4;
    // Each chunk, padded, must be a single write the buffer accepts.
    uint32_t largest = (m_MaxSingleWrite & ~(step - 1));
    if (chunkSize == 0 || chunkSize > largest)
        chunkSize = largest;
    return chunkSize;
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, bool flush, uint32_t alignment,
                                              uint32_t chunkSize)
{
    FAIL_IF(!IsValidAlignment(alignment), "Stream buffer alignment %u is not a power of two of at most 64", alignment);
    void* lengthWord = GetWriteDataPointer(sizeof(uint32_t), alignof(uint32_t));
    if (lengthWord == nullptr)
        return;
    // The length goes in front of the data, and the reader must take this word itself before it
    // calls ReadStreamingData with that size. It is published together with the first chunk.
    memcpy(lengthWord, &size, sizeof(size));
    const uint32_t step = alignment > 4 ? alignment : 4;
    // For small alignments 1 is enough: the length word ends on a multiple of 4 and chunks are
    // padded to 4, so the position stays aligned. Five bytes take up eight.
    const uint32_t chunkAlignment = alignment > 4 ? alignment : 1;
    chunkSize = ChunkSizeFor(chunkSize, alignment);
    const char* source = static_cast<const char*>(data);
    for (uint32_t offset = 0; offset < size;)
    {
        uint32_t length = size - offset < chunkSize ? size - offset : chunkSize;
        void* chunk = GetWriteDataPointer(RoundUp(length, step), chunkAlignment);
        if (chunk == nullptr)
            return;
        memcpy(chunk, source + offset, length);
        offset += length;
        // Publishing chunk by chunk lets the data be larger than the ring, since the reader can
        // free the first chunks while later ones are copied. With a largest write of 512, 1000
        // bytes go as 512 and 488.
        WriteSubmitData();
    }
    // Without data the loop never runs, and the length word would stay unpublished.
    if (size == 0)
        WriteSubmitData();
    if (flush)
        WakeReader();
}

// ---- reader ------------------------------------------------------------------------------

const void* ThreadedStreamBuffer::GetReadDataPointer(uint32_t size, uint32_t alignment)
{
    FAIL_IF_V(!IsValidAlignment(alignment), nullptr, "Stream buffer alignment %u is not a power of two of at most 64",
              alignment);
    uint32_t position = RoundUp(m_Reader.position, alignment);
    uint32_t end = position + size;
    // Unlike the writer, the reader has not checked the size yet, so the sum can wrap: position 16
    // plus 0xFFFFFFF8 gives 8, which would pass the limit test alone.
    if (end < position || end > m_Reader.limit)
    {
        BufferPosition placed = HandleReadOverflow(position, end);
        if (PositionOf(placed) == kOverflowFailed)
            return nullptr;
        position = PositionOf(placed);
        end = EndOf(placed);
    }
    // The returned bytes stay intact until ReadReleaseData publishes a position beyond them; after
    // that the writer may overwrite them.
    m_Reader.position = end;
    return m_Reader.memory + position;
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    // Waiting for data does not release anything by itself, so a reader that keeps asking without
    // calling this leaves the writer stuck once the ring is full.
    AtomicStore(&m_SharedRead.readPosition, m_Reader.base + m_Reader.position);
    AtomicMemoryBarrier();
    if (AtomicLoad(&m_SharedRead.writerWaiting) != 0)
        WakeWriter();
}

uint32_t ThreadedStreamBuffer::ComputeReaderLimit() const
{
    uint32_t written = AtomicLoad(&m_SharedWrite.writePosition);
    return ClampedDistance(written, m_Reader.base, m_Reader.size);
}

ThreadedStreamBuffer::BufferPosition ThreadedStreamBuffer::HandleReadOverflow(uint32_t position, uint32_t end)
{
    if (m_Mode != kModeThreaded)
    {
        // Single-threaded: nobody will write more while the reader waits.
        uint32_t limit = end < position ? 0 : ComputeReaderLimit();
        // Only published bytes count: data placed in a growable buffer but not submitted is still
        // past the end here.
        m_Reader.limit = limit;
        FAIL_IF_V(end < position || limit < end, PackPosition(kOverflowFailed, 0),
                  "Reading past the end of the stream buffer's data (%u bytes wanted at %u of %u)", end - position,
                  position, limit);
        return PackPosition(position, end);
    }
    // No single write can be this large, so the request is refused instead of waiting for data
    // that cannot come in one piece.
    FAIL_IF_V(end < position || end - position > m_MaxSingleWrite, PackPosition(kOverflowFailed, 0),
              "Stream buffer read of %u bytes is larger than the largest single write (%u bytes)", end - position,
              m_MaxSingleWrite);

    if (end > m_Reader.size)
    {
        // Mirrors the writer's wrap: the unused tail is skipped and the item is taken from the
        // start of the next lap. The writer learns of it at the next release.
        m_Reader.position = 0;
        m_Reader.base += m_Reader.size;
        end -= position;
        position = 0;
    }

    for (;;)
    {
        uint32_t seenWrite = AtomicLoad(&m_SharedWrite.writePosition);
        uint32_t limit = ComputeReaderLimit();
        m_Reader.limit = limit;
        if (limit >= end)
            return PackPosition(position, end);

        for (uint32_t spin = 0; spin < kSpinCount;)
        {
            CallWaitHook();
            // A spin hook that returns true restarts the count, so the reader does not go to sleep
            // as long as the hook keeps doing so.
            if (m_Reader.spinHook != nullptr && m_Reader.spinHook(m_Reader.spinUserData))
                spin = 0;
            else
            {
                SpinWait::CpuRelax();
                ++spin;
            }
            // The position is sampled before the limit is computed. Data arriving in between
            // differs from seenWrite, and the check made after raising the flag catches it.
            seenWrite = AtomicLoad(&m_SharedWrite.writePosition);
            limit = ComputeReaderLimit();
            if (limit >= end)
            {
                m_Reader.limit = limit;
                return PackPosition(position, end);
            }
        }

        AtomicStore(&m_SharedWrite.readerWaiting, 1u);
        AtomicMemoryBarrier();
        // If the writer has already taken the flag, its signal is on the way, and the wait below
        // must consume it so that it does not linger for a later sleep.
        if (AtomicLoad(&m_SharedWrite.writePosition) != seenWrite)
        {
            // The writer moved: take the flag back unless it is already signalling us.
            if (AtomicExchange(&m_SharedWrite.readerWaiting, 0u) != 0)
                continue;
        }
        // Never sleep while the writer sleeps too.
        if (AtomicExchange(&m_SharedRead.writerWaiting, 0u) != 0)
            m_WriterSemaphore->Signal();
        if (m_Reader.idleHook != nullptr)
            m_Reader.idleHook(m_Reader.idleUserData, true);
        CallWaitHook();
        m_ReaderSemaphore->WaitForSignal(-1);
        CallWaitHook();
        if (m_Reader.idleHook != nullptr)
            m_Reader.idleHook(m_Reader.idleUserData, false);
    }
}

bool ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, bool flush, uint32_t alignment,
                                             uint32_t chunkSize)
{
    FAIL_IF_V(!IsValidAlignment(alignment), false, "Stream buffer alignment %u is not a power of two of at most 64",
              alignment);
    const uint32_t step = alignment > 4 ? alignment : 4;
    const uint32_t chunkAlignment = alignment > 4 ? alignment : 1;
    // Size, alignment and chunk size must match those of WriteStreamingData, or the two sides pad
    // and wrap at different places.
    chunkSize = ChunkSizeFor(chunkSize, alignment);
    char* target = static_cast<char*>(destination);
    for (uint32_t offset = 0; offset < size;)
    {
        uint32_t length = size - offset < chunkSize ? size - offset : chunkSize;
        const void* chunk = GetReadDataPointer(RoundUp(length, step), chunkAlignment);
        if (chunk == nullptr)
            return false;
        // A null destination skips the data while still consuming and releasing it.
        if (target != nullptr)
            memcpy(target + offset, chunk, length);
        offset += length;
        ReadReleaseData();
    }
    // The caller has read the length word but not necessarily released it; with no chunks to do
    // so, it is released here.
    if (size == 0)
        ReadReleaseData();
    if (flush)
        WakeWriter();
    return true;
}
