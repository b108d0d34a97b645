// The manager's side of carving and obstacles: the tiles of loaded surfaces as carving sees and
// replaces them, and the obstacle components moving between carving and the crowd.
#include <algorithm>
#include <cstring>
#include "Modules/AI/Carving/NavMeshCarving.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/Obstacles/NavMeshObstacle.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeManager.h"

// Keeps the tiles of loaded surfaces in step with the mesh, and the obstacles in step with carving
// and the crowd. A tile is addressed by surface ID and by its index in the surface's baked tile
// array; tileRefs holds the mesh reference under the same index, or 0 when that slot has no tile
// in the mesh. Baked tiles can be read, taken out, put back or replaced by carved ones, and a
// successful add lets agents and links attach again. UpdateObstacles hands resting carvers to
// carving and the rest to the crowd, and RefreshCarving runs it before it carves a surface to the
// end.
void NavMeshManager::CompleteCarving()
{
    if (m_Carving != nullptr)
        m_Carving->Complete();
}

void NavMeshManager::CollectTileBounds(dynamic_array<TileBounds>& out) const
{
    out.clear();
    size_t total = 0;
    for (const LoadedSurface& surface : m_Surfaces)
        total += surface.data->GetNavMeshTiles().size();
    // The total is an upper bound, since tiles without a full header are counted here but skipped
    // below.
    out.reserve(total);
    for (const LoadedSurface& surface : m_Surfaces)
    {
        const dynamic_array<NavMeshTileData>& tiles = surface.data->GetNavMeshTiles();
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            // Tiles too short for a header have no bounds to carve in.
            if (tiles[i].m_MeshData.size() < sizeof(NavMeshTileHeader))
                continue;
            // The tile is a plain byte array, so the header is copied out rather than read through
            // a cast pointer that might be misaligned.
            NavMeshTileHeader header;
            std::memcpy(&header, tiles[i].m_MeshData.data(), sizeof(header));
            TileBounds bounds{};
            std::copy(header.bmin, header.bmin + 3, bounds.bmin);
            std::copy(header.bmax, header.bmax + 3, bounds.bmax);
            bounds.surfaceID = surface.surfaceID;
            // This is the index in the surface's own array, not the position in out. If the second
            // of three tiles is too short, out gets two entries, with indices 0 and 2.
            bounds.tileIndex = int32_t(i);
            out.push_back(bounds);
        }
    }
}

// The pointer leads into the surface's own data, so it must not be kept once that surface or its
// tile array changes. An unknown surface or an index out of range gives null.
const NavMeshTileData* NavMeshManager::GetSurfaceTileData(int32_t surfaceID, int32_t tileIndex) const
{
    const LoadedSurface* surface = FindSurface(surfaceID);
    if (surface == nullptr || tileIndex < 0 || size_t(tileIndex) >= surface->data->GetNavMeshTiles().size())
        return nullptr;
    return &surface->data->GetNavMeshTiles()[size_t(tileIndex)];
}

const NavMeshBuildSettings* NavMeshManager::GetSurfaceBuildSettings(int32_t surfaceID) const
{
    const LoadedSurface* surface = FindSurface(surfaceID);
    return surface != nullptr ? &surface->data->GetNavMeshBuildSettings() : nullptr;
}

// The slot stays in tileRefs with a zero reference, so the indices of the other tiles do not
// shift. Removing a tile twice therefore does nothing the second time.
void NavMeshManager::RemoveSurfaceTile(int32_t surfaceID, int32_t tileIndex)
{
    LoadedSurface* surface = FindSurface(surfaceID);
    if (m_Mesh == nullptr || surface == nullptr || tileIndex < 0 || size_t(tileIndex) >= surface->tileRefs.size())
        return;
    uint64_t& ref = surface->tileRefs[size_t(tileIndex)];
    if (ref != 0)
        m_Mesh->RemoveTile(ref, surfaceID, nullptr, nullptr);
    ref = 0;
}

void NavMeshManager::RemoveSurfaceTiles(int32_t surfaceID, const dynamic_array<int32_t>& tileIndices)
{
    for (int32_t tileIndex : tileIndices)
        RemoveSurfaceTile(surfaceID, tileIndex);
}

// Puts the baked tile back in place of whatever the slot holds. The range check reads tileRefs but
// the index is also used on the baked array, so the two must run parallel.
void NavMeshManager::RestoreSurfaceTile(int32_t surfaceID, int32_t tileIndex)
{
    LoadedSurface* surface = FindSurface(surfaceID);
    if (m_Mesh == nullptr || surface == nullptr || tileIndex < 0 || size_t(tileIndex) >= surface->tileRefs.size())
        return;
    dynamic_array<uint8_t>& baked = surface->data->GetNavMeshTiles()[size_t(tileIndex)].m_MeshData;
    uint64_t& ref = surface->tileRefs[size_t(tileIndex)];
    if (ref != 0)
    {
        const NavMeshTile* current = m_Mesh->TileOfRef(ref);
        // The same data pointer means the baked tile itself is already in the mesh, not a carved
        // copy, so nothing is removed and references to it stay valid.
        if (current != nullptr && current->data == baked.data())
            return;
        m_Mesh->RemoveTile(ref, surfaceID, nullptr, nullptr);
        ref = 0;
    }
    if (baked.empty())
        return;
    // The flags are 0, unlike the kTileFreeData of a carved tile, because these bytes still belong
    // to the surface's data and are needed for later restores. If the add fails, the slot stays at
    // 0.
    PolygonRef added = 0;
    if (NavMeshStatusSucceed(m_Mesh->AddTile(baked.data(), int32_t(baked.size()), 0, surfaceID, &added)))
    {
        ref = added;
        ReattachComponents();
    }
}

