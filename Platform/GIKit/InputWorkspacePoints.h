#pragma once
// Where the input sample points of a workspace lie. A workspace's main block starts with its
// 16-byte header (the number of points, then three 32-bit words); when the second word is
// kInputWorkspacePlacedTag the header is followed by one record per point: position x, y, z and
// unit normal x, y, z, six 32-bit floats in world space. Any other block has unplaced points.
//
//   InputSamplePoint point;
//   if (GetInputWorkspaceSamplePoint(workspace, i, point)) LightAt(point.m_Position, point.m_Normal);
#include <cstddef>
#include <cstdint>
#include "Platform/GIKit/PrecomputedData.h"

namespace Enlighten
{
constexpr uint32_t kInputWorkspacePlacedTag = 0x31434C50u; // "PLC1"
constexpr size_t kInputWorkspaceHeaderBytes = 16;

struct InputSamplePoint
{
    float m_Position[3] = {0, 0, 0};
    float m_Normal[3] = {0, 0, 0};
};
static_assert(sizeof(InputSamplePoint) == 24);

// The bytes of a placed main block of that many points (0 for a negative count).
size_t CalcPlacedInputWorkspaceMainSize(int32_t numPoints);
// Writes a placed main block of the points into memory of CalcPlacedInputWorkspaceMainSize bytes.
void WritePlacedInputWorkspaceMain(const InputSamplePoint* points, int32_t numPoints, void* memory);
// Whether the workspace's main block carries the tag and a record for each of its points.
bool HasInputWorkspacePlacement(const InputWorkspace& workspace);
// Whether the main block carries the tag but is too short for a record of each point (its
// points then count as unplaced).
bool IsInputWorkspacePlacementCut(const InputWorkspace& workspace);
// The placed point of that index; false for an unplaced workspace or an index outside its points.
bool GetInputWorkspaceSamplePoint(const InputWorkspace& workspace, int32_t index, InputSamplePoint& point);
} // namespace Enlighten
