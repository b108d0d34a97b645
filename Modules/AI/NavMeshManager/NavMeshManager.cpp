/*
 * Turns navigation assets into surfaces of one shared mesh and drives carving, links, agents and
 * builds from the player loop. Scene callbacks feed AddData and RemoveDataOfOwner, whose owner
 * entries let several scenes share one surface. The first load creates the mesh with its queries,
 * crowd and carving. Since the mesh borrows tile bytes from the assets, tiles must leave it before
 * those bytes go. Scheduled carving is completed before CleanupNavMesh, RemoveSurface or
 * UpdateSurface change the mesh.
 */
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include <algorithm>
#include <new>
#include "Modules/AI/Carving/NavMeshCarving.h"
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Components/OffMeshLinkComponent.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/HeightMeshQuery.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMeshManager/NavMeshBuildManager.h"
#include "Modules/AI/Obstacles/NavMeshObstacle.h"
#include "Modules/AI/NavMeshManager/NavMeshProjectSettings.h"
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "Modules/AI/Scripting/AIModuleBindings.h"
#include "Modules/AI/Scripting/NavMeshScriptCalls.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/SceneManager/LoadSceneParameters.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// The player loop and the global callbacks take plain functions, which reach the manager through
// this pointer. It is null outside the span between InitializeNavMeshManager and
// CleanupNavMeshManager.
NavMeshManager* s_Manager = nullptr;

void UpdateSystem()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void UpdatePostScriptSystem()
{
    if (s_Manager != nullptr)
        s_Manager->UpdatePostScript();
}

void OnSceneUnloaded(int32_t sceneHandle)
{
    if (s_Manager != nullptr)
        s_Manager->RemoveDataOfOwner(sceneHandle);
}

void OnSceneLoaded(int32_t sceneHandle, AwakeFromLoadQueue& objects, int32_t loadMode)
{
    if (s_Manager == nullptr)
        return;
    NavMeshSettings* settings = nullptr;
    if (loadMode == kLoadSceneAdditive)
    {
        // An added scene brings its own settings; the context still holds the active scene's.
        const size_t count = objects.GetBucketSize(AwakeFromLoadQueue::kManagerBucket);
        // The cast gives null for managers of other types, so the loop runs on to the first
        // navigation settings in the bucket.
        for (size_t i = 0; i < count && settings == nullptr; ++i)
            settings = DynamicObjectCast<NavMeshSettings>(objects.GetItem(AwakeFromLoadQueue::kManagerBucket, i).object);
    }
    else
        settings = GetNavMeshSettingsPtr();
    // The scene handle becomes the owner key that OnSceneUnloaded later looks up. A scene without
    // settings adds no entry, and AddData ignores settings without data.
    if (settings != nullptr)
        s_Manager->AddData(sceneHandle, settings->GetNavMeshData());
}

// Entries are looked up by scene handle at unload, so those of the source must carry the
// destination's handle from now on.
void OnScenesMerged(TevraScene* source, TevraScene* destination)
{
    if (s_Manager != nullptr && source != nullptr && destination != nullptr)
        s_Manager->MergeOwners(source->GetHandle(), destination->GetHandle());
}

// Surfaces hold plain pointers to their assets, and the mesh reads the assets' bytes in place.
// Without this mark the unused-asset collection could free an asset that only the mesh still uses.
void MarkLoadedDataAsLive(GarbageCollectorThreadState& collector)
{
    if (s_Manager == nullptr)
        return;
    for (const NavMeshManager::LoadedSurface& surface : s_Manager->GetSurfaces())
        if (surface.data != nullptr)
            MarkObjectAsLive(surface.data->GetInstanceID(), collector);
}
} // namespace

// The build manager exists from the start, before there is any mesh, so Update and RemoveData use
// it without a null check.
NavMeshManager::NavMeshManager() : m_BuildManager(TEVRA_NEW(NavMeshBuildManager, kMemAI)(*this)) {}