// Takes ownership of data: the mesh gets it with kTileFreeData on success, and it is freed here on
// each failing path, so the caller must not touch it afterwards. The slot's reference is
// overwritten without a removal, so the old tile has to be taken out first, as RemoveSurfaceTile
// does.
void NavMeshManager::AddCarvedTile(int32_t surfaceID, int32_t tileIndex, uint8_t* data, int32_t size)
{
    LoadedSurface* surface = FindSurface(surfaceID);
    if (m_Mesh == nullptr || surface == nullptr || tileIndex < 0 || size_t(tileIndex) >= surface->tileRefs.size())
    {
        TEVRA_FREE(kMemAI, data);
        return;
    }
    PolygonRef ref = 0;
    if (NavMeshStatusFailed(m_Mesh->AddTile(data, size, kTileFreeData, surfaceID, &ref)))
    {
        TEVRA_FREE(kMemAI, data);
        ref = 0;
    }
    surface->tileRefs[size_t(tileIndex)] = ref;
    // Agents and links that lost their polygons with the old tile find them on the new one.
    if (ref != 0)
        ReattachComponents();
}

void NavMeshManager::RefreshCarving(int32_t surfaceID)
{
    if (m_Carving == nullptr)
        return;
    // Work already under way is finished before the obstacles change, and the second Complete
    // makes the call block until the newly scheduled jobs are done.
    m_Carving->Complete();
    UpdateObstacles();
    m_Carving->AddSurface(surfaceID);
    m_Carving->Update();
    m_Carving->ScheduleJobs();
    m_Carving->Complete();
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int32_t& outIndex)
{
    outIndex = int32_t(m_Obstacles.size());
    // The two handles mark "none" differently: -1 for carving, 0 for the crowd. Neither is made
    // here; UpdateObstacles does that on its next run.
    m_Obstacles.push_back(ObstacleEntry{&obstacle, -1, 0});
}

void NavMeshManager::UnregisterObstacle(int32_t& inOutIndex)
{
    if (inOutIndex < 0 || size_t(inOutIndex) >= m_Obstacles.size())
    {
        inOutIndex = -1;
        return;
    }
    // Both handles are released before the last entry is copied over this one, as they would be
    // lost afterwards. Removing index 1 of 4 moves entry 3 into slot 1 and tells its obstacle the
    // new index; removing the last entry moves nothing.
    ObstacleEntry& entry = m_Obstacles[size_t(inOutIndex)];
    if (entry.carveHandle != -1 && m_Carving != nullptr)
        m_Carving->RemoveObstacle(entry.carveHandle);
    if (entry.crowdHandle != 0 && m_Crowd != nullptr)
        m_Crowd->RemoveObstacle(entry.crowdHandle);
    entry = m_Obstacles.back();
    m_Obstacles.pop_back();
    if (size_t(inOutIndex) < m_Obstacles.size())
        m_Obstacles[size_t(inOutIndex)].obstacle->SetManagerIndex(inOutIndex);
    inOutIndex = -1;
}

void NavMeshManager::UpdateObstacles()
{
    if (m_Obstacles.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    for (ObstacleEntry& entry : m_Obstacles)
    {
        NavMeshObstacle& obstacle = *entry.obstacle;
        obstacle.UpdateState(deltaTime);
        // Agents predict where a moving obstacle will be from the velocity it is measured at.
        obstacle.UpdateVelocity(now);
        const bool carves = obstacle.GetCarving();
        const bool moving = obstacle.IsMoving();
        if (m_Carving != nullptr)
        {
            // Only a carver at rest is in carving. Once it moves or stops carving, its hole is
            // taken out here and the crowd part below makes it something to steer around.
            if (carves && !moving)
            {
                if (entry.carveHandle == -1)
                    m_Carving->AddObstacle(obstacle, entry.carveHandle);
            }
            else if (entry.carveHandle != -1)
                m_Carving->RemoveObstacle(entry.carveHandle);
        }
        if (m_Crowd == nullptr)
            continue;
        if (carves && !moving)
        {
            // A carved obstacle is a hole in the mesh: agents need not steer around it as well.
            if (entry.crowdHandle != 0)
                m_Crowd->RemoveObstacle(entry.crowdHandle);
            entry.crowdHandle = 0;
            continue;
        }
        // The crowd handle is made on the first run that needs it and then kept, while motion and
        // shape are written again on each run.
        if (entry.crowdHandle == 0)
            entry.crowdHandle = m_Crowd->AddObstacle();
        Vector3f centre, axisX, axisY, axisZ;
        obstacle.GetWorldShape(centre, axisX, axisY, axisZ);
        m_Crowd->SetObstacleMotion(entry.crowdHandle, centre, obstacle.GetVelocity());
        if (obstacle.GetShape() == NavMeshObstacle::kObstacleShapeCapsule)
            m_Crowd->SetObstacleCapsule(entry.crowdHandle, obstacle.GetScaledSize(), axisX, axisY, axisZ);
        else
            m_Crowd->SetObstacleBox(entry.crowdHandle, obstacle.GetScaledSize(), axisX, axisY, axisZ);
    }
}
