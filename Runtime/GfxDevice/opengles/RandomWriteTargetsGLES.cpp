/*
 * Keeps a texture or a buffer ID per slot, zeroing the other kind on each set, and a mark of the
 * highest slot set, which bounds Clear.
 */
#include "Runtime/GfxDevice/opengles/RandomWriteTargetsGLES.h"
#include <algorithm>
#include "Runtime/Logging/LogAssert.h"

bool RandomWriteTargetsGLES::CheckSlot(int slot) const
{
    if (slot >= 0 && slot < kSlotCount)
        return true;
    TEVRA_LOG_WARNING("Random write target index out of bounds");
    return false;
}

void RandomWriteTargetsGLES::SetTexture(int slot, TextureID texture)
{
    if (!CheckSlot(slot))
        return;
    m_Textures[slot] = texture;
    m_Buffers[slot] = 0;
    // Setting ID 0 raises the mark too; only Clear lowers it.
    m_Highest = std::max(m_Highest, slot);
}

void RandomWriteTargetsGLES::SetBuffer(int slot, ComputeBufferID buffer)
{
    if (!CheckSlot(slot))
        return;
    m_Buffers[slot] = buffer;
    m_Textures[slot] = 0;
    m_Highest = std::max(m_Highest, slot);
}

void RandomWriteTargetsGLES::Clear()
{
    // Slots above the mark are still zero.
    for (int slot = 0; slot <= m_Highest; ++slot)
        m_Textures[slot] = m_Buffers[slot] = 0;
    m_Highest = -1;
}
