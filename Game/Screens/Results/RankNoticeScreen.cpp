/*
 * Shows a one-time page about the player's rank and remembers in the player preferences that it
 * did. TryShow is the gate: it checks the stored flag and the rank, sets the flag, then has Show
 * put the picture in place before the page opens. The close button, joined in Start, goes back to
 * the page before.
 */
#include "Game/Screens/Results/RankNoticeScreen.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Screens/Menus/ScreenTextures.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
namespace te = TevraEngine;

void RankNoticeScreen::Ctor()
{
    UiScreen::Ctor();
    rankThreshold = 0;
}

void RankNoticeScreen::Start()
{
    Setup();
}

void RankNoticeScreen::Setup()
{
    if (IsPresent(closeButton))
        closeButton->Clicked.Subscribe<&RankNoticeScreen::OnCloseClicked>(this);
}

void RankNoticeScreen::OnCloseClicked(UiButton*)
{
    GoBack(this);
}

bool RankNoticeScreen::IsShownBefore()
{
    // A key that was never written reads as 0, so a new player counts as not having seen the
    // notice.
    return te::PlayerPrefs::GetInt(osk::NewString(kShownKey), 0) > 0;
}

void RankNoticeScreen::SetShownBefore(bool shown)
{
    te::PlayerPrefs::SetInt(osk::NewString(kShownKey), shown ? 1 : 0);
}

void RankNoticeScreen::ResetShown()
{
    SetShownBefore(false);
}

void RankNoticeScreen::SetImage(te::Texture* texture)
{
    if (IsPresent(insignia))
        insignia->SetTexture(texture);
}

void RankNoticeScreen::Show(te::Texture* texture)
{
    SetImage(texture);
    OpenPage(this, kPageName);
}

bool RankNoticeScreen::TryShow()
{
    // The threshold itself is enough: with rankThreshold 3, rank 2 returns false, while rank 3 or
    // a jump straight to 5 shows the notice.
    if (IsShownBefore() || GameStatistics::GetRank() < rankThreshold)
        return false;
    // Stored before the page opens, so a later call returns false whatever becomes of the page.
    SetShownBefore(true);
    Show(CurrentInsignia());
    return true;
}

OSK_DEFINE_CLASS(RankNoticeScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(closeButton);
    OSK_FIELD(insignia);
    OSK_FIELD(rankThreshold);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(OnCloseClicked, "button");
    OSK_METHOD(IsShownBefore);
    OSK_METHOD(SetShownBefore, "shown");
    OSK_METHOD(ResetShown);
    OSK_METHOD(SetImage, "texture");
    OSK_METHOD(Show, "texture");
    OSK_METHOD(TryShow);
}
} // namespace Game
