#pragma once
// The random-write targets of ordinary draws: up to 8 slots, each a texture or a buffer that the
// draw's programs may write. The device binds slots 0 to the highest set before each draw.
//
//   targets.SetTexture(1, textureID);
//   targets.ForEach([&](int slot, TextureID texture, ComputeBufferID buffer) { ... });
#include <cstdint>
#include "Runtime/GfxDevice/GfxBuffer.h"

typedef uint32_t TextureID;

class RandomWriteTargetsGLES
{
public:
    static constexpr int kSlotCount = 8;

    // A slot above 7 is refused with a warning; setting one kind clears the other in the slot.
    void SetTexture(int slot, TextureID texture);
    void SetBuffer(int slot, ComputeBufferID buffer);
    void Clear();
    bool HasTargets() const { return m_Highest >= 0; }
    int GetHighestSlot() const { return m_Highest; }
    TextureID GetTexture(int slot) const { return m_Textures[slot]; }
    ComputeBufferID GetBuffer(int slot) const { return m_Buffers[slot]; }

    // Calls bind(slot, texture, buffer) for slots 0 to the highest set.
    template <typename Bind>
    void ForEach(Bind bind) const
    {
        for (int slot = 0; slot <= m_Highest; ++slot)
            bind(slot, m_Textures[slot], m_Buffers[slot]);
    }

private:
    bool CheckSlot(int slot) const;
    TextureID m_Textures[kSlotCount] = {};
    ComputeBufferID m_Buffers[kSlotCount] = {};
    int m_Highest = -1;
};
