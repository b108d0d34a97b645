#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

using gfx_command_detail::RoundUp4;

void GfxCommandWriter::WriteArray(const void* elements, uint64_t size)
{
    if (size == 0)
        return;
    if (void* p = Reserve(static_cast<uint32_t>(size), 4))
        memcpy(p, elements, size);
}

void GfxCommandWriter::WriteBufferData(const void* data, uint64_t size, bool byAddress)
{
    if (byAddress)
    {
        WriteAddress(data);
        Submit();
        return;
    }
    if (size > m_Stream->GetMaxSingleWrite())
    {
        // Published piece by piece, so that the reader consumes the block while it is written.
        m_Stream->WriteStreamingData(data, static_cast<uint32_t>(size), false, 4, kGfxStreamedPieceSize);
        return;
    }
    // Publish what comes before first, so that the reader starts on the command while the
    // block is copied and can free the space that the block needs.
    Submit();
    if (size > 0)
    {
        if (void* p = Reserve(static_cast<uint32_t>(size), 4))
        {
            memcpy(p, data, size);
            memset(static_cast<char*>(p) + size, 0, RoundUp4(size) - size);
        }
    }
    Submit();
}

const void* GfxCommandReader::ReadBufferData(uint64_t size, bool byAddress)
{
    if (byAddress)
    {
        const void* address = ReadAddress<const void>();
        Release();
        return address;
    }
    if (size > m_Stream->GetMaxSingleWrite())
    {
        m_Scratch.resize_uninitialized(size);
        // The length word repeats the command's own length; the command's value counts.
        (void)ReadValue<uint32_t>();
        m_Stream->ReadStreamingData(m_Scratch.data(), static_cast<uint32_t>(size), false, 4, kGfxStreamedPieceSize);
        return m_Scratch.data();
    }
    // Releasing first lets a block of up to half the ring fit however little else it holds.
    Release();
    return Reserve(static_cast<uint32_t>(size), 4);
}

void GfxCommandReader::ReleaseBufferData()
{
    Release();
    m_Scratch.clear_dealloc();
}
