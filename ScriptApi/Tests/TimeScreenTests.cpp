// Time, screen and quality reads of scripts against the engine's time manager, screen manager
// and player settings, installed for each test.
#include <gtest/gtest.h>
#include <cmath>
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "ScriptApi/CoreModule/QualitySettings.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/Tests/MathTestHelpers.h"

using TevraEngine::QualitySettings;
using TevraEngine::Rect;
using TevraEngine::Screen;
using TevraEngine::Time;

namespace
{
double s_Clock = 0.0;
double VirtualClock()
{
    return s_Clock;
}

class ScriptTimeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        s_Clock = 50.0;
        m_SavedClock = TimeManager::GetRealClock();
        TimeManager::SetRealClock(&VirtualClock);
        m_SavedManager = GetManagerContext().m_Managers[ManagerContext::kTimeManager];
        m_Time = CreateObjectFromCode<TimeManager>();
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kTimeManager, m_Time));
        m_Time->ResetTime(true);
    }
    void TearDown() override
    {
        GetManagerContext().m_Managers[ManagerContext::kTimeManager] = m_SavedManager;
        DestroySingleObject(m_Time);
        TimeManager::SetRealClock(m_SavedClock);
    }
    void Frame(double seconds)
    {
        s_Clock += seconds;
        m_Time->UpdateTime();
    }

    TimeManager::RealClock m_SavedClock = nullptr;
    Object* m_SavedManager = nullptr;
    TimeManager* m_Time = nullptr;
};

class FixedScreen : public ScreenManager
{
public:
    FixedScreen(int width, int height) : m_Width(width), m_Height(height) {}
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }

private:
    int m_Width;
    int m_Height;
};

class InsetScreen : public FixedScreen
{
public:
    using FixedScreen::FixedScreen;
    Rectf GetSafeArea() const override { return Rectf(44.0f, 21.0f, 2348.0f, 1149.0f); }
};

class ScreenScope
{
public:
    explicit ScreenScope(ScreenManager* screen) : m_Saved(GetScreenManagerPtr()) { SetScreenManager(screen); }
    ~ScreenScope() { SetScreenManager(m_Saved); }

private:
    ScreenManager* m_Saved;
};
} // namespace

TEST_F(ScriptTimeTest, ClocksReadTheTimeManager)
{
    Frame(0.0);
    for (double step : {0.016, 0.02, 0.033})
    {
        Frame(step);
        EXPECT_EQ(Time::get_time(), static_cast<float>(m_Time->GetCurTime()));
        EXPECT_EQ(Time::get_deltaTime(), m_Time->GetDeltaTime());
        EXPECT_EQ(Time::get_realtimeSinceStartup(), static_cast<float>(m_Time->GetRealtimeSinceStartup()));
    }
    EXPECT_GT(Time::get_time(), 0.0f);
    EXPECT_GT(Time::get_deltaTime(), 0.0f);
}

TEST_F(ScriptTimeTest, TimeScaleRefusesNegativeAndNonFiniteValues)
{
    Time::set_timeScale(0.5f);
    EXPECT_EQ(m_Time->GetTimeScale(), 0.5f);
    {
        LogCapture capture;
        Time::set_timeScale(-1.0f);
        EXPECT_TRUE(capture.Contains("Time.timeScale is out of range. The value cannot be less than 0.0"));
    }
    EXPECT_EQ(m_Time->GetTimeScale(), 0.5f);
    for (float bad : {NAN, INFINITY, -INFINITY})
    {
        LogCapture capture;
        Time::set_timeScale(bad);
        EXPECT_EQ(m_Time->GetTimeScale(), 0.5f) << bad;
        EXPECT_FALSE(capture.Text().empty());
    }
    Time::set_timeScale(0.0f);
    EXPECT_EQ(m_Time->GetTimeScale(), 0.0f);
}

TEST_F(ScriptTimeTest, RealTimeRisesWhateverTheScale)
{
    Time::set_timeScale(0.0f);
    Frame(0.0);
    Frame(0.25);
    const float gameTime = Time::get_time();
    const float before = Time::get_realtimeSinceStartup();
    Frame(0.5);
    EXPECT_EQ(Time::get_time(), gameTime);
    EXPECT_NEAR(Time::get_realtimeSinceStartup() - before, 0.5f, 1e-5f);
}

TEST(ScriptScreen, SizeAndSafeAreaReadTheScreenManager)
{
    FixedScreen plain(1136, 640);
    {
        ScreenScope scope(&plain);
        EXPECT_EQ(Screen::get_width(), 1136);
        EXPECT_EQ(Screen::get_height(), 640);
        // Without insets the safe area is the whole screen.
        const Rect safe = Screen::get_safeArea();
        EXPECT_TRUE(safe.Equals(Rect{0, 0, 1136, 640}));
    }
    InsetScreen notched(2436, 1170);
    {
        ScreenScope scope(&notched);
        const Rect safe = Screen::get_safeArea();
        EXPECT_TRUE(safe.Equals(Rect{44, 21, 2348, 1149}));
    }
    {
        ScreenScope scope(nullptr);
        EXPECT_EQ(Screen::get_width(), 0);
        const Rect safe = Screen::get_safeArea();
        EXPECT_TRUE(safe.Equals(Rect{0, 0, 0, 0}));
    }
}

TEST(ScriptQualitySettings, ColorSpaceIsThePlayerSettingsOne)
{
    const PlayerSettings* settings = GetPlayerSettings();
    EXPECT_EQ(QualitySettings::get_activeColorSpace(), settings != nullptr ? settings->GetDesiredColorSpace() : 0);
}