NavMeshManager::~NavMeshManager()
{
    // Carving was constructed on this manager, so it goes while the mesh and the component lists
    // still exist.
    if (m_Carving != nullptr)
        TEVRA_DELETE(m_Carving, kMemAI);
    m_Carving = nullptr;
    CleanupNavMesh();
    // Components that outlive the manager hold no index into its lists.
    for (NavMeshAgent* agent : m_Agents)
        agent->ManagerIndex() = -1;
    for (OffMeshLinkComponent* link : m_Links)
        link->ManagerIndex() = -1;
    for (ObstacleEntry& entry : m_Obstacles)
        entry.obstacle->SetManagerIndex(-1);
    TEVRA_DELETE(m_BuildManager, kMemAI);
    m_BuildManager = nullptr;
    // CleanupNavMesh only detaches the crowd from the mesh, so the crowd itself has to be freed
    // here.
    if (m_Crowd != nullptr)
        TEVRA_DELETE(m_Crowd, kMemAI);
    m_Crowd = nullptr;
}

// Builds the parts in the order they depend on each other and stops at the first that fails.
// Failure then holds the text to log, and the cleanup at the end takes down the mesh and the
// queries made so far.
bool NavMeshManager::InitializeNavMesh()
{
    CleanupNavMesh();
    const char* failure = nullptr;
    m_Mesh = TEVRA_NEW(NavMesh, kMemAI)();
    if (m_Mesh == nullptr)
        failure = "Out of memory";
    else
    {
        m_Query = TEVRA_NEW(NavMeshQuery, kMemAI)();
        if (m_Query == nullptr || NavMeshStatusFailed(m_Query->Init(m_Mesh, kQueryNodeCount)))
            failure = "Query allocation";
        else
        {
            m_HeightQuery = TEVRA_NEW(HeightMeshQuery, kMemAI)();
            if (m_HeightQuery == nullptr)
                failure = "Height query allocation";
            else if (!InitializeCrowd())
                failure = "Crowd initialization";
        }
    }
    if (failure == nullptr && m_Carving == nullptr)
    {
        // Registered obstacles come into carving and the crowd with the next post-script update.
        m_Carving = TEVRA_NEW(NavMeshCarving, kMemAI)(*this);
        if (m_Carving == nullptr)
            failure = "Out of memory";
    }
    if (failure != nullptr)
    {
        TEVRA_LOG_ERROR("Creating NavMesh failed: '%s'", failure);
        CleanupNavMesh();
        return false;
    }
    return true;
}

bool NavMeshManager::InitializeCrowd()
{
    // A crowd kept from an earlier mesh skips this block; only its two settings and its queries
    // are renewed below.
    if (m_Crowd == nullptr)
    {
        m_Crowd = TEVRA_NEW(CrowdManager, kMemAI)();
        if (m_Crowd == nullptr || !m_Crowd->Init(kCrowdCapacity))
            return false;
        // Avoidance qualities 1 to 4 refine quality 0's sampling pattern; 0 means no avoidance.
        struct Pattern
        {
            uint8_t divisions, rings, depth;
        };
        constexpr Pattern kPatterns[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int i = 0; i < 4; ++i)
        {
            // Each level starts as a copy of quality 0, so only the three pattern fields differ.
            // For i = 0, quality 1 gets 5 divisions, 2 rings and depth 1.
            AvoidanceQualityParams quality = m_Crowd->GetAvoidanceQuality(0);
            quality.angularDivisions = kPatterns[i].divisions;
            quality.rings = kPatterns[i].rings;
            quality.refinementDepth = kPatterns[i].depth;
            m_Crowd->SetAvoidanceQuality(i + 1, quality);
        }
    }
    // InitializeNavMesh ran CleanupNavMesh first, which put both values back to 2.0 and 100, so
    // each new mesh starts from these defaults.
    m_Crowd->SetPredictionTime(m_AvoidancePredictionTime);
    m_Crowd->SetPathIterationsPerUpdate(m_PathfindingIterationsPerFrame);
    return m_Crowd->InitQueries(m_Mesh, m_HeightQuery, kQueryNodeCount);
}

