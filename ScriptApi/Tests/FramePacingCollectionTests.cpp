// A collection under way is left as it is by frames while no incremental collector is installed,
// and finished by the frames' ends once the runtime's collector is installed.
#include <gtest/gtest.h>
#include <gc.h>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
double g_Clock = 0.0;
double VirtualClock()
{
    return g_Clock;
}

class FramePacingCollectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        g_Clock = 50.0;
        m_SavedClock = TimeManager::GetRealClock();
        TimeManager::SetRealClock(&VirtualClock);
        m_RuntimeCollector = TimeManager::GetIncrementalCollector();
        m_Time = CreateObjectFromCode<TimeManager>();
        m_Time->ResetTime(true);
        // A full ring of 20 ms frames: each frame's end has spare time to give.
        Frames(120);
    }
    void TearDown() override
    {
        TimeManager::SetIncrementalCollector(m_RuntimeCollector);
        DestroySingleObject(m_Time);
        TimeManager::SetRealClock(m_SavedClock);
    }

    // Frames of 20 ms whose work takes 1 ms.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Time->FramePacing(0);
            m_Time->UpdateTime();
            g_Clock += 0.001;
            m_Time->FramePacing(1);
            g_Clock += 0.019;
        }
    }

    TimeManager::RealClock m_SavedClock = nullptr;
    TimeManager::IncrementalCollector m_RuntimeCollector = nullptr;
    TimeManager* m_Time = nullptr;
};
} // namespace

TEST_F(FramePacingCollectionTest, ACollectionUnderWayAdvancesInTheFramesSpareTimeOnly)
{
    ASSERT_TRUE(osk::IsIncremental());
    ASSERT_NE(nullptr, m_RuntimeCollector) << "the runtime's start-up installs its incremental collection";

    // Live objects to mark, and a collection started on them by a step of no time: the marking
    // stops at its first look at the clock, whatever the machine's speed, with most of them left.
    constexpr size_t kCount = 20000;
    void** live = static_cast<void**>(osk::AllocateMemory(kCount * sizeof(void*), false));
    for (size_t i = 0; i < kCount; ++i)
    {
        live[i] = osk::AllocateMemory(64, false);
        osk::WriteBarrier(&live[i], live[i]);
    }
    const int64_t slice = osk::GetMaxTimeSlice();
    osk::SetMaxTimeSlice(0);
    GC_start_incremental_collection();
    const bool underWay = osk::CollectALittle();
    osk::SetMaxTimeSlice(slice);
    ASSERT_TRUE(underWay) << "the collection ends in one step: nothing is tested";
    const size_t before = osk::GetCollectionCount();

    TimeManager::SetIncrementalCollector(nullptr);
    Frames(10);
    EXPECT_EQ(before, osk::GetCollectionCount()) << "without the collector the frames leave the collection";

    TimeManager::SetIncrementalCollector(m_RuntimeCollector);
    int frames = 0;
    while (osk::GetCollectionCount() == before && frames < 100)
    {
        Frames(1);
        ++frames;
    }
    EXPECT_GT(osk::GetCollectionCount(), before) << "the frames' spare time finishes the collection";
    EXPECT_NE(nullptr, live[kCount - 1]);
}
