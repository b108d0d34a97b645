/*
 * Supplies a decoder with input and checks the buffer it is to write into. Both ways of setting a
 * source end in SetReader, and ReadInput passes requests on to the stored callback.
 */
#include "Runtime/Graphics/ImageCodecs/ImageDecoder.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

size_t ImageDecoder::ReadFromMemory(void* source, void* destination, size_t count)
{
    MemorySource& memory = *static_cast<MemorySource*>(source);
    // Compared in 64 bits, so a large remainder is not cut down to size_t before the minimum is
    // taken.
    const size_t copied = size_t(std::min<uint64_t>(count, memory.bytesLeft));
    if (copied != 0)
        std::memcpy(destination, memory.data, copied);
    memory.data += copied;
    memory.bytesLeft -= copied;
    return copied;
}

void ImageDecoder::SetReader(void* user, ImageReadFunction read)
{
    m_ReadUser = user;
    m_Read = read;
    // Comes last because the header may be read through the callback just stored; a memory source
    // must be filled in before SetReader for the same reason.
    ReadHeader();
}

void ImageDecoder::SetMemorySource(const void* data, uint64_t byteCount)
{
    m_MemorySource.data = static_cast<const uint8_t*>(data);
    m_MemorySource.bytesLeft = data == nullptr ? 0 : byteCount;
    SetReader(&m_MemorySource, &ReadFromMemory);
}

size_t ImageDecoder::ReadInput(void* destination, size_t count)
{
    if (m_Read == nullptr)
        return 0;
    // A reader that claims more than it was asked for is taken at its word no further.
    return std::min(m_Read(m_ReadUser, destination, count), count);
}

uint64_t ImageDecoder::GetKnownInputLeft() const
{
    if (m_Read == &ReadFromMemory && m_ReadUser == &m_MemorySource)
        return m_MemorySource.bytesLeft;
    return kUnknownInputLeft;
}

void ImageDecoder::SetFailed()
{
    m_Failed = true;
    m_Width = 0;
    m_Height = 0;
}

bool ImageDecoder::CheckDecodeTarget(const void* destination, size_t rowBytes, TextureFormat format,
                                     const char* decoderName, const TextureFormat* formats, size_t formatCount)
{
    if (std::find(formats, formats + formatCount, format) == formats + formatCount)
    {
        TEVRA_LOG_ERROR("The %s decoder cannot write texture format %u.", decoderName, unsigned(format));
        SetFailed();
        return false;
    }
    // Dividing avoids the overflow a width times pixel size could have: 1023 bytes at 4 per pixel
    // hold 255.
    if (destination == nullptr || rowBytes / GetBytesPerPixelForTextureFormat(format) < m_Width)
    {
        TEVRA_LOG_ERROR("The %s decoder cannot write %u pixels into rows of %zu bytes%s.", decoderName, m_Width,
                        rowBytes, destination == nullptr ? " at no address" : "");
        // Must follow the message, which prints m_Width before this zeroes it.
        SetFailed();
        return false;
    }
    return true;
}
