// Control-area ranking: the main area chosen by occupied build sites, and the orders of the
// rankers over navigation path lengths from it, on a strip of generated navigation tiles with a
// separate island that no path reaches.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Game/Battle/Commanders/AttackAreaRanker.h"
#include "Game/Battle/Commanders/DualModeAreaRanker.h"
#include "Game/Battle/Commanders/HoldAreaRanker.h"
#include "Game/Battle/Commanders/ModeAreaRanker.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Battle/Commanders/OccupancyAreaRanker.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Tests/Fixtures/GameNavigationFixture.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::ControlArea;
using Game::ControlAreaRanker;
using Game::TeamInfo;
typedef std::vector<std::string> Names;
constexpr float kInf = std::numeric_limits<float>::infinity();

// Areas on a strip of tiles x = 0..32, z = 0..4 (area 4), all at z = 2, so that the path length
// between two of them is the difference of their x; an island tile at x = 40..44 has no path to
// the strip.
class ControlAreaRankingTest : public GameNavigationTest
{
protected:
    void SetUp() override
    {
        GameNavigationTest::SetUp();
        NavMeshData* data = CreateObjectFromCode<NavMeshData>();
        data->SetNavMeshBuildSettings(NavMeshGridSettings(1.0f, 4));
        for (int32_t column : {0, 1, 2, 3, 4, 5, 6, 7, 10})
        {
            NavMeshGridTileDescription tile;
            tile.tileX = column;
            tile.area = 4;
            tile.flags = 1u << 4;
            const std::vector<uint8_t> blob = WriteNavMeshGridTile(tile);
            data->GetNavMeshTiles().emplace_back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
        }
        AddNavigation(data);
        ::GameObject& blueObject = *MakeGameObject("Blue");
        SetTag(blueObject, "Player");
        blue = AddGame<TeamInfo>(blueObject, "TeamInfo");
        ::GameObject& redObject = *MakeGameObject("Red");
        SetTag(redObject, "Respawn");
        red = AddGame<TeamInfo>(redObject, "TeamInfo");
        blue->opponent = red;
        red->opponent = blue;
        areas = osk::NewList(osk::GetListClass(ControlArea::GetClass()));
        m_Handle = osk::NewStrongHandle(areas);
    }
    void TearDown() override
    {
        osk::FreeHandle(m_Handle);
        Game::NavUtility::sharedPath = nullptr;
        GameNavigationTest::TearDown();
    }
    // An area at x with `sites` build sites of which the first `occupied` have a structure.
    ControlArea* MakeArea(const char* name, float x, TeamInfo* owner, int sites, int occupied)
    {
        ControlArea* area = AddGame<ControlArea>(*MakeGameObject(name), "ControlArea");
        area->owner = owner;
        area->SetPosition({x, 0.0f, 2.0f});
        for (int i = 0; i < sites; ++i)
        {
            auto* site = AddGame<Game::BuildSite>(*MakeGameObject("Site"), "BuildSite");
            site->SetParent(area->GetTransform());
            if (i < occupied)
                Occupy(site);
        }
        osk::ListAdd(areas, &area);
        return area;
    }
    void Occupy(Game::BuildSite* site) { site->occupant = Wrap<te::GameObject>(MakeGameObject("Structure")); }
    Game::BuildSite* SiteOf(ControlArea* area, int index)
    {
        return osk::ArrayElements<Game::BuildSite*>(area->GetBuildSites())[index];
    }
    // The list sorted by the ranker, as names.
    Names Ranked(ControlAreaRanker* ranker)
    {
        osk::ListObject* copy = osk::NewList(osk::GetListClass(ControlArea::GetClass()));
        for (int32_t i = 0; i < areas->size; ++i)
            osk::ListAdd(copy, osk::ListElementAddress(areas, i));
        osk::Collect();
        ranker->Sort(copy);
        Names names;
        for (int32_t i = 0; i < copy->size; ++i)
            names.push_back(
                osk::ToUtf8(te::Object::get_name(*static_cast<ControlArea**>(osk::ListElementAddress(copy, i)))));
        return names;
    }

    TeamInfo* blue = nullptr;
    TeamInfo* red = nullptr;
    osk::ListObject* areas = nullptr;
    uint32_t m_Handle = 0;
};

