/*
 * Turns stored bytes back into field values through a CachedReader, either the caller's or one
 * built over a piece of memory. Failures are sticky: Fail parks the cursor at the end of the
 * range, and HasError also reports the reader's own out-of-bounds state. Code that reads a count
 * or reference checks for failure before using the value.
 */
#include "Runtime/Serialize/BinaryRead.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/StreamingInfo.h"

namespace
{
// One block holding the whole stream; block sizes are multiples of 4.
size_t SingleBlockSize(size_t size)
{
    // Sizes 0 to 4 give 4 and 5 gives 8; the result must not be 0, because CachedReader refuses a
    // block size of 0.
    return size < 4 ? 4 : (size + 3) & ~static_cast<size_t>(3);
}
} // namespace

// The memory source is given the address of the block member, so this object must stay where it
// was built. Null data becomes a stream of no blocks and no bytes.
BinaryRead::OwnStream::OwnStream(const void* data, size_t size)
    : block(static_cast<const uint8_t*>(data)),
      memory(&block, data != nullptr ? 1 : 0, SingleBlockSize(size), data != nullptr ? size : 0)
{
    reader.InitRead(memory);
}

BinaryRead::BinaryRead(const void* data, size_t size, uint32_t options)
    : m_Options(options), m_Own(std::in_place, data, size), m_Reader(&m_Own->reader), m_Start(0)
{
}

void BinaryRead::Fail()
{
    // After the first failure the rest of the stream is unusable: every later read gives zeros.
    m_Error = true;
    m_Reader->SetPosition(m_Reader->GetEnd());
}

bool BinaryRead::RefuseCount(int64_t count)
{
    if (HasError())
        return false;
    // Logged before Fail, which moves the cursor and would change the offset and remaining bytes
    // reported.
    TEVRA_LOG_ERROR("Binary stream holds an invalid element count %lld at offset %zu (%llu bytes remain)",
                    static_cast<long long>(count), GetPosition(),
                    static_cast<unsigned long long>(m_Reader->GetRemaining()));
    Fail();
    return false;
}

void BinaryRead::TransferObjectReference(int32_t& instanceID)
{
    if (m_Options & kTransferFileReferences)
    {
        int32_t fileIndex = 0;
        int64_t localID = 0;
        TransferBasicData(fileIndex);
        TransferBasicData(localID);
        // After a failed read the pair holds zeros, which must not be looked up as a real
        // reference.
        if (HasError())
        {
            instanceID = 0;
            return;
        }
        if (GetPersistentManagerPtr() == nullptr)
        {
            TEVRA_LOG_ERROR("Cannot resolve file references without a persistent manager");
            Fail();
            instanceID = 0;
            return;
        }
        instanceID = GetPersistentManagerPtr()->FileAndLocalIDToInstanceID(fileIndex, localID);
        return;
    }
    int64_t pathID = 0;
    TransferBasicData(instanceID);
    // The path ID is read only to move the cursor past its 8 bytes.
    TransferBasicData(pathID);
}

void BinaryRead::TransferTypelessSize(int32_t& size, const char*, uint32_t)
{
    TransferBasicData(size);
    // A stored size of 100 with 40 bytes left fails the read and becomes 0, so the caller sizes
    // nothing from it.
    if (!ValidateCount(size, 1))
        size = 0;
}

void BinaryRead::TransferTypelessBytes(int32_t count, void* bytes)
{
    if (count > 0)
        ReadDirect(bytes, static_cast<size_t>(count));
    Align();
}

void BinaryRead::TransferStreamingInfo(StreamingInfo& info, const char* name, uint32_t metaFlags)
{
    Transfer(info, name, metaFlags);
}
