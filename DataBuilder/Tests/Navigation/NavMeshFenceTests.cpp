// Jobs that read the navigation mesh register their fences; changes to the mesh wait for them.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include "DataBuilder/Tests/Navigation/NavMeshTestSupport.h"
#include "Runtime/Testing/JobTestFixture.h"

namespace
{
// Shared by the test thread and a worker, hence the atomics. It lives on the test's stack, so the
// job must end before it goes out of scope.
struct Reader
{
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
};

// The pause leaves time for a change that does not wait to return while finished is still false.
void ReadSlowly(void* userData)
{
    Reader& reader = *static_cast<Reader*>(userData);
    reader.started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reader.finished = true;
}
} // namespace

class NavMeshFences : public JobSystemTest
{
};

TEST_P(NavMeshFences, ChangesWaitForTheJobsThatReadTheMesh)
{
    GridMesh grid;
    const PolygonRef first = grid.Add(GridTile(0, 0));
    using Change = std::function<void()>;
    // The changes run in this order on one grid, so the tile removed second is the one added
    // before the loop.
    const std::pair<const char*, Change> changes[] = {
        {"adding a tile", [&] { grid.Add(GridTile(1, 0)); }},
        {"removing a tile", [&] { grid.mesh.RemoveTile(first, grid.surface, nullptr, nullptr); }},
        {"adding an off-mesh link", [&] { grid.mesh.AddOffMeshLink(OffMeshLinkParams(), 0.5f, 1.0f); }},
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        Reader reader;
        JobFence fence;
        ScheduleJob(fence, &ReadSlowly, &reader);
        // The fence must be registered after scheduling and before the change, or the mesh has no
        // job to wait for.
        grid.mesh.AddFence(fence);
        change();
        EXPECT_TRUE(reader.finished) << "the change ran while a job was reading";
    }
    // Finished jobs' fences can be dropped without waiting.
    Reader reader;
    JobFence fence;
    ScheduleJob(fence, &ReadSlowly, &reader);
    grid.mesh.AddFence(fence);
    // Waits by polling, so purging meets a fence that is already done.
    ASSERT_TRUE(Eventually([&] { return reader.finished.load() && IsFenceDone(fence); }));
    grid.mesh.PurgeCompletedFences();
    SyncFence(fence);
}

// Runs the test with one worker and with seven.
INSTANTIATE_TEST_SUITE_P(Workers, NavMeshFences, ::testing::Values(1, 7));
