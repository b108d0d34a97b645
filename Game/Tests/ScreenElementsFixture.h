#pragma once
// Interface pieces for the tests of the game's screens, over any scene fixture: objects on the
// interface layer, labels whose text can be read back (a text mesh builder without a font keeps
// the text and builds nothing), and that text.
#include <string>
#include "Game/Interface/TextMeshBuilder.h"
#include "Game/Interface/UiLabel.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"

class GameObject;

template <class Base>
class ScreenElementsTest : public Base
{
protected:
    ::GameObject* InterfaceObject(const char* name)
    {
        ::GameObject* object = this->MakeGameObject(name);
        TevraEngine::GameObject::set_layer(this->template Wrap<TevraEngine::GameObject>(object), Game::kInterfaceLayer);
        return object;
    }
    // An element of the class on a new object of the interface layer.
    template <class T>
    T* Element(const char* name, const char* className)
    {
        return this->template AddGame<T>(*InterfaceObject(name), className);
    }
    Game::UiLabel* Label(const char* name)
    {
        ::GameObject* object = InterfaceObject(name);
        this->template AddGame<Game::TextMeshBuilder>(*object, "TextMeshBuilder");
        return this->template AddGame<Game::UiLabel>(*object, "UiLabel");
    }
    // "<none>" for no text.
    static std::string TextOf(Game::UiLabel* label)
    {
        osk::String* text = label->GetText();
        return text != nullptr ? osk::ToUtf8(text) : "<none>";
    }
};
