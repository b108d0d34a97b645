#pragma once
// A crowd on a small grid mesh, and stepping it until its agents settle.
#include <functional>
#include "DataBuilder/Tests/Navigation/NavMeshTestSupport.h"
#include "Modules/AI/Crowd/CrowdManager.h"

struct CrowdWorld
{
    // One tile of size x size unit polygons, optionally with holes.
    explicit CrowdWorld(int32_t size = 16, std::vector<NavMeshGridCell> holes = {}) : grid(size)
    {
        NavMeshGridTileDescription description = GridTile(0, 0, size);
        description.holes = std::move(holes);
        grid.Add(description);
        Start();
    }
    // Tiles added by the caller.
    CrowdWorld(int32_t polygonsPerSide, const std::vector<NavMeshGridTileDescription>& tiles) : grid(polygonsPerSide)
    {
        for (const NavMeshGridTileDescription& tile : tiles)
            grid.Add(tile);
        Start();
    }
    void Start()
    {
        crowd.Init(4);
        crowd.InitQueries(&grid.mesh, nullptr, 4096);
    }
    CrowdHandle Add(const Vector3f& position, const CrowdAgentParams& params = CrowdAgentParams())
    {
        return crowd.AddAgent(position, -1, 0, params);
    }
    // Steps until done() holds or the frames run out; the number of frames stepped.
    int Run(int frames, const std::function<bool()>& done = {}, float dt = 0.1f,
            const std::function<void()>& eachFrame = {})
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            crowd.Update(dt);
            if (eachFrame)
                eachFrame();
            if (done && done())
                return frame + 1;
        }
        return frames;
    }
    const CrowdAgentRecord& Agent(CrowdHandle handle) const { return *crowd.GetAgent(handle); }
    float DistanceTo(CrowdHandle handle, const Vector3f& point) const
    {
        const Vector3f d = Agent(handle).position - point;
        return std::sqrt(d.x * d.x + d.z * d.z);
    }

    GridMesh grid;
    CrowdManager crowd;
};
