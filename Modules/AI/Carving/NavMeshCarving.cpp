/*
 * Turns obstacle changes into tile changes. Update compares each slot's version with its
 * obstacle's, collects old and new bounds, and makes a job for the tiles those boxes reach;
 * ScheduleJobs gives the jobs their baked data, CarveJob fills one result for each, and Complete
 * hands the results to the manager. m_Jobs and m_Results are paired by index, so neither may be
 * resized between ScheduleJobs and the fence wait in Complete.
 */
#include "Modules/AI/Carving/NavMeshCarving.h"
#include <algorithm>
#include "Modules/AI/Carving/CarveObstacle.h"
#include "Modules/AI/Carving/CarveTile.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// Horizontal reach of an agent's body past a tile's polygons: its radius on a diagonal.
constexpr float kDiagonalRadius = 1.415f;

bool Overlaps(const Vector3f& aMin, const Vector3f& aMax, const Vector3f& bMin, const Vector3f& bMax)
{
    // Touching counts as overlapping: a box that ends at x = 2 meets one that starts at x = 2.
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}
} // namespace

NavMeshCarving::NavMeshCarving(NavMeshManager& manager) : m_Manager(manager) {}

NavMeshCarving::~NavMeshCarving()
{
    // Running jobs write into m_Results through this object, so they must end before the buffers
    // are freed.
    SyncFence(m_Fence);
    FreeResults();
}

void NavMeshCarving::AddObstacle(CarveObstacle& obstacle, int32_t& outHandle)
{
    Slot slot{};
    slot.obstacle = &obstacle;
    // Version -1 stands for never carved: Update sees a difference and takes the first record, and
    // no old bounds are marked dirty.
    slot.version = -1;
    if (!m_FreeSlots.empty())
    {
        outHandle = m_FreeSlots.back();
        m_FreeSlots.pop_back();
        m_Slots[size_t(outHandle)] = slot;
    }
    else
    {
        outHandle = int32_t(m_Slots.size());
        m_Slots.push_back(slot);
    }
}

void NavMeshCarving::RemoveObstacle(int32_t& inOutHandle)
{
    // A handle that is out of range or whose slot is already free is only reset, so a slot cannot
    // enter the free list twice.
    if (inOutHandle < 0 || size_t(inOutHandle) >= m_Slots.size() || m_Slots[size_t(inOutHandle)].obstacle == nullptr)
    {
        inOutHandle = -1;
        return;
    }
    Slot& slot = m_Slots[size_t(inOutHandle)];
    // A null obstacle marks the slot as free for Update. The slot still holds the bounds of the
    // last record taken, which is where the holes are, wherever the obstacle has moved since.
    slot.obstacle = nullptr;
    // A slot that never carved has nothing to restore.
    if (slot.version != -1)
        m_DirtyBounds.push_back(Box{slot.boundsMin, slot.boundsMax});
    m_FreeSlots.push_back(inOutHandle);
    inOutHandle = -1;
}

void NavMeshCarving::AddSurface(int32_t surfaceID)
{
    // Inserting at the lower bound keeps the list sorted and free of duplicates, as the
    // binary_search in Update needs.
    auto at = std::lower_bound(m_RecarveSurfaces.begin(), m_RecarveSurfaces.end(), surfaceID);
    if (at == m_RecarveSurfaces.end() || *at != surfaceID)
        m_RecarveSurfaces.insert(at, surfaceID);
}

