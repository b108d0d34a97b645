#pragma once
// Interface pieces for the tests of the game's screens, over any scene fixture: objects on the
// interface layer, labels whose text can be read back (a text mesh builder without a font keeps
// the text and builds nothing), and that text.
#include <initializer_list>
#include <string>
#include <utility>
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Game/Interface/Text/UiLabel.h"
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
    // A navigator whose page i has the name given and shows screen i alone; page 0 is the default.
    Game::ScreenNavigator* Navigator(std::initializer_list<std::pair<const char*, Game::UiScreen*>> pages)
    {
        auto* navigator =
            this->template AddGame<Game::ScreenNavigator>(*this->MakeGameObject("Navigator"), "ScreenNavigator");
        int32_t index = 0;
        for (const auto& entry : pages)
        {
            Game::UiScreen* screen = entry.second;
            osk::ListAdd(navigator->screens, &screen);
            auto* page = static_cast<Game::ScreenPage*>(osk::AllocateObject(Game::ScreenPage::GetClass()));
            page->Ctor();
            page->name = osk::NewString(entry.first);
            osk::ListAdd(page->visibleScreens, &index);
            osk::ListAdd(navigator->pages, &page);
            ++index;
        }
        return navigator;
    }
    // "<none>" for no text.
    static std::string TextOf(Game::UiLabel* label)
    {
        osk::String* text = label->GetText();
        return text != nullptr ? osk::ToUtf8(text) : "<none>";
    }
};
