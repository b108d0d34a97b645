// Starting a match from the menus: the bot level table fetched from the game's resources, the
// introduction before any rated match, rated maps chosen by rank group and least recent play
// (the rates turning 1, 0.667, 0.333, 0), custom and random starts and the match kind each
// leaves stored, bot level look-up with its clamp, and a missing table refused with a log entry.
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>
#include "Game/Screens/Menus/BotLevelTable.h"
#include "Game/Screens/Match/BriefingScreen.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Screens/Menus/MapSelectScreen.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Tests/Fixtures/ScreenFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/Tests/StoredResourceManager.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::BotLevel;
using Game::BotLevelTable;
using Game::GameStatistics;
using Game::MapEntry;
using Game::MatchSetup;

template <class T>
T* Make()
{
    return static_cast<T*>(osk::AllocateObject(T::GetClass()));
}

std::string Text(osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : std::string("<null>");
}

class MatchStartTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        m_Previous = GetManagerFromContext(ManagerContext::kResourceManager);
        ::GameObject& tableObject = *MakeGameObject("Bot Levels");
        table = AddGame<BotLevelTable>(tableObject, "BotLevelTable");
        table->maps = osk::NewList(osk::GetListClass(MapEntry::GetClass()));
        for (int i = 0; i < 6; ++i)
            AddMap(table->maps, ("Map" + std::to_string(i)).c_str());
        table->levels = osk::NewList(osk::GetListClass(BotLevel::GetClass()));
        for (int number = 0; number <= 7; ++number)
            AddLevel(number);
        table->groups = osk::NewList(osk::GetListClass(Game::MapGroup::GetClass()));
        AddGroup({0, 1, 2, 3});
        AddGroup({1, 2});
        AddGroup({5});
        table->introductionMap = NewMap("Intro");
        table->introductionLevel = NewLevel(0, "Trainer");
        briefing = AddGame<Game::BriefingScreen>(*MakeGameObject("Briefing"), "BriefingScreen");
        Register(&tableObject);
    }
    void TearDown() override
    {
        MatchSetup::SetCurrentLevel(nullptr);
        SetManagerInContext(ManagerContext::kResourceManager, m_Previous);
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        ScreenTest::TearDown();
    }
    // The game's resources: the table's prefab at its path, or nothing.
    void Register(::GameObject* tableObject)
    {
        StoredResourceManager stored;
        if (tableObject != nullptr)
            stored.Add(MatchSetup::kTablePath, tableObject->GetInstanceID());
        BinaryWrite writer;
        writer.Transfer(stored, "Base");
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        m_Manager = CreateObjectFromCode<ResourceManager>();
        BinaryRead read(writer.GetData(), writer.GetSize());
        m_Manager->VirtualTransfer(read);
        ASSERT_FALSE(read.HasError());
        SetManagerInContext(ManagerContext::kResourceManager, m_Manager);
    }
    static MapEntry* NewMap(const char* name)
    {
        MapEntry* map = Make<MapEntry>();
        map->name = osk::NewString(name);
        map->sceneName = osk::NewString((std::string(name) + " Scene").c_str());
        map->picturePath = osk::NewString((std::string("pictures/") + name).c_str());
        return map;
    }
    static BotLevel* NewLevel(int32_t number, const char* name)
    {
        BotLevel* level = Make<BotLevel>();
        level->number = number;
        level->names = osk::NewArray(osk::Corlib().string, 1);
        osk::ArrayElements<osk::String*>(level->names)[0] = osk::NewString(name);
        return level;
    }
    void AddMap(osk::ListObject* list, const char* name)
    {
        MapEntry* map = NewMap(name);
        osk::ListAdd(list, &map);
    }
    void AddLevel(int32_t number)
    {
        BotLevel* level = NewLevel(number, ("Bot " + std::to_string(number)).c_str());
        osk::ListAdd(table->levels, &level);
    }
    void AddGroup(std::initializer_list<int32_t> indices)
    {
        auto* group = Make<Game::MapGroup>();
        group->mapIndices = osk::NewArray(osk::Corlib().int32, static_cast<int64_t>(indices.size()));
        std::copy(indices.begin(), indices.end(), osk::ArrayElements<int32_t>(group->mapIndices));
        osk::ListAdd(table->groups, &group);
    }
    MapEntry* Map(int32_t index) { return *static_cast<MapEntry**>(osk::ListElementAddress(table->maps, index)); }
    std::vector<float> GroupRates()
    {
        std::vector<float> rates;
        for (int32_t i = 0; i < 4; ++i)
            rates.push_back(Map(i)->GetRate());
        return rates;
    }

    BotLevelTable* table = nullptr;
    Game::BriefingScreen* briefing = nullptr;

