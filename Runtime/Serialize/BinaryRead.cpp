#include "Runtime/Serialize/BinaryRead.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/PersistentManager.h"

BinaryRead::BinaryRead(const void* data, size_t size, uint32_t options)
    : m_Data(static_cast<const uint8_t*>(data)), m_Size(data != nullptr ? size : 0), m_Options(options)
{
}

BinaryRead::BinaryRead(CachedReader& reader, uint32_t options)
    : m_Data(nullptr), m_Size(reader.GetEnd() - reader.GetPosition()), m_Options(options), m_Reader(&reader)
{
}

void BinaryRead::Fail()
{
    // After the first failure the rest of the stream is unusable: stop there.
    m_Error = true;
    m_Position = m_Size;
}

bool BinaryRead::Read(void* dst, size_t size)
{
    if (size == 0)
        return !m_Error;
    if (m_Error || size > m_Size - m_Position)
    {
        if (!m_Error)
            TEVRA_LOG_ERROR("Binary stream is truncated: %zu bytes needed at offset %zu, %zu remain", size, m_Position,
                            m_Size - m_Position);
        Fail();
        if (dst != nullptr)
            memset(dst, 0, size);
        return false;
    }
    if (m_Reader != nullptr)
    {
        if (!m_Reader->Read(dst, size))
        {
            Fail();
            if (dst != nullptr)
                memset(dst, 0, size);
            return false;
        }
    }
    else if (dst != nullptr)
        memcpy(dst, m_Data + m_Position, size);
    m_Position += size;
    return true;
}

void BinaryRead::Align()
{
    size_t padding = (4 - (m_Position & 3)) & 3;
    Read(nullptr, padding);
}

bool BinaryRead::ValidateCount(int64_t count, size_t minimumElementSize)
{
    if (m_Error)
        return false;
    size_t remaining = m_Size - m_Position;
    bool fits =
        count >= 0 && (minimumElementSize == 0 || static_cast<uint64_t>(count) <= remaining / minimumElementSize);
    if (!fits)
    {
        TEVRA_LOG_ERROR("Binary stream holds an invalid element count %lld at offset %zu (%zu bytes remain)",
                        static_cast<long long>(count), m_Position, remaining);
        Fail();
    }
    return fits;
}

void BinaryRead::TransferObjectReference(int32_t& instanceID)
{
    if (m_Options & kTransferFileReferences)
    {
        if (GetPersistentManagerPtr() == nullptr)
        {
            if (!m_Error)
                TEVRA_LOG_ERROR("Cannot resolve file references without a persistent manager");
            Fail();
            instanceID = 0;
            return;
        }
        int32_t fileIndex = 0;
        int64_t localID = 0;
        TransferBasicData(fileIndex);
        TransferBasicData(localID);
        instanceID = m_Error ? 0 : GetPersistentManagerPtr()->FileAndLocalIDToInstanceID(fileIndex, localID);
        return;
    }
    int64_t pathID = 0;
    TransferBasicData(instanceID);
    TransferBasicData(pathID);
}
