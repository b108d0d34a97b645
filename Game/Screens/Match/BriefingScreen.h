#pragma once
// Game.BriefingScreen: the page that presents the coming battle: the map's name, a caption, the
// opponent's name and the map's picture. The match start stores the four texts in the player
// preferences (and opens the page in the menu scene while the battle scene loads); the battle
// scene's briefing reads them back each time it is shown and holds game time at 0 until the
// player taps start, which raises Started for the match rules. A briefing that is not ready (the
// menu scene's) only waits: its start button is disabled. A battle scene started directly, with no
// text stored under a key, keeps the label's own text from the scene (the map's name and caption).
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Interface/Elements/UiSwitch.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"

namespace Game
{
struct BriefingScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "Briefing";
    static constexpr const char* kTitleKey = "briefing.title";
    static constexpr const char* kCaptionKey = "briefing.caption";
    static constexpr const char* kOpponentKey = "briefing.opponent";
    static constexpr const char* kPictureKey = "briefing.picture";
    static constexpr const char* kDefaultText = "";

    osk::Event<BriefingScreen*> Started;
    osk::Ref<UiLabel> titleLabel;
    osk::Ref<UiLabel> captionLabel;
    osk::Ref<UiLabel> opponentLabel;
    osk::Ref<UiImage> picture;
    osk::Ref<UiSwitch> modeSwitch; // child 0 waiting, 1 ready
    osk::Ref<UiButton> startButton;
    bool ready;

    void Ctor();
    // The first loaded briefing screen; null when the open scenes have none.
    static BriefingScreen* Find();
    // Engine message.
    void Start();
    void Setup();
    void OnStartClicked(UiButton* button);
    // Stores the four texts in this order, then opens the briefing page.
    void Store(osk::String* title, osk::String* caption, osk::String* opponent, osk::String* picturePath);
    void Open();
    // Overrides: shown, the stored texts (a label whose key holds nothing keeps its text) and
    // picture and the ready state, and game time stops; hidden, game time runs again.
    void OnShown();
    void OnHidden();

    static osk::String* GetTitle();
    static void SetTitle(osk::String* value);
    static osk::String* GetCaption();
    static void SetCaption(osk::String* value);
    static osk::String* GetOpponent();
    static void SetOpponent(osk::String* value);
    static osk::String* GetPicturePath();
    static void SetPicturePath(osk::String* value);
};
} // namespace Game
