#pragma once
// The per-stat values of the current frame, indexed by stat id (16-byte aligned floats).
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"

class XRStatsValues
{
public:
    XRStatsValues() = default;
    ~XRStatsValues();
    XRStatsValues(const XRStatsValues&) = delete;
    XRStatsValues& operator=(const XRStatsValues&) = delete;

    // Grows (new entries 0) or shrinks to count entries.
    void Resize(uint32_t count);
    uint32_t GetCount() const { return m_Count; }
    float Get(uint32_t id) const { return id < m_Count ? m_Values[id] : 0.0f; }
    void Set(uint32_t id, float value)
    {
        if (id < m_Count)
            m_Values[id] = value;
    }

private:
    uint32_t m_Count = 0;
    float* m_Values = nullptr;
};
