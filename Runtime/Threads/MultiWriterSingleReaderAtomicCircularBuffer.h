#pragma once
// A byte ring that many threads write and one thread reads, without locks.
//
// A writer reserves an entry (a 32-bit length followed by the payload, padded to 4 bytes; an
// entry may wrap around the end of the ring), writes its payload and commits it. Entries become
// readable strictly in reservation order: a commit waits until every earlier entry is committed,
// so a writer that reserved must always commit.
#include <cstdint>

class MultiWriterSingleReaderAtomicCircularBuffer
{
public:
    // `size` should be a power of two of at least 16 bytes; another size is logged and rounded up.
    explicit MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size);
    ~MultiWriterSingleReaderAtomicCircularBuffer();
    MultiWriterSingleReaderAtomicCircularBuffer(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;
    MultiWriterSingleReaderAtomicCircularBuffer& operator=(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;

    // The entry for `length` payload bytes, or null when it does not fit now. An entry that can
    // never fit (4 + length padded to 4 bytes reaching the ring's size) is refused with an error.
    void* Reserve(uint32_t length);
    // Copies `length` bytes of payload to the entry, starting `offset` bytes into its payload.
    void Write(void* entry, const void* source, uint32_t offset, uint32_t length);
    // Writes first when `source` is given, then publishes the entry once all earlier entries are
    // published.
    void Commit(void* entry, const void* source = nullptr, uint32_t offset = 0, uint32_t length = 0);
    // Copies the oldest committed entry's payload to `destination` and frees its room. False when
    // nothing is committed, or when the payload is larger than `capacity` (an error; the entry
    // stays for a read with a larger destination). `outLength` receives the payload's length.
    bool Read(void* destination, uint32_t capacity, uint32_t* outLength = nullptr);

    uint32_t GetSize() const { return m_Size; }

private:
    uint32_t EntryOffset(const void* entry) const;
    void CopyIn(uint32_t position, const void* source, uint32_t length);
    void CopyOut(uint32_t position, void* destination, uint32_t length) const;

    uint8_t* m_Buffer;
    uint8_t* m_BufferEnd;
    uint32_t m_Size;
    volatile uint32_t m_ReadOffset;
    volatile uint32_t m_CommittedOffset;
    volatile uint32_t m_ReservedOffset;
};

// Null, with an error, when the size is not a power of two of at least 16 bytes.
MultiWriterSingleReaderAtomicCircularBuffer* CreateMultiWriterSingleReaderAtomicCircularBuffer(uint32_t size);
void DestroyMultiWriterSingleReaderAtomicCircularBuffer(MultiWriterSingleReaderAtomicCircularBuffer* buffer);
