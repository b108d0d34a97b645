#include "Runtime/Serialize/CachedReader.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CacheReaderBase.h"

CachedReader::~CachedReader()
{
    End();
}

void CachedReader::InitRead(CacheReaderBase& cache)
{
    End();
    m_Cache = &cache;
    m_BlockSize = cache.GetCacheSize();
    m_Length = cache.GetFileLength();
    m_Position = 0;
    m_BlockStart = m_BlockEnd = nullptr;
}

void CachedReader::End()
{
    if (!m_Locked)
        return;
    m_Cache->UnlockCacheBlock(m_Block);
    m_Locked = false;
    m_BlockStart = m_BlockEnd = nullptr;
}

bool CachedReader::LockBlockAt(size_t position)
{
    const size_t block = position / m_BlockSize;
    if (m_Locked && block == m_Block)
        return true;
    End();
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    if (!m_Cache->LockCacheBlock(block, &start, &end))
        return false;
    m_Block = block;
    m_Locked = true;
    // The block must hold the stream's bytes up to its end or the block border.
    const size_t expected =
        (m_Length - block * m_BlockSize) < m_BlockSize ? m_Length - block * m_BlockSize : m_BlockSize;
    FAIL_IF_V(start == nullptr || end < start || static_cast<size_t>(end - start) < expected, false,
              "Stream block %zu of \"%s\" holds fewer than %zu bytes", block, m_Cache->GetPathName(), expected);
    m_BlockStart = start;
    m_BlockEnd = start + expected;
    return true;
}

bool CachedReader::Read(void* data, size_t size)
{
    FAIL_IF_V(m_Cache == nullptr, false, "Stream read before it was initialised");
    if (size == 0)
        return true;
    FAIL_IF_V(size > m_Length - m_Position, false,
              "Stream \"%s\" is truncated: %zu bytes needed at offset %zu, %zu remain", m_Cache->GetPathName(), size,
              m_Position, m_Length - m_Position);
    FAIL_IF_V(m_BlockSize == 0, false, "Stream \"%s\" has blocks of 0 bytes", m_Cache->GetPathName());

    // A null destination only moves the cursor.
    if (data == nullptr)
    {
        m_Position += size;
        return true;
    }
    uint8_t* out = static_cast<uint8_t*>(data);
    size_t position = m_Position;
    while (size > 0)
    {
        if (!LockBlockAt(position))
        {
            TEVRA_LOG_ERROR("Stream \"%s\" cannot give block %zu", m_Cache->GetPathName(), position / m_BlockSize);
            End();
            return false;
        }
        const uint8_t* from = m_BlockStart + (position - m_Block * m_BlockSize);
        const size_t available = static_cast<size_t>(m_BlockEnd - from);
        const size_t chunk = size < available ? size : available;
        memcpy(out, from, chunk);
        out += chunk;
        position += chunk;
        size -= chunk;
    }
    m_Position = position;
    return true;
}
