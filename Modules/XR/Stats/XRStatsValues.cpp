/*
 * Reallocates the value array to exactly the count asked for, carrying over the values that fit.
 */
#include "Modules/XR/Stats/XRStatsValues.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"

XRStatsValues::~XRStatsValues()
{
    TEVRA_FREE(kMemVR, m_Values);
}

void XRStatsValues::Resize(uint32_t count)
{
    if (count == m_Count)
        return;
    float* values = count != 0 ? static_cast<float*>(TEVRA_MALLOC_ALIGNED(kMemVR, count * sizeof(float), 16)) : nullptr;
    // Growing from 3 to 5 copies 3 floats and zeroes 2; shrinking from 5 to 3 copies 3.
    const uint32_t kept = count < m_Count ? count : m_Count;
    if (kept != 0)
        memcpy(values, m_Values, kept * sizeof(float));
    if (count > kept)
        memset(values + kept, 0, (count - kept) * sizeof(float));
    TEVRA_FREE(kMemVR, m_Values);
    m_Values = values;
    m_Count = count;
}
