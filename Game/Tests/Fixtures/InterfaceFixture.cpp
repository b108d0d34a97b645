/*
 * Supplies made-up touches and a button listener for interface tests. A touch is a record with a
 * ray straight into the screen, and the listener turns button events into lines of the shared log.
 */
#include "Game/Tests/Fixtures/InterfaceFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
namespace
{
std::string NameOf(Game::UiButton* button)
{
    return osk::ToUtf8(TevraEngine::Object::get_name(button));
}
} // namespace

void ButtonWatcher::OnPressed(Game::UiButton* button)
{
    Log().push_back("pressed " + NameOf(button));
}

void ButtonWatcher::OnClicked(Game::UiButton* button)
{
    Log().push_back("clicked " + NameOf(button));
}

OSK_DEFINE_CLASS(ButtonWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnPressed, "button");
    OSK_METHOD(OnClicked, "button");
}
} // namespace gametests

Game::TouchRecord InterfaceTest::Record(int32_t finger, int32_t phase, float x, float y)
{
    TevraEngine::Ray ray;
    // The ray starts at z = -5 and runs along +z, so for x = 2, y = 1 it meets the plane z = 0 at
    // (2, 1, 0) after 5 units.
    ray.Ctor(TevraEngine::Vector3{x, y, -5.0f}, TevraEngine::Vector3{0.0f, 0.0f, 1.0f});
    Game::TouchRecord record;
    record.Ctor(finger, ray, phase, TevraEngine::Vector2{x, y}, TevraEngine::Vector2{0.0f, 0.0f}, 0.0f, 1.0f);
    return record;
}

void InterfaceTest::Watch(Game::UiButton* button)
{
    // One watcher serves all the buttons of a test; the button's name tells their lines apart.
    if (m_Watcher == nullptr)
        m_Watcher = static_cast<gametests::ButtonWatcher*>(osk::AllocateObject(gametests::ButtonWatcher::GetClass()));
    button->Pressed.Subscribe<&gametests::ButtonWatcher::OnPressed>(m_Watcher);
    button->Clicked.Subscribe<&gametests::ButtonWatcher::OnClicked>(m_Watcher);
}
