/*
 * Reads a whole file into one aligned buffer in the constructor and afterwards only hands out
 * ranges of it. The pointers given out are good as long as the image lives, since its destructor
 * frees the buffer.
 */
#include "Runtime/Serialize/ResourceImage.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"

ResourceImage::ResourceImage(const core::string& path) : m_Path(path)
{
    const uint64_t length = GetFileLength(path);
    // The image's size is 32 bits: a longer file would be cut short silently, so it is refused.
    FAIL_IF(length > UINT32_MAX, "Resource image \"%s\" is %llu bytes, more than an image can hold", path.c_str(),
            static_cast<unsigned long long>(length));
    m_Size = static_cast<uint32_t>(length);
    if (m_Size == 0)
    {
        // An empty file gets no buffer: this read only settles m_Complete, and GetData stays null.
        m_Complete = ReadFromFile(path, nullptr, 0, 0);
        if (!m_Complete)
            TEVRA_LOG_ERROR("Resource image couldn't be loaded completely");
        return;
    }
    m_Data = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemResource, m_Size, 16));
    m_Complete = ReadFromFile(path, m_Data, 0, m_Size);
    if (!m_Complete)
    {
        // Never hand out what the allocator left in the buffer.
        memset(m_Data, 0, m_Size);
        TEVRA_LOG_ERROR("Resource image couldn't be loaded completely");
    }
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        TEVRA_FREE(kMemResource, m_Data);
}

const uint8_t* ResourceImage::GetRange(uint64_t offset, uint64_t size) const
{
    // Tested by subtraction because offset + size could wrap. With 100 bytes, offset 90 and size
    // 20 fail, as 20 > 10; offset 100 with size 0 passes.
    FAIL_IF_V(offset > m_Size || size > m_Size - offset, nullptr,
              "Resource image \"%s\" has no bytes [%llu, +%llu): it holds %u", m_Path.c_str(),
              static_cast<unsigned long long>(offset), static_cast<unsigned long long>(size), m_Size);
    return m_Data + offset;
}