// Takes everything down in reverse order of dependency: users of the mesh first, then its queries,
// then the mesh. Each pointer is checked, so it also works on a half-built mesh or none at all.
void NavMeshManager::CleanupNavMesh()
{
    CompleteCarving();
    // Agents hold polygons and queries of the mesh: they leave the crowd before it goes.
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveAgent();
    for (OffMeshLinkComponent* link : m_Links)
        link->RemoveConnection();
    if (m_Crowd != nullptr)
        m_Crowd->DetachFromMesh();
    m_AvoidancePredictionTime = 2.0f;
    m_PathfindingIterationsPerFrame = 100;
    // The query was initialised with a pointer to the mesh, so the queries are deleted before it.
    if (m_HeightQuery != nullptr)
        TEVRA_DELETE(m_HeightQuery, kMemAI);
    m_HeightQuery = nullptr;
    if (m_Query != nullptr)
        TEVRA_DELETE(m_Query, kMemAI);
    m_Query = nullptr;
    if (m_Mesh != nullptr)
        TEVRA_DELETE(m_Mesh, kMemAI);
    m_Mesh = nullptr;
    m_Surfaces.clear();
}

int32_t NavMeshManager::LoadData(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation)
{
    bool created = false;
    if (m_Mesh == nullptr)
    {
        if (!InitializeNavMesh())
            return 0;
        // Remembered so that a failed first load can undo the mesh it created, while a mesh that
        // was already there stays.
        created = true;
    }
    const int32_t surfaceID = LoadSurface(data, position, rotation);
    if (surfaceID != 0)
    {
        // A new surface concerns more than itself: carving is refreshed for it, and agents that
        // found no mesh before get another try at entering the crowd.
        RefreshCarving(surfaceID);
        ReattachComponents();
        return surfaceID;
    }
    // The new mesh is dropped only when nothing uses it: no surface, no registered link component
    // and no off-mesh link in the mesh.
    if (created && m_Surfaces.empty() && m_Links.empty() && m_Mesh->GetFirstOffMeshLink() == nullptr)
        CleanupNavMesh();
    return surfaceID;
}

