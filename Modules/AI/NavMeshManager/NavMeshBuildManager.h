#pragma once
// The asynchronous navigation builds that are running. Once a frame (at the end of the navigation
// manager's update) the builds whose jobs are done are picked up in the order they came: their
// tiles replace the old ones in the target asset and in every loaded surface of it, their
// operations complete and are let go. Builds whose asset is destroyed first are cancelled and
// complete without touching anything.
//
// No builder exists in this system: meshes come baked. Whoever produces a build's results hands
// its operation over with Add.
//
// Main thread only; every read of a build's results waits for its job first.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"

class NavMeshBuildOperation;
class NavMeshData;
class NavMeshManager;
struct NavMeshBuildData;

class NavMeshBuildManager
{
public:
    explicit NavMeshBuildManager(NavMeshManager& manager);
    virtual ~NavMeshBuildManager();
    NavMeshBuildManager(const NavMeshBuildManager&) = delete;
    NavMeshBuildManager& operator=(const NavMeshBuildManager&) = delete;

    // Takes over one reference of the operation.
    void Add(NavMeshBuildOperation* operation);
    // Finishes the builds whose jobs are done.
    void Update();
    // The asset is going: its builds are cancelled and will not be applied.
    void CancelBuildsOfData(const NavMeshData* data);
    // The build's tiles into the asset and every loaded surface of it.
    void ApplyBuildResult(NavMeshData& data, NavMeshBuildData& build, const AABB& bounds);

    size_t GetOperationCount() const { return m_Operations.size(); }

private:
    NavMeshManager& m_Manager;
    dynamic_array<NavMeshBuildOperation*> m_Operations;
};
