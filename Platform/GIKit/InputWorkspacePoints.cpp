/*
 * Writes and reads sample point placement in a workspace's main block: a header with the point
 * count and a tag, then one record per point. Readers first look for the tag and then compare the
 * block's length with the size its point count calls for. A block is thus unplaced, placed or cut
 * short, and only a placed one gives out points.
 */
#include "Platform/GIKit/InputWorkspacePoints.h"
#include <cstring>

namespace Enlighten
{
size_t CalcPlacedInputWorkspaceMainSize(int32_t numPoints)
{
    if (numPoints < 0)
        return 0;
    return kInputWorkspaceHeaderBytes + size_t(numPoints) * sizeof(InputSamplePoint);
}

void WritePlacedInputWorkspaceMain(const InputSamplePoint* points, int32_t numPoints, void* memory)
{
    if (memory == nullptr || numPoints < 0 || (points == nullptr && numPoints > 0))
        return;
    auto* bytes = static_cast<uint8_t*>(memory);
    // Clears the header bytes that the count at offset 0 and the tag at offset 4 don't cover.
    memset(bytes, 0, kInputWorkspaceHeaderBytes);
    memcpy(bytes, &numPoints, sizeof(numPoints));
    memcpy(bytes + 4, &kInputWorkspacePlacedTag, sizeof(kInputWorkspacePlacedTag));
    if (numPoints > 0)
        memcpy(bytes + kInputWorkspaceHeaderBytes, points, size_t(numPoints) * sizeof(InputSamplePoint));
}

namespace
{
bool InputWorkspaceHasPlacedTag(const InputWorkspace& workspace)
{
    const DataBlock& main = workspace.m_Main;
    // The tag may be read only once the block is known to hold a header. The comparison is signed,
    // so a negative length fails too.
    if (main.m_Data == nullptr || main.m_Length < int32_t(kInputWorkspaceHeaderBytes))
        return false;
    uint32_t tag = 0;
    memcpy(&tag, static_cast<const uint8_t*>(main.m_Data) + 4, sizeof(tag));
    return tag == kInputWorkspacePlacedTag;
}

bool InputWorkspaceHoldsEveryRecord(const InputWorkspace& workspace)
{
    const int32_t points = GetInputWorkspaceNumPoints(workspace);
    // The cast would turn a negative length into a huge one. Both callers test the tag first,
    // which rules that out, so keep that order.
    return uint64_t(workspace.m_Main.m_Length) >= uint64_t(CalcPlacedInputWorkspaceMainSize(points));
}
} // namespace

bool HasInputWorkspacePlacement(const InputWorkspace& workspace)
{
    return InputWorkspaceHasPlacedTag(workspace) && InputWorkspaceHoldsEveryRecord(workspace);
}

// True only for a tagged block too short for its records; a block without the tag is neither
// placed nor cut.
bool IsInputWorkspacePlacementCut(const InputWorkspace& workspace)
{
    return InputWorkspaceHasPlacedTag(workspace) && !InputWorkspaceHoldsEveryRecord(workspace);
}

bool GetInputWorkspaceSamplePoint(const InputWorkspace& workspace, int32_t index, InputSamplePoint& point)
{
    // Placement is all or nothing: if the block lacks even its last record, no index gets a point,
    // and the output is left untouched.
    if (index < 0 || index >= GetInputWorkspaceNumPoints(workspace) || !HasInputWorkspacePlacement(workspace))
        return false;
    // Copied bytewise, so the records need no particular alignment inside the block.
    memcpy(&point,
           static_cast<const uint8_t*>(workspace.m_Main.m_Data) + kInputWorkspaceHeaderBytes +
               size_t(index) * sizeof(InputSamplePoint),
           sizeof(InputSamplePoint));
    return true;
}
} // namespace Enlighten
