#pragma once
// Interface elements under an interface camera on a screen of a chosen size and safe area: the
// screen stands in for the device's for the length of a test.
#include "Game/Interface/UiCamera.h"
#include "Game/Tests/InterfaceFixture.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"

// A screen of m_Width × m_Height pixels whose safe area is m_Safe, or the whole screen while
// m_Safe has no width.
class SizedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    Rectf GetSafeArea() const override { return m_Safe.width > 0.0f ? m_Safe : ScreenManager::GetSafeArea(); }

    int m_Width = 1136;
    int m_Height = 640;
    Rectf m_Safe{0.0f, 0.0f, 0.0f, 0.0f};
};

class InterfaceCameraTest : public InterfaceTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // An orthographic camera at position with the interface camera behaviour on it; its start
    // (the fit) has not run yet when fitToScreen is to be changed first.
    Game::UiCamera* MakeInterfaceCamera(TevraEngine::Vector3 position);

    SizedScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
};
