/*
 * Fallbacks for stream sources; a source without contiguous memory logs an error and answers null.
 */
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Logging/LogAssert.h"

CacheReaderBase::~CacheReaderBase() = default;

const void* CacheReaderBase::GetAddressOfMemory() const
{
    TEVRA_LOG_ERROR("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}
