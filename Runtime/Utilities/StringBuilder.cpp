/*
 * Collects text in separately allocated blocks tracked by m_Blocks; append fills the last one and
 * adds another when it is full, and ToString copies them out in order without changing the
 * builder.
 */
#include "Runtime/Utilities/StringBuilder.h"
#include <cstring>
#include "Runtime/Utilities/Word.h"

// A block size of 0 becomes 512, as blocks with no room would keep append looping for ever.
StringBuilder::StringBuilder(size_t blockSize, MemLabelId label)
    : m_BlockSize(blockSize != 0 ? blockSize : 512), m_Label(label), m_Blocks(label)
{
}

StringBuilder::~StringBuilder()
{
    clear();
}

StringBuilder& StringBuilder::append(const char* data, size_t length)
{
    while (length != 0)
    {
        if (m_Blocks.empty() || m_Blocks.back().size == m_Blocks.back().capacity)
        {
            Block block;
            block.capacity = m_BlockSize;
            block.size = 0;
            block.data = static_cast<char*>(TEVRA_MALLOC(m_Label, block.capacity));
            m_Blocks.push_back(block);
        }
        Block& block = m_Blocks.back();
        // With 512-byte blocks, 700 bytes appended to an empty builder split into 512 and 188.
        const size_t room = block.capacity - block.size;
        const size_t count = length < room ? length : room;
        memcpy(block.data + block.size, data, count);
        block.size += count;
        m_Size += count;
        data += count;
        length -= count;
    }
    return *this;
}

StringBuilder& StringBuilder::append(const char* text)
{
    return text != nullptr ? append(text, strlen(text)) : *this;
}

StringBuilder& StringBuilder::append(int32_t value)
{
    return append(IntToString(value));
}

core::string StringBuilder::ToString() const
{
    core::string result(m_Label);
    result.reserve(m_Size);
    for (const Block& block : m_Blocks)
        result.append(block.data, block.size);
    return result;
}

void StringBuilder::clear()
{
    // The records hold raw pointers, so the text must be freed before they go.
    for (Block& block : m_Blocks)
        TEVRA_FREE(m_Label, block.data);
    m_Blocks.clear_dealloc();
    m_Size = 0;
}
