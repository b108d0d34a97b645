/*
 * Appends field bytes either to a buffer it owns and grows, or to a caller's CachedWriter.
 * Everything stored goes through Write, which counts m_Size in both modes so that Align can work
 * from the stream position. The first failure sets m_Error, after which Write adds nothing;
 * EndWriting gives the final result.
 */
#include "Runtime/Serialize/BinaryWrite.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/FileReferenceMap.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/StreamingInfo.h"

BinaryWrite::BinaryWrite(uint32_t options, MemLabelId label) : m_Options(options), m_Label(label) {}

// The writer is borrowed and must outlive this object's use of it; m_Data stays null in this mode.
BinaryWrite::BinaryWrite(CachedWriter& writer, uint32_t options)
    : m_Options(options), m_Label(kMemSerialization), m_Writer(&writer)
{
}

BinaryWrite::~BinaryWrite()
{
    if (m_Data != nullptr)
        TEVRA_FREE(m_Label, m_Data);
}

bool BinaryWrite::Reserve(size_t size)
{
    if (size <= m_Capacity)
        return true;
    size_t capacity = m_Capacity < 256 ? 256 : m_Capacity;
    // Doubling from 256, a request for 1000 bytes gives 512, then 1024. The check before each
    // doubling keeps the capacity from wrapping to 0, which would loop forever.
    while (capacity < size)
    {
        FAIL_IF_V(capacity > SIZE_MAX / 2, false, "Binary stream cannot grow to %zu bytes", size);
        capacity *= 2;
    }
    void* data =
        ReallocateAligned(m_Data, capacity, 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    FAIL_IF_V(data == nullptr, false, "Out of memory growing a binary stream to %zu bytes", capacity);
    // The fields change only after success, so a failed growth leaves them describing the earlier
    // buffer.
    m_Data = static_cast<uint8_t*>(data);
    m_Capacity = capacity;
    return true;
}

void BinaryWrite::Write(const void* data, size_t size)
{
    if (size == 0 || m_Error)
        return;
    if (m_Writer != nullptr)
    {
        if (!m_Writer->Write(data, size))
        {
            m_Error = true;
            return;
        }
        // Counted here too, since padding and the reported length depend on m_Size even when no
        // buffer is owned.
        m_Size += size;
        return;
    }
    // Compared by subtraction because m_Size + size could wrap and make Reserve accept too small a
    // buffer.
    if (size > SIZE_MAX - m_Size || !Reserve(m_Size + size))
    {
        m_Error = true;
        return;
    }
    memcpy(m_Data + m_Size, data, size);
    m_Size += size;
}

void BinaryWrite::Align()
{
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    // At size 5 this gives 3 zero bytes; at size 8 the outer mask turns 4 into 0, so an aligned
    // stream gets none.
    size_t padding = (4 - (m_Size & 3)) & 3;
    Write(kZeros, padding);
}

void BinaryWrite::TransferObjectReference(int32_t& instanceID)
{
    // An installed map takes precedence, and the persistent manager is then not needed.
    if ((m_Options & kTransferFileReferences) && m_ReferenceMap != nullptr)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        m_ReferenceMap->InstanceIDToFileReference(instanceID, fileID, pathID);
        TransferBasicData(fileID);
        TransferBasicData(pathID);
        return;
    }
    if (m_Options & kTransferFileReferences)
    {
        // File-local references come from the persistent manager's remapper.
        if (GetPersistentManagerPtr() == nullptr)
        {
            if (!m_Error)
                TEVRA_LOG_ERROR("Cannot write object reference %d as a file reference without a persistent manager",
                                instanceID);
            m_Error = true;
            return;
        }
        int32_t fileIndex = 0;
        int64_t localID = 0;
        GetPersistentManagerPtr()->InstanceIDToFileAndLocalID(instanceID, fileIndex, localID);
        TransferBasicData(fileIndex);
        TransferBasicData(localID);
        return;
    }
    // The zero path ID keeps the reference at 12 bytes, which is what BinaryRead consumes.
    int64_t pathID = 0;
    TransferBasicData(instanceID);
    TransferBasicData(pathID);
}

bool BinaryWrite::ValidateCount(uint64_t count, size_t)
{
    if (m_Error)
        return false;
    // 2147483647 elements pass and 2147483648 are refused, before the count is narrowed to int32.
    if (count > 0x7FFFFFFFu)
    {
        TEVRA_LOG_ERROR("Cannot write %llu elements: stored counts are 32-bit", static_cast<unsigned long long>(count));
        m_Error = true;
        return false;
    }
    return true;
}

bool BinaryWrite::EndWriting(size_t* length)
{
    // The writer is completed even after an earlier error; the length given back then covers only
    // the bytes accepted.
    if (m_Writer != nullptr && !m_Writer->CompleteWriting())
        m_Error = true;
    if (length != nullptr)
        *length = m_Size;
    return !m_Error;
}

void BinaryWrite::TransferTypelessSize(int32_t& size, const char*, uint32_t)
{
    TransferBasicData(size);
}

void BinaryWrite::TransferTypelessBytes(int32_t count, const void* bytes)
{
    if (count > 0 && bytes != nullptr)
        Write(bytes, static_cast<size_t>(count));
    // Padding follows the stream position, not the blob size: a 4-byte size at offset 0 and 5
    // bytes end at 9, so 3 zeros follow.
    Align();
}

void BinaryWrite::TransferStreamingInfo(StreamingInfo& info, const char* name, uint32_t metaFlags)
{
    Transfer(info, name, metaFlags);
}
