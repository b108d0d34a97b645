#pragma once
// Game.MessageScreen: a page with a picture, a title, a text and an OK button; OK raises Closed.
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game
{
struct MessageScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "Message";

    osk::Event<MessageScreen*> Closed;
    osk::Ref<UiImage> picture;
    osk::Ref<UiLabel> titleLabel;
    osk::Ref<UiLabel> textLabel;
    osk::Ref<UiButton> okButton;

    void Ctor();
    void Start();
    void Setup();
    void OnOkClicked(UiButton* button);
    // Only with a navigator: fills the page and opens it; without one nothing changes.
    void Show(TevraEngine::Texture* texture, osk::String* title, osk::String* text);
};
} // namespace Game
