#pragma once
// The player's pause, focus and quit tests: an engine brought up without graphics for each test,
// the managers the player state looks at, and a component that records the application messages
// it receives ("OnApplicationPause:1", "OnApplicationFocus:0", "OnApplicationQuit").
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GameCode/Component.h"

class GameObject;
class QualitySettings;

class ApplicationMessageProbe : public Component
{
    DECLARE_OBJECT_CLASS(ApplicationMessageProbe, Component)
    ApplicationMessageProbe(MemLabelId label, ObjectCreationMode mode);
    ~ApplicationMessageProbe() override;
};

// Every application message the probes received, in order.
std::vector<std::string>& GetApplicationMessages();

class PlayerEngineTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers a manager of T in the slot; the cleanup forgets it.
    template <class T>
    T* InstallManager(int slot);
    void InstallBuildSettings();
    void InstallPlayerSettings();
    void InstallInputManager();
    QualitySettings& InstallQualitySettings();
    // A game object carrying a probe; inactive when asked.
    GameObject& MakeListener(const char* name, bool active = true);
};
