#pragma once
// Interface elements in a playing scene: elements made under a parent at a position (z is the
// touch depth over 100), records whose ray passes through an interface point, and a watcher that
// logs "<event> <object name>" for the buttons it listens to.
#include <string>
#include "Game/Interface/Touch/TouchRecord.h"
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace gametests
{
struct ButtonWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnPressed(Game::UiButton* button);
    void OnClicked(Game::UiButton* button);
};
} // namespace gametests

class InterfaceTest : public GameSceneTest
{
protected:
    template <class T>
    T* MakeElement(const char* name, const char* className, TevraEngine::Transform* parent, float x, float y, float z)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        auto* script = Wrap<TevraEngine::GameObject>(gameObject);
        TevraEngine::Transform* transform = TevraEngine::GameObject::get_transform(script);
        TevraEngine::Transform::SetParent(transform, parent, false);
        TevraEngine::Transform::set_localPosition(transform, TevraEngine::Vector3{x, y, z});
        TevraEngine::GameObject::set_layer(script, 30);
        T* element = AddGame<T>(*gameObject, className);
        return element;
    }
    static TevraEngine::Transform* TransformOf(TevraEngine::Component* component)
    {
        return TevraEngine::Component::get_transform(component);
    }
    // A record of the finger at interface point (x, y), the ray looking into the screen.
    static Game::TouchRecord Record(int32_t finger, int32_t phase, float x, float y);
    // Logs pressed and clicked of the button.
    void Watch(Game::UiButton* button);
    // Made once per test and kept alive by the buttons' events.
    gametests::ButtonWatcher* m_Watcher = nullptr;
};