// Adds tiles, then height data, then links, and records the surface last. A refused tile therefore
// has only the tiles before it and the surface itself to undo, and m_Surfaces never holds a partly
// loaded asset from here.
int32_t NavMeshManager::LoadSurface(NavMeshData& data, const Vector3f& position, const Quaternionf& rotation)
{
    const NavMeshBuildSettings& settings = data.GetNavMeshBuildSettings();
    // These are the fallback that ExtentsOf returns for unknown agent types. They are set before
    // any tile is added, so an asset refused below still leaves its extents here.
    m_QueryExtents = Vector3f(settings.agentRadius, settings.agentHeight, settings.agentRadius);
    m_LinkQueryExtents = Vector3f(settings.agentRadius, settings.agentClimb, settings.agentRadius);

    dynamic_array<NavMeshTileData>& tiles = data.GetNavMeshTiles();
    LoadedSurface surface;
    surface.data = &data;
    surface.surfaceID = m_Mesh->AddSurface(static_cast<int32_t>(tiles.size()), settings, position, rotation);
    // Refs run parallel to the asset's tile list. Filled with 0 up front, they let RemoveFromMesh
    // pass over tiles that never came in: if tile 3 is refused, only the nonzero refs of tiles 0
    // to 2 are removed.
    surface.tileRefs.resize_initialized(tiles.size(), uint64_t(0));
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        dynamic_array<uint8_t>& bytes = tiles[i].m_MeshData;
        // A tile without bytes keeps its index and ref 0, so UpdateSurface can fill that place
        // later.
        if (bytes.empty())
            continue;
        // The mesh borrows the asset's bytes.
        PolygonRef ref = 0;
        const NavMeshStatus status =
            m_Mesh->AddTile(bytes.data(), static_cast<int32_t>(bytes.size()), 0, surface.surfaceID, &ref);
        if (NavMeshStatusFailed(status))
        {
            if (status & (kNavMeshWrongMagic | kNavMeshWrongVersion))
                TEVRA_LOG_ERROR("Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
            else if (status & kNavMeshOutOfMemory)
                TEVRA_LOG_ERROR("Loading NavMesh failed - out of memory.");
            else
                TEVRA_LOG_ERROR("Loading NavMesh tile #%d failed. Error code: %x", static_cast<int>(i), status);
            // No tile may stay behind pointing into an asset the manager no longer tracks.
            RemoveFromMesh(surface.surfaceID, surface.tileRefs, surface.linkRefs);
            return 0;
        }
        surface.tileRefs[i] = ref;
    }

    m_HeightQuery->AddHeightData(surface.surfaceID, data.GetHeightMeshes(), data.GetHeightmaps(), settings.cellSize,
                                 settings.agentClimb);

    const dynamic_array<AutoOffMeshLinkData>& links = data.GetOffMeshLinks();
    for (size_t i = 0; i < links.size(); ++i)
    {
        OffMeshLinkParams params;
        // A link the asset cannot mean is skipped with its own error; the others still load.
        if (!MakeAutoOffMeshLinkParams(links[i], data.GetAgentTypeID(), static_cast<int>(i), params))
            continue;
        const PolygonRef ref = m_Mesh->AddOffMeshLink(params, settings.agentRadius, settings.agentClimb);
        // Unlike a refused tile, a refused link does not fail the load: the loop ends and the
        // surface stays with the links it has.
        if (ref == 0)
        {
            // The number loaded, which skipped links do not count.
            TEVRA_LOG_WARNING("Only %d autogenerated OffMeshLinks have been loaded out of a total of %d.",
                              static_cast<int>(surface.linkRefs.size()), static_cast<int>(links.size()));
            break;
        }
        surface.linkRefs.push_back(ref);
    }

    // The ID is copied out before the surface is moved into the list. The insert keeps the IDs
    // ascending, which the binary searches rely on: with 1 and 4 loaded, 3 goes between them.
    const int32_t surfaceID = surface.surfaceID;
    auto at = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surfaceID,
                               [](const LoadedSurface& s, int32_t id) { return s.surfaceID < id; });
    m_Surfaces.insert(at, std::move(surface));
    return surfaceID;
}

void NavMeshManager::RemoveFromMesh(int32_t surfaceID, const dynamic_array<uint64_t>& tileRefs,
                                    const dynamic_array<uint64_t>& linkRefs)
{
    // The index is tested before it is decremented, so an empty list skips the loop and the
    // unsigned index is never used after wrapping. Three links go as 2, 1, 0.
    for (size_t i = linkRefs.size(); i-- > 0;)
        m_Mesh->RemoveOffMeshLink(linkRefs[i]);
    for (uint64_t ref : tileRefs)
        if (ref != 0)
            m_Mesh->RemoveTile(ref, surfaceID, nullptr, nullptr);
    m_Mesh->RemoveSurface(surfaceID);
}

// Undoes LoadSurface for one ID. An unknown ID, which includes the 0 of a failed load, changes no
// surface.
void NavMeshManager::RemoveSurface(int32_t surfaceID)
{
    CompleteCarving();
    if (m_Mesh == nullptr)
        return;
    auto it = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surfaceID,
                               [](const LoadedSurface& s, int32_t id) { return s.surfaceID < id; });
    if (it == m_Surfaces.end() || it->surfaceID != surfaceID)
        return;
    m_HeightQuery->RemoveHeightData(surfaceID);
    RemoveFromMesh(surfaceID, it->tileRefs, it->linkRefs);
    // Erased last, because RemoveFromMesh reads the ref lists of this very entry by reference.
    m_Surfaces.erase(it);
}

