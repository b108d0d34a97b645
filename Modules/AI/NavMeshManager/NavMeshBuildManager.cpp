/*
 * Keeps running builds in a list and moves each along one path: Add marks it started, Update takes
 * it out once its fence is done, applies its tiles, then completes and releases it. Cancelling
 * clears the target but leaves the operation in the list, so it still completes through Update.
 */
#include "Modules/AI/NavMeshManager/NavMeshBuildManager.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshBuildOperation.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"

NavMeshBuildManager::NavMeshBuildManager(NavMeshManager& manager) : m_Manager(manager), m_Operations(kMemAI) {}

// Operations still in the list are let go here without being applied or completed.
NavMeshBuildManager::~NavMeshBuildManager()
{
    for (NavMeshBuildOperation* operation : m_Operations)
        operation->Release();
}

void NavMeshBuildManager::Add(NavMeshBuildOperation* operation)
{
    if (operation == nullptr)
        return;
    operation->SetStarted();
    m_Operations.push_back(operation);
}

void NavMeshBuildManager::Update()
{
    // Finished operations leave m_Operations before any completion runs, so a completion that
    // calls Add does not disturb either loop.
    dynamic_array<NavMeshBuildOperation*> finished(kMemTempAlloc);
    for (size_t i = 0; i < m_Operations.size();)
    {
        NavMeshBuildOperation* operation = m_Operations[i];
        NavMeshBuildData* build = operation->GetBuild();
        // An operation without build data has no job to wait for and finishes with the next
        // update.
        if (operation->IsStarted() && (build == nullptr || IsFenceDone(build->fence)))
        {
            finished.push_back(operation);
            m_Operations.erase(m_Operations.begin() + static_cast<ptrdiff_t>(i));
        }
        else
            ++i;
    }
    for (NavMeshBuildOperation* operation : finished)
    {
        if (operation->GetTarget() != nullptr && operation->GetBuild() != nullptr)
            ApplyBuildResult(*operation->GetTarget(), *operation->GetBuild(), operation->GetBounds());
        // Done must be set before the completion is invoked, or its receivers would still see
        // IsDone return false.
        operation->FinishBuild();
        operation->InvokeCompletion();
        operation->Release();
    }
}

void NavMeshBuildManager::CancelBuildsOfData(const NavMeshData* data)
{
    for (NavMeshBuildOperation* operation : m_Operations)
    {
        if (operation->GetTarget() != data)
            continue;
        SyncFence(operation->GetScheduleFence());
        if (NavMeshBuildData* build = operation->GetBuild())
        {
            // Set before the wait below; afterwards the job would already have ended and the flag
            // could not shorten it.
            build->cancelled.store(true, std::memory_order_relaxed);
            SyncFence(build->fence);
        }
        operation->ClearTarget();
    }
}

void NavMeshBuildManager::ApplyBuildResult(NavMeshData& data, NavMeshBuildData& build, const AABB& bounds)
{
    SyncFence(build.fence);
    if (build.replacedTiles.empty() && build.tiles.empty())
        return;
    // Tile indices out of the asset's range would corrupt it: such a build is refused whole.
    for (int32_t index : build.replacedTiles)
        if (index < 0 || static_cast<size_t>(index) >= data.GetNavMeshTiles().size())
        {
            TEVRA_LOG_ERROR("NavMesh build result names tile #%d of %d; it is not applied", index,
                            static_cast<int>(data.GetNavMeshTiles().size()));
            return;
        }
    dynamic_array<int32_t> surfaces(kMemTempAlloc);
    m_Manager.GetSurfaceIDsOfData(&data, surfaces);
    // The mesh borrows the asset's tile bytes, so the replaced tiles leave every surface before
    // UpdateTiles changes the asset. UpdateSurface comes last because it reads the asset's new
    // list.
    for (int32_t surfaceID : surfaces)
        m_Manager.RemoveSurfaceTiles(surfaceID, build.replacedTiles);
    dynamic_array<int32_t> changed(kMemTempAlloc);
    data.UpdateTiles(build.replacedTiles, build.tiles, changed);
    data.SetSourceBounds(bounds);
    data.SetNavMeshBuildSettings(build.settings);
    for (int32_t surfaceID : surfaces)
        m_Manager.UpdateSurface(surfaceID, build.settings, changed);
}
