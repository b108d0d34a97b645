/*
 * Reads and writes at one shared position through a single page buffer, the window, and turns to
 * direct file access for requests the window cannot serve. Read loads pages aligned to 4096 bytes,
 * while Write starts a new window at the current position. Both write out pending bytes before
 * they refill or restart the window, and the destructor does so last. Seek moves only the
 * position, so each call checks it against the window anew.
 */
#include "Runtime/GI/Enlighten/TevraGeoStream.h"
#include <cstring>
#include "Runtime/VirtualFileSystem/FileAccessor.h"

TevraGeoStream::TevraGeoStream(FileAccessor& accessor) : m_Accessor(accessor)
{
}

TevraGeoStream::~TevraGeoStream()
{
    WriteOutWindow();
}

bool TevraGeoStream::WriteOutWindow()
{
    if (!m_WindowWritten || m_WindowLength == 0)
        return true;
    // Cleared before the attempt, so a refused page is not tried again by a later call or the
    // destructor.
    m_WindowWritten = false;
    uint64_t taken = 0;
    if (!m_Accessor.WriteAt(m_WindowStart, m_WindowLength, m_Page, &taken) || taken != m_WindowLength)
    {
        m_Ok = false;
        return false;
    }
    return true;
}

size_t TevraGeoStream::Read(void* destination, size_t size, size_t count)
{
    if (size != 0 && count > SIZE_MAX / size)
    {
        m_Ok = false;
        return 0;
    }
    const uint64_t total = uint64_t(size) * count;
    if (total == 0)
        return 0;
    const auto insideWindow = [&] {
        // The position is compared first because the subtraction is unsigned and would wrap for a
        // position before the window.
        return m_Position >= m_WindowStart && m_Position - m_WindowStart <= m_WindowLength &&
               total <= m_WindowLength - (m_Position - m_WindowStart);
    };
    if (!insideWindow())
    {
        // Position 5000 gives page start 4096, so a read of up to 3192 bytes still ends within the
        // page at 8192.
        const uint64_t pageStart = m_Position & ~(kPageSize - 1);
        if (m_Position + total <= pageStart + kPageSize)
        {
            if (!WriteOutWindow())
                return 0;
            uint64_t delivered = 0;
            if (!m_Accessor.ReadAt(pageStart, kPageSize, m_Page, &delivered))
            {
                // The failed read may have overwritten part of the page, so the window is emptied.
                m_WindowLength = 0;
                m_Ok = false;
                return 0;
            }
            m_WindowStart = pageStart;
            m_WindowLength = delivered;
        }
    }
    // Tested again because a file that ends inside the page can leave the window too short for the
    // request.
    if (insideWindow())
    {
        memcpy(destination, m_Page + (m_Position - m_WindowStart), total);
        m_Position += total;
        return count;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t left = total;
    while (left > 0)
    {
        const uint64_t piece = left < kDirectPieceSize ? left : kDirectPieceSize;
        uint64_t delivered = 0;
        // Zero bytes delivered must count as failure, or the loop would never end.
        if (!m_Accessor.ReadAt(m_Position, piece, out, &delivered) || delivered == 0)
        {
            m_Ok = false;
            return 0;
        }
        if (delivered > piece)
            delivered = piece;
        out += delivered;
        m_Position += delivered;
        left -= delivered;
    }
    m_EndReached = true;
    return count;
}

size_t TevraGeoStream::Write(const void* source, size_t size, size_t count)
{
    if (size != 0 && count > SIZE_MAX / size)
    {
        m_Ok = false;
        return 0;
    }
    const uint64_t total = uint64_t(size) * count;
    const uint64_t windowEnd = m_WindowStart + m_WindowLength;
    // A write may overlap or extend the window but not leave a gap after it, since the window is
    // written out as one run.
    if (m_Position < m_WindowStart || m_Position > windowEnd || m_Position + total > m_WindowStart + kPageSize)
    {
        // A page that only holds read bytes is not written back.
        if (!WriteOutWindow())
            return 0;
        m_WindowLength = 0;
        m_WindowStart = m_Position;
    }
    // After a restart the window begins at the position, so up to 4096 bytes fit.
    if (m_Position + total <= m_WindowStart + kPageSize && m_Position <= m_WindowStart + m_WindowLength)
    {
        memcpy(m_Page + (m_Position - m_WindowStart), source, total);
        const uint64_t reach = m_Position + total - m_WindowStart;
        // Overwriting must not shrink the window: 10 bytes at offset 20 of a 100-byte window reach
        // 30, and the length stays 100.
        if (reach > m_WindowLength)
            m_WindowLength = reach;
        m_WindowWritten = true;
        m_Position += total;
        return count;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t left = total;
    while (left > 0)
    {
        const uint64_t piece = left < kDirectPieceSize ? left : kDirectPieceSize;
        uint64_t taken = 0;
        if (!m_Accessor.WriteAt(m_Position, piece, in, &taken) || taken == 0)
        {
            m_Ok = false;
            return 0;
        }
        if (taken > piece)
            taken = piece;
        in += taken;
        m_Position += taken;
        left -= taken;
    }
    return count;
}
