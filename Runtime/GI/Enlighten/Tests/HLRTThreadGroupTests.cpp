// The GI kit's worker threads: a group runs every work item of an update exactly once across its
// threads and returns only when all are through; the kit's solve gives the same output with one
// thread or four; stopping a group that never started does nothing.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <vector>
#include "Platform/GIKit/PrecomputedData.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/TevraGPUTexture.h"
#include "Runtime/GI/Enlighten/TevraGPUTextureUpdater.h"

namespace
{
// Work that counts how often each item ran. The shared counter gives every call its own index, so
// two threads cannot draw the same item, and calls past the end return false. The counts are
// atomic so that an item run twice at the same moment would show as 2 rather than lose an
// addition.
class HLRTThreadGroupTestWork final : public Enlighten::IUpdateWork
{
public:
    // Atomics cannot be copied or moved, so the vector gets its final size here and must not grow.
    explicit HLRTThreadGroupTestWork(size_t count) : m_Runs(count) {}
    bool RunNextItem(int32_t) override
    {
        const size_t index = m_Next.fetch_add(1);
        if (index >= m_Runs.size())
            return false;
        m_Runs[index].fetch_add(1);
        return true;
    }
    std::vector<std::atomic<int>> m_Runs;
    std::atomic<size_t> m_Next{0};
};

// Six 4 x 4 systems solved by a kit whose group has `threads` threads; their irradiance texels.
std::vector<uint8_t> HLRTThreadGroupTestSolve(int32_t threads)
{
    constexpr int kSystems = 6;
    // 6 systems x 4 x 4 texels x 4 bytes = 384 bytes, so each system has a block of 64. The
    // textures write straight into this memory, which must therefore neither move nor go away
    // while they live.
    std::vector<uint8_t> texels(size_t(kSystems) * 4 * 4 * 4, 0);
    std::vector<uint8_t> directions(texels.size(), 0);
    // The kit gets pointers to these elements, so both vectors are sized once and declared ahead
    // of the kit.
    std::vector<Enlighten::RadSystemCore> cores(kSystems);
    std::vector<Enlighten::InputWorkspace> workspaces(kSystems);
    // The plain kit systems do not own their outputs: released once the kit is gone.
    std::vector<Enlighten::IGpuTexture*> outputs;
    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = HLRTThreadGroup::Create(threads);
    Enlighten::MultithreadCpuUpdateManager* kit = Enlighten::MultithreadCpuUpdateManager::Create(properties);
    const Geo::GeoGuid environment = Geo::GeoGuid::Create(0, 8);
    // Six cube faces of 8 x 8 texels with four floats each, 1536 in all, filled with the repeating
    // pattern 0, 0.25, 0.5, 0.75 so that the systems have light to gather.
    std::vector<float> sky(6 * 8 * 8 * 4, 0.0f);
    for (size_t i = 0; i < sky.size(); ++i)
        sky[i] = float(i % 4) * 0.25f;
    kit->UpdateEnvironment(environment, 8, sky.data());
    for (int i = 0; i < kSystems; ++i)
    {
        // The first half 1 keeps the system GUIDs apart from the environment's, whose first half
        // is 0; the second half is the index by which the systems are found again below.
        cores[i].m_Header.m_Guid = Geo::GeoGuid::Create(1, uint64_t(i));
        cores[i].m_Header.m_OutputWidth = 4;
        cores[i].m_Header.m_OutputHeight = 4;
        Enlighten::CpuSystem* system = kit->AllocateSystem(&workspaces[i], nullptr, &cores[i], 1);
        EXPECT_TRUE(kit->EnqueueAddSystem(system));
        // The offset i x 64 gives each system its own block, so systems solved on different
        // threads do not write to the same bytes.
        auto* irradiance = CreateTevraGPUTexture(TevraGPUTextureUpdater::Create(
            3, 16, &cores[i], texels.data() + size_t(i) * 64, 0, TevraGPUTextureUpdater::kIrradiance));
        auto* direction = CreateTevraGPUTexture(TevraGPUTextureUpdater::Create(
            3, 16, &cores[i], directions.data() + size_t(i) * 64, 0, TevraGPUTextureUpdater::kDirectionality));
        Enlighten::SystemSolutionSpace* space = kit->AllocateSystemSolutionSpace(&cores[i], irradiance, direction, 6);
        // Sent as a command so that it takes its place in the kit's queue behind the request that
        // adds the system. The pointers are captured by value because the loop variables are gone
        // when it runs.
        kit->EnqueueCommand([system, space](Enlighten::MultithreadCpuUpdateManager&) { system->SetSolutionSpace(space); });
        kit->SetSystemEnvironment(system->GetGuid(), environment);
        outputs.push_back(irradiance);
        outputs.push_back(direction);
    }
    kit->EnqueueUpdate();
    // The update is only queued until this call; reading convergence or texels before it would be
    // too early.
    kit->FlushCommands();
    for (int i = 0; i < kSystems; ++i)
        EXPECT_TRUE(kit->FindSystem(Geo::GeoGuid::Create(1, uint64_t(i)))->HasConverged());
    kit->Release();
    for (Enlighten::IGpuTexture* output : outputs)
        output->Release();
    return texels;
}
} // namespace

TEST(HLRTThreadGroup, RunsEveryItemOnceAndWaitsForAllThreads)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(3);
    group->Start();
    EXPECT_EQ(3, group->GetRunningCount());
    // 50 items do not divide evenly among three threads, so the result cannot depend on equal
    // shares.
    HLRTThreadGroupTestWork work(50);
    std::vector<Enlighten::ThreadTask> tasks(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The tasks share one work object and differ only in their worker index; the array needs
        // one task per thread of the group.
        tasks[size_t(i)].work = &work;
        tasks[size_t(i)].workerIndex = i;
    }
    // The counts are read right after this returns, which is sound only because the call waits for
    // all the threads.
    group->RunTasks(tasks.data());
    for (const std::atomic<int>& runs : work.m_Runs)
        EXPECT_EQ(1, runs.load());
    // A second update on the same threads.
    HLRTThreadGroupTestWork again(7);
    for (Enlighten::ThreadTask& task : tasks)
        task.work = &again;
    group->RunTasks(tasks.data());
    for (const std::atomic<int>& runs : again.m_Runs)
        EXPECT_EQ(1, runs.load());
    group->Stop();
    EXPECT_EQ(0, group->GetRunningCount());
    group->Release();
}

TEST(HLRTThreadGroup, StoppingAGroupThatNeverStartedDoesNothing)
{
    // A request for 0 threads is raised to 1, so a kit with this group still has a thread to run
    // its work.
    HLRTThreadGroup* group = HLRTThreadGroup::Create(0);
    EXPECT_EQ(1, group->GetThreadCount()) << "at least one worker";
    // With no thread running there is nothing to wait for, so this must return instead of
    // blocking, and the group can then be released as usual.
    group->Stop();
    EXPECT_EQ(0, group->GetRunningCount());
    group->Release();
}

// The number of threads may change the order in which systems are solved, but not a single output
// byte.
TEST(HLRTThreadGroup, OneAndFourThreadsSolveAlike)
{
    const std::vector<uint8_t> one = HLRTThreadGroupTestSolve(1);
    const std::vector<uint8_t> four = HLRTThreadGroupTestSolve(4);
    EXPECT_EQ(one, four);
    // Two solves that wrote nothing would also compare equal. Byte 3 is the multiplier of the
    // first texel, and a value other than 0 shows that light arrived.
    EXPECT_NE(0, one[3]) << "the solve wrote RGBM texels";
}
