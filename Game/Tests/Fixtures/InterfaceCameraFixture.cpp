/*
 * Swaps the fixture's own screen in for the global screen manager during a test and builds
 * orthographic interface cameras.
 */
#include "Game/Tests/Fixtures/InterfaceCameraFixture.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace te = TevraEngine;

void InterfaceCameraTest::SetUp()
{
    InterfaceTest::SetUp();
    m_SavedScreen = GetScreenManagerPtr();
    SetScreenManager(&m_Screen);
}

void InterfaceCameraTest::TearDown()
{
    // The global pointer must stop pointing at m_Screen before the fixture, which holds it as a
    // member, is destroyed.
    SetScreenManager(m_SavedScreen);
    InterfaceTest::TearDown();
}

Game::UiCamera* InterfaceCameraTest::MakeInterfaceCamera(te::Vector3 position)
{
    ::GameObject* gameObject = MakeGameObject("Interface");
    auto* script = Wrap<te::GameObject>(gameObject);
    te::Transform::set_position(te::GameObject::get_transform(script), position);
    te::Camera* camera = te::GameObject::AddComponent<te::Camera>(script);
    te::Camera::set_orthographic(camera, true);
    Game::UiCamera* ui = AddGame<Game::UiCamera>(*gameObject, "UiCamera");
    // Linked by hand, since the behaviour was added without its camera.
    ui->camera = camera;
    return ui;
}