// The battlefield of the ordering tests, listed in this order (which the sort keeps between
// areas it does not order):
//   own:     M (4 of 4 sites occupied, x 1, the main area), A (2 of 2, path 24), B (2 of 3, 8),
//            C (3 of 3, 28), I (2 of 2, on the island)
//   enemy:   E4 (4 sites, none occupied, 20), E0 (1 site, 12), E2 (2 sites, 1 occupied, 4)
//   neutral: N (16), NI (the island)
TEST_F(ControlAreaRankingTest, EveryRankerOrdersTheAreasByItsKeysAndPathLengthsFromTheMainArea)
{
    MakeArea("E4", 21.0f, red, 4, 0);
    MakeArea("A", 25.0f, blue, 2, 2);
    MakeArea("NI", 41.0f, nullptr, 0, 0);
    MakeArea("I", 43.0f, blue, 2, 2);
    MakeArea("E0", 13.0f, red, 1, 0);
    MakeArea("B", 9.0f, blue, 3, 2);
    MakeArea("N", 17.0f, nullptr, 0, 0);
    MakeArea("C", 29.0f, blue, 3, 3);
    MakeArea("E2", 5.0f, red, 2, 1);
    ControlArea* main = MakeArea("M", 1.0f, blue, 4, 4);
    // Resource points: one by N, one by E0, one by own B, and two by E4 (which holds one entry).
    osk::Array* points = osk::NewArray(Game::ResourceDeposit::GetClass(), 5);
    const float pointXs[] = {17.5f, 12.0f, 9.5f, 20.0f, 22.0f};
    for (int i = 0; i < 5; ++i)
    {
        auto* point = AddGame<Game::ResourceDeposit>(*MakeGameObject("Deposit"), "ResourceDeposit");
        point->SetPosition({pointXs[i], 0.0f, 3.0f});
        osk::StoreReference(&osk::ArrayElements<Game::ResourceDeposit*>(points)[i], point);
    }
    osk::Collect();

    auto* hold = Game::HoldAreaRanker::New(blue, areas);
    auto* attack = Game::AttackAreaRanker::New(blue, areas);
    auto* dual = Game::DualModeAreaRanker::New(blue, areas);
    auto* modal = Game::ModeAreaRanker::New(blue, areas, points);
    auto* occupancy = Game::OccupancyAreaRanker::New(blue);
    const uint32_t held[] = {osk::NewStrongHandle(hold), osk::NewStrongHandle(attack), osk::NewStrongHandle(dual),
                             osk::NewStrongHandle(modal), osk::NewStrongHandle(occupancy)};
    for (ControlAreaRanker* ranker : std::vector<ControlAreaRanker*>{hold, attack, dual, modal, occupancy})
    {
        ranker->ChooseMainArea(areas);
        EXPECT_EQ(ranker->GetMainArea(), main);
    }
    EXPECT_EQ(hold->MainAreaScore(), 4);
    EXPECT_FLOAT_EQ(hold->Distance(main), 0.0f);

    const Names holdOrder{"M", "C", "B", "A", "I", "E2", "E0", "N", "E4", "NI"};
    const Names attackOrder{"M", "C", "B", "A", "I", "E4", "E2", "E0", "N", "NI"};
    // Occupied enemy areas first, nearer first; the others keep the list's order.
    const Names dualAttackOrder{"M", "C", "B", "A", "I", "E2", "E4", "E0", "N", "NI"};
    // Non-own areas with resources (neutral first, then nearer), own areas in the list's order,
    // then the other non-own areas (neutral first, otherwise in the list's order).
    const Names resourceOrder{"N", "E0", "E4", "A", "I", "B", "C", "M", "NI", "E2"};
    const Names occupancyOrder{"M", "C", "A", "I", "B", "E4", "NI", "E0", "N", "E2"};
    const struct
    {
        const char* name;
        ControlAreaRanker* ranker;
        int32_t mode;
        const Names* order;
    } cases[] = {
        {"hold", hold, 0, &holdOrder},        {"attack", attack, 0, &attackOrder},
        {"dual mode 0", dual, 0, &holdOrder}, {"dual mode 1", dual, 1, &dualAttackOrder},
        {"dual mode 2", dual, 2, &holdOrder}, {"mode 0", modal, 0, &holdOrder},
        {"mode 1", modal, 1, &attackOrder},   {"mode 2", modal, 2, &resourceOrder},
        {"mode 3", modal, 3, &holdOrder},     {"occupancy", occupancy, 0, &occupancyOrder},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        dual->mode = test.mode;
        modal->mode = test.mode;
        EXPECT_EQ(Ranked(test.ranker), *test.order);
    }
    for (uint32_t handle : held)
        osk::FreeHandle(handle);
}

