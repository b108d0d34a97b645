#pragma once
// An asynchronous rebuild of some tiles of a navigation data asset, as the build manager sees it:
// the operation scripts may hold (reference counted) and the build's results. The builder that
// fills the results is not part of this system; whoever produces them hands the operation to
// NavMeshBuildManager::Add, which applies them once their job is done.
#include <atomic>
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/PreloadManager/AsyncOperation.h"

// What a finished build brings: the new settings, the indices of the asset's tiles it replaces
// and the new tiles.
struct NavMeshBuildData
{
    NavMeshBuildSettings settings;
    dynamic_array<int32_t> replacedTiles{kMemAI};
    dynamic_array<NavMeshTileData> tiles{kMemAI};
    JobFence fence; // the build job; the results may be read once it is done
    std::atomic<bool> cancelled{false};
};

class NavMeshBuildOperation : public AsyncOperation
{
public:
    // The operation takes over build (allocated with kMemAI).
    NavMeshBuildOperation(MemLabelId label, NavMeshData* target, NavMeshBuildData* build, const AABB& bounds);
    ~NavMeshBuildOperation() override;

    bool IsDone() const override { return m_Done; }
    float GetProgress() const override { return m_Done ? 1.0f : 0.0f; }

    NavMeshData* GetTarget() const { return m_Target; }
    void ClearTarget() { m_Target = nullptr; }
    NavMeshBuildData* GetBuild() const { return m_Build; }
    const AABB& GetBounds() const { return m_Bounds; }
    JobFence& GetScheduleFence() { return m_ScheduleFence; }
    bool IsStarted() const { return m_Started; }
    void SetStarted() { m_Started = true; }
    // Frees the build's results (after waiting for its job) and marks the operation done.
    void FinishBuild();

private:
    NavMeshData* m_Target;
    NavMeshBuildData* m_Build;
    AABB m_Bounds;
    JobFence m_ScheduleFence;
    bool m_Started = false;
    bool m_Done = false;
};
