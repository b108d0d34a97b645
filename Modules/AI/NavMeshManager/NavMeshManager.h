#pragma once
// The navigation service of the running game: owns the navigation mesh and its main query,
// turns the navigation data assets that scenes name into surfaces of the mesh (tile by tile,
// with their off-mesh links), remembers which scene asked for which asset, and runs once per
// frame from two player-loop entries ("PreUpdate/AIUpdate", "PreLateUpdate/AIUpdatePostScript").
//
// It lives while the navigation settings class is registered: the class's initialisation
// creates it, installs the player-loop entries and listens for scenes being loaded, unloaded and
// merged and for the unused-asset collection (loaded data stays reachable).
//
//   NavMeshManager* navigation = GetNavMeshManager();
//   navigation->AddData(scene.GetHandle(), settings->GetNavMeshData());   // a scene came in
//   navigation->RemoveDataOfOwner(scene.GetHandle());                      // and goes again
//
// Main thread only. The mesh is created by the first load and kept when surfaces go; a first
// load that fails destroys it again.
#include <cstdint>
#include "Modules/AI/NavMesh/QueryFilter.h"
#include "Modules/AI/NavMeshManager/NavMeshPath.h"
#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class CrowdManager;
class NavMeshAgent;
class NavMeshBuildManager;
class NavMesh;
class NavMeshData;
class NavMeshQuery;
class HeightMeshQuery;

class NavMeshManager
{
public:
    static constexpr int32_t kQueryNodeCount = 4096;
    // Slots the crowd starts with; it doubles them as agents come.
    static constexpr int32_t kCrowdCapacity = 4;

    // One navigation data asset loaded into the mesh.
    struct LoadedSurface
    {
        int32_t surfaceID = 0;
        NavMeshData* data = nullptr;
        dynamic_array<uint64_t> tileRefs{kMemAI}; // per tile of the asset; 0 when not in the mesh
        dynamic_array<uint64_t> linkRefs{kMemAI}; // the asset's generated off-mesh links
    };
    // Which scene (owner handle) asked for which asset, and the surface it got (0: loading failed).
    struct DataOwnerEntry
    {
        NavMeshData* data;
        int32_t owner;
        int32_t surfaceID;
    };

    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Loads the asset for the owner, or shares the surface another owner already has for it. A
    // null asset is ignored; an asset whose load failed is tried again.
    void AddData(int32_t owner, NavMeshData* data);
    // The owner (a scene) goes: one of its entries is dropped, and the surface with it when no
    // other owner shares it.
    void RemoveDataOfOwner(int32_t owner);
    // The asset is being destroyed: every surface built from it and every owner entry go.
    void RemoveData(NavMeshData* data);
    // Every owner entry of source belongs to destination afterwards.
    void MergeOwners(int32_t source, int32_t destination);
    // Adds the asset as a surface at that pose (creating the mesh when there is none): the surface
    // ID, or 0 when the mesh could not be created or a tile was refused (logged).
    int32_t LoadData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation);
    void RemoveSurface(int32_t surfaceID);
    void GetSurfaceIDsOfData(const NavMeshData* data, dynamic_array<int32_t>& out) const;
    // Tile edits of a loaded surface (unknown surface IDs are ignored): the tiles at the asset's
    // indices leave the mesh; after the asset's tile list was replaced by a finished build, the
    // surface takes the new list (tiles whose bytes stayed keep their place in the mesh, the
    // changed indices are added) and the build's settings.
    void RemoveSurfaceTiles(int32_t surfaceID, const dynamic_array<int32_t>& tileIndices);
    void UpdateSurface(int32_t surfaceID, const NavMeshBuildSettings& settings,
                       const dynamic_array<int32_t>& changedTiles);

    // Half extents for nearest-polygon searches of an agent type: (radius, height, radius) of its
    // project build settings; (radius, climb, radius) for off-mesh link ends. An unknown type logs
    // an error (except -1) and gets the extents of the last loaded asset.
    Vector3f GetQueryExtents(int32_t agentTypeID) const;
    Vector3f GetLinkQueryExtents(int32_t agentTypeID) const;

    // The nearest point of the mesh within maxDistance (a sphere) of the position, for polygons the
    // filter accepts; false with an empty hit (position and distance infinite) otherwise.
    bool SamplePosition(NavMeshHit& hit, const Vector3f& position, const QueryFilter& filter, float maxDistance) const;
    // The polygon path from source to target: complete, partial (the target moved to the reachable
    // point nearest to it) or invalid (no mesh, a coordinate not finite, no polygon near either
    // end). The number of polygons, 0 when the path is invalid.
    int32_t CalculatePolygonPath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                                 const QueryFilter& filter);
    // The path's corner points (start, turns and end): their number, 0 when fewer than 2 are asked
    // for or the path has no polygons.
    int32_t CalculatePathCorners(Vector3f* corners, int32_t maxCorners, const NavMeshPath& path) const;

    // Agents register while they are added to their manager; each keeps its index in the list.
    void RegisterAgent(NavMeshAgent& agent, int32_t& index);
    void UnregisterAgent(int32_t& index);
    const dynamic_array<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    // Agents that are not in the crowd try to enter it (after a load or a tile change).
    void ReattachComponents();

    // The two player-loop entries.
    void Update();
    void UpdatePostScript();
    // One frame of agents: transforms moved by game code go into the crowd, the crowd steps, and
    // the agents' transforms are written from it. Nothing happens with a delta of 0.
    void UpdateAgents(float deltaTime);

    NavMesh* GetNavMesh() const { return m_Mesh; }
    NavMeshQuery* GetNavMeshQuery() const { return m_Query; }
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }
    // Created with the first mesh and kept until the manager goes; its agents leave and its
    // queries go whenever the mesh does.
    CrowdManager* GetCrowdManager() const { return m_Crowd; }
    NavMeshBuildManager& GetBuildManager() const { return *m_BuildManager; }
    const dynamic_array<LoadedSurface>& GetSurfaces() const { return m_Surfaces; }
    const dynamic_array<DataOwnerEntry>& GetOwners() const { return m_Owners; }