// With no own area holding a structure no main area is chosen and no ranker but the occupancy
// ranker orders anything; once chosen, the main area changes only for an own area with strictly
// more occupied sites than it has now, even after it was lost.
TEST_F(ControlAreaRankingTest, TheMainAreaMovesOnlyForStrictlyMoreOccupiedSites)
{
    ControlArea* first = MakeArea("First", 1.0f, blue, 3, 0);
    ControlArea* second = MakeArea("Second", 9.0f, blue, 5, 0);
    ControlArea* enemy = MakeArea("Enemy", 17.0f, red, 6, 6);
    auto* hold = Game::HoldAreaRanker::New(blue, areas);
    const uint32_t handle = osk::NewStrongHandle(hold);
    hold->ChooseMainArea(areas);
    EXPECT_EQ(hold->GetMainArea(), nullptr); // the enemy's occupied sites count for nothing
    EXPECT_EQ(hold->MainAreaScore(), 0);
    EXPECT_EQ(hold->Compare(first, enemy), 0);
    EXPECT_EQ(hold->Compare(enemy, first), 0);
    EXPECT_EQ(Ranked(hold), (Names{"First", "Second", "Enemy"}));

    Occupy(SiteOf(first, 0));
    Occupy(SiteOf(second, 0));
    hold->ChooseMainArea(areas);
    EXPECT_EQ(hold->GetMainArea(), first); // the first of equals
    EXPECT_LT(hold->Compare(first, second), 0);

    // Lost to the enemy, it stays main while no own area has strictly more than its 2.
    Occupy(SiteOf(first, 1));
    first->owner = red;
    Occupy(SiteOf(second, 1));
    hold->ChooseMainArea(areas);
    EXPECT_EQ(hold->GetMainArea(), first);
    EXPECT_EQ(Ranked(hold), (Names{"Second", "First", "Enemy"})); // nearer of the others first
    Occupy(SiteOf(second, 2));
    hold->ChooseMainArea(areas);
    EXPECT_EQ(hold->GetMainArea(), second);
    EXPECT_EQ(hold->MainAreaScore(), 3);
    osk::FreeHandle(handle);
}

TEST_F(ControlAreaRankingTest, DistancesArePathLengthsAndUnknownAreasAreOutOfReach)
{
    ControlArea* home = MakeArea("Home", 1.0f, blue, 1, 1);
    MakeArea("Near", 5.0f, nullptr, 0, 0);
    MakeArea("Island", 41.0f, nullptr, 0, 0);
    ControlArea* twin = MakeArea("Home", 1.0f, blue, 1, 1); // the same name and place: its own row
    auto* modal = Game::ModeAreaRanker::New(blue, areas, nullptr);
    const uint32_t handle = osk::NewStrongHandle(modal);
    ControlArea* outsider = AddGame<ControlArea>(*MakeGameObject("Outsider"), "ControlArea");

    EXPECT_EQ(modal->Distance(home), kInf); // no main area yet
    modal->ChooseMainArea(areas);
    ASSERT_EQ(modal->GetMainArea(), home);
    EXPECT_EQ(modal->Distance(outsider), kInf);
    // Own areas equal in sites and distance have no order between them, either way round.
    EXPECT_EQ(modal->Compare(home, twin), 0);
    EXPECT_EQ(modal->Compare(twin, home), 0);
    {
        LogCapture capture;
        modal->PrintDistances(home);
        std::vector<std::string> lines;
        for (const LogCapture::Print& print : capture.Prints())
            lines.push_back(print.text.substr(0, print.text.find('\n')));
        EXPECT_EQ(lines, (Names{"Home -> 0", "Near -> 4", "Island -> inf", "Home -> 0"}));
    }
    {
        LogCapture capture;
        modal->PrintDistances(outsider);
        EXPECT_TRUE(capture.Contains("No distances are measured from Outsider")) << capture.Text();
    }

    // The nearest area in a straight line, the first of equals; none in an empty list.
    EXPECT_EQ(Game::ModeAreaRanker::NearestArea(areas, {2.9f, 0.0f, 2.0f}), home);
    EXPECT_EQ(Game::ModeAreaRanker::NearestArea(areas, {3.0f, 0.0f, 2.0f}), home);
    EXPECT_EQ(osk::ToUtf8(te::Object::get_name(Game::ModeAreaRanker::NearestArea(areas, {3.1f, 0.0f, 2.0f}))), "Near");
    EXPECT_EQ(Game::ModeAreaRanker::NearestArea(osk::NewList(osk::GetListClass(ControlArea::GetClass())), {}), nullptr);
    EXPECT_EQ(Game::ModeAreaRanker::NearestArea(nullptr, {}), nullptr);
    osk::FreeHandle(handle);
}
} // namespace
