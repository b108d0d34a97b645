#pragma once
// The battlefield under a touch: a 640 × 480 screen, an orthographic main camera of size 10 looking
// straight down from 20 units up (24 pixels per world unit, screen centre over the world origin,
// screen up along world +z), the physics world with a flat ground and units that are pickable with
// a priority, and watchers that log the world touch elements' events as lines.
#include <string>
#include <vector>
#include "Game/Interface/Touch/IPickable.h"
#include "Game/Interface/Touch/WorldPicker.h"
#include "Game/Interface/Touch/WorldTouchArea.h"
#include "Game/Tests/Fixtures/InterfaceFixture.h"
#include "Game/Tests/Fixtures/SizedScreen.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"

namespace gametests
{
// GameTests.Pickable: a unit the picker can pick, of a set priority.
struct Pickable : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    int32_t priority;
    int32_t GetPickPriority();
    TevraEngine::Transform* GetPickTransform();
    int32_t GetPickLayer();
    osk::String* GetPickTag();
};

// GameTests.PickWatcher: logs "<event> <pick> ..." for the picker's events.
struct PickWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnPicked(Game::IPickable* pick);
    void OnPickedAt(Game::IPickable* pick, TevraEngine::Vector3 point);
    void OnDraggedTo(Game::IPickable* pick, TevraEngine::Vector3 point);
    void OnDraggedBy(Game::IPickable* pick, TevraEngine::Vector2 delta);
    void OnTapped(Game::IPickable* pick, TevraEngine::Vector3 point);
    void OnDoubleTapped(Game::IPickable* pick, TevraEngine::Vector3 point);
    void OnDropped(Game::IPickable* pick, Game::IPickable* onto, TevraEngine::Vector3 point);
    void OnReleased(Game::IPickable* pick);
    void OnCanceled(Game::IPickable* pick);
    void OnPinched(float amount);
    void OnTouchCountChanged(int32_t count);
};

// GameTests.AreaWatcher: logs "<event> <object> ..." for the world touch area's events.
struct AreaWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnPressed(TevraEngine::GameObject* held);
    void OnTouchedAt(TevraEngine::GameObject* held, TevraEngine::Vector3 point);
    void OnDraggedTo(TevraEngine::GameObject* held, TevraEngine::Vector3 point);
    void OnDraggedBy(TevraEngine::GameObject* held, TevraEngine::Vector2 delta);
    void OnTapped(TevraEngine::GameObject* held, TevraEngine::Vector3 point);
    void OnDoubleTapped(TevraEngine::GameObject* held, TevraEngine::Vector3 point);
    void OnDropped(TevraEngine::GameObject* held, TevraEngine::GameObject* onto, TevraEngine::Vector3 point);
    void OnReleased(TevraEngine::GameObject* held);
    void OnCanceled(TevraEngine::GameObject* held);
    void OnPinched(float amount);
};
} // namespace gametests

class WorldTouchTest : public InterfaceTest
{
protected:
    // The physics module's script classes too, so that hit colliders come back as colliders.
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {Game::kGameImageName, gametests::kImageName, TevraEngine::kPhysicsModuleImageName};
    }
    void SetUp() override;
    void TearDown() override;

    // A flat collider whose top is the plane y = 0, pickable by nothing.
    void MakeGround();
    // A unit box (1 × 1 × 1) standing on the ground at world (x, z).
    gametests::Pickable* MakeUnit(const char* name, float x, float z, int32_t priority);
    // A picker of `fingers` slots covering the screen, its events logged; started (camera found).
    Game::WorldPicker* MakePicker(int fingers);
    Game::WorldTouchArea* MakeArea(int fingers);
    // The screen pixel over world point (x, z).
    static TevraEngine::Vector2 Pixel(float x, float z);
    // A record of the finger at screen pixel p, moved by delta since its last record.
    static Game::TouchRecord At(int32_t finger, int32_t phase, TevraEngine::Vector2 p,
                                TevraEngine::Vector2 delta = TevraEngine::Vector2{0.0f, 0.0f});

    SizedScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
    TestManagerSlot<PhysicsManager> m_Physics{ManagerContext::kPhysicsManager};
};
