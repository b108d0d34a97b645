#pragma once
// The kit's input lighting of a system: the light arriving at each input sample point of its
// workspace, copied out for debugging into a host-allocated buffer by a worker command, and read
// back point by point. A point lies where the workspace places it (InputWorkspacePoints.h;
// position and normal zero when it is unplaced) and receives the system's estimate (the
// environment average times its albedo) plus, when placed, the direct light of the kit's lights.
#include <cstddef>
#include <cstdint>
#include "Platform/GIKit/GeoGuid.h"
#include "Platform/GIKit/PrecomputedData.h"

namespace Enlighten
{
struct InputLightingBuffer;

size_t CalcInputLightingBufferSize(const InputWorkspace* workspace);
// Zeroed, for the workspace's points; null for a null workspace or memory.
InputLightingBuffer* CreateInputLightingBuffer(const InputWorkspace* workspace, void* memory);
int32_t GetInputLightingBufferNumPoints(const InputLightingBuffer* buffer);
// Every point of the buffer gets the colour (the update manager's copy).
void FillInputLightingBuffer(InputLightingBuffer* buffer, const float rgb[3]);
// Point i of the buffer gets rgb[3i .. 3i + 2], for the first count points the buffer holds.
void FillInputLightingBufferPoints(InputLightingBuffer* buffer, const float* rgb, size_t count);

// What the worker copies: the system and the buffer to write.
struct CopyInputLightingBufferInfo
{
    Geo::GeoGuid m_SystemId = Geo::GeoGuid::Invalid();
    InputLightingBuffer* m_InputLightingBuffer = nullptr;
};

struct InputWorkspaceDebugPoint
{
    float m_Position[3] = {0, 0, 0};
    float m_Normal[3] = {0, 0, 0};
    int32_t m_Index = -1;
};
struct InputWorkspaceLitDebugPoint
{
    InputWorkspaceDebugPoint m_Point;
    float m_Colour[4] = {0, 0, 0, 0};
};

// False for an index outside the workspace's points.
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint* point, int32_t index);
// The point with the light the buffer holds for it; false outside the workspace or the buffer.
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, InputWorkspaceLitDebugPoint* point,
                                    int32_t index, const InputLightingBuffer* buffer);
} // namespace Enlighten
