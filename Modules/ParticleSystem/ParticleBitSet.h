#pragma once
// One bit per particle slot in 32-bit words (the lights module's and the trigger module's
// per-particle state). Grows only; Free gives the words back.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

class ParticleBitSet
{
public:
    explicit ParticleBitSet(MemLabelId label = kMemParticles) { m_Words.set_memory_label(label); }

    // At least bits bits; new bits are 0.
    void Grow(size_t bits)
    {
        if (bits <= m_Size)
            return;
        m_Words.resize_initialized((bits + 31) / 32, 0u, true);
        m_Size = bits;
    }
    // Exactly bits bits, every one 0.
    void Reset(size_t bits)
    {
        m_Words.resize_initialized((bits + 31) / 32, 0u, true);
        for (uint32_t& word : m_Words)
            word = 0;
        m_Size = bits;
    }
    void Free()
    {
        m_Words.clear_dealloc();
        m_Size = 0;
    }

    bool Get(size_t bit) const { return bit < m_Size && (m_Words[bit / 32] & (1u << (bit % 32))) != 0; }
    void Set(size_t bit, bool value)
    {
        if (bit >= m_Size)
            return;
        const uint32_t mask = 1u << (bit % 32);
        m_Words[bit / 32] = value ? (m_Words[bit / 32] | mask) : (m_Words[bit / 32] & ~mask);
    }
    void ClearAll()
    {
        for (uint32_t& word : m_Words)
            word = 0;
    }

    size_t GetSize() const { return m_Size; }
    size_t GetWordCount() const { return m_Words.size(); }
    MemLabelId GetLabel() const { return m_Words.get_memory_label(); }

private:
    dynamic_array<uint32_t> m_Words;
    size_t m_Size = 0;
};
