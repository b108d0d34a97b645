/*
 * Fallbacks for stream destinations: no pending writes, and a logged error with null for the
 * whole-stream address.
 */
#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Logging/LogAssert.h"

CacheWriterBase::~CacheWriterBase() = default;

int32_t CacheWriterBase::GetPendingWriteCount() const
{
    return 0;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    TEVRA_LOG_ERROR("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
