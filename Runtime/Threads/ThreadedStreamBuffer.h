#pragma once
// A byte stream from one writer thread to one reader thread over a ring, without locks.
//
// The writer appends items at its position and publishes how far it has written; the reader
// consumes the same items, of the same sizes and in the same order, and publishes how far it has
// read. A side that must wait for the other spins briefly, then sleeps on its own semaphore;
// each side wakes the other when it sees it asleep. Writing an item:
//
//     Command* c = static_cast<Command*>(stream.GetWriteDataPointer(sizeof(Command), alignof(Command)));
//     ... fill *c ...
//     stream.WriteSubmitData();
//
// and reading it: `GetReadDataPointer(sizeof(Command), alignof(Command))`, then `ReadReleaseData()`.
// Items larger than GetMaxSingleWrite() are refused; larger data goes through
// WriteStreamingData/ReadStreamingData, which cut it into chunks.
//
// Two single-threaded modes use the same class: a growable recording buffer (the writer grows the
// memory instead of waiting) and a read-only view over recorded memory that the buffer does not
// own. Reading past the end of the data in those modes is refused instead of waiting.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/MemoryLabels.h"

class PlatformSemaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode : int
    {
        kModeThreaded = 0, // writer and reader on different threads
        kModeReadOnly = 1, // view over memory the buffer does not own
        kModeGrowable = 2, // single thread; the writer grows the memory
    };

    // Called with true before a side sleeps and with false after it wakes.
    typedef void (*IdleHook)(void* userData, bool idle);
    // Called while the reader spins; returns whether it did useful work.
    typedef bool (*SpinHook)(void* userData);
    // Called around the reader's waiting.
    typedef void (*WaitHook)(ThreadedStreamBuffer* buffer);
    // Called while the writer is still asleep waiting for room, once per interval, with how long
    // it has waited so far.
    typedef void (*StallHook)(void* userData, uint32_t waitedMs);

    // An item's place: position and end, packed with the end in the high half.
    typedef uint64_t BufferPosition;
    static BufferPosition PackPosition(uint32_t position, uint32_t end)
    {
        return (static_cast<uint64_t>(end) << 32) | position;
    }
    static uint32_t PositionOf(BufferPosition packed) { return static_cast<uint32_t>(packed); }
    static uint32_t EndOf(BufferPosition packed) { return static_cast<uint32_t>(packed >> 32); }

    ThreadedStreamBuffer(Mode mode, size_t size, MemLabelId label);
    // An empty read-only buffer; Create may follow.
    explicit ThreadedStreamBuffer(MemLabelId label);
    // A read-only view over `size` bytes of recorded data: all of it readable at once.
    ThreadedStreamBuffer(const void* memory, size_t size);
    virtual ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // (Re)starts the buffer in a mode with owned memory of `size` bytes (at most 1 GB).
    bool Create(Mode mode, size_t size);

    Mode GetMode() const { return static_cast<Mode>(m_Mode); }
    uint32_t GetMaxSingleWrite() const { return m_MaxSingleWrite; }
    // Growable: the bytes recorded; otherwise the buffer's size.
    size_t GetCurrentSize() const;
    // The size of the memory the buffer reads and writes.
    size_t GetBufferSize() const { return m_Reader.size; }
    // The reader's memory (a growable buffer's recording starts there).
    const void* GetReadDataPointer() const { return m_Reader.memory; }

    // Writer side.
    // Room for an item of `size` bytes at the next position rounded up to `alignment` (a power
    // of two of at most 64). Null, with an error, when the item is larger than the largest
    // single write, or in a read-only buffer.
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment);
    // Publishes everything written so far and wakes a sleeping reader.
    void WriteSubmitData();
    template <typename T>
    void WriteValueType(const T& value)
    {
        if (void* p = GetWriteDataPointer(sizeof(T), alignof(T)))
            memcpy(p, &value, sizeof(T));
    }
    // A 32-bit length, then the data in chunks of at most `chunkSize` bytes, each published on
    // its own so the reader can consume it while the rest is written. Chunks start at positions
    // rounded up to `alignment` when it is above 4 and take their size rounded up to
    // max(alignment, 4).
    void WriteStreamingData(const void* data, uint32_t size, bool flush = false, uint32_t alignment = 4,
                            uint32_t chunkSize = 4096);
    // Growable: the recording starts over at the beginning of the memory.
    void ResetWriter();

    // Reader side.
    // The next item of `size` bytes. Waits for the writer in a threaded buffer; null, with an
    // error, when a single-threaded buffer has no such item.
    const void* GetReadDataPointer(uint32_t size, uint32_t alignment);
    // Publishes how far the reader has read and wakes a waiting writer.
    void ReadReleaseData();
    // A value-type item; zero when there is none (single-threaded buffers).
    template <typename T>
    T ReadValueType()
    {
        T value{};
        if (const void* p = GetReadDataPointer(sizeof(T), alignof(T)))
            memcpy(&value, p, sizeof(T));
        return value;
    }
    // The chunks of a streamed block whose length word the caller has read; copied to
    // `destination` when it is given. False when a single-threaded buffer ran out of data.
    bool ReadStreamingData(void* destination, uint32_t size, bool flush = false, uint32_t alignment = 4,
                           uint32_t chunkSize = 4096);

    // Wake-ups: each clears the other side's waiting flag before signalling its semaphore.
    virtual void WakeReader();
    void WakeWriter();

    void SetReaderIdleHook(IdleHook hook, void* userData);
    void SetReaderSpinHook(SpinHook hook, void* userData);
    void SetWriterIdleHook(IdleHook hook, void* userData);
    // intervalMs above 0; a null hook lets the writer sleep without reports.
    void SetWriterStallHook(StallHook hook, void* userData, uint32_t intervalMs);
    void SetWaitHook(WaitHook hook);