private:
    ::Object* m_Previous = nullptr;
    ResourceManager* m_Manager = nullptr;
};

TEST_F(MatchStartTest, TheFirstRatedStartIsTheIntroductionWhateverTheRank)
{
    ASSERT_EQ(MatchSetup::LoadTable(), table);
    BotLevelTable::StartRatedMatch(5);
    EXPECT_EQ(MatchSetup::GetMatchKind(), MatchSetup::kIntroduction);
    EXPECT_EQ(MatchSetup::GetCurrentLevel(), table->introductionLevel.Get());
    EXPECT_EQ(Text(Game::BriefingScreen::GetTitle()), "Intro");
    EXPECT_EQ(Text(Game::BriefingScreen::GetOpponent()), "Trainer");
    EXPECT_EQ(Text(Game::BriefingScreen::GetPicturePath()), "pictures/Intro");
    EXPECT_EQ(Text(Game::BriefingScreen::GetCaption()), Text(GameStatistics::GetBriefingCaption()));
}

TEST_F(MatchStartTest, RatedStartsChooseTheRanksGroupAndLevel)
{
    GameStatistics::SetIntroductionDone(true);
    MatchSetup::SetMatchKind(MatchSetup::kCustom);
    const struct
    {
        int32_t rank;
        const char* map;
        int32_t level;
    } cases[] = {{10, "Map5", 7}, {2, "Map5", 2}, {-4, nullptr, 0}, {1, nullptr, 1}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "rank " << test.rank);
        BotLevelTable::StartRatedMatch(test.rank);
        EXPECT_EQ(MatchSetup::GetMatchKind(), MatchSetup::kRated);
        ASSERT_NE(MatchSetup::GetCurrentLevel(), nullptr);
        EXPECT_EQ(MatchSetup::GetCurrentLevel()->number, test.level);
        if (test.map != nullptr)
        {
            EXPECT_EQ(Text(Game::BriefingScreen::GetTitle()), test.map);
        }
    }
    // Rank 1's group holds maps 1 and 2 only.
    const std::string last = Text(Game::BriefingScreen::GetTitle());
    EXPECT_TRUE(last == "Map1" || last == "Map2") << last;
}