void NavMeshManager::AddData(int32_t owner, NavMeshData* data)
{
    if (data == nullptr)
        return;
    for (const DataOwnerEntry& entry : m_Owners)
    {
        if (entry.data != data)
            continue;
        if (entry.surfaceID != 0)
        {
            // The surface is shared, so the asset stays at the pose of its first load. The push
            // can reallocate the list under the loop's reference, which is why the method returns
            // right away.
            m_Owners.push_back(DataOwnerEntry{data, owner, entry.surfaceID});
            return;
        }
        break; // the first entry of the asset failed: load it again
    }
    const int32_t surfaceID = LoadData(*data, data->GetPosition(), data->GetRotation());
    // The entry is recorded even when the load gave 0, so the owner has one to drop when it goes.
    m_Owners.push_back(DataOwnerEntry{data, owner, surfaceID});
}

void NavMeshManager::RemoveDataOfOwner(int32_t owner)
{
    int32_t surfaceID = 0;
    for (size_t i = 0; i < m_Owners.size(); ++i)
    {
        if (m_Owners[i].owner != owner)
            continue;
        surfaceID = m_Owners[i].surfaceID;
        // The last entry fills the gap, so removal is cheap but the order of m_Owners is not kept.
        m_Owners[i] = m_Owners.back();
        m_Owners.pop_back();
        break;
    }
    // If owners 5 and 7 share surface 2, dropping 5 finds the entry of 7 and keeps the surface;
    // dropping 7 afterwards finds none and removes it.
    for (const DataOwnerEntry& entry : m_Owners)
        if (entry.surfaceID == surfaceID)
            return;
    RemoveSurface(surfaceID);
}

void NavMeshManager::RemoveData(NavMeshData* data)
{
    // The IDs are collected first because RemoveSurface erases from m_Surfaces, which could not be
    // walked at the same time.
    dynamic_array<int32_t> surfaces(kMemTempAlloc);
    GetSurfaceIDsOfData(data, surfaces);
    for (int32_t surfaceID : surfaces)
        RemoveSurface(surfaceID);
    for (size_t i = 0; i < m_Owners.size();)
    {
        if (m_Owners[i].data == data)
        {
            // The index stays put here, since the entry moved in from the end has not been looked
            // at yet.
            m_Owners[i] = m_Owners.back();
            m_Owners.pop_back();
        }
        else
            ++i;
    }
    // A build still running for this asset loses its target, so that a later Update does not write
    // into the destroyed asset.
    m_BuildManager->CancelBuildsOfData(data);
}

void NavMeshManager::MergeOwners(int32_t source, int32_t destination)
{
    for (DataOwnerEntry& entry : m_Owners)
        if (entry.owner == source)
            entry.owner = destination;
}

// The whole list is searched, because LoadData can place the same asset several times at different
// poses.
void NavMeshManager::GetSurfaceIDsOfData(const NavMeshData* data, dynamic_array<int32_t>& out) const
{
    out.clear();
    for (const LoadedSurface& surface : m_Surfaces)
        if (surface.data == data)
            out.push_back(surface.surfaceID);
}

NavMeshManager::LoadedSurface* NavMeshManager::FindSurface(int32_t surfaceID)
{
    auto it = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surfaceID,
                               [](const LoadedSurface& s, int32_t id) { return s.surfaceID < id; });
    return it != m_Surfaces.end() && it->surfaceID == surfaceID ? &*it : nullptr;
}

const NavMeshManager::LoadedSurface* NavMeshManager::FindSurface(int32_t surfaceID) const
{
    // The other overload only searches and changes nothing, so casting the const away here alters
    // no state.
    return const_cast<NavMeshManager*>(this)->FindSurface(surfaceID);
}

