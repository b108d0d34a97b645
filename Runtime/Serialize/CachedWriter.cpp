#include "Runtime/Serialize/CachedWriter.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/CacheWriterBase.h"

CachedWriter::~CachedWriter()
{
    UnlockBlock();
}

void CachedWriter::InitWrite(CacheWriterBase& cache)
{
    UnlockBlock();
    m_Cache = &cache;
    m_BlockSize = cache.GetCacheSize();
    m_Block = 0;
    m_BlockStart = m_BlockEnd = m_Cursor = nullptr;
    m_Position = 0;
    m_Failed = false;
}

bool CachedWriter::LockBlock(size_t block)
{
    UnlockBlock();
    m_Block = block;
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    if (!m_Cache->LockCacheBlock(block, &start, &end))
        return false;
    m_Locked = true;
    FAIL_IF_V(start == nullptr || end < start || static_cast<size_t>(end - start) != m_BlockSize, false,
              "Stream block %zu of \"%s\" does not span %zu bytes", block, m_Cache->GetPathName(), m_BlockSize);
    m_BlockStart = m_Cursor = start;
    m_BlockEnd = end;
    return true;
}

void CachedWriter::UnlockBlock()
{
    if (!m_Locked)
        return;
    m_Cache->UnlockCacheBlock(m_Block);
    m_Locked = false;
}

bool CachedWriter::Write(const void* data, size_t size)
{
    FAIL_IF_V(m_Cache == nullptr, false, "Stream written before it was initialised");
    if (m_Failed)
        return false;
    FAIL_IF_V(m_BlockSize == 0, false, "Stream \"%s\" has blocks of 0 bytes", m_Cache->GetPathName());
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        if (m_Cursor == m_BlockEnd)
        {
            // The first write locks block 0; later ones move on from a full block.
            const size_t next = m_BlockStart == nullptr ? 0 : m_Block + 1;
            if (!LockBlock(next))
            {
                TEVRA_LOG_ERROR("Stream \"%s\" cannot take block %zu", m_Cache->GetPathName(), next);
                UnlockBlock();
                m_Failed = true;
                return false;
            }
        }
        const size_t room = static_cast<size_t>(m_BlockEnd - m_Cursor);
        const size_t chunk = size < room ? size : room;
        memcpy(m_Cursor, bytes, chunk);
        m_Cursor += chunk;
        m_Position += chunk;
        bytes += chunk;
        size -= chunk;
        // A write that fills its block takes the next one at once, so a stream whose provider
        // cannot supply more fails at the write that needs it, not at some later one.
        if (m_Cursor == m_BlockEnd && !LockBlock(m_Block + 1))
        {
            TEVRA_LOG_ERROR("Stream \"%s\" cannot take block %zu", m_Cache->GetPathName(), m_Block);
            UnlockBlock();
            m_Failed = true;
            return false;
        }
    }
    return true;
}

bool CachedWriter::WriteLarge(const void* data, size_t size)
{
    FAIL_IF_V(m_Cache == nullptr, false, "Stream written before it was initialised");
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        const size_t chunk = size < m_BlockSize || m_BlockSize == 0 ? size : m_BlockSize;
        if (!Write(bytes, chunk))
            return false;
        bytes += chunk;
        size -= chunk;
    }
    return true;
}

bool CachedWriter::Align()
{
    static const uint8_t kZeros[4] = {};
    FAIL_IF_V(m_Cache == nullptr, false, "Stream aligned before it was initialised");
    if (m_Failed)
        return false;
    const size_t padding = (4 - (m_Position & 3)) & 3;
    return padding == 0 || Write(kZeros, padding);
}

bool CachedWriter::SetPosition(size_t position)
{
    FAIL_IF_V(m_Cache == nullptr, false, "Stream positioned before it was initialised");
    if (m_Failed)
        return false;
    FAIL_IF_V(m_BlockSize == 0, false, "Stream \"%s\" has blocks of 0 bytes", m_Cache->GetPathName());
    const size_t block = position / m_BlockSize;
    if (!m_Locked || block != m_Block)
    {
        if (!LockBlock(block))
        {
            TEVRA_LOG_ERROR("Stream \"%s\" cannot take block %zu", m_Cache->GetPathName(), block);
            UnlockBlock();
            m_Failed = true;
            return false;
        }
    }
    m_Cursor = m_BlockStart + (position - block * m_BlockSize);
    m_Position = position;
    return true;
}

size_t CachedWriter::GetPosition() const
{
    return m_Position;
}

bool CachedWriter::CompleteWriting()
{
    FAIL_IF_V(m_Cache == nullptr, false, "Stream completed before it was initialised");
    UnlockBlock();
    FAIL_IF_V(m_Failed, false, "Stream \"%s\" is incomplete: a write failed after %zu bytes", m_Cache->GetPathName(),
              m_Position);
    return m_Cache->CompleteWriting(m_Position);
}
