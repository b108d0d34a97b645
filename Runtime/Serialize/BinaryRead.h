#pragma once
// Reads a plain binary stream back through an object's transfer function, through a
// CachedReader: over a caller's reader (a range of a file or of memory blocks), or over one piece
// of memory. Reads past the end give zero bytes and set the reader's error state (logged once),
// which callers check after the transfer; counts read from the stream are checked against the
// bytes that remain before anything is sized with them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

struct StreamingInfo;

class BinaryRead
{
public:
    BinaryRead(const void* data, size_t size, uint32_t options = kTransferNoOptions);
    // Reads the stream that a cache reader's cursor gives, from its current position to the end
    // of its range.
    explicit BinaryRead(CachedReader& reader, uint32_t options = kTransferNoOptions)
        : m_Options(options), m_Reader(&reader), m_Start(reader.GetPosition())
    {
    }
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
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any stored byte but 0 is true; the byte is never copied into a bool as it is.
            uint8_t stored = 0;
            m_Reader->ReadValue(stored);
            data = stored != 0;
        }
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            m_Reader->ReadValue(data);
        else
            m_Reader->Read(&data, sizeof(T));
    }

    // An object reference as BinaryWrite stores it. With kTransferFileReferences the (file index,
    // local ID) pair is turned into an instance ID by the persistent manager; without, the
    // file-ID slot is the instance ID and the path ID is dropped.
    void TransferObjectReference(int32_t& instanceID);
    // A byte blob: its size (int32), then the bytes and padding to a multiple of 4. A null
    // destination skips the bytes.
    void TransferTypelessSize(int32_t& size, const char* name, uint32_t metaFlags = kMetaNone);
    void TransferTypelessBytes(int32_t count, void* bytes);
    // A reference to data kept outside the object: offset, size and path.
    void TransferStreamingInfo(StreamingInfo& info, const char* name, uint32_t metaFlags = kMetaNone);

    // Copies size bytes at the cursor; on a short stream fills dst with zeros and fails.
    bool Read(void* dst, size_t size) { return m_Reader->ReadLarge(dst, size); }
    bool ReadDirect(void* dst, size_t size) { return m_Reader->ReadLarge(dst, size); }
    // Moves the cursor to the next multiple of 4 of the stream position.
    void Align() { m_Reader->Align(); }

    // Checks an element count just read from the stream before a container is sized with
    // it: a negative count, or one whose elements could not fit in the bytes that remain,
    // fails the read.
    bool ValidateCount(int64_t count, size_t minimumElementSize)
    {
        if (!HasError() && count >= 0 &&
            (minimumElementSize == 0 || static_cast<uint64_t>(count) <= m_Reader->GetRemaining() / minimumElementSize))
            return true;
        return RefuseCount(count);
    }

    size_t GetPosition() const { return static_cast<size_t>(m_Reader->GetPosition() - m_Start); }
    size_t GetSize() const { return static_cast<size_t>(m_Reader->GetEnd() - m_Start); }
    // Nothing remains once the stream failed.
    size_t GetRemaining() const { return HasError() ? 0 : static_cast<size_t>(m_Reader->GetRemaining()); }
    bool HasError() const { return m_Error || m_Reader->IsOutOfBounds(); }
    // For readers of values whose checks fail after they were read (a number out of range).
    void MarkFailed() { Fail(); }
    bool AtEnd() const { return m_Reader->GetPosition() == m_Reader->GetEnd(); }
    CachedReader& GetCachedReader() { return *m_Reader; }

private:
    void Fail();
    // Logs a count that ValidateCount refused and fails the read; false.
    bool RefuseCount(int64_t count);

    // The stream over one piece of memory; a read over a caller's reader (every object a file
    // load reads) makes none.
    struct OwnStream
    {
        OwnStream(const void* data, size_t size);
        const uint8_t* block;
        MemoryCacherReadBlocks memory;
        CachedReader reader;
    };

    uint32_t m_Options;
    bool m_Error = false;
    std::optional<OwnStream> m_Own;
    CachedReader* m_Reader;
    uint64_t m_Start;
};
