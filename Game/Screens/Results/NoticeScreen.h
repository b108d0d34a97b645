#pragma once
// Game.NoticeScreen: a page with one OK button, which raises Closed.
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Elements/UiScreen.h"

namespace Game
{
struct NoticeScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "Notice";

    osk::Event<NoticeScreen*> Closed;
    osk::Ref<UiButton> okButton;

    void Ctor();
    void Start();
    void Setup();
    void OnOkClicked(UiButton* button);
    void Open();
};
} // namespace Game
