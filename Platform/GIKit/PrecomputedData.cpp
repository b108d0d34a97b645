/*
 * Reads a workspace's point count from the first four bytes of its main block, taking a negative
 * count as zero.
 */
#include "Platform/GIKit/PrecomputedData.h"
#include <cstring>

namespace Enlighten
{
int32_t GetInputWorkspaceNumPoints(const InputWorkspace& workspace)
{
    if (workspace.m_Main.m_Data == nullptr || workspace.m_Main.m_Length < 4)
        return 0;
    int32_t count = 0;
    memcpy(&count, workspace.m_Main.m_Data, sizeof(count));
    return count < 0 ? 0 : count;
}
} // namespace Enlighten