TEST_F(MatchStartTest, PicksRotateThroughAGroupByRate)
{
    MapEntry* first = table->PickMap(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRate(), 1.0f);
    int others = 0;
    for (int32_t i = 0; i < 4; ++i)
        others += Map(i) != first && Map(i)->GetRate() == 0.0f;
    EXPECT_EQ(others, 3);

    std::vector<MapEntry*> picked{first};
    for (int pick = 0; pick < 3; ++pick)
    {
        MapEntry* next = table->PickMap(0);
        EXPECT_EQ(std::count(picked.begin(), picked.end(), next), 0) << "a map was picked twice in four";
        picked.push_back(next);
    }
    // Played four, three, two and one picks ago.
    const float expected[] = {0.0f, 0.33333331f, 0.6666666f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(picked[static_cast<size_t>(i)]->GetRate(), expected[i]) << i;
    // Only the map at 0 can come next, and the others move down a step.
    EXPECT_EQ(table->PickMap(0), picked[0]);
    EXPECT_FLOAT_EQ(picked[1]->GetRate(), 0.0f);
    EXPECT_FLOAT_EQ(picked[3]->GetRate(), 0.6666666f);
    // Maps outside the group keep their rate.
    EXPECT_EQ(Map(5)->GetRate(), 0.0f);
}

TEST_F(MatchStartTest, CustomAndRandomStartsAndTheKindTheyLeave)
{
    BotLevelTable::StartCustomMatch(12, 3);
    EXPECT_EQ(MatchSetup::GetMatchKind(), MatchSetup::kCustom);
    EXPECT_EQ(Text(Game::BriefingScreen::GetTitle()), "Map3");
    EXPECT_EQ(MatchSetup::GetCurrentLevel()->number, 7);
    EXPECT_EQ(Text(Game::BriefingScreen::GetOpponent()), "Bot 7");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Map(i)->GetRate(), 0.0f);

    BotLevelTable::StartRandomMatch();
    EXPECT_EQ(MatchSetup::GetMatchKind(), MatchSetup::kCustom);
    const std::string map = Text(Game::BriefingScreen::GetTitle());
    EXPECT_EQ(map.rfind("Map", 0), 0u) << map;
    ASSERT_NE(MatchSetup::GetCurrentLevel(), nullptr);
}

TEST_F(MatchStartTest, LevelsAreLookedUpWithinTheirRange)
{
    EXPECT_EQ(table->GetLevel(-3)->number, 0);
    EXPECT_EQ(table->GetLevel(12)->number, 7);
    osk::ListRemoveAt(table->levels, 7);
    BotLevel* any = table->GetLevel(12);
    ASSERT_NE(any, nullptr);
    EXPECT_LT(any->number, 7);
}

TEST_F(MatchStartTest, AMissingTableStartsNothing)
{
    Register(nullptr);
    MatchSetup::SetMatchKind(MatchSetup::kCustom);
    BotLevelTable::StartRatedMatch(0);
    BotLevelTable::StartCustomMatch(1, 1);
    BotLevelTable::StartRandomMatch();
    EXPECT_EQ(MatchSetup::LoadTable(), nullptr);
    EXPECT_EQ(MatchSetup::GetMatchKind(), MatchSetup::kCustom);
    EXPECT_EQ(MatchSetup::GetCurrentLevel(), nullptr);
    EXPECT_EQ(Text(Game::BriefingScreen::GetTitle()), "");
}
} // namespace

