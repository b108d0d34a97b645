#pragma once
// Cameras in a behaviour scene on a screen of 640 x 480 pixels: each camera's game object can
// carry a BehaviourTests.Listener, which logs "<name>.OnPreCull", "<name>.OnPreRender" and
// "<name>.OnPostRender" as the camera renders, and whose hook may change cameras mid-render.
#include <functional>
#include <string>
#include <vector>
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Managed/Tests/BehaviourSceneFixture.h"

class Camera;
class GameObject;

class CameraFixtureScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
};

class CameraSceneTest : public BehaviourSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A run-time camera (Reset values) on a new game object; with listen, a Listener beside it.
    Camera& MakeCamera(const char* name, float depth = 0.0f, bool listen = true);
    // Runs when the listener on the named game object logs the message.
    void OnMessage(const std::string& objectName, const std::string& message, std::function<void()> action);
    // The log's entries that end with the message.
    std::vector<std::string> TakeMessages(const std::string& message);

private:
    CameraFixtureScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
};
