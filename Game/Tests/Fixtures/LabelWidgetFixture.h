#pragma once
// Widgets that write on labels: elements on the interface layer under a parent, and labels that
// build real text meshes over the small bitmap font, read back as their text and their number
// of glyph quads.
#include <initializer_list>
#include <string>
#include <vector>
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Tests/Fixtures/BitmapFontFixture.h"
#include "ScriptApi/CoreModule/Color.h"

class LabelWidgetTest : public BitmapFontTest
{
protected:
    typedef std::vector<bool> Shown;

    // An element of the class on a new object of the interface layer.
    template <class T>
    T* MakeElement(const char* name, const char* className, TevraEngine::Transform* parent = nullptr)
    {
        return AddGame<T>(*Object(name, parent), className);
    }
    Game::UiElement* Element(const char* name, TevraEngine::Transform* parent = nullptr)
    {
        return MakeElement<Game::UiElement>(name, "UiElement", parent);
    }
    // A label with a text mesh builder over the fixture's font (none with withFont false).
    Game::UiLabel* Label(const char* name, TevraEngine::Transform* parent = nullptr, bool withFont = true);
    // A behaviour of the game class on a new object.
    template <class T>
    T* Widget(const char* name, const char* className)
    {
        return AddGame<T>(*MakeGameObject(name), className);
    }

    static TevraEngine::Transform* TransformOf(TevraEngine::Component* component);
    static bool IsShown(Game::UiElement* element);
    static Shown ShownOf(std::initializer_list<Game::UiElement*> elements);
    static void SetVisible(Game::UiElement* element, bool visible);
    // The label's text ("<none>" for none).
    static std::string TextOf(Game::UiLabel* label);
    // Glyph quads in the label's current mesh (0 without one).
    static int QuadsOf(Game::UiLabel* label);
    static TevraEngine::Color ColourOf(Game::UiLabel* label);
    static int LayerOf(TevraEngine::Component* component);

private:
    ::GameObject* Object(const char* name, TevraEngine::Transform* parent);
    Game::BitmapFont* m_Font = nullptr;
};
