#pragma once
// Interface elements under an interface camera on a screen of a chosen size and safe area: the
// screen stands in for the device's for the length of a test.
#include "Game/Interface/Elements/UiCamera.h"
#include "Game/Tests/Fixtures/InterfaceFixture.h"
#include "Game/Tests/Fixtures/SizedScreen.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"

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
