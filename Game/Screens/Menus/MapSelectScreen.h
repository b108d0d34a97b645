#pragma once
// Game.MapSelectScreen: the menu's page for a battle of the player's choice: it pages through the
// maps of the bot level table (each with its name and picture, previous and next going round),
// offers one toggle per difficulty, and starts a custom match on the chosen map against a bot
// level drawn from the difficulty's range. The chosen map and difficulty are kept in the player
// preferences and restored when the page is built.
#include <cstdint>
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Interface/Widgets/UiTapButton.h"
#include "Game/Screens/Menus/BotLevelTable.h"
#include "Game/Screens/Menus/LevelRange.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct MapSelectScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "MapSelect";
    static constexpr const char* kMapKey = "mapSelect.map";
    static constexpr const char* kDifficultyKey = "mapSelect.difficulty";

    osk::Ref<osk::ListObject> difficultyToggles; // List<UiTapButton>, in difficulty order
    osk::Ref<UiButton> playButton;
    osk::Ref<UiButton> backButton;
    osk::Ref<UiButton> previousButton;
    osk::Ref<UiButton> nextButton;
    osk::Ref<UiImage> mapPicture;
    osk::Ref<UiLabel> mapName;
    osk::Ref<osk::ListObject> levelRanges; // List<LevelRange>, indexed like the toggles
    osk::Ref<BotLevelTable> table;         // loaded at start-up

    void Ctor();
    // Engine message.
    void Start();
    void Setup();
    static int32_t GetStoredMap();
    static void SetStoredMap(int32_t index);
    static int32_t GetStoredDifficulty();
    static void SetStoredDifficulty(int32_t index);
    // Marks toggle index selected and the others not, and stores the index as it is (one outside
    // the list marks none).
    void SelectDifficulty(int32_t index);
    void OnDifficultyTapped(UiTapButton* toggle);
    // Wraps the index round the maps, stores it and shows that map's name and picture.
    void SelectMap(int32_t index);
    void OnPreviousClicked(UiButton* button);
    void OnNextClicked(UiButton* button);
    void OnPlayClicked(UiButton* button);
    void OnBackClicked(UiButton* button);
    void Open();
};
} // namespace Game