// Brings a surface in line with its asset after the asset's tile list changed. The refs are
// matched to the new list first, because the loop below indexes them by the new tile indices.
void NavMeshManager::UpdateSurface(int32_t surfaceID, const NavMeshBuildSettings& settings,
                                   const dynamic_array<int32_t>& changedTiles)
{
    LoadedSurface* surface = FindSurface(surfaceID);
    if (surface == nullptr || m_Mesh == nullptr)
        return;
    CompleteCarving();
    ReplaceSurfaceTiles(*surface);
    // The changed indices that are not in the mesh yet come in, borrowing the asset's bytes.
    dynamic_array<NavMeshTileData>& tiles = surface->data->GetNavMeshTiles();
    for (int32_t index : changedTiles)
    {
        if (index < 0 || static_cast<size_t>(index) >= tiles.size())
            continue;
        dynamic_array<uint8_t>& bytes = tiles[static_cast<size_t>(index)].m_MeshData;
        uint64_t& ref = surface->tileRefs[static_cast<size_t>(index)];
        // A nonzero ref means the tile kept its place in the mesh; adding it again would put it
        // there twice.
        if (ref != 0 || bytes.empty())
            continue;
        PolygonRef added = 0;
        const NavMeshStatus status =
            m_Mesh->AddTile(bytes.data(), static_cast<int32_t>(bytes.size()), 0, surfaceID, &added);
        // A refused tile is only logged and the remaining ones still come in, whereas LoadSurface
        // gives up the whole surface.
        if (NavMeshStatusFailed(status))
            TEVRA_LOG_ERROR("Loading NavMesh tile #%d failed. Error code: %x", static_cast<int>(index), status);
        ref = added;
    }
    m_Mesh->SetSurfaceSettings(surfaceID, settings);
    RefreshCarving(surfaceID);
    ReattachComponents();
}

// Recognises tiles by the address of their bytes. If the mesh holds A, B and C and the asset now
// lists A, C and D, the refs become those of A and C followed by 0. B then leaves the mesh, and D
// is left for UpdateSurface to add.
void NavMeshManager::ReplaceSurfaceTiles(LoadedSurface& surface)
{
    // Tiles whose bytes the asset kept stay in the mesh under their new index; the others leave.
    struct OldTile
    {
        const uint8_t* data;
        uint64_t ref;
    };
    dynamic_array<OldTile> old(kMemTempAlloc);
    // Refs the mesh no longer resolves are dropped here, so they are neither matched nor removed
    // again.
    for (uint64_t ref : surface.tileRefs)
        if (ref != 0)
            if (const NavMeshTile* tile = m_Mesh->TileOfRef(ref))
                old.push_back(OldTile{tile->data, ref});
    // Sorted by address for the binary search below, which runs once for each tile of the asset.
    std::sort(old.begin(), old.end(), [](const OldTile& a, const OldTile& b) { return a.data < b.data; });
    dynamic_array<NavMeshTileData>& tiles = surface.data->GetNavMeshTiles();
    surface.tileRefs.resize_initialized(tiles.size(), uint64_t(0));
    dynamic_array<uint8_t> kept(kMemTempAlloc);
    kept.resize_initialized(old.size(), uint8_t(0));
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        // A tile without bytes counts as null and matches nothing, so its ref becomes 0.
        const uint8_t* data = tiles[i].m_MeshData.empty() ? nullptr : tiles[i].m_MeshData.data();
        auto it = std::lower_bound(old.begin(), old.end(), data,
                                   [](const OldTile& a, const uint8_t* d) { return a.data < d; });
        const bool found = data != nullptr && it != old.end() && it->data == data;
        surface.tileRefs[i] = found ? it->ref : 0;
        if (found)
            kept[size_t(it - old.begin())] = 1;
    }
    for (size_t i = 0; i < old.size(); ++i)
        if (kept[i] == 0)
            m_Mesh->RemoveTile(old[i].ref, surface.surfaceID, nullptr, nullptr);
}

