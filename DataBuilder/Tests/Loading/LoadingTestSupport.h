#pragma once
// Shared by the loading tests of the file tests: the object model brought up with the message
// registry and the manager context (StartLoadingTestRuntime from a test's set-up), and small
// classes that scenes and asset files are written from. Each records its awakes in one log.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Component.h"

// The object model with messages and manager context; later calls do nothing.
void StartLoadingTestRuntime();

// "Awake:<class>:<name>:<mode>" and "LevelWasLoaded:<name>:<build index>", in order.
std::vector<std::string>& GetLoadingTestLog();

class GameObject;
class TevraScene;
// The first game object of that name (registered, active or not), or null; with a persistence
// given, only one that is (or is not) persistent.
GameObject* FindGameObject(const char* name, std::optional<bool> persistent = std::nullopt);
// The names of the scene's root game objects, in root order.
std::vector<std::string> RootNames(TevraScene& scene);

// An asset with a name and a number.
class LoadTestAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(LoadTestAsset, NamedObject)

    LoadTestAsset(MemLabelId label, ObjectCreationMode mode);
    ~LoadTestAsset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int32_t m_Value = 0;
};

// A component that hears "OnLevelWasLoaded"; its name is its game object's.
class LoadTestComponent : public Component
{
    DECLARE_OBJECT_CLASS(LoadTestComponent, Component)

    LoadTestComponent(MemLabelId label, ObjectCreationMode mode);
    ~LoadTestComponent() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
};

// A per-scene settings manager; tests put its class into a per-scene manager slot.
class LoadTestSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LoadTestSettings, LevelGameManager)

    LoadTestSettings(MemLabelId label, ObjectCreationMode mode);
    ~LoadTestSettings() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int32_t m_Setting = 0;
};
