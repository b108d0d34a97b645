#pragma once
// Reads a plain binary stream held in memory back through an object's transfer function.
// Every read is checked against the bytes that remain: a read past the end yields zero bytes,
// logs one error and sets the reader's error state, which callers check after the transfer.
#include <cstddef>
#include <cstdint>
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

class CachedReader;

class BinaryRead
{
public:
    BinaryRead(const void* data, size_t size, uint32_t options = kTransferNoOptions);
    // Reads the stream that a cache reader's cursor gives, from its current position to its end.
    explicit BinaryRead(CachedReader& reader, uint32_t options = kTransferNoOptions);
    BinaryRead(const BinaryRead&) = delete;
    BinaryRead& operator=(const BinaryRead&) = delete;

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }
    bool WritesBackReferences() const { return true; }
    uint32_t GetFlags() const { return m_Options; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        (void)name;
        (void)metaFlags;
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T>
    void TransferBasicData(T& data)
    {
        Read(&data, sizeof(T));
    }

    // An object reference as BinaryWrite stores it. With kTransferFileReferences the (file index,
    // local ID) pair is turned into an instance ID by the persistent manager; without, the
    // file-ID slot is the instance ID and the path ID is dropped.
    void TransferObjectReference(int32_t& instanceID);

    // Copies size bytes at the cursor; on a short stream fills dst with zeros and fails.
    bool Read(void* dst, size_t size);
    bool ReadDirect(void* dst, size_t size) { return Read(dst, size); }
    // Moves the cursor to the next multiple of 4 of the stream position.
    void Align();

    // Checks an element count just read from the stream before a container is sized with
    // it: a negative count, or one whose elements could not fit in the bytes that remain,
    // fails the read.
    bool ValidateCount(int64_t count, size_t minimumElementSize);

    size_t GetPosition() const { return m_Position; }
    size_t GetSize() const { return m_Size; }
    size_t GetRemaining() const { return m_Size - m_Position; }
    bool HasError() const { return m_Error; }
    bool AtEnd() const { return m_Position == m_Size; }

private:
    void Fail();

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    uint32_t m_Options;
    bool m_Error = false;
    CachedReader* m_Reader = nullptr;
};
