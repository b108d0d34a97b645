/*
 * Presents the coming battle from texts kept in the player preferences, and pauses the game while
 * shown. Store writes the four texts and then opens the page; OnShown reads them back, so the
 * preferences, not this object, carry them from one scene to another. A click on start only raises
 * Started: the handler here neither hides the page nor resumes the game, and time runs again in
 * OnHidden.
 */
#include "Game/Screens/Match/BriefingScreen.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Screens/Menus/ScreenTextures.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// A key that was never stored gives kDefaultText, so the getters need no HasKey test of their own.
osk::String* Read(const char* key)
{
    return te::PlayerPrefs::GetString(osk::NewString(key), osk::NewString(BriefingScreen::kDefaultText));
}

// A null value still creates the key, so ShowStoredText then replaces the label's text instead of
// keeping the scene's.
void Write(const char* key, osk::String* value)
{
    te::PlayerPrefs::SetString(osk::NewString(key), value != nullptr ? value : osk::NewString(""));
}

// The text stored under the key; without one the label keeps the text the scene gave it, so that
// a battle scene started directly still names its map.
void ShowStoredText(UiLabel* label, const char* key)
{
    if (IsPresent(label) && te::PlayerPrefs::HasKey(osk::NewString(key)))
        label->SetText(Read(key));
}
} // namespace

void BriefingScreen::Ctor()
{
    UiScreen::Ctor();
    // Waiting is the default; a scene that wants the start button enabled has to set this field.
    ready = false;
}

BriefingScreen* BriefingScreen::Find()
{
    return te::Object::FindObjectOfType<BriefingScreen>();
}

void BriefingScreen::Start()
{
    Setup();
}

void BriefingScreen::Setup()
{
    if (IsPresent(startButton))
        startButton->Clicked.Subscribe<&BriefingScreen::OnStartClicked>(this);
}

void BriefingScreen::OnStartClicked(UiButton*)
{
    Started.Raise(this);
}

void BriefingScreen::Store(osk::String* title, osk::String* caption, osk::String* opponent, osk::String* picturePath)
{
    SetTitle(title);
    SetCaption(caption);
    SetOpponent(opponent);
    SetPicturePath(picturePath);
    // Comes last, because OnShown reads the stored texts when the page opens.
    Open();
}

void BriefingScreen::Open()
{
    OpenPage(this, kPageName);
}

void BriefingScreen::OnShown()
{
    ShowStoredText(titleLabel, kTitleKey);
    ShowStoredText(captionLabel, kCaptionKey);
    ShowStoredText(opponentLabel, kOpponentKey);
    // A path that names no texture leaves the picture as it was.
    te::Texture* texture = LoadScreenTexture(GetPicturePath());
    if (texture != nullptr && IsPresent(picture))
        picture->SetTexture(texture);
    // The button and the switch take ready as it is now; a change while the page is open shows
    // only at the next OnShown.
    if (IsPresent(startButton))
        startButton->SetDisabled(!ready);
    if (IsPresent(modeSwitch))
        modeSwitch->Select(ready ? 1 : 0);
    // Paired with the release in OnHidden. An early return added above this line would leave the
    // game running behind the page.
    GameFlow::SetPaused(true);
}

void BriefingScreen::OnHidden()
{
    GameFlow::SetPaused(false);
}

// This and the accessors below are static and go straight to the preferences, so they work without
// a briefing screen in the scene. Setting a text does not change a label already shown.
osk::String* BriefingScreen::GetTitle()
{
    return Read(kTitleKey);
}

void BriefingScreen::SetTitle(osk::String* value)
{
    Write(kTitleKey, value);
}

osk::String* BriefingScreen::GetCaption()
{
    return Read(kCaptionKey);
}

void BriefingScreen::SetCaption(osk::String* value)
{
    Write(kCaptionKey, value);
}

osk::String* BriefingScreen::GetOpponent()
{
    return Read(kOpponentKey);
}

void BriefingScreen::SetOpponent(osk::String* value)
{
    Write(kOpponentKey, value);
}

osk::String* BriefingScreen::GetPicturePath()
{
    return Read(kPictureKey);
}

void BriefingScreen::SetPicturePath(osk::String* value)
{
    Write(kPictureKey, value);
}

OSK_DEFINE_CLASS(BriefingScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Started);
    OSK_FIELD(titleLabel);
    OSK_FIELD(captionLabel);
    OSK_FIELD(opponentLabel);
    OSK_FIELD(picture);
    OSK_FIELD(modeSwitch);
    OSK_FIELD(startButton);
    OSK_FIELD(ready);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(OnStartClicked, "button");
    OSK_METHOD(Store, "title", "caption", "opponent", "picturePath");
    OSK_METHOD(Open);
    OSK_METHOD(OnShown, osk::kVirtual);
    OSK_METHOD(OnHidden, osk::kVirtual);
    OSK_METHOD(GetTitle);
    OSK_METHOD(SetTitle, "value");
    OSK_METHOD(GetCaption);
    OSK_METHOD(SetCaption, "value");
    OSK_METHOD(GetOpponent);
    OSK_METHOD(SetOpponent, "value");
    OSK_METHOD(GetPicturePath);
    OSK_METHOD(SetPicturePath, "value");
}
} // namespace Game
