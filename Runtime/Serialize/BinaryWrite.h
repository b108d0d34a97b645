#pragma once
// Writes an object's fields, as its transfer function names them, into a plain binary stream
// held in memory: each field in its natural width and the machine's byte order, with zero
// padding to a multiple of 4 wherever the transfer function aligns.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

struct StreamingInfo;

class CachedWriter;
class IFileReferenceMap;

class BinaryWrite
{
public:
    explicit BinaryWrite(uint32_t options = kTransferNoOptions, MemLabelId label = kMemSerialization);
    // Writes into a cache writer's blocks through the cursor instead of into memory of its own;
    // GetData() is then null. EndWriting completes the stream.
    explicit BinaryWrite(CachedWriter& writer, uint32_t options = kTransferNoOptions);
    ~BinaryWrite();
    BinaryWrite(const BinaryWrite&) = delete;
    BinaryWrite& operator=(const BinaryWrite&) = delete;

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsRemapping() { return false; }
    bool WritesBackReferences() const { return false; }
    uint32_t GetFlags() const { return m_Options; }

    // One named field; the name and flags describe the stored layout, the plain stream
    // carries neither.
    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        (void)name;
        (void)metaFlags;
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T>
    void TransferBasicData(const T& data)
    {
        Write(&data, sizeof(T));
    }

    // An object reference. With kTransferFileReferences the file's reference map, when one is
    // installed, else the persistent manager turns the ID into (file index, local ID); without, the instance ID is written as the 4-byte file-ID field
    // and 8 zero bytes follow as the path ID.
    void TransferObjectReference(int32_t& instanceID);
    // Installs (or, with null, removes) the map that file references are taken from; it
    // outlives the writing.
    void SetFileReferenceMap(IFileReferenceMap* map) { m_ReferenceMap = map; }

    // A byte blob: its size as int32, then the bytes and zero padding to a multiple of 4.
    void TransferTypelessSize(int32_t& size, const char* name, uint32_t metaFlags = kMetaNone);
    void TransferTypelessBytes(int32_t count, const void* bytes);
    // A reference to data kept outside the object: offset, size and path.
    void TransferStreamingInfo(StreamingInfo& info, const char* name, uint32_t metaFlags = kMetaNone);

    // Element counts are stored as int32: a larger container cannot be written.
    bool ValidateCount(uint64_t count, size_t minimumElementSize);

    void Write(const void* data, size_t size);
    // Zero bytes up to the next multiple of 4 of the stream position.
    void Align();

    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    // Finishes the stream (a cache writer's is completed with its final length) and answers the
    // bytes written; false when something could not be written.
    bool EndWriting(size_t* length = nullptr);
    // True once something could not be written; the stream is then incomplete.
    bool HasError() const { return m_Error; }

private:
    bool Reserve(size_t size);

    uint32_t m_Options;
    MemLabelId m_Label;
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    bool m_Error = false;
    CachedWriter* m_Writer = nullptr;
    IFileReferenceMap* m_ReferenceMap = nullptr;
};