Vector3f NavMeshManager::ExtentsOf(int32_t agentTypeID, bool forLinks) const
{
    const NavMeshProjectSettings* project = GetNavMeshProjectSettingsPtr();
    // Missing project settings and an unknown type are handled alike, by the fallback extents.
    // Type -1 stands for any agent and gets them without an error.
    const NavMeshBuildSettings* settings = project != nullptr ? project->GetSettingsByID(agentTypeID) : nullptr;
    if (settings == nullptr)
    {
        if (agentTypeID != -1)
            TEVRA_LOG_ERROR("NavMeshBuildSettings for agent type ID: %d wasn't found", agentTypeID);
        return forLinks ? m_LinkQueryExtents : m_QueryExtents;
    }
    return Vector3f(settings->agentRadius, forLinks ? settings->agentClimb : settings->agentHeight,
                    settings->agentRadius);
}

Vector3f NavMeshManager::GetQueryExtents(int32_t agentTypeID) const
{
    return ExtentsOf(agentTypeID, false);
}

Vector3f NavMeshManager::GetLinkQueryExtents(int32_t agentTypeID) const
{
    return ExtentsOf(agentTypeID, true);
}

// The order matters: carving scheduled after the last frame's scripts is completed first, so links
// and agents work on the finished mesh. Builds come after the agents and are also picked up while
// there is no mesh.
void NavMeshManager::Update()
{
    CallNavMeshPreUpdate();
    // Without a time manager no time passes.
    const TimeManager* time = GetTimeManagerPtr();
    if (m_Query != nullptr)
    {
        CompleteCarving();
        UpdateLinksKeepingTraversals();
        if (time != nullptr)
            UpdateAgents(time->GetDeltaTime());
    }
    m_BuildManager->Update();
    // Tested afresh, because the build completions invoked just above may have changed what is
    // loaded.
    if (m_Mesh != nullptr)
        m_Mesh->PurgeCompletedFences();
}

// Runs after the frame's scripts. Obstacles are brought up to date first, so that carving works
// with this frame's obstacles; the next Update completes the jobs scheduled here.
void NavMeshManager::UpdatePostScript()
{
    UpdateObstacles();
    if (m_Carving == nullptr)
        return;
    m_Carving->Update();
    m_Carving->ScheduleJobs();
    // Without a running simulation no next update may come to swap the tiles in.
    if (!IsSimulationActive())
        m_Carving->Complete();
}

NavMeshManager* GetNavMeshManager()
{
    return s_Manager;
}

void InitializeNavMeshManager()
{
    // A second call does nothing, which keeps the callbacks from being registered twice.
    if (s_Manager != nullptr)
        return;
    RegisterAIModuleBindings();
    s_Manager = TEVRA_NEW(NavMeshManager, kMemAI)();
    SetPlayerLoopSystemFunction("PreUpdate/AIUpdate", &UpdateSystem);
    SetPlayerLoopSystemFunction("PreLateUpdate/AIUpdatePostScript", &UpdatePostScriptSystem);
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
    callbacks.sceneLoaded.Register(&OnSceneLoaded);
    callbacks.scenesMerged.Register(&OnScenesMerged);
    callbacks.unusedAssetRoots.Register(&MarkLoadedDataAsLive);
}

// Everything that could call into the manager is unhooked before it is deleted. The pointer is
// cleared only afterwards, so GetNavMeshManager still returns the manager while its destructor
// runs.
void CleanupNavMeshManager()
{
    if (s_Manager == nullptr)
        return;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneUnloaded.Unregister(&OnSceneUnloaded);
    callbacks.sceneLoaded.Unregister(&OnSceneLoaded);
    callbacks.scenesMerged.Unregister(&OnScenesMerged);
    callbacks.unusedAssetRoots.Unregister(&MarkLoadedDataAsLive);
    SetPlayerLoopSystemFunction("PreUpdate/AIUpdate", nullptr);
    SetPlayerLoopSystemFunction("PreLateUpdate/AIUpdatePostScript", nullptr);
    TEVRA_DELETE(s_Manager, kMemAI);
    s_Manager = nullptr;
}
