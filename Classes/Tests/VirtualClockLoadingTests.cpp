#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes/ShellOptions.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Threads/Thread.h"

// With --shell-virtual-clock a run must come out the same on any machine: a load finishes at the
// same frame however long the loading thread takes over it, and what the frames see of it in
// between (its progress, when it is done) is the same.
namespace
{
class LoadFrames;

// A load whose loading step takes as long as it is told, whose time-sliced part takes a given
// number of steps, and whose completion may queue another load (as a scene's Awake may).
class TimedSceneLoad : public PreloadManagerOperation
{
public:
    TimedSceneLoad(LoadFrames& frames, std::string name, int performMs, int slices, bool allowsLoadingDuringIntegration)
        : PreloadManagerOperation(kMemDefault), m_Frames(frames), m_Name(std::move(name)), m_PerformMs(performMs),
          m_Slices(slices), m_AllowsLoading(allowsLoadingDuringIntegration)
    {
    }
    void Perform() override
    {
        SetProgress(0.5f);
        Thread::Sleep(m_PerformMs / 1000.0);
        SetProgress(0.9f);
    }
    bool IntegrateTimeSliced(int) override { return --m_Slices <= 0; }
    void IntegrateMainThread() override { SetProgress(1.0f); }
    void InvokeCompletion() override;
    bool AllowsLoadingDuringIntegration() const override { return m_AllowsLoading; }
    const std::string& Name() const { return m_Name; }

    // Queued when this one completes (the manager takes it over).
    TimedSceneLoad* next = nullptr;

private:
    LoadFrames& m_Frames;
    std::string m_Name;
    int m_PerformMs;
    int m_Slices;
    bool m_AllowsLoading;
};

// The frame pump of the test: each tick pumps the preload manager once, then records what a
// script would see of each load.
class LoadFrames
{
public:
    explicit LoadFrames(PreloadManager& manager) : m_Manager(manager) {}
    ~LoadFrames()
    {
        m_Manager.Stop();
        for (TimedSceneLoad* load : m_Loads)
            load->Release();
    }
    TimedSceneLoad* Make(const char* name, int performMs, int slices, bool allowsLoadingDuringIntegration = true)
    {
        TimedSceneLoad* load =
            TEVRA_NEW(TimedSceneLoad, kMemDefault)(*this, name, performMs, slices, allowsLoadingDuringIntegration);
        m_Loads.push_back(load);
        return load;
    }
    void Queue(TimedSceneLoad* load) { m_Manager.AddToQueue(load); }
    void Completed(const TimedSceneLoad& load) { m_Record.push_back("tick " + std::to_string(m_Tick) + ": " + load.Name() + " complete"); }
    std::vector<std::string> Run(int ticks)
    {
        for (m_Tick = 1; m_Tick <= ticks; ++m_Tick)
        {
            m_Manager.UpdatePreloading();
            std::string seen = "tick " + std::to_string(m_Tick) + ":";
            for (TimedSceneLoad* load : m_Loads)
                seen += " " + load->Name() + " " + std::to_string(load->GetProgress()) + (load->IsDone() ? " done" : "");
            m_Record.push_back(seen);
        }
        return m_Record;
    }
    PreloadManager& Manager() { return m_Manager; }

private:
    PreloadManager& m_Manager;
    std::vector<TimedSceneLoad*> m_Loads;
    std::vector<std::string> m_Record;
    int m_Tick = 0;
};

void TimedSceneLoad::InvokeCompletion()
{
    m_Frames.Completed(*this);
    if (next != nullptr)
        m_Frames.Queue(next);
    PreloadManagerOperation::InvokeCompletion();
}

class VirtualClockLoadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char program[] = "TevraPlayer";
        char clock[] = "--shell-virtual-clock";
        char* argv[] = {program, clock, nullptr};
        int argc = 2;
        ShellOptions options;
        ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(argc, argv, options));
    }
    void TearDown() override
    {
        NSRunLoop::mainRunLoop()->setVirtualClock(false);
        TimeManager::SetRealClock(nullptr);
        PreloadManager::SetFrameLockedLoading(false);
    }

    // Two loads queued before the first frame (the second holds the loading thread until it is
    // integrated), and a third queued by the first one's completion; every loading step takes
    // performMs.
    static std::vector<std::string> PlayLoads(int performMs)
    {
        PreloadManager manager;
        LoadFrames frames(manager);
        TimedSceneLoad* scene = frames.Make("scene", performMs, 3);
        TimedSceneLoad* unload = frames.Make("unload", performMs, 1, false);
        scene->next = frames.Make("additive", performMs, 2);
        frames.Queue(scene);
        frames.Queue(unload);
        return frames.Run(8);
    }
};

TEST_F(VirtualClockLoadingTest, ALoadFinishesAtTheSameFrameHoweverSlowTheLoadingThreadIs)
{
    const std::vector<std::string> quick = PlayLoads(0);
    const std::vector<std::string> slow = PlayLoads(150);
    EXPECT_EQ(quick, slow);
    // Each load completes within the run, at the frame its time slices take.
    std::vector<std::string> completions;
    for (const std::string& line : slow)
        if (line.find(" complete") != std::string::npos)
            completions.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"tick 3: scene complete", "tick 3: unload complete",
                                        "tick 4: additive complete"}),
              completions);
}

TEST(RealClockLoading, TheFramesDoNotWaitForTheLoadingThread)
{
    PreloadManager manager;
    LoadFrames frames(manager);
    TimedSceneLoad* load = frames.Make("scene", 300, 1);
    frames.Queue(load);
    // The load is still on the loading thread after a few frames.
    frames.Run(3);
    EXPECT_FALSE(load->IsDone());
}
} // namespace
