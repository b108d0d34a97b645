#pragma once
// Decides each frame which tiles the carving obstacles have to cut, carves them in jobs (one per
// tile, from the baked tile data) and swaps the results into the mesh. The navigation manager owns
// it: obstacles enter and leave it by handle, newly loaded surfaces are announced, and
//
//   carving.Update();        // after scripts: collect moved and removed obstacles, make jobs
//   carving.ScheduleJobs();  // run them in the background
//   carving.Complete();      // before the mesh is used or changed again: swap the tiles in
//
// Update, ScheduleJobs and Complete run on the main thread; the jobs read only their own record
// and the baked tile data and write only their own result.
#include <cstdint>
#include "Modules/AI/Carving/CarveHull.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class CarveObstacle;
class NavMeshManager;

class NavMeshCarving
{
public:
    explicit NavMeshCarving(NavMeshManager& manager);
    ~NavMeshCarving();
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    // outHandle names the obstacle's slot until RemoveObstacle.
    void AddObstacle(CarveObstacle& obstacle, int32_t& outHandle);
    // The tiles it cut are carved again without it; the handle becomes -1.
    void RemoveObstacle(int32_t& inOutHandle);
    // The surface is carved completely by the next Update.
    void AddSurface(int32_t surfaceID);

    void Update();
    void ScheduleJobs();
    void Complete();

    // The tiles the last Update decided to carve (until Complete).
    size_t GetJobCount() const { return m_Jobs.size(); }

private:
    struct Job
    {
        int32_t surfaceID;
        int32_t tileIndex;
        Vector3f position;
        Quaternionf rotation;
        dynamic_array<CarveShape> shapes{kMemAI};
        // Filled when the job is scheduled: the baked tile and the surface's agent and cell sizes.
        const uint8_t* tileData;
        int32_t tileDataSize;
        float agentHeight;
        float agentRadius;
        float cellSize;
    };
    struct Slot
    {
        CarveShape record;
        Vector3f boundsMin;
        Vector3f boundsMax;
        CarveObstacle* obstacle;
        int32_t version;
    };
    struct Result
    {
        uint8_t* data;
        int32_t size;
        int32_t status;
    };
    struct Box
    {
        Vector3f min;
        Vector3f max;
    };

    static void CarveJob(void* userData, unsigned int index);
    void FreeResults();

    NavMeshManager& m_Manager;
    JobFence m_Fence;
    dynamic_array<int32_t> m_RecarveSurfaces{kMemAI}; // sorted
    dynamic_array<Job> m_Jobs{kMemAI};
    dynamic_array<Slot> m_Slots{kMemAI};
    dynamic_array<int32_t> m_FreeSlots{kMemAI};
    dynamic_array<Box> m_DirtyBounds{kMemAI};
    dynamic_array<Result> m_Results{kMemAI};
};