void NavMeshCarving::Update()
{
    // Jobs of an earlier Update that nobody completed are swapped in before new ones are made.
    if (!m_Jobs.empty())
        Complete();
    if (m_Slots.empty() && m_DirtyBounds.empty() && m_RecarveSurfaces.empty())
        return;
    // New bounds go here, old ones into m_DirtyBounds. An obstacle that moves from tile A to tile
    // B makes A dirty, so A gets a job even without shapes, while B is found through this list.
    dynamic_array<Box> moved(kMemTempAlloc);
    for (Slot& slot : m_Slots)
    {
        if (slot.obstacle == nullptr)
            continue;
        const int32_t version = slot.obstacle->GetCarveVersion();
        if (version == slot.version)
            continue;
        if (slot.version != -1)
            m_DirtyBounds.push_back(Box{slot.boundsMin, slot.boundsMax});
        slot.version = version;
        slot.obstacle->FillCarveRecord(slot.record);
        slot.boundsMin = slot.record.boundsMin;
        slot.boundsMax = slot.record.boundsMax;
        moved.push_back(Box{slot.boundsMin, slot.boundsMax});
    }
    if (moved.empty() && m_DirtyBounds.empty() && m_RecarveSurfaces.empty())
        return;

    NavMesh* mesh = m_Manager.GetNavMesh();
    dynamic_array<NavMeshManager::TileBounds> tiles(kMemTempAlloc);
    m_Manager.CollectTileBounds(tiles);
    // Settings, transform and the recarve answer are looked up again only when the surface differs
    // from the previous tile's, or while there are no settings.
    int32_t currentSurface = 0;
    bool recarve = false;
    const NavMeshBuildSettings* settings = nullptr;
    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 1);
    for (const NavMeshManager::TileBounds& tile : tiles)
    {
        if (tile.surfaceID != currentSurface || settings == nullptr)
        {
            currentSurface = tile.surfaceID;
            settings = m_Manager.GetSurfaceBuildSettings(tile.surfaceID);
            position = Vector3f(0, 0, 0);
            rotation = Quaternionf(0, 0, 0, 1);
            if (mesh != nullptr)
                mesh->GetSurfaceTransform(tile.surfaceID, &position, &rotation);
            recarve = std::binary_search(m_RecarveSurfaces.begin(), m_RecarveSurfaces.end(), tile.surfaceID);
        }
        if (settings == nullptr)
            continue;
        // The tile's box, widened by what an agent reaches past it, in world space.
        const float reach = kDiagonalRadius * settings->agentRadius;
        // With an agent radius of 0.5 the box grows by 0.7075 on each side in x and z. Only its
        // top is raised, by the agent's height, so obstacles above the floor that an agent would
        // run into are found too.
        const Vector3f localMin(tile.bmin[0] - reach, tile.bmin[1], tile.bmin[2] - reach);
        const Vector3f localMax(tile.bmax[0] + reach, tile.bmax[1] + settings->agentHeight, tile.bmax[2] + reach);
        Vector3f centre, extents;
        TransformBox((localMin + localMax) * 0.5f, (localMax - localMin) * 0.5f, position, rotation, centre, extents);
        const Vector3f boxMin = centre - extents, boxMax = centre + extents;

        auto overlapping = [&](const dynamic_array<Box>& boxes) {
            for (const Box& box : boxes)
                if (Overlaps(box.min, box.max, boxMin, boxMax))
                    return true;
            return false;
        };
        const bool dirty = !recarve && overlapping(m_DirtyBounds);
        if (!recarve && !dirty && !overlapping(moved))
            continue;
        Job job;
        job.surfaceID = tile.surfaceID;
        job.tileIndex = tile.tileIndex;
        job.position = position;
        job.rotation = rotation;
        // ScheduleJobs fills these; a tileData that is still null tells CarveJob to leave the tile
        // alone.
        job.tileData = nullptr;
        job.tileDataSize = 0;
        job.agentHeight = job.agentRadius = job.cellSize = 0.0f;
        // Each live obstacle over the tile is added, not just the moved ones, because carving
        // starts from the baked tile and has to make the old holes again.
        for (const Slot& slot : m_Slots)
            if (slot.obstacle != nullptr && Overlaps(slot.boundsMin, slot.boundsMax, boxMin, boxMax))
                job.shapes.push_back(slot.record);
        // A tile under dirty bounds is carved even with no obstacle left, so that it is restored.
        if (dirty || !job.shapes.empty())
            m_Jobs.push_back(std::move(job));
    }
    FreeResults();
    // One empty result per job, so that each job has its own element to write.
    m_Results.resize_initialized(m_Jobs.size(), Result{nullptr, 0, 0});
    m_RecarveSurfaces.clear();
    m_DirtyBounds.clear();
}

void NavMeshCarving::CarveJob(void* userData, unsigned int index)
{
    NavMeshCarving& carving = *static_cast<NavMeshCarving*>(userData);
    Job& job = carving.m_Jobs[index];
    Result& result = carving.m_Results[index];
    // The failure status is set before the early return, so Complete removes a tile whose job had
    // no data.
    result = Result{nullptr, 0, kCarveTileFailed};
    if (job.tileData == nullptr)
        return;
    // Shapes arrive in slot order, which depends on reused handles; sorting replaces that with the
    // order of CompareCarveShapes.
    std::sort(job.shapes.begin(), job.shapes.end(), CompareCarveShapes);
    result.status = CarveTile(result.data, result.size, job.tileData, job.tileDataSize, job.shapes.data(),
                              int(job.shapes.size()), job.position, job.rotation, job.agentHeight, job.agentRadius,
                              job.cellSize / 64.0f);
}

void NavMeshCarving::ScheduleJobs()
{
    if (m_Jobs.empty())
        return;
    // The jobs read what the manager holds now; nothing changes it until Complete.
    for (Job& job : m_Jobs)
    {
        const NavMeshTileData* tile = m_Manager.GetSurfaceTileData(job.surfaceID, job.tileIndex);
        const NavMeshBuildSettings* settings = m_Manager.GetSurfaceBuildSettings(job.surfaceID);
        if (tile == nullptr || tile->m_MeshData.empty() || settings == nullptr)
            continue;
        // The job borrows this pointer, so the tile's data must stay in place until the fence is
        // waited on.
        job.tileData = tile->m_MeshData.data();
        job.tileDataSize = int32_t(tile->m_MeshData.size());
        job.agentHeight = settings->agentHeight;
        job.agentRadius = settings->agentRadius;
        job.cellSize = settings->cellSize;
    }
    ScheduleJobForEach(m_Fence, &CarveJob, this, unsigned(m_Jobs.size()), nullptr);
}

void NavMeshCarving::Complete()
{
    SyncFence(m_Fence);
    for (size_t i = 0; i < m_Jobs.size(); ++i)
    {
        const Job& job = m_Jobs[i];
        Result& result = m_Results[i];
        if (result.status == kCarveTileRestore)
            m_Manager.RestoreSurfaceTile(job.surfaceID, job.tileIndex);
        else
        {
            // The present tile is taken out before its carved replacement goes in; with any status
            // but new data the place stays empty.
            m_Manager.RemoveSurfaceTile(job.surfaceID, job.tileIndex);
            if (result.status == kCarveTileNewData && result.data != nullptr && result.size > 0)
                m_Manager.AddCarvedTile(job.surfaceID, job.tileIndex, result.data, result.size);
            else if (result.data != nullptr)
                TEVRA_FREE(kMemAI, result.data);
            // The buffer now belongs to the manager or has been freed; clearing the pointer keeps
            // FreeResults from freeing it again.
            result.data = nullptr;
        }
    }
    FreeResults();
    m_Jobs.clear();
}

void NavMeshCarving::FreeResults()
{
    // Only buffers that were not handed over are still set here.
    for (Result& result : m_Results)
        if (result.data != nullptr)
            TEVRA_FREE(kMemAI, result.data);
    m_Results.clear();
}
