/*
 * Owns a build's results until FinishBuild or destruction, both of which wait for the job before
 * freeing them.
 */
#include "Modules/AI/NavMeshManager/NavMeshBuildOperation.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Jobs.h"

NavMeshBuildOperation::NavMeshBuildOperation(MemLabelId label, NavMeshData* target, NavMeshBuildData* build,
                                             const AABB& bounds)
    : AsyncOperation(label), m_Target(target), m_Build(build), m_Bounds(bounds)
{
}

NavMeshBuildOperation::~NavMeshBuildOperation()
{
    SyncFence(m_ScheduleFence);
    FinishBuild();
}

void NavMeshBuildOperation::FinishBuild()
{
    // Null after the first call, so the destructor can call this again once the build manager has
    // finished the operation.
    if (m_Build != nullptr)
    {
        SyncFence(m_Build->fence);
        TEVRA_DELETE(m_Build, kMemAI);
        m_Build = nullptr;
    }
    m_Done = true;
}
