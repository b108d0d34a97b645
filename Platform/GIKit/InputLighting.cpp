/*
 * Lays out a per-point light buffer in memory the caller supplies, fills it, and reads it back
 * joined with the workspace's point placement. The caller sizes the memory with
 * CalcInputLightingBufferSize and passes the same workspace to CreateInputLightingBuffer before
 * any fill. The point count stored at creation then bounds the fills and reads.
 */
#include "Platform/GIKit/InputLighting.h"
#include <cstring>
#include "Platform/GIKit/InputWorkspacePoints.h"

namespace Enlighten
{
// Header of the buffer; four floats per point follow directly after it. The padding brings it to
// 16 bytes, the size of one point's values, so a change here moves all the values.
struct InputLightingBuffer
{
    int32_t m_NumPoints;
    int32_t m_Pad[3];
    float* Values() { return reinterpret_cast<float*>(this + 1); }
    const float* Values() const { return reinterpret_cast<const float*>(this + 1); }
};

size_t CalcInputLightingBufferSize(const InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return 0;
    const int32_t points = GetInputWorkspaceNumPoints(*workspace);
    // Three points take 16 + 3 * 16 = 64 bytes; a negative count is treated as none.
    return sizeof(InputLightingBuffer) + size_t(points > 0 ? points : 0) * 4 * sizeof(float);
}

InputLightingBuffer* CreateInputLightingBuffer(const InputWorkspace* workspace, void* memory)
{
    if (workspace == nullptr || memory == nullptr)
        return nullptr;
    // Clears the whole calculated size, so the memory must be at least that large.
    memset(memory, 0, CalcInputLightingBufferSize(workspace));
    auto* buffer = static_cast<InputLightingBuffer*>(memory);
    const int32_t points = GetInputWorkspaceNumPoints(*workspace);
    buffer->m_NumPoints = points > 0 ? points : 0;
    return buffer;
}

int32_t GetInputLightingBufferNumPoints(const InputLightingBuffer* buffer)
{
    return buffer != nullptr ? buffer->m_NumPoints : 0;
}

void FillInputLightingBuffer(InputLightingBuffer* buffer, const float rgb[3])
{
    if (buffer == nullptr)
        return;
    float* values = buffer->Values();
    for (int32_t i = 0; i < buffer->m_NumPoints; ++i)
    {
        values[i * 4 + 0] = rgb[0];
        values[i * 4 + 1] = rgb[1];
        values[i * 4 + 2] = rgb[2];
        values[i * 4 + 3] = 1.0f;
    }
}

void FillInputLightingBufferPoints(InputLightingBuffer* buffer, const float* rgb, size_t count)
{
    if (buffer == nullptr || rgb == nullptr)
        return;
    float* values = buffer->Values();
    // Whichever is smaller, the caller's count or the buffer's, decides; points past it keep their
    // earlier values.
    const size_t points = count < size_t(buffer->m_NumPoints) ? count : size_t(buffer->m_NumPoints);
    for (size_t i = 0; i < points; ++i)
    {
        // The source is packed in threes and the buffer in fours: point 2 is read from float 6 and
        // written at float 8.
        memcpy(values + i * 4, rgb + i * 3, 3 * sizeof(float));
        values[i * 4 + 3] = 1.0f;
    }
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint* point, int32_t index)
{
    if (workspace == nullptr || point == nullptr || index < 0 || index >= GetInputWorkspaceNumPoints(*workspace))
        return false;
    *point = InputWorkspaceDebugPoint();
    point->m_Index = index;
    InputSamplePoint placed;
    // An unplaced point is still a valid one: it returns true with its index set, and position and
    // normal stay at the zeros assigned above.
    if (GetInputWorkspaceSamplePoint(*workspace, index, placed))
    {
        memcpy(point->m_Position, placed.m_Position, sizeof(point->m_Position));
        memcpy(point->m_Normal, placed.m_Normal, sizeof(point->m_Normal));
    }
    return true;
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, InputWorkspaceLitDebugPoint* point,
                                    int32_t index, const InputLightingBuffer* buffer)
{
    // The index has to lie in both the buffer and the workspace. Only the upper bound is tested
    // against the buffer here; the nested call rejects negative indices before the colour is read.
    if (point == nullptr || buffer == nullptr || index >= buffer->m_NumPoints ||
        !GetInputWorkspaceDebugPoint(workspace, &point->m_Point, index))
        return false;
    memcpy(point->m_Colour, buffer->Values() + size_t(index) * 4, sizeof(point->m_Colour));
    return true;
}
} // namespace Enlighten
