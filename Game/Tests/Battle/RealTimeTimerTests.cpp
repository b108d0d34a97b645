// Real-time countdowns: they run on while the game's time scale is 0, expire once, restart, and
// share one host object.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include "Game/Battle/Common/RealTimeTimer.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
// GameTests.TimerWatcher: logs "expired" for each expiry.
struct TimerWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnExpired(Game::RealTimeTimer*) { Log().push_back("expired"); }
};

OSK_DEFINE_CLASS(TimerWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnExpired, "timer");
}
} // namespace gametests

namespace
{
using Game::RealTimeTimer;
using Lines = std::vector<std::string>;

class RealTimeTimerTest : public GameSceneTest
{
};

TEST_F(RealTimeTimerTest, ATimerRunsOnWhileTheGameIsPausedAndExpiresOnce)
{
    Time().SetTimeScale(0.0f);
    RealTimeTimer* timer = RealTimeTimer::Create(3.0f);
    ASSERT_NE(timer, nullptr);
    auto* watcher = static_cast<gametests::TimerWatcher*>(osk::AllocateObject(gametests::TimerWatcher::GetClass()));
    timer->Expired.Subscribe<&gametests::TimerWatcher::OnExpired>(watcher);
    osk::Collect();
    gametests::TakeLog();

    // Frames are 0.02 s of real time apart; the first one starts the timer.
    RunFrames(145);
    EXPECT_NEAR(timer->GetElapsed(), 2.88f, 1e-3f);
    EXPECT_NEAR(timer->GetProgress(), 0.96f, 1e-3f);
    EXPECT_TRUE(gametests::TakeLog().empty());
    Lines expiries;
    for (int frame = 146; frame <= 155; ++frame)
    {
        RunFrame();
        for (const std::string& line : gametests::TakeLog())
            expiries.push_back(line + " " + std::to_string(frame));
    }
    EXPECT_EQ(expiries, Lines{"expired 151"});
    // It stands still once expired.
    const float stopped = timer->GetElapsed();
    RunFrames(20);
    EXPECT_EQ(timer->GetElapsed(), stopped);

    // Restarted and paused halfway: the paused frames do not count.
    timer->Restart(1.0f);
    RunFrames(25);
    timer->SetPaused(true);
    RunFrames(100);
    EXPECT_NEAR(timer->GetElapsed(), 0.5f, 1e-3f);
    timer->SetPaused(false);
    gametests::TakeLog();
    RunFrames(26);
    Lines log = gametests::TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "expired"), 1);

    // Timers share their host; a timer without a duration reports itself complete.
    RealTimeTimer* other = RealTimeTimer::Create(0.0f);
    EXPECT_EQ(TevraEngine::Component::get_gameObject(other), TevraEngine::Component::get_gameObject(timer));
    EXPECT_EQ(other->GetProgress(), 1.0f);
    RealTimeTimer::Destroy(other);
    TevraEngine::Object::Destroy(TevraEngine::Component::get_gameObject(timer));
    RunFrame();
}
} // namespace