namespace
{
using Game::LevelRange;
using Game::MapSelectScreen;

class MapSelectTest : public MatchStartTest
{
protected:
    MapSelectScreen* MakeMapSelect()
    {
        auto* screen = MakeScreen<MapSelectScreen>("Map Selection", "MapSelectScreen");
        for (const char* name : {"Easy", "Normal", "Hard"})
        {
            Game::UiTapButton* toggle = MakeToggle(name);
            osk::ListAdd(screen->difficultyToggles, &toggle);
        }
        for (auto [minimum, maximum] : {std::pair{0, 2}, std::pair{2, 5}, std::pair{5, 8}})
        {
            LevelRange* range = LevelRange::New(minimum, maximum);
            osk::ListAdd(screen->levelRanges, &range);
        }
        screen->previousButton = MakeButton("Previous");
        screen->nextButton = MakeButton("Next");
        screen->playButton = MakeButton("Play");
        screen->mapName = MakeLabel("Map Name");
        RunFrame();
        return screen;
    }
    static Game::UiTapButton* Toggle(MapSelectScreen* screen, int32_t index)
    {
        return *static_cast<Game::UiTapButton**>(osk::ListElementAddress(screen->difficultyToggles, index));
    }
    static std::vector<bool> Selected(MapSelectScreen* screen)
    {
        std::vector<bool> selected;
        for (int32_t i = 0; i < screen->difficultyToggles->size; ++i)
            selected.push_back(Toggle(screen, i)->IsSelected());
        return selected;
    }
};

TEST_F(MapSelectTest, PagingGoesRoundTheMapsAndTheStoredIndexFollows)
{
    MapSelectScreen::SetStoredMap(9);
    MapSelectScreen* screen = MakeMapSelect();
    EXPECT_EQ(MapSelectScreen::GetStoredMap(), 0) << "an index past the maps starts at the first";
    EXPECT_EQ(TextOf(screen->mapName), "Map0");
    Click(screen->previousButton);
    EXPECT_EQ(MapSelectScreen::GetStoredMap(), 5);
    EXPECT_EQ(TextOf(screen->mapName), "Map5");
    Click(screen->nextButton);
    EXPECT_EQ(MapSelectScreen::GetStoredMap(), 0);
    Click(screen->nextButton);
    EXPECT_EQ(TextOf(screen->mapName), "Map1");
}

TEST_F(MapSelectTest, ADifficultyTapSelectsOnlyItsToggleAndTheChoiceSurvivesARestart)
{
    MapSelectScreen* screen = MakeMapSelect();
    EXPECT_EQ(Selected(screen), (std::vector<bool>{true, false, false}));
    Toggle(screen, 2)->Tapped.Raise(Toggle(screen, 2));
    EXPECT_EQ(Selected(screen), (std::vector<bool>{false, false, true}));
    Click(screen->nextButton);
    RestartStore();
    MapSelectScreen* again = MakeMapSelect();
    EXPECT_EQ(Selected(again), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(TextOf(again->mapName), "Map1");
    // An index outside the toggles marks none and is stored as it is.
    again->SelectDifficulty(7);
    EXPECT_EQ(Selected(again), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(MapSelectScreen::GetStoredDifficulty(), 7);
}

TEST_F(MapSelectTest, ALevelRangeDrawsFromItsMinimumUpToButNotItsMaximum)
{
    TevraEngine::Random::InitState(11);
    LevelRange* range = LevelRange::New(2, 5);
    std::set<int32_t> drawn;
    for (int i = 0; i < 200; ++i)
        drawn.insert(range->Draw());
    EXPECT_EQ(drawn, (std::set<int32_t>{2, 3, 4}));
}

TEST_F(MapSelectTest, PlayStartsACustomMatchOnTheChosenMapAgainstALevelOfTheDifficulty)
{
    MapSelectScreen* screen = MakeMapSelect();
    Toggle(screen, 1)->Tapped.Raise(Toggle(screen, 1));
    Click(screen->nextButton);
    Click(screen->nextButton);
    Click(screen->playButton);
    EXPECT_EQ(MatchSetup::GetMatchKind(), MatchSetup::kCustom);
    ASSERT_NE(MatchSetup::GetCurrentLevel(), nullptr);
    EXPECT_GE(MatchSetup::GetCurrentLevel()->number, 2);
    EXPECT_LT(MatchSetup::GetCurrentLevel()->number, 5);
    EXPECT_EQ(Text(Game::BriefingScreen::GetTitle()), "Map2");
    EXPECT_EQ(Text(Game::BriefingScreen::GetPicturePath()), "pictures/Map2");

    // A difficulty stored by a page with more toggles plays the hardest there is.
    MapSelectScreen::SetStoredDifficulty(6);
    Click(screen->playButton);
    EXPECT_GE(MatchSetup::GetCurrentLevel()->number, 5);

    // Without level ranges nothing starts.
    MatchSetup::SetCurrentLevel(nullptr);
    osk::ListClear(screen->levelRanges);
    LogCapture capture;
    Click(screen->playButton);
    EXPECT_TRUE(capture.Contains("MapSelectScreen has no level ranges")) << capture.Text();
    EXPECT_EQ(MatchSetup::GetCurrentLevel(), nullptr);
}
} // namespace
