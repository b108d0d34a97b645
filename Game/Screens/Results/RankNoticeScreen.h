#pragma once
// Game.RankNoticeScreen: a page shown once per progress history, the first time the player's rank
// reaches the scene's threshold: the new insignia and a close button. Whether it was shown is
// kept in the player preferences; resetting all progress clears it.
#include <cstdint>
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game
{
struct RankNoticeScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "RankNotice";
    static constexpr const char* kShownKey = "rankNotice.shown";

    osk::Ref<UiButton> closeButton;
    osk::Ref<UiImage> insignia;
    int32_t rankThreshold;

    void Ctor();
    // Engine message.
    void Start();
    void Setup();
    void OnCloseClicked(UiButton* button);
    static bool IsShownBefore();
    static void SetShownBefore(bool shown);
    static void ResetShown();
    void SetImage(TevraEngine::Texture* texture);
    void Show(TevraEngine::Texture* texture);
    // Shows the notice when it was not shown before and the rank has reached the threshold; true
    // when it did.
    bool TryShow();
};
} // namespace Game