private:
    bool InitializeNavMesh();
    bool InitializeCrowd();
    void CleanupNavMesh();
    int32_t LoadSurface(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation);
    // Takes out of the mesh what a surface added: its links (last first), its tiles, the surface.
    void RemoveFromMesh(int32_t surfaceID, const dynamic_array<uint64_t>& tileRefs,
                        const dynamic_array<uint64_t>& linkRefs);
    Vector3f ExtentsOf(int32_t agentTypeID, bool forLinks) const;
    LoadedSurface* FindSurface(int32_t surfaceID);
    void ReplaceSurfaceTiles(LoadedSurface& surface);
    void SyncAgentTransforms();
    void UpdateAgentTransforms(float deltaTime);

    float m_AvoidancePredictionTime = 2.0f;
    int32_t m_PathfindingIterationsPerFrame = 100;
    Vector3f m_QueryExtents{0.5f, 2.0f, 0.5f};
    Vector3f m_LinkQueryExtents{0.5f, 0.4f, 0.5f};
    NavMesh* m_Mesh = nullptr;
    NavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
    CrowdManager* m_Crowd = nullptr;
    NavMeshBuildManager* m_BuildManager = nullptr;
    dynamic_array<LoadedSurface> m_Surfaces{kMemAI}; // ascending surface IDs
    dynamic_array<DataOwnerEntry> m_Owners{kMemDynamicArray};
    dynamic_array<NavMeshAgent*> m_Agents{kMemDynamicArray};
};

// Null before the navigation settings class is initialised and after its clean-up.
NavMeshManager* GetNavMeshManager();
// The class callbacks of the navigation settings.
void InitializeNavMeshManager();
void CleanupNavMeshManager();
