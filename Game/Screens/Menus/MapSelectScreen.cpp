/*
 * Runs the map and difficulty choice with PlayerPrefs as its only memory: each selection is
 * written there, and the arrow and play handlers read it back. Setup loads the table and
 * subscribes the handlers, then replays the stored choices through SelectDifficulty and SelectMap,
 * the same path a click takes. Play turns the stored difficulty into a level range, draws a level
 * and hands it with the stored map to BotLevelTable.
 */
#include "Game/Screens/Menus/MapSelectScreen.h"
#include <algorithm>
#include "Game/Screens/Build/ListItems.h"
#include "Game/Screens/Menus/MapEntry.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Screens/Menus/ScreenTextures.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* ToggleListClass()
{
    return osk::GetListClass(UiTapButton::GetClass());
}

osk::Class* RangeListClass()
{
    return osk::GetListClass(LevelRange::GetClass());
}
} // namespace

void MapSelectScreen::Ctor()
{
    UiScreen::Ctor();
    // Empty lists from the start let the loops and counts work on a page that has no serialized
    // content.
    difficultyToggles = osk::NewList(ToggleListClass());
    levelRanges = osk::NewList(RangeListClass());
}

void MapSelectScreen::Start()
{
    Setup();
}

void MapSelectScreen::Setup()
{
    // Must come before SelectMap below, which takes the map count and the entries from the table.
    table = MatchSetup::LoadTable();
    if (IsPresent(previousButton))
        previousButton->Clicked.Subscribe<&MapSelectScreen::OnPreviousClicked>(this);
    if (IsPresent(nextButton))
        nextButton->Clicked.Subscribe<&MapSelectScreen::OnNextClicked>(this);
    if (IsPresent(playButton))
        playButton->Clicked.Subscribe<&MapSelectScreen::OnPlayClicked>(this);
    if (IsPresent(backButton))
        backButton->Clicked.Subscribe<&MapSelectScreen::OnBackClicked>(this);
    for (int32_t i = 0; i < ListCount(difficultyToggles); ++i)
    {
        if (UiTapButton* toggle = LiveItemAt<UiTapButton>(difficultyToggles, i); IsPresent(toggle))
            toggle->Tapped.Subscribe<&MapSelectScreen::OnDifficultyTapped>(this);
    }
    // Restoring goes through the normal selection, so the toggles, name and picture match what is
    // stored. On a first visit both indices are 0.
    SelectDifficulty(GetStoredDifficulty());
    SelectMap(GetStoredMap());
}

int32_t MapSelectScreen::GetStoredMap()
{
    return te::PlayerPrefs::GetInt(osk::NewString(kMapKey), 0);
}

void MapSelectScreen::SetStoredMap(int32_t index)
{
    te::PlayerPrefs::SetInt(osk::NewString(kMapKey), index);
}

int32_t MapSelectScreen::GetStoredDifficulty()
{
    return te::PlayerPrefs::GetInt(osk::NewString(kDifficultyKey), 0);
}

void MapSelectScreen::SetStoredDifficulty(int32_t index)
{
    te::PlayerPrefs::SetInt(osk::NewString(kDifficultyKey), index);
}

void MapSelectScreen::SelectDifficulty(int32_t index)
{
    for (int32_t i = 0; i < ListCount(difficultyToggles); ++i)
    {
        // Each toggle is set, not just the new one, so the former choice is cleared without being
        // remembered.
        if (UiTapButton* toggle = LiveItemAt<UiTapButton>(difficultyToggles, i); IsPresent(toggle))
            toggle->SetSelected(i == index);
    }
    SetStoredDifficulty(index);
}

void MapSelectScreen::OnDifficultyTapped(UiTapButton* toggle)
{
    // The toggle's position in the list is the difficulty number, so reordering the toggles
    // changes which level range is played.
    SelectDifficulty(LiveIndexOf(difficultyToggles, toggle));
}

void MapSelectScreen::SelectMap(int32_t index)
{
    const int32_t count = IsPresent(table) ? ListCount(table->maps) : 0;
    // With 5 maps, -1 becomes 4 and 5 becomes 0. This is no modulo: a stored 9 from a longer table
    // also becomes 0.
    if (index < 0)
        index = count - 1;
    else if (index >= count)
        index = 0;
    // Without maps there is nothing to show; the stored choice is kept for when there are.
    MapEntry* map = IsPresent(table) ? LiveItemAt<MapEntry>(table->maps, index) : nullptr;
    if (map == nullptr)
        return;
    // Stored after wrapping and only for a map that was found, so the next step to either side
    // starts from a valid index.
    SetStoredMap(index);
    if (IsPresent(mapName))
        mapName->SetText(map->name);
    if (IsPresent(mapPicture))
        mapPicture->SetTexture(LoadScreenTexture(map->picturePath));
}

void MapSelectScreen::OnPreviousClicked(UiButton*)
{
    // Going back from map 0 passes -1, which SelectMap turns into the last map.
    SelectMap(GetStoredMap() - 1);
}

void MapSelectScreen::OnNextClicked(UiButton*)
{
    SelectMap(GetStoredMap() + 1);
}

void MapSelectScreen::OnPlayClicked(UiButton*)
{
    // An empty list must be ruled out first: the clamp below would get an upper bound of -1, under
    // its lower bound of 0, which std::clamp does not allow.
    const int32_t ranges = ListCount(levelRanges);
    if (ranges == 0)
    {
        te::Debug::LogError(osk::NewString("MapSelectScreen has no level ranges: no battle is started"));
        return;
    }
    // A stored difficulty from another version of the page plays the nearest one there is.
    const int32_t difficulty = std::clamp(GetStoredDifficulty(), 0, ranges - 1);
    // With 3 ranges a stored 5 plays range 2 and a stored -1 plays range 0. The stored value
    // itself is not corrected.
    LevelRange* range = LiveItemAt<LevelRange>(levelRanges, difficulty);
    // A list of the right length can still have an empty entry; the page then stays open and no
    // match starts.
    if (range == nullptr)
    {
        te::Debug::LogError(osk::NewString("MapSelectScreen: the chosen difficulty has no level range"));
        return;
    }
    // The level is drawn anew at each click, so the same difficulty can give different bots.
    BotLevelTable::StartCustomMatch(range->Draw(), GetStoredMap());
}

void MapSelectScreen::OnBackClicked(UiButton*)
{
    GoBack(this);
}

void MapSelectScreen::Open()
{
    OpenPage(this, kPageName);
}

// The table is left out of serialization since Setup loads it at each start.
OSK_DEFINE_CLASS(MapSelectScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(difficultyToggles, osk::TypeIs(&ToggleListClass));
    OSK_FIELD(playButton);
    OSK_FIELD(backButton);
    OSK_FIELD(previousButton);
    OSK_FIELD(nextButton);
    OSK_FIELD(mapPicture);
    OSK_FIELD(mapName);
    OSK_FIELD(levelRanges, osk::TypeIs(&RangeListClass));
    OSK_FIELD(table, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(GetStoredMap);
    OSK_METHOD(SetStoredMap, "index");
    OSK_METHOD(GetStoredDifficulty);
    OSK_METHOD(SetStoredDifficulty, "index");
    OSK_METHOD(SelectDifficulty, "index");
    OSK_METHOD(OnDifficultyTapped, "toggle");
    OSK_METHOD(SelectMap, "index");
    OSK_METHOD(OnPreviousClicked, "button");
    OSK_METHOD(OnNextClicked, "button");
    OSK_METHOD(OnPlayClicked, "button");
    OSK_METHOD(OnBackClicked, "button");
    OSK_METHOD(Open);
}
} // namespace Game