protected:
    // Called when an item does not fit below a side's limit; returns where it goes.
    virtual BufferPosition HandleReadOverflow(uint32_t position, uint32_t end);
    virtual BufferPosition HandleWriteOverflow(uint32_t position, uint32_t end);

private:
    // Rounds a side spins before it sleeps: enough to catch the other side publishing a moment
    // later, short enough that a waiting side never keeps a core from the one that feeds it.
    static constexpr uint32_t kSpinCount = 64;
    static constexpr uint32_t kOverflowFailed = 0xFFFFFFFFu;

    void Reset();
    void FreeMemory();
    BufferPosition GrowForWrite(uint32_t position, uint32_t end);
    uint32_t ComputeWriterLimit() const;
    uint32_t ComputeReaderLimit() const;
    void CallWaitHook();
    uint32_t ChunkSizeFor(uint32_t chunkSize, uint32_t alignment) const;

    struct alignas(64) SharedReadState
    {
        uint32_t readPosition;  // base + position of the reader, published by the reader
        uint32_t writerWaiting; // set by the writer before it sleeps
    };
    struct alignas(64) SharedWriteState
    {
        uint32_t writePosition; // base + position of the writer, published by the writer
        uint32_t readerWaiting; // set by the reader before it sleeps
    };
    struct alignas(64) ReaderBlock
    {
        char* memory;
        uint32_t position;
        uint32_t limit;
        uint32_t size;
        uint32_t base;
        IdleHook idleHook;
        void* idleUserData;
        SpinHook spinHook;
        void* spinUserData;
    };
    struct alignas(64) WriterBlock
    {
        char* memory;
        uint32_t position;
        uint32_t limit;
        uint32_t size;
        uint32_t base;
        IdleHook idleHook;
        void* idleUserData;
        StallHook stallHook;
        void* stallUserData;
        uint32_t stallIntervalMs;
    };

    int m_Mode;
    uint32_t m_MaxSingleWrite;
    char* m_OwnedMemory;
    MemLabelId m_Label;
    PlatformSemaphore* m_WriterSemaphore;
    PlatformSemaphore* m_ReaderSemaphore;
    SharedReadState m_SharedRead;
    SharedWriteState m_SharedWrite;
    ReaderBlock m_Reader;
    WriterBlock m_Writer;
    WaitHook m_WaitHook;
};
