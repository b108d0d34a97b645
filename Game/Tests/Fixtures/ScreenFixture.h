#pragma once
// The game's screens in a scene with a store of their own: labels that keep their text (a text
// mesh builder without a font), buttons, toggles, images and switches on interface objects, a
// navigator over named pages of screens, and the page it shows.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Interface/Elements/UiSwitch.h"
#include "Game/Interface/Widgets/UiTapButton.h"
#include "Game/Tests/Fixtures/StoredProgressFixture.h"

class ScreenTest : public StoredProgressTest
{
protected:
    // With the audio module, which the sound switches reach.
    std::vector<const char*> ModuleAssemblies() const override;
    void SetUp() override;
    void TearDown() override;

    Game::UiLabel* MakeLabel(const char* name);
    Game::UiButton* MakeButton(const char* name);
    Game::UiTapButton* MakeToggle(const char* name);
    Game::UiImage* MakeImage(const char* name);
    // A switch over new child elements, the first selected.
    Game::UiSwitch* MakeSwitch(const char* name, int children);
    // A screen of the class with a root element of its own, hidden.
    template <class T>
    T* MakeScreen(const char* name, const char* className)
    {
        ::GameObject& object = *MakeGameObject(name);
        T* screen = AddGame<T>(object, className);
        AttachRoot(screen, name);
        return screen;
    }
    // A navigator over the screens, each page listing screens by their index; the first page is
    // the default one.
    Game::ScreenNavigator* MakeNavigator(std::initializer_list<Game::UiScreen*> screens,
                                         std::initializer_list<std::pair<const char*, std::vector<int32_t>>> pages);
    static std::string CurrentPage(Game::ScreenNavigator* navigator);
    static std::string TextOf(Game::UiLabel* label);
    // A click as the finger's release raises it.
    static void Click(Game::UiButton* button) { button->Clicked.Raise(button); }
    static bool IsShown(Game::UiElement* element);
    // A texture asset kept until the test ends.
    TevraEngine::Texture* MakeTexture(const char* name);

private:
    void AttachRoot(Game::UiScreen* screen, const char* name);
};
